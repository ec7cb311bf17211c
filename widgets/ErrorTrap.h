#pragma once

#include "ErrorText.h"
#include "Failure.h"
#include "Result.h"
#include "Utils.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <type_traits>

class QWidget;

// The windows' one way to show a failure, and the traps that turn an error
// raised under a window into one. Every box a window shows for an error or
// a refusal goes through show(), after the reads that failed before it.
namespace ErrorTrap {

// Shows a failure once the transaction is over: the failures noted before it
// (NotedFailures) first, then the boxes it is told after, a read's own box,
// its own box, and last the focus on the input to mend (a control of window
// when it is named).
void show(const Failure &failure, QWidget *window = nullptr);
void show(const std::vector<Failure> &failures, QWidget *window = nullptr);

// A message box's icon as a failure's.
Failure::Icon iconOf(QMessageBox::Icon icon);

// Runs body under its own NotedFailures collector; an error it raises, or the
// failure it answers (a body may answer Result<void>), shows its box placed
// in procedure of holder and answers false. True when body finished; the
// reads that failed under it show their boxes when it ends either way, after
// any transaction it held.
bool runBody(const QString &procedure, const QString &holder, const std::function<Result<void>()> &body,
             ErrorText::ErrorPlace place);
template<typename Body>
bool run(const QString &procedure, const QString &holder, Body &&body,
         ErrorText::ErrorPlace place = ErrorText::ErrorPlace::Form)
{
    if constexpr (std::is_void_v<std::invoke_result_t<Body>>)
        return runBody(
            procedure, holder,
            [&]() -> Result<void> {
                body();
                return {};
            },
            place);
    else
        return runBody(procedure, holder, std::function<Result<void>()>(body), place);
}
// The same for a body whose failure the error box tells instead, with a
// context ("错误信息: ..." and "错误描述: " context under it).
bool run(const QString &context, const std::function<void()> &body);

// The window's side of a read that shows no box: runs body; a DbError it
// raises under a procedure of the database module shows that read's box (or,
// while a window's loading gathers them, NotedFailures::Gathering, is noted
// there) and answers false, so the window goes on as after an empty read.
// Any other error passes through.
bool runRead(const std::function<void()> &body);

// The boxes of the failures the innermost NotedFailures collector holds, in
// the order they were noted; it is left empty. Call once the transaction is
// over. A Gathering collector's show in one box, each text once, joined by
// line breaks.
void showNotedFailures();

// The application of the program and of its tests. An error that escapes an
// event handler anywhere (a slot behind a key or a click, a timer) shows the
// unexpected-error box naming the window and the procedure, and the program
// goes on instead of ending. Its labels show their texts plain (PlainLabels).
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Errors the application's guard has caught since start. A window that
// handles its own failures never leaves one to it.
int escapedCount();

} // namespace ErrorTrap
