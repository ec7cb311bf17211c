/*
 * Builds the texts of the two error boxes as plain strings, with nothing shown: the described
 * error and the unexpected error naming its procedure.
 */
#include "ErrorText.h"

namespace ErrorText {

QString showErrorText(const QString &description, const QString &context)
{
    QString text = QStringLiteral("错误信息: ") + description;
    if (!context.isEmpty())
        text += QStringLiteral("\n错误描述: ") + context;
    return text;
}

QString unexpectedErrorText(qint64 number, const QString &description, const QString &procedure, const QString &holder,
                            ErrorPlace place)
{
    // For example, (5, "d", "Save", "frmA", Form) gives "Error 5 (d) in procedure Save of Form
    // frmA".
    return QStringLiteral("Error ") + QString::number(number) + QStringLiteral(" (") + description
        + QStringLiteral(") in procedure ") + procedure
        + (place == ErrorPlace::Form ? QStringLiteral(" of Form ") : QStringLiteral(" of Module ")) + holder;
}

} // namespace ErrorText
