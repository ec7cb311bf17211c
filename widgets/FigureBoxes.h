#pragma once

#include "StoredFigure.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QLineEdit;

// The input boxes of an editor that show stored figures. A damaged figure
// shows no number: the box stays empty, framed red, with the mark and the
// stored text as its hint, until a figure is typed. The editor's check asks
// for a box still left so, to refuse the save naming the record and the
// field: saving would write a figure nobody gave over the stored one.
class FigureBoxes
{
public:
    FigureBoxes() = default;
    FigureBoxes(const FigureBoxes &) = delete;
    FigureBoxes &operator=(const FigureBoxes &) = delete;
    ~FigureBoxes();

    // Shows the figure in box: text, or the damaged look. caption names the
    // field in the refusal.
    void show(QLineEdit *box, const StoredFigure &figure, const QString &text, const QString &caption);
    // The same look for a box the save does not write (shown only, or its
    // column kept as stored).
    static void showOnly(QLineEdit *box, const StoredFigure &figure, const QString &text);
    // Forgets every damaged box (a new record, the next one in an add loop).
    void clear();

    // The first box whose damaged figure nobody replaced yet; null for none.
    QLineEdit *untouchedDamaged() const;
    // Whether box shows a damaged figure nobody replaced yet.
    bool untouched(const QLineEdit *box) const;
    // Its refusal: DbError::damagedFigure's text for row and the box's caption.
    QString refusalText(const QString &row, QLineEdit *box) const;

private:
    struct Damaged
    {
        QPointer<QLineEdit> box;
        QString caption;
        QMetaObject::Connection typed;
    };
    void forget(QLineEdit *box);

    QVector<Damaged> m_damaged;
};
