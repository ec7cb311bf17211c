#include "RoomCommand.h"

#include "MainCommands.h"
#include "MainRules.h"
#include "NewID.h"
#include "frmMain.h"

namespace RoomCommand {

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

std::optional<FixedRoom> fixSelectedRoom()
{
    frmMain *main = frmMain::instance();
    if (!main)
        return std::nullopt;
    const BoardItem *item = main->board->selectedHouse();
    if (!item)
        return std::nullopt;
    FixedRoom room;
    room.key = item->key;
    room.theID = NewID::GetKeyID(item->key);
    room.tag = item->tag;
    room.iconKey = item->iconKey;
    room.code = item->text;
    return room;
}

bool apply(const FixedRoom &room, const BoardUpdate &update)
{
    frmMain *main = frmMain::instance();
    if (!main)
        return false;
    switch (update.kind) {
    case BoardUpdate::Kind::None:
        return false;
    case BoardUpdate::Kind::Item:
        return main->board->updateHouseItem(room.key, update.iconKey, update.stateText, update.idText);
    case BoardUpdate::Kind::ReloadList: {
        // The list starts from its first room; the command's room is selected
        // again while the board still shows it.
        const bool loaded = main->board->LoadHouseList();
        const int row = main->board->lvwThis->findKey(room.key);
        if (loaded && row >= 0) {
            main->board->lvwThis->selectRow(row);
            main->board->SetOperateState();
        }
        return loaded;
    }
    case BoardUpdate::Kind::RebuildBoard:
        return apply(update);
    }
    return false;
}

bool apply(const BoardUpdate &update)
{
    frmMain *main = frmMain::instance();
    if (!main)
        return false;
    switch (update.kind) {
    case BoardUpdate::Kind::ReloadList:
        return main->board->LoadHouseList();
    case BoardUpdate::Kind::RebuildBoard:
        return main->board->RefreshBoard(update.tab);
    case BoardUpdate::Kind::None:
    case BoardUpdate::Kind::Item:
        break;
    }
    return false;
}

bool runOnSelectedRoom(const RoomBody &body)
{
    const std::optional<FixedRoom> room = fixSelectedRoom();
    if (!room)
        return false;
    // The body may show windows during which the board is rebuilt: the
    // update goes by the fixed key, never by the current selection.
    const BoardUpdate update = body(*room);
    apply(*room, update);
    return true;
}

void registerRoomCommand(const void *owner, const MainCommands::Procedure &procedure, RoomBody body)
{
    MainCommands::setHandler(owner, procedure, [body](const QVariant &) { runOnSelectedRoom(body); });
}

void registerBoardCommand(const void *owner, const MainCommands::Procedure &procedure, BoardBody body)
{
    MainCommands::setHandler(owner, procedure, [body](const QVariant &arg) { apply(body(arg)); });
}

} // namespace RoomCommand
