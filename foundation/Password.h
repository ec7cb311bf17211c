#pragma once

#include <QByteArray>
#include <QString>

// Operator and card passwords: stored as a salted PBKDF2-HMAC-SHA256 hash in
// the tagged form "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
// Values not in that form are passwords an older database holds in the clear.
namespace Password {

// Iterations used by makeHash (a login still stays under 0.3 s).
int defaultIterations();

// A new tagged hash of plain with a random 16-byte salt.
QString makeHash(const QString &plain);
QString makeHash(const QString &plain, int iterations);

// True when plain matches stored: a tagged value is checked by its hash (a
// malformed tagged value matches nothing); any other value is compared as
// plain text, exactly and case-sensitively, so "" matches only "".
bool verify(const QString &plain, const QString &stored);

// False when no typed password can match stored (verify answers false for
// every one): a tagged value that does not read as a hash of ours.
bool canMatch(const QString &stored);

// True when stored carries the hash tag.
bool isHashed(const QString &stored);

// True when stored should be hashed anew once its password is known: a
// password kept in the clear, or a hash of fewer rounds than makeHash uses
// now. An empty value (no password) never is.
bool needsRehash(const QString &stored);

// PBKDF2 with HMAC-SHA256, from OpenSSL (exposed for its test vectors).
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength);

// Equal contents, in a time that does not depend on where they differ.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace Password
