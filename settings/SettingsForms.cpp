/*
 * Fills a room-type combo box from the stored room types. Each item shows AssortName and carries
 * "K" + AssortID as its data; the box is cleared first.
 */
#include "SettingsForms.h"

#include "ErrorTrap.h"
#include "RecordSet.h"
#include "SettingsQueries.h"

#include <QComboBox>

namespace SettingsForms {

void fillRoomTypes(QComboBox *combo)
{
    combo->clear();
    RecordSet rs;
    ErrorTrap::runRead([&] { rs = SettingsQueries::assortChoices(); });
    for (rs.moveFirst(); rs.isValid() && !rs.eof(); rs.moveNext())
        combo->addItem(rs.text(QStringLiteral("AssortName")),
                       QStringLiteral("K") + rs.text(QStringLiteral("AssortID")));
}

} // namespace SettingsForms
