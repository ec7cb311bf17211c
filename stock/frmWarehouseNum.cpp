/*
 * Shows current stock by goods type. The constructor lists the types, choosing a type fills the
 * right-hand list through LoadWares, and recount rebuilds the stock of the goods on show before
 * listing them again. wholeOf rounds each stored minimum and current quantity to a whole number,
 * kept as a figure that can carry a damaged mark. The shortage is worked out from those two, and
 * the three are formatted through quantityCell. Rows carry the key "K" plus the record's ID, and
 * NewID::GetKeyID turns a row key back into the ID passed to LoadWares and recount.
 */
#include "frmWarehouseNum.h"

#include "DynamicHelp.h"
#include "ErrorTrap.h"
#include "FigureCells.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "ListExport.h"
#include "ListView.h"
#include "Money.h"
#include "NewID.h"
#include "RecordSet.h"
#include "SingleInstance.h"
#include "StockCost.h"
#include "StockDocQueries.h"
#include "StoredFigure.h"
#include "Utils.h"
#include "WareQueries.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A stored quantity as the list holds it: whole, halves to the even
// neighbour, as the list has always shown them; or damaged.
StoredFigure wholeOf(const QVariant &stored)
{
    StoredFigure figure = StoredFigure::read(stored);
    // Example: a stored 2.5 becomes 2 and 3.5 becomes 4. Only value is replaced, so a damaged
    // figure keeps its damaged mark.
    figure.value = Money::fromYuan(Utils::cLng(figure.value.toDouble()));
    return figure;
}

} // namespace

frmWarehouseNum *frmWarehouseNum::ShowMe(QWidget *parent)
{
    return SingleInstance::show<frmWarehouseNum>([parent] { return new frmWarehouseNum(parent); });
}

bool frmWarehouseNum::Add(QWidget *parent)
{
    ShowMe(parent);
    return false;
}

frmWarehouseNum::frmWarehouseNum(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWarehouseNum"));
    setWindowTitle(QStringLiteral("库存情况"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // A dialog of fixed size with a title bar and a close button only.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);

    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("picTitle"));
    band->setAutoFillBackground(true);
    band->setStyleSheet(QStringLiteral("#picTitle { background: #dfe8f6; }"));
    lblTitle = new QLabel(QStringLiteral("当前库存"), band);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(QFont(QStringLiteral("宋体"), 12));
    auto *picture = new QLabel(band);
    picture->setPixmap(FormHelpers::GetControlPicture(objectName(), QStringLiteral("picTitle"), QStringLiteral("1"))
                           .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    cmdCalc = FormParts::button(band, QStringLiteral("cmdCalc"), QStringLiteral("重算本类商品库存"));
    cmdOutExcel = FormParts::button(band, QStringLiteral("cmdOutExcel"), QStringLiteral("导出"));
    CancelButton = FormParts::button(band, QStringLiteral("CancelButton"), QStringLiteral("关闭"));
    auto *bl = new QHBoxLayout(band);
    bl->addWidget(picture);
    bl->addWidget(lblTitle);
    bl->addStretch();
    bl->addWidget(cmdCalc);
    bl->addWidget(cmdOutExcel);
    bl->addWidget(CancelButton);

    lvwWareType = new ListView(this);
    lvwWareType->setObjectName(QStringLiteral("lvwWareType"));
    lvwWareType->addColumn(QStringLiteral("wareTypeName"), QStringLiteral("分类名称"), 150);
    lvwThis = new FieldList<Column>(this);
    lvwThis->setObjectName(QStringLiteral("lvwThis"));
    lvwThis->addColumn(QStringLiteral("WareName"), QStringLiteral("商品名称"), 150);
    lvwThis->addColumn(QStringLiteral("wareTypeName"), QStringLiteral("所属分类"), 100);
    lvwThis->addColumn(QStringLiteral("minnum"), QStringLiteral("最低库存"), 80, Qt::AlignRight);
    lvwThis->addColumn(QStringLiteral("nownum"), QStringLiteral("现存量"), 80, Qt::AlignRight);
    lvwThis->addColumn(QStringLiteral("short"), QStringLiteral("应补充量"), 80, Qt::AlignRight);
    // The rows hold the whole quantities, or the damaged mark; the cells show
    // them right-aligned.
    const ListCellFormat quantity = FigureCells::cell([](Money m) { return quantityCell(m.raw() / Money::Scale); });
    // The name and type columns show their text as is; only the three quantity columns use this
    // format.
    lvwThis->showFields({{}, {}, quantity, quantity, quantity});
    for (ListView *l : std::initializer_list<ListView *>{lvwWareType, lvwThis})
        l->setHeaderArrow(0, QStringLiteral("Ascending"));

    auto *lists = new QHBoxLayout;
    lists->addWidget(lvwWareType, 1);
    lists->addWidget(lvwThis, 3);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 6);
    main->addWidget(band);
    main->addLayout(lists, 1);
    setFixedSize(760, 480);

    // Choosing a type turns the row key back into the type ID and lists that type's goods.
    connect(lvwWareType, &ListView::rowChosen, this,
            [this](int row) { LoadWares(NewID::GetKeyID(lvwWareType->itemKey(row))); });
    connect(cmdCalc, &QPushButton::clicked, this, &frmWarehouseNum::recount);
    connect(cmdOutExcel, &QPushButton::clicked, this, [this] { ListExport::ExportExcel(lvwThis); });
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);

    FormHelpers::SetFormIcon(this);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The type list is filled only after the window is laid out and placed.
    ErrorTrap::run(QString(), [this] { LoadWareTypes(); });
    DynamicHelp::ShowHelp(objectName(), QString());
}

