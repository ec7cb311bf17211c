/*
 * Builds the modal 预订管理 list: a row of buttons above a ListView whose columns are rebuilt on every
 * load. LoadList asks ReservationQueries::list for reservations, passing a null time when 显示过期预订
 * is ticked and the current minute otherwise. Each row holds the hours until arrival, the stored
 * times as QDateTime values for the column formatters, and the key "K" plus the ReservationID.
 * Adding and editing go through frmEditReservation, and the list reloads when the editor returns a
 * non-empty string. Cancelling and deleting share changeSelected, which reloads only when a row
 * actually changed.
 */
#include "frmReservation.h"
#include "DbError.h"
#include "NewID.h"
#include "RecordSet.h"
#include "ScreenFit.h"

#include "Clock.h"
#include "DbValues.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "ListView.h"
#include "Period.h"
#include "ReservationQueries.h"
#include "RightCheck.h"
#include "Rights.h"
#include "frmEditReservation.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// This twip width is given to the columns that have no width of their own below.
const double DefaultTwips = 1440;

// A stored time as the list shows it, to the minute; an empty one as the
// common empty-date text.
QVariant timeValue(const RecordSet &rs, const QString &field)
{
    const QDateTime t = rs.dateTime(field);
    return t.isValid() ? QVariant(t) : QVariant(rs.text(field));
}

QString timeText(const QVariant &value)
{
    // Only QDateTime values are formatted, to the minute; anything else, such as the raw text
    // timeValue falls back to, is shown unchanged.
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                                  : value.toString();
}

} // namespace

const QString frmReservation::InUseText = QStringLiteral("不能删除此数据，因为它已经使用！");

