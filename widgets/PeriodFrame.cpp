/*
 * Builds the period window's frame: a title band whose first row holds the three presets, two
 * date-time pickers, 查询 and the export button, and whose second row holds the window's own
 * controls, the state list and 关闭; the body layout sits under the band. The presets form one
 * exclusive group, and turning one on sets the pickers through optDay_Click. selectPeriodAndFind
 * checks a preset and then runs the derived window's FindData. The pickers and the state ticks are
 * read back as SQL conditions through PeriodRules, and the Frame copied into m_frame chooses the
 * rule and the condition used.
 */
#include "PeriodFrame.h"
#include "ScreenFit.h"

#include "AppState.h"
#include "Clock.h"
#include "FormControl.h"
#include "FormHelpers.h"
#include "ListExport.h"
#include "ListView.h"
#include "Period.h"

#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

PeriodFrame::PeriodFrame(const Frame &frame, QWidget *parent) : ListWindowBase(parent), m_frame(frame)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setModal(false);
    setObjectName(frame.name);
    setWindowTitle(frame.title);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1200, 700); // the size it is restored to
    ScreenFit::clampToScreen(this);
    // Maximising comes after the resize, so leaving the maximised state returns to the clamped
    // size.
    if (frame.maximised)
        setWindowState(Qt::WindowMaximized);
    FormHelpers::SetFormIcon(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    picTitle = new QFrame(this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    outer->addWidget(picTitle);
    auto *band = new QVBoxLayout(picTitle);
    band->setContentsMargins(8, 6, 8, 6);
    band->setSpacing(4);

    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    lblPeriod = new QLabel(frame.periodLabel, picTitle);
    lblPeriod->setObjectName(QStringLiteral("lblPeriod"));
    row->addWidget(lblPeriod);

    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    // The button ids 0, 1 and 2 are the index optDay_Click passes to Period::preset; a missing day
    // caption gives empty text through value(i).
    for (int i = 0; i < 3; ++i) {
        QAbstractButton *b;
        if (frame.pushButtonDays) {
            auto *push = new QPushButton(frame.dayCaptions.value(i), picTitle);
            push->setCheckable(true);
            push->setAutoDefault(false);
            b = push;
        } else {
            b = new QRadioButton(frame.dayCaptions.value(i), picTitle);
        }
        b->setObjectName(QStringLiteral("optDay_%1").arg(i));
        group->addButton(b, i);
        optDay[i] = b;
        row->addWidget(b);
        // Only a change of selection sets the pickers, as a click does.
        connect(b, &QAbstractButton::toggled, this, [this, i](bool on) {
            if (on)
                optDay_Click(i);
        });
    }

    auto makePicker = [&](const char *name) {
        auto *p = new QDateTimeEdit(picTitle);
        p->setObjectName(QLatin1String(name));
        p->setDisplayFormat(frame.pickerFormat);
        p->setCalendarPopup(true);
        return p;
    };
    dtpStart = makePicker("dtpStart");
    row->addSpacing(8);
    if (!frame.startCaption.isEmpty())
        row->addWidget(new QLabel(frame.startCaption, picTitle));
    row->addWidget(dtpStart);
    if (frame.endCaption.isEmpty()) {
        row->addWidget(new QLabel(QStringLiteral("－"), picTitle));
    } else {
        row->addSpacing(8);
        row->addWidget(new QLabel(frame.endCaption, picTitle));
    }
    dtpEnd = makePicker("dtpEnd");
    row->addWidget(dtpEnd);
    row->addSpacing(12);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    row->addLayout(buttons);
    cmdFind = new QPushButton(QStringLiteral("查询"), picTitle);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdFind->setAutoDefault(false);
    buttons->addWidget(cmdFind);
    connect(cmdFind, &QPushButton::clicked, this, [this] { FindData(); });

    cmdOutExcel = new QPushButton(QStringLiteral("导出"), picTitle);
    cmdOutExcel->setObjectName(QStringLiteral("cmdOutExcel"));
    cmdOutExcel->setAutoDefault(false);
    buttons->addWidget(cmdOutExcel);
    // textFirst is false only for ExcelThenText, and the button opens the menu only for the two
    // pop-up kinds. ExcelDirect and None pass no button, so the menu is built but the button never
    // opens it.
    const bool textFirst = frame.exportKind != Export::ExcelThenText;
    const bool popup = frame.exportKind == Export::TextThenExcel || frame.exportKind == Export::ExcelThenText;
    mnuExport = addExportMenu(popup ? cmdOutExcel : nullptr, frame.exportTextCaption, frame.exportExcelCaption,
                              textFirst);
    // The actions are looked up by the object names addExportMenu gives them, so windows can reach
    // them as members.
    mnuExportTxt = mnuExport->findChild<QAction *>(QStringLiteral("mnuExportTxt"));
    mnuExportExcel = mnuExport->findChild<QAction *>(QStringLiteral("mnuExportExcel"));
    if (frame.exportKind == Export::ExcelDirect)
        connect(cmdOutExcel, &QPushButton::clicked, this, [this] { exportExcel(); });
    else if (frame.exportKind == Export::None)
        cmdOutExcel->hide();
    row->addStretch(1);
    band->addLayout(row);

    // The second row: the window's own controls, its own buttons at the
    // right end, so the first row fits a 1024-wide screen whole.
    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    band->addLayout(second);
    m_extras = new QHBoxLayout;
    m_extras->setSpacing(6);
    second->addLayout(m_extras, 1);
    m_windowButtons = new QHBoxLayout;
    m_windowButtons->setSpacing(4);
    second->addLayout(m_windowButtons);
    // Last in the row, after the window's own buttons: closing needs no title bar.
    cmdClose = new QPushButton(QStringLiteral("关闭"), picTitle);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    second->addWidget(cmdClose);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // The state list is built only when the frame asks for one; otherwise lstState stays null and
    // the state accessors check for that.
    if (frame.states != StateList::None) {
        auto *label = new QLabel(QStringLiteral("统计项目:"), picTitle);
        m_extras->addWidget(label);
        lstState = new QListWidget(picTitle);
        lstState->setObjectName(QStringLiteral("lstState"));
        lstState->setFlow(QListView::LeftToRight);
        lstState->setWrapping(false);
        lstState->setSpacing(2);
        lstState->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        lstState->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Each kind gets the first two items and only Bills adds a third, matching the three ticks
        // billStateCondition reads.
        QStringList items{QStringLiteral("现结帐单"), QStringLiteral("免费帐单 ")};
        if (frame.states == StateList::Bills)
            items << QStringLiteral("挂帐帐单");
        for (const QString &text : items) {
            auto *item = new QListWidgetItem(text, lstState);
            // Items are checkable but not selectable, so a click only toggles the tick.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        // The list is sized to show all its items on one line without scroll bars. Height is one
        // row plus both frame edges plus 6. Width adds the column width hint plus 8 for each item,
        // with a floor of 100 per item: three items, a hint of 70 and a frame of 1 give 2+8+3×78 =
        // 244, raised to 300.
        const int h = lstState->sizeHintForRow(0) + 2 * lstState->frameWidth() + 6;
        lstState->setFixedHeight(h);
        int w = 2 * lstState->frameWidth() + 8;
        for (int i = 0; i < lstState->count(); ++i)
            w += lstState->sizeHintForColumn(0) + 8;
        lstState->setFixedWidth(qMax(w, 100 * lstState->count()));
        m_extras->addWidget(lstState);
    }
    m_extras->addStretch(1);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(4, 4, 4, 4);
    outer->addLayout(m_body, 1);

    // Preparation: title band, the pickers at today, every state ticked.
    if (frame.titleBand)
        loadTitleBand();
    // Checking the first preset fires its toggled handler, so optDay_Click(0) runs here, and the
    // pickers are then set to Period::Today explicitly. Because the preset is now checked, a first
    // selectPeriodAndFind(0) does not fire it again.
    optDay[0]->setChecked(true);
    const Period::Interval today = Period::preset(Period::Today, Clock::now());
    dtpStart->setDateTime(today.start);
    dtpEnd->setDateTime(today.end);
}

void PeriodFrame::loadTitleBand()
{
    // A picture that is missing or unreadable leaves the band plain.
    const QString file = AppState::appFile(QStringLiteral("Image/TitleBg.gif"));
    // An absent file, or one no image reader can decode, is never set as the border image.
    if (!QFile::exists(file) || !QImageReader(file).canRead())
        return;
    // The ID selector confines the picture to the band itself; labels are QFrames too and would
    // otherwise each draw it.
    picTitle->setStyleSheet(
        QStringLiteral("QFrame#picTitle { border-image: url(\"%1\") 0 0 0 0 stretch stretch; }").arg(file));
}

void PeriodFrame::addBandButton(QPushButton *button)
{
    // The button is reparented to the band so it is deleted with it, and autoDefault is cleared so
    // it does not become the dialog's default button.
    button->setParent(picTitle);
    button->setAutoDefault(false);
    m_windowButtons->addWidget(button);
}

void PeriodFrame::prepareList(ListView *list, bool sorts)
{
    addList(list, sorts);
    // Records column 0 ascending as the starting sort and shows the matching arrow, whether or not
    // header clicks sort.
    list->setSortColumn(0, Qt::AscendingOrder);
    list->setHeaderArrow(0, QStringLiteral("Ascending"));
}

void PeriodFrame::selectPeriodAndFind(int period)
{
    // Any value outside 0 to 2 falls back to the first preset.
    if (period < 0 || period > 2)
        period = 0;
    // A preset already selected does not fire again: the pickers stay.
    if (!optDay[period]->isChecked())
        optDay[period]->setChecked(true);
    // The query runs in every case, including when the preset was already selected.
    FindData();
}

void PeriodFrame::optDay_Click(int index)
{
    const Period::Interval p = Period::preset(index, Clock::now());
    dtpStart->setDateTime(p.start);
    dtpEnd->setDateTime(p.end);
}

int PeriodFrame::selectedPeriod() const
{
    for (int i = 0; i < 3; ++i)
        if (optDay[i]->isChecked())
            return i;
    return -1;
}

QDateTime PeriodFrame::periodStart() const
{
    return dtpStart->dateTime();
}

QDateTime PeriodFrame::periodEnd() const
{
    return dtpEnd->dateTime();
}

PeriodRules::SqlCondition PeriodFrame::periodCondition(const QString &column) const
{
    return PeriodRules::periodCondition(column, periodStart(), periodEnd(), m_frame.equalityRule);
}

bool PeriodFrame::stateTicked(int item) const
{
    // Without a state list, or for an index out of range, an item counts as not ticked.
    return lstState && item >= 0 && item < lstState->count() && lstState->item(item)->checkState() == Qt::Checked;
}

void PeriodFrame::setStateTicked(int item, bool ticked)
{
    if (lstState && item >= 0 && item < lstState->count())
        lstState->item(item)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QString PeriodFrame::stateCondition() const
{
    // Bills passes three ticks and Chart two; a frame without a state list adds no condition and
    // answers an empty string.
    switch (m_frame.states) {
    case StateList::Bills:
        return PeriodRules::billStateCondition(stateTicked(0), stateTicked(1), stateTicked(2));
    case StateList::Chart:
        return PeriodRules::chartStateCondition(stateTicked(0), stateTicked(1));
    default:
        return QString();
    }
}

QLabel *PeriodFrame::addTotalBox(QHBoxLayout *bar, const QString &caption, const QString &boxName, int boxWidthTwips)
{
    // Caption and box are created without a parent; adding them to the bar reparents them to the
    // widget the bar lays out.
    auto *label = new QLabel(caption);
    bar->addWidget(label);
    auto *box = new QLabel;
    box->setObjectName(boxName);
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The width is given in twips and converted to pixels, and selectable text lets a total be
    // copied.
    box->setMinimumWidth(Twips::twipsToPixels(boxWidthTwips));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->addWidget(box);
    bar->addSpacing(8);
    return box;
}

void PeriodFrame::addColumns(ListView *list, std::initializer_list<Column> columns)
{
    // Keys are converted as Latin-1 and titles as UTF-8, so captions may hold Chinese text.
    for (const Column &c : columns)
        list->addColumnTwips(QLatin1String(c.key), QString::fromUtf8(c.title), c.twips);
}
