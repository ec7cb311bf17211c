#pragma once

#include "Result.h"
#include "Settings.h"
#include "SettingsQueries.h"

#include <QList>
#include <QString>
#include <functional>

class ListView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

// Small pieces the options window's pages share: control makers that set the
// object name the tests and the column settings find them by, the stepwise
// loading and the delete of a list's selected record.
namespace OptionPageParts {

// The window's name in error boxes and list keys, and its log module.
inline const QString FormName = QStringLiteral("frmOption");
inline const QString Module = QStringLiteral("营业设置");

QPushButton *button(const QString &name, const QString &caption, QWidget *parent);
QLabel *label(const QString &text, QWidget *parent, const QString &name = QString());
// A list sorted on its first column, with the header arrows.
ListView *list(const QString &name, QWidget *parent);
// The same for a list the page made itself (one bound to its fields).
void setUpList(ListView *l, const QString &name);
QLineEdit *edit(const QString &name, const QString &text, QWidget *parent, int width = -1);
QCheckBox *check(const QString &name, const QString &caption, QWidget *parent);
QComboBox *dropList(const QString &name, QWidget *parent);

// A list with its column of buttons on the right.
QWidget *listWithButtons(QWidget *parent, ListView *l, const QList<QPushButton *> &buttons,
                         const QString &heading = QString());

// The selected row's record key, "" when none is selected.
QString keyOf(const ListView *l);

// A setting read for the window, as stored or as its flag reads: a store
// that cannot be read fails the step with StoreUnreadText.
extern const QString StoreUnreadText;
QString stored(Settings::Id id);
bool storedFlag(Settings::Id id);

// After a page's good save: a key changed on the page starts from what its
// box gives (`shown`, what the save wrote); every other key keeps the
// starting point the page loaded, as its box still shows it, so the next
// save compares with what the page shows and refuses a key changed at
// another station meanwhile.
void keepSaved(SettingsQueries::LoadedSettings &loaded, const std::function<QString(Settings::Id)> &shown);
// After a page's refused save: a key the store no longer holds as the page
// loaded it shows what is stored (`show`) and starts from it; the other keys
// keep their typing and their starting point. A store that cannot be read
// is a step's failure (noted).
void followRefusal(SettingsQueries::LoadedSettings &loaded, const std::function<void(Settings::Id)> &show,
                   const std::function<QString(Settings::Id)> &shown);

// One step of the loading: a failure skips it and the next one runs. The
// failure is noted with the reads that failed (NotedFailures), for the window
// to show once its loading is over.
void step(const std::function<void()> &body);

// The lower list follows the upper one's selection, moved by mouse or
// keyboard; a click on the row already selected loads it again (after 刷新).
void follow(ListView *upper, QObject *context, const std::function<void()> &load);

// Runs a delete of the list's selected record; after a delete the list is
// updated by after(), a refused one shows the in-use box.
void deleteSelected(ListView *l, Result<void> (*remove)(const QString &), const std::function<void()> &after);

} // namespace OptionPageParts
