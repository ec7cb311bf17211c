/*
 * Form helpers. They load window and control pictures from the program's Image folder, with
 * fallbacks, and put icons on toolbars. They install event filters as named children of a widget,
 * so a later call finds the filter again instead of adding a second one. The filters move the
 * focus on Enter, run an action on Enter, or select a box's text on focus. A quantity is read from
 * a line box, and a refusal is shown through ErrorTrap when it fails. A file dialog turns a
 * "description|patterns" filter into Qt name filters.
 */
#include "FormHelpers.h"

#include "AppState.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "ImageList.h"
#include "InputFocus.h"
#include "ListView.h"
#include "Money.h"
#include "Utils.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QToolBar>

namespace FormHelpers {

namespace {

QString imageFile(const QString &name)
{
    return AppState::appFile(QStringLiteral("Image/") + name);
}

QPixmap loadPixmap(const QString &path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    // An unreadable or missing file gives a null image and so a null pixmap, which callers test
    // before they fall back to another file.
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QIcon loadIcon(const QString &path)
{
    // Gives a null icon unless the file exists and a reader can read it, so callers can test
    // isNull and fall back.
    if (!QFileInfo::exists(path))
        return QIcon();
    QImageReader reader(path);
    if (!reader.canRead())
        return QIcon();
    return QIcon(path);
}

bool isOneLineField(QObject *o)
{
    // Only line edits, spin boxes and editable combos count as one-line fields. The Enter of a
    // non-editable combo is left alone.
    if (qobject_cast<QLineEdit *>(o) || qobject_cast<QAbstractSpinBox *>(o))
        return true;
    if (auto *combo = qobject_cast<QComboBox *>(o))
        return combo->isEditable();
    return false;
}

// Moves the focus on from a field whose Enter was pressed.
class EnterToNext : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Only a bare Enter or Return is handled. The keypad flag is masked out so the numeric
        // keypad's Enter counts, but Shift, Ctrl or Alt let the key through.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *field = qobject_cast<QWidget *>(watched);
        if (!field)
            return false;
        // Takes the first widget in the focus chain that is visible, enabled, tab-focusable, in
        // the same window, not a container of the field and without a focus proxy. It stops after
        // wrapping back to the field, and consumes Enter only when the focus moved.
        QWidget *next = field->nextInFocusChain();
        while (next && next != field) {
            if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)
                && next->window() == field->window() && !next->isAncestorOf(field) && next->focusProxy() == nullptr) {
                next->setFocus(Qt::TabFocusReason);
                SelectControl(next);
                return true;
            }
            next = next->nextInFocusChain();
        }
        return false;
    }
};

} // namespace

bool SetFormIcon(QWidget *window)
{
    if (!window)
        return false;
    // mid(3) drops the object name's first three characters, so an object name "xyzOrders" looks
    // for Image/Orders.ico.
    QIcon icon = loadIcon(imageFile(window->objectName().mid(3) + QStringLiteral(".ico")));
    if (icon.isNull())
        icon = loadIcon(imageFile(QStringLiteral("Default.ico")));
    if (icon.isNull())
        return false;
    window->setWindowIcon(icon);
    return true;
}

QPixmap GetControlPicture(const QString &windowName, const QString &controlName, const QString &key)
{
    // For example, window "xyzMain", control "abcList" and key "Open" give
    // Image/Main-List-Open.ico, or Default.jpg when that file gives no picture.
    const QString name = windowName.mid(3) + QLatin1Char('-') + controlName.mid(3) + QLatin1Char('-') + key
        + QStringLiteral(".ico");
    QPixmap pm = loadPixmap(imageFile(name));
    if (pm.isNull())
        pm = loadPixmap(imageFile(QStringLiteral("Default.jpg")));
    return pm;
}

QIcon getControlIcon(const QString &windowName, const QString &controlName, const QString &key)
{
    const QPixmap pm = GetControlPicture(windowName, controlName, key);
    return pm.isNull() ? QIcon() : QIcon(pm);
}

QPixmap productPicture()
{
    const QPixmap file = loadPixmap(imageFile(QStringLiteral("softname.jpg")));
    if (!file.isNull())
        return file;
    // Built in: the program's name on a green band.
    QPixmap pm(420, 110);
    QPainter p(&pm);
    QLinearGradient fill(0, 0, pm.width(), pm.height());
    fill.setColorAt(0, QColor(0x2f, 0x6f, 0x4f));
    fill.setColorAt(1, QColor(0x6f, 0xa8, 0x7f));
    p.fillRect(pm.rect(), fill);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPointSize(24);
    title.setBold(true);
    p.setFont(title);
    // The rectangle shortened by 24 px at the bottom lifts the title above the centre. The
    // subtitle's rectangle starts 56 px down.
    p.drawText(pm.rect().adjusted(0, 0, 0, -24), Qt::AlignCenter, AppState::AppTitle);
    QFont small = p.font();
    small.setPointSize(10);
    small.setBold(false);
    p.setFont(small);
    p.setPen(QColor(0xe8, 0xf4, 0xec));
    p.drawText(pm.rect().adjusted(0, 56, 0, 0), Qt::AlignCenter, QStringLiteral("包厢计费 · 商品 · 会员 · 报表"));
    return pm;
}

