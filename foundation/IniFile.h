#pragma once

#include <QString>

// Settings files in the Windows profile format ("[section]" lines and
// "key=value" lines). Section and key names are compared without case, values
// are taken raw up to the end of the line with the blanks around them
// trimmed. Files are UTF-8. A file in the old ANSI code page (GB18030) reads
// as such and is written back as UTF-8; in a UTF-8 file a line with a few
// bytes that are not UTF-8 keeps them, and every other line stays as it is.
namespace IniFile {

// The value of key in section, or "" when the file, section or key is missing
// or the file cannot be read.
QString ReadIniFile(const QString &section, const QString &key, const QString &fileName);

// Sets key=value in section, creating the file, the section or the key as
// needed and keeping every other line (comments included) in place and in
// order. The file is replaced only once the whole new text is on the disk
// (SafeFile), so a crash or a full disk never leaves it cut. False when the
// file could not be written (the old one then stays as it was), or when the names or value
// cannot be stored in this format (a line break anywhere, "=" in the key,
// "]" in the section, an empty section or key); *why then tells the reason.
bool WriteIniFile(const QString &section, const QString &key, const QString &value, const QString &fileName,
                  QString *why = nullptr);

} // namespace IniFile
