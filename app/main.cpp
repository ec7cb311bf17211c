#include "AppState.h"
#include "ErrorTrap.h"
#include "StartUp.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {
// The program's texts are Chinese; a default font without Chinese would show boxes.
void ensureChineseFont()
{
    const QFont font = QApplication::font();
    if (QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::SimplifiedChinese))
        return;
    const QString fallback = QStringLiteral("WenQuanYi Micro Hei");
    if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).contains(fallback)) {
        QFont chinese(fallback);
        if (font.pointSizeF() > 0)
            chinese.setPointSizeF(font.pointSizeF());
        QApplication::setFont(chinese);
    }
}

// Qt's own buttons and dialogs (OK, Cancel, file and print dialogs) in Chinese,
// like the rest of the program.
void installChineseQtTexts(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}
// For the start-up benchmark only: with QEL_FIRST_PAINT_PROBE set, the
// program prints the wall-clock time of the login window's first paint (ms
// since the epoch) and ends there.
class FirstPaintProbe : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("frmLogin")) {
            std::printf("%lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};
} // namespace

int main(int argc, char *argv[])
{
    AppState::pinLocalTimeZone();
    ErrorTrap::Application app(argc, argv);
    // Ties the windows to the menu entry qinghe.desktop (its name and icon in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("qinghe"));
    ensureChineseFont();
    installChineseQtTexts(app);
    FirstPaintProbe probe;
    if (qEnvironmentVariableIsSet("QEL_FIRST_PAINT_PROBE"))
        app.installEventFilter(&probe);
    return StartUp::Main(app);
}
