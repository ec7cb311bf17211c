/*
 * Creates a range of rooms in one save, from a start number, an end number, a marker text, a type
 * and a remark. CheckData validates the input and turns the range into the full list of codes in
 * m_codes. storeData passes all of them to addHouses in one call, inside the form's own
 * transaction. LoadData, in the header, always answers Gone, because there is never a stored row
 * to show.
 */
#include "frmHouseAddBat.h"

#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "HouseRules.h"
#include "NewID.h"
#include "SettingsForms.h"
#include "SettingsQueries.h"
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
    // The batch is rolled back before a failure is looked into, so that a
    // taken code is one of another room, never one of this batch.
    setOwnTransaction(true);
    auto *root = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    // Each end of the range takes ten characters; the marker takes HouseRules::MarkerLength.
    txtHouseCode = FormParts::lineEdit(this, QStringLiteral("txtHouseCode"), 10);
    txtEndCode = FormParts::lineEdit(this, QStringLiteral("txtEndCode"), 10);
    txtMarkerText = FormParts::lineEdit(this, QStringLiteral("txtMarkerText"), HouseRules::MarkerLength);
    imgcmbAssort = new QComboBox(this);
    imgcmbAssort->setObjectName(QStringLiteral("imgcmbAssort"));
    txtDesc = FormParts::remarkBox(this, QStringLiteral("txtDesc"), 50);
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
    const auto [ok, cancel, buttonRow] = FormParts::okCancelRow(this, FormParts::EnterKey::Ignored);
    root->addLayout(buttonRow);
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
    connectButtons(ok, cancel);
}

void frmHouseAddBat::initEditor()
{
    SettingsForms::fillRoomTypes(imgcmbAssort);
    // No type is preselected, so checkBatch refuses until one is chosen.
    imgcmbAssort->setCurrentIndex(-1);
    FormHelpers::SetFormIcon(this);
}

bool frmHouseAddBat::CheckData()
{
    // checkBatch gets both ends of the range and whether a type is chosen; its failure is shown
    // and ends the check.
    const Result<void> checked = HouseRules::checkBatch(txtHouseCode->text(), txtEndCode->text(),
                                                        imgcmbAssort->currentIndex() >= 0);
    if (!checked) {
        showFailure(checked.failure());
        return false;
    }
    int from = 0, to = 0;
    // A number the codes cannot hold stops the batch before any room.
    if (!HouseRules::batchRange(txtHouseCode->text(), txtEndCode->text(), &from, &to))
        return failCheck(txtHouseCode, HouseRules::DuplicateMessage);
    // The codes are fixed at check time; storeData uses them as they are, so it depends on
    // CheckData having filled them.
    m_codes = HouseRules::batchCodes(txtMarkerText->text(), from, to);
    return true;
}

Result<QString> frmHouseAddBat::storeData()
{
    const Result<void> added = SettingsQueries::addHouses(
        m_codes, NewID::GetKeyID(imgcmbAssort->currentData().toString()), txtDesc->toPlainText());
    if (added)
        return m_codes.first();
    // A code another room has is told as such; any other failure as it is.
    for (const QString &code : m_codes) {
        // Codes are checked in order, and the first taken code stops the search. A code whose read
        // fails counts as not taken.
        bool taken = false;
        ErrorTrap::runRead([&] { taken = SettingsQueries::houseCodeTaken(code); });
        if (taken)
            return Failure::refusal(HouseRules::DuplicateMessage, Failure::Icon::Information);
    }
    // When no code is taken, the add's own failure is returned.
    return added.failure();
}
