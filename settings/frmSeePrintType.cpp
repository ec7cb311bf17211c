/*
 * Builds a fixed-size modal dialog that shows the two bill styles side by side, the detailed one
 * in column 0 and the concise one in column 1, each with its title above its picture. ShowMe
 * builds the dialog on the stack, so every showing draws both samples afresh.
 */
#include "frmSeePrintType.h"

#include "Dialogs.h"
#include "FormParts.h"
#include "ReportLayout.h"
#include "mdThisPrint.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void frmSeePrintType::ShowMe(QWidget *parent)
{
    frmSeePrintType w(parent);
    Dialogs::execModal(&w);
}

frmSeePrintType::frmSeePrintType(QWidget *parent) : QDialog(parent)
{
    FormParts::prepareDialog(this, QStringLiteral("frmSeePrintType"), QStringLiteral("打印样式"));
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    const QString titles[2] = {QStringLiteral("详细格式"), QStringLiteral("简洁格式")};
    for (int i = 0; i < 2; ++i) {
        auto *title = new QLabel(titles[i], this);
        title->setObjectName(QStringLiteral("Label1_%1").arg(i));
        title->setAlignment(Qt::AlignCenter);
        auto *picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("Picture1_%1").arg(i));
        picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        picture->setFrameShape(QFrame::StyledPanel);
        try {
            // The flag is true only for i == 1, so column 1 gets the concise sample; the catch
            // keeps one failed sample from stopping the other or the dialog.
            picture->setPixmap(QPixmap::fromImage(mdThisPrint::billSamplePicture(i == 1)));
        } catch (const std::exception &e) {
            // A missing layout shows why in place of its picture.
            picture->setText(QString::fromUtf8(e.what()));
            picture->setWordWrap(true);
        }
        grid->addWidget(title, 0, i);
        // Each sample as long as its bill, like a receipt torn off the roll.
        grid->addWidget(picture, 1, i, Qt::AlignHCenter | Qt::AlignTop);
    }
    root->addLayout(grid);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *CancelButton = new QPushButton(QStringLiteral("关闭"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Enter and Esc both close.
    CancelButton->setDefault(true);
    row->addWidget(CancelButton);
    root->addLayout(row);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Fixed only after the pictures or error texts are set, so the window's size fits both samples
    // as they were drawn.
    setFixedSize(sizeHint());
}
