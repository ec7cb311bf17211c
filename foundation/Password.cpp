#include "Password.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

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
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != HashLength)
        return false;
    out.salt = salt.decoded;
    out.hash = hash.decoded;
    return true;
}

} // namespace

int DefaultIterations()
{
    // About 125 ms per check here: slow for guessing, quick enough for a login.
    // Raising it later is safe, since each stored value keeps its own count.
    return 80000;
}

QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int keyLength)
{
    QByteArray out;
    if (iterations < 1 || keyLength < 1)
        return out;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    for (quint32 block = 1; out.size() < keyLength; ++block) {
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        mac.reset();
        mac.addData(salt);
        mac.addData(index, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            char *tp = t.data();
            const char *up = u.constData();
            for (int k = 0; k < HashLength; ++k)
                tp[k] = char(tp[k] ^ up[k]);
        }
        out += t;
    }
    out.truncate(keyLength);
    return out;
}

bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // Only the length may leak; hashes have a fixed one.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QString MakeHash(const QString &plain, int iterations)
{
    QByteArray salt(SaltLength, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = Pbkdf2Sha256(plain.toUtf8(), salt, iterations, HashLength);
    return Tag + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(hash.toBase64());
}

QString MakeHash(const QString &plain)
{
    return MakeHash(plain, DefaultIterations());
}

bool IsHashed(const QString &stored)
{
    return stored.startsWith(Tag + QLatin1Char('$'));
}

bool Verify(const QString &plain, const QString &stored)
{
    if (!IsHashed(stored))
        return ConstantTimeEquals(plain.toUtf8(), stored.toUtf8());
    Parsed p;
    if (!parse(stored, p))
        return false;
    const QByteArray hash = Pbkdf2Sha256(plain.toUtf8(), p.salt, p.iterations, HashLength);
    return ConstantTimeEquals(hash, p.hash);
}

} // namespace Password
