/*
 * Builds the board updates that room commands return, and applies them to a RoomBoard after the
 * command's body has run. The named constructors pair each room state with its icon key and state
 * text. fixSelectedRoom copies the selected item before the body runs, and the room-aware apply
 * finds the item again by that copied key. runOnSelectedRoom and the two register functions hold
 * the board through a QPointer, so a board destroyed while the body ran reaches apply as null and
 * nothing is touched.
 */
#include "RoomCommand.h"

#include "MainCommands.h"
#include "MainRules.h"
#include "NewID.h"
#include "RoomBoard.h"
#include "RoomBoardList.h"

#include <QPointer>

namespace RoomCommand {

// An item update carries the three texts shown for a room: picture key, state text and id column.
BoardUpdate BoardUpdate::Item(const QString &iconKey, const QString &stateText, const QString &idText)
{
    BoardUpdate u;
    u.kind = Kind::Item;
    u.iconKey = iconKey;
    u.stateText = stateText;
    u.idText = idText;
    return u;
}

BoardUpdate BoardUpdate::ReloadList()
{
    BoardUpdate u;
    u.kind = Kind::ReloadList;
    return u;
}

BoardUpdate BoardUpdate::RebuildBoard(int tab)
{
    BoardUpdate u;
    u.kind = Kind::RebuildBoard;
    u.tab = tab;
    return u;
}

BoardUpdate BoardUpdate::InUse(const QString &expenseID)
{
    return Item(MainRules::KeyUse, QStringLiteral("使用"), expenseID);
}

BoardUpdate BoardUpdate::Idle(const QString &idText)
{
    return Item(MainRules::KeyCommon, QStringLiteral("空闲"), idText);
}

BoardUpdate BoardUpdate::Locked()
{
    // A locked room shows no id text.
    return Item(MainRules::KeyLock, QStringLiteral("锁定"), QString());
}

BoardUpdate BoardUpdate::Stopped(const QString &idText)
{
    return Item(MainRules::KeyStop, QStringLiteral("停用"), idText);
}

BoardUpdate BoardUpdate::Held(const QString &reservationID)
{
    return Item(MainRules::KeyReservation, QStringLiteral("预定"), reservationID);
}

// A null board and a board with no selection both give nullopt, which runOnSelectedRoom turns into
// a silent false.
std::optional<FixedRoom> fixSelectedRoom(const RoomBoard *board)
{
    if (!board)
        return std::nullopt;
    const BoardItem *item = board->selectedHouse();
    if (!item)
        return std::nullopt;
    FixedRoom room;
    room.key = item->key;
    // theID is worked out from the item's key rather than kept on the item.
    room.theID = NewID::GetKeyID(item->key);
    room.tag = item->tag;
    room.iconKey = item->iconKey;
    room.code = item->text;
    return room;
}

bool apply(RoomBoard *board, const FixedRoom &room, const BoardUpdate &update)
{
    if (!board)
        return false;
    switch (update.kind) {
    // None leaves the board untouched and reports false.
    case BoardUpdate::Kind::None:
        return false;
    case BoardUpdate::Kind::Item:
        return board->updateHouseItem(room.key, update.iconKey, update.stateText, update.idText);
    case BoardUpdate::Kind::ReloadList: {
        // The list starts from its first room; the command's room is selected
        // again while the board still shows it.
        const bool loaded = board->LoadHouseList();
        const int row = board->lvwThis->findKey(room.key);
        // SetOperateState runs only when the room is still on the reloaded list. The result
        // reports the load alone, so it is true even when the room has gone.
        if (loaded && row >= 0) {
            board->lvwThis->selectRow(row);
            board->SetOperateState();
        }
        return loaded;
    }
    case BoardUpdate::Kind::RebuildBoard:
        // A rebuild ignores the room and goes the same way as a board-wide command.
        return apply(board, update);
    }
    return false;
}

bool apply(RoomBoard *board, const BoardUpdate &update)
{
    if (!board)
        return false;
    switch (update.kind) {
    case BoardUpdate::Kind::ReloadList:
        return board->LoadHouseList();
    case BoardUpdate::Kind::RebuildBoard:
        return board->RefreshBoard(update.tab);
    case BoardUpdate::Kind::None:
    // Room-level kinds mean nothing without a room; they report false and leave the board
    // untouched.
    case BoardUpdate::Kind::Item:
        break;
    }
    return false;
}

bool runOnSelectedRoom(RoomBoard *board, const RoomBody &body)
{
    const std::optional<FixedRoom> room = fixSelectedRoom(board);
    if (!room)
        return false;
    // The body may show windows during which the board is rebuilt, or goes
    // with the main window: the update goes by the fixed key, never by the
    // current selection, and only to a board still there.
    const QPointer<RoomBoard> stillThere(board);
    const BoardUpdate update = body(*room);
    // The result of apply is dropped: true here means only that a room was selected and the body
    // ran.
    apply(stillThere, *room, update);
    return true;
}

void registerRoomCommand(const void *owner, RoomBoard *board, const MainCommands::Procedure &procedure, RoomBody body)
{
    // The handler ignores the dispatcher's argument. The QPointer is read again each time the
    // handler runs, so a board gone since registration reaches the frame as null.
    MainCommands::setHandler(owner, procedure, [board = QPointer<RoomBoard>(board), body](const QVariant &) {
        runOnSelectedRoom(board, body);
    });
}

void registerBoardCommand(const void *owner, RoomBoard *board, const MainCommands::Procedure &procedure, BoardBody body)
{
    // Board commands get the dispatcher's argument and need no selection; a board gone by then
    // makes apply return false.
    MainCommands::setHandler(owner, procedure, [board = QPointer<RoomBoard>(board), body](const QVariant &arg) {
        const BoardUpdate update = body(arg);
        apply(board, update);
    });
}

} // namespace RoomCommand
