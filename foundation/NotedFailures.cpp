#include "NotedFailures.h"

#include "DbError.h"
#include "ErrorText.h"
#include "Failure.h"
#include "Utils.h"

namespace NotedFailures {

namespace {

struct Open
{
    std::vector<Failure> reads;
    bool gathering = false;
};

// Innermost last; an empty place stands for a modal dialog's apart. The
// windows run on one thread.
std::vector<std::optional<Open>> &open()
{
    static std::vector<std::optional<Open>> collectors;
    return collectors;
}

NotedFailures::Presenter &presenter()
{
    static NotedFailures::Presenter shown = nullptr;
    return shown;
}

// A failure's box, through the windows' presenter; without windows (a tool
// or a test of the engine alone) the failure goes to the log.
void show(const Failure &failed)
{
    if (presenter())
        presenter()(failed);
    else
        qWarning("%s", qPrintable(failed.text()));
}

// The innermost collector, or null when none is open.
std::vector<Failure> *innermost()
{
    return open().empty() || !open().back() ? nullptr : &open().back()->reads;
}

// Notes under the innermost collector, or shows at once with none open.
void note(const Failure &failed)
{
    if (std::vector<Failure> *collector = innermost())
        collector->push_back(failed);
    else
        show(failed);
}

} // namespace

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
    std::vector<Failure> left = std::move(open().back()->reads);
    open().pop_back();
    if (std::vector<Failure> *outer = innermost()) {
        outer->insert(outer->end(), left.begin(), left.end());
        return;
    }
    // Also while an error unwinds: its box (shown where it is caught) then
    // follows the reads that failed before it, as they happened.
    try {
        for (const Failure &failed : left)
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

void add(const Failure &failed)
{
    note(failed);
}

void add(const Failure::Raised &read)
{
    const Failure &failed = read.failure();
    note(failed.isRead() ? failed : Failure::read(failed.number(), failed.description(), QString()));
}

bool tolerate(const std::function<void()> &read)
{
    try {
        read();
        return true;
    } catch (const Failure::Raised &e) {
        if (!DbError::isDatabase(e))
            throw;
        add(e);
        return false;
    }
}

void runStep(const std::function<void()> &step, const QString &procedure, const QString &holder,
             ErrorText::ErrorPlace place)
{
    try {
        step();
    } catch (...) {
        // A step's failure of any kind, a damaged figure too, is an error of
        // the step; only a read that failed under its own procedure says so.
        const std::exception_ptr error = std::current_exception();
        const Failure failed = Failure::caught(error);
        if (failed.isRead())
            add(failed);
        else
            add(Failure::error(failed.number(), failed.description(), procedure, holder, place));
    }
}

std::vector<Failure> take()
{
    std::vector<Failure> *collector = innermost();
    return collector ? std::exchange(*collector, {}) : std::vector<Failure>();
}

int pending()
{
    const std::vector<Failure> *collector = innermost();
    return collector ? int(collector->size()) : 0;
}

} // namespace NotedFailures
