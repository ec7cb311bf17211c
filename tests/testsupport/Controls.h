#pragma once

#include <QAbstractItemView>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>
#include <QWidget>
#include <QtGlobal>

// Reaching a window's controls by objectName, as the GUI tests drive them.
namespace TestSupport {

// The named child; a warning names a control the window lacks.
template<class T>
T *child(QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}

// The helpers that act fail the test on a control the window lacks.
inline void setText(QWidget *w, const QString &name, const QString &text)
{
    QLineEdit *e = child<QLineEdit>(w, name);
    QVERIFY2(e, qPrintable(name));
    e->setText(text);
}

inline QString textOf(QWidget *w, const QString &name)
{
    return child<QLineEdit>(w, name)->text();
}

// Types into a box as a person does: the old text replaced, the box marked
// edited.
inline void typeInto(QWidget *w, const QString &name, const QString &text)
{
    QLineEdit *e = child<QLineEdit>(w, name);
    QVERIFY2(e, qPrintable(name));
    e->selectAll();
    e->del();
    e->insert(text);
    emit e->textEdited(e->text());
}

// A mouse click into a box, its text selected with Ctrl+A and replaced by
// real keys (Latin text: QTest types no other).
inline void clickAndType(QLineEdit *box, const QString &text)
{
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// A paste as a cashier does it: a mouse click into the box, its text
// selected with Ctrl+A and replaced by the clipboard's with Ctrl+V.
inline void clickAndPaste(QLineEdit *box, const QString &text)
{
    QVERIFY(box);
    QGuiApplication::clipboard()->setText(text);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), text);
}

// Types into the box that has the focus: ASCII by real keys; what a
// keyboard has no key for (full-width digits, Chinese) arrives as an input
// method's committed text, as a Chinese input method sends it.
inline void typeCommitted(QWidget *box, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(box, &commit);
        }
    }
}

inline void click(QWidget *w, const QString &name)
{
    QPushButton *b = child<QPushButton>(w, name);
    QVERIFY2(b, qPrintable(name));
    b->click();
}

// A click the user could make: a greyed-out button fails the test.
inline void clickEnabled(QWidget *w, const QString &name)
{
    QPushButton *b = child<QPushButton>(w, name);
    QVERIFY2(b, qPrintable(name));
    QVERIFY2(b->isEnabled(), qPrintable(name + QStringLiteral(" is disabled")));
    b->click();
}

// A left click on a row of a list, where the user's mouse lands on it; the
// view is shown first so that the row has a place on screen.
inline void clickRow(QAbstractItemView *view, int row, int column = 0)
{
    if (!view->isVisible())
        view->window()->show();
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// A left click on a list's column header, scrolled into sight first.
inline void clickHeader(QTreeView *view, int column)
{
    if (!view->isVisible())
        view->window()->show();
    if (view->model()->rowCount() > 0)
        view->scrollTo(view->model()->index(0, column));
    QHeaderView *header = view->header();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// What a label shows: its text, or what the text renders to where the
// label takes it as markup.
inline QString shownText(const QLabel *label)
{
    const Qt::TextFormat format = label->textFormat();
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return label->text();
    QTextDocument rendered;
    if (format == Qt::MarkdownText)
        rendered.setMarkdown(label->text());
    else
        rendered.setHtml(label->text());
    return rendered.toPlainText();
}

} // namespace TestSupport
