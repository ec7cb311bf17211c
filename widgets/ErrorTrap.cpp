#include "ErrorTrap.h"

#include "AppState.h"
#include "DbError.h"
#include "Dialogs.h"
#include "ErrorText.h"
#include "FailedReads.h"
#include "FormHelpers.h"
#include "PlainLabels.h"

#include <QEvent>
#include <QMetaEnum>
#include <QWidget>

namespace ErrorTrap {

namespace {

// The plain boxes under the trap's entry points.
// The unexpected-error box: OK button, no icon, application title.
void unexpectedBox(const QString &text)
{
    Dialogs::message(QMessageBox::NoIcon, text);
}

// A noted failure's own box; for an error the database module raised under
// its own procedure (DbError::procedure(): a failed read, a binary column)
// "Error n (description) in procedure GetRecordSet of Module ZRmdDbAccess".
void showNoted(const FailedReads::Noted &failed)
{
    unexpectedBox(failed.text());
}

} // namespace

void report(std::exception_ptr error, const QString &procedure, const QString &holder, Utils::ErrorPlace place,
            const QString &outcome)
{
    // The reads that failed on the way, then a read that raised: none has
    // shown anything yet, and each comes before the error they led to.
    showFailedReads();
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const DamagedFigure &e) {
        // Refused before anything was written: the figure to mend, not a fault.
        Dialogs::warning(e.description());
        return;
    } catch (const DbError &e) {
        if (!e.procedure().isEmpty())
            showNoted(e);
    } catch (...) {} // only sorting out the kind: every other error has its box below
    QString text = Utils::unexpectedErrorText(ErrorText::errorNumber(error), ErrorText::errorDescription(error),
                                              procedure, holder, place);
    if (!outcome.isEmpty())
        text += QLatin1Char('\n') + outcome;
    unexpectedBox(text);
}

bool run(const QString &procedure, const QString &holder, const std::function<void()> &body, Utils::ErrorPlace place)
{
    FailedReads::Collector reads;
    try {
        body();
    } catch (...) {
        report(std::current_exception(), procedure, holder, place);
        return false;
    }
    showFailedReads();
    return true;
}

bool run(const QString &context, const std::function<void()> &body)
{
    FailedReads::Collector reads;
    try {
        body();
    } catch (...) {
        refuse(Refusal::error(std::current_exception(), context));
        return false;
    }
    showFailedReads();
    return true;
}

Refusal Refusal::error(const QString &description, const QString &context)
{
    return Refusal{Utils::showErrorText(description, context), QMessageBox::Critical, nullptr, QString()};
}

Refusal Refusal::error(std::exception_ptr error, const QString &context)
{
    return Refusal::error(ErrorText::errorDescription(error), context);
}

Refusal Refusal::unexpected(qint64 number, const QString &description, const QString &procedure, const QString &holder,
                            Utils::ErrorPlace place)
{
    return Refusal{Utils::unexpectedErrorText(number, description, procedure, holder, place), QMessageBox::NoIcon,
                   nullptr, QString()};
}

Refusal Refusal::under(QMessageBox::Icon icon, const QString &message, std::exception_ptr error,
                       const QString &procedure, const QString &holder)
{
    return Refusal{message
                       + Utils::formErrorText(ErrorText::errorNumber(error), ErrorText::errorDescription(error),
                                              procedure, holder),
                   icon, nullptr, QString()};
}

void refuse(const Refusal &refusal)
{
    showFailedReads();
    Dialogs::message(refusal.icon, refusal.text, QMessageBox::Ok, QMessageBox::NoButton, refusal.caption);
    if (refusal.focus)
        FormHelpers::SelectControl(refusal.focus);
}

namespace {
// Failures the engine could not hold back show as the windows' boxes from
// the start, in every program that has the trap.
[[maybe_unused]] const bool presenterInstalled = (FailedReads::setPresenter(&showNoted), true);
} // namespace

void showFailedReads()
{
    const bool together = FailedReads::gathering();
    const std::vector<FailedReads::Noted> noted = FailedReads::take();
    if (!together) {
        for (const FailedReads::Noted &failed : noted)
            showNoted(failed);
        return;
    }
    QStringList texts;
    for (const FailedReads::Noted &failed : noted) {
        const QString text = failed.text();
        if (!texts.contains(text))
            texts << text;
    }
    if (!texts.isEmpty())
        unexpectedBox(texts.join(QLatin1Char('\n')));
}

bool runRead(const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const DbError &e) {
        if (e.procedure().isEmpty())
            throw;
        if (FailedReads::gathering())
            FailedReads::add(e);
        else
            showNoted(e);
        return false;
    }
}

namespace {

int g_escaped = 0;

QString nameOf(const QObject *o)
{
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

// The event as the procedure that handles it is called.
QString eventName(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        return QStringLiteral("KeyPress");
    case QEvent::KeyRelease:
        return QStringLiteral("KeyUp");
    case QEvent::MouseButtonPress:
        return QStringLiteral("MouseDown");
    case QEvent::MouseButtonRelease:
        return QStringLiteral("Click");
    case QEvent::MouseButtonDblClick:
        return QStringLiteral("DblClick");
    case QEvent::FocusIn:
        return QStringLiteral("GotFocus");
    case QEvent::FocusOut:
        return QStringLiteral("LostFocus");
    case QEvent::Timer:
        return QStringLiteral("Timer");
    case QEvent::Show:
        return QStringLiteral("Activate");
    case QEvent::Close:
        return QStringLiteral("Unload");
    default:
        break;
    }
    const char *key = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    return key ? QString::fromLatin1(key) : QString::number(int(event->type()));
}

// How the guard names an escaped error: the window that holds the receiver
// (a form), or the receiver's class when no window holds it (a module); the
// procedure is the receiver's name and the event ("txtCode_KeyPress").
QString holderOf(const QObject *receiver, Utils::ErrorPlace *place)
{
    for (const QObject *o = receiver; o; o = o->parent()) {
        if (o->isWidgetType()) {
            if (place)
                *place = Utils::ErrorPlace::Form;
            return nameOf(static_cast<const QWidget *>(o)->window());
        }
    }
    if (place)
        *place = Utils::ErrorPlace::Module;
    return receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("QApplication");
}

QString procedureOf(const QObject *receiver, const QEvent *event)
{
    return (receiver ? nameOf(receiver) : QStringLiteral("QApplication")) + QLatin1Char('_') + eventName(event);
}

} // namespace

int escapedCount()
{
    return g_escaped;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    AppState::useChineseLocale();
    PlainLabels::install(*this);
    FailedReads::setPresenter(&showNoted);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Caught at the innermost event: the receiver is the control whose
        // handler failed. Its window stays as the failure left it.
        ++g_escaped;
        Utils::ErrorPlace place = Utils::ErrorPlace::Form;
        const QString holder = holderOf(receiver, &place);
        report(std::current_exception(), procedureOf(receiver, event), holder, place);
        return true;
    }
}

} // namespace ErrorTrap
