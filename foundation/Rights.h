#pragma once

#include <QLatin1StringView>

// The right codes an operator may be granted, by what each guards. The code
// is what table SysPuissance and Puissance store; it compares exactly, so
// "C030" and "C30", "S01" and "S010", "S02" and "S050" are different rights.
//
// One line per right (constant, stored code, the right's name in the
// catalogue); the constants and Rights::All are both made from it, so a
// right cannot be named without being listed.
#define QEL_RIGHTS(X) \
    X(PricePlans, "C001") /* 计费标准设置: price plans, the whole-venue discount */ \
    X(RoomTypes, "C002") /* 包厢类型设置 */ \
    X(Rooms, "C003") /* 包厢手牌设置 */ \
    X(GoodsTypes, "C004") /* 商品分类设置 */ \
    X(Goods, "C005") /* 商品及服务设置 */ \
    X(GoodsHourDiscount, "C006") /* 商品折扣时段设置 */ \
    X(MemberLevels, "C007") /* 会员等级设置 */ \
    X(MemberRecords, "C008") /* 会员资料及密码 */ \
    X(Reservations, "C010") /* 顾客预订管理 */ \
    X(ViewReservations, "C011") /* 查看预订 */ \
    X(SuppliersAndStaff, "C012") /* 供应商及员工资料 */ \
    X(OtherSettings, "C013") /* 其它设置, the checkout defaults */ \
    X(CardTopUp, "C015") /* 储卡充值 */ \
    X(TopUpHistory, "C020") /* 储卡充值记录 */ \
    X(StockIn, "C025") /* 商品进货 */ \
    X(SupplierList, "C26") /* 供应商列表 */ \
    X(StockInRecords, "C027") /* 进货记录 */ \
    X(OverflowLossRecords, "C028") /* 报溢报损记录 */ \
    X(OverflowLossEntry, "C030") /* 商品报溢报损 */ \
    X(StockList, "C30") /* 库存情况 */ \
    X(CashierReconciliation, "C040") /* 收银对帐 */ \
    X(ReconciliationHistory, "C043") /* 收银对帐记录 */ \
    X(OpenRoom, "D001") /* 顾客开单 */ \
    X(ConsumptionEntry, "D002") /* 增加消费 */ \
    X(Checkout, "D003") /* 顾客结帐及挂帐结算 */ \
    X(StopRoom, "D004") /* 暂停使用包厢 */ \
    X(ResumeRoom, "D005") /* 恢复使用包厢 */ \
    X(MoveRoom, "D006") /* 换台 */ \
    X(FreeCheckout, "D007") /* 免单 */ \
    X(OnAccountCheckout, "D008") /* 挂帐 */ \
    X(MergeRooms, "D010") /* 并台 */ \
    X(CounterSale, "D015") /* 外卖收银 */ \
    X(GiftGoods, "D020") /* 赠送商品 */ \
    X(BusinessQuery, "F001") /* 营业查询 */ \
    X(ProfitReport, "F002") /* 营业利润统计 */ \
    X(SalesRanking, "F003") /* 销售排行 */ \
    X(OperationLog, "F010") /* 操作日志 */ \
    X(DeleteWholeLog, "F012") /* 删除全部日志 */ \
    X(LogRetention, "F015") /* 日志保留设置 */ \
    X(Chart, "F020") /* 统计图表 */ \
    X(Operators, "S01") /* 操作员及权限 */ \
    X(ExportGoods, "S010") /* 导出商品资料 */ \
    X(ImportGoods, "S011") /* 导入商品资料 */ \
    X(DataManagement, "S02") /* 数据管理: backup, restore, clearing */ \
    X(DatabaseConsole, "S050") /* 数据库维护 */

namespace Rights {

#define QEL_RIGHT_CONSTANT(name, code) inline constexpr QLatin1StringView name{code};
QEL_RIGHTS(QEL_RIGHT_CONSTANT)
#undef QEL_RIGHT_CONSTANT

struct Named
{
    const char *name;
    QLatin1StringView code;
};

// Every constant above with its name, in the order of the table.
#define QEL_RIGHT_ENTRY(name, code) Named{#name, name},
inline constexpr Named All[] = {QEL_RIGHTS(QEL_RIGHT_ENTRY)};
#undef QEL_RIGHT_ENTRY

} // namespace Rights
