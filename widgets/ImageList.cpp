/*
 * Holds pictures under keys in two parallel lists that grow together, so index i of each belongs
 * to the same entry. Places count from 1 while indexOf counts from 0, and clear empties both
 * lists. sortArrows draws its two arrows only once and hands out copies of that list.
 */
#include "ImageList.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

void ImageList::add(const QString &key, const QIcon &icon)
{
    m_keys.append(key);
    m_icons.append(icon);
}

void ImageList::clear()
{
    m_keys.clear();
    m_icons.clear();
}

QIcon ImageList::icon(int place) const
{
    // Place 1 is index 0; with two pictures, place 0 or 3 gives a null icon.
    if (place < 1 || place > m_icons.size())
        return QIcon();
    return m_icons.at(place - 1);
}

QIcon ImageList::icon(const QString &key) const
{
    const int i = indexOf(key);
    return i < 0 ? QIcon() : m_icons.at(i);
}

QString ImageList::key(int place) const
{
    if (place < 1 || place > m_keys.size())
        return QString();
    return m_keys.at(place - 1);
}

int ImageList::indexOf(const QString &key) const
{
    // A linear scan: under duplicate keys the first one added wins.
    for (int i = 0; i < m_keys.size(); ++i) {
        if (m_keys.at(i).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {

// Draws a grey triangle on a transparent 12 by 12 pixmap, its point at the top centre when up, at
// the bottom centre otherwise.
QIcon drawArrow(bool up)
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (up) {
        path.moveTo(6, 3);
        path.lineTo(10, 9);
        path.lineTo(2, 9);
    } else {
        path.moveTo(2, 3);
        path.lineTo(10, 3);
        path.lineTo(6, 9);
    }
    path.closeSubpath();
    p.fillPath(path, QColor(90, 90, 90));
    p.end();
    return QIcon(pm);
}

} // namespace

ImageList ImageList::sortArrows()
{
    // Built on the first call only; each caller receives a copy.
    static const ImageList arrows = [] {
        ImageList l;
        l.add(QStringLiteral("Ascending"), drawArrow(true));
        l.add(QStringLiteral("Descending"), drawArrow(false));
        return l;
    }();
    return arrows;
}
