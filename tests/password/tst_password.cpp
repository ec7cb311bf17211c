/*
 * Checks the Password functions through Qt Test's data-driven slots: each slot ending in _data
 * fills rows, and its partner slot runs once per row, fetching the columns and asserting on the
 * results. The key derivation is compared byte for byte with fixed hex vectors. makeHash, verify,
 * isHashed, canMatch, needsRehash and whyNoMatch are then checked on the stored form, which these
 * tests split on '$' into a tag, an iteration count, a base64 salt and a base64 hash. Stored text
 * without that tag is compared as a clear password. Tagged text that does not parse matches no
 * input at all.
 */
#include "EngineMain.h"
#include "Password.h"

#include <QTest>

// Qt Test runs the private slots in declaration order. A slot named X_data supplies the rows that
// its partner X runs, one at a time.
class tst_Password : public QObject
{
    Q_OBJECT
private slots:
    void pbkdf2Vectors_data();
    void pbkdf2Vectors();
    void hashRoundTrip_data();
    void hashRoundTrip();
    void hashForm();
    void saltsDiffer();
    void legacyPlain_data();
    void legacyPlain();
    void malformedHashMatchesNothing_data();
    void malformedHashMatchesNothing();
    void tamperedHashFails();
    void storedIterationsAreUsed();
    void constantTimeEquals();
    void countAndRehash_data();
    void countAndRehash();
    void whatNoTypingMatches_data();
    void whatNoTypingMatches();
};

// The columns are the password bytes, the salt bytes, the iteration count, the output length in
// bytes and the expected output as hex text. The hex has two digits per byte, so a length of 64
// needs 128 digits.
void tst_Password::pbkdf2Vectors_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("hex");
    // RFC 7914 section 11.
    QTest::newRow("rfc7914 1") << QByteArray("passwd") << QByteArray("salt") << 1 << 64
                               << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                             "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    QTest::newRow("rfc7914 80000") << QByteArray("Password") << QByteArray("NaCl") << 80000 << 64
                                   << QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                                                 "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    // The well-known SHA-256 counterparts of RFC 6070.
    QTest::newRow("c=1") << QByteArray("password") << QByteArray("salt") << 1 << 32
                         << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    QTest::newRow("c=2") << QByteArray("password") << QByteArray("salt") << 2 << 32
                         << QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    QTest::newRow("c=4096") << QByteArray("password") << QByteArray("salt") << 4096 << 32
                            << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // A 40-byte output is longer than one 32-byte SHA-256 block. The derivation must therefore
    // compute a second block and keep only its first 8 bytes.
    QTest::newRow("long, 40 bytes")
        << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096 << 40
        << QByteArray("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
    // Computed with Python's hashlib: a key longer than one block, salts that
    // fill the first block exactly or push its padding into a second block.
    QTest::newRow("key over 64 bytes") << QByteArray(100, 'k') << QByteArray("salt-for-long-key") << 1000 << 32
                                       << QByteArray(
                                              "de925c460b5e47c4608d0c6ca32cc0802d7e8c539c6a0044a7a59260c1885e4b");
    QTest::newRow("salt fills a block") << QByteArray("pw") << QByteArray(60, 'S') << 3 << 32
                                        << QByteArray(
                                               "c94f091620178c58190b6d80f53cf75705171878e6f5101a950988e82f19c6fc");
    // 70 bytes take three 32-byte blocks, with the last one cut to 6 bytes. The password is two
    // CJK characters, which are six bytes in UTF-8.
    QTest::newRow("padding in a second block, 70 bytes")
        << QString::fromUtf8("密码").toUtf8() << QByteArray(55, 'x') << 2 << 70
        << QByteArray("c879b5fff0957a7ddabbb6e0ec9647d10217bb6b80fef5cdfef9e4c6cd4de8ad0bf026def2d9c73ad83697a3aaa67cca"
                      "1aadc214e9815050c3c216c1d9955d4d4e53f4e48884");
    // Lengths are given explicitly so the zero bytes stay inside password and salt instead of
    // ending a C string. The 16-byte output keeps only half of one block.
    QTest::newRow("embedded zero") << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5) << 4096 << 16
                                   << QByteArray("89b69d0516f829893c696226650a8687");
}

void tst_Password::pbkdf2Vectors()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(int, length);
    QFETCH(QByteArray, hex);
    // toHex yields lower-case digits, so the expected column must be written in lower case.
    QCOMPARE(Password::pbkdf2Sha256(password, salt, iterations, length).toHex(), hex);
}

