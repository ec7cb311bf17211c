/*
 * Reads picture files for storage and tracks what a photo frame shows. read refuses database
 * files, files above MaxBytes, unreadable files and bytes that do not decode; otherwise it keeps
 * the file's own bytes beside the decoded image. load shows the refusal box. PhotoChoice records
 * where its picture came from and the bytes a save stores. It takes a chosen file through load or
 * a pasted image re-encoded as PNG, and leaves its state untouched when either is refused.
 */
#include "PhotoFile.h"

#include "DbConnection.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "Result.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPixmap>

namespace PhotoFile {

QString tooLargeText()
{
    return QStringLiteral("图片不能大于5MB，请选择较小的图片！");
}

QString notPictureText()
{
    return QStringLiteral("此文件不是可以显示的图片，请重新选择！");
}

QString choose(QWidget *parent, const QString &current)
{
    QFileDialog dialog(parent, QStringLiteral("打开"));
    dialog.setObjectName(QStringLiteral("dlgThis"));
    Dialogs::prepareFileDialog(&dialog);
    return FormHelpers::SelectFile(&dialog, QStringLiteral("bmp,jpg,gif图象文件|*.jpg;*.gif;*.bmp"), current);
}

Result<Picture> read(const QString &fileName)
{
    const Failure notPicture = Failure::refusal(notPictureText(), Failure::Icon::Information);
    const Failure tooLarge = Failure::refusal(tooLargeText(), Failure::Icon::Information);
    // Opening the database file here would drop its locks (and it is no picture).
    if (DbConnection::isDatabaseFile(fileName))
        return notPicture;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return notPicture;
    // The size comes from the file system first, so an oversized file is never read.
    if (file.size() > MaxBytes)
        return tooLarge;
    // A file still growing is cut at the limit plus one byte and refused.
    const QByteArray data = file.read(MaxBytes + 1);
    if (data.size() > MaxBytes)
        return tooLarge;
    if (file.error() != QFile::NoError)
        return notPicture;
    QImage picture;
    // Decoding only validates the bytes; what is kept is the file's original encoding, not a
    // re-save.
    if (!picture.loadFromData(data))
        return notPicture;
    return Picture{data, picture};
}

bool load(const QString &fileName, QByteArray *bytes, QImage *image)
{
    const Result<Picture> picture = read(fileName);
    if (!picture) {
        ErrorTrap::show(picture.failure());
        return false;
    }
    *bytes = picture->bytes;
    *image = picture->image;
    return true;
}

} // namespace PhotoFile

PhotoChoice::PhotoChoice(QLabel *frame) : m_frame(frame)
{
    m_frame->setScaledContents(true);
}

QString PhotoChoice::marker() const
{
    switch (m_source) {
    case Source::None:
        return QString();
    case Source::Stored:
        return QStringLiteral("Y");
    case Source::File:
        return m_file;
    case Source::Pasted:
        return QStringLiteral("Clipboard");
    }
    // Reached only for a Source value outside the enumerators.
    return QString();
}

void PhotoChoice::clear()
{
    m_frame->clear();
    m_source = Source::None;
    m_file.clear();
    m_bytes.clear();
}

bool PhotoChoice::showStored(const QByteArray &stored)
{
    // Clearing first drops any earlier file or pasted bytes, so an empty stored photo leaves the
    // choice at None.
    clear();
    if (stored.isEmpty())
        return true;
    // The source is set before decoding, so bytes that do not decode still count as Stored, though
    // nothing is shown and bytes() stays empty.
    m_source = Source::Stored;
    QImage image;
    if (!image.loadFromData(stored))
        return false;
    m_frame->setPixmap(QPixmap::fromImage(image));
    return true;
}

void PhotoChoice::choose(QWidget *parent)
{
    const QString current = m_source == Source::File ? m_file : QString();
    const QString chosen = PhotoFile::choose(parent, current);
    // Re-choosing the current file, or the dialog answering current, changes nothing.
    if (!chosen.isEmpty() && chosen != current)
        setFile(chosen);
}

bool PhotoChoice::setFile(const QString &fileName)
{
    QByteArray data;
    QImage image;
    if (!PhotoFile::load(fileName, &data, &image))
        return false;
    m_source = Source::File;
    m_file = fileName;
    m_bytes = data;
    m_frame->setPixmap(QPixmap::fromImage(image));
    return true;
}

bool PhotoChoice::setPasted(const QImage &image)
{
    if (image.isNull())
        return false;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // A failed PNG encoding refuses the picture without a box.
    if (!image.save(&buffer, "PNG"))
        return false;
    if (data.size() > PhotoFile::MaxBytes) {
        ErrorTrap::show(Failure::refusal(PhotoFile::tooLargeText(), Failure::Icon::Information), m_frame->window());
        return false;
    }
    m_source = Source::Pasted;
    m_file.clear();
    m_bytes = data;
    m_frame->setPixmap(QPixmap::fromImage(image));
    return true;
}
