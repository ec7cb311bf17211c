/*
 * Exercises the form helper functions and the AutoInput store: icons and control pictures looked
 * up in the program's Image folder, toolbar icons set by position or by key, Enter moving focus,
 * select-all and fill-on-focus for line edits, file selection through the modal hook, and
 * remembered inputs in sys_AutoInput. One ProgramDir serves the whole run, so pictures written by
 * one test remain for later ones, and selectFile uses the Default.jpg written earlier. The focus
 * tests show real windows and wait for them to be exposed or active, since focus changes and key
 * events need a live window.
 */
#include "AutoInput.h"
#include "DbAccess.h"
#include "FormHelpers.h"
#include "ListView.h"
#include "RecordSet.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

class TestFormHelpers : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;

    // Writes a 16×16 picture of a single colour, so the pixel at (8, 8) read back later identifies
    // which file was used.
    void writePicture(const QString &name, const QColor &color, const char *format)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(color);
        QVERIFY(image.save(m_dir->file(QStringLiteral("Image/") + name), format));
    }
    // Ordered by thisValue, so expected lists follow that order: " 加辣 ", with its leading blank,
    // comes before "it's hot", which comes before the Chinese entries.
    static QStringList remembered(const QString &kind)
    {
        QStringList out;
        RecordSet rs = DbAccess::query(
            QStringLiteral("select thisValue from sys_AutoInput where autoInputType = ? order by thisValue"), {kind});
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        return out;
    }

