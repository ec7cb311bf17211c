#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>

// Pictures under keys, also reachable by place (1 first), like the picture
// lists the windows hand to their lists and toolbars.
class ImageList
{
public:
    void add(const QString &key, const QIcon &icon);
    void clear();
    int count() const { return m_icons.size(); }
    bool isEmpty() const { return m_icons.isEmpty(); }
    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    QIcon icon(int place) const; // null outside 1..count
    QIcon icon(const QString &key) const; // key compared without case
    QString key(int place) const;
    int indexOf(const QString &key) const; // 0-based, -1 when absent

    // The built-in sort arrows under "Ascending" and "Descending".
    static ImageList sortArrows();

private:
    QStringList m_keys;
    QList<QIcon> m_icons;
};
