#include "StartUp.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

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
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ensureChineseFont();
    return ZRmdMain::Main(app);
}
