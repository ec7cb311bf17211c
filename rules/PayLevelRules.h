#pragma once

#include "Failure.h"
#include "StoredFigure.h"

#include <QString>
#include <QVector>
#include <optional>

// The rules of the price-plan editor without its widgets: the four day slots
// and how choosing an end hour reshapes the slots after it, the checks of a
// plan's entries and their conversion into the stored row.
namespace PayLevelRules {

constexpr int SlotCount = 4;

// What the slot rows show: each slot's start box text, the hours its end
// list offers and the hour chosen there (0: none).
struct Slots
{
    QString start[SlotCount] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    QVector<int> endItems[SlotCount];
    int endChosen[SlotCount] = {0, 0, 0, 0};
};

// A new plan: every start "0", slot 1's list 1..24, nothing chosen.
Slots newSlots();

// Chooses hour in slot's end list (slot 1..4), exactly as a user's click:
// for slots 1 to 3 the slots after it are rebuilt (the cascade). False when
// the list does not offer that hour (nothing changes then).
bool chooseEnd(Slots &ds, int slot, int hour);

// Rebuilds the slots of a stored plan in the order the window loads them:
// slot 1's end, slot 2's start and end (when not 0), slot 3's start and end
// (when not 0), slot 4's likewise. False when a stored end hour is not
// offered by its list; the slots then hold what was built before it.
bool showStored(Slots &ds, const int start[SlotCount], const int end[SlotCount]);

// The entries of the editor as typed.
struct Input
{
    QString name;
    QString description;
    QString afterTime;
    int page = -1; // the mode: 0 buy-out, 1 by time; -1 none chosen yet
    Slots daySlots;
    QString priceA[SlotCount]; // buy-out hours (page A)
    QString minMoneyA[SlotCount]; // buy-out price (page A)
    QString price[SlotCount]; // rate per hour (page B)
    QString minMoney[SlotCount]; // minimum spend (page B)
    QString unit;
    int notOne = 0;
    QString privilegeTime;
};

// A failed check: which check it was (1..10), its refusal (an information
// box, the control to focus named by its object name, its text selected or
// not) and the page to show first (-1: leave the page). The two
// minimum-amount checks and the range checks of boxes on a page turn the
// page; the checks of a missing unit or privilege time leave it.
struct Refused
{
    int check = 0;
    Failure failure;
    int page = -1;
};

// The checks in their order; the first failing one, or nothing.
std::optional<Refused> check(const Input &input);

// The stored row of a plan.
struct Row
{
    QString name;
    QString description;
    int payType = 0;
    int start[SlotCount] = {0, 0, 0, 0};
    int end[SlotCount] = {0, 0, 0, 0};
    double price[SlotCount] = {0, 0, 0, 0};
    double minMoney[SlotCount] = {0, 0, 0, 0};
    double priceA[SlotCount] = {0, 0, 0, 0};
    double minMoneyA[SlotCount] = {0, 0, 0, 0};
    int unit = 10;
    int notOne = 0;
    double privilegeTime = 0;
    int afterTime = 5;
};

// The row made from entries that passed the checks.
Row toRow(const Input &input);

// A stored amount as the editor shows it: the value as stored, without a
// trailing ".0" ("12", "12.5").
QString amountText(double value);

// The list's summary of one slot: "8-24点 买断价格:100元 计时价格:60元"; a
// damaged price shows the mark in its place.
QString slotSummary(const QString &start, const QString &end, const StoredFigure &buyOut, const StoredFigure &rate);

} // namespace PayLevelRules
