// The employee editor and the staff list driven through their windows.
#include "Controls.h"
#include "DbAccess.h"
#include "EditedElsewhere.h"
#include "ErrorTrap.h"
#include "FormControl.h"
#include "ListView.h"
#include "PhotoFile.h"
#include "Puissance.h"
#include "RecordSet.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Venue.h"
#include "frmEmployee.h"
#include "frmEmployeeList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using DbAccess::ExecuteSQL;
using DbAccess::queryValue;
using TestSupport::child;
using TestSupport::click;
using TestSupport::MessageRecorder;
using TestSupport::ModalDriver;
using TestSupport::ProgramDir;
using TestSupport::setText;
using TestSupport::textOf;

namespace {

// Expected box texts for a missing right and for a delete refused because the row is used; both
// are compared whole against recorded messages.
const QString NoRight = QStringLiteral("您没有操作此项业务的权限！");
const QString InUse = QStringLiteral("不能删除此数据，因为它已经使用！");

// Returns queryValue's text, so counts and concatenations are compared as strings such as "2".
QString value(const QString &sql, const DbAccess::Params &p = {})
{
    return queryValue(sql, p);
}

// An empty array covers a failed query, a missing row and a NULL column alike; photoIsNull tells
// NULL apart.
QByteArray storedPhoto(const QString &id)
{
    const RecordSet rs = DbAccess::query("select ThisPhoto from Employee where EmployeeID=?", {id});
    if (!rs.isValid() || rs.isEmpty() || rs.isNull("ThisPhoto"))
        return QByteArray();
    return rs.value("ThisPhoto").toByteArray();
}

bool photoIsNull(const QString &id)
{
    // SQLite answers "is null" with 1 or 0, which comes back here as the text "1" for a NULL
    // photo.
    return value("select ThisPhoto is null from Employee where EmployeeID=?", {id}) == "1";
}

QByteArray fileBytes(const QString &path)
{
    // A path that cannot be opened gives an empty array.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // On failure, QVERIFY returns only from this helper; the calling test carries on and records
    // the failure.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QSize twips(double w, double h)
{
    // The expected photo frame sizes are given in twips and converted the same way, rather than as
    // fixed pixels.
    return QSize(Twips::twipsToPixels(w), Twips::twipsToPixels(h));
}

// The file dialog of "选择" picks path (or is cancelled when path is empty).
void answerFileDialog(ModalDriver &driver, const QString &path, QStringList *filters = nullptr)
{
    // Also hands back the dialog's name filters when asked. An empty path returns without
    // selecting or accepting. photoChosenKeptAndRemoved registers this twice and expects the first
    // call to choose a file and the second to cancel.
    driver.on("dlgThis", [path, filters](QDialog *d) {
        auto *dialog = static_cast<QFileDialog *>(d);
        if (filters)
            *filters = dialog->nameFilters();
        if (path.isEmpty())
            return;
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
    });
}

} // namespace

class TestEmployee : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramDir> m_dir;
    // Temporary folder for the pictures the tests make, kept for the whole run; m_jpeg is the JPEG
    // made in initTestCase.
    QTemporaryDir m_files;
    QString m_jpeg;

private slots:
    void initTestCase()
    {
        // A small real JPEG, as the dialog's filter offers.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        m_jpeg = m_files.filePath("face.jpg");
        QVERIFY(picture.save(m_jpeg, "JPEG"));
    }

    void init()
    {
        // Each test gets a fresh program folder and venue data and is signed in as admin; tests
        // needing another login sign in again. The tests expect the employees M1 (张三, number 01)
        // and M2 (李四, 停职), two rows in all.
        m_dir = std::make_unique<ProgramDir>();
        TestSupport::fillVenue();
        TestSupport::signIn("admin");
    }
    void cleanup() { m_dir.reset(); }

    // ---- Editor ------------------------------------------------------------

