/*
 * Builds the controls the options pages share, each given an object name by which it can be found,
 * and lays a list beside its column of buttons. It also reads settings for the window, throwing a
 * DbError when the store cannot be read, and runs loading steps through NotedFailures so that a
 * failure skips only its own step. keepSaved and followRefusal move each loaded key's starting
 * point after a save: the first from what the boxes now show, the second from what the store now
 * holds.
 */
#include "OptionPageParts.h"

#include "DbError.h"
#include "ErrorText.h"
#include "ErrorTrap.h"
#include "ImageList.h"
#include "ListView.h"
#include "NewID.h"
#include "NotedFailures.h"
#include "Utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace OptionPageParts {

const QString StoreUnreadText = QStringLiteral("设置数据不能读取");

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLabel *label(const QString &text, QWidget *parent, const QString &name)
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

ListView *list(const QString &name, QWidget *parent)
{
    auto *l = new ListView(parent);
    setUpList(l, name);
    return l;
}

void setUpList(ListView *l, const QString &name)
{
    l->setObjectName(name);
    l->setSortArrows(ImageList::sortArrows());
    l->setSortColumn(0, Qt::AscendingOrder);
    l->setSorted(true);
    l->setHeaderArrow(0, QStringLiteral("Ascending"));
}

QLineEdit *edit(const QString &name, const QString &text, QWidget *parent, int width)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    // A width of zero or less leaves the edit with its own sizing.
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

QCheckBox *check(const QString &name, const QString &caption, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

QComboBox *dropList(const QString &name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(false);
    return c;
}

QWidget *listWithButtons(QWidget *parent, ListView *l, const QList<QPushButton *> &buttons, const QString &heading)
{
    auto *box = new QWidget(parent);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    if (!heading.isEmpty())
        v->addWidget(new QLabel(heading, box));
    auto *h = new QHBoxLayout;
    // The list takes stretch 1, so it grows with the box while the button column keeps its size.
    // The stretch added below pushes the buttons to the top.
    h->addWidget(l, 1);
    auto *col = new QVBoxLayout;
    for (QPushButton *b : buttons)
        col->addWidget(b);
    col->addStretch(1);
    h->addLayout(col);
    v->addLayout(h, 1);
    return box;
}

QString keyOf(const ListView *l)
{
    const int row = l->selectedRow();
    // With no row selected the row is below zero and the result is an empty string, which callers
    // treat as nothing to act on.
    return row < 0 ? QString() : NewID::GetKeyID(l->itemKey(row));
}

QString stored(Settings::Id id)
{
    bool ok = false;
    const QString v = Settings::text(id, &ok);
    // A failed read throws rather than returning the empty text, so a caller inside step() loses
    // that step instead of showing an empty value as stored.
    if (!ok)
        throw DbError::failed(-1, StoreUnreadText, QStringLiteral("GetSetupValue"));
    return v;
}

bool storedFlag(Settings::Id id)
{
    // The key's kind decides how its stored text reads as a flag.
    return Settings::readFlag(Settings::key(id).kind, stored(id));
}

void step(const std::function<void()> &body)
{
    NotedFailures::runStep(body, QStringLiteral("Form_Load"), QStringLiteral("ZRmdDbAccess"),
                           ErrorText::ErrorPlace::Module);
}

void keepSaved(SettingsQueries::LoadedSettings &loaded, const std::function<QString(Settings::Id)> &shown)
{
    for (auto it = loaded.keys.begin(); it != loaded.keys.end(); ++it) {
        const QString now = shown(it.key());
        // Only a key whose box text differs from its last shown text takes the new text as both
        // stored and shown. For example, shown "0" and now "2" makes both "2". An unchanged key
        // keeps its loaded stored value, so a later save can still refuse a change made at another
        // station.
        if (now != it->shown)
            it->stored = it->shown = now;
    }
}

void followRefusal(SettingsQueries::LoadedSettings &loaded, const std::function<void(Settings::Id)> &show,
                   const std::function<QString(Settings::Id)> &shown)
{
    for (auto it = loaded.keys.begin(); it != loaded.keys.end(); ++it)
        step([&] {
            const QString now = stored(it.key());
            // A key the store still holds as loaded keeps the page's typing and its starting
            // point.
            if (now == it->stored)
                return;
            show(it.key());
            it->stored = now;
            // shown is read after show() has put the stored value in the box, so the starting
            // point matches what the box now displays.
            it->shown = shown(it.key());
        });
}

void follow(ListView *upper, QObject *context, const std::function<void()> &load)
{
    // The lambda holds its own copy of load, so the connection does not depend on the caller's
    // function object. It lasts while context exists.
    QObject::connect(upper, &ListView::rowChosen, context, [load] { load(); });
}

void deleteSelected(ListView *l, Result<void> (*remove)(const QString &), const std::function<void()> &after)
{
    const QString key = keyOf(l);
    if (key.isEmpty())
        return;
    // A check that cannot be read shows its box; the list is read again.
    Result<void> deleted;
    // The remove call runs inside ErrorTrap::runRead. A failure left in deleted shows its box over
    // the list's window, and after() does not run.
    ErrorTrap::runRead([&] { deleted = remove(key); });
    if (deleted)
        after();
    else
        ErrorTrap::show(deleted.failure(), l->window());
}

} // namespace OptionPageParts
