/*
 * Imports goods from one sheet of an .xls workbook in two steps. ShowData reads the sheet with
 * readXlsSheet into the preview list and tags each item with its sheet row number and whether its
 * first cell was empty. doImport then walks the preview items in list order, builds a
 * WareQueries::ImportRow from their first ten texts and inserts each one, stopping at the first
 * row that throws. Import is enabled only after a preview that produced at least one row. Add
 * shows the dialog modally and returns m_result, which doImport sets when rows were stored or
 * nothing failed.
 */
#include "frmDataImport.h"
#include "DbError.h"
#include "Failure.h"
#include "FormParts.h"
#include "WaitCursor.h"

#include "AppState.h"
#include "Clock.h"
#include "Dialogs.h"
#include "ErrorText.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "ListView.h"
#include "NotedFailures.h"
#include "OperationLog.h"
#include "WareQueries.h"
#include "XlsSheet.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString LogModule = QStringLiteral("营业设置");
const QString LogAction = QStringLiteral("商品及服务");

} // namespace

// The ten expected columns, in order. They name the preview columns and set the minimum width a
// sheet must have. doImport maps text positions 0 to 9 onto the ImportRow fields in this same
// order, so reordering this list changes what lands in each field.
const QStringList &frmDataImport::headings()
{
    static const QStringList h{QStringLiteral("商品编号"),     QStringLiteral("商品名称"),
                               QStringLiteral("计量单位"),     QStringLiteral("助记符"),
                               QStringLiteral("单价"),         QStringLiteral("所属类别名称"),
                               QStringLiteral("所属类别编号"), QStringLiteral("当前库存"),
                               QStringLiteral("最低库存"),     QStringLiteral("成本价")};
    return h;
}

frmDataImport::frmDataImport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDataImport"));
    setWindowTitle(QStringLiteral("数据导入"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    auto *hint = new QLabel(
        QStringLiteral(
            "提示：在进行数据导入前建议先备份系统数据，您可通过系统菜单中的“系统设置”－>“数据管理”进行备份操作。"),
        this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: blue;"));

    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    cmdOpenFile = new QPushButton(this);
    cmdOpenFile->setObjectName(QStringLiteral("cmdOpenFile"));
    cmdOpenFile->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdOpenFile->setAutoDefault(false);
    txtSheetName = new QLineEdit(QStringLiteral("Sheet1"), this);
    txtSheetName->setObjectName(QStringLiteral("txtSheetName"));
    cmdShowData = new QPushButton(QStringLiteral("显示数据"), this);
    cmdShowData->setObjectName(QStringLiteral("cmdShowData"));
    cmdShowData->setAutoDefault(false);
    cmdDo = new QPushButton(QStringLiteral("导入数据"), this);
    cmdDo->setObjectName(QStringLiteral("cmdDo"));
    cmdDo->setAutoDefault(false);
    // Import stays off until ShowData has filled the preview with at least one row.
    cmdDo->setEnabled(false);
    lvwThis = new ListView(this);
    lvwThis->setObjectName(QStringLiteral("lvwThis"));
    // Clicking a heading does not sort, so items stay in sheet order and doImport stores them in
    // that order.
    lvwThis->setClickSorts(false);
    lvwThis->clearSortArrows();
    for (const QString &h : headings())
        lvwThis->addColumn(h, h, 90);
    lblRowCount = new QLabel(this);
    lblRowCount->setObjectName(QStringLiteral("lblRowCount"));
    txtDoInfo = new QPlainTextEdit(this);
    txtDoInfo->setObjectName(QStringLiteral("txtDoInfo"));
    txtDoInfo->setReadOnly(true);
    txtDoInfo->setFixedHeight(110);

    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("数据来源"), this), 0, 0);
    g->addWidget(txtFileName, 0, 1);
    g->addWidget(cmdOpenFile, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("支持Excel文件格式"), this), 0, 3);
    g->addWidget(new QLabel(QStringLiteral("工作表名"), this), 1, 0);
    g->addWidget(txtSheetName, 1, 1);
    auto *cmds = new QHBoxLayout;
    cmds->addWidget(cmdShowData);
    cmds->addWidget(cmdDo);
    g->addLayout(cmds, 1, 2, 1, 2);
    g->setColumnStretch(1, 1);

    auto *previewHead = new QHBoxLayout;
    previewHead->addWidget(new QLabel(QStringLiteral("数据预览"), this));
    previewHead->addStretch();
    previewHead->addWidget(lblRowCount);

    auto *main = new QVBoxLayout(this);
    main->addWidget(hint);
    main->addLayout(g);
    main->addLayout(previewHead);
    main->addWidget(lvwThis, 1);
    main->addWidget(new QLabel(QStringLiteral("导入情况"), this));
    main->addWidget(txtDoInfo);
    // Closing needs no title bar.
    cmdClose = FormParts::button(this, QStringLiteral("cmdClose"), QStringLiteral("关闭"));
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(cmdClose);
    main->addLayout(closeRow);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 540);

    connect(cmdOpenFile, &QPushButton::clicked, this, &frmDataImport::openFile);
    connect(cmdShowData, &QPushButton::clicked, this, &frmDataImport::ShowData);
    connect(cmdDo, &QPushButton::clicked, this, &frmDataImport::doImport);
    FormHelpers::SetFormIcon(this);
}

