/*
 * Keeps a list of boxes that show damaged figures, each with its caption and a textChanged
 * connection that switches the red frame. show() first forgets any earlier entry for the same box,
 * so a box is listed at most once. forget(nullptr), reached through clear() and the destructor,
 * drops every connection and resets the hint, tooltip and style of the boxes that still exist.
 * untouched, untouchedDamaged and refusalText look boxes up in that list, and a box whose text is
 * no longer blank counts as replaced.
 */
#include "FigureBoxes.h"

#include "Failure.h"

#include <QLineEdit>

namespace {
const QString DamagedLook = QStringLiteral("QLineEdit { border: 1px solid #c00000; }");
} // namespace

FigureBoxes::~FigureBoxes()
{
    clear();
}

void FigureBoxes::show(QLineEdit *box, const StoredFigure &figure, const QString &text, const QString &caption)
{
    // Drops any earlier entry for this box and restores its look, so a sound figure shown after a
    // damaged one leaves no red frame or hint behind.
    forget(box);
    if (!figure.damaged) {
        box->setText(text);
        return;
    }
    box->clear();
    box->setPlaceholderText(figure.hint());
    box->setToolTip(figure.hint());
    box->setStyleSheet(DamagedLook);
    Damaged d;
    d.box = box;
    d.caption = caption;
    // The red frame stays while the box is empty, the figure still not given.
    d.typed = QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString &now) {
        box->setStyleSheet(now.trimmed().isEmpty() ? DamagedLook : QString());
    });
    m_damaged << d;
}

void FigureBoxes::showOnly(QLineEdit *box, const StoredFigure &figure, const QString &text)
{
    box->setText(figure.damaged ? QString() : text);
    box->setPlaceholderText(figure.damaged ? figure.hint() : QString());
    box->setToolTip(figure.damaged ? figure.hint() : QString());
    box->setStyleSheet(figure.damaged ? DamagedLook : QString());
}

void FigureBoxes::forget(QLineEdit *box)
{
    // Walks backwards so that removeAt(i) never shifts an entry not yet visited. A null box
    // matches every entry.
    for (int i = m_damaged.size() - 1; i >= 0; --i) {
        Damaged &d = m_damaged[i];
        if (box && d.box != box)
            continue;
        QObject::disconnect(d.typed);
        // The QPointer is null once the box has been destroyed. In that case only the connection
        // is dropped.
        if (d.box) {
            d.box->setPlaceholderText(QString());
            d.box->setToolTip(QString());
            d.box->setStyleSheet(QString());
        }
        m_damaged.removeAt(i);
    }
}

void FigureBoxes::clear()
{
    forget(nullptr);
}

QLineEdit *FigureBoxes::untouchedDamaged() const
{
    for (const Damaged &d : m_damaged)
        if (d.box && untouched(d.box))
            return d.box;
    return nullptr;
}

bool FigureBoxes::untouched(const QLineEdit *box) const
{
    for (const Damaged &d : m_damaged)
        if (d.box == box)
            return box->text().trimmed().isEmpty();
    return false;
}

QString FigureBoxes::refusalText(const QString &row, QLineEdit *box) const
{
    for (const Damaged &d : m_damaged)
        if (d.box == box)
            return Failure::damagedFigure(row, d.caption).description();
    return QString();
}
