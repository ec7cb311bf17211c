#include "ScreenFit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace ScreenFit {

void clampToScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Leave room for the frame the window manager draws.
    const QSize room = screen->availableGeometry().size() - QSize(16, 40);
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
}

QWidget *scrollingRow(QLayout *row)
{
    // As tall as the row with its scroll bar, measured when laid out, so the
    // row's final fonts and styles count.
    class Strip : public QScrollArea
    {
    public:
        QSize minimumSizeHint() const override { return QSize(0, tall()); }
        QSize sizeHint() const override
        {
            const QWidget *inner = widget();
            return QSize(inner ? inner->sizeHint().width() : 0, tall());
        }

    private:
        int tall() const
        {
            const QWidget *inner = widget();
            return (inner ? inner->sizeHint().height() : 0) + horizontalScrollBar()->sizeHint().height();
        }
    };

    auto *inner = new QWidget;
    inner->setLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    auto *area = new Strip;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(inner);
    // A band with a picture behind it shows through.
    area->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return area;
}

} // namespace ScreenFit
