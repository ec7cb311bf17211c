/*
 * Compares two records field by field: the discount, the lock time and the seven flags, then each
 * of the five stations' enabled flag, printer name and copy count; the first difference returns
 * false.
 */
#include "SetupValueRecord.h"

namespace SystemInfo {

bool SetupValueRecord::operator==(const SetupValueRecord &o) const
{
    if (AllDiscount != o.AllDiscount || LockTime != o.LockTime || IsAllDiscount != o.IsAllDiscount
        || IsUseWareHouse != o.IsUseWareHouse || IsDBBackup != o.IsDBBackup || PrintStartBill != o.PrintStartBill
        || PrintEndBill != o.PrintEndBill || PrintChongzhi != o.PrintChongzhi || IsUseHC != o.IsUseHC)
        return false;
    for (int i = 0; i < KitchenStationCount; ++i) {
        const KitchenStation &a = Stations[i], &b = o.Stations[i];
        if (a.enabled != b.enabled || a.printer != b.printer || a.copies != b.copies)
            return false;
    }
    return true;
}

} // namespace SystemInfo
