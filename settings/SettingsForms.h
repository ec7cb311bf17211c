#pragma once

#include <QString>

class QComboBox;

// Pieces the settings editors share.
namespace SettingsForms {

// Every room type as an item "K" + AssortID, in the database's order.
void fillRoomTypes(QComboBox *combo);

} // namespace SettingsForms