// Each row pairs a password with a near miss that must not verify: a changed case, an added blank,
// a text one step shorter, or the blanks removed.
void tst_Password::hashRoundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("wrong");
    QTest::newRow("simple") << "secret"
                            << "Secret";
    QTest::newRow("empty") << ""
                           << " ";
    QTest::newRow("quotes") << "O'Brien\"; drop table Operator --"
                            << "O'Brien\"; drop table Operator -";
    QTest::newRow("Chinese") << "密码青禾123"
                             << "密码青禾12";
    QTest::newRow("blanks kept") << " pw "
                                 << "pw";
    // Five characters repeated 40 times give 200 characters. The wrong value stops one repetition
    // short, at 195.
    QTest::newRow("200 characters") << QString("ab密'\"").repeated(40) << QString("ab密'\"").repeated(39);
    QTest::newRow("dollar signs") << "a$b$c$d"
                                  << "a$b$c";
}

void tst_Password::hashRoundTrip()
{
    QFETCH(QString, plain);
    QFETCH(QString, wrong);
    // 1000 rounds keep the test fast. verify takes the count from the stored text, so a count
    // below the default still verifies.
    const QString stored = Password::makeHash(plain, 1000);
    QVERIFY(Password::isHashed(stored));
    QVERIFY(Password::verify(plain, stored));
    QVERIFY(!Password::verify(wrong, stored));
    QVERIFY(!Password::verify(stored, stored)); // the stored text itself is no password
    QVERIFY(Password::canMatch(stored));
}

void tst_Password::hashForm()
{
    const QString stored = Password::makeHash("secret");
    // The default form has four parts: the tag, the default count in decimal, a 16-byte salt and a
    // 32-byte hash. Both byte strings are in base64.
    const QStringList parts = stored.split('$');
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts.at(0), QString("pbkdf2-sha256"));
    QCOMPARE(parts.at(1).toInt(), Password::defaultIterations());
    QCOMPARE(QByteArray::fromBase64(parts.at(2).toLatin1()).size(), 16);
    QCOMPARE(QByteArray::fromBase64(parts.at(3).toLatin1()).size(), 32);
    QVERIFY(Password::verify("secret", stored));
}

// Two hashes of one password can differ only through their salts. Both must still verify.
void tst_Password::saltsDiffer()
{
    const QString a = Password::makeHash("secret", 1000);
    const QString b = Password::makeHash("secret", 1000);
    QVERIFY(a != b);
    QVERIFY(Password::verify("secret", a));
    QVERIFY(Password::verify("secret", b));
}

// isHashed rejects every stored value here, so verify falls back to exact comparison: case and
// blanks count, and an empty stored value matches only empty input. A different tag such as md5
// still counts as plain text.
void tst_Password::legacyPlain_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("match");
    QTest::newRow("equal") << "abc"
                           << "abc" << true;
    QTest::newRow("case counts") << "ABC"
                                 << "abc" << false;
    QTest::newRow("trailing blank counts") << "abc "
                                           << "abc" << false;
    QTest::newRow("prefix") << "ab"
                            << "abc" << false;
    QTest::newRow("empty matches empty") << ""
                                         << "" << true;
    QTest::newRow("empty stored, typed text") << "x"
                                              << "" << false;
    QTest::newRow("stored text, nothing typed") << ""
                                                << "x" << false;
    QTest::newRow("Chinese") << "青禾"
                             << "青禾" << true;
    QTest::newRow("quote") << "a'b"
                           << "a'b" << true;
    QTest::newRow("other tag is plain") << "md5$abc"
                                        << "md5$abc" << true;
}

void tst_Password::legacyPlain()
{
    QFETCH(QString, plain);
    QFETCH(QString, stored);
    QFETCH(bool, match);
    QVERIFY(!Password::isHashed(stored));
    QCOMPARE(Password::verify(plain, stored), match);
    // Each plain value here can be typed, so canMatch must hold for all of them.
    QVERIFY(Password::canMatch(stored));
}

