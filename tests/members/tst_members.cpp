/*
 * Drives the member windows through their widgets: the level editor frmMemberSetup, the level list
 * frmSetupMember, the member editor frmMember and the member list frmMemberList, plus photo
 * handling. Each test starts from a fresh ProgramDir, the fixture's levels L1 and L2 and members
 * A01 and B02, and operator ph158. MessageRecorder records message boxes (texts, icons, default
 * button) and answers them from its answers queue. ModalDriver runs a registered lambda when a
 * dialog with the given object name runs, so typing and clicking happen there while Add, Edit or
 * ShowMe blocks. Refused, concurrent and failed saves are checked to leave the tables as they
 * were.
 */
#include "AppState.h"
#include "Controls.h"
#include "DbAccess.h"
#include "ListView.h"
#include "MemberQueries.h"
#include "PhotoFile.h"
#include "RealBoxes.h"
#include "RecordSet.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmMember.h"
#include "frmMemberList.h"
#include "frmMemberSetup.h"
#include "frmSetupMember.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTest>

using namespace DbAccess;

namespace {

using TestSupport::child;
using TestSupport::click;
using TestSupport::setText;

// Same counting helper as the query tests: where is raw SQL, and an empty one counts every row.
int count(const QString &table, const QString &where = QString())
{
    return queryValue("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? "" : " WHERE " + where)).toInt();
}

QString value(const QString &sql)
{
    return queryValue(sql);
}

// The JPEG kept beside this test in the source tree. photoStates checks it starts with the JPEG
// marker before using it.
QString photoFixture()
{
    return TestSupport::sourceDir() + "/tests/members/photo.jpg";
}

// Reads the whole file. photoRefusals uses it to put the real JPEG at the front of an oversized
// file.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Levels L1 (金卡, 100 initial points) and L2 (银卡, 20); members A01 and B02.
void fixture()
{
    insertRow("MemberSetup",
              {{"SetupID", "L1"}, {"SetupName", "金卡"}, {"discount", 0.8}, {"InitValue", 100}, {"StepValue", 10}});
    insertRow("MemberSetup",
              {{"SetupID", "L2"}, {"SetupName", "银卡"}, {"discount", 0.9}, {"InitValue", 20}, {"StepValue", 2.6}});
    // A01's figures are chosen for the display checks. Balance 1234.5 lists as "￥1,235" and
    // appears as "￥1,234.50" in the delete question. Spending 88.456 lists as "88.46". Points 55
    // show as "55" in the editor.
    insertRow("Member",
              {{"MemberCode", "A01"},
               {"MemberName", "张三"},
               {"SetupID", "L1"},
               {"State", 0},
               {"MemberValue", 55},
               {"chongzhi", 1234.5},
               {"sumValue", 88.456},
               {"AddDate", "2026-01-02 00:00:00"},
               {"birthday", "1990-03-04 00:00:00"},
               {"Sex", "女"}});
    // B02 names the level "gone", which has no MemberSetup row. It is stopped (State 1) and has no
    // birthday, so the editor shows an empty level and 停用 with the birthday box unchecked.
    insertRow("Member",
              {{"MemberCode", "B02"},
               {"MemberName", "李四"},
               {"SetupID", "gone"},
               {"State", 1},
               {"AddDate", "2026-02-03 00:00:00"}});
}

} // namespace

class TestMembers : public QObject
{
    Q_OBJECT

private slots:
    // The program directory must exist before fixture writes its rows. Operator ph158 is one the
    // windows let act; buttonsWithoutRights switches to "nobody" to lose those rights. The
    // recorders are made last, and cleanup destroys them first.
    void init()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        fixture();
        AppState::ThisOperatorID = "ph158";
        AppState::ThisOperatorName = "管理员";
        m_boxes = std::make_unique<TestSupport::MessageRecorder>();
        m_modal = std::make_unique<TestSupport::ModalDriver>();
    }
    // Reverse order of init: the box and modal recorders go before the directory holding the data.
    void cleanup()
    {
        m_modal.reset();
        m_boxes.reset();
        m_dir.reset();
    }

    // ---- Level editor ------------------------------------------------------

