#pragma once

#include "FieldList.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The stock list: goods types on the left, the goods of the chosen type with
// minimum, current stock and shortage on the right (a name in red below its
// minimum). Recounts the shown goods' stock from every recorded movement.
// Modeless and single.
class frmWarehouseNum : public QDialog
{
    Q_OBJECT
public:
    static frmWarehouseNum *ShowMe(QWidget *parent = nullptr);
    // Shows the window; answers false (the window has no result).
    static bool Add(QWidget *parent = nullptr);
    bool Edit(const QString &) { return false; }

    void LoadWareTypes();
    void LoadWares(const QString &typeID);
    // Recounts the goods of the shown type and shows them again.
    void recount();

    // A stored quantity as the list shows it: whole, halves to even, in a
    // field of eight characters.
    static QString quantityCell(qint64 whole);

    enum class Column { Name, Type, Min, Now, Short };

    QLabel *lblTitle;
    QPushButton *cmdCalc;
    QPushButton *cmdOutExcel;
    QPushButton *CancelButton;
    ListView *lvwWareType;
    FieldList<Column> *lvwThis;

private:
    explicit frmWarehouseNum(QWidget *parent = nullptr);
    QString m_typeID;
};
