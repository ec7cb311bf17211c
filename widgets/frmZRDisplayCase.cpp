/*
 * Edits which columns of a configured list show, in what order and how wide, working on the rows
 * held in lvwThis. LoadData reads the key's rows and fills the list, keeping each width both as
 * shown text and as a numeric value. The buttons and txtWidth then change only the selected row.
 * On OK every row's numeric width is checked first; then SaveData builds one row per item in the
 * list's current order, stores them under m_key and sets m_saved. LoadData must run before the
 * dialog is shown, which ShowMe does.
 */
#include "frmZRDisplayCase.h"

#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormControl.h"
#include "FormHelpers.h"
#include "ListView.h"
#include "Money.h"
#include "Utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

frmZRDisplayCase::frmZRDisplayCase(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmZRDisplayCase"));
    setWindowTitle(QStringLiteral("显示栏目"));
    setModal(true);

    // The width and show-value columns get zero width, but their cells still carry the data that
    // showSelectedWidth, widthEdited and SaveData read and write.
    lvwThis = new FieldList<Column>(this);
    lvwThis->setObjectName(QStringLiteral("lvwThis"));
    lvwThis->setCheckBoxes(true);
    lvwThis->setClickSorts(false);
    lvwThis->clearSortArrows();
    lvwThis->addColumnTwips(QStringLiteral("title"), QStringLiteral("显示名称"), 2800);
    lvwThis->addColumn(QStringLiteral("width"), QStringLiteral("显示宽度"), 0);
    lvwThis->addColumnTwips(QStringLiteral("order"), QStringLiteral("显示次序"), 1100);
    lvwThis->addColumn(QStringLiteral("showvalue"), QStringLiteral("显示值"), 0);

    cmdShow = new QPushButton(QStringLiteral("显示"), this);
    cmdShow->setObjectName(QStringLiteral("cmdShow"));
    cmdHide = new QPushButton(QStringLiteral("隐藏"), this);
    cmdHide->setObjectName(QStringLiteral("cmdHide"));
    cmdUp = new QPushButton(QStringLiteral("上移"), this);
    cmdUp->setObjectName(QStringLiteral("cmdUp"));
    cmdDown = new QPushButton(QStringLiteral("下移"), this);
    cmdDown->setObjectName(QStringLiteral("cmdDown"));
    lblWidth = new QLabel(QStringLiteral("选定栏目的宽度设定为:"), this);
    lblWidth->setObjectName(QStringLiteral("lblWidth"));
    txtWidth = new QLineEdit(this);
    txtWidth->setObjectName(QStringLiteral("txtWidth"));
    lblWidth->setBuddy(txtWidth);
    OKButton = new QPushButton(QStringLiteral("确定"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdShow);
    buttons->addWidget(cmdHide);
    buttons->addSpacing(12);
    buttons->addWidget(cmdUp);
    buttons->addWidget(cmdDown);
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto *widthRow = new QHBoxLayout;
    widthRow->addWidget(lblWidth);
    widthRow->addWidget(txtWidth, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(lvwThis, 1);
    left->addLayout(widthRow);

    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(buttons);

    // At 96 DPI the 4400 twips become 293 pixels, so the dialog is fixed at 413 by 360.
    resize(Twips::twipsToPixels(2800 + 1100 + 500) + 120, 360);
    setFixedSize(size());

    // Selecting a row copies its width text into txtWidth, and typing there writes back into the
    // selected row, so the edit box always follows the selection.
    connect(lvwThis, &ListView::selectedRowChanged, this, [this](int) { showSelectedWidth(); });
    connect(txtWidth, &QLineEdit::textChanged, this, &frmZRDisplayCase::widthEdited);
    connect(cmdShow, &QPushButton::clicked, this, [this] { setSelectedShown(true); });
    connect(cmdHide, &QPushButton::clicked, this, [this] { setSelectedShown(false); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(OKButton, &QPushButton::clicked, this, &frmZRDisplayCase::okClicked);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    FormHelpers::SetFormIcon(this);
}

// Pads 0 to 9 to two digits: 7 gives "07", 12 gives "12", and -3 stays "-3".
QString frmZRDisplayCase::orderText(int order)
{
    return order < 10 && order >= 0 ? QStringLiteral("0%1").arg(order) : QString::number(order);
}

void frmZRDisplayCase::LoadData(const QString &key)
{
    // Resets m_saved for the new key; rows starts empty, so a read that yields nothing leaves the
    // list cleared.
    m_key = key;
    m_saved = false;
    QVector<FormControl::FormControlRow> rows;
    ErrorTrap::runRead([&] { rows = FormControl::readFormControl(key); });
    lvwThis->clearItems();
    for (const FormControl::FormControlRow &row : rows) {
        const int r = lvwThis->addItem(QStringList{row.colTitle,
                                                   FormControl::plainNumberText(Money::fromDouble(row.colWidth)),
                                                   orderText(row.colOrder), row.showValue},
                                       row.colName);
        // The save reads the width kept as a number, never its text.
        lvwThis->setValue(r, Column::Width, row.colWidth);
        // Ticked exactly when the list shows the column.
        lvwThis->setChecked(r, row.shown());
    }
    // Selecting the first row puts its width in txtWidth; with no rows, showSelectedWidth returns
    // early and txtWidth keeps its text.
    if (lvwThis->itemCount() > 0)
        lvwThis->selectRow(0);
    showSelectedWidth();
}

void frmZRDisplayCase::ShowMe(const QString &key)
{
    LoadData(key);
    Dialogs::execModal(this);
}

void frmZRDisplayCase::editColumns(const QString &key, QWidget *parent)
{
    // The editor lives on the stack and is destroyed as soon as the modal run inside ShowMe
    // returns.
    frmZRDisplayCase editor(parent);
    editor.ShowMe(key);
}

void frmZRDisplayCase::showSelectedWidth()
{
    const int row = lvwThis->selectedRow();
    if (row < 0)
        return;
    const QString width = lvwThis->text(row, Column::Width);
    // Only a differing text is written, since writing fires textChanged, which sends widthEdited
    // back into the same row.
    if (txtWidth->text() != width)
        txtWidth->setText(width);
}

namespace {

// The widest column a list takes, in twips (about 70 inches): wider is a
// typing slip, and far wider would not fit the screen's pixel count.
constexpr double MaxWidthTwips = 99999;

// NaN marks a misgrouped entry and fails here, as do infinities and magnitudes above 99999; a
// negative width such as -50 passes.
bool widthFits(double twips)
{
    return std::isfinite(twips) && std::fabs(twips) <= MaxWidthTwips;
}

} // namespace

void frmZRDisplayCase::widthEdited(const QString &text)
{
    const int row = lvwThis->selectedRow();
    if (row < 0)
        return;
    // A width past the widest, or "1,5", stays as typed, for the save to refuse.
    const double twips = Utils::isMisgrouped(text) ? std::nan("") : Utils::val(text);
    // SaveData checks and stores this numeric value, not the text: "250" gives 250 in both, while
    // an unfitting entry keeps its typed text beside a value that fails.
    lvwThis->setValue(row, Column::Width, twips);
    lvwThis->setText(row, Column::Width,
                     widthFits(twips) ? FormControl::plainNumberText(Money::fromDouble(twips)) : text);
}

void frmZRDisplayCase::setSelectedShown(bool shown)
{
    // The tick is what SaveData turns into isShow, "Y" or "N".
    const int row = lvwThis->selectedRow();
    if (row >= 0)
        lvwThis->setChecked(row, shown);
}

void frmZRDisplayCase::moveSelected(int step)
{
    const int row = lvwThis->selectedRow();
    const int other = row + step;
    // The top row moving up or the bottom row moving down does nothing.
    if (row < 0 || other < 0 || other >= lvwThis->itemCount())
        return;
    // The order texts trade places with the rows, so the order column keeps
    // reading 01, 02, 03 ... from the top.
    const QString mine = lvwThis->text(row, Column::Order);
    lvwThis->setText(row, Column::Order, lvwThis->text(other, Column::Order));
    lvwThis->setText(other, Column::Order, mine);
    lvwThis->moveItem(row, other);
    // The selection follows the moved row, so repeated clicks keep moving the same column.
    lvwThis->selectRow(other);
}

bool frmZRDisplayCase::SaveData()
{
    // Every row is checked before any is built, so one bad width stops the whole save; the first
    // such row is selected, which loads its text into txtWidth, where the box then puts focus.
    for (int r = 0; r < lvwThis->itemCount(); ++r) {
        if (widthFits(lvwThis->value(r, Column::Width).toDouble()))
            continue;
        lvwThis->selectRow(r);
        // A misgrouped text gets the numbers-only message; any other failing value gets the range
        // message.
        ErrorTrap::show(Failure::refusal(Utils::isMisgrouped(lvwThis->text(r, Column::Width))
                                             ? QStringLiteral("栏目宽度只能输入数字！")
                                             : QStringLiteral("栏目宽度超出范围，最多99999！"),
                                         Failure::Icon::Information)
                            .focusOn(txtWidth),
                        this);
        return false;
    }
    QVector<FormControl::FormControlRow> rows;
    // Rows follow the list's current order, so Up and Down moves decide the order of the saved
    // rows.
    for (int r = 0; r < lvwThis->itemCount(); ++r) {
        FormControl::FormControlRow row;
        row.colName = lvwThis->itemKey(r);
        row.colTitle = lvwThis->text(r, Column::Title);
        row.isShow = lvwThis->isChecked(r) ? QStringLiteral("Y") : QStringLiteral("N");
        row.colWidth = lvwThis->value(r, Column::Width).toDouble();
        row.displayCase = 0;
        row.showValue = lvwThis->text(r, Column::ShowValue);
        rows.append(row);
    }
    // On failure m_saved stays false and okClicked leaves the dialog open.
    if (!ErrorTrap::run(QStringLiteral("SaveData"), objectName(), [&] { FormControl::saveFormControl(m_key, rows); }))
        return false;
    m_saved = true;
    return true;
}

void frmZRDisplayCase::okClicked()
{
    // A list without rows has nothing to store.
    if (lvwThis->itemCount() == 0) {
        accept();
        return;
    }
    if (SaveData())
        accept();
}
