#include "frmAbout.h"

#include "AppState.h"
#include "Dialogs.h"
#include "FormHelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

namespace {

QPointer<frmAbout> &loaded()
{
    static QPointer<frmAbout> box;
    return box;
}

} // namespace

frmAbout *frmAbout::instance()
{
    return loaded().data();
}

void frmAbout::ShowMe(QWidget *parent)
{
    QPointer<frmAbout> &box = loaded();
    if (!box)
        box = new frmAbout(parent);
    Dialogs::execModal(box.data());
}

frmAbout::frmAbout(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    imgSoftName = new QLabel(this);
    imgSoftName->setObjectName(QStringLiteral("imgSoftName"));
    imgSoftName->setAlignment(Qt::AlignCenter);
    lblVer = new QLabel(this);
    lblVer->setObjectName(QStringLiteral("lblVer"));
    lblVer->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    lblVer->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    // The version lies over the picture's lower right corner.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->addWidget(imgSoftName, 0, 0);
    grid->addWidget(lblVer, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    lblVer->setContentsMargins(0, 0, 8, 4);

    imgSoftName->installEventFilter(this);
    lblVer->installEventFilter(this);

    // Each step goes on past a failure of its own: a picture that does not
    // load leaves the built-in one, nothing is reported.
    imgSoftName->setPixmap(FormHelpers::productPicture());
    lblVer->setText(AppState::VersionText);

    setFixedSize(sizeHint());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmAbout::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    hide();
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // A click on the version text does nothing; one on the picture hides the box.
        if (watched == imgSoftName)
            hide();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
