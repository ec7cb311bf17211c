#pragma once

// Shows the wait cursor over the whole program while it lives, for work the
// user would otherwise take for a frozen window. Nests; does nothing without
// a GUI application.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_shown = false;
};
