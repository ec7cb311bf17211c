#pragma once

#include <QString>

class QComboBox;

// Remembered inputs (table sys_AutoInput): texts a user typed once and picks
// again from a drop-down list, one row per kind and text (stored as typed and
// compared exactly, letter case included).
namespace AutoInput {

// Remembers text unless it is already; false on a database failure, without
// a box (a remark that could not be remembered is no reason to stop).
bool AddAutoInput(const QString &kind, const QString &text);
// Replaces the combo's list by the texts remembered under kind.
bool LoadAutoInput(const QString &kind, QComboBox *combo);
// Forgets text under kind; false for an empty kind or text (no box) and when
// the delete failed (error box with "删除失败，请稍候再试！").
bool DeleteAutoInput(const QString &kind, const QString &text);

} // namespace AutoInput
