/*
 * Exercises the shared form helpers: the OK/Cancel row builder, the plain named button and the
 * length-limited remark box. RowDialog puts one line edit above the row and appends the tag of
 * each button clicked, so the Enter-key tests compare that text with the expected result for each
 * EnterKey mode and focus position. Each dialog is shown and waited for before keys are sent, so
 * focus and QDialog's own key handling apply.
 */
#include "FormParts.h"
#include "TestMain.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// Registers EnterKey with the meta-type system, which QTest::addColumn and QFETCH need in order to
// store the enum in data rows and read it back.
Q_DECLARE_METATYPE(FormParts::EnterKey)

namespace {

// A dialog with one field above the OK/Cancel row; records which button a
// key pressed.
struct RowDialog
{
    // Declared before row, so the dialog already exists when the constructor hands its address to
    // okCancelRow and to the layout.
    QDialog dialog;
    QLineEdit *field = nullptr;
    FormParts::OkCancel row;
    // Each click appends its button's tag, so a key that clicked twice would give "OKOK" and fail
    // the comparison.
    QString pressed;

    explicit RowDialog(FormParts::EnterKey enter, QWidget *buttonParent)
    {
        field = new QLineEdit;
        // buttonParent is only tested for null: a non-null value makes the dialog the parent, and
        // the pointer itself is not used further.
        row = FormParts::okCancelRow(buttonParent ? &dialog : nullptr, enter);
        // Setting the layout on the dialog makes the field and the row's widgets its children, in
        // the order they are added, field first.
        auto *box = new QVBoxLayout(&dialog);
        box->addWidget(field);
        box->addLayout(row.row);
        QObject::connect(row.ok, &QPushButton::clicked, &dialog, [this] { pressed += QStringLiteral("OK"); });
        QObject::connect(row.cancel, &QPushButton::clicked, &dialog, [this] { pressed += QStringLiteral("Cancel"); });
    }
};

} // namespace

class TestFormParts : public QObject
{
    Q_OBJECT

private slots:
    void okCancelRowNamesAndCaptions()
    {
        QDialog dialog;
        const FormParts::OkCancel plain = FormParts::okCancelRow(&dialog, FormParts::EnterKey::Ignored);
        QCOMPARE(plain.ok->objectName(), QStringLiteral("OKButton"));
        QCOMPARE(plain.ok->text(), QStringLiteral("确定"));
        QCOMPARE(plain.cancel->objectName(), QStringLiteral("CancelButton"));
        QCOMPARE(plain.cancel->text(), QStringLiteral("取消"));

        auto *left = new QPushButton(&dialog);
        const FormParts::OkCancel named = FormParts::okCancelRow(
            &dialog, FormParts::EnterKey::Ok, QStringLiteral("cmdOK"), QStringLiteral("cmdCancel"), left);
        QCOMPARE(named.ok->objectName(), QStringLiteral("cmdOK"));
        QCOMPARE(named.cancel->objectName(), QStringLiteral("cmdCancel"));
        // The left widget first, the pair on the right.
        QCOMPARE(named.row->indexOf(left), 0);
        // Index 1 is the spacer between the left widget and the pair, which pushes OK and Cancel
        // to the right.
        QVERIFY(named.row->itemAt(1)->spacerItem());
        QCOMPARE(named.row->indexOf(named.ok), 2);
        QCOMPARE(named.row->indexOf(named.cancel), 3);
    }

    void enterKey_data()
    {
        QTest::addColumn<FormParts::EnterKey>("enter");
        QTest::addColumn<bool>("onCancel");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("ignored, in the field") << FormParts::EnterKey::Ignored << false << QString();
        QTest::newRow("ignored, on Cancel") << FormParts::EnterKey::Ignored << true << QString();
        QTest::newRow("focused button, in the field") << FormParts::EnterKey::FocusedButton << false << "OK";
        QTest::newRow("focused button, on Cancel") << FormParts::EnterKey::FocusedButton << true << "Cancel";
        QTest::newRow("ok, in the field") << FormParts::EnterKey::Ok << false << "OK";
        QTest::newRow("ok, on Cancel") << FormParts::EnterKey::Ok << true << "OK";
    }

    void enterKey()
    {
        QFETCH(FormParts::EnterKey, enter);
        QFETCH(bool, onCancel);
        QFETCH(QString, pressed);
        RowDialog d(enter, nullptr);
        // The cast gives both branches of the conditional one type, since QPushButton* and
        // QLineEdit* have no common pointer type of their own.
        QWidget *target = onCancel ? static_cast<QWidget *>(d.row.cancel) : d.field;
        d.dialog.show();
        // Focus is set and keys are sent only once the window is exposed; before that, setFocus
        // may not land on the target.
        QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(d.pressed, pressed);
        // Return must not have closed the dialog either, for instance through a default button
        // accepting it.
        QVERIFY(d.dialog.isVisible());
    }

    void unparentedButtonsFollowTheFields()
    {
        // Windows build the row before their fields join the window.
        RowDialog d(FormParts::EnterKey::Ignored, nullptr);
        // OK follows the field and Cancel follows OK, even though the buttons were built before
        // the layout put them in the dialog.
        QCOMPARE(d.field->nextInFocusChain(), d.row.ok);
        QCOMPARE(d.row.ok->nextInFocusChain(), d.row.cancel);
    }

    void namedButtonNeverTakesEnter()
    {
        QDialog dialog;
        auto *field = new QLineEdit(&dialog);
        QPushButton *b = FormParts::button(&dialog, QStringLiteral("cmdAdd"), QStringLiteral("增加"));
        QCOMPARE(b->objectName(), QStringLiteral("cmdAdd"));
        QCOMPARE(b->text(), QStringLiteral("增加"));
        int clicks = 0;
        connect(b, &QPushButton::clicked, &dialog, [&clicks] { ++clicks; });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(clicks, 0);
    }

    void remarkBoxCutsOffTheExcess()
    {
        QWidget parent;
        QPlainTextEdit *box = FormParts::remarkBox(&parent, QStringLiteral("txtDesc"), 5);
        QCOMPARE(box->objectName(), QStringLiteral("txtDesc"));
        box->insertPlainText(QStringLiteral("一二三"));
        QCOMPARE(box->toPlainText(), QStringLiteral("一二三"));
        // Four more characters on top of three: only the first two fit under the limit of 5, and
        // the cursor ends after them at position 5.
        box->insertPlainText(QStringLiteral("四五六七")); // a paste past the end
        QCOMPARE(box->toPlainText(), QStringLiteral("一二三四五"));
        QCOMPARE(box->textCursor().position(), 5);
        // With the box already full, a typed character is dropped as well.
        QTest::keyClicks(box, QStringLiteral("x"));
        QCOMPARE(box->toPlainText(), QStringLiteral("一二三四五"));
    }
};

QEL_TEST_MAIN(TestFormParts)
#include "tst_formparts.moc"