frmReservation::frmReservation(QWidget *parent) : ListWindowBase(parent)
{
    setObjectName(QStringLiteral("frmReservation"));
    setWindowTitle(QStringLiteral("预订管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);

    cmdNew = FormParts::button(this, QStringLiteral("cmdNew"), QStringLiteral("增加预订"));
    cmdReservationEdit = FormParts::button(this, QStringLiteral("cmdReservationEdit"), QStringLiteral("修改预订"));
    cmdReservationDel = FormParts::button(this, QStringLiteral("cmdReservationDel"), QStringLiteral("删除预订"));
    cmdReservationCancel = FormParts::button(this, QStringLiteral("cmdReservationCancel"), QStringLiteral("取消预订"));
    chkShowOld = new QCheckBox(QStringLiteral("显示过期预订"), this);
    chkShowOld->setObjectName(QStringLiteral("chkShowOld"));
    lvwThis = new ListView(this);
    lvwThis->setObjectName(QStringLiteral("lvwThis"));
    addList(lvwThis);

    auto *row = new QHBoxLayout;
    for (QPushButton *b : {cmdNew, cmdReservationEdit, cmdReservationDel, cmdReservationCancel})
        row->addWidget(b);
    row->addSpacing(12);
    row->addWidget(chkShowOld);
    row->addStretch(1);
    // Closing needs no title bar.
    cmdClose = FormParts::button(this, QStringLiteral("cmdClose"), QStringLiteral("关闭"));
    row->addWidget(cmdClose);
    auto *box = new QVBoxLayout(this);
    box->addLayout(row);
    box->addWidget(lvwThis, 1);
    resize(1180, 480);
    ScreenFit::clampToScreen(this);

    connect(cmdNew, &QPushButton::clicked, this, &frmReservation::newReservation);
    connect(cmdReservationEdit, &QPushButton::clicked, this, &frmReservation::editReservation);
    connect(cmdReservationDel, &QPushButton::clicked, this, &frmReservation::deleteReservation);
    connect(cmdReservationCancel, &QPushButton::clicked, this, &frmReservation::CancelReservation);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // The checkbox is wired to clicked rather than toggled, so setChecked from code (as in ShowMe)
    // does not reload; only the user's click reloads with the new filter.
    connect(chkShowOld, &QCheckBox::clicked, this, &frmReservation::LoadList);
    FormHelpers::SetFormIcon(this);
}

void frmReservation::ShowMe()
{
    // Every showing starts without the old reservations, and the load below is the only load at
    // that point.
    chkShowOld->setChecked(false);
    // A list that cannot be read is not shown: its query's box, then the
    // "Init" box.
    const bool loaded = ErrorTrap::run(QStringLiteral("Init"), objectName(), [this] {
        if (!LoadList())
            throw DbError::failed(-1, QStringLiteral("预订数据读取失败"));
    });
    if (!loaded)
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Dialogs::execModal(this);
}

qint64 frmReservation::hoursUntil(const QDateTime &now, const QDateTime &arrival)
{
    // Minutes are ignored and whole clock hours are compared. Counting Julian days times 24 also
    // works across midnight: from 23:30 to 00:10 the next day gives 1. From 10:59 to 11:01 gives
    // 1, and from 11:01 back to 10:59 the same day gives -1.
    auto hourCount = [](const QDateTime &t) { return t.date().toJulianDay() * 24 + t.time().hour(); };
    return hourCount(arrival) - hourCount(now);
}

bool frmReservation::LoadList()
{
    // A single clock reading serves both the query's cut-off and every row's hours, so the two
    // agree.
    const QDateTime now = Clock::now();
    RecordSet rs;
    const bool read = ErrorTrap::runRead(
        [&] { rs = ReservationQueries::list(chkShowOld->isChecked() ? QDateTime() : Period::toMinute(now)); });

    // The columns are rebuilt before the read result is checked, so a failed read leaves the
    // headers standing with no rows.
    lvwThis->clearAll();
    const int hoursColumn = lvwThis->addColumnTwips(QStringLiteral("Hours"), QStringLiteral("距离时间"), 1300);
    lvwThis->setColumnSortsByNumber(hoursColumn, true); // "-3小时" before "5小时" before "12小时"
    lvwThis->addColumnTwips(QStringLiteral("ReservationTime"), QStringLiteral("预订时间"), 1000);
    lvwThis->addColumnTwips(QStringLiteral("CustomerName"), QStringLiteral("预订人"), 800);
    lvwThis->addColumnTwips(QStringLiteral("CustomerPhone"), QStringLiteral("联系电话"), 800);
    lvwThis->addColumnTwips(QStringLiteral("CustomerNum"), QStringLiteral("顾客人数"), 600);
    lvwThis->addColumnTwips(QStringLiteral("startTime"), QStringLiteral("预抵时间"), 2000);
    lvwThis->addColumnTwips(QStringLiteral("endtime"), QStringLiteral("保留时间"), 2000);
    lvwThis->addColumnTwips(QStringLiteral("AssortName"), QStringLiteral("包厢类型"), DefaultTwips);
    lvwThis->addColumnTwips(QStringLiteral("TheCode"), QStringLiteral("手牌编号"), DefaultTwips);
    lvwThis->addColumnTwips(QStringLiteral("operatorname"), QStringLiteral("登记人"), DefaultTwips);
    lvwThis->addColumnTwips(QStringLiteral("Description"), QStringLiteral("备注"), DefaultTwips);
    // The rows hold the hours, times and guests as numbers and times.
    lvwThis->showFields({[](const QVariant &v) { return QString::number(v.toLongLong()) + QStringLiteral("小时"); },
                         timeText,
                         {},
                         {},
                         [](const QVariant &v) { return DbValues::GetFieldValue(v, FieldKind::Integer); },
                         timeText,
                         timeText});
    // ShowMe turns this false into its "Init" failure; a reload after a click simply leaves the
    // list empty.
    if (!read)
        return false;

    lvwThis->beginUpdate();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QDateTime arrival = rs.dateTime(QStringLiteral("startTime"));
        // A reservation with no valid arrival counts as 0 hours and is never bold.
        const qint64 hours = arrival.isValid() ? hoursUntil(now, arrival) : 0;
        const int row = lvwThis->addRow(
            {hours, timeValue(rs, QStringLiteral("ReservationTime")), rs.text(QStringLiteral("CustomerName")),
             rs.text(QStringLiteral("CustomerPhone")), rs.value(QStringLiteral("CustomerNum")),
             timeValue(rs, QStringLiteral("startTime")), timeValue(rs, QStringLiteral("endtime")),
             rs.text(QStringLiteral("AssortName")), rs.text(QStringLiteral("TheCode")),
             rs.text(QStringLiteral("operatorname")), rs.text(QStringLiteral("Description"))},
            QStringLiteral("K") + rs.text(QStringLiteral("ReservationID")));
        // Bold means 0 to 11 clock hours ahead. At 15:00, an arrival at 02:59 tomorrow counts 24 +
        // 2 - 15 = 11 and is bold, while 03:00 counts 12 and is not.
        lvwThis->setItemBold(row, arrival.isValid() && hours >= 0 && hours < 12);
    }
    lvwThis->endUpdate();
    // The set widths are the least; a column widens to show its header and
    // texts whole (bold rows included).
    for (int c = 0; c < lvwThis->columnCount(); ++c) {
        const int least = lvwThis->columnWidth(c);
        lvwThis->resizeColumnToContents(c);
        if (lvwThis->columnWidth(c) < least)
            lvwThis->setColumnWidth(c, least);
    }
    return true;
}

QString frmReservation::selectedKey() const
{
    // An empty key when no row is selected; every caller then returns without a box.
    return lvwThis->selectedRow() < 0 ? QString() : NewID::GetKeyID(lvwThis->selectedKey());
}

void frmReservation::newReservation()
{
    if (!RightCheck::CheckPuissance(Rights::Reservations))
        return;
    bool isNow = false;
    // The list reloads only when the editor returns a non-empty string.
    if (!frmEditReservation::Add(isNow, QString(), nullptr, this).isEmpty())
        LoadList();
}

void frmReservation::editReservation()
{
    if (!RightCheck::CheckPuissance(Rights::Reservations))
        return;
    const QString key = selectedKey();
    if (key.isEmpty())
        return;
    if (!frmEditReservation::Edit(key, this).isEmpty())
        LoadList();
}

void frmReservation::CancelReservation()
{
    // The procedure name is the label ErrorTrap::run is given for a failure of this change.
    changeSelected(QStringLiteral("cmdReservationCancel_Click"), ReservationQueries::cancel);
}

void frmReservation::deleteReservation()
{
    changeSelected(QStringLiteral("cmdReservationDel_Click"), ReservationQueries::remove);
}

void frmReservation::changeSelected(const QString &procedure, qint64 (*change)(const QString &reservationID))
{
    if (!RightCheck::CheckPuissance(Rights::Reservations))
        return;
    const QString key = selectedKey();
    if (key.isEmpty())
        return;
    // `changed` is the count that `change` returns. Zero means no row was changed, and the in-use
    // text is shown for that case.
    qint64 changed = 0;
    // A failed write is shown as the error it is; only a row that was no
    // longer there to change says so with the in-use text.
    if (!ErrorTrap::run(procedure, objectName(), [&] { changed = change(key); }))
        return;
    if (changed > 0)
        LoadList();
    else
        ErrorTrap::show(Failure::refusal(InUseText, Failure::Icon::Information), this);
}
