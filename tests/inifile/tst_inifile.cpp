/*
 * Tests IniFile's ReadIniFile and WriteIniFile, and the AutoRun autostart switch built on them.
 * Each case writes exact bytes into test.ini in a shared temporary folder, calls the reader or
 * writer, and compares raw bytes afterwards. This proves that a write changes only its own line
 * and keeps the BOM, CR LF endings and odd bytes. It also proves that a refused write leaves the
 * old file whole with nothing beside it. Disk refusals come from SafeFile::failWriteAt,
 * TestSupport::FileSizeLimit and TestSupport::WriteLock, each released before the result is
 * checked. The AutoRun cases redirect XDG_CONFIG_HOME and restore it from m_ownConfig.
 */
#include "AppState.h"
#include "AutoRun.h"
#include "DbAccess.h"
#include "EngineMain.h"
#include "IniFile.h"
#include "Result.h"
#include "SafeFile.h"
#include "TestSupport.h"
#include "WriteLock.h"

#include <QDir>
#include <QFile>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace IniFile;

namespace {

// Writes the bytes exactly as given, with no encoding or line-end translation, so cases control
// the BOM, CR LF and non-UTF-8 content. Truncate makes a shorter text fully replace an older one.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Returns an empty array when the path cannot be opened, so a "before" snapshot can be taken even
// of a path that does not exist or is a folder.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// QTest calls init before every slot listed here, and data slots feed rows to their same-named
// case.
class tst_IniFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void read_data();
    void read();
    void readMissingFile();
    void writeReplacesKeepingOtherLines();
    void writeAddsKeyToExistingSection();
    void writeAddsSectionAndCreatesFile();
    void writeKeepsCrLfAndBom();
    void writeRefusesWhatCannotBeStored_data();
    void writeRefusesWhatCannotBeStored();
    void writeFailsWhereNothingCanBeWritten_data();
    void writeFailsWhereNothingCanBeWritten();
    void writeFailsInReadOnlyFolder();
    void writeFailsOnReadOnlyFile();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void longAndChineseValuesRoundTrip();
    void legacyAnsiFileIsRead();
    void legacyAnsiFileReadsEveryLine();
    void strayBytesKeepTheOtherLines_data();
    void strayBytesKeepTheOtherLines();
    void deliveredConfigHasDefaults();
    void autoRunOnOff();
    void autoRunEntryRules_data();
    void autoRunEntryRules();
    void autoRunWriteFailure();
    void autoRunProgramEntry();
    void autoRunOnAFullDiskKeepsTheEntry();

private:
    // A single temporary folder lives as long as the test object, so every case shares it. init
    // clears only test.ini, so files such as plain.txt, new.ini and the xdg folder stay between
    // cases.
    QTemporaryDir m_dir;
    QString m_file;
    // The test's own settings folder, put back after each case points elsewhere.
    const QByteArray m_ownConfig = qgetenv("XDG_CONFIG_HOME");
};

// Starting each case without test.ini means that a case which writes first also exercises creating
// the file.
void tst_IniFile::init()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath("test.ini");
    QFile::remove(m_file);
}

// All rows query the same file written in read(). Section and key names match without regard to
// case, and blanks around '=' and the section brackets are trimmed. A lookup that finds nothing
// returns an empty string, the same as an empty value.
void tst_IniFile::read_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("exact") << "JMVR"
                           << "IsTopRun"
                           << "1";
    QTest::newRow("section without case") << "jmvr"
                                          << "IsTopRun"
                                          << "1";
    QTest::newRow("key without case") << "JMVR"
                                      << "ISTOPRUN"
                                      << "1";
    QTest::newRow("blanks around = trimmed") << "JMVR"
                                             << "WebTop"
                                             << "http://x/a b.htm";
    // The value is taken raw after '=': a ';' inside it does not start a comment and the quotes
    // stay.
    QTest::newRow("value raw, quotes kept") << "JMVR"
                                            << "Quoted"
                                            << "\"a;b\" ; not a comment";
    // Only the first '=' separates key from value, so "Expr=a=b" gives "a=b".
    QTest::newRow("value with =") << "JMVR"
                                  << "Expr"
                                  << "a=b";
    QTest::newRow("empty value") << "JMVR"
                                 << "Remind"
                                 << "";
    QTest::newRow("missing key") << "JMVR"
                                 << "Nope"
                                 << "";
    QTest::newRow("missing section") << "Other"
                                     << "IsTopRun"
                                     << "";
    // frmMain exists only under zrHelp, so a lookup in JMVR must stop at the next section header.
    QTest::newRow("key of another section not seen") << "JMVR"
                                                     << "frmMain"
                                                     << "";
    QTest::newRow("second section") << "zrHelp"
                                    << "frmMain"
                                    << "主窗口帮助";
    // With a key repeated in one section, the first line wins.
    QTest::newRow("first of duplicates") << "zrHelp"
                                         << "dup"
                                         << "first";
    QTest::newRow("blanks around section name") << "Spaced"
                                                << "k"
                                                << "v";
    QTest::newRow("commented key not read") << "JMVR"
                                            << "Old"
                                            << "";
    // A line before any section header cannot be reached, not even with an empty section name.
    QTest::newRow("key before any section") << ""
                                            << "Orphan"
                                            << "";
}

