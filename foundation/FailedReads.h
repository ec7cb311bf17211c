#pragma once
#include "DbError.h"

#include <functional>
#include <vector>

class DbError;

// The reads that failed inside an operation. The data layer notes a read it
// can do without (and goes on as after an empty read) or one under its own
// error; the window running the operation shows them, in the order they
// failed, once its transaction is over (ErrorTrap::showFailedReads), so no
// box holds the write lock and none is lost on the way up.
namespace FailedReads {

// Collects for as long as it lives. Collectors nest: what an inner one still
// holds when it ends passes to the one around it; what the outermost still
// holds is shown when it ends (ErrorTrap runs one around every body).
class Collector
{
public:
    Collector();
    ~Collector();
    Collector(const Collector &) = delete;
    Collector &operator=(const Collector &) = delete;
};

// A collector for a window's loading that also takes the reads a window
// would show at once (ErrorTrap::runRead): the window shows them when its
// loading is over, in one box, each text once (ErrorTrap::showFailedReads).
class Gathering : public Collector
{
public:
    Gathering();
};

// True while the innermost collector is a Gathering.
bool gathering();

// A modal dialog's own events, opened from inside an operation: while it
// lives no collector is open, so what fails under it is not held back until
// the operation that opened it ends.
class Apart
{
public:
    Apart();
    ~Apart();
    Apart(const Apart &) = delete;
    Apart &operator=(const Apart &) = delete;
};

// How a failed read is shown once no collector holds it: the windows' box
// (ErrorTrap installs it; the engine itself shows nothing).
using Presenter = void (*)(const DbError &read);
void setPresenter(Presenter present);

// Notes a failed read under the innermost collector. With none open the
// read's box is shown at once (held by Dialogs while a transaction is open).
void add(const DbError &read);

// Runs a read the operation can do without: a DbError it raises is noted
// (add) and false answered. Any other error passes through.
bool tolerate(const std::function<void()> &read);

// Hands over what the innermost collector holds and empties it.
std::vector<DbError> take();
// How many failed reads the innermost collector holds.
int pending();

} // namespace FailedReads
