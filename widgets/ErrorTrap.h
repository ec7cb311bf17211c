#pragma once

#include "Utils.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <exception>
#include <functional>

class QWidget;

// The one error trap of the windows and modules: runs a body and turns any
// error it raises into the unexpected-error box naming the procedure and the
// window (or module) that holds it. Every box a window shows for an error or
// a refusal goes through here, after the reads that failed before it.
namespace ErrorTrap {

// Runs body under its own FailedReads collector; an error it raises shows
// the unexpected-error box for procedure of holder (report) and answers
// false. True when body finished; the reads that failed under it show their
// boxes when it ends either way, after any transaction it held.
bool run(const QString &procedure, const QString &holder, const std::function<void()> &body,
         Utils::ErrorPlace place = Utils::ErrorPlace::Form);
// The same for a body whose failure the error box tells instead, with a
// context ("错误信息: ..." and "错误描述: " context under it).
bool run(const QString &context, const std::function<void()> &body);

// The window's side of a read that shows no box: runs body; a DbError it
// raises under a procedure of the database module shows that read's box (or,
// while a window's loading gathers them, FailedReads::Gathering, is noted
// there) and answers false, so the window goes on as after an empty read.
// Any other error passes through.
bool runRead(const std::function<void()> &body);

// The unexpected-error box for an error already caught. The reads that
// failed before it (FailedReads) show their boxes first, then a DbError a
// read raised itself (DbError::procedure()) its own. A save refused over a
// damaged stored figure (DamagedFigure) shows its text as a warning instead.
// outcome, when given, is a line under the box's text that tells what became
// of the user's work.
void report(std::exception_ptr error, const QString &procedure, const QString &holder,
            Utils::ErrorPlace place = Utils::ErrorPlace::Form, const QString &outcome = QString());

// A box a window shows itself: a save or a command the rules refuse (not an
// error, nothing of it stays: the store answers it as a value and its
// transaction rolls back), or an error it caught and tells in its own words.
// The window shows it once the transaction is over (refuse).
struct Refusal
{
    QString text;
    QMessageBox::Icon icon = QMessageBox::Warning;
    // The box whose input is refused: its text selected after the message.
    QWidget *focus = nullptr;
    // The box's caption; "" the application title.
    QString caption;

    // The error box: "错误信息: " description, and "错误描述: " context under it.
    static Refusal error(const QString &description, const QString &context = QString());
    static Refusal error(std::exception_ptr error, const QString &context = QString());
    // The unexpected-error box (no icon) for procedure of holder with a
    // number and a description of the window's own.
    static Refusal unexpected(qint64 number, const QString &description, const QString &procedure,
                              const QString &holder, Utils::ErrorPlace place = Utils::ErrorPlace::Form);
    // A box of the given icon: message, then the unexpected-error text of
    // error in procedure of the window holder ("换台失败！\n" + "Error n (...)
    // in procedure SaveData of Form frmHouseChange").
    static Refusal under(QMessageBox::Icon icon, const QString &message, std::exception_ptr error,
                         const QString &procedure, const QString &holder);
};

// Shows a refusal: the reads that failed before it first, then its box, then
// the focus on the refused input.
void refuse(const Refusal &refusal);

// The boxes of the failures the innermost FailedReads collector holds, in
// the order they were noted; it is left empty. Call once the transaction is
// over. A Gathering collector's show in one box, each text once, joined by
// line breaks.
void showFailedReads();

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
