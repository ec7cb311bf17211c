#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <variant>

// Every setting kept in the settings store (table pSetup), declared once: its
// stored key, how its text is read (type, default, range) and the field of
// the current settings (SystemInfo::SetupValue) that holds it, if one does. The
// first-start load, the saves and the copy a save leaves in memory are made
// from this table; windows and documents read through it, never by key text.
namespace Settings {

constexpr int KitchenStationCount = 5;

enum class Id : int;

// One kitchen station: whether its tickets print, where and how many.
struct KitchenStation
{
    bool enabled = false; // stored as a whole number; only 1 means on
    QString printer;
    int copies = 0;
};

// The settings many paths read, loaded once from the settings store and
// replaced whole by a committed save. Which key fills which field, and how,
// is declared in the settings table (Settings.h); a key never written leaves
// a field as initialised here.
struct SetupValueRecord
{
    double AllDiscount = 0;
    int LockTime = 0;
    bool IsAllDiscount = false;
    bool IsUseWareHouse = false;
    bool IsDBBackup = false;
    bool PrintStartBill = false;
    bool PrintEndBill = false;
    bool PrintChongzhi = false;
    bool IsUseHC = false;
    KitchenStation Stations[KitchenStationCount];

    // Held keys whose stored text is damaged (StoredFigure::readSetting
    // judges it): their field reads as if nothing were stored, so a damaged
    // lock time locks nothing and a damaged count prints nothing from it.
    quint64 damagedKeys = 0;
    bool damaged(Id id) const;
    void setDamaged(Id id, bool on);

    // Station 1..5.
    const KitchenStation &station(int n) const { return Stations[n - 1]; }
    KitchenStation &station(int n) { return Stations[n - 1]; }

    bool operator==(const SetupValueRecord &other) const;
    bool operator!=(const SetupValueRecord &other) const { return !(*this == other); }
};

// How a stored text is read. A key never written (or stored blank) reads
// as "": off, the text "", or the number's default. A text SQLite does not
// read wholly as a number ("2abc", "1,000", "１") is damaged, judged as
// StoredFigure::readSetting judges it: a flag reads off, a number none. The
// flag readings differ on odd texts only ("1.0", " 1"); what the program
// itself stores ("1"/"0") reads alike.
enum class Kind {
    Text, // the text as stored
    Flag, // on when the number the text starts with is exactly 1
    ExactFlag, // on only for the text "1"
    TrimmedFlag, // on for "1", spaces around allowed
    NonZeroFlag, // on when the number the text starts with is not 0
    Whole, // a whole number (halves to even) kept to its range
    Short, // a 16-bit whole number (halves to even); past 16 bits not taken
    ShortFlag, // a Short that is on only when it is 1
    Number, // the number the text starts with
};

// A Whole's reading: above max reads max; below min, no number (reads 0
// first), a text that is no finite number, or one beyond 64 bits when
// hugeIsDefault, read def.
struct WholeRange
{
    qint64 min = 0;
    qint64 max = 0;
    qint64 def = 0;
    bool hugeIsDefault = false;
    bool trimmedFirst = false; // read after dropping any white space around
};

// The range of a Short.
constexpr int ShortMin = -32768;
constexpr int ShortMax = 32767;

// The longest interval of the board's refresh.
constexpr qint64 MaxRefreshSeconds = 65;

enum class Id : int {
    // Read where they are used.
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
    // Held in the current settings, loaded in this order.
    AllDiscount, // whole-venue discount factor
    LockTime, // minutes a room stays locked after checkout
    IsAllDiscount,
    IsUseWareHouse, // stock keeping
    IsDBBackup, // backup at exit
    PrintStartBill,
    PrintEndBill,
    PrintChongzhi,
    IsUseHC, // kitchen-station printing as a whole
    // Kitchen stations: station 1 has no number in its keys, station 2 is
    // the bar's. The first two load interleaved, the others one by one.
    IsHC,
    IsBT,
    HCNum,
    btNum,
    PrinterHC,
    PrinterBT,
    IsHC3,
    HCNum3,
    PrinterHC3,
    IsHC4,
    HCNum4,
    PrinterHC4,
    IsHC5,
    HCNum5,
    PrinterHC5,
};

// Where the current settings hold a key's value.
using FieldRef = std::variant<std::monostate, bool *, int *, double *, QString *>;
using Field = FieldRef (*)(SetupValueRecord &);

struct Key
{
    Id id;
    const char *name;
    Kind kind;
    WholeRange range; // Whole only
    Field field; // nullptr: read where it is used
};

// Every key, in the table's order.
struct KeyList
{
    const Key *first;
    const Key *last;
    const Key *begin() const { return first; }
    const Key *end() const { return last; }
};
KeyList keys();

const Key &key(Id id);
QString name(Id id);

// A kitchen station's keys (station 1..5).
struct StationIds
{
    Id enabled;
    Id printer;
    Id copies;
};
StationIds stationIds(int station);

// Readings of a stored text, for the store's values and for tests.
bool readFlag(Kind kind, const QString &text);
// Nothing when the text is damaged.
std::optional<qint64> readWhole(const WholeRange &range, const QString &text);
// False when the text's number lies past 16 bits (result unchanged then). A
// damaged text reads 0 and, when asked, says so in `damaged`.
bool readShort(const QString &text, int *result, bool *damaged = nullptr);
// Whether the stored text is damaged.
bool isDamaged(const QString &text);

// What the user is told of a setting stored damaged: which setting, the
// text stored, what was left undone for it, and to mend it.
QString damagedText(Id id, const QString &undone);

// The text a flag is stored as.
QString flagText(bool on);

// ok (when given) turns false when the store cannot be read; the value then
// reads as if nothing were stored.
QString text(Id id, bool *ok = nullptr);
bool flag(Id id, bool *ok = nullptr);
// Nothing when the stored text is damaged.
std::optional<qint64> whole(Id id, bool *ok = nullptr);

// Stores the text under the key; true when stored. Callers own the
// transaction (SettingsQueries in the settings library).
bool store(Id id, const QString &text);

// Gives the key's field in `into` the value the text reads as. False when it
// does not fit (a Short past 16 bits): the field keeps its value. Keys that
// no field holds change nothing.
bool adopt(SetupValueRecord &into, Id id, const QString &text);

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
// Copies of a final bill and of a counter-sale receipt; nothing when the
// count is stored damaged (no copy prints from it).
inline std::optional<int> endBillCopies()
{
    const std::optional<qint64> n = whole(Id::EndBillNum);
    return n ? std::optional<int>(int(*n)) : std::nullopt;
}
inline std::optional<int> outSaleCopies()
{
    const std::optional<qint64> n = whole(Id::OutSaleNum);
    return n ? std::optional<int>(int(*n)) : std::nullopt;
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
// 0 (no refresh) when stored damaged; the board tells that itself.
inline int refreshSeconds()
{
    return int(whole(Id::RefurbishTime).value_or(0));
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
