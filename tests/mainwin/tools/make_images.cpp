// Draws the main window's pictures under resources/Image once; the pictures
// are kept in the repository, this program only remakes them.
//
//   g++ -std=c++17 -fPIC make_images.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_images
//   QT_QPA_PLATFORM=offscreen ./make_images ../../../resources/Image
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Every picture starts from a fully transparent ARGB32 square, so the corners left outside the
// rounded tile stay see-through in the saved file.
QImage canvas(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// Draws the rounded tile that backs every icon: a vertical gradient from a lighter shade at the
// top to a darker one at the bottom, outlined in a still darker shade. All measures scale with
// size. At 48 the margin is 2.88, the pen 48/32+0.5 = 2.0 and the corner radius 8.64. At 32 they
// are 1.92, 1.5 and 5.76.
void badge(QPainter &p, int size, const QColor &color)
{
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, color.lighter(125));
    g.setColorAt(1, color.darker(110));
    p.setBrush(g);
    p.setPen(QPen(color.darker(140), size / 32.0 + 0.5));
    // The margin keeps the outline's half width inside the canvas, so the border is not clipped at
    // the edges.
    const qreal m = size * 0.06;
    p.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), size * 0.18, size * 0.18);
}

// QImage picks the file format from the name's suffix. The first picture that cannot be written
// stops the program through qFatal, and nothing after it is made.
void save(const QImage &img, const QString &dir, const QString &name)
{
    const QString path = QDir(dir).filePath(name);
    if (!img.save(path))
        qFatal("could not write %s", qPrintable(path));
}

// Room-state pictures: a door-like tile with a sign of the state.
QImage stateIcon(const QString &key)
{
    // State tiles are 48 pixels. The colour set here is kept for "Common" and for any key not
    // matched below; such a key also gets a tile with no sign.
    const int s = 48;
    QImage img = canvas(s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c(0x2e, 0x9e, 0x5b);
    if (key == "Use")
        c = QColor(0xd6, 0x45, 0x3d);
    else if (key == "Stop")
        c = QColor(0x8a, 0x8f, 0x96);
    else if (key == "Reserve")
        c = QColor(0xee, 0x9b, 0x1f);
    else if (key == "Lock")
        c = QColor(0x2f, 0x6d, 0xb5);
    badge(p, s, c);
    // One white pen with round caps and joins draws each sign. The brush is cleared because badge
    // left its gradient brush on the painter, which would otherwise fill the sign's shapes.
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (key == "Common") { // a sofa waiting for guests
        QPainterPath sofa;
        sofa.moveTo(12, 30);
        sofa.lineTo(12, 22);
        sofa.lineTo(36, 22);
        sofa.lineTo(36, 30);
        p.drawPath(sofa);
        p.drawRoundedRect(QRectF(10, 27, 28, 8), 2, 2);
        p.drawLine(QPointF(14, 35), QPointF(14, 38));
        p.drawLine(QPointF(34, 35), QPointF(34, 38));
    } else if (key == "Use") { // a microphone
        // The microphone head is filled solid, then the brush is cleared again so the stand's open
        // arc below stays unfilled.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(19, 10, 10, 17), 5, 5);
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.moveTo(14, 22);
        arc.cubicTo(14, 33, 34, 33, 34, 22);
        p.drawPath(arc);
        p.drawLine(QPointF(24, 31), QPointF(24, 37));
        p.drawLine(QPointF(18, 38), QPointF(30, 38));
    } else if (key == "Stop") { // no entry
        p.drawEllipse(QPointF(24, 24), 12, 12);
        p.drawLine(QPointF(15.5, 32.5), QPointF(32.5, 15.5));
    } else if (key == "Reserve") { // a clock
        p.drawEllipse(QPointF(24, 24), 12.5, 12.5);
        p.drawLine(QPointF(24, 24), QPointF(24, 16));
        p.drawLine(QPointF(24, 24), QPointF(30, 27));
    } else if (key == "Lock") { // a padlock
        // drawArc takes angles in sixteenths of a degree, so 0 to 180*16 is the upper half of the
        // 14x16 box: the shackle. The two short lines carry its ends down to the body's top edge
        // at y = 22.
        p.drawArc(QRectF(17, 11, 14, 16), 0, 180 * 16);
        p.drawLine(QPointF(17, 19), QPointF(17, 22));
        p.drawLine(QPointF(31, 19), QPointF(31, 22));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(14, 22, 20, 15), 3, 3);
        // The keyhole is drawn in a darker shade of the tile's colour, because a white mark on the
        // white body would not show.
        p.setPen(QPen(c.darker(120), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24, 27), QPointF(24, 32));
    }
    return img;
}