QString frmWarehouseNum::quantityCell(qint64 whole)
{
    // The number is padded on the left to eight characters, so 42 becomes six spaces then 42. A
    // longer number is not cut.
    return QStringLiteral("%1").arg(QString::number(whole), 8);
}

void frmWarehouseNum::LoadWareTypes()
{
    lvwWareType->clearItems();
    RecordSet rs;
    ErrorTrap::runRead([&] { rs = WareQueries::wareTypes(); });
    lvwWareType->beginUpdate();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        lvwWareType->addItem(rs.text(QStringLiteral("wareTypeName")),
                             QStringLiteral("K") + rs.text(QStringLiteral("WareTypeID")));
    lvwWareType->endUpdate();
    // With no types, nothing is selected.
    if (lvwWareType->itemCount() > 0)
        lvwWareType->selectRow(0);
}

void frmWarehouseNum::LoadWares(const QString &typeID)
{
    m_typeID = typeID;
    lvwThis->clearItems();
    RecordSet rs;
    ErrorTrap::runRead([&] { rs = StockDocQueries::waresOfType(typeID); });
    lvwThis->beginUpdate();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const StoredFigure m = wholeOf(rs.value(QStringLiteral("minnum")));
        const StoredFigure c = wholeOf(rs.value(QStringLiteral("nownum")));
        // No shortage can be told from a damaged figure: it shows damaged too.
        StoredFigure shortage;
        shortage.damaged = m.damaged || c.damaged;
        // Example: minimum 10 and current 3 give a shortage of 7. Current 12 against minimum 10
        // leaves the shortage at zero, never negative.
        if (!shortage.damaged && c.value <= m.value)
            shortage.value = m.value - c.value;
        const int row = lvwThis->addRow({rs.text(QStringLiteral("WareName")), rs.text(QStringLiteral("wareTypeName")),
                                         FigureCells::value(m), FigureCells::value(c), FigureCells::value(shortage)},
                                        QStringLiteral("K") + rs.text(QStringLiteral("WareID")));
        // Only a real, nonzero shortage paints the goods name red. A row with a damaged figure
        // stays in the normal colour.
        if (!shortage.damaged && !shortage.value.isZero())
            lvwThis->setCellForeground(row, Column::Name, Qt::red);
    }
    lvwThis->endUpdate();
}

void frmWarehouseNum::recount()
{
    // The IDs come from the rows listed now, so only the goods of the shown type are recounted.
    QStringList ids;
    for (int row = 0; row < lvwThis->itemCount(); ++row)
        ids << NewID::GetKeyID(lvwThis->itemKey(row));
    // With no goods listed, the recount is skipped. If the recount fails, the list is not reloaded
    // and keeps the old figures.
    if (!ids.isEmpty()
        && !ErrorTrap::run(QStringLiteral("cmdCalc_Click"), objectName(), [&ids] { StockCost::recount(ids); }))
        return;
    // The goods are listed again for the type selected now, so the recounted stock shows.
    const int row = lvwWareType->selectedRow();
    if (row >= 0)
        LoadWares(NewID::GetKeyID(lvwWareType->itemKey(row)));
}
