/*
 * Holds two windows. frmLog is a single-instance list of the operation log with export, a button
 * that empties the log, and a button that opens the retention dialog. frmLogSetup is a modal
 * dialog that sets whether the log keeps a number of days or a number of rows, and how many.
 * ShowMe goes through SingleInstance and reloads the list on every call. frmLogSetup reads the
 * stored setting into m_loaded when it is built, then passes that to saveLogRetention. On a
 * refusal, showChangedElsewhere shows what another station changed and updates m_loaded to it.
 */
#include "frmLog.h"

#include "AdminQueries.h"
#include "AppState.h"
#include "Clock.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FigureBoxes.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "ListView.h"
#include "OperationLog.h"
#include "RecordSet.h"
#include "RightCheck.h"
#include "Rights.h"
#include "Settings.h"
#include "SettingsQueries.h"
#include "SingleInstance.h"
#include "StoredFigure.h"
#include "Utils.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QPushButton *sideButton(QWidget *parent, const char *name, const QString &caption, const QString &tip)
{
    // Each side button gets its tooltip here.
    QPushButton *b = FormParts::button(parent, QString::fromLatin1(name), caption);
    b->setToolTip(tip);
    return b;
}

void centre(QWidget *w)
{
    // With no primary screen, the window keeps its position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - w->rect().center());
}

} // namespace

frmLog::frmLog(QWidget *parent) : ListWindowBase(parent)
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("系统操作日志"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    // The window deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    lvwThis = new ListView(this);
    lvwThis->setObjectName(QStringLiteral("lvwThis"));
    addList(lvwThis);
    cmddel = sideButton(this, "cmddel", QStringLiteral("删除"), QStringLiteral("删除日志"));
    cmdOutExcel = sideButton(this, "cmdOutExcel", QStringLiteral("导出"), QStringLiteral("导出"));
    cmdSetup = sideButton(this, "cmdSetup", QStringLiteral("设置"), QStringLiteral("日志设置"));
    cmdClose = sideButton(this, "cmdClose", QStringLiteral("关闭"), QStringLiteral("关闭窗口"));
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {cmddel, cmdOutExcel, cmdSetup})
        side->addWidget(b);
    side->addStretch(1);
    side->addWidget(cmdClose);
    auto *root = new QHBoxLayout(this);
    root->addWidget(lvwThis, 1);
    root->addLayout(side);
    addExportMenu(cmdOutExcel, QStringLiteral("导出为文本文件"), QStringLiteral("导出为Excel文件"), false);
    connect(cmddel, &QPushButton::clicked, this, &frmLog::deleteAll);
    connect(cmdSetup, &QPushButton::clicked, this, [this] {
        // The same right as the start page's word for the retention.
        if (RightCheck::CheckPuissance(Rights::LogRetention))
            frmLogSetup::Edit(this);
    });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Icon and header setup run under ErrorTrap::run with the name Init.
    ErrorTrap::run(QStringLiteral("Init"), objectName(), [this] {
        FormHelpers::SetFormIcon(this);
        lvwThis->setHeaderArrow(0, QStringLiteral("Ascending"));
    });
    // The resize must come first, because centre uses the window's current rect.
    resize(860, 480);
    centre(this);
}

frmLog *frmLog::ShowMe(QWidget *parent)
{
    frmLog *w = SingleInstance::show<frmLog>([parent] { return new frmLog(parent); });
    // The list loads only when a window was returned, and it reloads even when the window was
    // already open.
    if (w)
        w->LoadList();
    return w;
}

void frmLog::LoadList()
{
    // The list is cleared first, so a failed read leaves it empty instead of stale.
    lvwThis->clearItems();
    RecordSet rs;
    if (ErrorTrap::runRead([&] { rs = AdminQueries::logRows(); }))
        fillList(lvwThis, rs, true);
}