void tst_IniFile::read()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The last line "k=v" has no line break, so the reader must accept a final line without one.
    writeBytes(m_file,
               "Orphan=1\n"
               "; a comment\n"
               "[JMVR]\n"
               "IsTopRun=1\n"
               "  WebTop   =   http://x/a b.htm   \n"
               "Quoted=\"a;b\" ; not a comment\n"
               "Expr=a=b\n"
               "Remind=\n"
               ";Old=1\n"
               "\n"
               "[zrHelp]\n"
               "frmMain=\xE4\xB8\xBB\xE7\xAA\x97\xE5\x8F\xA3\xE5\xB8\xAE\xE5\x8A\xA9\n"
               "dup=first\n"
               "dup=second\n"
               "  [ Spaced ]  \n"
               "k=v");
    QCOMPARE(ReadIniFile(section, key, m_file), expected);
}

void tst_IniFile::readMissingFile()
{
    QCOMPARE(ReadIniFile("JMVR", "IsTopRun", m_dir.filePath("none.ini")), QString());
    // A path naming a folder reads as an empty value, the same as a missing file.
    QCOMPARE(ReadIniFile("JMVR", "IsTopRun", m_dir.path()), QString()); // a folder
}

// The line without '=', the comment, the blank line and the other section all come back byte for
// byte. Only the value of the matched line changes.
void tst_IniFile::writeReplacesKeepingOtherLines()
{
    const QByteArray before = "; settings\n"
                              "[JMVR]\n"
                              "IsTopRun=0\n"
                              "  weird line without equals\n"
                              "ThisTopWeb = 1\n"
                              "\n"
                              "[zrHelp]\n"
                              "istoprun=help text\n";
    writeBytes(m_file, before);
    // Section and key are given in other case. The expected bytes keep the stored spelling
    // "IsTopRun", so the existing key name is not rewritten. zrHelp's istoprun is untouched
    // because the write stays in its section.
    QVERIFY(WriteIniFile("jmvr", "ISTOPRUN", "1", m_file));
    QByteArray expected = before;
    expected.replace("IsTopRun=0", "IsTopRun=1");
    QCOMPARE(readBytes(m_file), expected);
    QCOMPARE(ReadIniFile("zrHelp", "IsTopRun", m_file), QString("help text"));
}

void tst_IniFile::writeAddsKeyToExistingSection()
{
    // The new key goes right after the last key of JMVR, before the blank lines that separate it
    // from zrHelp.
    writeBytes(m_file, "[JMVR]\nIsTopRun=0\n\n\n[zrHelp]\na=b\n");
    QVERIFY(WriteIniFile("JMVR", "Remind", "买酒|订房", m_file));
    QCOMPARE(QString::fromUtf8(readBytes(m_file)),
             QString("[JMVR]\nIsTopRun=0\nRemind=买酒|订房\n\n\n[zrHelp]\na=b\n"));
    // Last section, file without a final line break.
    writeBytes(m_file, "[JMVR]\nIsTopRun=0");
    // A line break is first added to the unterminated last line, so the result ends in "\n".
    QVERIFY(WriteIniFile("JMVR", "WebTop", "index.htm", m_file));
    QCOMPARE(readBytes(m_file), QByteArray("[JMVR]\nIsTopRun=0\nWebTop=index.htm\n"));
}

