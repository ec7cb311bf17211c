#include "frmUpdate.h"

#include "DbConsole.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "Failure.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "Result.h"
#include "RightCheck.h"
#include "Rights.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

const QString Note = QStringLiteral("提示: 操作前请先备份系统数据");

QLabel *redNote(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(Note, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: #d00000; font-weight: bold;"));
    return label;
}

// Only blanks count as the spaces removed around the text; line breaks and
// tabs stay part of the statements.
QString trimSpaces(const QString &text)
{
    int from = 0;
    int to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

} // namespace

void frmUpdate::ShowMe(QWidget *parent)
{
    // The console runs any statement: checked here too, whoever calls.
    if (!RightCheck::CheckPuissance(Rights::DatabaseConsole))
        return;
    frmUpdate w(parent);
    Dialogs::execModal(&w);
}

frmUpdate::frmUpdate(QWidget *parent) : QDialog(parent)
{
    FormParts::prepareDialog(this, QStringLiteral("frmUpdate"), QStringLiteral("青禾数据管理"));

    auto *root = new QVBoxLayout(this);
    auto *versionRow = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("数据库当前版本:"), this);
    caption->setObjectName(QStringLiteral("Label2_0"));
    lblNow = new QLabel(this);
    lblNow->setObjectName(QStringLiteral("lblNow"));
    lblNow->setTextInteractionFlags(Qt::TextSelectableByMouse);
    versionRow->addWidget(caption);
    versionRow->addWidget(lblNow, 1);
    root->addLayout(versionRow);

    auto *Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setStyleSheet(
        QStringLiteral("QFrame#Shape1 { background: #fff4cc; border: 1px solid #e0b040; border-radius: 8px; }"));
    auto *shapeRow = new QHBoxLayout(Shape1);
    shapeRow->setContentsMargins(10, 6, 10, 6);
    shapeRow->addWidget(redNote(Shape1, QStringLiteral("Label1")));
    root->addWidget(Shape1);

    txtSQL = new QPlainTextEdit(this);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    txtSQL->setTabChangesFocus(false);
    txtSQL->setMinimumSize(520, 260);
    root->addWidget(txtSQL, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(redNote(this, QStringLiteral("Label3")));
    buttons->addStretch(1);
    cmdSQL = FormParts::button(this, QStringLiteral("cmdSQL"), QStringLiteral("执行"));
    cmdCancel = FormParts::button(this, QStringLiteral("cmdCancel"), QStringLiteral("关闭"));
    // Shown only while a run goes on: a runaway statement holds the write
    // lock every other station waits for.
    cmdStop = FormParts::button(this, QStringLiteral("cmdStop"), QStringLiteral("停止执行"));
    cmdStop->setVisible(false);
    buttons->addWidget(cmdStop);
    buttons->addWidget(cmdSQL);
    buttons->addWidget(cmdCancel);
    root->addLayout(buttons);

    // Esc closes the dialog by itself (reject), as 关闭 does.
    connect(cmdSQL, &QPushButton::clicked, this, &frmUpdate::cmdSQL_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmUpdate::reject);
    connect(cmdStop, &QPushButton::clicked, this, [this] {
        if (m_running)
            m_running->cancel();
    });

    // A version that cannot be read shows its box; the console still opens.
    ErrorTrap::runRead([this] { lblNow->setText(DbConsole::databaseVersion()); });
    setFixedSize(sizeHint());
}

void frmUpdate::reject()
{
    if (m_running) {
        m_running->cancel();
        return;
    }
    QDialog::reject();
}

void frmUpdate::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        m_running->cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmUpdate::cmdSQL_Click()
{
    if (m_running)
        return;
    const QString text = trimSpaces(txtSQL->toPlainText());
    if (text.isEmpty())
        return;
    const QStringList parts = DbConsole::splitParts(text);
    const QString refused = DbConsole::refusedWord(parts);
    if (!refused.isEmpty()) {
        ErrorTrap::show(DbConsole::statementRefused(refused), this);
        return;
    }
    // The run goes on in its own thread; the window waits here, alive, with
    // its stop button. The transaction is over when finish() returns: the
    // box never waits inside it.
    DbConsole::Runner runner(parts);
    {
        QEventLoop wait;
        connect(runner.thread(), &QThread::finished, &wait, &QEventLoop::quit);
        runner.start();
        if (!runner.isFinished()) {
            m_running = &runner;
            cmdSQL->setEnabled(false);
            cmdCancel->setEnabled(false);
            txtSQL->setReadOnly(true);
            cmdStop->setVisible(true);
            cmdStop->setFocus();
            wait.exec();
            m_running = nullptr;
            cmdStop->setVisible(false);
            txtSQL->setReadOnly(false);
            cmdCancel->setEnabled(true);
            cmdSQL->setEnabled(true);
        }
    }
    const Result<void> done = runner.finish();
    if (done) {
        Dialogs::information(QStringLiteral("执行成功！"));
        FormHelpers::SelectControl(txtSQL);
        return;
    }
    Failure failure = done.failure();
    // The console tells an error its own way: the number in its lead, the
    // description on a line of its own.
    if (failure.isError())
        failure = Failure::refusal(QStringLiteral("执行失败！ Error %1 in procedure cmdSQL_Click of Form frmUpdate\n%2")
                                       .arg(failure.number())
                                       .arg(failure.description()));
    ErrorTrap::show(failure, this);
}
