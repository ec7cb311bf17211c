/*
 * Lays out the data-management window in three banded sections (backup, restore, clearing) and
 * wires each button to its handler. Both file choices go through one QFileDialog, made on first
 * use, that opens in the program's DBBackup folder; the chosen path lands in a read-only box, and
 * the backup and restore buttons read that box back. Backup and restore run under a ProgressBox
 * whose callback is handed to the database module, and a successful restore ends the program at
 * once. Clearing is handed entirely to DataClearPrompts.
 */
#include "frmSetup.h"
#include "ProgressBox.h"

#include "AppState.h"
#include "DataClearPrompts.h"
#include "DbBackup.h"
#include "DbRestore.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "Result.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Written as description|pattern and turned into the dialog's Qt name filters by
// FormHelpers::nameFiltersFrom in openDialog.
const QString FileFilter = QStringLiteral("青禾系统数据文件|*.db");

// A section's title on its coloured band.
QLabel *band(QWidget *parent, const QString &name, const QString &title)
{
    auto *label = new QLabel(title, parent);
    label->setObjectName(name);
    label->setMinimumHeight(26);
    label->setContentsMargins(8, 0, 8, 0);
    // The selector names this label's own object name, so the white text and gradient apply to
    // this band only and not to any other label in the window.
    label->setStyleSheet(QStringLiteral("QLabel#%1 { color: white; font-weight: bold;"
                                        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                                        " stop:0 #2f6f4f, stop:1 #a8d8b8); }")
                             .arg(name));
    return label;
}

QLabel *label(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit *fileBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    // Read-only, so the path can only come from the folder button's dialog; typing cannot put a
    // path there.
    box->setReadOnly(true);
    box->setMinimumWidth(300);
    return box;
}

QToolButton *chooseButton(QWidget *parent, const QString &name, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    // Taken from the parent's style, so the folder icon follows the platform's theme.
    b->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    return b;
}

} // namespace

void frmSetup::ShowMe(QWidget *parent)
{
    frmSetup w(parent);
    Dialogs::execModal(&w);
}

