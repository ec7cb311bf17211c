#pragma once
#include "DbError.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The reads that failed inside an operation. The data layer notes a read it
// can do without (and goes on as after an empty read) or one under its own
// error; the window running the operation shows them, in the order they
// failed, once its transaction is over (ErrorTrap::showFailedReads), so no
// box holds the write lock and none is lost on the way up. A step that is no
// read (start-up, close-down) notes its failure here too, as its box's text.
namespace FailedReads {

// One noted failure: a read that failed, or a step's failure whose box text
// is already made.
class Noted
{
public:
    Noted(const DbError &read) : m_read(read) {}
    explicit Noted(const QString &text) : m_text(text) {}
    // The read that failed; null for a step's text.
    const DbError *read() const { return m_read ? &*m_read : nullptr; }
    // The unexpected-error text its box shows: the step's own, or for a read
    // "Error n (description) in procedure GetRecordSet of Module ZRmdDbAccess".
    QString text() const;

private:
    std::optional<DbError> m_read;
    QString m_text;
};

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

// How a noted failure is shown once no collector holds it: the windows' box
// (ErrorTrap installs it; the engine itself shows nothing).
using Presenter = void (*)(const Noted &failed);
void setPresenter(Presenter present);

// Notes a failed read under the innermost collector. With none open the
// read's box is shown at once (held by Dialogs while a transaction is open).
void add(const DbError &read);
// Notes a step's failure whose box text is made (Utils::unexpectedErrorText)
// the same way.
void addText(const QString &text);

// Runs a read the operation can do without: a DbError it raises is noted
// (add) and false answered. Any other error passes through.
bool tolerate(const std::function<void()> &read);

// Runs one step of a sequence whose steps all run (start-up, close-down):
// a read that failed under the data layer's own procedure is noted as a read;
// any other error, whatever was thrown, is noted as the text textOf makes of
// its number and description. Nothing passes through.
using FailureText = std::function<QString(qint64 number, const QString &description)>;
void runStep(const std::function<void()> &step, const FailureText &textOf);

// Hands over what the innermost collector holds, in the order noted, and
// empties it.
std::vector<Noted> take();
// How many failures the innermost collector holds.
int pending();

} // namespace FailedReads
