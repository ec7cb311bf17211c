#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class RoomBoard;

namespace MainCommands {
struct Procedure;
}

// The frame every room command of the board runs in. The dispatcher
// (MainCommands::run) checks the command's right first; the frame then takes
// the selected room (none: the command ends silently), fixes its key, tag and
// state at that moment, runs the command's body (which usually shows a modal
// window) and brings the board in line with what the body answers. The board
// may be rebuilt by its refresh timer while a window is open, so the room's
// item is looked up again by its key afterwards; when it is gone, the board is
// left as the rebuild made it.
//
//   RoomCommand::registerRoomCommand(owner, board, MainCommands::Procedures::DoCloseHouse,
//       [](const RoomCommand::FixedRoom &room) {
//           if (room.iconKey != MainRules::KeyUse) return RoomCommand::BoardUpdate::None();
//           if (!frmCloseHouse::Edit(room.tag)) return RoomCommand::BoardUpdate::None();
//           return RoomCommand::BoardUpdate::Idle();
//       });
namespace RoomCommand {

// The selected room as it was when the command started.
struct FixedRoom
{
    QString key; // the board item's key: "K" + the room key
    QString theID; // the room key (The.theid)
    QString tag; // the item's tag: open bill or holding reservation
    QString iconKey; // "Common", "Use", "Stop", "Reservation" or "Lock"
    QString code; // the room number
};

// What the board shows once the body has run.
struct BoardUpdate
{
    enum class Kind {
        None, // nothing changes
        Item, // the room's item: icon, state text, id column and tag
        ReloadList, // the rooms of the current tab are loaded again
        RebuildBoard // the room-type tabs and the list are rebuilt on `tab`
    };
    Kind kind = Kind::None;
    QString iconKey;
    QString stateText;
    QString idText; // also the item's tag
    int tab = 0;

    static BoardUpdate None() { return {}; }
    static BoardUpdate Item(const QString &iconKey, const QString &stateText, const QString &idText);
    static BoardUpdate ReloadList();
    static BoardUpdate RebuildBoard(int tab = 0);

    // The room states as their items show them.
    static BoardUpdate InUse(const QString &expenseID); // "Use", "使用"
    static BoardUpdate Idle(const QString &idText = QString()); // "Common", "空闲"
    static BoardUpdate Locked(); // "Lock", "锁定"
    static BoardUpdate Stopped(const QString &idText); // "Stop", "停用"
    static BoardUpdate Held(const QString &reservationID); // "Reservation", "预定"
};

// The board's selected room now; nullopt when there is no board (the main
// window is gone) or no room is selected.
std::optional<FixedRoom> fixSelectedRoom(const RoomBoard *board);

// Brings the board in line after a command on `room`. An item update finds
// the item by the fixed key, selects it, sets its texts and refreshes the
// panel and the enabling for it; false when the item is no longer on the
// board (nothing changed) or there is no board.
bool apply(RoomBoard *board, const FixedRoom &room, const BoardUpdate &update);
// The same for commands that act on no particular room (Item is ignored).
bool apply(RoomBoard *board, const BoardUpdate &update);

using RoomBody = std::function<BoardUpdate(const FixedRoom &room)>;
using BoardBody = std::function<BoardUpdate(const QVariant &arg)>;

// Registers the handler of a room command on `board` with the main window's
// dispatcher: selected room fixed, body, board update. The dispatcher has
// checked the right before the handler runs. `owner` tags the registration
// so it can be removed with MainCommands::clearHandlers(owner); a handler
// left after its board went does nothing.
void registerRoomCommand(const void *owner, RoomBoard *board, const MainCommands::Procedure &procedure, RoomBody body);
// A command that needs no selected room (settling bills on account, the
// reservation list): body, then the board update.
void registerBoardCommand(const void *owner, RoomBoard *board, const MainCommands::Procedure &procedure,
                          BoardBody body);

// Runs a room command's frame directly (without the dispatcher): for callers
// that have already checked the right. False when no room was selected.
bool runOnSelectedRoom(RoomBoard *board, const RoomBody &body);

} // namespace RoomCommand
