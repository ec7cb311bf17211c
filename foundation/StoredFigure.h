#pragma once

#include "Money.h"

#include <QString>
#include <QVariant>

// A stored figure (a balance, points, a price, a stock, a plan's amount) as
// every window, list and save reads it: the number SQLite takes it for, or
// damaged when SQLite does not read it wholly as a number (full-width
// digits, a thousands comma, letters, infinity). A damaged figure is shown
// as damaged, never as the number some reader makes of its text, and a save
// that would write over it unchanged is refused (DbError::damagedFigure).
struct StoredFigure
{
    bool damaged = false;
    Money value; // 0 when damaged; null, an empty or a blank text read 0
    QString stored; // the value as stored, for the damaged mark

    static StoredFigure read(const QVariant &value);
    // A setting's text, read as a stored cell: one never written reads 0.
    static StoredFigure readSetting(const QString &text);

    // What a list cell shows for a damaged figure.
    static QString mark();
    // What an input box shows (as its grey hint) for one: the mark and the
    // stored text.
    QString hint() const;
    // A list cell: the figure by `shown`, or the mark.
    template<typename Shown>
    QString text(Shown shown) const
    {
        return damaged ? mark() : shown(value);
    }
};

Q_DECLARE_METATYPE(StoredFigure)