void tst_IniFile::writeAddsSectionAndCreatesFile()
{
    const QString created = m_dir.filePath("new.ini");
    QFile::remove(created);
    // A missing file is created, and a missing section is appended; the later write keeps the
    // first key.
    QVERIFY(WriteIniFile("JMVR", "IsTopRun", "1", created));
    QCOMPARE(ReadIniFile("JMVR", "IsTopRun", created), QString("1"));
    QVERIFY(WriteIniFile("zrHelp", "frmLogin", "登录帮助", created));
    QCOMPARE(ReadIniFile("zrHelp", "frmLogin", created), QString("登录帮助"));
    QCOMPARE(ReadIniFile("JMVR", "IsTopRun", created), QString("1"));
    // A file in a folder that does not exist cannot be created.
    QVERIFY(!WriteIniFile("JMVR", "a", "b", m_dir.filePath("no/such/dir.ini")));
}

// The BOM stays in front, and added lines follow the file's CR LF endings. The new section is
// preceded by an empty CR LF line. The final read shows that the BOM does not hide the first
// section.
void tst_IniFile::writeKeepsCrLfAndBom()
{
    writeBytes(m_file, "\xEF\xBB\xBF[JMVR]\r\nIsTopRun=0\r\n");
    QVERIFY(WriteIniFile("JMVR", "IsOpenHelp", "Y", m_file));
    QVERIFY(WriteIniFile("Other", "k", "v", m_file));
    QCOMPARE(readBytes(m_file),
             QByteArray("\xEF\xBB\xBF[JMVR]\r\nIsTopRun=0\r\nIsOpenHelp=Y\r\n\r\n[Other]\r\nk=v\r\n"));
    QCOMPARE(ReadIniFile("JMVR", "IsTopRun", m_file), QString("0"));
}

// Each row is something that would not read back the same way. A line break would split the value
// into two lines, and '=' in a key would move the split point. A ']' would end the section header
// early, and an empty name cannot be matched.
void tst_IniFile::writeRefusesWhatCannotBeStored_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("line break in value") << "JMVR"
                                         << "Remind"
                                         << "a\nb";
    QTest::newRow("carriage return in value") << "JMVR"
                                              << "Remind"
                                              << "a\rb";
    QTest::newRow("= in key") << "JMVR"
                              << "a=b"
                              << "v";
    QTest::newRow("empty key") << "JMVR"
                               << ""
                               << "v";
    QTest::newRow("empty section") << ""
                                   << "k"
                                   << "v";
    QTest::newRow("] in section") << "a]b"
                                  << "k"
                                  << "v";
}

void tst_IniFile::writeRefusesWhatCannotBeStored()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray before = "[JMVR]\nRemind=old\n";
    writeBytes(m_file, before);
    // A refusal also leaves the existing file unchanged byte for byte.
    QVERIFY(!WriteIniFile(section, key, value, m_file));
    QCOMPARE(readBytes(m_file), before);
}

void tst_IniFile::writeFailsWhereNothingCanBeWritten_data()
{
    QTest::addColumn<QString>("file");
    // plain.txt is created as a plain file by the case itself, so the path below it has a file
    // where a folder should be.
    QTest::newRow("folder is a file") << QString("plain.txt/config.ini");
    // Places even root cannot write.
    if (QFileInfo("/proc/version").isFile()) {
        QTest::newRow("new file in /proc") << QString("/proc/qel-config.ini");
        QTest::newRow("existing file in /proc") << QString("/proc/version");
    }
}

void tst_IniFile::writeFailsWhereNothingCanBeWritten()
{
    QFETCH(QString, file);
    writeBytes(m_dir.filePath("plain.txt"), "x");
    // Relative rows are placed inside the temporary folder, and absolute ones are used as given.
    const QString path = QDir::isAbsolutePath(file) ? file : m_dir.filePath(file);
    // For paths that cannot be read, this is empty both before and after, so the comparison also
    // shows that nothing was created.
    const QByteArray before = readBytes(path);
    QVERIFY(!WriteIniFile("JMVR", "IsTopRun", "1", path));
    QCOMPARE(readBytes(path), before);
}

