#include "CommandWiring.h"

#include "AppState.h"
#include "Bills.h"
#include "Clock.h"
#include "DataClearPrompts.h"
#include "DbError.h"
#include "DeskTools.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "MainCommands.h"
#include "MainRules.h"
#include "NotedFailures.h"
#include "OptionHooks.h"
#include "RoomBoard.h"
#include "RoomCommand.h"
#include "RoomStates.h"
#include "frmAbout.h"
#include "frmBusReorder.h"
#include "frmChangePw.h"
#include "frmChart.h"
#include "frmCheckForm.h"
#include "frmChongzhiList.h"
#include "frmCloseHouse.h"
#include "frmDataImport.h"
#include "frmEditReservation.h"
#include "frmEmployeeList.h"
#include "frmExpenseAmalgamate.h"
#include "frmExpenseDetail.h"
#include "frmFind.h"
#include "frmFindIncome.h"
#include "frmHouseChange.h"
#include "frmLog.h"
#include "frmMemberList.h"
#include "frmOpenHouse.h"
#include "frmOperator.h"
#include "frmOption.h"
#include "frmOutSale.h"
#include "frmPrintHC.h"
#include "frmReservation.h"
#include "frmSeePrintType.h"
#include "frmSetup.h"
#include "frmSetupMember.h"
#include "frmShouyinInfo.h"
#include "frmSupplierList.h"
#include "frmUpdate.h"
#include "frmWare.h"
#include "frmWareIn.h"
#include "frmWareInList.h"
#include "frmWareLevel.h"
#include "frmWareLoss.h"
#include "frmWareLossList.h"
#include "frmWareType.h"
#include "frmWarehouseNum.h"
#include "mdThisPrint.h"

#include <QProcess>

