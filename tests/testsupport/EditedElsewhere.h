#pragma once

#include "Controls.h"
#include "DbAccess.h"
#include "EngineSupport.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMetaType>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// An editor open here while another station changes its row: the change
// made there, what is changed here, and what the editor answers. One case
// is a row of a test's table; runEditedElsewhere drives the real window.
namespace TestSupport {

struct EditedElsewhereCase
{
    QString elsewhere; // the statement another station runs after the load
    QString box; // the control changed here
    // Typed into a text box, the item chosen in a list, "1" or "0" for a
    // check box (clicked when it shows otherwise).
    QString typed;
    QString refusal; // the box the first 确定 shows; empty: saved at once
    QString focus; // the refused field's control (empty: box)
    QString shown; // what it shows then
    // Another control changed here first; a refusal leaves what was typed in it.
    QString otherBox;
    QString otherTyped;
};

struct EditedElsewhereRun
{
    QStringList refusals; // the boxes the first 确定 showed
    QString storedBefore; // the row (rowSql) before the first 确定
    QString storedAfterRefusal; // and after it
    QString focused; // the control with the focus after the refusal
    QString shownAfter; // what the refused field's box shows then
    QString otherShownAfter; // what the other control shows then
    bool openAfterRefusal = false;
};

// What a control shows: a box's text, a list's chosen item, a check box "1" or "0".
inline QString controlShows(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->toPlainText();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *k = qobject_cast<QCheckBox *>(w))
        return k->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

// Changes a control as a person does: a text box clicked, its text selected
// and replaced by keys; a list stepped with the arrow keys to the item; a
// check box clicked.
inline void changeControl(QWidget *w, const QString &typed)
{
    QVERIFY(w);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        clickAndType(e, typed);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
        QTest::mouseClick(p->viewport(), Qt::LeftButton);
        QTest::keyClick(p, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(p, typed);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        const int target = c->findText(typed);
        QVERIFY2(target >= 0, qPrintable(typed + QStringLiteral(" is not listed")));
        c->setFocus();
        for (int step = 0; c->currentIndex() != target && step <= c->count(); ++step)
            QTest::keyClick(c, c->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(c->currentText(), typed);
    } else if (auto *k = qobject_cast<QCheckBox *>(w)) {
        if (controlShows(k) != typed)
            QTest::mouseClick(k, Qt::LeftButton, {}, QPoint(4, k->height() / 2));
        QCOMPARE(controlShows(k), typed);
    } else {
        QFAIL("a control the helper cannot change");
    }
}

// Queues the case on the editor named form (its OK button okButton): once
// it shows, another station runs the case's statement, the control is
// changed, 确定 is clicked; after a refusal what the window shows is noted
// and 确定 is clicked again. rowSql reads the row as one text.
inline void runEditedElsewhere(ModalDriver &driver, MessageRecorder &boxes, const QString &form,
                               const QString &okButton, const QString &rowSql, const EditedElsewhereCase &c,
                               EditedElsewhereRun &run)
{
    driver.on(form, [&, c, okButton, rowSql](QDialog *d) {
        QVERIFY(atAnotherStation({c.elsewhere}));
        run.storedBefore = DbAccess::queryValue(rowSql);
        if (!c.otherBox.isEmpty())
            changeControl(d->findChild<QWidget *>(c.otherBox), c.otherTyped);
        changeControl(d->findChild<QWidget *>(c.box), c.typed);
        QTest::mouseClick(child<QPushButton>(d, okButton), Qt::LeftButton);
        if (c.refusal.isEmpty())
            return;
        run.openAfterRefusal = d->isVisible();
        run.refusals = boxes.texts();
        run.storedAfterRefusal = DbAccess::queryValue(rowSql);
        run.focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        run.shownAfter = controlShows(d->findChild<QWidget *>(c.focus.isEmpty() ? c.box : c.focus));
        if (!c.otherBox.isEmpty())
            run.otherShownAfter = controlShows(d->findChild<QWidget *>(c.otherBox));
        QTest::mouseClick(child<QPushButton>(d, okButton), Qt::LeftButton);
    });
}

// What the case expects of the run: saved at once without a box, or refused
// once with its box, nothing written, the focus on the control, which shows
// the stored value.
inline void verifyEditedElsewhere(const EditedElsewhereCase &c, const EditedElsewhereRun &run,
                                  const MessageRecorder &boxes)
{
    if (c.refusal.isEmpty()) {
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('|')));
        return;
    }
    QVERIFY(run.openAfterRefusal);
    QCOMPARE(run.refusals, QStringList{c.refusal});
    QCOMPARE(run.storedAfterRefusal, run.storedBefore);
    QCOMPARE(run.focused, c.focus.isEmpty() ? c.box : c.focus);
    QCOMPARE(run.shownAfter, c.shown);
    if (!c.otherBox.isEmpty())
        QCOMPARE(run.otherShownAfter, c.otherTyped);
}

} // namespace TestSupport

Q_DECLARE_METATYPE(TestSupport::EditedElsewhereCase)
