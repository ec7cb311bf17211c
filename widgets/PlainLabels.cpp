/*
 * Installs one application-wide filter that switches each QLabel to plain text when it is
 * polished; the filter returns false, so every event still reaches its object.
 */
#include "PlainLabels.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace PlainLabels {

namespace {

class PlainFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto *label = qobject_cast<QLabel *>(watched))
                label->setTextFormat(Qt::PlainText);
        return false;
    }
};

} // namespace

void install(QApplication &app)
{
    app.installEventFilter(new PlainFilter(&app));
}

} // namespace PlainLabels
