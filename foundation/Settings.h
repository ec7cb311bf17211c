#pragma once

#include <QString>
#include <QtGlobal>

// The settings kept in the settings store (table pSetup), each declared once:
// its stored key, how its text is read, and for numbers the default and range.
// Windows and documents read them through the typed accessors below, never by
// key text.
namespace Settings {

// How a stored text is read. The flag readings differ on odd texts only
// ("1.0", " 1"); what the program itself stores ("1"/"0") reads alike.
enum class Kind {
    Text, // the text as stored, "" when never written
    Flag, // on when the number the text starts with is exactly 1
    ExactFlag, // on only for the text "1"
    TrimmedFlag, // on for "1", spaces around allowed
    NonZeroFlag, // on when the number the text starts with is not 0
    Whole, // a whole number (halves to even) kept to a range
};

// A whole number's reading: below min reads `below`, above max reads max; no
// number reads 0 first, and a text that is no finite number reads
// `fallback`, as does one beyond 64 bits when hugeIsFallback.
struct WholeRange
{
    qint64 min = 0;
    qint64 max = 0;
    qint64 below = 0;
    qint64 fallback = 0;
    bool hugeIsFallback = false;
    bool trimmedFirst = false; // read after dropping any white space around
};

// The longest interval of the board's refresh.
constexpr qint64 MaxRefreshSeconds = 65;

enum class Id {
    PayMoneyFormat, // rounding of every bill; read by the checkout rules
    Printer, // receipt printer ("" the system's default)
    PrinterYM, // slogan printed at the head of receipts
    IndustryCategory, // concise bill layouts
    EndBillNum, // copies of a final bill
    OutSaleNum, // copies of a counter-sale receipt
    HClose, // checkout opens on the paid amount
    PrintOutSale, // counter sales print by default
    PrintExpenseEndBill, // a printed goods list bars returns
    IsPrintThis, // goods added to a room print their ticket by default
    RefurbishTime, // seconds between board refreshes
    LogType, // operation log kept by rows (else by days)
    LogSaveNumber, // days or rows of log kept
};

struct Key
{
    Id id;
    const char *name;
    Kind kind;
    WholeRange range; // Whole only
};

const Key &key(Id id);
QString name(Id id);

// Readings of a stored text, for the store's values and for tests.
bool readFlag(Kind kind, const QString &text);
qint64 readWhole(const WholeRange &range, const QString &text);

// ok (when given) turns false when the store cannot be read; the value then
// reads as if nothing were stored.
QString text(Id id, bool *ok = nullptr);
bool flag(Id id, bool *ok = nullptr);
qint64 whole(Id id, bool *ok = nullptr);

// Typed accessors of the settings read where they are used.
inline QString payMoneyFormat()
{
    return text(Id::PayMoneyFormat);
}
inline QString receiptPrinter()
{
    return text(Id::Printer);
}
inline QString receiptSlogan()
{
    return text(Id::PrinterYM);
}
inline bool conciseBill()
{
    return flag(Id::IndustryCategory);
}
inline int endBillCopies()
{
    return int(whole(Id::EndBillNum));
}
inline int outSaleCopies()
{
    return int(whole(Id::OutSaleNum));
}
inline bool checkoutOnPaid()
{
    return flag(Id::HClose);
}
inline bool printOutSale()
{
    return flag(Id::PrintOutSale);
}
inline bool printedListBarsReturns()
{
    return flag(Id::PrintExpenseEndBill);
}
inline bool printThisTicket()
{
    return flag(Id::IsPrintThis);
}
inline int refreshSeconds()
{
    return int(whole(Id::RefurbishTime));
}
inline bool logKeptByRows(bool *ok = nullptr)
{
    return flag(Id::LogType, ok);
}
inline QString logSaveNumber(bool *ok = nullptr)
{
    return text(Id::LogSaveNumber, ok);
}

} // namespace Settings