void tst_IniFile::writeFailsInReadOnlyFolder()
{
    QTemporaryDir ro;
    const QString file = ro.filePath("config.ini");
    writeBytes(file, "[JMVR]\nIsTopRun=0\n");
    bool wrote = false, created = false;
    {
        // The lock lives only in this block, so the folder is writable again before the read-back
        // and before QTemporaryDir removes it.
        const TestSupport::WriteLock lock(ro.path());
        if (!lock.held())
            QSKIP("no way to make a folder refuse new files here");
        wrote = WriteIniFile("JMVR", "IsTopRun", "1", file);
        // Both replacing an existing file and creating a new one must fail in a folder that
        // refuses new files. This implies that the writer replaces the file by creating a new one
        // beside it.
        created = WriteIniFile("JMVR", "IsTopRun", "1", ro.filePath("other.ini"));
    }
    QVERIFY(!wrote);
    QVERIFY(!created);
    QCOMPARE(ReadIniFile("JMVR", "IsTopRun", file), QString("0"));
}

void tst_IniFile::writeFailsOnReadOnlyFile()
{
    writeBytes(m_file, "[JMVR]\nIsTopRun=0\n");
    bool wrote = false;
    {
        // The writes are checked while the lock is held; the comparison of the old value runs
        // after it is released.
        const TestSupport::WriteLock lock(m_file);
        if (!lock.held())
            QSKIP("no way to make a file refuse writes here");
        wrote = WriteIniFile("JMVR", "IsTopRun", "1", m_file);
    }
    QVERIFY(!wrote);
    QCOMPARE(ReadIniFile("JMVR", "IsTopRun", m_file), QString("0"));
}

void tst_IniFile::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("realRefusal");
    // The file system itself refuses the bytes past a limit, when they are
    // flushed; and the writer's own hook for a disk that fills up then.
    QTest::newRow("file size limit") << true;
    QTest::newRow("full at the flush") << false;
}

// A write the disk refuses half way reports the failure and leaves the old
// settings whole, never a cut or empty file.
void tst_IniFile::fullDiskKeepsTheOldFile()
{
    QFETCH(bool, realRefusal);
    QByteArray before = "[JMVR]\r\nIsTopRun=0\r\nIsShowToolbar=N\r\nDbFile=Data/venue.db\r\n[zrHelp]\r\n";
    for (int i = 0; i < 60; ++i)
        before += QStringLiteral("frmHelp%1=帮助文字%1\r\n").arg(i).toUtf8();
    QVERIFY(before.size() > 1500);
    writeBytes(m_file, before);
    bool wrote = true;
    if (realRefusal) {
        // The limit applies only while this object lives, so the retry at the end of the case has
        // room again.
        const TestSupport::FileSizeLimit limit(100);
        if (!limit.held())
            QSKIP("no file size limit here");
        wrote = WriteIniFile("JMVR", "IsShowToolbar", "Y", m_file);
    } else {
        // The hook makes the first write fail and is reset to 0 right away, so the retry below and
        // later cases write normally.
        SafeFile::failWriteAt(1);
        wrote = WriteIniFile("JMVR", "IsShowToolbar", "Y", m_file);
        SafeFile::failWriteAt(0);
    }
    QVERIFY(!wrote);
    QCOMPARE(readBytes(m_file), before);
    QCOMPARE(ReadIniFile("JMVR", "DbFile", m_file), QString("Data/venue.db"));
    // Nothing half-written is left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList({"test.ini*"}, QDir::Files | QDir::Hidden), QStringList{"test.ini"});
    // The next write, with room on the disk, goes through.
    QVERIFY(WriteIniFile("JMVR", "IsShowToolbar", "Y", m_file));
    QCOMPARE(ReadIniFile("JMVR", "IsShowToolbar", m_file), QString("Y"));
    QCOMPARE(ReadIniFile("zrHelp", "frmHelp59", m_file), QString("帮助文字59"));
}

void tst_IniFile::longAndChineseValuesRoundTrip()
{
    // Nothing is cut: the whole value comes back, whatever its length.
    const QString longValue = QString(900, QChar('x'));
    // Thirteen characters repeated 60 times give 780 characters, or 2340 UTF-8 bytes, far above
    // any short fixed buffer.
    const QString chinese = QString("欢迎使用青禾餐饮管理系统，").repeated(60);
    QVERIFY(WriteIniFile("zrHelp", "long", longValue, m_file));
    QVERIFY(WriteIniFile("zrHelp", "frmMain-lvwRoom", chinese, m_file));
    QCOMPARE(ReadIniFile("zrHelp", "long", m_file), longValue);
    QCOMPARE(ReadIniFile("zrHelp", "frmMain-lvwRoom", m_file), chinese);
    // The raw bytes must contain the UTF-8 form of the text, not a code-page form.
    QVERIFY(readBytes(m_file).contains(chinese.toUtf8())); // stored as UTF-8
}

