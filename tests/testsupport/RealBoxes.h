#pragma once

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

// Lets the program's message boxes show for real (no message handler) and
// closes each one from a timer as a user would: once it is the active modal
// widget, its button is clicked with the mouse. Then, as a window system
// does, the window that was active before the box gets the activation back,
// which a recorder never does; focus after a box is tested with this.
class RealBoxes
{
public:
    RealBoxes();
    ~RealBoxes();
    // Buttons to click, in order; a box with none queued gets its default
    // button, else its first.
    QList<QMessageBox::StandardButton> answers;
    QStringList texts; // the boxes closed, in order
    QStringList shown; // what their texts showed (markup rendered)
    QList<QMessageBox::Icon> icons; // their icons
    // False: the window below gets no activation back, as on a bare X
    // server; keys then go to that window's own focus widget.
    bool handBack = true;

private:
    void tick();

    QTimer m_timer;
    QPointer<QWidget> m_lastActive; // the last window that held the focus, no box
    QPointer<QWidget> m_handBack; // to activate again once the box is gone
    QMetaObject::Connection m_focusWatch;
};