bool frmDataImport::Add()
{
    // Reset for each showing, so Add returns true only for an import done during this showing.
    m_result = false;
    Dialogs::execModal(this);
    return m_result;
}

void frmDataImport::openFile()
{
    const QString other = AppState::appFile(QStringLiteral("Other"));
    QDir().mkpath(other); // a program folder copied without it
    // An empty box starts the file dialog in the "Other" folder; the trailing slash makes that
    // path a folder. Otherwise the dialog starts from the typed path.
    const QString start = txtFileName->text().trimmed().isEmpty() ? other + QLatin1Char('/') : txtFileName->text();
    const QString chosen = FormHelpers::SelectFile(nullptr, QStringLiteral("Excel文件(*.xls)|*.xls"), start);
    // Only a returned path that differs from the start path is written back, in native separators.
    if (chosen != start)
        txtFileName->setText(QDir::toNativeSeparators(chosen));
}

bool frmDataImport::ShowData()
{
    const QString path = txtFileName->text();
    // An empty path, or one that is not an existing file, is refused with focus on the file box
    // before the preview is touched.
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile()) {
        ErrorTrap::show(
            Failure::refusal(QStringLiteral("没找到") + path + QStringLiteral("文件，请检查此文件是否存在！"))
                .focusOn(txtFileName));
        return false;
    }
    // Clearing the list and disabling import before the read means any failed read leaves an empty
    // preview with import off, never rows from an earlier sheet.
    lvwThis->clearItems();
    cmdDo->setEnabled(false);
    const Result<XlsSheet> read = readXlsSheet(path, txtSheetName->text());
    // Only a refusal from readXlsSheet (the file is no workbook) is shown as it stands. Every
    // other read failure goes through the general message below.
    if (!read && read.failure().isRefusal()) {
        // A wrong file chosen, not a fault: said plainly.
        ErrorTrap::show(read.failure(), this);
        return false;
    }
    QString error = read ? QString() : read.failure().description();
    // A sheet narrower than the ten headings is refused. For example, eight headings gives "工作表只有
    // 8 列，需要 10 列".
    if (read && read->headings.size() < headings().size())
        error = QStringLiteral("工作表只有 %1 列，需要 %2 列").arg(read->headings.size()).arg(headings().size());
    if (!error.isEmpty()) {
        ErrorTrap::show(Failure::refusal(
            QStringLiteral(
                "显示数据过程中出错！\n错误信息： %1 (%2) in procedure cmdShowData_Click of Form frmDataImport")
                .arg(ErrorText::GeneralErrorNumber)
                .arg(error)));
        return false;
    }
    const XlsSheet &sheet = *read;
    lblRowCount->setText(QStringLiteral("共有 %1 行数据").arg(sheet.rows.size()));
    lvwThis->beginUpdate();
    for (int i = 0; i < sheet.rows.size(); ++i) {
        // Rows are as wide as the sheet's headings, which are at least ten here. Only the first
        // ten cells are shown, so extra columns are dropped.
        const int item = lvwThis->addItem(sheet.rows.at(i).mid(0, headings().size()));
        // The preview shows an empty numeric key as "0"; the import must
        // know it was empty, and the sheet row that blank rows shift.
        lvwThis->setItemTag(item, QVariantList{sheet.sheetRows.at(i), sheet.emptyCells.at(i).value(0)});
    }
    lvwThis->endUpdate();
    // A sheet whose headings are fine but that has no data rows leaves import disabled.
    cmdDo->setEnabled(lvwThis->itemCount() > 0);
    return true;
}

