#include "ErrorTrap.h"

#include "AppState.h"
#include "DbError.h"
#include "Dialogs.h"
#include "ErrorText.h"
#include "Failure.h"
#include "InputFocus.h"
#include "NotedFailures.h"
#include "PlainLabels.h"

#include <QEvent>
#include <QMetaEnum>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace ErrorTrap {

namespace {

QMessageBox::Icon boxIcon(Failure::Icon icon)
{
    switch (icon) {
    case Failure::Icon::Information:
        return QMessageBox::Information;
    case Failure::Icon::Warning:
        return QMessageBox::Warning;
    case Failure::Icon::Critical:
        return QMessageBox::Critical;
    case Failure::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The input to mend: every tab page or stacked page that holds it brought
// forward, then its text selected unless the failure keeps it as it stands.
void focusOn(QWidget *field, bool select)
{
    QWidget *window = field->window();
    for (QWidget *child = field, *parent = field->parentWidget(); parent && child != window;
         child = parent, parent = parent->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(parent);
        if (!stack || stack->indexOf(child) < 0)
            continue;
        // A tab widget's pages sit in its stack; its tab bar must follow.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
    if (select)
        InputFocus::select(field);
    else
        field->setFocus(Qt::OtherFocusReason);
}

// One failure's boxes, in order, and then its focus. The read that raised a
// placed error has shown nothing yet: its box comes before the error's.
void present(const Failure &failure, QWidget *window)
{
    for (const Failure &first : failure.before())
        present(first, window);
    if (failure.isRead() && !failure.procedure().isEmpty())
        Dialogs::message(QMessageBox::NoIcon, failure.readText());
    Dialogs::messageWithDetails(boxIcon(failure.icon()), failure.text(), failure.details(), QMessageBox::Ok,
                                QMessageBox::NoButton, failure.caption());
    QWidget *focus = qobject_cast<QWidget *>(failure.focus());
    if (!focus && window && !failure.focusName().isEmpty())
        focus = window->findChild<QWidget *>(failure.focusName());
    if (focus)
        focusOn(focus, failure.selectsFocus());
}

// Failures the engine could not hold back: their boxes as they come.
void presentNoted(const Failure &failure)
{
    present(failure, nullptr);
}

} // namespace

Failure::Icon iconOf(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information:
        return Failure::Icon::Information;
    case QMessageBox::Warning:
        return Failure::Icon::Warning;
    case QMessageBox::Critical:
        return Failure::Icon::Critical;
    default:
        break;
    }
    return Failure::Icon::None;
}

void show(const Failure &failure, QWidget *window)
{
    // The failures noted on the way come first: none has shown anything
    // yet, and each came before the one they led to.
    showNotedFailures();
    present(failure, window);
}

void show(const std::vector<Failure> &failures, QWidget *window)
{
    showNotedFailures();
    for (const Failure &failure : failures)
        present(failure, window);
}

bool runBody(const QString &procedure, const QString &holder, const std::function<Result<void>()> &body,
             ErrorText::ErrorPlace place)
{
    NotedFailures::Collector reads;
    const Result<void> done = attempt(body);
    if (!done) {
        show(done.failure().within(procedure, holder, place));
        return false;
    }
    showNotedFailures();
    return true;
}

bool run(const QString &context, const std::function<void()> &body)
{
    NotedFailures::Collector reads;
    const Result<void> done = attempt(body);
    if (!done) {
        show(done.failure().inContext(context));
        return false;
    }
    showNotedFailures();
    return true;
}

namespace {
// Failures the engine could not hold back show as the windows' boxes from
// the start, in every program that has the trap.
[[maybe_unused]] const bool presenterInstalled = (NotedFailures::setPresenter(&presentNoted), true);
} // namespace

void showNotedFailures()
{
    const bool together = NotedFailures::gathering();
    const std::vector<Failure> noted = NotedFailures::take();
    if (!together) {
        for (const Failure &failed : noted)
            present(failed, nullptr);
        return;
    }
    QStringList texts;
    for (const Failure &failed : noted) {
        const QString text = failed.text();
        if (!texts.contains(text))
            texts << text;
    }
    if (!texts.isEmpty())
        Dialogs::message(QMessageBox::NoIcon, texts.join(QLatin1Char('\n')));
}

bool runRead(const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const Failure::Raised &e) {
        if (!DbError::isDatabase(e) || !e.failure().isRead())
            throw;
        const Failure &read = e.failure();
        if (NotedFailures::gathering())
            NotedFailures::add(read);
        else
            present(read, nullptr);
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
QString holderOf(const QObject *receiver, ErrorText::ErrorPlace *place)
{
    for (const QObject *o = receiver; o; o = o->parent()) {
        if (o->isWidgetType()) {
            if (place)
                *place = ErrorText::ErrorPlace::Form;
            return nameOf(static_cast<const QWidget *>(o)->window());
        }
    }
    if (place)
        *place = ErrorText::ErrorPlace::Module;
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
    NotedFailures::setPresenter(&presentNoted);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Caught at the innermost event: the receiver is the control whose
        // handler failed. Its window stays as the failure left it.
        ++g_escaped;
        ErrorText::ErrorPlace place = ErrorText::ErrorPlace::Form;
        const QString holder = holderOf(receiver, &place);
        show(Failure::caught().within(procedureOf(receiver, event), holder, place));
        return true;
    }
}

} // namespace ErrorTrap