void tst_IniFile::legacyAnsiFileIsRead()
{
    // A file left in the Chinese ANSI code page (GBK) still reads, and a write
    // turns it into UTF-8 without losing the other texts.
    writeBytes(m_file,
               QByteArray("[zrHelp]\nfrmMain=") + QByteArray::fromHex("d6f7b4b0bfda") + "\n[JMVR]\nIsTopRun=0\n");
    // The first read decodes the old bytes. After the write, the raw file must hold the same text
    // as UTF-8.
    QCOMPARE(ReadIniFile("zrHelp", "frmMain", m_file), QString("主窗口"));
    QVERIFY(WriteIniFile("JMVR", "IsTopRun", "1", m_file));
    QCOMPARE(ReadIniFile("zrHelp", "frmMain", m_file), QString("主窗口"));
    QVERIFY(readBytes(m_file).contains(QString("主窗口").toUtf8()));
}

// Builds GB18030 bytes from readable text so the legacy-file cases do not have to spell out raw
// bytes.
QByteArray gb18030(const QString &text)
{
    QStringEncoder gb("GB18030");
    return gb.encode(text);
}

// A whole file from an older install, in GB18030: every line reads as such,
// also lines whose bytes happen to be UTF-8 as well ("小说" is).
void tst_IniFile::legacyAnsiFileReadsEveryLine()
{
    writeBytes(m_file,
               "[JMVR]\r\nRemind=" + gb18030("今晚啤酒补货50箱") + "\r\nIsTopRun=0\r\n[zrHelp]\r\nfrmMain="
                   + gb18030("主窗口帮助") + "\r\nfrmBook=" + gb18030("小说") + "\r\n");
    QVERIFY(QString::fromUtf8(gb18030("小说")).toUtf8() == gb18030("小说")); // valid UTF-8 too
    QCOMPARE(ReadIniFile("JMVR", "Remind", m_file), QString("今晚啤酒补货50箱"));
    QCOMPARE(ReadIniFile("zrHelp", "frmMain", m_file), QString("主窗口帮助"));
    QCOMPARE(ReadIniFile("zrHelp", "frmBook", m_file), QString("小说"));
    // A write turns the whole file into UTF-8.
    QVERIFY(WriteIniFile("JMVR", "IsTopRun", "1", m_file));
    // The rewrite re-encodes every line and keeps CR LF. The expected bytes are the UTF-8 form of
    // the whole text, with IsTopRun now 1.
    QCOMPARE(
        readBytes(m_file),
        QString("[JMVR]\r\nRemind=今晚啤酒补货50箱\r\nIsTopRun=1\r\n[zrHelp]\r\nfrmMain=主窗口帮助\r\nfrmBook=小说\r\n")
            .toUtf8());
}

// A UTF-8 file with a few bytes that are not UTF-8: every other line reads
// and is written back as it was, the odd line keeps its bytes until it is
// itself replaced.
void tst_IniFile::strayBytesKeepTheOtherLines_data()
{
    QTest::addColumn<QByteArray>("remindLine");
    QTest::addColumn<QByteArray>("otherLine");
    QTest::addColumn<QString>("remind");
    QTest::addColumn<QString>("other"); // the value of Other= on otherLine, if any
    const QByteArray remind = QString("Remind=今晚啤酒补货50箱").toUtf8();
    // 0xFF never occurs in UTF-8. A single such byte in a comment must not make the reader treat
    // the whole file as legacy.
    QTest::newRow("comment ending in 0xFF") << remind << QByteArray("; by hand\xFF") << "今晚啤酒补货50箱"
                                            << "";
    // The stray byte reads as one U+FFFD, and the text on both sides stays intact.
    QTest::newRow("stray byte inside the memo")
        << QString("Remind=今晚啤酒").toUtf8() + "\xFE" + QString("补货50箱").toUtf8() << QByteArray("; note")
        << "今晚啤酒\uFFFD补货50箱"
        << "";
    // left(2) keeps two of the three UTF-8 bytes of the last character, and each leftover byte
    // reads as its own U+FFFD.
    QTest::newRow("character cut short") << remind << QString("Other=主窗").toUtf8() + QString("口").toUtf8().left(2)
                                         << "今晚啤酒补货50箱"
                                         << "主窗\uFFFD\uFFFD"; // one for each byte left
    // One whole line in GB18030 inside an otherwise UTF-8 file is read in the legacy encoding.
    QTest::newRow("line pasted from an old file") << remind << "Other=" + gb18030("主窗口帮助") << "今晚啤酒补货50箱"
                                                  << "主窗口帮助";
    // Half of its bytes above ASCII pair up as UTF-8 ("小说" does), half do not.
    QTest::newRow("old line, half of it UTF-8 too") << remind << "Other=" + gb18030("小说中心") << "今晚啤酒补货50箱"
                                                    << "小说中心";
    // C0 and C1 lead no UTF-8 character (they would spell one of one byte
    // in two), while 两, 辆, 来 and 了 start with them, mostly followed by a
    // byte that could continue one.
    QTest::newRow("old line of C0 and C1 pairs") << remind << "Other=" + gb18030("两辆来了") << "今晚啤酒补货50箱"
                                                 << "两辆来了";
}

