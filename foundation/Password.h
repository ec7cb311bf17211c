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

// True when plain matches stored: a tagged value is checked by its hash;
// one that no typing can match (whyNoMatch) matches nothing; any other
// value is compared as plain text, exactly and case-sensitively, so ""
// matches only "".
bool verify(const QString &plain, const QString &stored);

// The most characters a password box takes (QLineEdit's own limit, which
// the login window keeps).
constexpr int MaxTyped = 32767;

// True when a password or login-name box can hold text as it stands: at
// most MaxTyped characters and no control character (NUL, a tab, a line
// feed): the login window's boxes refuse those, typed or pasted.
bool typeable(const QString &text);

// Why no password typed into the login window can match stored.
enum class NoMatch {
    None, // some typing matches
    Damaged, // our hash tag on a value that does not read as our hash
    Foreign, // shaped like a hash that is not ours as it stands: another
             // scheme's ("bcrypt$2b$12$…"), our tag in capitals or with a
             // blank before it; its plain text was never typed
    Untypeable, // plain text holding a character the box refuses
    TooLong, // plain text longer than the box takes
};
NoMatch whyNoMatch(const QString &stored);

// False when no typed password can match stored (verify answers false for
// every one the login window can produce): whyNoMatch is not None.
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