// Every row carries the tag, so isHashed accepts it, but some part is wrong: the number of parts,
// a count that is zero, too large or not a number, bad or empty base64, or a hash of only three
// bytes.
void tst_Password::malformedHashMatchesNothing_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("tag alone") << "pbkdf2-sha256$";
    QTest::newRow("missing hash") << "pbkdf2-sha256$1000$c2FsdA==";
    QTest::newRow("extra part") << "pbkdf2-sha256$1000$c2FsdA==$aGFzaA==$x";
    QTest::newRow("zero iterations") << "pbkdf2-sha256$0$c2FsdA==$aGFzaA==";
    QTest::newRow("absurd iterations") << "pbkdf2-sha256$2000000000$c2FsdA==$aGFzaA==";
    QTest::newRow("iterations not a number") << "pbkdf2-sha256$many$c2FsdA==$aGFzaA==";
    QTest::newRow("bad base64") << "pbkdf2-sha256$1000$!!!$aGFzaA==";
    QTest::newRow("empty salt") << "pbkdf2-sha256$1000$$aGFzaA==";
    QTest::newRow("empty hash") << "pbkdf2-sha256$1000$c2FsdA==$";
    QTest::newRow("hash of three bytes") << "pbkdf2-sha256$600000$AAAA$BBBB";
}

void tst_Password::malformedHashMatchesNothing()
{
    QFETCH(QString, stored);
    QVERIFY(Password::isHashed(stored));
    // The malformed text itself, the empty string and another word are all refused. A damaged hash
    // therefore never falls back to plain comparison.
    QVERIFY(!Password::verify(stored, stored));
    QVERIFY(!Password::verify("", stored));
    QVERIFY(!Password::verify("hash", stored));
    // A restore refuses an administrator holding such a value.
    QVERIFY(!Password::canMatch(stored));
}

void tst_Password::tamperedHashFails()
{
    const QString stored = Password::makeHash("secret", 1000);
    QStringList parts = stored.split('$');
    QByteArray hash = QByteArray::fromBase64(parts[3].toLatin1());
    // Flipping the lowest bit of the last of the 32 hash bytes must make verification fail.
    hash[31] = char(hash[31] ^ 1);
    parts[3] = QString::fromLatin1(hash.toBase64());
    QVERIFY(!Password::verify("secret", parts.join('$')));
    // A shorter hash is refused, not compared on its prefix.
    parts[3] = QString::fromLatin1(QByteArray::fromBase64(stored.split('$')[3].toLatin1()).left(16).toBase64());
    QVERIFY(!Password::verify("secret", parts.join('$')));
}

void tst_Password::storedIterationsAreUsed()
{
    // A value made with another count (older or newer default) still verifies.
    const QByteArray salt("0123456789abcdef");
    // The stored value is built by hand with 5000 rounds. It verifies only if the count is read
    // from the text.
    const QByteArray hash = Password::pbkdf2Sha256("secret", salt, 5000, 32);
    const QString stored = "pbkdf2-sha256$5000$" + QString::fromLatin1(salt.toBase64()) + "$"
        + QString::fromLatin1(hash.toBase64());
    QVERIFY(Password::verify("secret", stored));
    // Changing the stored count to 5001 derives a different hash, so the same password must fail.
    QVERIFY(!Password::verify("secret", QString(stored).replace("$5000$", "$5001$")));
}

void tst_Password::constantTimeEquals()
{
    // Equality needs the same length and the same bytes. A shorter operand is unequal, and bytes
    // after an embedded zero still count.
    QVERIFY(Password::constantTimeEquals("", ""));
    QVERIFY(Password::constantTimeEquals("abc", "abc"));
    QVERIFY(!Password::constantTimeEquals("abc", "abd"));
    QVERIFY(!Password::constantTimeEquals("abc", "ab"));
    QVERIFY(!Password::constantTimeEquals(QByteArray("a\0b", 3), QByteArray("a\0c", 3)));
}

// New hashes use at least today's recommended count for PBKDF2-HMAC-SHA256;
// stored forms weaker than that ask to be hashed anew.
void tst_Password::countAndRehash_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("rehash");
    // makeHash without a count uses defaultIterations and needs no rehash. Counts below 600,000
    // ask for a rehash, while a higher count does not. Clear text asks to be hashed; empty and
    // malformed values do not.
    QTest::newRow("new hash") << Password::makeHash("a") << false;
    QTest::newRow("80,000 rounds") << Password::makeHash("a", 80000) << true;
    QTest::newRow("599,999 rounds") << Password::makeHash("a", 599999) << true;
    QTest::newRow("more than today") << Password::makeHash("a", 700000) << false;
    QTest::newRow("clear text") << "a" << true;
    QTest::newRow("no password") << "" << false;
    QTest::newRow("malformed hash") << "pbkdf2-sha256$x$y$z" << false;
}
void tst_Password::countAndRehash()
{
    QFETCH(QString, stored);
    QFETCH(bool, rehash);
    // The 600,000 floor is asserted in every row, so lowering the default fails each row.
    QVERIFY(Password::defaultIterations() >= 600000);
    QCOMPARE(Password::needsRehash(stored), rehash);
}

