#pragma once
#include "Result.h"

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

QString tooLargeText();
QString notPictureText();

// A picture file read whole: its bytes as stored and the picture they show.
struct Picture
{
    QByteArray bytes;
    QImage image;
};

// Reads the whole file, or refuses it (an information box: too large, or
// not a picture, which an unreadable file counts as). A file above MaxBytes
// is refused before it is read.
Result<Picture> read(const QString &fileName);

// The file dialog ("dlgThis") offering bmp, jpg and gif pictures, starting
// at current. Answers the chosen file, or current when nothing was chosen.
QString choose(QWidget *parent, const QString &current);

// read(), and when the file is refused its box. True when it was read.
bool load(const QString &fileName, QByteArray *bytes, QImage *image);

} // namespace PhotoFile

class QLabel;

// What an editor's photo frame holds and where it comes from: nothing, the
// photo stored in the row (kept as it is), a file chosen in this visit or a
// pasted picture; the last two carry the bytes a save stores.
class PhotoChoice
{
public:
    enum class Source { None, Stored, File, Pasted };

    // frame shows the picture, stretched to fill it.
    explicit PhotoChoice(QLabel *frame);

    Source source() const { return m_source; }
    // "" none, "Y" stored, the file's path, "Clipboard" pasted.
    QString marker() const;
    // The bytes to store (a chosen file's or a pasted picture's).
    QByteArray bytes() const { return m_bytes; }

    void clear();
    // The row's photo; bytes that are no picture stay the choice, only not
    // shown (false then).
    bool showStored(const QByteArray &stored);
    // The file dialog; a new file is taken through setFile, a cancelled
    // dialog leaves the photo as it was.
    void choose(QWidget *parent);
    // A picture file of at most MaxBytes; a refused file (box shown) leaves
    // the photo as it was.
    bool setFile(const QString &fileName);
    // A picture kept as PNG bytes, refused (box shown) above MaxBytes.
    bool setPasted(const QImage &image);

private:
    QLabel *m_frame;
    Source m_source = Source::None;
    QString m_file;
    QByteArray m_bytes;
};