    void levelChecks_data()
    {
        // Checks run in field order (name, initial points, points rule, discount). The first bad
        // field gives its message and takes focus, so "points before the rest" is refused on "abc"
        // although the other figures are also bad. The discount must be above 0 and at most 1.
        // Each figure is capped at 999999999. The last row shows a name with spaces, negative
        // initial points (-5) and a discount of exactly 1 are accepted.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("init");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("blank name") << "  "
                                    << "x"
                                    << "x"
                                    << "x"
                                    << "请输入分类名称！"
                                    << "txtSetupName";
        QTest::newRow("points before the rest") << "a"
                                                << "abc"
                                                << "x"
                                                << "x"
                                                << "请输入初始积分！"
                                                << "txtInitValue";
        QTest::newRow("empty points rule") << "a"
                                           << "0"
                                           << ""
                                           << "x"
                                           << "请输入积分方法！"
                                           << "txtStepValue";
        QTest::newRow("discount not a number") << "a"
                                               << "0"
                                               << "0"
                                               << "9折"
                                               << "请输入折扣！"
                                               << "txtDiscount";
        const QString range = QStringLiteral("折扣比率必须大于0且不大于1，例如9折请输入0.9，请输入正确的折扣比率！");
        QTest::newRow("discount of 0") << "a"
                                       << "0"
                                       << "0"
                                       << "0" << range << "txtDiscount";
        QTest::newRow("negative discount") << "a"
                                           << "0"
                                           << "0"
                                           << "-0.5" << range << "txtDiscount";
        // 9 typed for 9折 multiplied every bill of the level by 9.
        QTest::newRow("9 for 9折") << "a"
                                   << "0"
                                   << "0"
                                   << "9" << range << "txtDiscount";
        QTest::newRow("just above 1") << "a"
                                      << "0"
                                      << "0"
                                      << "1.01" << range << "txtDiscount";
        // Once stored as infinity and 1e20.
        QTest::newRow("points 1e400") << "a"
                                      << "1e400"
                                      << "0"
                                      << "1"
                                      << "数值超出范围，最多999999999！"
                                      << "txtInitValue";
        QTest::newRow("points rule 20 digits") << "a"
                                               << "0"
                                               << "99999999999999999999"
                                               << "1"
                                               << "数值超出范围，最多999999999！"
                                               << "txtStepValue";
        QTest::newRow("discount 1e14") << "a"
                                       << "0"
                                       << "0"
                                       << "1e14"
                                       << "数值超出范围，最多999999999！"
                                       << "txtDiscount";
        QTest::newRow("1, full price") << " 贵宾 "
                                       << "-5"
                                       << "0"
                                       << "1"
                                       << ""
                                       << "";
    }
    // A new level's dialog opens with discount 1 and initial points 0. Add returns whether a level
    // was saved. On refusal exactly one box is expected, the named box must hold focus, and
    // MemberSetup keeps only its two fixture rows.
    void levelChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, init);
        QFETCH(QString, step);
        QFETCH(QString, discount);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QString focused;
        m_modal->on("frmMemberSetup", [&](QDialog *d) {
            QCOMPARE(child<QLineEdit>(d, "txtDiscount")->text(), QString("1"));
            QCOMPARE(child<QLineEdit>(d, "txtInitValue")->text(), QString("0"));
            setText(d, "txtSetupName", name);
            setText(d, "txtInitValue", init);
            setText(d, "txtStepValue", step);
            setText(d, "txtDiscount", discount);
            click(d, "cmdOK");
            if (QWidget *f = d->focusWidget())
                focused = f->objectName();
        });
        frmMemberSetup editor;
        const bool saved = editor.Add();
        QCOMPARE(saved, message.isEmpty());
        if (saved) {
            QCOMPARE(m_boxes->texts(), QStringList());
            QCOMPARE(count("MemberSetup", "SetupName=' 贵宾 ' AND discount=1 AND InitValue=-5"), 1);
        } else {
            QCOMPARE(m_boxes->texts(), QStringList{message});
            QCOMPARE(focused, focus);
            QCOMPARE(count("MemberSetup"), 2);
        }
    }

    // L2's points rule 2.6 is shown as "3" and its discount 0.876 as "0.88", while initial points
    // 12.5 show as typed. Pressing 确定 without typing writes the shown figures back, so StepValue
    // becomes 3 and discount 0.88.
    void levelFormatsRewriteOnSave()
    {
        ExecuteSQL("UPDATE MemberSetup SET discount=0.876, InitValue=12.5 WHERE SetupID='L2'");
        m_modal->on("frmMemberSetup", [&](QDialog *d) {
            QCOMPARE(child<QLineEdit>(d, "txtStepValue")->text(), QString("3"));
            QCOMPARE(child<QLineEdit>(d, "txtDiscount")->text(), QString("0.88"));
            QCOMPARE(child<QLineEdit>(d, "txtInitValue")->text(), QString("12.5"));
            click(d, "cmdOK");
        });
        frmMemberSetup editor;
        QVERIFY(editor.Edit("L2"));
        QCOMPARE(value("SELECT StepValue FROM MemberSetup WHERE SetupID='L2'").toDouble(), 3.0);
        QCOMPARE(value("SELECT discount FROM MemberSetup WHERE SetupID='L2'").toDouble(), 0.88);
    }

    // Another station changes level 银卡 while its editor is open: a field
    // left as shown keeps the other station's value (the points rule is not
    // written back rounded over it); one changed here too is not written
    // over: nothing saved, the box says what the level holds now, the field
    // shows it, and a second 确定 saves the rest.
    void levelChangedAtAnotherStation_data()
    {
        // The statement run as another station while the editor is open.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: saved at once
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved"); // a condition on L2 after the second 确定
        // Only the name is typed here, so the other station's 0.75 is kept. The points rule is
        // written as the rounded 3 from 2.6, because the other station left it alone.
        QTest::newRow("factor changed, name typed") << "update MemberSetup set discount=0.75 where SetupID='L2'"
                                                    << "txtSetupName"
                                                    << "Silver"
                                                    << ""
                                                    << ""
                                                    << "discount=0.75 AND SetupName='Silver' AND StepValue=3";
        // The other station set the points rule to 5.5. The editor still shows the old rounded
        // value but did not change it, so 5.5 is kept rather than overwritten with 3.
        QTest::newRow("points rule changed, name typed") << "update MemberSetup set StepValue=5.5 where SetupID='L2'"
                                                         << "txtSetupName"
                                                         << "Silver"
                                                         << ""
                                                         << ""
                                                         << "StepValue=5.5 AND SetupName='Silver' AND discount=0.9";
        // Both sides changed the discount. The refusal names the level, the caption and the new
        // value, and the box then shows 0.75. The second 确定 saves 0.75, and the name stays 银卡.
        QTest::newRow("factor changed, factor typed")
            << "update MemberSetup set discount=0.75 where SetupID='L2'"
            << "txtDiscount"
            << "0.5"
            << "会员等级 银卡的“折扣比率”在本窗口打开后已被其他站点改为“0.75”，本次没有保存！请核对后再保存。"
            << "0.75"
            << "discount=0.75 AND SetupName='银卡'";
        QTest::newRow("initial points changed, typed")
            << "update MemberSetup set InitValue=30 where SetupID='L2'"
            << "txtInitValue"
            << "40"
            << "会员等级 银卡的“初始积分”在本窗口打开后已被其他站点改为“30”，本次没有保存！请核对后再保存。"
            << "30"
            << "InitValue=30";
    }
    // row quotes all four columns into one string, so stored state before and after a refusal
    // compares as a single value. clickAndType types through the keyboard into the box. After a
    // refusal the lambda presses 确定 again, which must save, because Edit is expected to return
    // true in every row.
    void levelChangedAtAnotherStation()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        const QString row = "SELECT quote(SetupName)||quote(discount)||quote(InitValue)||quote(StepValue) "
                            "FROM MemberSetup WHERE SetupID='L2'";
        QString storedBefore, storedAfterRefusal, focused, shownAfter;
        QStringList refusals;
        m_modal->on("frmMemberSetup", [&](QDialog *d) {
            QVERIFY(TestSupport::atAnotherStation({elsewhere}));
            storedBefore = value(row);
            TestSupport::clickAndType(child<QLineEdit>(d, box), typed);
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
            if (refusal.isEmpty())
                return;
            refusals = m_boxes->texts();
            storedAfterRefusal = value(row);
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            shownAfter = child<QLineEdit>(d, box)->text();
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
        });
        frmMemberSetup editor;
        QVERIFY(editor.Edit("L2"));
        if (!refusal.isEmpty()) {
            QCOMPARE(refusals, QStringList{refusal});
            QCOMPARE(storedAfterRefusal, storedBefore);
            QCOMPARE(focused, box);
            QCOMPARE(shownAfter, shown);
        } else {
            QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(m_boxes->texts().join('|')));
        }
        QVERIFY2(count("MemberSetup", "SetupID='L2' AND " + saved) == 1, qPrintable(value(row)));
    }

    // A level figure stored as no number SQLite reads shows no number but says
    // it is damaged; 确定 without a figure typed refuses, naming the level and
    // the field, and leaves the stored text; a figure typed is saved.
    void levelDamagedFigureIsNotSavedOver_data()
    {
        // Three fields times three stored texts give nine rows. The texts are a full-width digit,
        // a thousands comma and trailing letters, none of which SQLite reads as a number.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stored");
        const struct
        {
            const char *column, *box, *caption;
        } fields[] = {{"discount", "txtDiscount", "折扣比率"},
                      {"InitValue", "txtInitValue", "初始积分"},
                      {"StepValue", "txtStepValue", "积分方法"}};
        for (const auto &f : fields)
            for (const char *stored : {"５", "1,000", "12abc"})
                QTest::addRow("%s %s", f.column, stored)
                    << QString(f.column) << QString(f.box) << QString::fromUtf8(f.caption) << QString::fromUtf8(stored);
    }
    void levelDamagedFigureIsNotSavedOver()
    {
        QFETCH(QString, column);
        QFETCH(QString, box);
        QFETCH(QString, caption);
        QFETCH(QString, stored);
        // Bound as text, the REAL column keeps it as text.
        ExecuteSQL("UPDATE MemberSetup SET " + column + "=? WHERE SetupID='L2'", {stored});
        // Joins typeof with the value, so stored text reads as "text:" plus the text, and a saved
        // figure reads as "real:0.5".
        const QString read = "SELECT typeof(" + column + ")||':'||" + column + " FROM MemberSetup WHERE SetupID='L2'";
        QCOMPARE(value(read), "text:" + stored);
        QString shown, hint, focus, afterRefusal;
        QStringList refusals;
        // The first 确定 is pressed with the box empty, so it must refuse. Typing 0.5 then fills the
        // empty box, and the second 确定 saves it.
        m_modal->on("frmMemberSetup", [&](QDialog *d) {
            auto *figure = child<QLineEdit>(d, box);
            shown = figure->text();
            hint = figure->placeholderText();
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
            refusals = m_boxes->texts();
            focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            afterRefusal = value(read);
            QTest::keyClicks(figure, "0.5");
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
        });
        frmMemberSetup editor;
        QVERIFY(editor.Edit("L2"));
        // The damaged figure is not shown. Only the placeholder mentions the stored text. The
        // refusal carries a warning icon, leaves the text stored, and is the only box of the whole
        // run.
        QCOMPARE(shown, QString());
        QCOMPARE(hint, "数据已损坏（存为“" + stored + "”），请重新输入");
        QCOMPARE(refusals,
                 QStringList{"会员等级 银卡的“" + caption
                             + "”数据已损坏，不是有效的数字，本次操作没有保存！请先修正这个数据。"});
        QCOMPARE(m_boxes->shown.first().icon, QMessageBox::Warning);
        QCOMPARE(focus, box);
        QCOMPARE(afterRefusal, "text:" + stored);
        QCOMPARE(value(read), QString("real:0.5"));
        QCOMPARE(m_boxes->shown.size(), 1);
    }

    // The level list shows a figure SQLite does not read as a number as
    // damaged, never as a number made of its text.
    void levelListShowsDamagedFigures_data()
    {
        QTest::addColumn<QString>("stored");
        for (const char *stored : {"５", "1,000", "12abc"})
            QTest::newRow(stored) << QString::fromUtf8(stored);
    }
    // All three of L2's figures are damaged and each shows the same text. L1's row proves good
    // figures still format as before: discount with two decimals ("0.80"), points and rule as
    // plain numbers.
    void levelListShowsDamagedFigures()
    {
        QFETCH(QString, stored);
        ExecuteSQL("UPDATE MemberSetup SET discount=?, InitValue=?, StepValue=? WHERE SetupID='L2'",
                   {stored, stored, stored});
        frmSetupMember w;
        const QString d = QStringLiteral("数据已损坏");
        QCOMPARE(w.lvwMemberSetup->texts(1), QStringList({"银卡", d, d, d}));
        QCOMPARE(w.lvwMemberSetup->texts(0), QStringList({"金卡", "0.80", "100", "10"}));
    }

    // A level without a stored figure (NULL, an empty or a blank text) is no
    // figure, not a damaged one; a factor of none (or 0) is no discount at
    // the checkout, so the list and the editor show it as 1.00 and the
    // editor saves it so, without a refusal.
    void levelWithoutFiguresShowsAsTheCheckoutUsesIt_data()
    {
        // NULL, an empty text, a blank text and 0 all show as no discount, "1.00", with "0"
        // initial points. 0.5 shows as "0.50" for the discount and "0.5" for the points.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("discount"); // shown for the factor
        QTest::addColumn<QString>("points"); // shown for the initial points
        QTest::newRow("NULL") << QVariant() << "1.00"
                              << "0";
        QTest::newRow("empty") << QVariant("") << "1.00"
                               << "0";
        QTest::newRow("blank") << QVariant("  ") << "1.00"
                               << "0";
        QTest::newRow("0") << QVariant(0) << "1.00"
                           << "0";
        QTest::newRow("0.5") << QVariant(0.5) << "0.50"
                             << "0.5";
    }
    void levelWithoutFiguresShowsAsTheCheckoutUsesIt()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, discount);
        QFETCH(QString, points);
        ExecuteSQL("UPDATE MemberSetup SET discount=?, InitValue=? WHERE SetupID='L2'", {stored, stored});
        {
            frmSetupMember w;
            QCOMPARE(w.lvwMemberSetup->texts(1).mid(0, 3), QStringList({"银卡", discount, points}));
        }
        QString shownDiscount, shownPoints;
        m_modal->on("frmMemberSetup", [&](QDialog *d) {
            shownDiscount = child<QLineEdit>(d, "txtDiscount")->text();
            shownPoints = child<QLineEdit>(d, "txtInitValue")->text();
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
        });
        frmMemberSetup editor;
        // Pressing 确定 unchanged saves the shown discount without any box, so NULL, empty, blank
        // and 0 are all stored as 1, and 0.5 stays 0.5.
        QVERIFY(editor.Edit("L2"));
        QCOMPARE(shownDiscount, discount);
        QCOMPARE(shownPoints, points);
        QCOMPARE(m_boxes->texts(), QStringList());
        QCOMPARE(value("SELECT discount FROM MemberSetup WHERE SetupID='L2'").toDouble(), discount.toDouble());
    }

    // L3 is added with no figures. The list runs modal through ShowMe with three rows. Row 0 is
    // L1, named by A01, so its delete is refused. Row 2 is L3, used by nobody. B02 names "gone",
    // not L2, so L2 survives only because it is never selected.
    void levelListDelete()
    {
        insertRow("MemberSetup", {{"SetupID", "L3"}, {"SetupName", "铜卡"}});
        m_modal->on("frmSetupMember", [&](QDialog *d) {
            auto *list = child<ListView>(d, "lvwMemberSetup");
            QCOMPARE(list->itemCount(), 3);
            QCOMPARE(list->texts(1), QStringList({"银卡", "0.90", "20", "2.6"}));
            // Named by a member: refused, without a question first.
            list->selectRow(0);
            click(d, "cmdDelete");
            QCOMPARE(m_boxes->texts(), QStringList({"不能删除此数据，因为它已经使用！"}));
            QCOMPARE(list->itemCount(), 3);
            // An unused level goes at once.
            m_boxes->clear();
            list->selectRow(2);
            click(d, "cmdDelete");
            QVERIFY(m_boxes->shown.isEmpty());
            QCOMPARE(list->itemCount(), 2);
        });
        frmSetupMember::ShowMe();
        QCOMPARE(count("MemberSetup"), 2);
        QCOMPARE(count("MemberSetup", "SetupID='L1'"), 1);
    }

    // ---- Member editor -----------------------------------------------------

    void addLoopClearsForNextMember()
    {
        // A new member opens on the first level 金卡, with its 100 initial points and state 可用.
        // Choosing a level by hand puts that level's points into the box. activated is emitted
        // explicitly because setCurrentIndex alone does not emit it. After a save the dialog stays
        // open for the next member: code, name and points are cleared, level and birthday are
        // kept, and sex goes back to male.
        QStringList states;
        m_modal->on("frmMember", [&](QDialog *d) {
            auto *level = child<QComboBox>(d, "cboSetup");
            QCOMPARE(level->currentText(), QString("金卡"));
            QCOMPARE(child<QLineEdit>(d, "txtMemberValue")->text(), QString("100"));
            QCOMPARE(child<QComboBox>(d, "cboState")->currentText(), QString("可用"));
            // Empty code first, even with an empty name.
            click(d, "cmdOK");
            setText(d, "txtMemberCode", "M1");
            setText(d, "txtMemberName", "   ");
            click(d, "cmdOK");
            setText(d, "txtMemberName", "王五");
            // Another level puts its initial points into the box.
            level->setCurrentIndex(1);
            emit level->activated(1);
            QCOMPARE(child<QLineEdit>(d, "txtMemberValue")->text(), QString("20"));
            child<QRadioButton>(d, "optFemale")->setChecked(true);
            child<QCheckBox>(d, "chkBirthday")->setChecked(true);
            child<QDateEdit>(d, "dtpBirthday")->setDate(QDate(1985, 6, 7));
            setText(d, "txtSms", " 1390 ");
            click(d, "cmdOK");
            // Cleared for the next one: level and birthday kept, points empty.
            states << child<QLineEdit>(d, "txtMemberCode")->text() << child<QLineEdit>(d, "txtMemberName")->text()
                   << child<QLineEdit>(d, "txtMemberValue")->text() << level->currentText()
                   << (child<QRadioButton>(d, "optMale")->isChecked() ? "男" : "女")
                   << child<QDateEdit>(d, "dtpBirthday")->date().toString("yyyy-MM-dd");
            setText(d, "txtMemberCode", "M2");
            setText(d, "txtMemberName", "赵六");
            click(d, "cmdOK");
            click(d, "cmdCancel");
        });
        frmMember editor;
        // Add returns true after 取消 because members were saved in the loop. M1 is stored with
        // trimmed SMS "1390", birthday at midnight and State 0. M2 gets 0 points because the box
        // was left empty. Each save logs one 新增 row.
        QVERIFY(editor.Add());
        QCOMPARE(m_boxes->texts(), QStringList({"请输入会员编号！", "请输入会员姓名！"}));
        QCOMPARE(states, QStringList({"", "", "", "银卡", "男", "1985-06-07"}));
        QCOMPARE(count("Member",
                       "MemberCode='M1' AND MemberName='王五' AND SetupID='L2' AND MemberValue=20 "
                       "AND Sex='女' AND birthday='1985-06-07 00:00:00' AND sms='1390' AND State=0"),
                 1);
        QCOMPARE(count("Member", "MemberCode='M2' AND SetupID='L2' AND MemberValue=0 AND Sex='男'"), 1);
        QCOMPARE(count("s_log", "Dotype='新增' AND theContent LIKE '会员资料：M%'"), 2);
    }

    // With no level rows, 确定 is refused with 请选择会员等级 and Add returns false. No member is added
    // beyond the fixture's two.
    void noLevelStopsEverySave()
    {
        ExecuteSQL("DELETE FROM MemberSetup");
        m_modal->on("frmMember", [&](QDialog *d) {
            setText(d, "txtMemberCode", "M1");
            setText(d, "txtMemberName", "王五");
            click(d, "cmdOK");
        });
        frmMember editor;
        QVERIFY(!editor.Add());
        QCOMPARE(m_boxes->texts(), QStringList{"请选择会员等级！"});
        QCOMPARE(count("Member"), 2);
    }

    // Choosing L2 replaces the points in the box with 20. The stored 55 stays until 确定 saves. The
    // save keeps balance 1234.5 and the birthday, and logs one 修改 row naming A01 张三.
    void editShowsStoredValuesAndLevelChangeReplacesPoints()
    {
        m_modal->on("frmMember", [&](QDialog *d) {
            QCOMPARE(child<QLineEdit>(d, "txtMemberValue")->text(), QString("55"));
            QVERIFY(child<QCheckBox>(d, "chkBirthday")->isChecked());
            QCOMPARE(child<QDateEdit>(d, "dtpBirthday")->date(), QDate(1990, 3, 4));
            QVERIFY(child<QRadioButton>(d, "optFemale")->isChecked());
            auto *level = child<QComboBox>(d, "cboSetup");
            level->setCurrentIndex(1);
            emit level->activated(1);
            QCOMPARE(child<QLineEdit>(d, "txtMemberValue")->text(), QString("20"));
            QCOMPARE(value("SELECT MemberValue FROM Member WHERE MemberCode='A01'").toDouble(), 55.0);
            click(d, "cmdOK");
        });
        frmMember editor;
        QVERIFY(editor.Edit("A01"));
        QCOMPARE(count("Member",
                       "MemberCode='A01' AND SetupID='L2' AND MemberValue=20 AND chongzhi=1234.5 "
                       "AND birthday='1990-03-04 00:00:00'"),
                 1);
        QCOMPARE(count("s_log", "Dotype='修改' AND theContent='会员资料：A01 张三'"), 1);
    }

    // A level whose initial points are stored as no number SQLite reads gives
    // the card no points made of that text: the box says the level's figure
    // is damaged and 确定 refuses, naming the level and the field, until a
    // figure is typed.
    void damagedLevelPointsAreNotTaken_data()
    {
        // A new member starts on the first level, so L1 gets the damaged points. An edited A01 is
        // moved to L2 with one Down key, so L2 gets them.
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("stored");
        for (const bool adding : {true, false})
            for (const char *stored : {"５", "1,000", "12abc"})
                QTest::addRow("%s, %s", adding ? "new member" : "level changed", stored)
                    << adding << QString::fromUtf8(stored);
    }
    void damagedLevelPointsAreNotTaken()
    {
        QFETCH(bool, adding);
        QFETCH(QString, stored);
        // A new member takes the first level (金卡); A01 is moved to 银卡.
        const QString level = adding ? "L1" : "L2";
        ExecuteSQL("UPDATE MemberSetup SET InitValue=? WHERE SetupID=?", {stored, level});
        const QString code = adding ? "N1" : "A01";
        // One string of code, quoted points and level for every member, so a refusal can be shown
        // to have written nothing to any member row.
        const QString members = "SELECT group_concat(MemberCode||':'||quote(MemberValue)||':'||SetupID) FROM Member";
        const QString membersBefore = value(members);
        QString shown, hint, focus, membersAfterRefusal;
        QStringList refusals;
        // The level is changed with a Down key on the focused combo box, as a user would do. The
        // first 确定 must refuse. Typing 7 into the empty box lets the second 确定 save. When adding,
        // 取消 then ends the add loop.
        m_modal->on("frmMember", [&](QDialog *d) {
            auto *points = child<QLineEdit>(d, "txtMemberValue");
            if (adding) {
                setText(d, "txtMemberCode", code);
                setText(d, "txtMemberName", "王五");
            } else {
                auto *levels = child<QComboBox>(d, "cboSetup");
                levels->setFocus();
                QTest::keyClick(levels, Qt::Key_Down);
                QCOMPARE(levels->currentText(), QString("银卡"));
            }
            shown = points->text();
            hint = points->placeholderText();
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
            refusals = m_boxes->texts();
            focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            membersAfterRefusal = value(members);
            QTest::keyClicks(points, "7");
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
            if (adding)
                QTest::mouseClick(child<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
        });
        frmMember editor;
        QVERIFY(adding ? editor.Add() : editor.Edit("A01"));
        QCOMPARE(shown, QString());
        QCOMPARE(hint, "数据已损坏（存为“" + stored + "”），请重新输入");
        QCOMPARE(refusals,
                 QStringList{"会员等级 " + QString(adding ? "金卡" : "银卡")
                             + "的“初始积分”数据已损坏，不是有效的数字，本次操作没有保存！"
                               "请先修正这个数据。"});
        QCOMPARE(focus, QString("txtMemberValue"));
        QCOMPARE(membersAfterRefusal, membersBefore);
        // The member is saved with the typed 7 on the chosen level. The level's damaged text is
        // left as stored.
        QCOMPARE(count("Member", "MemberCode='" + code + "' AND MemberValue=7 AND SetupID='" + level + "'"), 1);
        QCOMPARE(value("SELECT typeof(InitValue)||':'||InitValue FROM MemberSetup WHERE SetupID='" + level + "'"),
                 "text:" + stored);
    }

    // A level whose initial points are stored as nothing (NULL, an empty or a
    // blank text) gives a new card 0 points, without a refusal.
    void levelWithoutPointsGivesNone_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("NULL") << QVariant();
        QTest::newRow("empty") << QVariant("");
        QTest::newRow("blank") << QVariant("  ");
    }
    // L1, the level a new member starts on, holds no figure. The box shows "0", no box appears,
    // and N1 is stored with 0 points.
    void levelWithoutPointsGivesNone()
    {
        QFETCH(QVariant, stored);
        ExecuteSQL("UPDATE MemberSetup SET InitValue=? WHERE SetupID='L1'", {stored});
        QString shown;
        m_modal->on("frmMember", [&](QDialog *d) {
            setText(d, "txtMemberCode", "N1");
            setText(d, "txtMemberName", "王五");
            shown = child<QLineEdit>(d, "txtMemberValue")->text();
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
        });
        frmMember editor;
        QVERIFY(editor.Add());
        QCOMPARE(shown, QString("0"));
        QCOMPARE(m_boxes->texts(), QStringList());
        QCOMPARE(count("Member", "MemberCode='N1' AND MemberValue=0 AND SetupID='L1'"), 1);
    }

    // B02's level "gone" has no row, so the level combo box shows nothing. 确定 keeps SetupID 'gone'
    // rather than switching to a listed level. It also keeps State 1 and leaves the birthday NULL.
    void editKeepsAMissingLevel()
    {
        m_modal->on("frmMember", [&](QDialog *d) {
            QCOMPARE(child<QComboBox>(d, "cboSetup")->currentText(), QString());
            QCOMPARE(child<QComboBox>(d, "cboState")->currentText(), QString("停用"));
            QVERIFY(!child<QCheckBox>(d, "chkBirthday")->isChecked());
            click(d, "cmdOK");
        });
        frmMember editor;
        QVERIFY(editor.Edit("B02"));
        QCOMPARE(count("Member", "MemberCode='B02' AND SetupID='gone' AND State=1 AND birthday IS NULL"), 1);
    }

    // Points stored as no number SQLite reads: the box shows no number but
    // says the figure is damaged, and 确定 without a figure typed refuses,
    // naming the member and the field, and writes nothing; a figure typed
    // is saved. A good figure is shown and saved as ever.
    void damagedPointsAreNotSavedOver_data()
    {
        // Infinity is bound as a real and "1e999" as a text beyond a double. Both are treated as
        // damaged. 55 is the control row.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown"); // empty: damaged
        QTest::newRow("full-width digit") << QVariant("５") << "";
        QTest::newRow("thousands comma") << QVariant("1,000") << "";
        QTest::newRow("letters") << QVariant("abc") << "";
        QTest::newRow("infinity") << QVariant(qInf()) << "";
        QTest::newRow("past a double, as text") << QVariant("1e999") << "";
        QTest::newRow("a good figure") << QVariant(55) << "55";
    }
    // A phone number is typed so the save has a change to write. The lambda returns after the
    // first 确定 in the good row, when the save goes through and the editor closes. In damaged rows
    // the first 确定 must refuse, naming A01（张三） and 会员积分, and must write nothing, the log included.
    // "66" then typed into the empty box is saved along with the phone.
    void damagedPointsAreNotSavedOver()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        ExecuteSQL("update Member set MemberValue=? where MemberCode='A01'", {stored});
        const QString storedBefore = value("SELECT quote(MemberValue) FROM Member WHERE MemberCode='A01'");
        const int logsBefore = count("s_log");
        QString shownText, hint, focus, storedAfterRefusal;
        QStringList refusals;
        int logsAfterRefusal = -1;
        m_modal->on("frmMember", [&](QDialog *d) {
            auto *points = child<QLineEdit>(d, "txtMemberValue");
            shownText = points->text();
            hint = points->placeholderText();
            setText(d, "txtPhone", "13800000000");
            click(d, "cmdOK");
            if (!shown.isEmpty())
                return; // saved, the editor closed
            refusals = m_boxes->texts();
            focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            storedAfterRefusal = value("SELECT quote(MemberValue) FROM Member WHERE MemberCode='A01'");
            logsAfterRefusal = count("s_log");
            QTest::keyClicks(points, "66");
            click(d, "cmdOK");
        });
        frmMember editor;
        QVERIFY(editor.Edit("A01"));
        QCOMPARE(shownText, shown);
        if (shown.isEmpty()) {
            QVERIFY2(hint.startsWith("数据已损坏"), qPrintable(hint));
            QCOMPARE(refusals,
                     QStringList{"会员 A01（张三）的“会员积分”数据已损坏，不是有效的数字，本次操作没有保存！"
                                 "请先修正这个数据。"});
            QCOMPARE(m_boxes->shown.first().icon, QMessageBox::Warning);
            QCOMPARE(focus, QString("txtMemberValue"));
            QCOMPARE(storedAfterRefusal, storedBefore);
            QCOMPARE(logsAfterRefusal, logsBefore);
            QCOMPARE(value("SELECT MemberValue FROM Member WHERE MemberCode='A01'"), QString("66"));
        } else {
            QVERIFY(m_boxes->shown.isEmpty());
            QCOMPARE(value("SELECT MemberValue FROM Member WHERE MemberCode='A01'"), QString("55"));
        }
        QCOMPARE(value("SELECT phone FROM Member WHERE MemberCode='A01'"), QString("13800000000"));
    }

    // Another station changes A01 while the editor is open (a checkout adds
    // points, the card is stopped, its phone is mended). What the editor
    // left as shown keeps the other station's value; what it changed too is
    // not written over: nothing is saved, the box names the member, the
    // field and what it holds now, and the field shows it, so a second 确定
    // saves the rest.
    void changedAtAnotherStation_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("here"); // phone, points, level
        QTest::addColumn<QString>("refusal"); // empty: saved at once
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("shown"); // what the refused field's box shows then
        QTest::addColumn<QString>("saved"); // a condition on A01 after the second 确定
        QTest::addColumn<bool>("saves"); // whether that 确定 saves
        // The refusal every points row expects: member, field and the other station's 65.
        const QString points = "会员 A01（张三）的“会员积分”在本窗口打开后已被其他站点改为“65”，本次没有保存！"
                               "请核对后再保存。";
        // Only the phone is typed here, so the other station's 65 points are kept and the phone is
        // saved at once.
        QTest::newRow("points earned, phone typed") << "update Member set MemberValue=65 where MemberCode='A01'"
                                                    << "phone"
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << "MemberValue=65 AND phone='13900000000' AND State=0" << true;
        // The stop done elsewhere (State 1) survives the phone save, because the editor's state
        // was left as shown.
        QTest::newRow("card stopped, phone typed") << "update Member set State=1 where MemberCode='A01'"
                                                   << "phone"
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "MemberValue=55 AND phone='13900000000' AND State=1" << true;
        // Points typed here (70) collide with the 65 set elsewhere. The box then shows 65, and the
        // second 确定 saves 65 with the typed phone.
        QTest::newRow("points earned, points typed") << "update Member set MemberValue=65 where MemberCode='A01'"
                                                     << "points" << points << "txtMemberValue"
                                                     << "65"
                                                     << "MemberValue=65 AND phone='13900000000'" << true;
        // Choosing L2 puts its 20 points in the box, which counts as a points change. The refusal
        // is therefore about points, and the second 确定 stores L2 with the other station's 65.
        QTest::newRow("points earned, level chosen")
            << "update Member set MemberValue=65 where MemberCode='A01'"
            << "level" << points << "txtMemberValue"
            << "65"
            << "MemberValue=65 AND SetupID='L2' AND phone='13900000000'" << true;
        // The phone collides. The box then shows 88886666, and the second 确定 saves that, not the
        // "12345" typed in the refused try.
        QTest::newRow("phone mended, phone typed")
            << "update Member set phone='88886666' where MemberCode='A01'"
            << "phone"
            << "会员 A01（张三）的“电话”在本窗口打开后已被其他站点改为“88886666”，本次没有保存！请核对后再保存。"
            << "txtPhone"
            << "88886666"
            << "MemberValue=55 AND phone='88886666'" << true;
        // The other station stored a damaged figure. The refusal names it as damaged and the box
        // shows nothing. The second 确定 is refused again because no figure was typed, so Edit
        // returns false and the phone stays NULL.
        QTest::newRow("points damaged, points typed")
            << "update Member set MemberValue='１０' where MemberCode='A01'"
            << "points"
            << "会员 A01（张三）的“会员积分”在本窗口打开后已被其他站点改为“数据已损坏”，本次没有保存！"
               "请核对后再保存。"
            << "txtMemberValue"
            << ""
            << "MemberValue='１０' AND phone IS NULL" << false; // the damaged figure is still to be given
    }
    // row quotes points, state, level and phone, so the refusal is shown to have stored nothing.
    // In the phone branch "12345" is typed when a refusal is expected, so the final value proves
    // the other station's phone was kept. After a refusal the dialog must still be open, and
    // shownAfter reads the box named by focus.
    void changedAtAnotherStation()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, here);
        QFETCH(QString, refusal);
        QFETCH(QString, focus);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        QFETCH(bool, saves);
        const QString row = "SELECT quote(MemberValue)||quote(State)||quote(SetupID)||quote(phone) FROM Member "
                            "WHERE MemberCode='A01'";
        QString storedAfterRefusal, storedBefore, focused, shownAfter;
        QStringList refusals;
        bool openAfterRefusal = false;
        m_modal->on("frmMember", [&](QDialog *d) {
            QVERIFY(TestSupport::atAnotherStation({elsewhere}));
            storedBefore = value(row);
            auto *phone = child<QLineEdit>(d, "txtPhone");
            auto *points = child<QLineEdit>(d, "txtMemberValue");
            if (here == "points") {
                TestSupport::clickAndType(points, "70");
                TestSupport::clickAndType(phone, "13900000000");
            } else if (here == "level") {
                auto *levels = child<QComboBox>(d, "cboSetup");
                levels->setFocus();
                QTest::keyClick(levels, Qt::Key_Down);
                QCOMPARE(points->text(), QString("20"));
                TestSupport::clickAndType(phone, "13900000000");
            } else {
                TestSupport::clickAndType(phone, refusal.isEmpty() ? "13900000000" : "12345");
            }
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
            if (refusal.isEmpty())
                return;
            openAfterRefusal = d->isVisible();
            refusals = m_boxes->texts();
            storedAfterRefusal = value(row);
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            shownAfter = child<QLineEdit>(d, focus)->text();
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
        });
        frmMember editor;
        QCOMPARE(editor.Edit("A01"), saves);
        if (!refusal.isEmpty()) {
            QVERIFY(openAfterRefusal);
            QCOMPARE(refusals, QStringList{refusal});
            QCOMPARE(storedAfterRefusal, storedBefore);
            QCOMPARE(focused, focus);
            QCOMPARE(shownAfter, shown);
        } else {
            QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(m_boxes->texts().join('|')));
        }
        QVERIFY2(count("Member", "MemberCode='A01' AND " + saved) == 1, qPrintable(value(row)));
        // The rest of the row as it was.
        QCOMPARE(count("Member",
                       "MemberCode='A01' AND MemberName='张三' AND chongzhi=1234.5 "
                       "AND birthday='1990-03-04 00:00:00' AND Sex='女'"),
                 1);
    }

    // Every text field of the card is shown from its own column and saved
    // to it: each stored apart (手机 not 电话, 邮编 not 邮政编码), one box
    // typed in, and only its column changes.
    void everyFieldShownAndSavedByItsColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::newRow("name") << "MemberName"
                              << "txtMemberName"
                              << "Zhang";
        QTest::newRow("nationality") << "Nationality"
                                     << "txtNationality"
                                     << "CN2";
        QTest::newRow("id card") << "IDCard"
                                 << "txtIDCard"
                                 << "110102";
        QTest::newRow("phone") << "phone"
                               << "txtPhone"
                               << "6622";
        QTest::newRow("mobile") << "movephone"
                                << "txtMovePhone"
                                << "1392";
        QTest::newRow("fax") << "Fax"
                             << "txtFax"
                             << "F2";
        QTest::newRow("postcode") << "Postcode"
                                  << "txtPostcode"
                                  << "100002";
        QTest::newRow("email") << "email"
                               << "txtEmail"
                               << "b@x.cn";
        QTest::newRow("company") << "ComName"
                                 << "txtComName"
                                 << "Bcme";
        QTest::newRow("company address") << "ComAddress"
                                         << "txtComAddress"
                                         << "Road2";
        QTest::newRow("company postcode") << "ComPostcode"
                                          << "txtComPostcode"
                                          << "200002";
        QTest::newRow("position") << "TheFunction"
                                  << "txtTheFunction"
                                  << "Chief";
        QTest::newRow("address") << "Address"
                                 << "txtAddress"
                                 << "Home2";
        QTest::newRow("sms") << "sms"
                             << "txtSms"
                             << "5552";
        QTest::newRow("remark") << "Description"
                                << "txtDesc"
                                << "Memo2";
    }
    // Every text column is first set to its own distinct value. The loop builds the UPDATE, a
    // quote() read of every column, and the expected string with the typed text only in the tested
    // column's place. For column phone, the expected string is the stored values with '6622' in
    // phone's place. The remark box is a QPlainTextEdit: Ctrl+A selects its text so typing
    // replaces it; line edits go through clickAndType.
    void everyFieldShownAndSavedByItsColumn()
    {
        QFETCH(QString, column);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        const QList<QPair<QString, QString>> stored{
            {"MemberName", "张三"}, {"Nationality", "CN1"},  {"IDCard", "110101"},      {"phone", "6611"},
            {"movephone", "1391"},  {"Fax", "F1"},           {"Postcode", "100001"},    {"email", "a@x.cn"},
            {"ComName", "Acme"},    {"ComAddress", "Road1"}, {"ComPostcode", "200001"}, {"TheFunction", "Boss"},
            {"Address", "Home1"},   {"sms", "5551"},         {"Description", "Memo1"}};
        QStringList sets, read;
        Params values;
        QString shown, expected, before;
        for (const auto &[c, v] : stored) {
            sets << c + "=?";
            values << v;
            read << "quote(" + c + ")";
            expected += "'" + (c == column ? typed : v) + "'";
            if (c == column)
                before = v;
        }
        ExecuteSQL("UPDATE Member SET " + sets.join(",") + " WHERE MemberCode='A01'", values);
        m_modal->on("frmMember", [&](QDialog *d) {
            QWidget *w = d->findChild<QWidget *>(box);
            if (auto *text = qobject_cast<QPlainTextEdit *>(w)) {
                shown = text->toPlainText();
                QTest::mouseClick(text->viewport(), Qt::LeftButton);
                QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(text, typed);
            } else {
                shown = child<QLineEdit>(d, box)->text();
                TestSupport::clickAndType(child<QLineEdit>(d, box), typed);
            }
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
        });
        frmMember editor;
        QVERIFY(editor.Edit("A01"));
        QCOMPARE(shown, before);
        QCOMPARE(value("SELECT " + read.join("||") + " FROM Member WHERE MemberCode='A01'"), expected);
    }

    // After a refusal the refused box shows what is stored; one's own value
    // typed there again is saved by the next 确定.
    void refusedFieldTypedAgainIsSaved()
    {
        m_modal->on("frmMember", [&](QDialog *d) {
            QVERIFY(TestSupport::atAnotherStation({"update Member set phone='88886666' where MemberCode='A01'"}));
            auto *phone = child<QLineEdit>(d, "txtPhone");
            TestSupport::clickAndType(phone, "12345");
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
            QCOMPARE(phone->text(), QStringLiteral("88886666"));
            TestSupport::clickAndType(phone, "12345");
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
        });
        frmMember editor;
        QVERIFY(editor.Edit("A01"));
        QCOMPARE(m_boxes->texts().size(), 1);
        QCOMPARE(value("SELECT phone FROM Member WHERE MemberCode='A01'"), QStringLiteral("12345"));
    }

    // 确定 with nothing changed closes the editor, writes nothing and logs no
    // save.
    void unchangedSaveIsNotLogged()
    {
        // Points, state, level and phone are compared as one quoted string, and no s_log row about
        // 会员资料 may appear.
        const QString row = "SELECT quote(MemberValue)||quote(State)||quote(SetupID)||quote(phone) FROM Member "
                            "WHERE MemberCode='A01'";
        const QString before = value(row);
        m_modal->on("frmMember",
                    [&](QDialog *d) { QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton); });
        frmMember editor;
        QVERIFY(editor.Edit("A01"));
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(m_boxes->texts().join('|')));
        QCOMPARE(value(row), before);
        QCOMPARE(count("s_log", "theContent LIKE '会员资料%'"), 0);
    }

    // The first 确定 tries B02, which another member holds; it is refused and the dialog stays open.
    // The second saves A99. A99 keeps the balance, A01 no longer exists, and the top-up and both
    // bill columns now carry A99. Only the one box was shown.
    void codeChangeCarriesTopUpsAndBills()
    {
        insertRow("chongzhi", {{"chongzhiid", "T1"}, {"MemberCode", "A01"}});
        TestSupport::newBill("E1").member("A01").card("A01").make();
        m_modal->on("frmMember", [&](QDialog *d) {
            setText(d, "txtMemberCode", "B02"); // taken
            click(d, "cmdOK");
            setText(d, "txtMemberCode", "A99");
            click(d, "cmdOK");
        });
        frmMember editor;
        QVERIFY(editor.Edit("A01"));
        QCOMPARE(m_boxes->shown.size(), 1);
        // In Chinese alone: the engine's English text once followed it.
        QCOMPARE(m_boxes->texts().first(), QString("会员编号为： B02 的会员已存在，请重新输入会员编号！"));
        QCOMPARE(count("Member", "MemberCode='A99' AND chongzhi=1234.5"), 1);
        QCOMPARE(count("Member", "MemberCode='A01'"), 0);
        QCOMPARE(count("chongzhi", "MemberCode='A99'"), 1);
        QCOMPARE(count("Expense", "CustomerCode='A99' AND chongzhiIDCare='A99'"), 1);
    }

    // A code that a deleted member's top-ups or bills still carry is refused
    // for a new member and for a code change: the newcomer would take over
    // that history. The member's own code (in any letter case) stays usable.
    void codeCarriedByAnotherMembersRecords_data()
    {
        QTest::addColumn<QString>("carrier");
        QTest::addColumn<QString>("edited"); // empty: a new member
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("refused");
        // Carriers are a top-up of M002, a bill whose customer is m002 in lower case, and a bill
        // carrying M002 only in its card column. The code check must match all three and ignore
        // letter case.
        const QString topUp = "INSERT INTO chongzhi (chongzhiid, MemberCode) VALUES ('T9', 'M002')";
        const QString bill = "INSERT INTO Expense (ExpenseID, CustomerCode) VALUES ('E9', 'm002')";
        const QString cardBill = "INSERT INTO Expense (ExpenseID, chongzhiIDCare) VALUES ('E9', 'M002')";
        QTest::newRow("new member, top-up") << topUp << ""
                                            << "M002" << true;
        QTest::newRow("new member, bill in other case") << bill << ""
                                                        << "M002" << true;
        QTest::newRow("new member, card bill") << cardBill << ""
                                               << "M002" << true;
        QTest::newRow("code change, top-up") << topUp << "A01"
                                             << "M002" << true;
        QTest::newRow("code change, bill") << bill << "A01"
                                           << "m002" << true;
        QTest::newRow("new member, code unused") << topUp << ""
                                                 << "M003" << false;
        // The member's own records carry its code, so keeping A01, or typing a01, must not be
        // refused.
        QTest::newRow("own code kept") << "INSERT INTO chongzhi (chongzhiid, MemberCode) VALUES ('T9', 'A01')"
                                       << "A01"
                                       << "A01" << false;
        QTest::newRow("own code in other case") << "INSERT INTO Expense (ExpenseID, CustomerCode) VALUES ('E9', 'A01')"
                                                << "A01"
                                                << "a01" << false;
    }
    // A snapshot of the member, top-up, bill and log tables is taken after the carrier is
    // inserted. On refusal there must be one warning box, the dialog must stay open with focus in
    // the code box and the whole code selected, the save must report false, and all four tables
    // must be unchanged. 取消 is pressed only when adding, to leave the add loop.
    void codeCarriedByAnotherMembersRecords()
    {
        QFETCH(QString, carrier);
        QFETCH(QString, edited);
        QFETCH(QString, code);
        QFETCH(bool, refused);
        ExecuteSQL(carrier);
        const QStringList tables{"Member", "chongzhi", "Expense", "s_log"};
        const TestSupport::TableSnapshot before(tables);
        bool open = false;
        QString focused, selected;
        m_modal->on("frmMember", [&](QDialog *d) {
            setText(d, "txtMemberCode", code);
            setText(d, "txtMemberName", "新人");
            QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
            open = d->isVisible();
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            selected = child<QLineEdit>(d, "txtMemberCode")->selectedText();
            if (open && edited.isEmpty())
                click(d, "cmdCancel");
        });
        frmMember editor;
        const bool saved = edited.isEmpty() ? editor.Add() : editor.Edit(edited);
        if (refused) {
            QCOMPARE(
                m_boxes->texts(),
                QStringList{"会员编号 " + code
                            + " 曾属于已删除的会员，它的储卡充值记录或消费单据仍在使用此编号，请重新输入会员编号！"});
            QCOMPARE(m_boxes->shown.first().icon, QMessageBox::Warning);
            QVERIFY(open);
            QCOMPARE(focused, QString("txtMemberCode"));
            QCOMPARE(selected, code);
            QVERIFY(!saved);
            const TestSupport::TableSnapshot after(tables);
            QVERIFY2(after == before, qPrintable(before.differences(after)));
        } else {
            QCOMPARE(m_boxes->texts(), QStringList());
            QVERIFY(saved);
            QCOMPARE(count("Member", "MemberCode='" + code + "' AND MemberName='新人'"), 1);
        }
    }

    // The venue's case: M002 with two top-ups and no bill is deleted from the
    // list (its top-ups stay); a new member cannot take M002 over.
    void deletedMembersCodeIsNotHandedOn()
    {
        // M002 has two top-ups and no bill. Deleting it from the list with the question answered
        // Ok removes the member but keeps both top-ups. List keys are "K" plus the code.
        insertRow("Member", {{"MemberCode", "M002"}, {"MemberName", "李四"}, {"SetupID", "L1"}, {"State", 0}});
        insertRow("chongzhi", {{"chongzhiid", "T1"}, {"MemberCode", "M002"}, {"thismemoney", 100}});
        insertRow("chongzhi", {{"chongzhiid", "T2"}, {"MemberCode", "M002"}, {"thismemoney", 50}});
        frmMemberList w(frmMemberList::Manage);
        w.cmdFind->click();
        w.lvwThis->selectRow(w.lvwThis->findKey("KM002"));
        m_boxes->answers << QMessageBox::Ok;
        w.cmdDelete->click();
        QCOMPARE(count("Member", "MemberCode='M002'"), 0);
        QCOMPARE(count("chongzhi", "MemberCode='M002'"), 2);
        m_boxes->clear();
        m_modal->on("frmMember", [&](QDialog *d) {
            setText(d, "txtMemberCode", "M002");
            setText(d, "txtMemberName", "新人");
            click(d, "cmdOK");
            click(d, "cmdCancel");
        });
        // The new member typed as M002 is refused because the kept top-ups still carry that code.
        // Add returns false, and M002 does not come back.
        frmMember editor;
        QVERIFY(!editor.Add());
        QCOMPARE(m_boxes->shown.size(), 1);
        QVERIFY(m_boxes->texts().first().startsWith("会员编号 M002 曾属于已删除的会员"));
        QCOMPARE(count("Member", "MemberCode='M002'"), 0);
    }

    // No level upgrade exists; the start page must not promise one.
    void startPageNamesOnlyWhatLevelsHave()
    {
        // Reads the start page shipped in the source tree and checks its wording. It must not
        // contain 升级, and must name 初始积分 and 积分方法.
        QFile page(TestSupport::sourceDir() + "/resources/webface/member.htm");
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        QVERIFY(!text.contains("升级"));
        QVERIFY(text.contains("初始积分") && text.contains("积分方法"));
    }

    // A01 has a top-up and a bill carrying it in both columns. Each run renames it to A99.
    // sweepWriteFaults reruns save, failing the writes on the listed tables one at a time.
    // failedRunCheck requires every run with an injected failure to report no save and show
    // exactly one box. The last run saves A99.
    void memberSaveFaults()
    {
        insertRow("chongzhi", {{"chongzhiid", "T1"}, {"MemberCode", "A01"}});
        TestSupport::newBill("E1").member("A01").card("A01").make();
        bool saved = false;
        const auto save = [&] {
            m_boxes->clear();
            m_modal->on("frmMember", [&](QDialog *d) {
                setText(d, "txtMemberCode", "A99");
                click(d, "cmdOK");
            });
            frmMember editor;
            saved = editor.Edit("A01");
        };
        TestSupport::FaultSweepOptions options;
        // The log row is the last write and never stops a save.
        options.lastWriteMayFail = true;
        options.failedRunCheck = [&] {
            if (saved)
                return QStringLiteral("the editor reported the save done");
            if (m_boxes->shown.size() != 1)
                return QStringLiteral("%1 boxes instead of one").arg(m_boxes->shown.size());
            return QString();
        };
        // Member row, top-ups, the bills' two columns: each failing leaves all as it was.
        const auto sweep = TestSupport::sweepWriteFaults({"Member", "chongzhi", "Expense", "s_log"}, save, options);
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
        QCOMPARE(sweep.faults, 4);
        QCOMPARE(sweep.savedAt, 5);
        QVERIFY(saved);
        QCOMPARE(count("Member", "MemberCode='A99'"), 1);
        QCOMPARE(count("s_log"), 0);
    }

    // ---- Photo -------------------------------------------------------------

    void photoStates()
    {
        const QByteArray jpeg = fileBytes(photoFixture());
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        QImage pasted(8, 6, QImage::Format_RGB32);
        pasted.fill(Qt::green);
        QStringList markers;
        QStringList filters;
        // A new member with the JPEG chosen through the file dialog.
        m_modal->on("dlgThis", [&](QDialog *d) {
            auto *dialog = static_cast<QFileDialog *>(d);
            filters = dialog->nameFilters();
            dialog->selectFile(photoFixture());
            static_cast<QDialog *>(dialog)->accept();
        });
        m_modal->on("frmMember", [&](QDialog *d) {
            auto *editor = static_cast<frmMember *>(d);
            markers << editor->photoMarker();
            setText(d, "txtMemberCode", "P1");
            setText(d, "txtMemberName", "照片");
            click(d, "cmdSelectPhoto");
            markers << editor->photoMarker();
            QVERIFY(!child<QLabel>(d, "picPhoto")->pixmap().isNull());
            click(d, "cmdOK");
            click(d, "cmdCancel");
        });
        {
            frmMember editor;
            QVERIFY(editor.Add());
        }
        QCOMPARE(filters, QStringList{"bmp,jpg,gif图象文件 (*.jpg *.gif *.bmp)"});
        QCOMPARE(markers, QStringList({"", photoFixture()}));
        QCOMPARE(value("SELECT hex(ThisPhoto) FROM Member WHERE MemberCode='P1'"), QString(jpeg.toHex().toUpper()));

        // Edited untouched: kept; then a pasted picture replaces it as PNG.
        m_modal->on("frmMember", [&](QDialog *d) {
            auto *editor = static_cast<frmMember *>(d);
            QCOMPARE(editor->photoMarker(), QString("Y"));
            QVERIFY(!child<QLabel>(d, "picPhoto")->pixmap().isNull());
            click(d, "cmdOK");
        });
        {
            frmMember editor;
            QVERIFY(editor.Edit("P1"));
        }
        QCOMPARE(value("SELECT hex(ThisPhoto) FROM Member WHERE MemberCode='P1'"), QString(jpeg.toHex().toUpper()));
        QGuiApplication::clipboard()->setImage(pasted);
        m_modal->on("frmMember", [&](QDialog *d) {
            auto *editor = static_cast<frmMember *>(d);
            click(d, "cmdPastePhoto");
            QCOMPARE(editor->photoState(), frmMember::Photo::Pasted);
            click(d, "cmdOK");
        });
        {
            frmMember editor;
            QVERIFY(editor.Edit("P1"));
        }
        RecordSet rs = query("SELECT ThisPhoto FROM Member WHERE MemberCode='P1'");
        const QByteArray stored = rs.value("ThisPhoto").toByteArray();
        QVERIFY(stored.startsWith("\x89PNG"));
        QImage back;
        QVERIFY(back.loadFromData(stored));
        QCOMPARE(back.size(), QSize(8, 6));

        // Deleted: stored as Null.
        m_modal->on("frmMember", [&](QDialog *d) {
            click(d, "cmdDeletePhoto");
            QCOMPARE(static_cast<frmMember *>(d)->photoMarker(), QString());
            click(d, "cmdOK");
        });
        {
            frmMember editor;
            QVERIFY(editor.Edit("P1"));
        }
        QCOMPARE(count("Member", "MemberCode='P1' AND ThisPhoto IS NULL"), 1);
        QCOMPARE(m_boxes->texts(), QStringList());
    }

    // A text file named .jpg is refused as not a picture. The real JPEG followed by MaxPhotoBytes
    // zero bytes is refused for size. Both refusals leave the earlier choice in place, and their
    // boxes come in that order.
    void photoRefusals()
    {
        QTemporaryDir tmp;
        const QString text = tmp.filePath("note.jpg");
        QFile t(text);
        t.open(QIODevice::WriteOnly);
        t.write("not a picture");
        t.close();
        const QString big = tmp.filePath("big.jpg");
        QFile b(big);
        b.open(QIODevice::WriteOnly);
        QByteArray head = fileBytes(photoFixture());
        b.write(head);
        b.write(QByteArray(frmMember::MaxPhotoBytes, '\0'));
        b.close();
        frmMember editor;
        QVERIFY(editor.setPhotoFile(photoFixture()));
        QVERIFY(!editor.setPhotoFile(text));
        QVERIFY(!editor.setPhotoFile(big));
        QCOMPARE(editor.photoMarker(), photoFixture()); // the earlier choice stays
        QCOMPARE(m_boxes->texts(),
                 QStringList({"此文件不是可以显示的图片，请重新选择！", "图片不能大于5MB，请选择较小的图片！"}));
    }

    // A pasted picture above the limit, pasted with a click: an information
    // box, the photo as it was, the focus still on 粘贴.
    void pastedPhotoTooLargeIsRefused()
    {
        // 1400x1400 ARGB pixels from a seeded generator, raw 1400*1400*4 = 7,840,000 bytes. Random
        // pixels keep the encoded picture large, and seed 7 makes every run the same.
        QImage noise(1400, 1400, QImage::Format_ARGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y)
            random.fillRange(reinterpret_cast<quint32 *>(noise.scanLine(y)), noise.width());
        QGuiApplication::clipboard()->setImage(noise);
        // The recorder is dropped and RealBoxes used, so a real box is shown and focus can be
        // checked after it. Edit returns false because the lambda never presses 确定.
        m_boxes.reset();
        RealBoxes boxes;
        bool photoKept = false;
        QString focused;
        m_modal->on("frmMember", [&](QDialog *d) {
            auto *editor = static_cast<frmMember *>(d);
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            const auto before = editor->photoState();
            QTest::mouseClick(child<QPushButton>(d, "cmdPastePhoto"), Qt::LeftButton);
            QTest::qWait(100);
            photoKept = editor->photoState() == before;
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        });
        frmMember editor;
        QVERIFY(!editor.Edit("A01"));
        QCOMPARE(boxes.texts, QStringList{PhotoFile::tooLargeText()});
        QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
        QVERIFY(photoKept);
        QCOMPARE(focused, QStringLiteral("cmdPastePhoto"));
    }

    // ---- Member list -------------------------------------------------------

    void listSearchAndColumns()
    {
        // Nothing is listed until 查找. The columns are code, name, state, birthday, sex, balance in
        // whole yuan with thousands separators ("￥1,235"), add date, level, points, spending to
        // two decimals ("88.46") and discount. Row keys are "K" plus the code. The name and code
        // filters must both match, so 四 with A finds nobody. Manage mode shows 新增 and hides 确定.
        frmMemberList w(frmMemberList::Manage);
        QCOMPARE(w.lvwThis->itemCount(), 0); // nothing until the search
        w.cmdFind->click();
        QCOMPARE(w.lvwThis->itemCount(), 2);
        QCOMPARE(w.lvwThis->texts(0),
                 QStringList({"A01", "张三", "可用", "1990-03-04", "女", "￥1,235", "2026年01月02日", "金卡", "55",
                              "88.46", "0.80"}));
        // Without a level the checkout gives no discount: 1.00.
        QCOMPARE(w.lvwThis->texts(1),
                 QStringList({"B02", "李四", "停用", "", "", "￥0", "2026年02月03日", "", "0", "0.00", "1.00"}));
        QCOMPARE(w.lvwThis->itemKey(1), QString("KB02"));
        w.txtName->setText("四");
        w.cmdFind->click();
        QCOMPARE(w.lvwThis->itemCount(), 1);
        w.txtCode->setText("A");
        w.cmdFind->click();
        QCOMPARE(w.lvwThis->itemCount(), 0);
        QVERIFY(w.cmdAdd->isVisibleTo(&w));
        QVERIFY(!w.cmdOK->isVisibleTo(&w));
    }

    // Balance, points and spending stored as no number SQLite reads show as
    // damaged, never as a number some reader makes of their text; a good
    // figure shows as always.
    void listShowsDamagedFigures_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("cells"); // 储值卡, 积分, 累计消费
        const QString d = QStringLiteral("数据已损坏");
        QTest::newRow("full-width digit") << QVariant("５") << QStringList{d, d, d};
        QTest::newRow("thousands comma") << QVariant("1,000") << QStringList{d, d, d};
        QTest::newRow("letters") << QVariant("abc") << QStringList{d, d, d};
        QTest::newRow("infinity") << QVariant(qInf()) << QStringList{d, d, d};
        // The good row shows the usual formats: "￥1,000", "1000" and "1000.00".
        QTest::newRow("a good figure") << QVariant(1000) << QStringList{"￥1,000", "1000", "1000.00"};
    }
    void listShowsDamagedFigures()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, cells);
        ExecuteSQL("update Member set chongzhi=?, MemberValue=?, sumValue=? where MemberCode='A01'",
                   {stored, stored, stored});
        frmMemberList w(frmMemberList::Manage);
        w.cmdFind->click();
        const QStringList row = w.lvwThis->texts(0);
        // Columns 5, 8 and 9 are the balance, points and spending cells.
        QCOMPARE((QStringList{row.at(5), row.at(8), row.at(9)}), cells);
    }

    // A search whose query fails: the window shows the failed read's box,
    // as the database module words it, keeps the list empty and goes on.
    void listSearchFails()
    {
        // The injected read failure is cleared right after the click. The box must carry the
        // database module's wording with no icon, and the list stays empty. The next 查找 lists both
        // members without a box.
        frmMemberList w(frmMemberList::Manage);
        DbAccess::failReadAt(1);
        w.cmdFind->click();
        DbAccess::failReadAt(0);
        QCOMPARE(m_boxes->texts(),
                 QStringList{"Error 9999 (injected fault at read 1) in procedure GetRecordSet of "
                             "Module ZRmdDbAccess"});
        QCOMPARE(m_boxes->shown.first().icon, QMessageBox::NoIcon);
        QCOMPARE(w.lvwThis->itemCount(), 0);
        m_boxes->clear();
        w.cmdFind->click();
        QCOMPARE(w.lvwThis->itemCount(), 2);
        QVERIFY(m_boxes->shown.isEmpty());
    }

    // SelectMember opens the list in pick mode: 新增 and 充值 hidden, 确定 shown. 确定 with nothing
    // selected keeps it open. Selecting row 1 returns B02. 关闭, or closing with no button, returns
    // an empty code.
    void pickMode()
    {
        QStringList boxesWhileOpen;
        m_modal->on("frmMemberList", [&](QDialog *d) {
            auto *w = static_cast<frmMemberList *>(d);
            QVERIFY(!w->cmdAdd->isVisibleTo(w));
            QVERIFY(!w->cmdChongzhi->isVisibleTo(w));
            QVERIFY(w->cmdOK->isVisibleTo(w));
            w->cmdFind->click();
            w->cmdOK->click(); // nothing selected: stays open
            QVERIFY(w->isVisible());
            w->lvwThis->selectRow(1);
            w->cmdOK->click();
        });
        QCOMPARE(frmMemberList::SelectMember(), QString("B02"));
        m_modal->on("frmMemberList", [&](QDialog *d) {
            auto *w = static_cast<frmMemberList *>(d);
            w->cmdFind->click();
            w->lvwThis->selectRow(0);
            w->cmdClose->click();
        });
        QCOMPARE(frmMemberList::SelectMember(), QString());
        m_modal->on("frmMemberList", [&](QDialog *) {}); // closed by its close box
        QCOMPARE(frmMemberList::SelectMember(), QString());
        QCOMPARE(m_boxes->texts(), QStringList());
    }

    // LoadChongzhi fills the top-up page for the selected member, newest first, with keys "k" plus
    // the id. The bill page is filled when its tab is first shown and lists E1, which carries A01
    // in the card column, not E2. E3 added afterwards stays unseen across tab switches, so the
    // bills are not read again. A new search empties the top-up page.
    void recordPages()
    {
        insertRow("chongzhi", {{"chongzhiid", "T1"}, {"MemberCode", "A01"}, {"OperatorTime", "2026-12-01 10:00:00"}});
        insertRow("chongzhi", {{"chongzhiid", "T2"}, {"MemberCode", "A01"}, {"OperatorTime", "2026-12-02 10:00:00"}});
        insertRow("chongzhi", {{"chongzhiid", "T3"}, {"MemberCode", "B02"}, {"OperatorTime", "2026-12-03 10:00:00"}});
        TestSupport::newBill("E1").member("A01").card("A01").make();
        TestSupport::newBill("E2").member("A01").make();
        frmMemberList w(frmMemberList::Manage);
        w.cmdFind->click();
        w.lvwThis->selectRow(0);
        w.LoadChongzhi();
        QCOMPARE(w.lvwChongzhi->itemCount(), 2);
        QCOMPARE(w.lvwChongzhi->itemKey(0), QString("kT2")); // newest first
        QCOMPARE(w.lvwExpense->itemCount(), 0);
        w.ctbRecord->setCurrentIndex(1);
        QCOMPARE(w.lvwExpense->itemCount(), 1);
        QCOMPARE(w.lvwExpense->itemKey(0), QString("kE1"));
        // Back and forth does not read the bills again.
        TestSupport::newBill("E3").card("A01").make();
        w.ctbRecord->setCurrentIndex(0);
        w.ctbRecord->setCurrentIndex(1);
        QCOMPARE(w.lvwExpense->itemCount(), 1);
        // A new search empties the top-ups.
        w.cmdFind->click();
        QCOMPARE(w.lvwChongzhi->itemCount(), 0);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("withBill");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("topUpsLeft");
        // Asked when the member has bills: their top-ups are deleted too and the bills stay.
        const QString billQuestion
            = "如果您删除此会员的资料，那么此会员的储值卡充值记录也会被删除，此会员的消费单据仍会保留，"
              "您真打算这样做吗？\n"
              "提示：如果您打算保留此会员的资料，您可以将其状态设置为“暂停服务”。";
        // Added only when the balance is not zero, with two decimals, so B02 gets the plain
        // question alone.
        const QString balance = "\n此会员储值卡余额：￥1,234.50";
        // topUpsLeft counts both members' top-ups. Without bills, deleting keeps the member's
        // top-up (2 left). With bills and Ok it removes it (1 left).
        QTest::newRow("no bills, balance, OK") << "A01" << false << true << "您真要删除这个数据吗？" + balance << 2;
        QTest::newRow("no bills, no balance, OK") << "B02" << false << true << "您真要删除这个数据吗？" << 2;
        QTest::newRow("no bills, Cancel") << "B02" << false << false << "您真要删除这个数据吗？" << 2;
        QTest::newRow("bills, OK") << "A01" << true << true << billQuestion + balance << 1;
        QTest::newRow("bills, Cancel") << "A01" << true << false << billQuestion + balance << 2;
    }
    // One top-up is made for the chosen member and one for the other, so removal can be told apart
    // from a wipe. The question must default to Cancel. The bill is never deleted, whatever the
    // answer.
    void deleteAsksFirst()
    {
        QFETCH(QString, code);
        QFETCH(bool, withBill);
        QFETCH(bool, ok);
        QFETCH(QString, question);
        QFETCH(int, topUpsLeft);
        insertRow("chongzhi", {{"chongzhiid", "T1"}, {"MemberCode", code}});
        insertRow("chongzhi", {{"chongzhiid", "T2"}, {"MemberCode", code == "A01" ? "B02" : "A01"}});
        if (withBill)
            TestSupport::newBill("E1").member(code).card(code).make();
        frmMemberList w(frmMemberList::Manage);
        w.cmdFind->click();
        w.lvwThis->selectRow(w.lvwThis->findKey("K" + code));
        m_boxes->answers << (ok ? QMessageBox::Ok : QMessageBox::Cancel);
        w.cmdDelete->click();
        QCOMPARE(m_boxes->texts(), QStringList{question});
        QCOMPARE(m_boxes->shown.first().defaultButton, QMessageBox::Cancel);
        QCOMPARE(count("Member", "MemberCode='" + code + "'"), ok ? 0 : 1);
        QCOMPARE(w.lvwThis->itemCount(), ok ? 1 : 2);
        QCOMPARE(count("chongzhi"), topUpsLeft);
        QCOMPARE(count("Member"), ok ? 1 : 2);
        QCOMPARE(count("Expense"), withBill ? 1 : 0);
    }

    // A01 has a bill, so deleting it also removes its two top-ups. Every run whose write fails is
    // expected to show 不能删除此数据，因为它已经使用！, and two such runs are counted. The final run removes A01
    // and both top-ups.
    void deleteFaults()
    {
        insertRow("chongzhi", {{"chongzhiid", "T1"}, {"MemberCode", "A01"}});
        insertRow("chongzhi", {{"chongzhiid", "T2"}, {"MemberCode", "A01"}});
        TestSupport::newBill("E1").member("A01").make();
        frmMemberList w(frmMemberList::Manage);
        w.cmdFind->click();
        int failures = 0;
        const auto sweep = TestSupport::sweepWriteFaults({"Member", "chongzhi", "Expense"}, [&] {
            m_boxes->clear();
            w.lvwThis->selectRow(0);
            w.cmdDelete->click();
            if (m_boxes->texts().contains("不能删除此数据，因为它已经使用！"))
                ++failures;
        });
        QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join("\n")));
        QCOMPARE(sweep.faults, 2);
        QCOMPARE(failures, 2);
        QCOMPARE(count("Member", "MemberCode='A01'"), 0); // the last run went through
        QCOMPARE(count("chongzhi"), 0);
    }

    // With operator "nobody", each of the five buttons shows the no-rights box. The password
    // buttons check the selection first: with no row selected they show no box and open no dialog,
    // and both members remain.
    void buttonsWithoutRights()
    {
        AppState::ThisOperatorID = "nobody";
        frmMemberList w(frmMemberList::Manage);
        w.cmdFind->click();
        for (QPushButton *b : {w.cmdEdit, w.cmdDelete, w.cmdChongzhi, w.cmdSetup, w.cmdAdd}) {
            m_boxes->clear();
            b->click();
            QCOMPARE(m_boxes->texts(), QStringList{"您没有操作此项业务的权限！"});
        }
        // Password buttons look at the selection first.
        m_boxes->clear();
        w.cmdClearPw->click();
        w.cmdChangePw->click();
        QCOMPARE(m_boxes->texts(), QStringList());
        QVERIFY(m_modal->shown.isEmpty());
        QCOMPARE(count("Member"), 2);
    }

private:
    // Per-test program directory holding the data the windows read and write.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    // Records message boxes and supplies queued answers. pastedPhotoTooLargeIsRefused resets it to
    // let real boxes show.
    std::unique_ptr<TestSupport::MessageRecorder> m_boxes;
    // Runs the lambda registered for a dialog's object name when that dialog runs; shown lists the
    // dialogs it saw.
    std::unique_ptr<TestSupport::ModalDriver> m_modal;
};

QEL_TEST_MAIN(TestMembers)
#include "tst_members.moc"
