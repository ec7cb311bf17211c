#include "AppState.h"
#include "ErrorTrap.h"
#include "StartUp.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QList>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <tuple>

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
// Where Qt needs a display and none is named, it would abort with its own
// English text (exit 134): the program says in Chinese what is missing, as
// the run command does, and ends with 1. A platform chosen by hand
// (offscreen, vnc, ...) needs no display.
QString missingDisplay(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0)
            return QString();
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb"))
        && !platform.startsWith(QLatin1String("wayland")))
        return QString();
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QString();
    return QStringLiteral("没有图形显示：DISPLAY 和 WAYLAND_DISPLAY 都没有设置。");
}

void tellNoDisplay(const QString &what)
{
    const QString text = QStringLiteral(
                             "青禾餐饮管理：%1\n"
                             "青禾餐饮管理是桌面程序，需要在桌面会话的终端里运行（远程登录时可用 ssh -X）。\n")
                             .arg(what);
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// While the application connects to its display: a display that is named
// but does not answer ends in Qt's fatal message, told here in Chinese with
// exit 1 instead. Qt's notes of that moment (qt.qpa.*) are held back and
// shown only when the connection was made after all.
QtMessageHandler qtHandler = nullptr;
QList<std::tuple<QtMsgType, QByteArray, QString>> heldNotes;

void startingHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        const QString display = qEnvironmentVariable("DISPLAY");
        tellNoDisplay(
            display.isEmpty()
                ? QStringLiteral("无法连接图形显示 %1。").arg(qEnvironmentVariable("WAYLAND_DISPLAY"))
                : QStringLiteral("图形显示 %1 没有响应：X 服务器没有运行，或者用户无权连接它。").arg(display));
        std::_Exit(1);
    }
    if (context.category && qstrncmp(context.category, "qt.qpa", 6) == 0) {
        heldNotes.append({type, QByteArray(context.category), text});
        return;
    }
    if (qtHandler)
        qtHandler(type, context, text);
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
    const QString missing = missingDisplay(argc, argv);
    if (!missing.isEmpty()) {
        tellNoDisplay(missing);
        return 1;
    }
    AppState::pinLocalTimeZone();
    qtHandler = qInstallMessageHandler(startingHandler);
    ErrorTrap::Application app(argc, argv);
    qInstallMessageHandler(qtHandler);
    for (const auto &[type, category, text] : heldNotes) {
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        if (qtHandler)
            qtHandler(type, context, text);
    }
    heldNotes.clear();
    // Ties the windows to the menu entry qinghe.desktop (its name and icon in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("qinghe"));
    ensureChineseFont();
    installChineseQtTexts(app);
    FirstPaintProbe probe;
    if (qEnvironmentVariableIsSet("QEL_FIRST_PAINT_PROBE"))
        app.installEventFilter(&probe);
    return StartUp::Main(app);
}
