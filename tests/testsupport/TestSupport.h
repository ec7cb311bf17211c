#pragma once

#include "Dialogs.h"
#include "EngineSupport.h"
#include "FieldList.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ListView;
class QDialog;
class QWidget;

// The test help of windows, over the engine's (EngineSupport.h, included
// here for every test that drives windows).
namespace TestSupport {

// Records every message box and answers from a queue (OK when empty).
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    QList<Dialogs::Shown> shown;
    QList<QMessageBox::StandardButton> answers;
    QStringList texts() const;
    void clear() { shown.clear(); }
};

// Answers modal dialogs by their objectName. Each dialog shown runs the
// next action queued under its name (nested dialogs opened by an action are
// answered the same way); the dialog's result is its answer. A dialog left
// open by its action, or with no action queued, is rejected and listed in
// unanswered.
class ModalDriver
{
public:
    using Action = std::function<void(QDialog *)>;
    ModalDriver();
    ~ModalDriver();
    void on(const QString &objectName, Action action);
    QStringList shown; // object names in the order shown
    QStringList unanswered; // shown with no action queued

private:
    QHash<QString, QList<Action>> m_actions;
};

// What a list shows: every row's texts, one column's texts, every row's key
// (in row order; listKeySet sorted, for a comparison that ignores the order).
QList<QStringList> listRows(const ListView *list);
QStringList listColumn(const ListView *list, int column);
template<typename Field>
QStringList listColumn(const FieldList<Field> *list, Field column)
{
    return listColumn(list, FieldList<Field>::number(column));
}
QStringList listKeys(const ListView *list);
QStringList listKeySet(const ListView *list);

// Closes the open instance of a single-instance window W, if any, and lets
// it be deleted, so the next test opens a new one.
template<class W>
void closeInstance()
{
    if (W *w = W::instance()) {
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// With QEL_SHOT_DIR set, saves the window there as name.png, for a person
// to look at; nothing otherwise.
void shot(QWidget *w, const QString &name);

} // namespace TestSupport
