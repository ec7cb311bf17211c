// The options window's room types keep their columns under the window's list
// key: the list reads them there and 显示栏目 edits the same rows, although
// the list sits on a page of its own inside the window.
#include "Controls.h"
#include "DbAccess.h"
#include "ListView.h"
#include "RowBuilders.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "frmOption.h"
#include "frmZRDisplayCase.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <memory>

using DbAccess::ExecuteSQL;
using TestSupport::child;
using TestSupport::ModalDriver;

namespace {

QStringList captions(const ListView *l)
{
    QStringList t;
    for (int c = 0; c < l->columnCount(); ++c)
        t << l->columnCaption(c);
    return t;
}

} // namespace

class TestOptionColumns : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::ProgramDir> m_dir;

private slots:
    void init() { m_dir = std::make_unique<TestSupport::ProgramDir>(); }

    void cleanup()
    {
        delete frmOption::instance();
        m_dir.reset();
    }

    void roomTypeColumnsAreEditedWhereTheListReadsThem()
    {
        TestSupport::newPricePlan("p1").name("白天").slot(1, 0, 24, 0).make();
        TestSupport::newRoomType("a1").name("大包").plan("p1").make();
        frmOption *w = frmOption::ShowMe(1);
        auto *assorts = child<ListView>(w, "lvwHouseAssort");
        // The delivered columns: the keys hidden, name and price plan shown.
        QCOMPARE(captions(assorts), (QStringList{"分类名称", "计费标准"}));
        QCOMPARE(assorts->text(0, 1), QStringLiteral("白天"));

        ModalDriver driver;
        QString key;
        driver.on("frmZRDisplayCase", [&key](QDialog *d) {
            auto *editor = static_cast<frmZRDisplayCase *>(d);
            key = editor->listKey();
            auto *rows = editor->lvwThis;
            for (int r = 0; r < rows->itemCount(); ++r)
                if (rows->text(r, frmZRDisplayCase::Column::Title) == QStringLiteral("计费标准"))
                    rows->selectRow(r);
            editor->cmdHide->click();
            editor->OKButton->click();
        });
        QAction *columns = child<QMenu>(w, "mnuSetupHouseAssort")->findChild<QAction *>("mnuSetupHouseAssortSet");
        QVERIFY(columns);
        QCOMPARE(columns->text(), QStringLiteral("显示栏目"));
        columns->trigger();
        QCOMPARE(driver.shown, QStringList{"frmZRDisplayCase"});
        QCOMPARE(key, QStringLiteral("frmOption-lvwHouseAssort"));

        // The window opened again reads the edited rows.
        delete w;
        w = frmOption::ShowMe(1);
        assorts = child<ListView>(w, "lvwHouseAssort");
        QCOMPARE(captions(assorts), QStringList{"分类名称"});
        QCOMPARE(assorts->text(0, 0), QStringLiteral("大包"));
    }
};

QEL_TEST_MAIN(TestOptionColumns)
#include "tst_optioncolumns.moc"