void frmDataImport::doImport()
{
    // A long goods file takes a while.
    const WaitCursor busy;
    // Each run starts with an empty report box.
    txtDoInfo->clear();
    QString stored;
    int count = 0;
    std::exception_ptr error;
    int failedRow = -1;
    for (int row = 0; row < lvwThis->itemCount(); ++row) {
        const QStringList t = lvwThis->texts(row);
        const QVariantList tag = lvwThis->itemTag(row).toList();
        // The tag set by ShowData holds the sheet row and the empty-first-cell flag. An item
        // without a tag reads row 0 and not empty.
        const int sheetRow = tag.value(0).toInt();
        const bool keyEmpty = tag.value(1).toBool();
        WareQueries::ImportRow r{t.value(0), t.value(1), t.value(2), t.value(3), t.value(4),
                                 t.value(5), t.value(6), t.value(7), t.value(8), t.value(9)};
        if (keyEmpty)
            r.id.clear(); // shown as "0" when the key column is numeric
        try {
            WareQueries::insertImportedWare(r);
        } catch (const Failure::Raised &e) {
            // The look-up that could not be read: its box (once the import
            // is over), and the row is told as refused.
            if (DbError::isDatabase(e) && e.failure().isRead()) {
                NotedFailures::add(e);
                error = std::make_exception_ptr(
                    DbError::failed(WareQueries::ImportRefusedNumber, WareQueries::ImportUnreadText));
            } else {
                error = std::current_exception();
            }
            // The reported row is the sheet row, blank rows counted. With headings on row 1, data
            // on row 2, a blank row 3 and data on rows 4 and 5, the third data row is reported as
            // row 5.
            failedRow = sheetRow;
            break;
        } catch (...) {
            error = std::current_exception();
            failedRow = sheetRow;
            break;
        }
        // A success line is added only after the insert has returned. Rows before a failure stay
        // stored, and their lines are printed after the error block.
        stored += QStringLiteral("编号为 %1 的商品导入成功！\n").arg(r.id);
        ++count;
    }
    const QString head = QStringLiteral("成功导入了 %1 行数据\n\n").arg(count);
    const QDateTime now = Clock::now();
    const QString op = AppState::ThisOperatorName;
    // With no error every item was stored. That includes the case of no items at all, which logs
    // zero rows and still makes Add return true.
    if (!error) {
        txtDoInfo->setPlainText(head + stored);
        OperationLog::WriteLog(now, op, LogModule, LogAction, OperationLog::LogAdd, true,
                               QStringLiteral("成功导入商品数据共计 %1 条。").arg(count));
        m_result = true;
        return;
    }
    // Failure::caught turns the saved exception back into a number and a description, and the
    // description is prefixed with the sheet row.
    txtDoInfo->setPlainText(
        head
        + QStringLiteral("请检查商品编号是否已存在，金额或数字值是否正确！\n发生错误：%1\n错误描述：%2\n\n")
              .arg(Failure::caught(error).number())
              .arg(QStringLiteral("第 %1 行：").arg(failedRow) + Failure::caught(error).description())
        + stored);
    const int total = lvwThis->itemCount();
    // When nothing was stored the log row is marked as failed and m_result stays false. A partial
    // import is logged as a success with both counts, and m_result is set because rows were
    // stored.
    if (count == 0) {
        OperationLog::WriteLog(now, op, LogModule, LogAction, OperationLog::LogAdd, false,
                               QStringLiteral("准备导入商品数据共计 %1 条，未成功！").arg(total));
    } else {
        OperationLog::WriteLog(now, op, LogModule, LogAction, OperationLog::LogAdd, true,
                               QStringLiteral("准备导入商品数据共计 %1 条，实际导入 %2 条。").arg(total).arg(count));
        m_result = true;
    }
}
