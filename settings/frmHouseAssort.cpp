#include "frmHouseAssort.h"

#include "DbAccess.h"
#include "Dialogs.h"
#include "EditorCheck.h"
#include "FormHelpers.h"
#include "SettingsData.h"
#include "Utils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString FormName = QStringLiteral("frmHouseAssort");
}

bool frmHouseAssort::Add(QWidget *parent)
{
    frmHouseAssort w(QString(), parent);
    Dialogs::execModal(&w);
    return w.m_result;
}

bool frmHouseAssort::Edit(const QString &assortID, QWidget *parent)
{
    frmHouseAssort w(assortID, parent);
    Dialogs::execModal(&w);
    return w.m_result;
}

frmHouseAssort::frmHouseAssort(const QString &key, QWidget *parent) : QDialog(parent), m_key(key)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("包厢分类"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *root = new QVBoxLayout(this);
    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *g = new QGridLayout(frame);
    txtAssortName = new QLineEdit(frame);
    txtAssortName->setObjectName(QStringLiteral("txtAssortName"));
    txtAssortName->setMaxLength(10);
    imgcmbAssort = new QComboBox(frame);
    imgcmbAssort->setObjectName(QStringLiteral("imgcmbAssort"));
    imgcmbAssort->setMinimumWidth(180);
    g->addWidget(new QLabel(QStringLiteral("分类名称"), frame), 0, 0);
    g->addWidget(txtAssortName, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("计费标准"), frame), 1, 0);
    g->addWidget(imgcmbAssort, 1, 1);
    root->addWidget(frame);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &frmHouseAssort::SaveData);
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_result = false;
        reject();
    });
    Init();
}

void frmHouseAssort::Init()
{
    m_result = false;
    imgcmbAssort->clear();
    RecordSet plans = SettingsData::payLevels();
    for (plans.moveFirst(); plans.isValid() && !plans.eof(); plans.moveNext())
        imgcmbAssort->addItem(plans.text(QStringLiteral("PayLevelName")),
                              QStringLiteral("K") + plans.text(QStringLiteral("PayLevelID")));
    imgcmbAssort->setCurrentIndex(-1);
    ZRmdForm::SetFormIcon(this);
    if (m_key.isEmpty())
        return;
    RecordSet rs = SettingsData::houseAssort(m_key);
    if (!rs.isValid())
        return;
    if (rs.isEmpty()) {
        ZRmdCommon::ShowUnexpectedError(3021, QStringLiteral("没有当前记录。"), QStringLiteral("Init"), FormName,
                                        ZRmdCommon::ErrorPlace::Form);
        return;
    }
    rs.moveFirst();
    txtAssortName->setText(rs.text(QStringLiteral("AssortName")));
    const int i = imgcmbAssort->findData(QStringLiteral("K") + rs.text(QStringLiteral("PayLevelID")));
    if (i < 0) {
        // The type's plan was deleted: the name shows, no plan is chosen.
        ZRmdCommon::ShowUnexpectedError(35601, QStringLiteral("找不到元素"), QStringLiteral("Init"), FormName,
                                        ZRmdCommon::ErrorPlace::Form);
        return;
    }
    imgcmbAssort->setCurrentIndex(i);
}

void frmHouseAssort::SaveData()
{
    m_result = false;
    if (txtAssortName->text().trimmed().isEmpty()) {
        EditorCheck::showFailure(this, QStringLiteral("请输入分类名称！"), QStringLiteral("txtAssortName"), false);
        return;
    }
    if (imgcmbAssort->currentIndex() < 0) {
        EditorCheck::showFailure(this, QStringLiteral("请选择包厢所属分类！"), QStringLiteral("imgcmbAssort"), false);
        return;
    }
    try {
        if (!SettingsData::saveHouseAssort(m_key, txtAssortName->text(),
                                           ZRmdDbAccess::GetKeyID(imgcmbAssort->currentData().toString()))) {
            reject(); // deleted meanwhile
            return;
        }
    } catch (const DbError &e) {
        ZRmdCommon::ShowUnexpectedError(e, QStringLiteral("SaveData"), FormName, ZRmdCommon::ErrorPlace::Form);
        return;
    }
    m_result = true;
    accept();
}
