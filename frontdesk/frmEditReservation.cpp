/*
 * Builds the reservation editor and runs it through EditorBase in add, edit or view mode.
 * initEditor fills the type and room combos and the defaults while m_loading is set, so the combo
 * and time signals neither reload rooms nor shift the end time. LoadData then shows the stored row
 * and records it in m_loaded. CheckData validates the guests, the selections and the times.
 * storeData gathers the boxes into one Reservation, inserts or updates it, and then holds the room
 * when the hold applies. afterStore copies the hold outcome into m_isNow for the static Add to
 * report.
 */
#include "frmEditReservation.h"

#include "AppState.h"
#include "BillLineLists.h"
#include "Bills.h"
#include "Clock.h"
#include "DbError.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "NewID.h"
#include "Period.h"
#include "RecordSet.h"
#include "ReservationQueries.h"
#include "RoomStates.h"
#include "Utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using Period::toMinute;

namespace {

// Minutes only: seconds are never picked, which matches the toMinute rounding used on every time
// read back.
const QString PickerFormat = QStringLiteral("yyyy年MM月dd日 HH:mm");

// A read the window cannot do without: its box has been shown, and the
// loading stops with the "Init" box.
void mustRead(bool read)
{
    // Throwing lets any caller abandon a load in one line; the failed read has already shown its
    // own box.
    if (!read)
        throw DbError::failed(-1, QStringLiteral("预订数据读取失败"));
}

QDateTimeEdit *picker(const char *name)
{
    // Created unparented; adding it to the grid that the dialog's layout owns gives it the dialog
    // as parent.
    auto *p = new QDateTimeEdit;
    p->setObjectName(QLatin1String(name));
    p->setDisplayFormat(PickerFormat);
    p->setCalendarPopup(true);
    return p;
}

} // namespace

const QString frmEditReservation::NotFoundText = QStringLiteral("未找到预定数据，请检查此数据是否已删除！");
const QString frmEditReservation::CancelledShownText = QStringLiteral("这个预定已经取消！");
const QString frmEditReservation::CancelledText = QStringLiteral("这个预定已在其他站点取消，没有保存！");
const QString frmEditReservation::RoomTakenText = QStringLiteral("您现在要预留的手牌已被占用或停用，请重新选择手牌！");
const QString frmEditReservation::RoomGoneText = QStringLiteral("没有找到这包厢，请检查这个包厢是否被别人删除了！");

