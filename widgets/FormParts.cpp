/*
 * Builds the pieces every dialog makes alike, each named by objectName so other code can find it.
 * Button setup decides which button Enter presses: auto-default is turned off where Enter must not
 * reach a button. Password boxes all share one proxy style owned by the application. A plain-text
 * box's length limit lives in a dynamic property: limitLength writes it and connects a single
 * textChanged handler, which reads it on each change, and lengthLimit reads it back.
 */
#include "FormParts.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProxyStyle>

#include "FormHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace FormParts {

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Without this a button in a dialog is auto-default, so Enter while it has the focus, or from
    // a field before it, could press it.
    b->setAutoDefault(false);
    return b;
}

OkCancel okCancelRow(QWidget *parent, EnterKey enter, QWidget *left)
{
    // The same row with the default names OKButton and CancelButton.
    return okCancelRow(parent, enter, QStringLiteral("OKButton"), QStringLiteral("CancelButton"), left);
}

OkCancel okCancelRow(QWidget *parent, EnterKey enter, const QString &okName, const QString &cancelName, QWidget *left)
{
    OkCancel c;
    c.ok = new QPushButton(QStringLiteral("确定"), parent);
    c.ok->setObjectName(okName);
    c.cancel = new QPushButton(QStringLiteral("取消"), parent);
    c.cancel->setObjectName(cancelName);
    switch (enter) {
    case EnterKey::Ignored:
        c.ok->setAutoDefault(false);
        c.cancel->setAutoDefault(false);
        break;
    case EnterKey::FocusedButton:
        // A button in a dialog is auto-default unless told otherwise.
        break;
    case EnterKey::Ok:
        c.ok->setDefault(true);
        // A focused auto-default Cancel would take Enter for itself.
        c.cancel->setAutoDefault(false);
        break;
    }
    c.row = new QHBoxLayout;
    if (left)
        c.row->addWidget(left);
    // The stretch pushes OK and Cancel to the right end and keeps the left widget, when given, at
    // the start.
    c.row->addStretch(1);
    c.row->addWidget(c.ok);
    c.row->addWidget(c.cancel);
    return c;
}

void prepareDialog(QWidget *window, const QString &name, const QString &title)
{
    window->setObjectName(name);
    window->setWindowTitle(title);
    // CustomizeWindowHint with only the title and close hints drops the minimize and maximize
    // buttons.
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    FormHelpers::SetFormIcon(window);
}

QLineEdit *lineEdit(QWidget *parent, const QString &name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    // Zero or a negative value leaves QLineEdit's own limit in place.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QLabel *valueLabel(QWidget *parent, const QString &name, int minWidth)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(minWidth);
    return l;
}

namespace {
// The style's own look with "*" for a hidden character. A style rather than a
// style sheet: the first style sheet of a run is costly, and the login window
// is the first window shown.
class StarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

void hideAsPassword(QLineEdit *box)
{
    // One style serves every password box; QPointer turns null if it is ever deleted, so the next
    // call makes a new one, and the application as parent deletes it at the end of the run.
    static QPointer<StarPasswordStyle> style;
    if (!style) {
        style = new StarPasswordStyle;
        style->setParent(QCoreApplication::instance());
    }
    box->setEchoMode(QLineEdit::Password);
    box->setStyle(style);
}

namespace {
const char *const LengthLimit = "lengthLimit";
}

void limitLength(QPlainTextEdit *edit, int maxLength)
{
    // Tested before the property is written, so the handler is connected only on the first call;
    // later calls only change the limit it reads.
    const bool watched = edit->property(LengthLimit).isValid();
    edit->setProperty(LengthLimit, maxLength);
    if (watched)
        return;
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        const int most = lengthLimit(edit);
        const QString t = edit->toPlainText();
        // With a limit of 5, pasting "abcdefg" leaves "abcde" with the cursor at its end; a limit
        // of 0 cuts nothing.
        if (most > 0 && t.size() > most) {
            // The blocker stops setPlainText from emitting textChanged back into this same
            // handler.
            QSignalBlocker block(edit);
            edit->setPlainText(t.left(most));
            edit->moveCursor(QTextCursor::End);
        }
    });
}

int lengthLimit(const QPlainTextEdit *edit)
{
    // A box never given a limit has no such property, and its invalid value converts to 0.
    return edit->property(LengthLimit).toInt();
}

QPlainTextEdit *remarkBox(QWidget *parent, const QString &name, int maxLength)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setFixedHeight(60);
    limitLength(edit, maxLength);
    return edit;
}

} // namespace FormParts
