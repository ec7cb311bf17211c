#include "SettingsForms.h"

#include "ErrorTrap.h"
#include "SettingsData.h"

#include <QComboBox>

namespace SettingsForms {

void fillRoomTypes(QComboBox *combo)
{
    combo->clear();
    RecordSet rs;
    ErrorTrap::runRead([&] { rs = SettingsData::assortChoices(); });
    for (rs.moveFirst(); rs.isValid() && !rs.eof(); rs.moveNext())
        combo->addItem(rs.text(QStringLiteral("AssortName")),
                       QStringLiteral("K") + rs.text(QStringLiteral("AssortID")));
}

} // namespace SettingsForms
