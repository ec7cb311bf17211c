/*
 * Keeps one shared help state: an on/off flag, one help box (plain or rich; setting one non-null
 * box clears the other) and an optional menu item. OpenHelp switches help on and shows the main
 * window's text; ShowHelp builds a key, reads its text from config.ini through GetHelpText and
 * writes it into the box, and a focus filter calls ShowHelp whenever a watched control gets the
 * focus. CloseHelp switches off and empties the box.
 */
#include "DynamicHelp.h"

#include "ConfigIni.h"

#include <QAction>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace DynamicHelp {

namespace {

bool g_on = false;
// QPointer turns null when the widget is deleted, so a destroyed box or menu item is skipped
// rather than touched.
QPointer<QPlainTextEdit> g_plainBox;
QPointer<QTextEdit> g_richBox;
QPointer<QAction> g_menuItem;

void setBoxText(const QString &text)
{
    if (g_plainBox)
        g_plainBox->setPlainText(text);
    if (g_richBox)
        g_richBox->setPlainText(text);
}

class FocusHelp : public QObject
{
public:
    FocusHelp(QObject *parent, const QString &formName) : QObject(parent), m_formName(formName) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            ShowHelp(m_formName, watched->objectName());
        // Returning false lets the focus event still reach the control.
        return false;
    }

private:
    QString m_formName;
};

} // namespace

void setHelpBox(QPlainTextEdit *box)
{
    g_plainBox = box;
    // Passing null drops only this kind of box; a box of the other kind stays set.
    if (box)
        g_richBox = nullptr;
}

void setHelpBox(QTextEdit *box)
{
    g_richBox = box;
    if (box)
        g_plainBox = nullptr;
}

void setHelpMenuItem(QAction *item)
{
    g_menuItem = item;
}

bool IsHelpOn()
{
    return g_on;
}

void OpenHelp()
{
    g_on = true;
    ShowHelp(QStringLiteral("frmmain"));
    if (g_menuItem) {
        g_menuItem->setCheckable(true);
        g_menuItem->setChecked(true);
    }
}

void CloseHelp()
{
    g_on = false;
    setBoxText(QString());
}

QString helpKey(const QString &formName, const QString &controlName)
{
    // Drops the first three characters, e.g. "frmMain" gives "Main"; a name of three characters or
    // fewer gives an empty string. Case is dropped later, in GetHelpText.
    QString key = formName.mid(3);
    if (!controlName.isEmpty())
        key += QLatin1Char('-') + controlName;
    return key;
}

void ShowHelp(const QString &formName, const QString &controlName)
{
    // While help is off the box is left as it is.
    if (!g_on)
        return;
    setBoxText(DynamicHelp::GetHelpText(helpKey(formName, controlName)));
}

void showHelpOnFocus(QWidget *control, const QString &formName)
{
    // The filter's parent is the control, so it is deleted along with it.
    if (control)
        control->installEventFilter(new FocusHelp(control, formName));
}

QString helpBoxText()
{
    if (g_plainBox)
        return g_plainBox->toPlainText();
    if (g_richBox)
        return g_richBox->toPlainText();
    return QString();
}

} // namespace DynamicHelp

namespace DynamicHelp {

QString GetHelpText(const QString &key)
{
    QString text = ConfigIni::helpText(key.toLower());
    // "a|b" becomes "    a\n    b" once the leading four blanks are added.
    text.replace(QLatin1Char('|'), QStringLiteral("\n    "));
    return QStringLiteral("    ") + text;
}

} // namespace DynamicHelp
