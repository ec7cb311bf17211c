/*
 * Shows the program's message boxes for real and closes them from a 20 ms timer. The constructor
 * clears the message handler so boxes appear, tracks the last non-box window to get focus, and
 * starts the timer. Each tick clicks a button on the active modal box and records its text,
 * rendered text and icon. A later tick that finds no box activates the remembered window again.
 */
#include "RealBoxes.h"

#include "Controls.h"
#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

RealBoxes::RealBoxes()
{
    Dialogs::setMessageHandler({});
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    // The window a box comes over is the last one that held the focus.
    m_lastActive = QApplication::activeWindow();
    m_focusWatch = QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget *, QWidget *now) {
        // Focus landing inside a box is skipped, so the window beneath the box stays remembered.
        if (now && !qobject_cast<QMessageBox *>(now->window()))
            m_lastActive = now->window();
    });
    m_timer.start();
}

RealBoxes::~RealBoxes()
{
    m_timer.stop();
    QObject::disconnect(m_focusWatch);
}

void RealBoxes::tick()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
        if (m_handBack) {
            if (QApplication::activeWindow() != m_handBack && m_handBack->isVisible())
                m_handBack->activateWindow();
            m_handBack = nullptr;
        }
        return;
    }
    QAbstractButton *button = nullptr;
    // An answer the box lacks gives null and falls back to the default button; e.g. Yes queued on
    // an OK-only box clicks OK, and the Yes is used up either way.
    if (!answers.isEmpty())
        button = box->button(answers.takeFirst());
    if (!button)
        button = box->defaultButton();
    if (!button && !box->buttons().isEmpty())
        button = box->buttons().first();
    if (!button)
        return;
    texts << box->text();
    icons << box->icon();
    if (const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        shown << TestSupport::shownText(label);
    // Taken before the click; the next tick that finds no visible box activates it.
    m_handBack = handBack ? m_lastActive : nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
}
