#pragma once
#include "ErrorText.h"
#include "Failure.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The failures an operation goes on after: the reads that failed inside it
// (the data layer notes a read it can do without, and goes on as after an
// empty read) and the failed steps of a sequence whose steps all run
// (start-up, close-down). Each is a Failure; the window running the
// operation shows them, in the order they failed, once its transaction is
// over (ErrorTrap::showNotedFailures), so no box holds the write lock and none
// is lost on the way up.
namespace NotedFailures {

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
// loading is over, in one box, each text once (ErrorTrap::showNotedFailures).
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

// How a noted failure is shown once no collector holds it: the windows' box
// (ErrorTrap installs it; the engine itself shows nothing).
using Presenter = void (*)(const Failure &failed);
void setPresenter(Presenter present);

// Notes a failure under the innermost collector. With none open its box is
// shown at once (held by Dialogs while a transaction is open).
void add(const Failure &failed);
// A failure of the database (DbError), the same way, as the read it stands
// for (Failure::read).
void add(const Failure::Raised &read);

// Runs a read the operation can do without: a failure of the database it
// raises is noted (add) and false answered. Any other error passes through.
bool tolerate(const std::function<void()> &read);

// Runs one step of a sequence whose steps all run (start-up, close-down):
// a read that failed under the data layer's own procedure is noted as a read;
// any other error, whatever was thrown, as an error of procedure of holder.
// Nothing passes through.
void runStep(const std::function<void()> &step, const QString &procedure, const QString &holder,
             ErrorText::ErrorPlace place);

// Hands over what the innermost collector holds, in the order noted, and
// empties it.
std::vector<Failure> take();
// How many failures the innermost collector holds.
int pending();

} // namespace NotedFailures
