/*
 * Orders texts by one shared collator for the Chinese (China) locale. It ignores case, compares
 * digits as characters and counts punctuation. The same order is registered with SQLite, so
 * queries sort as the program does.
 */
#include "TextOrder.h"

#include <QCollator>
#include <QLocale>
#include <sqlite3.h>

namespace TextOrder {

QCollator &collator()
{
    // Built on the first call only; later calls reuse the configured collator.
    static QCollator c = [] {
        QCollator made{QLocale(QLocale::Chinese, QLocale::China)};
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(false);
        made.setIgnorePunctuation(false);
        return made;
    }();
    return c;
}

int compare(const QString &a, const QString &b)
{
    return collator().compare(a, b);
}

namespace {

// Byte counts are halved to get UTF-16 code units; the user-data pointer is unused.
int sqlCompare(void *, int leftBytes, const void *left, int rightBytes, const void *right)
{
    // SQLite hands the texts over as UTF-16 in the machine's byte order.
    const QString a = QString::fromUtf16(static_cast<const char16_t *>(left), leftBytes / 2);
    const QString b = QString::fromUtf16(static_cast<const char16_t *>(right), rightBytes / 2);
    return compare(a, b);
}

} // namespace

bool registerWith(sqlite3 *db)
{
    // A null handle gives false; the collation is registered under SqlName with no user data and
    // no destructor.
    return db && sqlite3_create_collation_v2(db, SqlName, SQLITE_UTF16, nullptr, sqlCompare, nullptr) == SQLITE_OK;
}

} // namespace TextOrder
