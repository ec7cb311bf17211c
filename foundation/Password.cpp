#include "Password.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <cstring>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace Password {

namespace {

const QString Tag = QStringLiteral("pbkdf2-sha256");
constexpr int SaltLength = 16;
constexpr int HashLength = 32;
// A stored value asking for more than this is not ours (and would stall login).
constexpr int MaxIterations = 10'000'000;

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString &stored, Parsed &out)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != Tag)
        return false;
    bool ok = false;
    out.iterations = parts.at(1).toInt(&ok);
    if (!ok || out.iterations < 1 || out.iterations > MaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != HashLength)
        return false;
    out.salt = salt.decoded;
    out.hash = hash.decoded;
    return true;
}

} // namespace

int defaultIterations()
{
    // The common recommendation for PBKDF2-HMAC-SHA256; a login with a
    // password stays under a third of a second. Each stored value keeps its
    // own count, and a sign-in re-hashes one made with fewer rounds.
    return 600000;
}

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength)
{
    if (iterations < 1 || keyLength < 1)
        return QByteArray();
    QByteArray out(keyLength, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), keyLength, reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return QByteArray();
    return out;
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // Only the length may leak; hashes have a fixed one.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QString makeHash(const QString &plain, int iterations)
{
    QByteArray salt(SaltLength, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = pbkdf2Sha256(plain.toUtf8(), salt, iterations, HashLength);
    return Tag + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

QString makeHash(const QString &plain)
{
    return makeHash(plain, defaultIterations());
}

bool isHashed(const QString &stored)
{
    return stored.startsWith(Tag + QLatin1Char('$'));
}

bool needsRehash(const QString &stored)
{
    if (stored.isEmpty())
        return false; // no password set
    if (!isHashed(stored))
        return true; // kept in the clear by an older database
    Parsed p;
    if (!parse(stored, p))
        return false; // matches nothing, so never signs in
    return p.iterations < defaultIterations();
}

bool typeable(const QString &text)
{
    if (text.size() > MaxTyped)
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

namespace {

// A stored hash of some scheme, blanks around it aside: our tag in any
// case, or a tag (possibly none, as in "$6$salt$hash") with at least two
// fields after it and a last field of hash digits too long for a password
// someone made up ("bcrypt$2b$12$…", "pbkdf2_sha256$260000$salt$hash").
bool hashShaped(const QString &stored)
{
    const QString text = stored.trimmed();
    if (text.startsWith(Tag + QLatin1Char('$'), Qt::CaseInsensitive))
        return true;
    static const QRegularExpression shape(
        QStringLiteral("^[A-Za-z0-9_.-]*(\\$[^$\\s]+){1,}\\$[A-Za-z0-9+/=._-]{16,}$"));
    return shape.match(text).hasMatch();
}

} // namespace

NoMatch whyNoMatch(const QString &stored)
{
    if (isHashed(stored)) {
        Parsed p;
        return parse(stored, p) ? NoMatch::None : NoMatch::Damaged;
    }
    if (hashShaped(stored))
        return NoMatch::Foreign;
    if (stored.size() > MaxTyped)
        return NoMatch::TooLong;
    if (!typeable(stored))
        return NoMatch::Untypeable;
    return NoMatch::None;
}

bool canMatch(const QString &stored)
{
    return whyNoMatch(stored) == NoMatch::None;
}

bool verify(const QString &plain, const QString &stored)
{
    if (!canMatch(stored))
        return false;
    if (!isHashed(stored))
        return constantTimeEquals(plain.toUtf8(), stored.toUtf8());
    Parsed p;
    if (!parse(stored, p))
        return false;
    const QByteArray hash = pbkdf2Sha256(plain.toUtf8(), p.salt, p.iterations, HashLength);
    return constantTimeEquals(hash, p.hash);
}

} // namespace Password
