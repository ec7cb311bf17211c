#pragma once

#include <QByteArray>
#include <QString>

// Operator and card passwords: stored as a salted PBKDF2-HMAC-SHA256 hash in
// the tagged form "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
// Values not in that form are passwords an older database holds in the clear.
namespace Password {

// Iterations used by MakeHash (a login still stays under 0.3 s).
int DefaultIterations();

// A new tagged hash of plain with a random 16-byte salt.
QString MakeHash(const QString &plain);
QString MakeHash(const QString &plain, int iterations);

// True when plain matches stored: a tagged value is checked by its hash (a
// malformed tagged value matches nothing); any other value is compared as
// plain text, exactly and case-sensitively, so "" matches only "".
bool Verify(const QString &plain, const QString &stored);

// True when stored carries the hash tag.
bool IsHashed(const QString &stored);

// True when stored should be hashed anew once its password is known: a
// password kept in the clear, or a hash of fewer rounds than MakeHash uses
// now. An empty value (no password) never is.
bool NeedsRehash(const QString &stored);

// PBKDF2 with HMAC-SHA256, from OpenSSL (exposed for its test vectors).
QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength);

// Equal contents, in a time that does not depend on where they differ.
bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace Password
