#pragma once

#include "WaitCursor.h"

#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// A progress dialog for long work under the wait cursor while it lives.
// The dialog shows at once and keeps the window painted as the work tells
// its progress through callback().
class ProgressBox
{
public:
    ProgressBox(QWidget *parent, const QString &label);
    ~ProgressBox();
    ProgressBox(const ProgressBox &) = delete;
    ProgressBox &operator=(const ProgressBox &) = delete;

    // Feeds the dialog (done of total); always answers true: the copies it
    // follows are not stopped half way.
    std::function<bool(int done, int total)> callback();

private:
    WaitCursor m_cursor;
    std::unique_ptr<QProgressDialog> m_dialog;
};