void SetToolbarImage(QToolBar *toolbar, const ImageList &pictures)
{
    if (!toolbar)
        return;
    const QList<QAction *> actions = toolbar->actions();
    if (actions.isEmpty())
        return;
    // When the first action has an object name, each icon is looked up by its action's name.
    // Otherwise it is looked up by 1-based position, and separators count too, so the third action
    // after one separator takes picture 3.
    const bool byKey = !actions.first()->objectName().isEmpty();
    for (int i = 0; i < actions.size(); ++i) {
        QAction *a = actions.at(i);
        if (a->isSeparator())
            continue;
        const QIcon icon = byKey ? pictures.icon(a->objectName()) : pictures.icon(i + 1);
        // A picture the list lacks leaves the action's current icon in place.
        if (!icon.isNull())
            a->setIcon(icon);
    }
}

ImageList sortPictures()
{
    ImageList pictures;
    const ImageList arrows = ImageList::sortArrows();
    for (const QString &key : {QStringLiteral("Ascending"), QStringLiteral("Descending"), QStringLiteral("lt")}) {
        const QString file = AppState::appFile(QStringLiteral("Image/Main-lstSort-") + key + QStringLiteral(".ico"));
        QIcon icon = QFileInfo::exists(file) ? QIcon(file) : QIcon();
        // "lt" has no arrow of its own. Without its file it shows the ascending arrow.
        if (icon.isNull())
            icon = arrows.icon(key == QLatin1String("lt") ? QStringLiteral("Ascending") : key);
        pictures.add(key, icon);
    }
    return pictures;
}

void SelectControl(QWidget *control)
{
    InputFocus::select(control);
}

namespace {

// Selects a box's whole text when it gets the focus, first filling an empty
// box when it has a filler. A click that gives the focus places the cursor
// after the focus arrived, which drops the selection: the release of that
// click selects the text again, so typing replaces it as after Tab.
class SelectOnFocus : public QObject
{
public:
    // Parented to the box, so the filter is deleted with it.
    SelectOnFocus(QLineEdit *box, std::function<QString()> fill) : QObject(box), m_fill(std::move(fill)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (!edit)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            m_reselect = false;
            if (m_fill) {
                // A box with a filler that already holds text is left untouched: its text is not
                // selected and the release does not reselect it.
                if (!edit->text().trimmed().isEmpty())
                    return false;
                edit->setText(m_fill());
            }
            edit->selectAll();
            // Only a focus given by a mouse click arms the reselect on the click's release.
            m_reselect = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
            // A window that gives the focus and then sets the text still
            // ends with it selected.
            if (!m_fill)
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
            break;
        }
        case QEvent::MouseButtonRelease:
            if (m_reselect) {
                m_reselect = false;
                edit->selectAll();
            }
            break;
        case QEvent::FocusOut:
            m_reselect = false;
            break;
        default:
            break;
        }
        // Never consumes the event, so the box still handles every focus and mouse event itself.
        return false;
    }

private:
    std::function<QString()> m_fill;
    bool m_reselect = false;
};

const QString SelectOnFocusName = QStringLiteral("qel_SelectOnFocus");

