#pragma once

#include "ErrorText.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <string>
#include <vector>

// Why an operation did not do what it was asked, as a value: a refusal (the
// rules or the data said no: the text for the user and the input to mend)
// or an error (something failed: its number and description, and the
// procedure and the window or module it failed in). The engine and the
// services answer it (Result) and show nothing; a window shows it through
// the error trap once its transaction is over (ErrorTrap::show).
class Failure
{
public:
    // The one exception the program throws: a failure on its way up to
    // where it becomes a value again (attempt, caught, the error trap).
    class Raised;

    enum class Kind { Refusal, Error };
    // The icon of its box, as the message boxes have them.
    enum class Icon { None, Information, Warning, Critical };
    // What raised it, for the few catches that take one kind and pass the
    // rest on: the database (a statement, a read, a damaged stored figure),
    // a print job (its layout, data or printer), or the program itself.
    enum class Source { Program, Database, Printing };

    // A refusal told by its own text.
    static Failure refusal(const QString &text, Icon icon = Icon::Warning);
    // The error box of a failure told in the window's words: "错误信息: "
    // description, and "错误描述: " context under it.
    static Failure errorBox(const QString &description, const QString &context = QString());
    // An error; a procedure left empty is named by the window that shows it
    // (within), which also names itself as the holder.
    static Failure error(qint64 number, const QString &description, const QString &procedure = QString(),
                         const QString &holder = QString(), ErrorText::ErrorPlace place = ErrorText::ErrorPlace::Form);
    // The failure a caught exception stands for, where it is turned into a
    // value: the one a Raised carries; any other exception is an error
    // numbered ErrorText::GeneralErrorNumber with its message.
    static Failure caught(std::exception_ptr error);
    static Failure caught() { return caught(std::current_exception()); }
    // A read (or statement) of the database module that failed, as its own
    // box tells it: "Error n (description) in procedure GetRecordSet of
    // Module ZRmdDbAccess".
    static Failure read(qint64 number, const QString &description, const QString &procedure);
    // A failure of the database: a read when it names the database module's
    // procedure, otherwise a statement's error.
    static Failure database(qint64 number, const QString &description, const QString &procedure = QString());
    // A save refused before it wrote anything, as a stored figure it would
    // change (a balance, points, a stock, a cost) does not read as a number:
    // a warning naming the row ("会员 M1（张三）") and the field ("储值").
    static Failure damagedFigure(const QString &row, const QString &field);
    // A print job's layout, data or printer fault, told by its description.
    static Failure printing(const QString &description);

    Kind kind() const { return m_kind; }
    Source source() const { return m_source; }
    bool isRefusal() const { return m_kind == Kind::Refusal; }
    bool isError() const { return m_kind == Kind::Error; }

    Icon icon() const { return m_icon; }
    // The text of its box: a refusal's own; for an error the lead and
    // "Error n (description) in procedure P of Form H".
    // An error not placed yet that a read raised shows that read's box:
    // "Error n (description) in procedure GetRecordSet of Module ZRmdDbAccess".
    QString text() const;
    // The box's caption; empty for the application title.
    QString caption() const { return m_caption; }
    // A smaller second text under the first (the reason behind a fixed message).
    QString details() const { return m_details; }
    // The input to mend, selected after the box: a window's control, or a
    // control of the window that shows it named by its object name.
    QObject *focus() const { return m_focus; }
    QString focusName() const { return m_focusName; }
    // False when the focus lands with the text as it stands (unselected).
    bool selectsFocus() const { return m_selectFocus; }

    // An error's number and description (a damaged figure's refusal has its
    // description too).
    qint64 number() const { return m_number; }
    QString description() const { return m_description; }
    QString procedure() const { return m_procedure; }
    QString holder() const { return m_holder; }
    ErrorText::ErrorPlace place() const { return m_place; }
    // Raised by a read that failed under the database module's own
    // procedure (readProcedure). Placed in a window's procedure, the read's
    // own box (readText) shows before the window's.
    bool isRead() const { return m_read; }
    QString readProcedure() const { return m_readProcedure; }
    QString readText() const;

    // Boxes shown before this one, in order (a reason told ahead of "not
    // saved", the warnings of a print job that then failed).
    const std::vector<Failure> &before() const { return m_before; }

    // Copies changed in one respect.
    Failure focusOn(QObject *control) const;
    Failure focusOn(const QString &controlName) const;
    // The focus lands without selecting the input's text, for a box the user
    // goes on typing in where it stands.
    Failure unselected() const;
    Failure titled(const QString &caption) const;
    Failure withDetails(const QString &details) const;
    // An error told with a line under its text that says what became of
    // the user's work; a refusal stays as it is.
    Failure withOutcome(const QString &outcome) const;
    // An error not yet placed takes procedure of holder; a placed one and a
    // refusal stay as they are.
    Failure within(const QString &procedure, const QString &holder,
                   ErrorText::ErrorPlace place = ErrorText::ErrorPlace::Form) const;
    // An error whose box the failing module words itself: text in an icon's
    // box in place of "Error n (...) in procedure ...", its number and
    // description kept for a catch that reads them. A refusal stays as it is.
    Failure toldAs(const QString &text, Icon icon) const;
    // The error told after a message of the window's own ("换台失败！\n"
    // and then "Error n (...) in procedure ..."), in a box of icon; as the
    // window tells it, the read's own box is left out. A refusal stays as it is.
    Failure under(const QString &message, Icon icon) const;
    // The error box (errorBox) of this failure's description under context,
    // the read's own box left out.
    Failure inContext(const QString &context = QString()) const;
    // This box preceded by first's (and what precedes first).
    Failure after(const Failure &first) const;
    Failure after(const std::vector<Failure> &first) const;

private:
    Failure() = default;

    Kind m_kind = Kind::Refusal;
    Source m_source = Source::Program;
    Icon m_icon = Icon::Warning;
    QString m_text; // a refusal's text, an error's lead (or whole text, told)
    bool m_told = false; // an error whose m_text is its whole text
    QString m_caption;
    QString m_details;
    QString m_outcome;
    QPointer<QObject> m_focus;
    QString m_focusName;
    bool m_selectFocus = true;
    qint64 m_number = 0;
    QString m_description;
    QString m_procedure;
    QString m_holder;
    ErrorText::ErrorPlace m_place = ErrorText::ErrorPlace::Form;
    bool m_read = false;
    QString m_readProcedure;
    std::vector<Failure> m_before;
};

// A catch that takes one kind of failure reads its fields (source, isRead,
// isRefusal) and throws the rest on.
class Failure::Raised : public std::exception
{
public:
    explicit Raised(const Failure &failure);
    const Failure &failure() const { return m_failure; }
    // The failure's description, for code that only knows std::exception.
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Failure m_failure;
    std::string m_what;
};
