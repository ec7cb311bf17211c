#include "AppState.h"
#include "ErrorTrap.h"
#include "StartUp.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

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
} // namespace

int main(int argc, char *argv[])
{
    ZRmdMain::PinLocalTimeZone();
    ErrorTrap::Application app(argc, argv);
    ensureChineseFont();
    installChineseQtTexts(app);
    return ZRmdMain::Main(app);
}