namespace CommandWiring {

namespace {

using MainCommands::setHandler;
namespace Procedures = MainCommands::Procedures;

// ---- Front desk: rooms, bills and counter sales -------------------------

// A stop, resume or freed hold of the room: the update expects the state the
// board offered the command in. Refused, the room was changed by another station meanwhile:
// say so and reload the list so the board shows the room as it is now.
// A failed write shows the unexpected-error box naming the command.
RoomCommand::BoardUpdate changeRoomState(const MainCommands::Procedure &command, const std::function<bool()> &update,
                                         const RoomCommand::BoardUpdate &done)
{
    try {
        if (update())
            return done;
    } catch (const Failure::Raised &e) {
        if (!DbError::isDatabase(e))
            throw;
        ErrorTrap::show(e.failure().within(command.name, QStringLiteral("frmMain")));
        return RoomCommand::BoardUpdate::None();
    }
    ErrorTrap::show(Failure::refusal(QStringLiteral("这个包厢的状态已被其他用户改变，请刷新后再试！")));
    return RoomCommand::BoardUpdate::ReloadList();
}

// The interim list of the room's open bill; the bill is marked printed (which
// may bar returns on it) only when the list came out.
void printInterimList(const QString &expenseID)
{
    try {
        std::optional<Bills::BillRow> bill;
        if (!ErrorTrap::runRead([&] { bill = Bills::findBill(expenseID); }) || !bill)
            return;
        NotedFailures::Collector reads;
        const mdThisPrint::PrintResult printed = mdThisPrint::PrintExpense(bill, false);
        ErrorTrap::showNotedFailures();
        if (const std::optional<Failure> told = printed.failure())
            ErrorTrap::show(*told);
        if (!printed.failed())
            Bills::markListPrinted(expenseID);
    } catch (const Failure::Raised &e) {
        if (!DbError::isDatabase(e))
            throw;
        ErrorTrap::show(e.failure().within(Procedures::PrintExpenseList.name, QStringLiteral("frmMain")));
    }
}
void registerFrontDesk(QWidget *main, RoomBoard *board)
{
    using RoomCommand::BoardUpdate;
    using RoomCommand::FixedRoom;
    // Opening a room: the item shows it in use with the new bill.
    RoomCommand::registerRoomCommand(main, board, Procedures::DoOpenHouse, [main](const FixedRoom &room) {
        const QString expenseID = frmOpenHouse::Add(room.theID, main);
        return expenseID.isEmpty() ? BoardUpdate::None() : BoardUpdate::InUse(expenseID);
    });
    // Consumption onto the room's open bill; the board shows it from its next refresh.
    RoomCommand::registerRoomCommand(main, board, Procedures::DoAddExpense, [main](const FixedRoom &room) {
        frmExpenseDetail::Add(room.tag, main);
        return BoardUpdate::None();
    });
    // The kitchen-ticket reprint window, modeless, one instance.
    setHandler(main, Procedures::ShowPrintHC, [main](const QVariant &) { frmPrintHC::ShowMe(main); });
    // Checkout of the selected room in use; the room shows locked or idle as the save left it.
    RoomCommand::registerRoomCommand(main, board, Procedures::DoCloseHouse, [main](const RoomCommand::FixedRoom &room) {
        if (room.iconKey != MainRules::KeyUse || !frmCloseHouse(main).Edit(room.tag))
            return RoomCommand::BoardUpdate::None();
        bool locked = false;
        // A room that cannot be read shows its box and then idle.
        ErrorTrap::runRead([&] { locked = RoomStates::read(room.theID).state.toInt() == RoomStates::Locked; });
        return locked ? RoomCommand::BoardUpdate::Locked() : RoomCommand::BoardUpdate::Idle();
    });
    // Moving the selected room's bill to another room: both rooms change, so the tab's list is reloaded.
    RoomCommand::registerRoomCommand(main, board, Procedures::DoHouseChange, [main](const FixedRoom &room) {
        if (room.iconKey != MainRules::KeyUse || !frmHouseChange(main).Edit(room.tag))
            return BoardUpdate::None();
        return BoardUpdate::ReloadList();
    });
    // Merging two rooms' bills: any two rooms may change, so the whole board is rebuilt on its first tab.
    RoomCommand::registerBoardCommand(main, board, Procedures::DoExpenseAmalgamate, [main](const QVariant &) {
        return frmExpenseAmalgamate(main).Add() ? BoardUpdate::RebuildBoard(0) : BoardUpdate::None();
    });
    // Stopping an idle room (a lock that has run out counts as idle) and
    // resuming a stopped or locked one; the id column and tag stay.
    RoomCommand::registerRoomCommand(main, board, Procedures::HouseStop, [](const FixedRoom &room) {
        return changeRoomState(
            Procedures::HouseStop, [&room] { return RoomStates::stop(room.theID, Clock::now()); },
            BoardUpdate::Stopped(room.tag));
    });
    RoomCommand::registerRoomCommand(main, board, Procedures::HouseResume, [](const FixedRoom &room) {
        return changeRoomState(
            Procedures::HouseResume, [&room] { return RoomStates::resume(room.theID); }, BoardUpdate::Idle(room.tag));
    });
    // The interim list needs no right; the board does not change.
    RoomCommand::registerRoomCommand(main, board, Procedures::PrintExpenseList, [](const FixedRoom &room) {
        printInterimList(room.tag);
        return BoardUpdate::None();
    });
    // The counter sale (toolbar 外卖收银, start page "outsale"), modeless, one instance.
    setHandler(main, Procedures::ShowOutSale, [main](const QVariant &) { frmOutSale::ShowMe(main); });
    // Settling bills put on account; the board follows at its next refresh.
    RoomCommand::registerBoardCommand(main, board, Procedures::ShowPayAfter, [main](const QVariant &) {
        frmCloseHouse(main).DoPayAfter();
        return RoomCommand::BoardUpdate::None();
    });
}

// ---- Front desk: reservations ---------------------------------------------
void registerReservations(QWidget *main, RoomBoard *board)
{
    using RoomCommand::BoardUpdate;
    using RoomCommand::FixedRoom;
    // A new reservation with the selected room preset. Held at once, the item
    // shows the hold; a hold on another room chosen in the editor shows from
    // a reload of the list, so no wrong room is marked.
    RoomCommand::registerRoomCommand(main, board, Procedures::DoReservation, [main](const FixedRoom &room) {
        bool isNow = false;
        QString heldRoom;
        const QString key = frmEditReservation::Add(isNow, room.theID, &heldRoom, main);
        if (key.isEmpty() || !isNow)
            return BoardUpdate::None();
        if (heldRoom.compare(room.theID, Qt::CaseInsensitive) == 0)
            return BoardUpdate::Held(key);
        return BoardUpdate::ReloadList();
    });
    // Frees a held room only: the reservation and the room's key of it stay.
    RoomCommand::registerRoomCommand(main, board, Procedures::CancelReservation, [](const FixedRoom &room) {
        return changeRoomState(
            Procedures::CancelReservation, [&room] { return RoomStates::releaseHold(room.theID); },
            BoardUpdate::Idle(room.tag));
    });
    RoomCommand::registerRoomCommand(main, board, Procedures::ViewReservation, [main](const FixedRoom &room) {
        frmEditReservation::view(room.tag, main);
        return BoardUpdate::None();
    });
    // The list may have changed any reservation: the board is rebuilt on its first tab.
    RoomCommand::registerBoardCommand(main, board, Procedures::ShowReservationList, [main](const QVariant &) {
        frmReservation(main).ShowMe();
        return BoardUpdate::RebuildBoard(0);
    });
}

// ---- Settings: options, price plans, rooms and room types -----------------
void registerSettings(QWidget *main)
{
    // The options window on the tab the command names (menu, toolbar 营业设置, start-page words).
    setHandler(main, Procedures::ShowOption, [main](const QVariant &tab) { frmOption::ShowMe(tab.toInt(), main); });
}

// ---- Administration: operators, rights, log, data clearing, tools --------
void registerAdministration(QWidget *main)
{
    setHandler(main, Procedures::ClearBusinessData, [](const QVariant &) { DataClearPrompts::ClearSystemData(false); });
    setHandler(main, Procedures::OpenCalc, [](const QVariant &) { DeskTools::openCalculator(); });
    setHandler(main, Procedures::OpenNotepad, [](const QVariant &) { DeskTools::openTextEditor(); });
    // The signed-in operator's own password, no right needed.
    setHandler(main, Procedures::ShowChangePw,
               [main](const QVariant &) { frmChangePw::ShowMe(1, AppState::ThisOperatorID, main); });
    // The log viewer (modeless, one instance) and its retention dialog.
    setHandler(main, Procedures::FindSysLog, [main](const QVariant &) { frmLog::ShowMe(main); });
    setHandler(main, Procedures::ShowLogSetup, [main](const QVariant &) { frmLogSetup::Edit(main); });
    // The options window's operator page opens the operator editor after its Rights::Operators check.
    OptionHooks::OperatorAdd = [](QWidget *parent) { return frmOperator::Add(parent); };
    OptionHooks::OperatorEdit = [](QWidget *parent, const QString &key) { return frmOperator::Edit(key, parent); };
    // The staff list, modal; it checks Rights::SuppliersAndStaff itself for its changes.
    setHandler(main, Procedures::ShowEmployeeList, [main](const QVariant &) { frmEmployeeList(main).ShowMe(); });
}

// ---- Data management, database console and About box ----------------------
void registerDataTools(QWidget *main)
{
    // Backup, restore and clearing (Rights::DataManagement checked by the dispatcher); a restore
    // or a clearing ends the program.
    setHandler(main, Procedures::ShowDataSetup, [main](const QVariant &) { frmSetup::ShowMe(main); });
    // The console checks its Rights::DatabaseConsole itself as well.
    setHandler(main, Procedures::ShowDBSQL, [main](const QVariant &) { frmUpdate::ShowMe(main); });
    // The About box needs no right; it stays loaded once shown.
    setHandler(main, Procedures::ShowAbout, [main](const QVariant &) { frmAbout::ShowMe(main); });
    // The options window's cmdSee: the two receipt styles.
    OptionHooks::SeePrintType = [](QWidget *parent) { frmSeePrintType::ShowMe(parent); };
}

// ---- Goods and stock ------------------------------------------------------
void registerGoodsAndStock(QWidget *main)
{
    // Rights and the stock-keeping gate are checked by the dispatcher.
    setHandler(main, Procedures::ShowSupplierList, [main](const QVariant &) { frmSupplierList(main).ShowMe(); });
    setHandler(main, Procedures::ShowWareIn, [main](const QVariant &) { frmWareIn(main).Add(); });
    setHandler(main, Procedures::ShowWareLoss, [main](const QVariant &) { frmWareLoss::ShowMe(main); });
    setHandler(main, Procedures::ShowWarehouseNum, [main](const QVariant &) { frmWarehouseNum::Add(main); });
    // The browsers open on today's range and query nothing until 查询.
    setHandler(main, Procedures::ShowWareInList, [main](const QVariant &) { frmWareInList::ShowMe(main); });
    setHandler(main, Procedures::ShowWareLossList, [main](const QVariant &) { frmWareLossList::ShowMe(main); });

    // The options window's goods pages open the goods editors; it checks
    // the rights and reloads its lists on a true answer.
    OptionHooks::WareTypeAdd = [](QWidget *parent, const QString &) { return frmWareType(parent).Add(); };
    OptionHooks::WareTypeEdit = [](QWidget *parent, const QString &key) { return frmWareType(parent).Edit(key); };
    OptionHooks::WareLevelEdit = [](QWidget *parent, const QString &key) { return frmWareLevel(parent).Edit(key); };
    OptionHooks::WareAdd = [](QWidget *parent, const QString &typeKey) { return frmWare(parent).Add(typeKey); };
    OptionHooks::WareEdit = [](QWidget *parent, const QString &key) { return frmWare(parent).Edit(key); };
    OptionHooks::DataImport = [](QWidget *parent) { return frmDataImport(parent).Add(); };
}

// ---- Members --------------------------------------------------------------
void registerMembers(QWidget *main)
{
    // Member levels and the member list, both modal.
    setHandler(main, Procedures::ShowSetupMember, [main](const QVariant &) { frmSetupMember::ShowMe(main); });
    setHandler(main, Procedures::ShowMemberList, [main](const QVariant &) { frmMemberList::ShowMe(main); });
    // The top-up history, modeless, one instance: the menu and the links give
    // a period and it queries at once; the toolbar's opens it without one,
    // listing nothing until 查询. Both need Rights::TopUpHistory.
    setHandler(main, Procedures::FindChongzhi,
               [main](const QVariant &period) { frmChongzhiList::ShowMe(period.toInt(), main); });
    setHandler(main, Procedures::ShowChongzhi, [main](const QVariant &) { frmChongzhiList::ShowMe(main); });
}

// ---- Reports ----------------------------------------------------------------
void registerReports(QWidget *main)
{
    // Period report windows, modeless, one instance each; the argument is the period.
    setHandler(main, Procedures::ShowFind, [main](const QVariant &arg) { frmFind::ShowMe(arg.toInt(), main); });
    setHandler(main, Procedures::ShowFindIncome,
               [main](const QVariant &arg) { frmFindIncome::ShowMe(arg.toInt(), main); });
    setHandler(main, Procedures::ShowBusReorder,
               [main](const QVariant &arg) { frmBusReorder::ShowMe(arg.toInt(), main); });
    // The chart always opens on this month.
    setHandler(main, Procedures::ShowChart, [main](const QVariant &) { frmChart::ShowMe(2, main); });
    setHandler(main, Procedures::ShowShouyinInfo,
               [main](const QVariant &arg) { frmShouyinInfo::ShowMe(arg.toInt(), main); });
    // The cashier reconciliation, modal, for the signed-in operator.
    setHandler(main, Procedures::ShowCheckForm, [](const QVariant &) { frmCheckForm::Edit(AppState::ThisOperatorID); });
}

} // namespace

void registerAll(QWidget *main, RoomBoard *board)
{
    registerFrontDesk(main, board);
    registerReservations(main, board);
    registerSettings(main);
    registerAdministration(main);
    registerDataTools(main);
    registerGoodsAndStock(main);
    registerMembers(main);
    registerReports(main);
}

} // namespace CommandWiring
