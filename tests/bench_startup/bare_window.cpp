// The floor the start-up benchmark compares the program with: an empty
// window, built with the program's compiler and flags, printing the time of
// its first paint (ms since the epoch) and ending there.
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {
class Window : public QWidget
{
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            std::printf("%lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
            std::_Exit(0);
        }
        return QWidget::event(e);
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Window w;
    w.resize(420, 260);
    w.show();
    return app.exec();
}