// A second call for the same box is ignored, so the first filler stays.
void addSelectOnFocus(QLineEdit *box, std::function<QString()> fill)
{
    // Found by name: without Q_OBJECT a typed findChild would take any child.
    if (!box || box->findChild<QObject *>(SelectOnFocusName, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new SelectOnFocus(box, std::move(fill));
    filter->setObjectName(SelectOnFocusName);
    box->installEventFilter(filter);
}

} // namespace

void selectAllOnFocus(std::initializer_list<QLineEdit *> boxes)
{
    for (QLineEdit *box : boxes)
        addSelectOnFocus(box, {});
}

void fillOnFocus(QLineEdit *box, std::function<QString()> fill)
{
    addSelectOnFocus(box, std::move(fill));
}

namespace {

// Runs one field's Enter action.
class EnterAction : public QObject
{
public:
    EnterAction(QWidget *field, std::function<void()> action) : QObject(field), m_action(std::move(action)) {}
    void setAction(std::function<void()> action) { m_action = std::move(action); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // A copy: the action may replace itself.
        const std::function<void()> action = m_action;
        if (action)
            action();
        // Every Enter or Return is consumed, with any modifiers and even with no action set, so
        // the field itself never sees it.
        return true;
    }

private:
    std::function<void()> m_action;
};

// Reaches QWidget's protected focus move, so the window's own override runs.
struct FocusMover : QWidget
{
    // focusNextPrevChild is virtual, so the call through the member pointer runs the window's
    // override. It returns whether the focus moved.
    static bool next(QWidget *window) { return (window->*(&FocusMover::focusNextPrevChild))(true); }
};

} // namespace

std::optional<Quantity> readLineQuantity(QLineEdit *box, const QString &emptyText, const QString &zeroText)
{
    auto fail = [box](const QString &text) {
        ErrorTrap::show(Failure::refusal(text, Failure::Icon::Information).focusOn(box), box->window());
        return std::nullopt;
    };
    Quantity num;
    // NotNumber shows emptyText. OutOfRange shows the quantity's range text and focuses the box.
    switch (Quantity::readLine(box->text(), num)) {
    case Money::Read::Ok:
        break;
    case Money::Read::NotNumber:
        return fail(emptyText);
    case Money::Read::OutOfRange:
        return fail(Quantity::lineRangeText());
    }
    // Zero is refused only when zeroText is given. With an empty zeroText, zero is accepted.
    if (num.isZero() && !zeroText.isEmpty())
        return fail(zeroText);
    return num;
}

void onEnter(QWidget *field, std::function<void()> action)
{
    if (!field)
        return;
    const QString name = QStringLiteral("qel_EnterAction");
    // An existing filter takes the new action, so repeated calls replace the action instead of
    // stacking filters.
    if (auto *filter = static_cast<EnterAction *>(field->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))) {
        filter->setAction(std::move(action));
        return;
    }
    auto *filter = new EnterAction(field, std::move(action));
    filter->setObjectName(name);
    field->installEventFilter(filter);
}

void enterMovesOn(std::initializer_list<QWidget *> fields)
{
    // Each field's Enter moves the window's focus on, and this replaces any earlier onEnter action
    // of that field.
    for (QWidget *field : fields)
        onEnter(field, [field] { focusNext(field); });
}

void focusNext(QWidget *field)
{
    if (field)
        FocusMover::next(field->window());
}

void installEnterToNext(QWidget *window)
{
    if (!window)
        return;
    // One filter per window is reused across calls. findChildren also reaches nested widgets, so
    // fields added since the last call are picked up.
    auto *filter = window->findChild<EnterToNext *>(QStringLiteral("qel_EnterToNext"), Qt::FindDirectChildrenOnly);
    if (!filter) {
        filter = new EnterToNext(window);
        filter->setObjectName(QStringLiteral("qel_EnterToNext"));
    }
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (isOneLineField(w)) {
            // Detached before being attached, so a field holds this filter once however often the
            // window is set up.
            w->removeEventFilter(filter);
            w->installEventFilter(filter);
        }
    }
}

QStringList nameFiltersFrom(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts come in pairs of description and patterns, so "Pictures|*.jpg;*.png" gives "Pictures
    // (*.jpg *.png)". An odd last part is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.simplified());
    }
    // Text without any '|' is taken as it stands.
    if (parts.size() == 1 && !filter.isEmpty())
        out << filter; // already a Qt filter
    return out;
}

QString SelectFile(QFileDialog *dialog, const QString &filter, const QString &current)
{
    std::unique_ptr<QFileDialog> own;
    // Without a given dialog, one is made here and freed on return.
    if (!dialog) {
        own = std::make_unique<QFileDialog>();
        dialog = own.get();
    }
    Dialogs::prepareFileDialog(dialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(nameFiltersFrom(filter));
    // An empty current path opens the home folder, a directory opens itself, and any other path
    // opens its parent folder.
    QString folder = current;
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    } else {
        const QFileInfo info(current);
        if (!info.isDir())
            folder = info.absolutePath();
    }
    dialog->setDirectory(folder);
    // Only an existing file is preselected.
    if (!current.isEmpty() && QFileInfo(current).isFile())
        dialog->selectFile(current);
    const int result = Dialogs::execModal(dialog);
    if (result == QDialog::Accepted) {
        const QStringList files = dialog->selectedFiles();
        if (!files.isEmpty() && !files.first().isEmpty() && !QFileInfo(files.first()).isDir())
            return files.first();
    }
    // Cancelling, or a result that is empty or a folder, returns current unchanged.
    return current;
}

} // namespace FormHelpers
