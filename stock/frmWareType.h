#pragma once

#include "EditedRow.h"
#include "EditorBase.h"
#include "WareQueries.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// Editor of one goods type: key, name, the two discount flags and the five
// kitchen-station flags, which are editable only while kitchen printing is
// on. Add() / Edit(key) answer true when the type was saved.
class frmWareType : public EditorBase
{
    Q_OBJECT
public:
    explicit frmWareType(QWidget *parent = nullptr);

    QLineEdit *txtWareTypeID;
    QLineEdit *txtWareTypeName;
    QCheckBox *chkisDoDiscount;
    QCheckBox *chkIsNoMember;
    QCheckBox *chkhc;
    QCheckBox *chkbt;
    QCheckBox *chkhc3;
    QCheckBox *chkhc4;
    QCheckBox *chkhc5;
    QPushButton *OKButton;
    QPushButton *CancelButton;

protected:
    void initEditor() override;
    Result<Load> LoadData(const QString &key) override;
    bool CheckData() override;
    Result<QString> storeData() override;
    void afterFailedStore() override;

private:
    QCheckBox *station(int i) const;
    bool kitchenOn() const;
    // Shows a stored column of the type in its box.
    void showColumn(const QString &column, const WareQueries::WareTypeRecord &t);
    WareQueries::WareTypeRecord gather() const;

    EditedRow::Loaded m_loaded; // the row as loaded and its values as shown
};