// What the login window cannot produce matches nothing, even typed as it
// stands: control characters, more than the box takes, a hash of some
// scheme that is not ours as it is stored. Plain texts with dollar signs
// or blanks stay passwords.
void tst_Password::whatNoTypingMatches_data()
{
    using Password::NoMatch;
    QTest::addColumn<QString>("stored");
    // The reason is carried as an int, and whyNoMatch's result is cast to int before the
    // comparison.
    QTest::addColumn<int>("why");
    // This one real hash, made with 1000 rounds, is reused to build the damaged and disguised
    // variants below.
    const QString hashOfX = Password::makeHash("x", 1000);
    QTest::newRow("NUL inside") << QString("se") + QChar(0) + "cret" << int(NoMatch::Untypeable);
    QTest::newRow("a bell inside") << "se\acret" << int(NoMatch::Untypeable);
    QTest::newRow("a trailing line feed") << "secret\n" << int(NoMatch::Untypeable);
    QTest::newRow("a tab") << "se\tcret" << int(NoMatch::Untypeable);
    QTest::newRow("a C1 control") << QString("se") + QChar(0x85) + "cret" << int(NoMatch::Untypeable);
    // The length limit lies between these two rows: 32,767 characters is still a password, 32,768
    // is too long.
    QTest::newRow("32,768 characters") << QString(32768, 'x') << int(NoMatch::TooLong);
    QTest::newRow("32,767 characters") << QString(32767, 'x') << int(NoMatch::None);
    // A leading blank hides the tag, so the value counts as another scheme. A trailing line feed
    // keeps the tag, so that value counts as damaged.
    QTest::newRow("our hash after a blank") << " " + hashOfX << int(NoMatch::Foreign);
    QTest::newRow("our hash before a line feed") << hashOfX + "\n" << int(NoMatch::Damaged);
    // mid(13) drops the 13-character lower-case tag and keeps the '$' and the rest, so only the
    // case of the tag differs.
    QTest::newRow("our tag in capitals") << "PBKDF2-SHA256" + hashOfX.mid(13) << int(NoMatch::Foreign);
    QTest::newRow("bcrypt with a tag") << "bcrypt$2b$12$R9h/cIPz0gi.URNNX3kh2OPST9/PgBkqquzi.Ss7KIUgO2t0jWMUW"
                                       << int(NoMatch::Foreign);
    QTest::newRow("bcrypt as crypt(3) writes it")
        << "$2b$12$R9h/cIPz0gi.URNNX3kh2OPST9/PgBkqquzi.Ss7KIUgO2t0jWMUW" << int(NoMatch::Foreign);
    // An underscore in place of the hyphen makes this another scheme's value.
    QTest::newRow("another program's PBKDF2")
        << "pbkdf2_sha256$260000$c2FsdHNhbHQ$aGFzaGhhc2hoYXNoaGFzaGhhc2g=" << int(NoMatch::Foreign);
    // Twenty characters keep the tag, the 1000 count and one salt character, so this is our scheme
    // cut short.
    QTest::newRow("our hash cut") << hashOfX.left(20) << int(NoMatch::Damaged);
    // Dollar signs without our tag, and short fields after another tag, stay ordinary passwords.
    QTest::newRow("dollars in a password") << "a$b$c$d" << int(NoMatch::None);
    QTest::newRow("doubled dollars") << "Pa$$word2024longer" << int(NoMatch::None);
    QTest::newRow("short fields after a tag") << "md5$abc" << int(NoMatch::None);
    QTest::newRow("blanks around") << "  pw  " << int(NoMatch::None);
    QTest::newRow("Chinese") << QStringLiteral("青禾密码") << int(NoMatch::None);
    QTest::newRow("empty") << "" << int(NoMatch::None);
}

void tst_Password::whatNoTypingMatches()
{
    QFETCH(QString, stored);
    QFETCH(int, why);
    QCOMPARE(int(Password::whyNoMatch(stored)), why);
    QCOMPARE(Password::canMatch(stored), why == int(Password::NoMatch::None));
    // A value verifies against its own text only if it is plain and has no reason for a mismatch.
    // A real hash never matches its own text.
    QCOMPARE(Password::verify(stored, stored), why == int(Password::NoMatch::None) && !Password::isHashed(stored));
}

QEL_ENGINE_TEST_MAIN(tst_Password)
#include "tst_password.moc"
