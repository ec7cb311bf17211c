#pragma once

#include <QString>

// Values filled by the first-start load of the main window; they live for the
// whole run and every part reads them.
namespace mdThis {

// The settings mirror: settings read on many paths, loaded once from the
// settings store under the key named beside each field.
struct SetupValueRecord
{
    double AllDiscount = 0; // "AllDiscount": whole-venue discount factor
    int LockTime = 0; // "LockTime": minutes a room stays locked after checkout
    int IsAllDiscount = 0; // "IsAllDiscount" (flags: 1 or 0)
    int IsUseWareHouse = 0; // "IsUseWareHouse": stock keeping
    int IsDBBackup = 0; // "IsDBBackup": backup at exit
    int PrintStartBill = 0; // "PrintStartBill"
    int PrintEndBill = 0; // "PrintEndBill"
    int PrintChongzhi = 0; // "PrintChongzhi"
    int IsUseHC = 0; // "IsUseHC": kitchen-station printing
    int IsHC = 0; // "IsHC": station 1 used when 1
    int IsBT = 0; // "IsBT": station 2
    int HCNum = 0; // "HCNum": copies of station 1's ticket
    int BTNum = 0; // "btNum": copies of station 2's ticket
    QString PrinterHC; // "PrinterHC"
    QString PrinterBT; // "PrinterBT"
    int IsHC3 = 0; // "IsHC3"
    int HCNum3 = 0; // "HCNum3"
    QString PrinterHC3; // "PrinterHC3"
    int IsHC4 = 0; // "IsHC4"
    int HCNum4 = 0; // "HCNum4"
    QString PrinterHC4; // "PrinterHC4"
    int IsHC5 = 0; // "IsHC5"
    int HCNum5 = 0; // "HCNum5"
    QString PrinterHC5; // "PrinterHC5"
};

inline SetupValueRecord SetupValue;

// The system's default printer when the first-start load ran.
inline QString DefaultPrinterName;
// The venue's details (table CompanyInfo), printed on receipts.
inline QString ThisCompanyName;
inline QString ThisCompanyAddress;
inline QString ThisCompanyPhone;

// First-start load: default printer, settings store, mirror, venue details;
// a failing step is skipped and the next one runs.
void LoadSystemInfo();
// Fills SetupValue field by field. A whole number outside 16 bits keeps the
// field's old value and loading goes on; those values are named in one
// unexpected-error box at the end. A store that does not answer stops the
// load with that box (earlier fields keep their new values). True when all loaded.
bool LoadSetupValue();
// Fills the venue's details from the first CompanyInfo row; none: unchanged.
void LoadCompanyInfo();

// Parse rules of the mirror, exposed for tests.
// A flag: 1 when the text's number is exactly 1, else 0.
int SetupFlag(const QString &text);
// A 16-bit whole number: the number rounded, halves to even; false when it
// lies outside -32768..32767.
bool SetupShort(const QString &text, int *result);

} // namespace mdThis

namespace ZRmdMain {
// Starts the settings store.
void InitSetupObject();
} // namespace ZRmdMain