void frmLog::deleteAll()
{
    // The right is checked before the warning; the warning defaults to Cancel.
    if (!RightCheck::CheckPuissance(Rights::DeleteWholeLog))
        return;
    if (Dialogs::message(QMessageBox::Warning, QStringLiteral("系统操作日志删除后将不能恢复，您确认要删除吗？"),
                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    qint64 n = 0;
    // A failed delete keeps every row and says so; no count, no log row.
    if (!ErrorTrap::run(QStringLiteral("cmddel_Click"), objectName(), [&n] { n = AdminQueries::deleteAllLog(); }))
        return;
    Dialogs::information(QStringLiteral("共删除") + QString::number(n) + QStringLiteral("条系统日志！"));
    // The entry is written after the delete, so it survives the emptying.
    OperationLog::WriteLog(Clock::now(), AppState::ThisOperatorName, QStringLiteral("系统设置"),
                           QStringLiteral("操作日志"), 3, true, QString());
    // The list reloads to show what is left.
    LoadList();
}

// ---- Retention --------------------------------------------------------------

frmLogSetup::frmLogSetup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogSetup"));
    setWindowTitle(QStringLiteral("设置日志"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *root = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    QRadioButton *opt[2];
    QLineEdit *box[2];
    // Index 0 is days, with a default of 30; index 1 is rows, with a default of 300. The same
    // index names the radio button and its box.
    const QString defaults[2] = {QStringLiteral("30"), QStringLiteral("300")};
    const QString units[2] = {QStringLiteral("天的日志"), QStringLiteral("条日志")};
    for (int i = 0; i < 2; ++i) {
        opt[i] = new QRadioButton(QStringLiteral("保留最近"), this);
        // These names are how findChild locates the controls later, so they must stay in step with
        // the lookups below.
        opt[i]->setObjectName(QStringLiteral("optSet_%1").arg(i));
        box[i] = FormParts::lineEdit(this, QStringLiteral("Text1_%1").arg(i));
        box[i]->setText(defaults[i]);
        box[i]->setAlignment(Qt::AlignRight);
        g->addWidget(opt[i], i, 0);
        g->addWidget(box[i], i, 1);
        g->addWidget(new QLabel(units[i], this), i, 2);
    }
    // Days are chosen until load reads the stored type.
    opt[0]->setChecked(true);
    root->addLayout(g);
    const auto [ok, cancel, buttonRow] = FormParts::okCancelRow(this, FormParts::EnterKey::Ignored);
    root->addLayout(buttonRow);
    // SaveData decides whether the dialog closes.
    connect(ok, &QPushButton::clicked, this, [this] { SaveData(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Cancel leaves m_result false, so Edit reports no change.
        m_result = false;
        reject();
    });
    // load runs under ErrorTrap, so a failed read leaves the defaults shown.
    ErrorTrap::run(QStringLiteral("Init"), objectName(), [&] {
        FormHelpers::SetFormIcon(this);
        load();
    });
}

void frmLogSetup::load()
{
    // Type 0 keeps days and type 1 keeps rows, the same indexes as the controls.
    const int type = Settings::logKeptByRows() ? 1 : 0;
    const QString stored = Settings::logSaveNumber();
    findChild<QRadioButton *>(QStringLiteral("optSet_%1").arg(type))->setChecked(true);
    showStoredNumber(type);
    // A save then writes only what was changed here; a key never stored has
    // no text shown, so its default is written.
    const QString storedType = Settings::text(Settings::Id::LogType);
    m_loaded.page = QStringLiteral("操作日志");
    // Each key holds its stored text, the text a save would write for it now, and its label. A
    // LogType never stored gets empty shown text, which makes the save write it.
    m_loaded.keys = {
        {Settings::Id::LogType,
         {storedType, storedType.isEmpty() ? QString() : Settings::flagText(type == 1), QStringLiteral("保留方式")}},
        {Settings::Id::LogSaveNumber, {stored, numberShown(type, stored), QStringLiteral("保留数")}},
    };
}

void frmLogSetup::showStoredNumber(int type)
{
    const QString stored = Settings::logSaveNumber();
    // The box is found by the type's index.
    QLineEdit *box = findChild<QLineEdit *>(QStringLiteral("Text1_%1").arg(type));
    // One stored as no number (which the exit reads as keep everything)
    // shows as damaged, not as a figure.
    const StoredFigure figure = StoredFigure::readSetting(stored);
    // A damaged figure is shown as damaged. An empty stored value keeps the default already in the
    // box. Any other value replaces the text.
    if (figure.damaged)
        FigureBoxes::showOnly(box, figure, QString());
    else if (!stored.isEmpty())
        box->setText(stored);
}

QString frmLogSetup::numberShown(int type, const QString &stored) const
{
    const QLineEdit *box = findChild<QLineEdit *>(QStringLiteral("Text1_%1").arg(type));
    double number = 0;
    // Both types accept from 1 up to their own maximum.
    const bool fits = Utils::readNumberInRange(box->text(), 1, type == 0 ? MaxKeepDays : MaxKeepRows, number)
        == Utils::RangeRead::Ok;
    // Nothing stored, or a box out of range, gives "", so the save writes a value. Stored "" with
    // the default 30 shown still gives "".
    return stored.isEmpty() || !fits ? QString() : Utils::plainNumberText(number);
}

void frmLogSetup::showChangedElsewhere()
{
    // References, so the updates below land in m_loaded itself.
    SettingsQueries::LoadedSetting &type = m_loaded.keys[Settings::Id::LogType];
    SettingsQueries::LoadedSetting &number = m_loaded.keys[Settings::Id::LogSaveNumber];
    const QString typeNow = Settings::text(Settings::Id::LogType);
    // The type is updated only when another station changed it: the radio is switched and both
    // texts are refreshed.
    if (typeNow != type.stored) {
        const bool byRows = Settings::logKeptByRows();
        findChild<QRadioButton *>(QStringLiteral("optSet_%1").arg(byRows ? 1 : 0))->setChecked(true);
        type.stored = typeNow;
        type.shown = typeNow.isEmpty() ? QString() : Settings::flagText(byRows);
    }
    // The choice is read after a possible switch, so the number goes into the box now chosen.
    const int chosen = findChild<QRadioButton *>(QStringLiteral("optSet_1"))->isChecked() ? 1 : 0;
    const QString numberNow = Settings::logSaveNumber();
    // The number is updated only when the stored text differs from what was loaded.
    if (numberNow != number.stored) {
        showStoredNumber(chosen);
        number.stored = numberNow;
        number.shown = numberShown(chosen, numberNow);
    }
}

bool frmLogSetup::Edit(QWidget *parent)
{
    frmLogSetup w(parent);
    // m_result stays false unless SaveData stored the choice.
    Dialogs::execModal(&w);
    return w.m_result;
}

bool frmLogSetup::SaveData()
{
    // The result is cleared first, so any early return reports no save.
    m_result = false;
    const int type = findChild<QRadioButton *>(QStringLiteral("optSet_1"))->isChecked() ? 1 : 0;
    QLineEdit *box = findChild<QLineEdit *>(QStringLiteral("Text1_%1").arg(type));
    // At least one day or row: fewer would empty the log at exit. The exit
    // reads the number as a whole number; keep it well inside what that
    // reading and the calendar take.
    const double most = type == 0 ? MaxKeepDays : MaxKeepRows;
    double number = 0;
    // All three outcomes are handled: only Ok goes on to save; the other two show a refusal and
    // focus the box.
    switch (Utils::readNumberInRange(box->text(), 1, most, number)) {
    case Utils::RangeRead::Ok:
        break;
    case Utils::RangeRead::NotNumber:
        ErrorTrap::show(Failure::refusal(type == 0 ? QStringLiteral("请输入日志的保留天数！")
                                                   : QStringLiteral("请输入日志的保留条数！"),
                                         Failure::Icon::Information)
                            .focusOn(box),
                        this);
        return false;
    case Utils::RangeRead::OutOfRange:
        ErrorTrap::show(Failure::refusal(type == 0 ? QStringLiteral("日志的保留天数应在1到36500天之间！")
                                                   : QStringLiteral("日志的保留条数应在1到999999999条之间！"),
                                         Failure::Icon::Information)
                            .focusOn(box),
                        this);
        return false;
    }
    Result<void> stored;
    // A refusal is handed to ErrorTrap::run as a success, so that call does not report it; stored
    // still holds the refusal for the branch below. Other failures reach run as they are.
    const bool saved = ErrorTrap::run(QStringLiteral("SaveData"), objectName(), [&] {
        stored = SettingsQueries::saveLogRetention(type == 1, Utils::plainNumberText(number), m_loaded);
        // Changed at another station since the window opened: shown below.
        return stored || stored.failure().isRefusal() ? Result<void>() : stored;
    });
    // Any other failure was already handled by ErrorTrap::run; the dialog stays open.
    if (!saved)
        return false;
    if (!stored) {
        // Changed at another station since the window opened: what changed
        // there shows as stored, the rest keeps what was chosen here.
        ErrorTrap::show(stored.failure(), this);
        ErrorTrap::run(QStringLiteral("SaveData"), objectName(), [this] { showChangedElsewhere(); });
        return false;
    }
    // Only a stored choice closes the dialog, with a true result.
    m_result = true;
    accept();
    return true;
}
