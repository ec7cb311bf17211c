#pragma once

#include "FieldList.h"
#include "Money.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// The goods half of the sale windows (consumption entry of a room, counter
// sale): quick entry by mnemonic with its auto-add toggle and the "+" that
// adds new goods, the goods list and the type tree, each goods item at its
// sale price of the moment the views were filled. The windows add the line
// themselves; this only finds and hands over the goods.
class GoodsPicker : public QWidget
{
    Q_OBJECT
public:
    // A room bill lists each goods item's commission; a counter sale shows
    // the list price in the tree instead.
    enum class Kind { RoomBill, CounterSale };

    // banner: the window's label for the whole-venue discount notice.
    GoodsPicker(Kind kind, QLabel *banner, const QString &formName, QWidget *parent = nullptr);

    // Fills the type tree's folders and both goods views (sale prices at the
    // main window's clock); a type asking for a price plan it lacks is warned of.
    void LoadWares();
    // Selects the first list item whose whole mnemonic equals code (case
    // ignored) and shows the list page with the focus on it; the row, or -1.
    int FindWareByMnemonic(const QString &code);
    // The picked goods key (without its prefix), "" for none.
    QString GetSelectedWareID() const;

    struct Picked
    {
        QString wareID;
        QString name;
        Money price; // the sale price shown
        Money commission; // per unit
    };
    // The picked goods: the selected list item, or on the tree page the
    // selected goods node (whose list item becomes the selected one). False
    // for nothing or a type folder.
    bool Pick(Picked &out);

    // Quick entry's Enter ("code [quantity]" in the input), as the sale
    // windows take it. Nothing typed: moveOn. Goods found with a quantity:
    // the quantity box takes it (trimmed when asked), then add mode adds the
    // line, else focusTyped. Found without one: add mode adds 1, else
    // focusUntyped. Goods not found or a bad quantity are told and end it.
    struct QuickEntrySteps
    {
        QLineEdit *quantity = nullptr;
        bool trimQuantity = false;
        std::function<void()> add;
        std::function<void()> moveOn;
        std::function<void()> focusTyped;
        std::function<void()> focusUntyped;
    };
    void takeQuickEntry(const QuickEntrySteps &steps);

    // "+": with the right, the goods editor, then the views filled again.
    void cmdWareAdd_Click();

    QLineEdit *txtInput;
    QPushButton *chkAdd;
    QPushButton *cmdWareAdd;
    QTabWidget *ctabThis;
    // The goods list's columns; the prices are typed values behind them.
    enum class Column { Mnemonic, Name, SalePrice, Price, Commission };
    FieldList<Column> *lvwWare;
    QTreeWidget *tvWare;

signals:
    // A double-click on a goods item of the list or the tree.
    void addRequested();

private:
    enum class Entry {
        Empty, // nothing typed
        NotFound, // told, focus back on the input
        BadQuantity, // told
        Found, // the goods are selected; quantity holds the typed part ("" for none)
    };
    struct EntryResult
    {
        Entry entry = Entry::Empty;
        QString quantity;
    };
    EntryResult quickEntry();
    Kind m_kind;
    QLabel *m_banner;
    QString m_formName;
    // Goods whose price or commission is stored damaged, by lower-case key:
    // the refusal that picking them shows.
    QHash<QString, QString> m_damagedOf;
    QHash<QString, int> m_listRowOfKey;
};