frmSetup::frmSetup(QWidget *parent) : QDialog(parent)
{
    FormParts::prepareDialog(this, QStringLiteral("frmSetup"), QStringLiteral("数据管理"));

    auto *root = new QVBoxLayout(this);
    root->setSpacing(8);

    // Backup.
    root->addWidget(band(this, QStringLiteral("Label2_1"), QStringLiteral("数据备份 （网络版不适用）")));
    auto *backupRow = new QHBoxLayout;
    txtBackupFileName = fileBox(this, QStringLiteral("txtBackupFileName"));
    cmdSelectBackup = chooseButton(this, QStringLiteral("cmdSelectBackup"), QStringLiteral("选择备份的目标文件"));
    cmdBackup = FormParts::button(this, QStringLiteral("cmdBackup"), QStringLiteral("备份"));
    backupRow->addWidget(label(this, QStringLiteral("Label1_2"), QStringLiteral("备份数据:")));
    backupRow->addWidget(txtBackupFileName, 1);
    backupRow->addWidget(cmdSelectBackup);
    backupRow->addWidget(cmdBackup);
    root->addLayout(backupRow);

    // The warning before the two that cannot be undone.
    auto *warnRow = new QHBoxLayout;
    auto *warnPicture = new QLabel(this);
    warnPicture->setObjectName(QStringLiteral("imgWarning"));
    warnPicture->setPixmap(style()->standardPixmap(QStyle::SP_MessageBoxWarning));
    auto *warn = label(this, QStringLiteral("Label1_4"), QStringLiteral("注意： 进行以下操作前请先“备份”数据。"));
    warn->setStyleSheet(QStringLiteral("font-size: 13pt; font-weight: bold;"));
    warnRow->addWidget(warnPicture);
    warnRow->addWidget(warn, 1);
    root->addLayout(warnRow);

    // Restore.
    root->addWidget(band(this, QStringLiteral("Label2_2"), QStringLiteral("数据恢复 （网络版不适用）")));
    root->addWidget(label(this, QStringLiteral("Label3"), QStringLiteral("恢复数据会清除系统当前所有的数据")));
    auto *resumeRow = new QHBoxLayout;
    txtResumeFileName = fileBox(this, QStringLiteral("txtResumeFileName"));
    cmdSelectResume = chooseButton(this, QStringLiteral("cmdSelectResume"), QStringLiteral("选择要恢复的文件"));
    cmdResume = FormParts::button(this, QStringLiteral("cmdResume"), QStringLiteral("恢复"));
    resumeRow->addWidget(label(this, QStringLiteral("Label1_3"), QStringLiteral("恢复数据:")));
    resumeRow->addWidget(txtResumeFileName, 1);
    resumeRow->addWidget(cmdSelectResume);
    resumeRow->addWidget(cmdResume);
    root->addLayout(resumeRow);

    // Clearing.
    root->addWidget(band(this, QStringLiteral("Label2_0"), QStringLiteral("数据清理")));
    auto *clearRow = new QHBoxLayout;
    cmdClearBusinessData = FormParts::button(this, QStringLiteral("cmdClearBusinessData"), QStringLiteral("清空"));
    clearRow->addWidget(label(this, QStringLiteral("Label1_1"), QStringLiteral("消除所有顾客消费、外卖、进货等数据")),
                        1);
    clearRow->addWidget(cmdClearBusinessData);
    root->addLayout(clearRow);
    // Closing needs no title bar.
    cmdClose = FormParts::button(this, QStringLiteral("cmdClose"), QStringLiteral("关闭"));
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(cmdClose);
    root->addLayout(closeRow);

    connect(cmdSelectBackup, &QToolButton::clicked, this, &frmSetup::cmdSelectBackup_Click);
    connect(cmdSelectResume, &QToolButton::clicked, this, &frmSetup::cmdSelectResume_Click);
    connect(cmdBackup, &QPushButton::clicked, this, &frmSetup::cmdBackup_Click);
    connect(cmdResume, &QPushButton::clicked, this, &frmSetup::cmdResume_Click);
    connect(cmdClearBusinessData, &QPushButton::clicked, this, &frmSetup::cmdClearBusinessData_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // Called last, once every row is in the layout, so the fixed size fits all three sections and
    // the close row.
    setFixedSize(sizeHint());
}

namespace {

// Runs the shared dialog in DBBackup; the chosen path, or "" when cancelled.
QString chooseFile(QFileDialog *dialog, QFileDialog::AcceptMode mode)
{
    // mkpath also succeeds when the folder already exists, so setDirectory always has the DBBackup
    // folder to open.
    const QString folder = AppState::appFile(QStringLiteral("DBBackup"));
    QDir().mkpath(folder);
    // Set on every call because one dialog serves both choices and would otherwise keep the
    // previous choice's mode and overwrite option.
    dialog->setAcceptMode(mode);
    // Saving accepts a new file name; opening accepts only an existing file, so a restore path
    // always named a file that existed when it was chosen.
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A backup target that exists is replaced, as the button's purpose says.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, mode == QFileDialog::AcceptSave);
    dialog->setDirectory(folder);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return QString();
    const QStringList files = dialog->selectedFiles();
    // An accepted dialog with no selection also yields "", which the callers treat as a cancel;
    // native separators make the path read as the platform writes it.
    return files.isEmpty() ? QString() : QDir::toNativeSeparators(files.first());
}

} // namespace

// One dialog for both choices; a plain Qt dialog, so tests can answer it.
// Made at the first choice: a file dialog writes its history into
// ~/.config/QtProject.conf when it goes, also when it was never opened.
QFileDialog *frmSetup::openDialog()
{
    // Parented to the window, so it is deleted with it; later calls reuse the same dialog, and its
    // last folder and filter stay for the next choice.
    if (!dlgOpen) {
        dlgOpen = new QFileDialog(this);
        dlgOpen->setObjectName(QStringLiteral("dlgOpen"));
        Dialogs::prepareFileDialog(dlgOpen);
        // In save mode a name typed without an extension gets .db appended.
        dlgOpen->setDefaultSuffix(QStringLiteral("db"));
        dlgOpen->setNameFilters(FormHelpers::nameFiltersFrom(FileFilter));
    }
    return dlgOpen;
}

void frmSetup::cmdSelectBackup_Click()
{
    // A cancelled choice leaves the box as it was.
    const QString file = chooseFile(openDialog(), QFileDialog::AcceptSave);
    if (!file.isEmpty())
        txtBackupFileName->setText(file);
}

void frmSetup::cmdSelectResume_Click()
{
    const QString file = chooseFile(openDialog(), QFileDialog::AcceptOpen);
    if (!file.isEmpty())
        txtResumeFileName->setText(file);
}

void frmSetup::cmdBackup_Click()
{
    const QString file = txtBackupFileName->text();
    // A blank or all-space path does nothing, with no message.
    if (file.trimmed().isEmpty())
        return;
    Result<void> backup;
    {
        ProgressBox progress(this, QStringLiteral("正在备份数据，请稍候……"));
        backup = DbBackup::BackupDB(file, progress.callback());
    }
    if (backup)
        Dialogs::information(QStringLiteral("备份数据成功！"));
    else
        ErrorTrap::show(backup.failure(), this);
}

void frmSetup::cmdResume_Click()
{
    const QString file = txtResumeFileName->text();
    if (file.trimmed().isEmpty())
        return;
    // Cancel is the default button, so pressing Enter alone never starts the restore.
    if (Dialogs::message(QMessageBox::Warning, QStringLiteral("恢复数据将会消除系统当前所有的数据，您确认要这样作吗？"),
                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    // The file is checked first; a refused or failed restore leaves the
    // database as it was, and the window stays.
    QString notes;
    Result<void> restore;
    {
        ProgressBox progress(this, QStringLiteral("正在恢复数据，请稍候……"));
        restore = DbRestore::RestoreDB(file, &notes, progress.callback());
    }
    if (!restore) {
        // On failure the window stays open with both paths still filled in, so the restore can be
        // tried again.
        ErrorTrap::show(restore.failure(), this);
        return;
    }
    // How the version was read and what of the file stayed out (a console
    // index, a trigger) go on lines of their own.
    Dialogs::information(QStringLiteral("恢复数据成功！系统将自动退出，退出后请您重新登陆系统！")
                         + (notes.isEmpty() ? QString() : QLatin1Char('\n') + notes));
    // At once: no exit question, no settings written, no backup at exit.
    AppState::endProgram(0);
}

void frmSetup::cmdClearBusinessData_Click()
{
    // The window asks nothing itself; every prompt and the clearing come from DataClearPrompts,
    // and the window stays open afterwards.
    DataClearPrompts::ClearSystemData(false);
}
