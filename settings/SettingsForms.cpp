#include "SettingsForms.h"

#include "SettingsData.h"

#include <QComboBox>

namespace SettingsForms {

void fillRoomTypes(QComboBox *combo)
{
    combo->clear();
    RecordSet rs = SettingsData::assortChoices();
    for (rs.moveFirst(); rs.isValid() && !rs.eof(); rs.moveNext())
        combo->addItem(rs.text(QStringLiteral("AssortName")),
                       QStringLiteral("K") + rs.text(QStringLiteral("AssortID")));
}

} // namespace SettingsForms
