/*
 * Base dialog of the stock-in and overflow/loss windows. The constructor creates the header and
 * line boxes, the lines list and the buttons, and wires the mnemonic lookup, delete, save and
 * cancel. Subclasses lay the boxes out with headerGrid and fill the hooks: checkDocument, Store,
 * linesChanged and wareFound. appendLine stores on each list item the goods key and the exact
 * quantity, price and money. linesFromList reads these values back when SaveData calls Store.
 */
#include "StockDocWindow.h"

#include "AppState.h"
#include "Clock.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "ListView.h"
#include "Money.h"
#include "NewID.h"
#include "Utils.h"
#include "WareQueries.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

StockDocWindow::StockDocWindow(const QString &name, QWidget *parent) : QDialog(parent)
{
    // The caption is left empty here.
    FormParts::prepareDialog(this, name, QString());

    // The document date starts at today.
    dtpInTime = new QDateEdit(Clock::today(), this);
    dtpInTime->setObjectName(QStringLiteral("dtpInTime"));
    dtpInTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpInTime->setCalendarPopup(true);
    // Codes and handler are limited to 10 characters and remarks to 50; a limit of 0 leaves the
    // box at QLineEdit's default.
    txtTheCode = FormParts::lineEdit(this, "txtTheCode", 10);
    txtTheJB = FormParts::lineEdit(this, "txtTheJB", 10);
    txttheDesc = FormParts::lineEdit(this, "txttheDesc", 50);
    txtMnemonics = FormParts::lineEdit(this, "txtMnemonics", 0);
    txtWareName = FormParts::lineEdit(this, "txtWareName", 0);
    // The name, unit and price boxes are disabled because the lookup fills them, not the user.
    txtWareName->setEnabled(false);
    txtWareUnit = FormParts::lineEdit(this, "txtWareUnit", 0);
    txtWareUnit->setEnabled(false);
    txtNum = FormParts::lineEdit(this, "txtNum", 10);
    txtTheMoney = FormParts::lineEdit(this, "txtTheMoney", 10);
    txtPrice = FormParts::lineEdit(this, "txtPrice", 0);
    txtPrice->setEnabled(false);
    txtWareDesc = FormParts::lineEdit(this, "txtWareDesc", 50);

    lvwThis = new FieldList<Column>(this);
    lvwThis->setObjectName(QStringLiteral("lvwThis"));
    // Click sorting is off, so the lines stay in the order they were entered.
    lvwThis->setClickSorts(false);
    lvwThis->clearSortArrows();

    cmdAdd = FormParts::button(this, QStringLiteral("cmdAdd"), QStringLiteral("增加"));
    cmdDel = FormParts::button(this, QStringLiteral("cmdDel"), QStringLiteral("删除"));
    OKButton = FormParts::button(this, QStringLiteral("OKButton"), QStringLiteral("确定"));
    CancelButton = FormParts::button(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));

    // A new text is a new search: the item found for the old one is forgotten.
    connect(txtMnemonics, &QLineEdit::textEdited, this, [this] {
        m_wareID.clear();
        txtWareName->clear();
        txtWareUnit->clear();
    });
    // Enter in the mnemonic box looks the item up and, when it is found, moves the focus to the
    // quantity box.
    onEnter(txtMnemonics, [this] { FindWareByMnemonics(true); });
    connect(cmdDel, &QPushButton::clicked, this, &StockDocWindow::DeleteLine);
    connect(OKButton, &QPushButton::clicked, this, &StockDocWindow::SaveData);
    // Cancel only closes the window; m_result stays false.
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
}

QLabel *StockDocWindow::label(const QString &text)
{
    return new QLabel(text, this);
}

QGridLayout *StockDocWindow::headerGrid(const QString &dateLabel, const QString &descLabel)
{
    // The first three cells go on row 0 and the last three on row 2, in column pairs (i % 3) * 2
    // and that plus 1. Example: i = 4, the goods name, puts its label in column 2 and its box in
    // column 3 of row 2.
    auto *g = new QGridLayout;
    const QList<std::pair<QString, QWidget *>> cells = {{dateLabel, dtpInTime},
                                                        {QStringLiteral("单据编号"), txtTheCode},
                                                        {QStringLiteral("经办人"), txtTheJB},
                                                        {QStringLiteral("助记符"), txtMnemonics},
                                                        {QStringLiteral("商品名称"), txtWareName},
                                                        {QStringLiteral("商品单位"), txtWareUnit}};
    for (int i = 0; i < cells.size(); ++i) {
        const int row = i < 3 ? 0 : 2;
        g->addWidget(label(cells.at(i).first), row, (i % 3) * 2);
        g->addWidget(cells.at(i).second, row, (i % 3) * 2 + 1);
    }
    // The remarks take row 1, with the box spanning columns 1 to 5.
    g->addWidget(label(descLabel), 1, 0);
    g->addWidget(txttheDesc, 1, 1, 1, 5);
    // Only the box columns stretch, so the labels keep their width.
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    return g;
}

void StockDocWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter moves between the boxes (each window wires that); it never
    // reaches a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

bool StockDocWindow::FindWareByMnemonics(bool moveOn)
{
    // A call made while a lookup is running returns false at once. Every return below resets the
    // flag.
    if (m_lookingUp)
        return false;
    m_lookingUp = true;
    WareQueries::WareLookup w;
    bool found = false;
    // A read that fails leaves found false, so it is handled like an item that was not found.
    ErrorTrap::runRead([&] { found = WareQueries::FindWareByMnemonics(txtMnemonics->text(), &w); });
    // A found item whose price is damaged is treated as not found, and the box reports the damaged
    // price.
    if (found && w.priceDamaged) {
        // No line is priced from a figure stored as no number.
        m_wareID.clear();
        txtWareName->clear();
        txtWareUnit->clear();
        ErrorTrap::show(
            Failure::damagedFigure(QStringLiteral("商品 %1（%2）").arg(w.id, w.name), QStringLiteral("单价"))
                .focusOn(txtMnemonics),
            this);
        m_lookingUp = false;
        return false;
    }
    if (!found) {
        m_wareID.clear();
        txtWareName->clear();
        txtWareUnit->clear();
        ErrorTrap::show(Failure::refusal(QStringLiteral("没找到您输入的商品或服务，请检查输入是否正确！"),
                                         Failure::Icon::Information)
                            .focusOn(txtMnemonics),
                        this);
    } else {
        m_wareID = w.id;
        txtWareName->setText(w.name);
        txtWareUnit->setText(w.unit);
        // m_wareID is set before wareFound, so the hook already sees the new item.
        wareFound(w.price);
        if (moveOn)
            txtNum->setFocus();
    }
    m_lookingUp = false;
    return found;
}

void StockDocWindow::clearLineBoxes()
{
    // The disabled boxes filled by the lookup are cleared too.
    for (QLineEdit *e : {txtMnemonics, txtNum, txtTheMoney, txtPrice, txtWareDesc, txtWareName, txtWareUnit})
        e->clear();
    m_wareID.clear();
}

int StockDocWindow::appendLine(const QStringList &texts, Quantity num, Money price, Money money)
{
    // The key is "k" plus a new ID, and linesFromList turns it back into the line's id. The tag
    // takes m_wareID as it stands, so the item must be looked up before the line is appended.
    const int row = lvwThis->addItem(texts, QStringLiteral("k") + NewID::GetNewID());
    lvwThis->setItemTag(row, m_wareID);
    lvwThis->setValue(row, Column::Num, QVariant::fromValue(num));
    lvwThis->setValue(row, Column::Price, QVariant::fromValue(price));
    lvwThis->setValue(row, Column::Money, QVariant::fromValue(money));
    return row;
}

void StockDocWindow::DeleteLine()
{
    const int row = lvwThis->selectedRow();
    if (row < 0)
        return;
    lvwThis->removeItem(row);
    // linesChanged runs only when a line was actually removed.
    linesChanged();
}

StockDocQueries::Header StockDocWindow::headerFromBoxes() const
{
    StockDocQueries::Header h;
    h.date = dtpInTime->date();
    h.code = txtTheCode->text();
    h.handler = txtTheJB->text();
    h.desc = txttheDesc->text();
    // The creator is the operator logged into the application.
    h.createName = AppState::ThisOperatorName;
    return h;
}

QVector<StockDocQueries::Line> StockDocWindow::linesFromList() const
{
    QVector<StockDocQueries::Line> lines;
    for (int row = 0; row < lvwThis->itemCount(); ++row) {
        StockDocQueries::Line l;
        l.id = NewID::GetKeyID(lvwThis->itemKey(row));
        // The goods key is the one stored by appendLine, not the current lookup.
        l.wareID = lvwThis->itemTag(row).toString();
        l.num = lvwThis->value(row, Column::Num).value<Quantity>();
        l.price = lvwThis->value(row, Column::Price).value<Money>();
        l.money = lvwThis->value(row, Column::Money).value<Money>();
        l.desc = lvwThis->text(row, Column::Desc);
        lines << l;
    }
    return lines;
}

bool StockDocWindow::SaveData()
{
    // The result is reset first, so a refused or failed save reports false.
    m_result = false;
    if (!checkDocument())
        return false;
    // The header and lines are read from the boxes and the list at the moment of the save.
    const Result<void> stored = attempt([&] { return Store(headerFromBoxes(), linesFromList()); });
    if (!stored) {
        // The transaction is over: the lines stay for another try.
        ErrorTrap::show(stored.failure().inContext(), this);
        return false;
    }
    m_result = true;
    // The window closes only after a successful store, with m_result already set.
    close();
    return true;
}
