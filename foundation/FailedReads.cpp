#include "FailedReads.h"

#include "DbError.h"

#include <optional>

namespace FailedReads {

namespace {

struct Open
{
    std::vector<DbError> reads;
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

// A read's box, through the windows' presenter; without windows (a tool or
// a test of the engine alone) the failure goes to the log.
void show(const DbError &read)
{
    if (presenter())
        presenter()(read);
    else
        qWarning("%s", qPrintable(read.description()));
}

// The innermost collector, or null when none is open.
std::vector<DbError> *innermost()
{
    return open().empty() || !open().back() ? nullptr : &open().back()->reads;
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
    std::vector<DbError> left = std::move(open().back()->reads);
    open().pop_back();
    if (std::vector<DbError> *outer = innermost()) {
        outer->insert(outer->end(), left.begin(), left.end());
        return;
    }
    // Also while an error unwinds: its box (shown where it is caught) then
    // follows the reads that failed before it, as they happened.
    try {
        for (const DbError &read : left)
            show(read);
    } catch (...) {}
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
    if (std::vector<DbError> *collector = innermost())
        collector->push_back(read);
    else
        show(read);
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

std::vector<DbError> take()
{
    std::vector<DbError> *collector = innermost();
    return collector ? std::exchange(*collector, {}) : std::vector<DbError>();
}

int pending()
{
    const std::vector<DbError> *collector = innermost();
    return collector ? int(collector->size()) : 0;
}

} // namespace FailedReads