    void addWithDefaults()
    {
        // A new window must start with sex option 0, birthday 2000-01-01, state 在职, no photo
        // choice, and the frame at its twips size.
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmEmployee", [](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("员工档案"));
            QVERIFY(child<QRadioButton>(d, "optSex_0")->isChecked());
            QCOMPARE(child<QDateEdit>(d, "dtpEmployeeBorn")->date(), QDate(2000, 1, 1));
            QCOMPARE(child<QComboBox>(d, "cmbState")->currentText(), QStringLiteral("在职"));
            QCOMPARE(static_cast<frmEmployee *>(d)->photoChoice(), QString());
            QCOMPARE(child<QLabel>(d, "imgThisPhoto")->size(), twips(3000, 2355));
            // Typed text is stored as it stands, blanks included.
            setText(d, "txtEmployeeCode", " 07");
            setText(d, "txtEmployeeName", "王五 ");
            click(d, "OKButton");
        });
        QVERIFY(frmEmployee::Add(nullptr));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        const QString id = value("select EmployeeID from Employee where EmployeeName='王五 '");
        QVERIFY(!id.isEmpty());
        // Trace: " 07|男|2000-01-01 00:00:00|0||" shows IDCard and EmployeeDesc stored as empty
        // text. In SQLite a NULL in any column would make the whole concatenation NULL.
        QCOMPARE(value("select Employeecode||'|'||Sex||'|'||EmployeeBorn||'|'||State||'|'||IDCard||'|'||EmployeeDesc "
                       "from Employee where EmployeeID=?",
                       {id}),
                 QStringLiteral(" 07|男|2000-01-01 00:00:00|0||"));
        // No photo was chosen, so the column stays NULL.
        QVERIFY(photoIsNull(id));
    }

    // Each row gives code, name, the expected box and the field that must hold focus; an empty
    // message means the save must go through.
    void checks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no code") << ""
                                 << "甲"
                                 << "请输入员工编号！"
                                 << "txtEmployeeCode";
        // Spaces count as a missing code and are reported before the empty name, so the code is
        // checked first.
        QTest::newRow("blank code, no name") << "   "
                                             << ""
                                             << "请输入员工编号！"
                                             << "txtEmployeeCode";
        QTest::newRow("blank name") << "09"
                                    << "  "
                                    << "请输入员工姓名！"
                                    << "txtEmployeeName";
        // Nothing checks the staff number is unique: "01" is 张三's.
        QTest::newRow("number already used") << "01"
                                             << "乙" << QString() << QString();
    }
    void checks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        const QString before = value("select count(*) from Employee");
        ModalDriver driver;
        MessageRecorder rec;
        QString focused, selected;
        driver.on("frmEmployee", [&](QDialog *d) {
            d->activateWindow();
            setText(d, "txtEmployeeCode", code);
            setText(d, "txtEmployeeName", name);
            click(d, "OKButton");
            // For an accepted row OK has closed the dialog, so there is nothing left to inspect.
            if (message.isEmpty())
                return;
            QVERIFY(d->isVisible());
            if (auto *e = qobject_cast<QLineEdit *>(d->focusWidget())) {
                focused = e->objectName();
                selected = e->selectedText();
            }
        });
        const bool saved = frmEmployee::Add(nullptr);
        if (message.isEmpty()) {
            QVERIFY(saved);
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
            // The duplicate number gives two rows with code 01: 张三's and the new one.
            QCOMPARE(value("select count(*) from Employee where Employeecode=?", {code}), QStringLiteral("2"));
            return;
        }
        QVERIFY(!saved);
        QCOMPARE(rec.texts(), QStringList{message});
        // Both refusals use the Information icon.
        QCOMPARE(rec.shown.first().icon, QMessageBox::Information);
        QCOMPARE(focused, focus);
        QCOMPARE(selected, focus == "txtEmployeeCode" ? code : name);
        QCOMPARE(value("select count(*) from Employee"), before);
    }

    // Every column round-trips; an odd sex shows and saves as 女, an empty
    // birthday as 1900-01-01, a suspended employee stays suspended.
    void editShowsAndStores()
    {
        // M9 has sex '?', a NULL birthday and state 1. before captures all its text columns so the
        // round trip can be compared in one string.
        ExecuteSQL("insert into Employee (EmployeeID, Employeecode, EmployeeName, Sex, EmployeeBorn, IDCard, "
                   "EmployeePhone, movephone, Fax, Postcode, email, EmployeeAddress, State, EmployeeDesc) values "
                   "('M9', 'A9', '周八', '?', NULL, '110101', '0101', '139', '0102', '100000', 'z@x.cn', '北京路', 1, "
                   "'夜班')");
        const QString before = value("select Employeecode||IDCard||EmployeePhone||movephone||Fax||Postcode||email||"
                                     "EmployeeAddress||EmployeeDesc from Employee where EmployeeID='M9'");
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmEmployee", [](QDialog *d) {
            QCOMPARE(textOf(d, "txtEmployeeCode"), QStringLiteral("A9"));
            QCOMPARE(textOf(d, "txtEmployeeName"), QStringLiteral("周八"));
            QCOMPARE(textOf(d, "txtIDCard"), QStringLiteral("110101"));
            QCOMPARE(textOf(d, "txtPhone"), QStringLiteral("0101"));
            QCOMPARE(textOf(d, "txtMovePhone"), QStringLiteral("139"));
            QCOMPARE(textOf(d, "txtFax"), QStringLiteral("0102"));
            QCOMPARE(textOf(d, "txtPostCode"), QStringLiteral("100000"));
            QCOMPARE(textOf(d, "txtEMail"), QStringLiteral("z@x.cn"));
            QCOMPARE(textOf(d, "txtAddress"), QStringLiteral("北京路"));
            QCOMPARE(textOf(d, "txtDesc"), QStringLiteral("夜班"));
            // The odd sex '?' shows as option 1 and, by the check after saving, is stored as 女.
            QVERIFY(child<QRadioButton>(d, "optSex_1")->isChecked());
            QCOMPARE(child<QDateEdit>(d, "dtpEmployeeBorn")->date(), QDate(1900, 1, 1));
            QCOMPARE(child<QComboBox>(d, "cmbState")->currentText(), QStringLiteral("停职"));
            click(d, "OKButton");
        });
        QVERIFY(frmEmployee::Edit("M9", nullptr));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        // Trace: '?' becomes 女, the NULL birthday becomes 1900-01-01 00:00:00, and state 1 (停职) is
        // kept.
        QCOMPARE(value("select Sex||'|'||EmployeeBorn||'|'||State from Employee where EmployeeID='M9'"),
                 QStringLiteral("女|1900-01-01 00:00:00|1"));
        QCOMPARE(value("select Employeecode||IDCard||EmployeePhone||movephone||Fax||Postcode||email||"
                       "EmployeeAddress||EmployeeDesc from Employee where EmployeeID='M9'"),
                 before);

        // Changes reach the row; Cancel writes nothing.
        driver.on("frmEmployee", [](QDialog *d) {
            // Option 0, a new date and state index 0 must store 男, 1990-05-06 and 0.
            child<QRadioButton>(d, "optSex_0")->setChecked(true);
            child<QDateEdit>(d, "dtpEmployeeBorn")->setDate(QDate(1990, 5, 6));
            child<QComboBox>(d, "cmbState")->setCurrentIndex(0);
            setText(d, "txtEmployeeName", "周八八");
            click(d, "OKButton");
        });
        QVERIFY(frmEmployee::Edit("M9", nullptr));
        driver.on("frmEmployee", [](QDialog *d) {
            setText(d, "txtEmployeeName", "不存");
            click(d, "CancelButton");
        });
        // Cancel answers false, and the final check shows 不存 never reached the row.
        QVERIFY(!frmEmployee::Edit("M9", nullptr));
        QCOMPARE(value("select EmployeeName||'|'||Sex||'|'||EmployeeBorn||'|'||State from Employee "
                       "where EmployeeID='M9'"),
                 QStringLiteral("周八八|男|1990-05-06 00:00:00|0"));
    }

    // The editor writes only what was changed in it: a field another station
    // changed meanwhile stays as stored there, one changed at both refuses
    // the save naming it, the typing kept and the box showing the stored
    // text, so the next 确定 saves against the row as now stored.
    void editChangedAtAnotherStation_data()
    {
        using Case = TestSupport::EditedElsewhereCase;
        // Each case names the update made elsewhere, the field and text typed here, the expected
        // refusal box, the text the box must show afterwards, and a remark field with its text.
        QTest::addColumn<Case>("edit");
        QTest::addColumn<QString>("saved"); // a condition on M9 after the last 确定
        const QString phone = "update Employee set EmployeePhone='0202' where EmployeeID='M9'";
        const QString renamed = "update Employee set EmployeeName='周捌' where EmployeeID='M9'";
        // Builds the expected refusal from the field's caption and the value the other station
        // stored.
        const auto told = [](const QString &field, const QString &now) {
            return "员工 A9（周八）的“" + field + "”在本窗口打开后已被其他站点改为“" + now
                + "”，本次没有保存！请核对后再保存。";
        };
        // The remark is typed here in every case: kept after a refusal, saved at the end.
        QTest::newRow("phone elsewhere, address here")
            << Case{phone, "txtAddress", "Nanjing Rd", "", "", "", "txtDesc", "day"}
            << "EmployeePhone='0202' AND EmployeeAddress='Nanjing Rd'";
        // Trace: the other station sets 0202 and this window types 0303. The save is refused
        // naming 电话 with 0202, and the box then shows 0202. The final 确定 saves against 0202, so
        // the phone stays 0202 and the address stays 北京路.
        QTest::newRow("phone at both") << Case{phone, "txtPhone", "0303",    told("电话", "0202"),
                                               "",    "0202",     "txtDesc", "day"}
                                       << "EmployeePhone='0202' AND EmployeeAddress='北京路'";
        // The state changed elsewhere and the name changed here are different fields, so both
        // survive.
        QTest::newRow("back on duty elsewhere, name here") << Case{"update Employee set State=0 where EmployeeID='M9'",
                                                                   "txtEmployeeName",
                                                                   "Zhou88",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "txtDesc",
                                                                   "day"}
                                                           << "State=0 AND EmployeeName='Zhou88'";
        // Both sides changed the name, so the other station's 周捌 stays and State keeps its 1.
        QTest::newRow("name at both") << Case{renamed, "txtEmployeeName", "Zhou88", told("姓名", "周捌"), "",
                                              "周捌",  "txtDesc",         "day"}
                                      << "EmployeeName='周捌' AND State=1";
    }

    void editChangedAtAnotherStation()
    {
        QFETCH(TestSupport::EditedElsewhereCase, edit);
        QFETCH(QString, saved);
        ExecuteSQL("insert into Employee (EmployeeID, Employeecode, EmployeeName, Sex, EmployeeBorn, "
                   "EmployeePhone, EmployeeAddress, State, EmployeeDesc) values "
                   "('M9', 'A9', '周八', '男', '1990-05-06 00:00:00', '0101', '北京路', 1, '夜班')");
        // quote() renders NULL differently from text, so the snapshot tells an empty value from a
        // missing one.
        const QString row = "select quote(EmployeeName)||quote(EmployeePhone)||quote(EmployeeAddress)||quote(State)"
                            "||quote(EmployeeDesc) from Employee where EmployeeID='M9'";
        ModalDriver driver;
        MessageRecorder rec;
        TestSupport::EditedElsewhereRun run;
        TestSupport::runEditedElsewhere(driver, rec, "frmEmployee", "OKButton", row, edit, run);
        QVERIFY(frmEmployee::Edit("M9", nullptr));
        TestSupport::verifyEditedElsewhere(edit, run, rec);
        // The case's condition is ANDed with EmployeeDesc='day', so the remark typed in every case
        // must also have been saved.
        QVERIFY2(value("select count(*) from Employee where EmployeeID='M9' and EmployeeDesc='day' and " + saved)
                     == "1",
                 qPrintable(value(row)));
    }

    // ---- Photo -------------------------------------------------------------

    void photoChosenKeptAndRemoved()
    {
        const QByteArray jpeg = fileBytes(m_jpeg);
        // The JPEG start-of-image marker confirms the picture was saved as JPEG.
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        ModalDriver driver;
        MessageRecorder rec;
        QStringList filters;
        QStringList choices;
        // Chosen, then 选择 again and cancelled: the first file stays.
        answerFileDialog(driver, m_jpeg, &filters);
        answerFileDialog(driver, QString());
        driver.on("frmEmployee", [&](QDialog *d) {
            auto *editor = static_cast<frmEmployee *>(d);
            setText(d, "txtEmployeeCode", "P1");
            setText(d, "txtEmployeeName", "照片");
            click(d, "cmdImageSet");
            // photoChoice holds the chosen path; the cancelled second dialog leaves it unchanged,
            // so both entries equal m_jpeg.
            choices << editor->photoChoice();
            QVERIFY(!child<QLabel>(d, "imgThisPhoto")->pixmap().isNull());
            click(d, "cmdImageSet");
            choices << editor->photoChoice();
            click(d, "OKButton");
        });
        QVERIFY(frmEmployee::Add(nullptr));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(choices, (QStringList{m_jpeg, m_jpeg}));
        // The dialog's filters must offer jpg, gif and bmp.
        QVERIFY2(filters.join('|').contains("*.jpg") && filters.join('|').contains("*.gif")
                     && filters.join('|').contains("*.bmp"),
                 qPrintable(filters.join('|')));
        const QString id = value("select EmployeeID from Employee where Employeecode='P1'");
        QCOMPARE(storedPhoto(id), jpeg); // the file's bytes, unchanged

        // Untouched, the stored photo stays; nothing is written beside the program.
        driver.on("frmEmployee", [&](QDialog *d) {
            choices << static_cast<frmEmployee *>(d)->photoChoice();
            QVERIFY(!child<QLabel>(d, "imgThisPhoto")->pixmap().isNull());
            click(d, "OKButton");
        });
        QVERIFY(frmEmployee::Edit(id, nullptr));
        // A stored photo left alone reports the choice "Y".
        QCOMPARE(choices.last(), QStringLiteral("Y"));
        QCOMPARE(storedPhoto(id), jpeg);
        // Showing a stored photo must not leave a temp.db file in the program folder.
        QVERIFY(!QFile::exists(m_dir->file("temp.db")));

        // 删除 shrinks the frame; the photo goes only with the save.
        driver.on("frmEmployee", [&](QDialog *d) {
            click(d, "cmdImageDel");
            // After 删除 the frame is the smaller 1500 by 1500 twips and empty, and the choice is
            // cleared.
            QCOMPARE(child<QLabel>(d, "imgThisPhoto")->size(), twips(1500, 1500));
            QVERIFY(child<QLabel>(d, "imgThisPhoto")->pixmap().isNull());
            QCOMPARE(static_cast<frmEmployee *>(d)->photoChoice(), QString());
            // The database still holds the photo while the window is open.
            QCOMPARE(storedPhoto(id), jpeg);
            click(d, "OKButton");
        });
        QVERIFY(frmEmployee::Edit(id, nullptr));
        QVERIFY(photoIsNull(id));
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
    }

    void photoRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray jpeg = fileBytes(m_jpeg);
        // A picture padded past the limit by one byte; at the limit exactly it is taken.
        QByteArray over = jpeg + QByteArray(PhotoFile::MaxBytes - jpeg.size() + 1, '\0');
        QByteArray at = jpeg + QByteArray(PhotoFile::MaxBytes - jpeg.size(), '\0');
        QTest::newRow("over 5 MB") << over << PhotoFile::tooLargeText();
        QTest::newRow("5 MB exactly") << at << QString();
        QTest::newRow("not a picture") << QByteArray("just some text, not an image\n") << PhotoFile::notPictureText();
        QTest::newRow("empty file") << QByteArray() << PhotoFile::notPictureText();
    }
    // A refused file leaves the stored photo and the choice as they were.
    void photoRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QByteArray jpeg = fileBytes(m_jpeg);
        // M1 starts with the JPEG, so a refused file can be seen to leave it in place.
        ExecuteSQL("update Employee set ThisPhoto=? where EmployeeID='M1'", {jpeg});
        const QString path = m_files.filePath("candidate.jpg");
        writeFile(path, bytes);
        ModalDriver driver;
        MessageRecorder rec;
        QString choice;
        answerFileDialog(driver, path);
        driver.on("frmEmployee", [&](QDialog *d) {
            click(d, "cmdImageSet");
            choice = static_cast<frmEmployee *>(d)->photoChoice();
            QVERIFY(!child<QLabel>(d, "imgThisPhoto")->pixmap().isNull());
            click(d, "OKButton");
        });
        QVERIFY(frmEmployee::Edit("M1", nullptr));
        // An accepted file becomes the choice, and its exact bytes are stored.
        if (message.isEmpty()) {
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
            QCOMPARE(choice, path);
            QCOMPARE(storedPhoto("M1"), bytes);
            return;
        }
        QCOMPARE(rec.texts(), QStringList{message});
        // After a refusal the choice goes back to "Y" for the stored photo, and the stored bytes
        // are unchanged.
        QCOMPARE(choice, QStringLiteral("Y"));
        QCOMPARE(storedPhoto("M1"), jpeg);
    }

    // Bytes that are no picture (written by something else) are kept, only
    // not shown; every other field still shows.
    void storedPhotoNotAPicture()
    {
        // The stored bytes are no picture: exactly one box with the not-picture text must appear.
        // The name still loads, the choice stays "Y", and OK saves without touching the bytes.
        ExecuteSQL("update Employee set ThisPhoto=? where EmployeeID='M1'", {QByteArray("garbage")});
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmEmployee", [](QDialog *d) {
            QCOMPARE(textOf(d, "txtEmployeeName"), QStringLiteral("张三"));
            QCOMPARE(static_cast<frmEmployee *>(d)->photoChoice(), QStringLiteral("Y"));
            click(d, "OKButton");
        });
        QVERIFY(frmEmployee::Edit("M1", nullptr));
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY(rec.texts().first().contains(PhotoFile::notPictureText()));
        QCOMPARE(storedPhoto("M1"), QByteArray("garbage"));
    }

    // A failed write keeps the editor open with the input and changes nothing.
    void saveFaultLeavesRowAlone()
    {
        ExecuteSQL("update Employee set ThisPhoto=? where EmployeeID='M1'", {fileBytes(m_jpeg)});
        QImage other(10, 10, QImage::Format_RGB32);
        other.fill(Qt::red);
        const QString second = m_files.filePath("second.bmp");
        QVERIFY(other.save(second, "BMP"));
        // The sweep runs twice, editing M1 and then adding F1, each choosing the BMP; each mode
        // must have at least one write to Employee that can be faulted.
        for (const bool adding : {false, true}) {
            const auto sweep = TestSupport::sweepWriteFaults({"Employee"}, [&] {
                ModalDriver driver;
                MessageRecorder rec;
                answerFileDialog(driver, second);
                driver.on("frmEmployee", [](QDialog *d) {
                    setText(d, "txtEmployeeCode", "F1");
                    setText(d, "txtEmployeeName", "故障");
                    click(d, "cmdImageSet");
                    click(d, "OKButton");
                });
                if (adding)
                    frmEmployee::Add(nullptr);
                else
                    frmEmployee::Edit("M1", nullptr);
            });
            QVERIFY2(sweep.faults >= 1, adding ? "add" : "edit");
            QVERIFY2(sweep.problems.isEmpty(), qPrintable(sweep.problems.join('\n')));
        }
        // The stored bytes are the BMP file's own, with no conversion.
        QCOMPARE(storedPhoto("M1"), fileBytes(second)); // the last, unfailed run went through
    }

    // ---- List --------------------------------------------------------------

    void listShowsConfiguredColumnsSortedByFirst()
    {
        // M3 gets number 00, so sorting on the number puts 赵 first even though the name order
        // would differ.
        ExecuteSQL("insert into Employee (EmployeeID, Employeecode, EmployeeName, State) values ('M3', '00', '赵', 0)");
        ModalDriver driver;
        QStringList names, headers;
        driver.on("frmEmployeeList", [&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("员工管理"));
            auto *list = child<ListView>(d, "lvwThis");
            for (int c = 0; c < list->columnCount(); ++c)
                headers << list->columnCaption(c);
            const int name = list->columnIndex("EmployeeName");
            for (int r = 0; r < list->itemCount(); ++r)
                names << list->text(r, name) + "/" + list->itemKey(r).mid(1);
            QCOMPARE(list->text(list->findKey("kM2"), list->columnIndex("State")), QStringLiteral("停职"));
            // The photo column is not among the list's columns.
            QVERIFY(list->columnIndex("ThisPhoto") < 0);
        });
        frmEmployeeList().ShowMe();
        // Sorted on the first shown column, the staff number, not by name.
        QCOMPARE(names, (QStringList{"赵/M3", "张三/M1", "李四/M2"}));
        QVERIFY2(headers.contains("员工编号") && headers.contains("姓名") && !headers.contains("员工编码"),
                 qPrintable(headers.join('|')));
    }

    // Whichever read of the list or the editor fails, the window shows that
    // read's box first, as the database module words it, handles it itself
    // (nothing reaches the application's guard) and the program goes on.
    void everyReadOfListAndEditorFails_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::newRow("list") << false;
        QTest::newRow("editor") << true;
    }
    void everyReadOfListAndEditorFails()
    {
        QFETCH(bool, editor);
        const auto open = [editor] {
            ModalDriver driver;
            driver.on("frmEmployeeList", [](QDialog *) {});
            driver.on("frmEmployee", [](QDialog *) {});
            if (editor)
                frmEmployee::Edit("M1", nullptr);
            else
                frmEmployeeList().ShowMe();
        };
        // Fails read n for n = 1, 2, … and reopens each time. Once readCount shows fewer than n
        // reads, every read has been covered and the loop ends. Each failing run must first show
        // the injected-fault box from GetRecordSet or GetFirstValue, and no error may reach
        // ErrorTrap.
        int n = 1;
        for (;; ++n) {
            MessageRecorder rec;
            const int escaped = ErrorTrap::escapedCount();
            DbAccess::failReadAt(n);
            open();
            const bool reached = DbAccess::readCount() >= n;
            // Reset to 0 before any check can return early from the loop.
            DbAccess::failReadAt(0);
            const QString at = QStringLiteral("read %1: ").arg(n) + rec.texts().join(" | ");
            QVERIFY2(ErrorTrap::escapedCount() == escaped, qPrintable(at));
            if (!reached)
                break;
            QVERIFY2(!rec.shown.isEmpty(), qPrintable(at));
            QVERIFY2(QRegularExpression(QStringLiteral("^Error 9999 \\(injected fault at read %1\\) in procedure "
                                                       "Get(RecordSet|FirstValue) of Module ZRmdDbAccess$")
                                            .arg(n))
                         .match(rec.texts().first())
                         .hasMatch(),
                     qPrintable(at));
        }
        // At least read 1 must have been reached.
        QVERIFY2(n > 1, "no read was made");
    }

    // Every change asks for C012 first, even with nothing selected; export needs none.
    void listRights_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("dialogs");
        const QStringList none;
        QTest::newRow("trainee adds") << "trainee"
                                      << "cmdAdd" << false << QStringList{NoRight} << none;
        QTest::newRow("trainee edits") << "trainee"
                                       << "cmdEdit" << true << QStringList{NoRight} << none;
        QTest::newRow("trainee deletes") << "trainee"
                                         << "cmdDel" << true << QStringList{NoRight} << none;
        // With no row selected, admin's edit and delete clicks show no box and open no editor.
        QTest::newRow("admin edits nothing") << "admin"
                                             << "cmdEdit" << false << none << none;
        QTest::newRow("admin deletes nothing") << "admin"
                                               << "cmdDel" << false << none << none;
        QTest::newRow("admin edits") << "admin"
                                     << "cmdEdit" << true << none << QStringList{"frmEmployee"};
        QTest::newRow("admin adds") << "admin"
                                    << "cmdAdd" << false << none << QStringList{"frmEmployee"};
    }
    void listRights()
    {
        QFETCH(QString, login);
        QFETCH(QString, button);
        QFETCH(bool, select);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, dialogs);
        TestSupport::signIn(login);
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmEmployeeList", [&](QDialog *d) {
            auto *list = child<ListView>(d, "lvwThis");
            // Selects 李四 by key before clicking when the row asks for a selection.
            if (select)
                list->selectRow(list->findKey("kM2"));
            click(d, button);
        });
        driver.on("frmEmployee", [](QDialog *d) { click(d, "CancelButton"); });
        frmEmployeeList().ShowMe();
        QCOMPARE(rec.texts(), messages);
        // mid(1) drops the list window, which is always the first shown.
        QCOMPARE(driver.shown.mid(1), dialogs);
        // Refusals and the Cancel in the editor leave the two starting employees.
        QCOMPARE(value("select count(*) from Employee"), QStringLiteral("2"));
    }

    void exportNeedsNoRight()
    {
        TestSupport::signIn("trainee");
        ModalDriver driver;
        MessageRecorder rec;
        driver.on("frmEmployeeList", [](QDialog *d) { click(d, "cmdOutExcel"); });
        frmEmployeeList().ShowMe();
        QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.texts().join('|')));
        // Exactly one .xlsx file must appear in the program folder's Export folder.
        const QStringList files = QDir(m_dir->file("Export")).entryList({"*.xlsx"}, QDir::Files);
        QCOMPARE(files.size(), 1);
    }

    // A list reloads after a save; rooms and bills that name an employee keep it.
    void listAddAndDelete()
    {
        // 王五 is named only by a closed bill, 李四 by nothing.
        ExecuteSQL(
            "insert into Employee (EmployeeID, Employeecode, EmployeeName, State) values ('M3', '03', '王五', 0)");
        // Pointing bill E2 at M3 makes M3 used as well.
        ExecuteSQL("update Expense set employeeID='M3' where ExpenseID='E2'");
        ModalDriver driver;
        MessageRecorder rec;
        QList<int> counts;
        auto select = [](QDialog *d, const QString &id) {
            auto *list = child<ListView>(d, "lvwThis");
            list->selectRow(list->findKey("k" + id));
        };
        driver.on("frmEmployee", [](QDialog *d) {
            setText(d, "txtEmployeeCode", "04");
            setText(d, "txtEmployeeName", "钱九");
            click(d, "OKButton");
        });
        driver.on("frmEmployeeList", [&](QDialog *d) {
            auto *list = child<ListView>(d, "lvwThis");
            counts << list->itemCount();
            click(d, "cmdAdd");
            counts << list->itemCount();
            // Trace of counts: 3 at start, 4 after adding 钱九, 4 after M1 is refused, 4 after M3 is
            // refused, and 3 once M2, named by nothing, is deleted.
            for (const char *id : {"M1", "M3", "M2"}) {
                select(d, id);
                click(d, "cmdDel");
                counts << list->itemCount();
            }
        });
        frmEmployeeList().ShowMe();
        QCOMPARE(counts, (QList<int>{3, 4, 4, 4, 3}));
        QCOMPARE(rec.texts(), (QStringList{InUse, InUse}));
        // What remains is 钱九, 张三 and 王五; 李四 is gone.
        QCOMPARE(value("select group_concat(EmployeeName, ',') from (select EmployeeName from Employee "
                       "order by EmployeeID)"),
                 QStringLiteral("钱九,张三,王五")); // the new key is a date, before the letters
    }

    // 显示栏目 opens the column editor of this list; the list keeps its columns until reloaded.
    void showCaseOpensColumnEditor()
    {
        ModalDriver driver;
        int columnsBefore = -1, columnsAfter = -2;
        // The column editor is given an empty handler, so the test checks only that it opens.
        driver.on("frmZRDisplayCase", [](QDialog *) {});
        driver.on("frmEmployeeList", [&](QDialog *d) {
            auto *list = child<ListView>(d, "lvwThis");
            columnsBefore = list->columnCount();
            // What the editor would save: only the name left showing.
            ExecuteSQL("update XK_FormControl set IsShow='N' where FormControlName='frmEmployeeList-lvwThis' "
                       "and colname<>'EmployeeName'");
            auto *menu = child<QMenu>(d, "mnuSetup");
            QAction *item = menu->findChild<QAction *>("mnuShowCase");
            QCOMPARE(item->text(), QStringLiteral("显示栏目"));
            item->trigger();
            // Read before LoadList: triggering the menu item alone leaves the list's columns as
            // they were.
            columnsAfter = list->columnCount();
            // LoadList rereads the column settings, so only the one column still shown is left.
            static_cast<frmEmployeeList *>(d)->LoadList();
            QCOMPARE(list->columnCount(), 1);
        });
        frmEmployeeList().ShowMe();
        QVERIFY(driver.shown.contains("frmZRDisplayCase"));
        QVERIFY(columnsBefore > 1);
        QCOMPARE(columnsAfter, columnsBefore);
    }
};

QEL_TEST_MAIN(TestEmployee)
#include "tst_employee.moc"
