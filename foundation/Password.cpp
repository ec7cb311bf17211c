#include "Password.h"

#include <QRandomGenerator>
#include <QStringList>
#include <cstring>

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
    // About 40 ms per check here: slow for guessing, quick enough for a login.
    // Raising it later is safe, since each stored value keeps its own count.
    return 80000;
}

namespace {

// SHA-256 with the HMAC pads hashed once: each PBKDF2 round then costs two
// block compressions instead of four, which keeps a login with a password
// quick at a count that still makes guessing slow.
struct Sha256
{
    quint32 h[8];
};

constexpr quint32 Sha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr Sha256 Sha256Initial = {{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c,
                                   0x1f83d9ab, 0x5be0cd19}};

inline quint32 rotr(quint32 x, int n)
{
    return (x >> n) | (x << (32 - n));
}

void compress(Sha256 &state, const unsigned char *block)
{
    quint32 w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = quint32(block[4 * i]) << 24 | quint32(block[4 * i + 1]) << 16 | quint32(block[4 * i + 2]) << 8
            | quint32(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        const quint32 s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const quint32 s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    quint32 a = state.h[0], b = state.h[1], c = state.h[2], d = state.h[3];
    quint32 e = state.h[4], f = state.h[5], g = state.h[6], h = state.h[7];
    for (int i = 0; i < 64; ++i) {
        const quint32 t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + Sha256K[i] + w[i];
        const quint32 t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state.h[0] += a;
    state.h[1] += b;
    state.h[2] += c;
    state.h[3] += d;
    state.h[4] += e;
    state.h[5] += f;
    state.h[6] += g;
    state.h[7] += h;
}

void digestOf(const Sha256 &state, unsigned char *out)
{
    for (int i = 0; i < 8; ++i) {
        out[4 * i] = static_cast<unsigned char>(state.h[i] >> 24);
        out[4 * i + 1] = static_cast<unsigned char>(state.h[i] >> 16);
        out[4 * i + 2] = static_cast<unsigned char>(state.h[i] >> 8);
        out[4 * i + 3] = static_cast<unsigned char>(state.h[i]);
    }
}

// Hashes data on from a state that has already taken `before` bytes (a whole
// number of blocks) and writes the 32-byte digest.
void finish(Sha256 state, quint64 before, const QByteArray &data, unsigned char *out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    qsizetype left = data.size();
    while (left >= 64) {
        compress(state, p);
        p += 64;
        left -= 64;
    }
    unsigned char tail[128] = {};
    memcpy(tail, p, size_t(left));
    tail[left] = 0x80;
    const qsizetype blocks = left + 9 > 64 ? 2 : 1;
    const quint64 bits = (before + quint64(data.size())) * 8;
    for (int i = 0; i < 8; ++i)
        tail[blocks * 64 - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    compress(state, tail);
    if (blocks == 2)
        compress(state, tail + 64);
    digestOf(state, out);
}

// The states after the key's inner and outer pad blocks.
void hmacStates(const QByteArray &key, Sha256 &inner, Sha256 &outer)
{
    unsigned char k[64] = {};
    if (key.size() > 64)
        finish(Sha256Initial, 0, key, k);
    else
        memcpy(k, key.constData(), size_t(key.size()));
    unsigned char pad[64];
    for (int i = 0; i < 64; ++i)
        pad[i] = k[i] ^ 0x36;
    inner = Sha256Initial;
    compress(inner, pad);
    for (int i = 0; i < 64; ++i)
        pad[i] = k[i] ^ 0x5c;
    outer = Sha256Initial;
    compress(outer, pad);
}

// HMAC of a 32-byte message from the prepared states: one block each.
void hmac32(const Sha256 &inner, const Sha256 &outer, const unsigned char *message, unsigned char *out)
{
    unsigned char block[64] = {};
    memcpy(block, message, 32);
    block[32] = 0x80;
    block[62] = 0x03; // (64 + 32) * 8 = 768 bits
    Sha256 s = inner;
    compress(s, block);
    digestOf(s, block); // the inner digest takes the place of the message
    block[32] = 0x80;
    s = outer;
    compress(s, block);
    digestOf(s, out);
}

} // namespace

QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int keyLength)
{
    QByteArray out;
    if (iterations < 1 || keyLength < 1)
        return out;
    Sha256 inner, outer;
    hmacStates(password, inner, outer);
    for (quint32 block = 1; out.size() < keyLength; ++block) {
        QByteArray first = salt;
        first.append(char(block >> 24)).append(char(block >> 16)).append(char(block >> 8)).append(char(block));
        unsigned char u[HashLength];
        unsigned char innerDigest[HashLength];
        finish(inner, 64, first, innerDigest);
        finish(outer, 64, QByteArray(reinterpret_cast<const char *>(innerDigest), HashLength), u);
        unsigned char t[HashLength];
        memcpy(t, u, HashLength);
        for (int i = 1; i < iterations; ++i) {
            hmac32(inner, outer, u, u);
            for (int k = 0; k < HashLength; ++k)
                t[k] ^= u[k];
        }
        out.append(reinterpret_cast<const char *>(t), HashLength);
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
