#pragma once

#include "FieldList.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The column editor of a configured list: which columns show, in which
// order, under which captions and how wide. A new modal instance per use;
// OK replaces the list's configuration rows in one transaction. The caller's
// list shows the change at its next fill.
class frmZRDisplayCase : public QDialog
{
    Q_OBJECT
public:
    explicit frmZRDisplayCase(QWidget *parent = nullptr);

    // Loads the rows of the list key ("<window>-<list>"), shows the window
    // modally and returns when it closes.
    void ShowMe(const QString &key);
    // A new editor for the key, shown and released.
    static void editColumns(const QString &key, QWidget *parent = nullptr);

    QString listKey() const { return m_key; }
    // True once OK stored the rows.
    bool saved() const { return m_saved; }

    // Loads the rows into lvwThis without showing the window.
    void LoadData(const QString &key);
    // Replaces the key's rows by the list's items; false (box shown) on failure.
    bool SaveData();

    // Columns of lvwThis.
    enum class Column { Title, Width, Order, ShowValue };
    FieldList<Column> *lvwThis;
    QPushButton *cmdShow;
    QPushButton *cmdHide;
    QPushButton *cmdUp;
    QPushButton *cmdDown;
    QLabel *lblWidth;
    QLineEdit *txtWidth;
    QPushButton *OKButton;
    QPushButton *CancelButton;

private:
    QString m_key;
    bool m_saved = false;

    void showSelectedWidth();
    void widthEdited(const QString &text);
    void moveSelected(int step);
    void setSelectedShown(bool shown);
    void okClicked();
    static QString orderText(int order);
};