frmEditReservation::frmEditReservation(QWidget *parent) : EditorBase(parent)
{
    FormParts::prepareDialog(this, QStringLiteral("frmEditReservation"), QStringLiteral("预订"));

    txtCustomerName = FormParts::lineEdit(this, QStringLiteral("txtCustomerName"), 10);
    txtCustomerPhone = FormParts::lineEdit(this, QStringLiteral("txtCustomerPhone"), 11);
    txtCustomerNum = FormParts::lineEdit(this, QStringLiteral("txtCustomerNum"), 10);
    chkIsNow = new QCheckBox(QStringLiteral("是"), this);
    chkIsNow->setObjectName(QStringLiteral("chkIsNow"));
    imgcmbAssort = new QComboBox(this);
    imgcmbAssort->setObjectName(QStringLiteral("imgcmbAssort"));
    imgcmbHouse = new QComboBox(this);
    imgcmbHouse->setObjectName(QStringLiteral("imgcmbHouse"));
    dtpStartTime = picker("dtpStartTime");
    dtpEndTime = picker("dtpEndTime");
    txtDesc = FormParts::remarkBox(this, QStringLiteral("txtDesc"), 50);
    txtDesc->setTabChangesFocus(true);
    // A reservation that cannot be shown whole is not shown at all.
    setCloseOnInitError(true);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    // Each caption and field pair takes two grid columns: place(0, 1, ...) puts the label in grid
    // column 2 and the field in column 3.
    auto place = [grid](int row, int column, const QString &caption, QWidget *field) {
        grid->addWidget(new QLabel(caption), row, column * 2, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, row, column * 2 + 1);
    };
    place(0, 0, QStringLiteral("预订人:"), txtCustomerName);
    place(0, 1, QStringLiteral("联系电话:"), txtCustomerPhone);
    place(1, 0, QStringLiteral("顾客人数:"), txtCustomerNum);
    place(1, 1, QStringLiteral("立即预留:"), chkIsNow);
    place(2, 0, QStringLiteral("包厢类型:"), imgcmbAssort);
    place(2, 1, QStringLiteral("预订手牌:"), imgcmbHouse);
    place(3, 0, QStringLiteral("预抵时间:"), dtpStartTime);
    place(3, 1, QStringLiteral("保留时间:"), dtpEndTime);
    grid->addWidget(new QLabel(QStringLiteral("预订备注:")), 4, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(txtDesc, 4, 1, 1, 3);
    // Columns 1 and 3 hold the fields, so both halves get the same minimum width.
    grid->setColumnMinimumWidth(1, 170);
    grid->setColumnMinimumWidth(3, 170);

    auto *box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addSpacing(6);
    // Enter has no meaning of its own here: it never saves.
    const FormParts::OkCancel okCancel = FormParts::okCancelRow(this, FormParts::EnterKey::Ignored);
    OKButton = okCancel.ok;
    CancelButton = okCancel.cancel;
    box->addLayout(okCancel.row);
    // The window takes exactly the layout's size and cannot be resized.
    box->setSizeConstraint(QLayout::SetFixedSize);

    connectButtons(OKButton, CancelButton);
    // A new room type lists its rooms, except while a load fills the boxes; the loaders call
    // loadRooms themselves, after the type is set.
    connect(imgcmbAssort, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            loadRooms();
    });
    // Moving the arrival moves the hold-until time with it, except during a load, so a stored end
    // time is not overwritten.
    connect(dtpStartTime, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_loading)
            startTimeChanged();
    });
}

// isNow is both input and output: on a cancel or failed add it is left as passed, heldRoom is
// untouched and "" is answered.
QString frmEditReservation::Add(bool &isNow, const QString &theID, QString *heldRoom, QWidget *parent)
{
    frmEditReservation w(parent);
    w.m_formMode = FormMode::Add;
    w.m_presetRoom = theID;
    w.m_isNow = isNow;
    if (!w.EditorBase::Add())
        return QString();
    isNow = w.m_isNow;
    if (heldRoom)
        *heldRoom = w.m_heldRoom;
    return w.key();
}

QString frmEditReservation::Edit(const QString &reservationID, QWidget *parent)
{
    frmEditReservation w(parent);
    w.m_formMode = FormMode::Edit;
    // Answers the key only when EditorBase reports a save.
    return w.EditorBase::Edit(reservationID) ? w.key() : QString();
}

void frmEditReservation::view(const QString &reservationID, QWidget *parent)
{
    frmEditReservation w(parent);
    w.m_formMode = FormMode::View;
    // View mode hides OK, so the result carries nothing.
    w.EditorBase::Edit(reservationID);
}

