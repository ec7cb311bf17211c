#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

// The program's one source of the current time. Tests replace it to run the
// program on a chosen day; measuring how long something takes does not go
// through here.
namespace Clock {

QDateTime now();
QDate today();
// Waits ms milliseconds. Under a test clock nothing waits: the test clock is
// moved on instead, so code that waits for the next second still gets there.
void sleep(int ms);

// Test hooks. A set clock stays where it is until the test moves it (or the
// program sleeps); a test that gives its own sleeper moves its clock itself.
// reset() brings back the real time.
void set(const QDateTime &frozen);
void set(std::function<QDateTime()> source, std::function<void(int ms)> sleeper = {});
void reset();

} // namespace Clock