void tst_IniFile::strayBytesKeepTheOtherLines()
{
    QFETCH(QByteArray, remindLine);
    QFETCH(QByteArray, otherLine);
    QFETCH(QString, remind);
    QFETCH(QString, other);
    // Builds the file from its two variable lines and the IsTopRun value, so the expected bytes
    // after each write are made the same way. Only the line that was written differs.
    const auto file = [&](const QByteArray &remindAs, const QByteArray &topRun) {
        return "[JMVR]\r\n" + remindAs + "\r\n" + otherLine + "\r\nIsTopRun=" + topRun + "\r\n[zrHelp]\r\n"
            + QString("frmMain=主窗口帮助\r\n").toUtf8();
    };
    writeBytes(m_file, file(remindLine, "0"));
    QCOMPARE(ReadIniFile("JMVR", "Remind", m_file), remind);
    QCOMPARE(ReadIniFile("JMVR", "Other", m_file), other);
    QCOMPARE(ReadIniFile("zrHelp", "frmMain", m_file), QString("主窗口帮助"));

    QVERIFY(WriteIniFile("JMVR", "IsTopRun", "1", m_file));
    // Rewriting IsTopRun copies the Remind and Other lines back as their original bytes, not
    // re-encoded and without U+FFFD.
    QCOMPARE(readBytes(m_file), file(remindLine, "1"));
    // The memo written back at exit replaces its own line only.
    QVERIFY(WriteIniFile("JMVR", "Remind", "明天进货", m_file));
    // Replacing Remind writes that line in UTF-8. otherLine still keeps its own bytes.
    QCOMPARE(readBytes(m_file), file(QString("Remind=明天进货").toUtf8(), "1"));
    QCOMPARE(ReadIniFile("JMVR", "Remind", m_file), QString("明天进货"));
    QCOMPARE(ReadIniFile("zrHelp", "frmMain", m_file), QString("主窗口帮助"));
}

void tst_IniFile::deliveredConfigHasDefaults()
{
    // The source folder comes from the environment; without it there is no shipped config.ini to
    // check.
    const QString src = QString::fromLocal8Bit(qgetenv("QEL_SOURCE_DIR"));
    if (src.isEmpty())
        QSKIP("source folder unknown");
    const QString config = src + "/resources/config.ini";
    // Every listed key must have a non-empty value in the shipped file, and two of them must
    // default to "0".
    for (const char *key :
         {"IsShowDBLink", "IsTopRun", "ThisTopWeb", "IsOpenHelp", "IsShowToolbar", "WebTop", "IsAutoAddMode"})
        QVERIFY2(!ReadIniFile("JMVR", key, config).isEmpty(), key);
    QCOMPARE(ReadIniFile("JMVR", "IsShowDBLink", config), QString("0"));
    QCOMPARE(ReadIniFile("JMVR", "IsTopRun", config), QString("0"));
}