// Toolbar pictures: a coloured tile with one character of the command.
QImage toolIcon(const QString &glyph, const QColor &color)
{
    // Toolbar tiles are 32 pixels with one bold 18-pixel character centred on them. The text box
    // is one pixel shorter than the tile, which lifts the character slightly.
    const int s = 32;
    QImage img = canvas(s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    badge(p, s, color);
    // The font is asked for by family name. If that family is not installed, Qt substitutes
    // another one, so the result depends on the machine that runs this.
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(18);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, s, s - 1), Qt::AlignCenter, glyph);
    return img;
}

// A 16-pixel filled triangle with no outline. The up arrow's tip is at y = 4 and its base at y =
// 11; the down arrow mirrors it, with the base at y = 5 and the tip at y = 12.
QImage arrow(bool up, const QColor &color)
{
    QImage img = canvas(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPolygonF tri;
    if (up)
        tri << QPointF(8, 4) << QPointF(13, 11) << QPointF(3, 11);
    else
        tri << QPointF(3, 5) << QPointF(13, 5) << QPointF(8, 12);
    p.drawPolygon(tri);
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // A QGuiApplication must exist before text is painted, because fonts need it; the header's
    // offscreen platform lets this run without a display.
    QGuiApplication app(argc, argv);
    // With no argument the pictures go to the current folder; mkpath creates the folder and any
    // missing parents.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);

    // One state picture for each key, saved as Main-lstLvw-<key>.ico.
    for (const char *key : {"Common", "Use", "Stop", "Reserve", "Lock"})
        save(stateIcon(key), dir, QStringLiteral("Main-lstLvw-%1.ico").arg(key));

    // Each toolbar picture pairs a key, which gives the file name Main-lstTbl-<key>.ico, with the
    // character drawn on the tile and the tile's colour.
    const struct
    {
        const char *key;
        const char *glyph;
        QColor color;
    } tools[] = {
        {"Home", "首", QColor(0x2f, 0x6d, 0xb5)},        {"Common", "台", QColor(0x2e, 0x9e, 0x5b)},
        {"OpenHouse", "开", QColor(0x1f, 0x9e, 0x9a)},   {"Expense", "消", QColor(0xe0, 0x7b, 0x22)},
        {"CloseHouse", "结", QColor(0xd6, 0x45, 0x3d)},  {"OutSale", "外", QColor(0x8e, 0x5b, 0xb5)},
        {"Reservation", "订", QColor(0xee, 0x9b, 0x1f)}, {"Member", "会", QColor(0xc2, 0x3b, 0x7a)},
        {"Chongzhi", "充", QColor(0x3a, 0x8f, 0xd9)},    {"Find", "查", QColor(0x45, 0x6a, 0x8a)},
        {"Employee", "员", QColor(0x5d, 0x8a, 0x3c)},    {"Option", "设", QColor(0x6b, 0x6f, 0x76)},
        {"CheckForm", "对", QColor(0xb5, 0x6a, 0x2f)},   {"ReLogin", "换", QColor(0x4a, 0x5a, 0xc2)},
        {"Exit", "退", QColor(0x9b, 0x2c, 0x2c)},        {"MemberSetup", "级", QColor(0xa8, 0x4a, 0x9a)},
        {"kc", "库", QColor(0x8a, 0x6d, 0x3b)},
    };
    for (const auto &t : tools)
        save(toolIcon(QString::fromUtf8(t.glyph), t.color), dir, QStringLiteral("Main-lstTbl-%1.ico").arg(t.key));

    // Two grey arrows and one coloured arrow for the list's sort markers.
    save(arrow(true, QColor(0x55, 0x55, 0x55)), dir, QStringLiteral("Main-lstSort-Ascending.ico"));
    save(arrow(false, QColor(0x55, 0x55, 0x55)), dir, QStringLiteral("Main-lstSort-Descending.ico"));
    save(arrow(true, QColor(0x2f, 0x6d, 0xb5)), dir, QStringLiteral("Main-lstSort-lt.ico"));

    // The main window's own icon and the default picture.
    const QImage main = toolIcon(QStringLiteral("禾"), QColor(0x2e, 0x9e, 0x5b));
    // Main.ico is rewritten on every run. The two Default pictures below are written only when
    // missing, so an existing one is kept.
    save(main, dir, QStringLiteral("Main.ico"));
    if (!QFile::exists(QDir(dir).filePath("Default.ico")))
        save(toolIcon(QStringLiteral("禾"), QColor(0x6b, 0x6f, 0x76)), dir, QStringLiteral("Default.ico"));
    if (!QFile::exists(QDir(dir).filePath("Default.jpg"))) {
        // RGB32 has no alpha channel and JPEG stores none, so the image is filled white first to
        // give the tile a plain background.
        QImage d(32, 32, QImage::Format_RGB32);
        d.fill(Qt::white);
        QPainter p(&d);
        p.setRenderHint(QPainter::Antialiasing);
        badge(p, 32, QColor(0xb0, 0xb4, 0xba));
        // The painter is ended before saving, so all of the painting has been applied to the image
        // before it is written.
        p.end();
        save(d, dir, QStringLiteral("Default.jpg"));
    }
    return 0;
}
