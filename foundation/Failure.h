#pragma once

#include "Utils.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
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
    enum class Kind { Refusal, Error };
    // The icon of its box, as the message boxes have them.
    enum class Icon { None, Information, Warning, Critical };

    // A refusal told by its own text.
    static Failure refusal(const QString &text, Icon icon = Icon::Warning);
    // The error box of a failure told in the window's words: "错误信息: "
    // description, and "错误描述: " context under it.
    static Failure errorBox(const QString &description, const QString &context = QString());
    // An error; a procedure left empty is named by the window that shows it
    // (within), which also names itself as the holder.
    static Failure error(qint64 number, const QString &description, const QString &procedure = QString(),
                         const QString &holder = QString(), Utils::ErrorPlace place = Utils::ErrorPlace::Form);
    // The failure a caught exception stands for, where it is turned into a
    // value: a damaged stored figure is a warning naming it; any other error
    // its number and description (ErrorText), and a read the database module
    // failed under its own procedure remembers it (readProcedure).
    static Failure caught(std::exception_ptr error);
    static Failure caught() { return caught(std::current_exception()); }
    // A read (or statement) of the database module that failed, as its own
    // box tells it: "Error n (description) in procedure GetRecordSet of
    // Module ZRmdDbAccess".
    static Failure read(qint64 number, const QString &description, const QString &procedure);

    Kind kind() const { return m_kind; }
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
    Utils::ErrorPlace place() const { return m_place; }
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
                   Utils::ErrorPlace place = Utils::ErrorPlace::Form) const;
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
    Icon m_icon = Icon::Warning;
    QString m_text; // a refusal's text, an error's lead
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
    Utils::ErrorPlace m_place = Utils::ErrorPlace::Form;
    bool m_read = false;
    QString m_readProcedure;
    std::vector<Failure> m_before;
};
