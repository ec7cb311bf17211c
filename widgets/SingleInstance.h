#pragma once

#include <QPointer>
#include <QWidget>

// Modeless windows of which one instance at most is open. A window keeps
// its instance here; asking for it again shows, raises and activates the
// open one instead of loading a second.
namespace SingleInstance {

// The slot holding the open window of class W (null once it is destroyed).
template<class W>
QPointer<W> &slot()
{
    static QPointer<W> instance;
    return instance;
}

// The open window of class W, or null.
template<class W>
W *instance()
{
    return slot<W>().data();
}

// Shows the one window of class W: make() loads it when none is open; then
// apply(window) hands it the new argument (for a new and an open window
// alike), and the window is shown, raised and activated.
template<class W, class Make, class Apply>
W *show(Make make, Apply apply)
{
    QPointer<W> &open = slot<W>();
    if (!open)
        open = make();
    if (!open)
        return nullptr;
    W *window = open.data();
    apply(window);
    if (!open) // the argument closed it
        return nullptr;
    window->show();
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
    return window;
}

template<class W, class Make>
W *show(Make make)
{
    return show<W>(make, [](W *) {});
}

} // namespace SingleInstance
