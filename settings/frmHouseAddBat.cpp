#include "frmHouseAddBat.h"

#include "DbAccess.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "HouseRules.h"
#include "SettingsData.h"
#include "Utils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString FormName = QStringLiteral("frmHouseAddBat");
}

bool frmHouseAddBat::Add(QWidget *parent)
{
    frmHouseAddBat w(parent);
    return w.EditorBase::Add();
}

frmHouseAddBat::frmHouseAddBat(QWidget *parent) : EditorBase(parent)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("新增包厢"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *root = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    auto line = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(10);
        return e;
    };
    txtHouseCode = line("txtHouseCode");
    txtEndCode = line("txtEndCode");
    txtMarkerText = line("txtMarkerText");
    imgcmbAssort = new QComboBox(this);
    imgcmbAssort->setObjectName(QStringLiteral("imgcmbAssort"));
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setFixedHeight(60);
    connect(txtDesc, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = txtDesc->toPlainText();
        if (t.size() > 50) {
            QSignalBlocker b(txtDesc);
            txtDesc->setPlainText(t.left(50));
            txtDesc->moveCursor(QTextCursor::End);
        }
    });
    auto *range = new QHBoxLayout;
    range->addWidget(txtHouseCode);
    range->addWidget(new QLabel(QStringLiteral("至"), this));
    range->addWidget(txtEndCode);
    g->addWidget(new QLabel(QStringLiteral("包厢编号"), this), 0, 0);
    g->addLayout(range, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("标识字符"), this), 1, 0);
    g->addWidget(txtMarkerText, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("包厢分类"), this), 2, 0);
    g->addWidget(imgcmbAssort, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("备注"), this), 3, 0, Qt::AlignTop);
    g->addWidget(txtDesc, 3, 1);
    root->addLayout(g);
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
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
    connectButtons(ok, cancel);
}

void frmHouseAddBat::InitEditor()
{
    imgcmbAssort->clear();
    RecordSet rs = SettingsData::assortChoices();
    for (rs.moveFirst(); rs.isValid() && !rs.eof(); rs.moveNext())
        imgcmbAssort->addItem(rs.text(QStringLiteral("AssortName")),
                              QStringLiteral("K") + rs.text(QStringLiteral("AssortID")));
    imgcmbAssort->setCurrentIndex(-1);
    ZRmdForm::SetFormIcon(this);
}

bool frmHouseAddBat::CheckData()
{
    if (const auto f = HouseRules::checkBatch(txtHouseCode->text(), txtEndCode->text(),
                                              imgcmbAssort->currentIndex() >= 0))
        return failCheck(findChild<QWidget *>(f->control), f->message);
    int from = 0, to = 0;
    // A number the codes cannot hold stops the batch before any room.
    if (!HouseRules::batchRange(txtHouseCode->text(), txtEndCode->text(), &from, &to))
        return failCheck(txtHouseCode, HouseRules::DuplicateMessage);
    m_codes = HouseRules::batchCodes(txtMarkerText->text(), from, to);
    return true;
}

QString frmHouseAddBat::StoreData()
{
    SettingsData::addHouses(m_codes, ZRmdDbAccess::GetKeyID(imgcmbAssort->currentData().toString()),
                            txtDesc->toPlainText());
    return m_codes.first();
}

void frmHouseAddBat::ReportStoreError(std::exception_ptr error)
{
    for (const QString &code : m_codes)
        if (SettingsData::houseCodeTaken(code)) {
            Dialogs::information(HouseRules::DuplicateMessage);
            return;
        }
    EditorBase::ReportStoreError(error);
}
