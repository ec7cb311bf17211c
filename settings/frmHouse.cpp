/*
 * Edits rooms, each with a code, a room type, an optional waiter and a remark. It either adds
 * rooms one after another or edits one stored row. The static Add and Edit build a modal instance
 * and hand it to EditorBase. The overrides are that base's hooks: initEditor fills the combos,
 * LoadData shows a stored row, CheckData vets the input, storeData writes, and afterStore,
 * afterFailedStore and clearForNext run after a save. m_loaded holds the row as read and its
 * values as shown, and it is passed to saveHouse. m_code and m_typed carry the save under way to
 * the log entry.
 */
#include "frmHouse.h"

#include "AppState.h"
#include "Clock.h"
#include "Dialogs.h"
#include "ErrorText.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "HouseRules.h"
#include "NewID.h"
#include "OperationLog.h"
#include "RecordSet.h"
#include "SettingsForms.h"
#include "SettingsQueries.h"
#include "Utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString FormName = QStringLiteral("frmHouse");

} // namespace

bool frmHouse::Add(QWidget *parent)
{
    frmHouse w(parent);
    // With the add loop on, the window stays for the next room, so the result tells whether any
    // room was saved.
    w.setAddLoop(true);
    return w.EditorBase::Add();
}

bool frmHouse::Edit(const QString &theID, QWidget *parent)
{
    frmHouse w(parent);
    return w.EditorBase::Edit(theID);
}

frmHouse::frmHouse(QWidget *parent) : EditorBase(parent)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("包厢手牌"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *root = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    // The code box takes at most HouseRules::CodeLength characters.
    txtHouseCode = FormParts::lineEdit(this, QStringLiteral("txtHouseCode"), HouseRules::CodeLength);
    imgcmbAssort = new QComboBox(this);
    imgcmbAssort->setObjectName(QStringLiteral("imgcmbAssort"));
    imgcmbEmployee = new QComboBox(this);
    imgcmbEmployee->setObjectName(QStringLiteral("imgcmbEmployee"));
    txtDesc = FormParts::remarkBox(this, QStringLiteral("txtDesc"), 50);
    g->addWidget(new QLabel(QStringLiteral("包厢编号"), this), 0, 0);
    g->addWidget(txtHouseCode, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("包厢类型"), this), 1, 0);
    g->addWidget(imgcmbAssort, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("服务员"), this), 2, 0);
    g->addWidget(imgcmbEmployee, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("备注"), this), 3, 0, Qt::AlignTop);
    g->addWidget(txtDesc, 3, 1);
    root->addLayout(g);
    chkClear = new QCheckBox(QStringLiteral("清空输入项"), this);
    chkClear->setObjectName(QStringLiteral("chkClear"));
    chkClear->setChecked(true);
    // The clear-inputs box sits in the OK/Cancel row.
    const auto [ok, cancel, buttonRow] = FormParts::okCancelRow(this, FormParts::EnterKey::Ignored, chkClear);
    root->addLayout(buttonRow);
    // The width is at least 320 pixels, and the window cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
    connectButtons(ok, cancel);
    // Enter moves focus through the four inputs in this order.
    FormHelpers::enterMovesOn({txtHouseCode, imgcmbAssort, imgcmbEmployee, txtDesc});
}

void frmHouse::initEditor()
{
    // The clear box matters only while adding, because clearForNext is the only code that reads
    // it.
    chkClear->setVisible(isAdding());
    SettingsForms::fillRoomTypes(imgcmbAssort);
    // The first type is preselected, or none when the list is empty; CheckData then refuses, since
    // it is passed currentIndex() >= 0.
    imgcmbAssort->setCurrentIndex(imgcmbAssort->count() > 0 ? 0 : -1);
    FormHelpers::SetFormIcon(this);
    imgcmbEmployee->clear();
    // The blank first item holds only the lowercase prefix and stands for no waiter. showColumn
    // and clearForNext fall back to index 0.
    imgcmbEmployee->addItem(QString(), QStringLiteral("k"));
    RecordSet emp;
    // A failed read leaves emp empty, and the isValid guard then adds no waiters after the blank
    // item.
    ErrorTrap::runRead([&] { emp = SettingsQueries::activeEmployees(); });
    for (emp.moveFirst(); emp.isValid() && !emp.eof(); emp.moveNext())
        imgcmbEmployee->addItem(emp.text(QStringLiteral("employeeName")),
                                QStringLiteral("k") + emp.text(QStringLiteral("employeeID")));
    imgcmbEmployee->setCurrentIndex(0);
}

