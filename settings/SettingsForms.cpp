#include "SettingsForms.h"

#include "SettingsData.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace SettingsForms {

QLineEdit *lineEdit(QWidget *parent, const QString &name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QPlainTextEdit *remarkBox(QWidget *parent, const QString &name, int maxLength)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setFixedHeight(60);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxLength] {
        const QString t = edit->toPlainText();
        if (t.size() > maxLength) {
            QSignalBlocker block(edit);
            edit->setPlainText(t.left(maxLength));
            edit->moveCursor(QTextCursor::End);
        }
    });
    return edit;
}

void addButtonRow(QBoxLayout *root, QWidget *dialog, QPushButton **ok, QPushButton **cancel, QWidget *left)
{
    auto *row = new QHBoxLayout;
    if (left)
        row->addWidget(left);
    row->addStretch(1);
    *ok = new QPushButton(QStringLiteral("确定"), dialog);
    (*ok)->setObjectName(QStringLiteral("OKButton"));
    *cancel = new QPushButton(QStringLiteral("取消"), dialog);
    (*cancel)->setObjectName(QStringLiteral("CancelButton"));
    for (QPushButton *b : {*ok, *cancel}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    root->addLayout(row);
}

void fillRoomTypes(QComboBox *combo)
{
    combo->clear();
    RecordSet rs = SettingsData::assortChoices();
    for (rs.moveFirst(); rs.isValid() && !rs.eof(); rs.moveNext())
        combo->addItem(rs.text(QStringLiteral("AssortName")),
                       QStringLiteral("K") + rs.text(QStringLiteral("AssortID")));
}

} // namespace SettingsForms
