#pragma once

#include "Dialogs.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace TestSupport {

// Records every message box and answers from a queue (OK when empty).
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    QList<Dialogs::Shown> shown;
    QList<QMessageBox::StandardButton> answers;
    QStringList texts() const;
    void clear() { shown.clear(); }
};

// A temporary program folder (AppPath set to it) holding a fresh database
// created from the schema and opened as the current connection.
class ProgramDir
{
public:
    explicit ProgramDir(bool openDatabase = true);
    ~ProgramDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const;

private:
    QTemporaryDir m_dir;
};

// The repository's source folder (for layouts and resources in tests).
QString sourceDir();

// Runs a tool and answers its standard output ("" when it hangs or fails to start).
QString runTool(const QString &tool, const QStringList &args);
// The text of a PDF as pdftotext -layout reads it.
QString pdfText(const QString &file);
// The text without any blanks: pdftotext drops or adds blanks between CJK characters.
QString squeezed(QString text);

} // namespace TestSupport