void tst_IniFile::autoRunOnOff()
{
    TestSupport::MessageRecorder rec;
    // The xdg folder does not exist yet. The entry is expected at xdg/autostart/qel.desktop below
    // it.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("xdg").toLocal8Bit());
    QVERIFY(!AutoRun::IsAutoRun("qel")); // nothing there yet, no folder either
    // Switching off when no entry exists counts as success.
    QVERIFY(AutoRun::SetAutoRun("qel", "/opt/qel/qel", false)); // off when already off
    QVERIFY(!AutoRun::IsAutoRun("qel"));
    QVERIFY(AutoRun::SetAutoRun("qel", "/opt/qel/qel", true));
    QVERIFY(QFile::exists(m_dir.filePath("xdg/autostart/qel.desktop")));
    QVERIFY(AutoRun::IsAutoRun("qel"));
    QVERIFY(!AutoRun::IsAutoRun("other"));
    // The entry is a desktop file read with the same ini reader. Its group "Desktop Entry"
    // contains a blank.
    QCOMPARE(ReadIniFile("Desktop Entry", "Exec", m_dir.filePath("xdg/autostart/qel.desktop")),
             QString("/opt/qel/qel"));
    QVERIFY(AutoRun::SetAutoRun("qel", "/opt/qel/qel", false));
    QVERIFY(!AutoRun::IsAutoRun("qel"));
    // A path with blanks is quoted as one argument.
    QVERIFY(AutoRun::SetAutoRun("qel", "/home/a b/qel", true));
    QCOMPARE(ReadIniFile("Desktop Entry", "Exec", m_dir.filePath("xdg/autostart/qel.desktop")),
             QString("\"/home/a b/qel\""));
    QVERIFY(AutoRun::IsAutoRun("qel"));
    QVERIFY(rec.shown.isEmpty());
    // Nothing to start: refused with the reason, state unchanged.
    const Result<void> refused = AutoRun::SetAutoRun("qel", "", true);
    QVERIFY(!refused);
    QCOMPARE(refused.failure().text(), QString("自动运行的程序路径无效："));
    QVERIFY(rec.shown.isEmpty());
    QVERIFY(AutoRun::IsAutoRun("qel"));
    // This restores the test's own settings folder for the cases that follow.
    qputenv("XDG_CONFIG_HOME", m_ownConfig);
}

void tst_IniFile::autoRunEntryRules_data()
{
    // An entry counts as on only when its [Desktop Entry] group has a non-empty Exec and Hidden is
    // not true.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("on");
    QTest::newRow("exec") << QByteArray("[Desktop Entry]\nType=Application\nExec=/x/qel\n") << true;
    QTest::newRow("empty exec") << QByteArray("[Desktop Entry]\nType=Application\nExec=\n") << false;
    QTest::newRow("no exec") << QByteArray("[Desktop Entry]\nType=Application\n") << false;
    QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=/x/qel\nHidden=true\n") << false;
    QTest::newRow("hidden false") << QByteArray("[Desktop Entry]\nExec=/x/qel\nHidden=false\n") << true;
    // Exec in any other group, such as a desktop action, does not count.
    QTest::newRow("exec in other group") << QByteArray("[Desktop Action x]\nExec=/x/qel\n") << false;
}

void tst_IniFile::autoRunEntryRules()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, on);
    // Each row gets its own settings folder, so entries from other rows cannot affect it.
    QTemporaryDir xdg;
    qputenv("XDG_CONFIG_HOME", xdg.path().toLocal8Bit());
    QDir(xdg.path()).mkpath("autostart");
    writeBytes(xdg.filePath("autostart/qel.desktop"), entry);
    QCOMPARE(AutoRun::IsAutoRun("qel"), on);
    qputenv("XDG_CONFIG_HOME", m_ownConfig);
}

// A switch that cannot be written hands its reason back and shows nothing,
// so the options window can tell it and go on saving.
void tst_IniFile::autoRunWriteFailure()
{
    // The /proc part runs only where /proc exists. The failure text names the autostart folder
    // that could not be made there.
    if (QFileInfo("/proc/version").isFile()) {
        TestSupport::MessageRecorder rec;
        qputenv("XDG_CONFIG_HOME", "/proc");
        const Result<void> result = AutoRun::SetAutoRun("qel", "/x/qel", true);
        QVERIFY(!result);
        QVERIFY(!AutoRun::IsAutoRun("qel"));
        qputenv("XDG_CONFIG_HOME", m_ownConfig);
        QVERIFY(rec.shown.isEmpty());
        QVERIFY2(result.failure().text().contains("/proc/autostart"), qPrintable(result.failure().text()));
    }
    // A settings folder that is a plain file: no autostart folder below it, even for root.
    TestSupport::MessageRecorder rec;
    QTemporaryDir xdg;
    // A plain file is used as the settings folder, so the autostart folder below it cannot be
    // created whatever the permissions.
    const QString plain = xdg.filePath("config");
    writeBytes(plain, "x");
    qputenv("XDG_CONFIG_HOME", plain.toLocal8Bit());
    const Result<void> result = AutoRun::SetAutoRun("qel", "/x/qel", true);
    QVERIFY(!result);
    QVERIFY(!AutoRun::IsAutoRun("qel"));
    qputenv("XDG_CONFIG_HOME", m_ownConfig);
    QVERIFY(rec.shown.isEmpty());
    // The path in the reason uses the platform's native separators.
    QCOMPARE(result.failure().text(), QString("无法创建文件夹 %1").arg(QDir::toNativeSeparators(plain + "/autostart")));
}

