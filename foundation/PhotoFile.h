#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QWidget;

// A photo taken from a picture file: its bytes are kept as they are (they
// are what the row stores) and shown from memory, never through a scratch
// file.
namespace PhotoFile {

// Largest photo stored.
constexpr qint64 MaxBytes = 5 * 1024 * 1024;

QString TooLargeText();
QString NotPictureText();

enum class Result { Ok, Unreadable, TooLarge, NotPicture };

// Reads the whole file; bytes and image are set only on Ok. A file above
// MaxBytes is refused before it is read.
Result read(const QString &fileName, QByteArray *bytes, QImage *image);

// The file dialog ("dlgThis") offering bmp, jpg and gif pictures, starting
// at current. Answers the chosen file, or current when nothing was chosen.
QString choose(QWidget *parent, const QString &current);

// read(), and when the file is refused the information box saying why
// (an unreadable file counts as not a picture). True on Ok.
bool load(const QString &fileName, QByteArray *bytes, QImage *image);

} // namespace PhotoFile
