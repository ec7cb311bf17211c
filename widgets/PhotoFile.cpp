#include "PhotoFile.h"

#include "DbConnection.h"
#include "Dialogs.h"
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

Result read(const QString &fileName, QByteArray *bytes, QImage *image)
{
    // Opening the database file here would drop its locks (and it is no picture).
    if (DbConnection::isDatabaseFile(fileName))
        return Result::NotPicture;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Result::Unreadable;
    if (file.size() > MaxBytes)
        return Result::TooLarge;
    // A file still growing is cut at the limit plus one byte and refused.
    const QByteArray data = file.read(MaxBytes + 1);
    if (data.size() > MaxBytes)
        return Result::TooLarge;
    if (file.error() != QFile::NoError)
        return Result::Unreadable;
    QImage picture;
    if (!picture.loadFromData(data))
        return Result::NotPicture;
    *bytes = data;
    *image = picture;
    return Result::Ok;
}

bool load(const QString &fileName, QByteArray *bytes, QImage *image)
{
    switch (read(fileName, bytes, image)) {
    case Result::Ok:
        return true;
    case Result::TooLarge:
        Dialogs::information(tooLargeText());
        return false;
    case Result::Unreadable:
    case Result::NotPicture:
        Dialogs::information(notPictureText());
        return false;
    }
    return false;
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
    clear();
    if (stored.isEmpty())
        return true;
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
    if (!image.save(&buffer, "PNG"))
        return false;
    if (data.size() > PhotoFile::MaxBytes) {
        Dialogs::information(PhotoFile::tooLargeText());
        return false;
    }
    m_source = Source::Pasted;
    m_file.clear();
    m_bytes = data;
    m_frame->setPixmap(QPixmap::fromImage(image));
    return true;
}
