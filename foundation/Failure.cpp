/*
 * Builds Failure values and the copies that change them. The factories set the kind, source and
 * error fields; a default Failure is a Warning refusal. Each modifier copies the value and changes
 * one respect, and most leave a refusal untouched. text() assembles the box from those fields,
 * depending on whether the error is placed, told or a read. Raised carries a Failure as an
 * exception, and caught unwraps it again. after chains earlier boxes into m_before in showing
 * order.
 */
#include "Failure.h"

#include "ErrorText.h"

namespace {
// The holder a failed read names: the database module.
const QString ReadModule = QStringLiteral("ZRmdDbAccess");
} // namespace

Failure::Raised::Raised(const Failure &failure) : m_failure(failure), m_what(failure.description().toStdString())
{}

Failure Failure::refusal(const QString &text, Icon icon)
{
    // Starts from the defaults: kind Refusal, source Program.
    Failure f;
    f.m_text = text;
    f.m_icon = icon;
    return f;
}

Failure Failure::errorBox(const QString &description, const QString &context)
{
    return refusal(ErrorText::showErrorText(description, context), Icon::Critical);
}

Failure Failure::error(qint64 number, const QString &description, const QString &procedure, const QString &holder,
                       ErrorText::ErrorPlace place)
{
    Failure f;
    f.m_kind = Kind::Error;
    f.m_icon = Icon::None;
    f.m_number = number;
    f.m_description = description;
    f.m_procedure = procedure;
    f.m_holder = holder;
    f.m_place = place;
    return f;
}

Failure Failure::caught(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const Raised &e) {
        return e.failure();
    } catch (const std::exception &e) {
        // A foreign std::exception becomes an unplaced error with GeneralErrorNumber and its
        // what() text.
        return Failure::error(ErrorText::GeneralErrorNumber, QString::fromUtf8(e.what()));
    } catch (...) {} // not a std::exception: it has no text of its own
    return Failure::error(ErrorText::GeneralErrorNumber, QStringLiteral("未知错误"));
}

Failure Failure::read(qint64 number, const QString &description, const QString &procedure)
{
    Failure f = Failure::error(number, description);
    f.m_read = true;
    // The procedure itself stays empty, so text() shows the read's own box until within places it
    // in a window's procedure.
    f.m_readProcedure = procedure;
    return f;
}

Failure Failure::database(qint64 number, const QString &description, const QString &procedure)
{
    Failure f = procedure.isEmpty() ? Failure::error(number, description) : read(number, description, procedure);
    f.m_source = Source::Database;
    return f;
}

Failure Failure::damagedFigure(const QString &row, const QString &field)
{
    // Refused before anything was written: the figure to mend, not a fault.
    const QString text = QStringLiteral("%1的“%2”数据已损坏，不是有效的数字，本次操作没有保存！请先修正这个数据。")
                             .arg(row, field);
    Failure f = refusal(text);
    f.m_source = Source::Database;
    // Number -1 and the description let a catch that reads those fields still see the figure's
    // refusal.
    f.m_number = -1;
    f.m_description = text;
    return f;
}

Failure Failure::printing(const QString &description)
{
    Failure f = Failure::error(ErrorText::GeneralErrorNumber, description);
    f.m_source = Source::Printing;
    return f;
}

QString Failure::readText() const
{
    return ErrorText::moduleErrorText(m_number, m_description, m_readProcedure, ReadModule);
}

QString Failure::text() const
{
    if (m_kind == Kind::Refusal)
        return m_text;
    // text() has four cases: a refusal gives its own text; an unplaced, untold read gives
    // readText; a told error gives m_text whole; otherwise the lead precedes the unexpected-error
    // line. Example: under("换台失败！\n") then within("Save","frmX") gives "换台失败！\nError 5 (d) in
    // procedure Save of Form frmX".
    if (m_read && m_procedure.isEmpty() && !m_told)
        return readText();
    QString text = m_told
        ? m_text
        : m_text + ErrorText::unexpectedErrorText(m_number, m_description, m_procedure, m_holder, m_place);
    if (!m_outcome.isEmpty())
        text += QLatin1Char('\n') + m_outcome;
    return text;
}

Failure Failure::focusOn(QObject *control) const
{
    Failure f = *this;
    f.m_focus = control;
    return f;
}

Failure Failure::focusOn(const QString &controlName) const
{
    Failure f = *this;
    f.m_focusName = controlName;
    return f;
}

Failure Failure::unselected() const
{
    Failure f = *this;
    f.m_selectFocus = false;
    return f;
}

Failure Failure::titled(const QString &caption) const
{
    Failure f = *this;
    f.m_caption = caption;
    return f;
}

Failure Failure::withDetails(const QString &details) const
{
    Failure f = *this;
    f.m_details = details;
    return f;
}

Failure Failure::withOutcome(const QString &outcome) const
{
    if (m_kind != Kind::Error)
        return *this;
    Failure f = *this;
    f.m_outcome = outcome;
    return f;
}

Failure Failure::within(const QString &procedure, const QString &holder, ErrorText::ErrorPlace place) const
{
    // Once placed, an error keeps its procedure, so the first within call wins over later ones.
    if (m_kind != Kind::Error || !m_procedure.isEmpty())
        return *this;
    Failure f = *this;
    f.m_procedure = procedure;
    f.m_holder = holder;
    f.m_place = place;
    return f;
}

Failure Failure::toldAs(const QString &text, Icon icon) const
{
    if (m_kind != Kind::Error)
        return *this;
    Failure f = *this;
    f.m_text = text;
    f.m_icon = icon;
    f.m_told = true;
    return f;
}

Failure Failure::under(const QString &message, Icon icon) const
{
    if (m_kind != Kind::Error)
        return *this;
    Failure f = *this;
    f.m_text = message;
    f.m_icon = icon;
    // m_read and m_told are cleared, so the message becomes the lead above the placed error line.
    f.m_read = false;
    f.m_told = false;
    return f;
}

Failure Failure::inContext(const QString &context) const
{
    // The result is a Critical refusal: an error contributes its description, a refusal its text.
    // It keeps m_before but not the focus, caption or details.
    Failure f = errorBox(m_kind == Kind::Error ? m_description : m_text, context);
    f.m_before = m_before;
    return f;
}

Failure Failure::after(const Failure &first) const
{
    Failure f = *this;
    // The order is first's own earlier boxes, then first stripped of them (so none shows twice),
    // then this one's. Example: A.after(B) with B.before=[X] and A.before=[Y] gives [X, B, Y].
    std::vector<Failure> before = first.m_before;
    Failure bare = first;
    bare.m_before.clear();
    before.push_back(bare);
    before.insert(before.end(), m_before.begin(), m_before.end());
    f.m_before = std::move(before);
    return f;
}

Failure Failure::after(const std::vector<Failure> &first) const
{
    Failure f = *this;
    // The loop runs backwards because each call puts its argument in front. For [P, Q], after(Q)
    // gives [Q], then after(P) gives [P, Q].
    for (auto it = first.rbegin(); it != first.rend(); ++it)
        f = f.after(*it);
    return f;
}
