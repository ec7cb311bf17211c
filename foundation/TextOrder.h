#pragma once

#include <QString>

class QCollator;
struct sqlite3;

// The order of texts in every list: Chinese by pinyin, letters without case,
// as people here read a list (not by character code, which puts 雪 before 青).
namespace TextOrder {

// One collator for the whole run; only the user-interface thread uses it.
QCollator &collator();
int compare(const QString &a, const QString &b);

// The same order in SQL: "ORDER BY WareName COLLATE PINYIN". Registered on
// every connection the program opens; false when SQLite refused it.
constexpr const char *SqlName = "PINYIN";
bool registerWith(sqlite3 *db);

} // namespace TextOrder
