#include "FailedReads.h"

#include "DbError.h"
#include "ErrorText.h"
#include "Utils.h"

namespace FailedReads {

namespace {

struct Open
{
    std::vector<Noted> reads;
    bool gathering = false;
};

// Innermost last; an empty place stands for a modal dialog's apart. The
// windows run on one thread.
std::vector<std::optional<Open>> &open()
{
    static std::vector<std::optional<Open>> collectors;
    return collectors;
}

FailedReads::Presenter &presenter()
{
    static FailedReads::Presenter shown = nullptr;
    return shown;
}

// A failure's box, through the windows' presenter; without windows (a tool
// or a test of the engine alone) the failure goes to the log.
void show(const Noted &failed)
{
    if (presenter())
        presenter()(failed);
    else
        qWarning("%s", qPrintable(failed.text()));
}

// The innermost collector, or null when none is open.
std::vector<Noted> *innermost()
{
    return open().empty() || !open().back() ? nullptr : &open().back()->reads;
}

// Notes under the innermost collector, or shows at once with none open.
void note(const Noted &failed)
{
    if (std::vector<Noted> *collector = innermost())
        collector->push_back(failed);
    else
        show(failed);
}

} // namespace

QString Noted::text() const
{
    if (!m_read)
        return m_text;
    return Utils::moduleErrorText(m_read->number(), m_read->description(), m_read->procedure(),
                                  QStringLiteral("ZRmdDbAccess"));
}

void setPresenter(Presenter present)
{
    presenter() = present;
}

Collector::Collector()
{
    open().emplace_back(Open());
}

Collector::~Collector()
{
    std::vector<Noted> left = std::move(open().back()->reads);
    open().pop_back();
    if (std::vector<Noted> *outer = innermost()) {
        outer->insert(outer->end(), left.begin(), left.end());
        return;
    }
    // Also while an error unwinds: its box (shown where it is caught) then
    // follows the reads that failed before it, as they happened.
    try {
        for (const Noted &failed : left)
            show(failed);
    } catch (...) {} // a destructor that may run while unwinding must not throw
}

Gathering::Gathering()
{
    open().back()->gathering = true;
}

bool gathering()
{
    return !open().empty() && open().back() && open().back()->gathering;
}

Apart::Apart()
{
    open().emplace_back(std::nullopt);
}

Apart::~Apart()
{
    open().pop_back();
}

void add(const DbError &read)
{
    note(Noted(read));
}

void addText(const QString &text)
{
    note(Noted(text));
}

bool tolerate(const std::function<void()> &read)
{
    try {
        read();
        return true;
    } catch (const DbError &e) {
        add(e);
        return false;
    }
}

void runStep(const std::function<void()> &step, const FailureText &textOf)
{
    try {
        step();
    } catch (const DbError &e) {
        if (!e.procedure().isEmpty())
            add(e);
        else
            addText(textOf(e.number(), e.description()));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        addText(textOf(ErrorText::errorNumber(error), ErrorText::errorDescription(error)));
    }
}

std::vector<Noted> take()
{
    std::vector<Noted> *collector = innermost();
    return collector ? std::exchange(*collector, {}) : std::vector<Noted>();
}

int pending()
{
    const std::vector<Noted> *collector = innermost();
    return collector ? int(collector->size()) : 0;
}

} // namespace FailedReads