Result<EditorBase::Load> frmHouse::LoadData(const QString &key)
{
    m_loaded = {}; // a record that fails to load refuses to save over anything
    QVariantMap stored;
    // A failed read is an error; an empty map means the row no longer exists.
    if (!ErrorTrap::runRead([&] { stored = SettingsQueries::houseRow(key); }))
        return Failure::error(ErrorText::GeneralErrorNumber, QStringLiteral("包厢不能读取"));
    if (stored.isEmpty())
        return Load::Gone;
    bool listed = true;
    // houseValues with empty arguments is used here only for its column names. showColumn comes
    // before && so that one unlisted column does not stop the remaining columns from being shown.
    for (const QString &column : SettingsQueries::houseValues({}, {}, {}, {}).keys())
        listed = showColumn(column, stored) && listed;
    // The snapshot is taken only after every column is in its box.
    m_loaded = {stored, shownValues()};
    // A type or waiter no longer listed: the error box, the first type or
    // the blank waiter stays shown, and a save stores what is shown while
    // the row still holds what was loaded.
    for (const QString &column : {QStringLiteral("assortid"), QStringLiteral("employeeid")})
        if (!EditedRow::same(m_loaded.shown.value(column), stored.value(column))
            && !(column == QLatin1String("employeeid") && stored.value(column).toString().isEmpty()))
            m_loaded.shown.insert(column, stored.value(column));
    // The error comes after the boxes and m_loaded are set, so the row stays shown.
    if (!listed)
        return Failure::error(35601, QStringLiteral("找不到元素"));
    return Load::Shown;
}

bool frmHouse::showColumn(const QString &column, const QVariantMap &stored)
{
    const QString text = stored.value(column).toString();
    if (column == QLatin1String("thecode")) {
        txtHouseCode->setText(text);
    } else if (column == QLatin1String("thedesc")) {
        txtDesc->setPlainText(text);
    } else if (column == QLatin1String("assortid")) {
        // Room types are looked up by an uppercase K prefix: assortid "12" looks for "K12". Waiter
        // items, built in initEditor, use a lowercase k.
        const int type = imgcmbAssort->findData(QStringLiteral("K") + text);
        if (type < 0)
            return false;
        imgcmbAssort->setCurrentIndex(type);
    } else if (column == QLatin1String("employeeid")) {
        // An empty waiter id selects the blank item and counts as listed. An id with no item also
        // shows the blank item but returns false.
        const int e = text.isEmpty() ? 0 : imgcmbEmployee->findData(QStringLiteral("k") + text);
        imgcmbEmployee->setCurrentIndex(e < 0 ? 0 : e);
        return e >= 0;
    }
    // Columns not handled here are left alone and count as shown.
    return true;
}

QVariantMap frmHouse::shownValues() const
{
    // This gives the same column set as the keys LoadData walks, so the two maps can be compared
    // column by column.
    return SettingsQueries::houseValues(txtHouseCode->text(), NewID::GetKeyID(imgcmbAssort->currentData().toString()),
                                        NewID::GetKeyID(imgcmbEmployee->currentData().toString()),
                                        txtDesc->toPlainText());
}

bool frmHouse::CheckData()
{
    const Result<void> checked = HouseRules::checkRoom(txtHouseCode->text(), imgcmbAssort->currentIndex() >= 0);
    if (!checked)
        showFailure(checked.failure());
    return checked.ok();
}

Result<QString> frmHouse::storeData()
{
    // The code is kept for writeLog, which runs after the save, by which time the box may have
    // been cleared.
    m_code = txtHouseCode->text();
    // An empty id means a new row.
    const QString id = isAdding() ? QString() : key();
    const QVariantMap values = shownValues();
    // An add always counts as a change; an edit counts only when some shown value differs from
    // m_loaded.shown. Setting the waiter back to the loaded one counts as no change.
    m_typed = isAdding() || !EditedRow::changedColumns(m_loaded.shown, values).isEmpty();
    const Result<QString> saved = SettingsQueries::saveHouse(id, values, m_loaded);
    // A code another room has is told as such; any other failure as it is.
    bool taken = false;
    if (!saved)
        ErrorTrap::runRead([&] { taken = SettingsQueries::houseCodeTaken(m_code, id); });
    if (taken)
        return Failure::refusal(HouseRules::DuplicateMessage, Failure::Icon::Information);
    return saved;
}

void frmHouse::writeLog(bool succeeded)
{
    // The room code closes the log text, so each entry names the room saved.
    OperationLog::WriteLog(Clock::now(), AppState::ThisOperatorName, QStringLiteral("营业设置"),
                           QStringLiteral("设置包厢"), OperationLog::LogChange, succeeded,
                           QStringLiteral("编辑包厢数据，包厢号：") + m_code);
}

void frmHouse::afterFailedStore()
{
    // A failed save is logged whether adding or editing.
    writeLog(false);
    if (isAdding())
        return;
    // What another station changed meanwhile is shown as it is stored now,
    // and is what the next save starts from; the rest keeps what was typed.
    QVariantMap now;
    // If the row cannot be read or is gone, the form keeps everything as typed.
    if (!ErrorTrap::runRead([&] { now = SettingsQueries::houseRow(key()); }) || now.isEmpty())
        return;
    EditedRow::showStored(
        m_loaded, now, [&](const QString &column) { showColumn(column, now); }, [&] { return shownValues(); });
}

void frmHouse::afterStore()
{
    // A save that changed nothing is no edit to log.
    if (m_typed)
        writeLog(true);
}

void frmHouse::clearForNext()
{
    // With the box unchecked, every input stays for the next room. The type is never cleared, so
    // consecutive rooms share it.
    if (chkClear->isChecked()) {
        txtHouseCode->clear();
        txtDesc->clear();
        imgcmbEmployee->setCurrentIndex(0);
    }
    // Focus returns to the code box for the next entry.
    FormHelpers::SelectControl(txtHouseCode);
}
