#pragma once

// Header only: it drives the front desk's main window, which the shared test
// library does not link; tests that include it link frontdesk.

#include "AppState.h"
#include "Clock.h"
#include "ConfigIni.h"
#include "Dialogs.h"
#include "MainCommands.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <QDateTime>

namespace TestSupport {

// The main window over a fresh program folder, for tests of the room board
// and what it starts. The test writes its rows into the database first, then
// show() opens the window: set to start with the room board and the web tab,
// the built-in administrator signed in and, when now is given, its clock
// stopped there (prepare() alone does all but the opening, for tests that
// sign in someone else or open the window themselves). The room lookups
// follow the window shown, even one opened again. Going out of scope unloads
// the window and clears the hooks it and the test may have set (commands,
// clock, message handler).
class Board
{
public:
    explicit Board(const QDateTime &now = QDateTime()) : m_now(now) {}
    ~Board()
    {
        frmMain::unload();
        MainCommands::clearHandlers();
        Clock::reset();
        Dialogs::setMessageHandler({});
    }
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    // Readies the folder for the window without opening it: the settings
    // above, the administrator signed in, the clock stopped at now. False
    // when the settings could not be written.
    bool prepare()
    {
        if (!ConfigIni::write(ConfigIni::Id::IsTopRun, QStringLiteral("1"))
            || !ConfigIni::write(ConfigIni::Id::ThisTopWeb, QStringLiteral("1")))
            return false;
        AppState::ThisOperatorID = QStringLiteral("ph158");
        AppState::ThisOperatorName = QStringLiteral("管理员");
        if (m_now.isValid())
            Clock::set([this] { return m_now; });
        return true;
    }

    // The shown window; null when the settings could not be written or the
    // window would not load.
    frmMain *show()
    {
        if (!prepare())
            return nullptr;
        return frmMain::showMain();
    }

    // Moves the stopped clock; the window reads it at its next look.
    void setNow(const QDateTime &now) { m_now = now; }

    // The program's start pages, help and pictures in the folder, for tests
    // of what the browser and the toolbar show.
    void copyPages() const
    {
        const QString src = sourceDir() + QStringLiteral("/resources/");
        for (const char *d : {"webface", "help", "Image"})
            copyTree(src + QLatin1String(d), m_dir.file(QLatin1String(d)));
    }

    const ProgramDir &dir() const { return m_dir; }

    // The board's row of the room with this code; -1 when it is not shown.
    int row(const QString &code) const
    {
        const frmMain *m = frmMain::instance();
        for (int i = 0; m && i < m->board->lvwThis->itemCount(); ++i)
            if (m->board->lvwThis->item(i).text == code)
                return i;
        return -1;
    }

    // The board's item of the room; an empty one when it is not shown.
    BoardItem item(const QString &code) const
    {
        const int at = row(code);
        return at < 0 ? BoardItem() : frmMain::instance()->board->lvwThis->item(at);
    }

    // Selects the room as a click would, on its room type's tab when the
    // current one does not show it, and brings the commands' states up to
    // date; false when the room is not on the board.
    bool select(const QString &code)
    {
        frmMain *m = frmMain::instance();
        if (!m)
            return false;
        const int shown = m->board->CTabThis->currentIndex();
        for (int tab = 0; row(code) < 0 && tab < m->board->CTabThis->count(); ++tab)
            m->board->CTabThis->setCurrentIndex(tab);
        const int at = row(code);
        if (at < 0) {
            m->board->CTabThis->setCurrentIndex(shown);
            return false;
        }
        m->board->lvwThis->selectRow(at);
        m->board->SetOperateState();
        return true;
    }

private:
    ProgramDir m_dir;
    QDateTime m_now;
};

} // namespace TestSupport