private slots:
    void initTestCase() { m_dir = std::make_unique<TestSupport::ProgramDir>(); }
    void cleanupTestCase() { m_dir.reset(); }

    // ---- pictures ------------------------------------------------------------

    void formIconFallsBackToDefault()
    {
        // With neither a form-specific file nor Default.ico present, SetFormIcon returns false and
        // the icon keeps its cache key. Once Default.ico exists it is used, while frmOpenHouse
        // picks up OpenHouse.ico, its name without the frm prefix.
        QWidget ware;
        ware.setObjectName(QStringLiteral("frmWare"));
        const qint64 before = ware.windowIcon().cacheKey();
        QVERIFY(!FormHelpers::SetFormIcon(&ware)); // neither file yet: icon left as it was
        QCOMPARE(ware.windowIcon().cacheKey(), before);

        writePicture(QStringLiteral("Default.ico"), Qt::red, "ICO");
        QVERIFY(FormHelpers::SetFormIcon(&ware));
        QCOMPARE(ware.windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));

        writePicture(QStringLiteral("OpenHouse.ico"), Qt::blue, "ICO");
        QWidget open;
        open.setObjectName(QStringLiteral("frmOpenHouse"));
        QVERIFY(FormHelpers::SetFormIcon(&open));
        QCOMPARE(open.windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    }

    void controlPictureByNameElseDefaultJpg()
    {
        // The lookup for frmMain, imglstLvw and Use reads Main-lstLvw-Use.ico, dropping the frm
        // and img prefixes. A state with no file, such as Stop, falls back to Default.jpg, and the
        // lightness bound allows for JPEG loss.
        QVERIFY(FormHelpers::GetControlPicture(QStringLiteral("frmMain"), QStringLiteral("imglstLvw"),
                                               QStringLiteral("Use"))
                    .isNull());
        writePicture(QStringLiteral("Default.jpg"), Qt::white, "JPG");
        writePicture(QStringLiteral("Main-lstLvw-Use.ico"), Qt::green, "ICO");
        const QPixmap use = FormHelpers::GetControlPicture(QStringLiteral("frmMain"), QStringLiteral("imglstLvw"),
                                                           QStringLiteral("Use"));
        QCOMPARE(use.toImage().pixelColor(8, 8), QColor(Qt::green));
        const QPixmap stop = FormHelpers::GetControlPicture(QStringLiteral("frmMain"), QStringLiteral("imglstLvw"),
                                                            QStringLiteral("Stop"));
        QVERIFY(!stop.isNull());
        QVERIFY(stop.toImage().pixelColor(8, 8).lightness() > 240); // the white default
    }

    void toolbarPicturesByPlaceOrKey()
    {
        // Pictures are numbered from 1: A is 1, gap is 2 and B is 3. In the first toolbar the
        // separator takes position 2, so B receives picture 3. In the second toolbar each action's
        // object name selects the picture by key, whatever its position.
        ImageList pictures;
        QPixmap pm(8, 8);
        for (const char *key : {"A", "gap", "B"}) {
            pictures.add(QString::fromLatin1(key), QIcon(pm));
            pm = QPixmap(9 + pictures.count(), 9); // distinct sizes tell the pictures apart
        }
        QToolBar bar;
        QAction *a = bar.addAction(QStringLiteral("A"));
        bar.addSeparator();
        QAction *b = bar.addAction(QStringLiteral("B"));
        FormHelpers::SetToolbarImage(&bar, pictures);
        QCOMPARE(a->icon().cacheKey(), pictures.icon(1).cacheKey());
        QCOMPARE(b->icon().cacheKey(), pictures.icon(3).cacheKey());

        QToolBar keyed;
        QAction *x = keyed.addAction(QStringLiteral("x"));
        x->setObjectName(QStringLiteral("B"));
        QAction *y = keyed.addAction(QStringLiteral("y"));
        y->setObjectName(QStringLiteral("A"));
        FormHelpers::SetToolbarImage(&keyed, pictures);
        QCOMPARE(x->icon().cacheKey(), pictures.icon(QStringLiteral("B")).cacheKey());
        QCOMPARE(y->icon().cacheKey(), pictures.icon(QStringLiteral("A")).cacheKey());
    }

    // ---- focus -----------------------------------------------------------------

    void selectControlAndEnterToNext()
    {
        // The first spin box is found after the first line edit, the hidden edit is skipped, and
        // keypad Enter moves focus like Return. The field reached has its text selected.
        QWidget window;
        auto *first = new QLineEdit(QStringLiteral("hello"), &window);
        auto *spin = new QSpinBox(&window);
        spin->setValue(42);
        auto *hidden = new QLineEdit(&window);
        auto *last = new QLineEdit(QStringLiteral("world"), &window);
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(spin), static_cast<QWidget *>(hidden),
                           static_cast<QWidget *>(last)})
            layout->addWidget(w);
        window.show();
        hidden->hide();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();

        FormHelpers::SelectControl(first);
        QVERIFY(first->hasFocus());
        QCOMPARE(first->selectedText(), QStringLiteral("hello"));

        FormHelpers::installEnterToNext(&window);
        QTest::keyClick(first, Qt::Key_Return);
        QVERIFY(spin->hasFocus());
        QTest::keyClick(spin, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(last->hasFocus()); // the hidden box is passed over
        QCOMPARE(last->selectedText(), QStringLiteral("world"));
    }

    // Enter moves on from the fields given, check boxes and date boxes
    // included (a date box moves to the next field, not to its next part);
    // a field with its own Enter action runs that instead, the last one set.
    void enterMovesOnAndOwnActions()
    {
        // The nullptr in the list is passed over. Enter on the check box moves focus without
        // toggling it. Of the two onEnter calls on desc, only the later action runs and only one
        // qel_EnterAction child remains, so runs stays 0.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *date = new QDateEdit(QDate(2024, 5, 1), &window);
        auto *check = new QCheckBox(QStringLiteral("打印"), &window);
        auto *disabled = new QLineEdit(&window);
        disabled->setEnabled(false);
        auto *desc = new QLineEdit(&window);
        auto *ok = new QPushButton(QStringLiteral("确定"), &window);
        for (QWidget *w : {static_cast<QWidget *>(date), static_cast<QWidget *>(check),
                           static_cast<QWidget *>(disabled), static_cast<QWidget *>(desc), static_cast<QWidget *>(ok)})
            layout->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();

        FormHelpers::enterMovesOn({date, check, nullptr});
        int runs = 0;
        FormHelpers::onEnter(desc, [&] { ++runs; });
        FormHelpers::onEnter(desc, [&] { ok->setFocus(); });

        date->setFocus();
        QTest::keyClick(date, Qt::Key_Return);
        QVERIFY(check->hasFocus());
        QTest::keyClick(check, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(desc->hasFocus()); // the disabled box is passed over
        QVERIFY(!check->isChecked());
        QTest::keyClick(desc, Qt::Key_Return);
        QVERIFY(ok->hasFocus());
        QCOMPARE(runs, 0);
        QCOMPARE(desc->findChildren<QObject *>(QStringLiteral("qel_EnterAction")).size(), 1);
    }

    void selectAllOnFocusByKeyAndByMouse()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *first = new QLineEdit(QStringLiteral("abc"), &window);
        auto *money = new QLineEdit(QStringLiteral("12.50"), &window);
        auto *plain = new QLineEdit(QStringLiteral("keep"), &window);
        layout->addWidget(first);
        layout->addWidget(money);
        layout->addWidget(plain);
        FormHelpers::selectAllOnFocus({money, nullptr});
        // Registering the same box twice must not add a second filter.
        FormHelpers::selectAllOnFocus({money}); // a second call adds no second filter
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        first->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(first, Qt::Key_Tab);
        // QTRY_COMPARE waits, because the selection may arrive after the focus event.
        QTRY_COMPARE(money->selectedText(), QStringLiteral("12.50"));

        // A click places the cursor after the focus arrives; the text must
        // still end up selected so typing replaces the amount.
        plain->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(money, Qt::LeftButton, {}, QPoint(5, money->height() / 2));
        QTRY_COMPARE(money->selectedText(), QStringLiteral("12.50"));
        QTest::keyClicks(money, QStringLiteral("8"));
        QCOMPARE(money->text(), QStringLiteral("8"));

        QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(5, plain->height() / 2));
        // The short wait gives any deferred selection time to happen before the unregistered box
        // is checked.
        QTest::qWait(20);
        QVERIFY(plain->selectedText().isEmpty()); // boxes not named keep the click's cursor
    }

    // A box filled on entry: blank, a click fills it and selects what was
    // filled, so typing at once replaces it; holding text, it is left as
    // the user had it and the click places the cursor.
    void fillOnFocusByMouse()
    {
        // The first click on the blank box calls the filler once, selects the filled "Tea", and
        // the typing replaces it. The second click finds text already there, so it does not
        // refill: fills stays 1 and the x is added at the clicked end.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *name = new QLineEdit(QStringLiteral("Tea"), &window);
        auto *code = new QLineEdit(&window);
        layout->addWidget(name);
        layout->addWidget(code);
        int fills = 0;
        FormHelpers::fillOnFocus(code, [&] {
            ++fills;
            return name->text();
        });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        name->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(code, Qt::LeftButton, {}, code->rect().center());
        QCOMPARE(code->selectedText(), QStringLiteral("Tea"));
        QTest::keyClicks(code, QStringLiteral("cha"));
        QCOMPARE(code->text(), QStringLiteral("cha"));

        name->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(code, Qt::LeftButton, {}, QPoint(code->width() - 5, code->height() / 2));
        QTest::keyClicks(code, QStringLiteral("x"));
        QCOMPARE(code->text(), QStringLiteral("chax"));
        QCOMPARE(fills, 1);
    }

    void selectFile()
    {
        // Rejecting the dialog returns the current path unchanged. The dialog opens in that file's
        // folder, and the description|*.a;*.b filter is turned into Qt's "description (*.a *.b)"
        // form. With no current path it opens in the home folder.
        const QString photo = m_dir->file(QStringLiteral("Image/Default.jpg"));
        QFileDialog dialog;
        QString shownFolder;
        QStringList shownFilters;
        Dialogs::setModalHandler([&](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            shownFolder = fd->directory().absolutePath();
            shownFilters = fd->nameFilters();
            return int(QDialog::Rejected);
        });
        const QString filter = QStringLiteral("bmp,jpg,gif图象文件|*.jpg;*.gif;*.bmp");
        QCOMPARE(FormHelpers::SelectFile(&dialog, filter, photo), photo); // closed without a choice
        QCOMPARE(shownFolder, m_dir->file(QStringLiteral("Image")));
        QCOMPARE(shownFilters, QStringList{QStringLiteral("bmp,jpg,gif图象文件 (*.jpg *.gif *.bmp)")});
        QCOMPARE(FormHelpers::SelectFile(&dialog, filter, QString()), QString());
        QCOMPARE(shownFolder, QDir::homePath());

        const QString chosen = m_dir->file(QStringLiteral("Image/OpenHouse.ico"));
        Dialogs::setModalHandler([&](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            fd->selectFile(chosen);
            static_cast<QDialog *>(fd)->accept();
            return int(QDialog::Accepted);
        });
        QCOMPARE(FormHelpers::SelectFile(&dialog, filter, photo), chosen);
        // This file has no cleanup slot, so the handler is cleared here.
        Dialogs::setModalHandler({});
    }

    // ---- remembered inputs -------------------------------------------------------

    void rememberOncePerKind()
    {
        // Adding the same text twice under one kind keeps one row, while the same text under
        // another kind is stored apart. Texts keep their blanks and apostrophes. LoadAutoInput
        // replaces the combo's items but keeps the text being typed. Deleting a text that was
        // never stored still returns true.
        const QString kind = QStringLiteral("DetailDescription");
        QVERIFY(AutoInput::AddAutoInput(kind, QStringLiteral("少冰")));
        QVERIFY(AutoInput::AddAutoInput(kind, QStringLiteral("少冰")));
        QVERIFY(AutoInput::AddAutoInput(QStringLiteral("Other"), QStringLiteral("少冰")));
        QVERIFY(AutoInput::AddAutoInput(kind, QStringLiteral(" 加辣 "))); // stored as typed
        QVERIFY(AutoInput::AddAutoInput(kind, QStringLiteral("it's hot")));
        QCOMPARE(remembered(kind), (QStringList{" 加辣 ", "it's hot", "少冰"}));
        QCOMPARE(remembered(QStringLiteral("Other")), QStringList{QStringLiteral("少冰")});

        QComboBox combo;
        combo.setEditable(true);
        combo.addItem(QStringLiteral("stale"));
        combo.setEditText(QStringLiteral("typing"));
        QVERIFY(AutoInput::LoadAutoInput(kind, &combo));
        QCOMPARE(combo.count(), 3);
        QVERIFY(combo.findText(QStringLiteral("it's hot")) >= 0);
        QVERIFY(combo.findText(QStringLiteral("stale")) < 0);
        QCOMPARE(combo.currentText(), QStringLiteral("typing"));

        QVERIFY(AutoInput::DeleteAutoInput(kind, QStringLiteral("it's hot")));
        QVERIFY(AutoInput::DeleteAutoInput(kind, QStringLiteral("never stored")));
        QCOMPARE(remembered(kind), (QStringList{" 加辣 ", "少冰"}));
        QCOMPARE(remembered(QStringLiteral("Other")), QStringList{QStringLiteral("少冰")});
    }

    void emptyTextIsRememberedButNotForgotten()
    {
        // An empty text can be added and loaded as one blank item, but a delete with an empty text
        // or an empty kind returns false, shows no message and leaves the row in place.
        TestSupport::MessageRecorder messages;
        const QString kind = QStringLiteral("EmptyKind");
        QVERIFY(AutoInput::AddAutoInput(kind, QString()));
        QCOMPARE(remembered(kind), QStringList{QString()});
        QComboBox combo;
        AutoInput::LoadAutoInput(kind, &combo);
        QCOMPARE(combo.count(), 1);
        QCOMPARE(combo.itemText(0), QString());
        QVERIFY(!AutoInput::DeleteAutoInput(kind, QString()));
        QVERIFY(!AutoInput::DeleteAutoInput(QString(), QStringLiteral("x")));
        QCOMPARE(remembered(kind).size(), 1);
        QVERIFY(messages.shown.isEmpty());
    }

    void failedDeleteIsReported()
    {
        // The trigger aborts every delete, so DeleteAutoInput returns false and shows one critical
        // box framed by the fixed prefix and suffix. The trigger is dropped before the assertions
        // so later deletes work.
        DbAccess::ExecuteSQL(QStringLiteral(
            "create trigger keep_inputs before delete on sys_AutoInput begin select raise(abort, 'locked'); end"));
        AutoInput::AddAutoInput(QStringLiteral("Locked"), QStringLiteral("x"));
        TestSupport::MessageRecorder messages;
        QVERIFY(!AutoInput::DeleteAutoInput(QStringLiteral("Locked"), QStringLiteral("x")));
        DbAccess::ExecuteSQL(QStringLiteral("drop trigger keep_inputs"));
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().icon, QMessageBox::Critical);
        QVERIFY(messages.shown.first().text.startsWith(QStringLiteral("错误信息: ")));
        QVERIFY(messages.shown.first().text.endsWith(QStringLiteral("\n错误描述: 删除失败，请稍候再试！")));
    }
};

QEL_TEST_MAIN(TestFormHelpers)
#include "tst_formhelpers.moc"