void frmEditReservation::initEditor()
{
    // View mode hides OK, which leaves no way to reach CheckData or storeData.
    OKButton->setVisible(m_formMode != FormMode::View);
    // Set before any box changes, so the constructor's signal handlers do nothing until loading
    // ends below.
    m_loading = true;
    txtCustomerNum->setText(QStringLiteral("1"));
    // Both times start at the current minute: holding until arrival.
    const QDateTime now = toMinute(Clock::now());
    dtpStartTime->setDateTime(now);
    dtpEndTime->setDateTime(now);

    // A failed read throws out of initEditor; with setCloseOnInitError the half-filled window is
    // not shown.
    mustRead(ErrorTrap::runRead([this] { BillLineLists::LoadAssortCombo(imgcmbAssort); }));
    // A preset room first selects its type, so the room list loaded next contains it. A room that
    // is not found leaves the first type as loaded.
    if (!m_presetRoom.isEmpty()) {
        std::optional<RoomStates::RoomRow> room;
        mustRead(ErrorTrap::runRead([&] { room = RoomStates::findRoom(m_presetRoom); }));
        if (room)
            selectKey(imgcmbAssort, room->assortID);
    }
    // Called directly because m_loading suppressed the reload that the type change would have
    // triggered.
    mustRead(loadRooms());
    // A preset room missing from the list leaves no room selected, so CheckData asks for one.
    if (!m_presetRoom.isEmpty())
        selectKey(imgcmbHouse, m_presetRoom);
    // Only a new reservation may start with the hold ticked; a stored one
    // shows its hold when loaded.
    chkIsNow->setChecked(m_formMode == FormMode::Add && m_isNow);
    chkIsNow->setEnabled(true);
    // Cleared for every mode; LoadData sets it again for a stored reservation.
    m_holdsRoom = false;
    m_loading = false;

    // Centred on the primary screen; with no screen the position is left as it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

bool frmEditReservation::loadRooms()
{
    // With no type selected an empty string goes to GetKeyID.
    const QString type = imgcmbAssort->currentIndex() >= 0 ? imgcmbAssort->currentData().toString() : QString();
    return ErrorTrap::runRead([&] { BillLineLists::LoadHouseCombo(imgcmbHouse, NewID::GetKeyID(type)); });
}

bool frmEditReservation::selectKey(QComboBox *combo, const QString &key)
{
    // Items carry "K" plus the key as data; MatchFixedString compares case-insensitively, so key
    // "ab1" finds "Kab1" and "KAB1" alike. When nothing is found, index -1 clears the selection
    // and false is answered.
    const int i = combo->findData(QStringLiteral("K") + key, Qt::UserRole, Qt::MatchFixedString);
    combo->setCurrentIndex(i);
    return i >= 0;
}

void frmEditReservation::startTimeChanged()
{
    // For example, an arrival of 14:30 sets the hold to 15:30.
    dtpEndTime->setDateTime(dtpStartTime->dateTime().addSecs(3600));
}

Result<EditorBase::Load> frmEditReservation::LoadData(const QString &key)
{
    // Reset first so an empty read leaves no stale row; storeData and afterFailedStore both treat
    // an empty m_loaded as nothing to save.
    m_loaded = {};
    RecordSet rs;
    mustRead(ErrorTrap::runRead([&] { rs = ReservationQueries::row(key); }));
    if (rs.isEmpty()) {
        // Stays open as prepared; a save then finds the reservation gone.
        ErrorTrap::show(Failure::refusal(NotFoundText), this);
        // m_loaded stays empty here, so a later OK saves nothing.
        return Load::Shown;
    }
    rs.moveFirst();
    // A room still held by a cancelled reservation opens it from the board:
    // never shown as if it were waiting.
    if (rs.number(QStringLiteral("state")) < 0)
        ErrorTrap::show(Failure::refusal(CancelledShownText, Failure::Icon::Information), this);
    m_loading = true;
    for (const char *column :
         {"customername", "customernum", "customerphone", "houseassortid", "starttime", "endtime", "description"})
        showColumn(QString::fromLatin1(column), rs);
    // A reservation that holds its room keeps holding it, also when moved:
    // the box shows it and cannot drop it (the board's 取消预订 frees a room).
    const QString room = rs.text(QStringLiteral("HouseID"));
    if (!room.isEmpty()) {
        RoomStates::Room stored;
        mustRead(ErrorTrap::runRead([&] { stored = RoomStates::read(room); }));
        // The room counts as held by this reservation only when it exists, its state reads "3"
        // after trimming, and its ExpenseID equals this key, ignoring case.
        m_holdsRoom = stored.found && stored.state.toString().trimmed() == QStringLiteral("3")
            && stored.expenseID.compare(key, Qt::CaseInsensitive) == 0;
    }
    chkIsNow->setChecked(m_holdsRoom);
    // A held room cannot be unticked here. storeData holds only when the box is enabled, so an
    // unmoved held room is not held a second time.
    chkIsNow->setEnabled(!m_holdsRoom);
    m_loading = false;
    // Both the raw row and the boxes as shown are kept; the second comes from gather after the
    // boxes were filled, so a save compares against what the user saw.
    m_loaded = {EditedRow::values(rs), ReservationQueries::reservationValues(gather())};
    return Load::Shown;
}

void frmEditReservation::showColumn(const QString &column, const RecordSet &rs)
{
    // Saved and restored, so calls from LoadData keep it set while calls from afterFailedStore end
    // with it as before.
    const bool wasLoading = m_loading;
    m_loading = true;
    if (column == QLatin1String("customername")) {
        txtCustomerName->setText(rs.text(QStringLiteral("CustomerName")));
    } else if (column == QLatin1String("customernum")) {
        txtCustomerNum->setText(rs.text(QStringLiteral("CustomerNum")));
    } else if (column == QLatin1String("customerphone")) {
        txtCustomerPhone->setText(rs.text(QStringLiteral("CustomerPhone")));
    } else if (column == QLatin1String("houseassortid") || column == QLatin1String("houseid")) {
        // A room type or room deleted since is left unselected rather than
        // replaced by another, so a save asks for one.
        if (selectKey(imgcmbAssort, rs.text(QStringLiteral("HouseAssortID")))) {
            mustRead(loadRooms());
            selectKey(imgcmbHouse, rs.text(QStringLiteral("HouseID")));
        } else {
            imgcmbHouse->clear();
        }
    } else if (column == QLatin1String("starttime")) {
        // Cut to the minute so the picker and gather agree with CheckData, which compares whole
        // minutes.
        dtpStartTime->setDateTime(toMinute(rs.dateTime(QStringLiteral("startTime"))));
    } else if (column == QLatin1String("endtime")) {
        dtpEndTime->setDateTime(toMinute(rs.dateTime(QStringLiteral("endtime"))));
    } else if (column == QLatin1String("description")) {
        txtDesc->setPlainText(rs.text(QStringLiteral("Description")));
    }
    m_loading = wasLoading;
}

void frmEditReservation::afterFailedStore()
{
    // Only edits with a loaded row can have been changed elsewhere.
    if (m_formMode != FormMode::Edit || m_loaded.stored.isEmpty())
        return;
    // What another station changed meanwhile is shown as it is stored now,
    // and is what the next save starts from; the rest keeps what was typed.
    RecordSet now;
    // A failed read or a vanished row leaves every box as typed.
    if (!ErrorTrap::runRead([&] { now = ReservationQueries::row(key()); }) || now.isEmpty())
        return;
    now.moveFirst();
    const QVariantMap stored = EditedRow::values(now);
    // The two callbacks let EditedRow refresh single boxes from the fresh row and read the boxes
    // back as values.
    EditedRow::showStored(
        m_loaded, stored, [&](const QString &column) { showColumn(column, now); },
        [&] { return ReservationQueries::reservationValues(gather()); });
}

bool frmEditReservation::CheckData()
{
    // As many guests as opening a room takes; "1e400" would be stored as infinity.
    double guests = 0;
    // The range is symmetric, so negative counts pass; "abc" gives NotNumber, and a count above
    // Bills::MaxGuests gives OutOfRange.
    switch (Utils::readNumberInRange(txtCustomerNum->text(), -Bills::MaxGuests, Bills::MaxGuests, guests)) {
    case Utils::RangeRead::Ok:
        break;
    case Utils::RangeRead::NotNumber:
        return failCheck(txtCustomerNum, QStringLiteral("顾客人数只能输入数字，请重新输入！"));
    case Utils::RangeRead::OutOfRange:
        return failCheck(txtCustomerNum, Bills::GuestsRangeText);
    }
    if (imgcmbAssort->currentIndex() < 0)
        return failCheck(imgcmbAssort, QStringLiteral("请选择包厢的类型！"));
    if (imgcmbHouse->currentIndex() < 0)
        return failCheck(imgcmbHouse, QStringLiteral("请选择要预订的包厢！"));
    // Whole minutes: seconds never count.
    const QDateTime start = toMinute(dtpStartTime->dateTime());
    // Both sides are cut to the minute: an arrival of 10:05 passes at 10:05:40.
    if (start < toMinute(Clock::now()))
        return failCheck(dtpStartTime, QStringLiteral("您输入的预抵时间在当前时间以前，请检查输入是否有误！"));
    // Strictly earlier only: an end equal to the arrival, the default from initEditor, is
    // accepted.
    if (toMinute(dtpEndTime->dateTime()) < start)
        return failCheck(dtpEndTime, QStringLiteral("保留时间不能在预抵时间之前，请重新输入！"));
    return true;
}

ReservationQueries::Reservation frmEditReservation::gather() const
{
    ReservationQueries::Reservation r;
    r.customerName = txtCustomerName->text();
    r.customerPhone = txtCustomerPhone->text();
    r.customerNum = Utils::val(txtCustomerNum->text());
    r.assortID = imgcmbAssort->currentIndex() >= 0 ? NewID::GetKeyID(imgcmbAssort->currentData().toString())
                                                   : QString();
    r.theID = imgcmbHouse->currentIndex() >= 0 ? NewID::GetKeyID(imgcmbHouse->currentData().toString()) : QString();
    r.startTime = toMinute(dtpStartTime->dateTime());
    r.endTime = toMinute(dtpEndTime->dateTime());
    r.description = txtDesc->toPlainText();
    // Stamped when gathered, not when written.
    r.savedAt = toMinute(Clock::now());
    r.operatorName = AppState::ThisOperatorName;
    return r;
}

Result<QString> frmEditReservation::storeData()
{
    const ReservationQueries::Reservation r = gather();

    QString key;
    QString room = r.theID;
    bool carriedHold = false;
    if (m_formMode == FormMode::Add) {
        // An insert answers the new key; the room taken is the one selected in the box.
        key = ReservationQueries::insert(r);
    } else {
        RecordSet stored;
        mustRead(ErrorTrap::runRead([&] { stored = ReservationQueries::row(this->key()); }));
        // A reservation deleted meanwhile, or never loaded, saves nothing and answers "".
        if (stored.isEmpty() || m_loaded.stored.isEmpty())
            return QString();
        // A cancelled reservation holds no room and takes no changes.
        if (stored.number(QStringLiteral("state")) < 0)
            return Failure::refusal(CancelledText);
        // Only columns changed since m_loaded are written. A failure is passed on, and a row gone
        // during the update again answers "".
        const Result<EditedRow::Outcome> updated = ReservationQueries::update(this->key(), r, m_loaded);
        if (!updated)
            return updated.failure();
        if (*updated == EditedRow::Outcome::Gone)
            return QString();
        key = this->key();
        // The room as saved: another station may have moved it while this
        // editor kept the room it showed.
        RecordSet saved;
        mustRead(ErrorTrap::runRead([&] { saved = ReservationQueries::row(key); }));
        // The room is taken from the row as saved rather than from the box, because another
        // station's move may have won.
        room = saved.text(QStringLiteral("HouseID"));
        // Moved to another room: the room it held is given back and the hold
        // moves with it.
        const QString storedRoom = stored.text(QStringLiteral("HouseID"));
        // For example, with stored room A and saved room B, A is released if this key held it;
        // that hold then moves to B.
        if (!storedRoom.isEmpty() && storedRoom.compare(room, Qt::CaseInsensitive) != 0)
            carriedHold = RoomStates::releaseHeldBy(storedRoom, key);
    }

    // A hold shown at load and not moved stands as it is.
    m_tickedAtSave = carriedHold || (chkIsNow->isEnabled() && chkIsNow->isChecked());
    // A hold refused is told apart by re-reading the room: one that still exists is taken and
    // focuses the room box, and a missing one is gone.
    if (m_tickedAtSave && !RoomStates::hold(room, key)) {
        RoomStates::Room stored;
        mustRead(ErrorTrap::runRead([&] { stored = RoomStates::read(room); }));
        if (stored.found)
            return Failure::refusal(RoomTakenText, Failure::Icon::Information).focusOn(imgcmbHouse);
        return Failure::refusal(RoomGoneText);
    }
    // Empty when no hold was made, including when an unmoved held room kept its hold.
    m_heldRoom = m_tickedAtSave ? room : QString();
    return key;
}

void frmEditReservation::afterStore()
{
    // Copied only after a completed store, so Add reports the hold that was actually saved.
    m_isNow = m_tickedAtSave;
}
