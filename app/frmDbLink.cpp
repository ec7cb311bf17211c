/*
 * A modal dialog where the user names the database file the program opens. The box starts with
 * DbLinkComponent::configuredFile for the program folder, and Browse can fill it from a file
 * dialog. OK hands the trimmed text to DbLinkComponent::saveConfiguredFile and closes as accepted
 * only when that save succeeds; Cancel rejects. ShowMe runs the dialog and reports whether it was
 * accepted, which means a value was saved.
 */
#include "frmDbLink.h"

#include "DbLinkComponent.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormParts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool frmDbLink::ShowMe(const QString &programFolder)
{
    // The dialog lives on the stack and is destroyed when ShowMe returns; Accepted can only come
    // from save(), so true means config.ini was written.
    frmDbLink dialog(programFolder);
    return Dialogs::execModal(&dialog) == QDialog::Accepted;
}

frmDbLink::frmDbLink(const QString &programFolder, QWidget *parent) : QDialog(parent), m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("frmDbLink"));
    setWindowTitle(QStringLiteral("数据连接"));

    auto *label = new QLabel(
        QStringLiteral("数据库文件(空为默认 %1):").arg(QDir::toNativeSeparators(QStringLiteral("Data/dat.db"))), this);
    label->setObjectName(QStringLiteral("lblFile"));
    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setMinimumWidth(320);
    txtFile->setText(DbLinkComponent::configuredFile(programFolder));
    cmdBrowse = new QPushButton(QStringLiteral("浏览..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    // Enter presses a focused button; from the file box it saves.
    const FormParts::OkCancel okCancel = FormParts::okCancelRow(this, FormParts::EnterKey::FocusedButton,
                                                                QStringLiteral("cmdOK"), QStringLiteral("cmdCancel"));
    cmdOK = okCancel.ok;
    cmdOK->setDefault(true);
    cmdCancel = okCancel.cancel;

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(txtFile, 1);
    fileRow->addWidget(cmdBrowse);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(fileRow);
    layout->addLayout(okCancel.row);

    connect(cmdBrowse, &QPushButton::clicked, this, &frmDbLink::browse);
    connect(cmdOK, &QPushButton::clicked, this, &frmDbLink::save);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmDbLink::browse()
{
    QFileDialog dialog(this, QStringLiteral("选择数据库文件"));
    dialog.setObjectName(QStringLiteral("dlgDbFile"));
    Dialogs::prepareFileDialog(&dialog);
    // AnyFile allows a file that does not exist yet, and no overwrite question is asked because
    // choosing a file only fills the box.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("数据库文件 (*.db)"), QStringLiteral("所有文件 (*)")});
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QString current = txtFile->text().trimmed();
    // Start folder: an empty box opens <program>/Data; otherwise the typed path is resolved
    // against the program folder and its folder is used, e.g. "Data/x.db" opens "<program>/Data".
    const QString start = current.isEmpty() ? QDir(m_programFolder).filePath(QStringLiteral("Data"))
                                            : QFileInfo(QDir(m_programFolder).absoluteFilePath(current)).absolutePath();
    dialog.setDirectory(start);
    if (Dialogs::execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The chosen path is absolute and is shown with native separators, so it no longer depends on
    // the program folder.
    txtFile->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

void frmDbLink::save()
{
    const QString value = txtFile->text().trimmed();
    // On failure the dialog stays open with the typed value, so the user can retry or cancel.
    if (!DbLinkComponent::saveConfiguredFile(m_programFolder, value)) {
        ErrorTrap::show(Failure::refusal(QStringLiteral("无法保存数据连接设置，请检查文件 config.ini 是否可以写入！"),
                                         Failure::Icon::Critical),
                        this);
        return;
    }
    accept();
}