// An entry the disk refuses is reported and the old one stays as it was.
void tst_IniFile::autoRunOnAFullDiskKeepsTheEntry()
{
    // The first switch succeeds with room on the disk. The hook then refuses only the next write.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("xdg").toLocal8Bit());
    QVERIFY(AutoRun::SetAutoRun("qel", "/opt/qel/qel", true));
    const QString entry = m_dir.filePath("xdg/autostart/qel.desktop");
    const QByteArray before = readBytes(entry);
    SafeFile::failWriteAt(1);
    // The new program path would change Exec. After the refusal the entry must still hold the old
    // bytes.
    const Result<void> result = AutoRun::SetAutoRun("qel", "/opt/other/qel", true);
    SafeFile::failWriteAt(0);
    QVERIFY(!result);
    QCOMPARE(result.failure().text(),
             QString("无法写入自动运行项 %1：磁盘空间不足").arg(QDir::toNativeSeparators(entry)));
    QCOMPARE(readBytes(entry), before);
    QVERIFY(AutoRun::IsAutoRun("qel"));
    // Hidden files are listed so that a leftover temporary file beside the entry would show.
    QCOMPARE(QDir(m_dir.filePath("xdg/autostart")).entryList(QDir::Files | QDir::Hidden), QStringList{"qel.desktop"});
    qputenv("XDG_CONFIG_HOME", m_ownConfig);
}

QEL_ENGINE_TEST_MAIN(tst_IniFile)
#include "tst_inifile.moc"

// The program's autostart entry looks like its menu entry (qinghe.desktop,
// "青禾 KTV", icon qinghe); the "qel" entry of earlier versions still counts
// as on and is removed by the next switch, so the program never starts twice.
void tst_IniFile::autoRunProgramEntry()
{
    // The program-level calls take no entry name. A former qel.desktop entry alone makes
    // isProgramAutoRun true.
    QTemporaryDir xdg;
    qputenv("XDG_CONFIG_HOME", xdg.path().toLocal8Bit());
    const QString entry = xdg.filePath("autostart/qinghe.desktop");
    const QString former = xdg.filePath("autostart/qel.desktop");
    QDir(xdg.path()).mkpath("autostart");
    writeBytes(former, "[Desktop Entry]\nType=Application\nName=qel\nExec=/opt/old/qel\n");
    QVERIFY(AutoRun::isProgramAutoRun());

    // Switching on writes the program's own entry and deletes the former qel entry.
    QVERIFY(AutoRun::setProgramAutoRun("/home/venue/qinghe/qinghe", true));
    QVERIFY(!QFileInfo::exists(former));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole entry is compared, so any change to its keys, their order or its line endings
    // shows here.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QString("[Desktop Entry]\n"
                     "Type=Application\n"
                     "Name=青禾 KTV\n"
                     "Exec=/home/venue/qinghe/qinghe\n"
                     "Icon=qinghe\n"
                     "X-GNOME-Autostart-enabled=true\n"));
    QVERIFY(AutoRun::isProgramAutoRun());

    // The former entry is written again to show that switching off removes it together with the
    // current one.
    writeBytes(former, "[Desktop Entry]\nType=Application\nName=qel\nExec=/opt/old/qel\n");
    QVERIFY(AutoRun::setProgramAutoRun("/home/venue/qinghe/qinghe", false));
    QVERIFY(!QFileInfo::exists(entry));
    QVERIFY(!QFileInfo::exists(former));
    QVERIFY(!AutoRun::isProgramAutoRun());
    qputenv("XDG_CONFIG_HOME", m_ownConfig);
}
