/*
 * Offers a picture file and reads it into memory, checking its size before and after reading and
 * decoding it with QImage before handing the bytes and image back. read reports the outcome as a
 * Result, and load turns each refusal into an information box.
 */
#include "PhotoFile.h"

#include "Dialogs.h"
#include "FormHelpers.h"

#include <QFile>
#include <QFileDialog>

namespace PhotoFile {

QString TooLargeText()
{
    return QStringLiteral("图片不能大于5MB，请选择较小的图片！");
}

QString NotPictureText()
{
    return QStringLiteral("此文件不是可以显示的图片，请重新选择！");
}

QString choose(QWidget *parent, const QString &current)
{
    QFileDialog dialog(parent, QStringLiteral("打开"));
    dialog.setObjectName(QStringLiteral("dlgThis"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    return ZRmdForm::SelectFile(&dialog, QStringLiteral("bmp,jpg,gif图象文件|*.jpg;*.gif;*.bmp"), current);
}

Result read(const QString &fileName, QByteArray *bytes, QImage *image)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Result::Unreadable;
    if (file.size() > MaxBytes)
        return Result::TooLarge;
    // A file still growing is cut at the limit plus one byte and refused.
    const QByteArray data = file.read(MaxBytes + 1);
    if (data.size() > MaxBytes)
        return Result::TooLarge;
    // A read error is checked only after the size test, so a failed read counts as Unreadable
    // rather than as a smaller picture.
    if (file.error() != QFile::NoError)
        return Result::Unreadable;
    QImage picture;
    // On any refusal bytes and image are left untouched, so callers keep their earlier values.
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
        Dialogs::information(TooLargeText());
        return false;
    case Result::Unreadable:
    case Result::NotPicture:
        Dialogs::information(NotPictureText());
        return false;
    }
    // Reached only for a Result value outside the listed cases.
    return false;
}

} // namespace PhotoFile
