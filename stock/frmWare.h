#pragma once

#include "EditedRow.h"
#include "EditorBase.h"
#include "FigureBoxes.h"
#include "WareQueries.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Editor of goods items. In add mode it stays open for the next item after
// each save (chkClear decides what is kept). The mnemonic is made from the
// name's pinyin initials when its box gets the focus blank. While stock
// keeping is on the unit cost is kept by the stock-in, not typed here, and
// the stock is shown; the stock is never written here.
class frmWare : public EditorBase
{
    Q_OBJECT
public:
    explicit frmWare(QWidget *parent = nullptr);

    // Add mode with the goods type to preselect ("" for none).
    bool Add(const QString &parentTypeID = QString());
    using EditorBase::Edit;

    // Shown in the type box for an item whose type no longer exists.
    static QString missingTypeText(const QString &typeID);

    QLineEdit *txtWareName;
    QLineEdit *txtMnemonics;
    QLineEdit *txtWareUnit;
    QComboBox *imgcmbWareType;
    QLineEdit *txtPrice;
    QLineEdit *txtProcurePrice;
    QLineEdit *txtTicheng;
    QLabel *lblNowNum;
    QLineEdit *txtNowNum;
    QLabel *lblMinNum;
    QLineEdit *txtMinNum;
    QCheckBox *chkClear;
    QPushButton *OKButton;
    QPushButton *CancelButton;

protected:
    void initEditor() override;
    Result<Load> LoadData(const QString &key) override;
    bool CheckData() override;
    Result<QString> storeData() override;
    void clearForNext() override;
    void afterFailedStore() override;

private:
    // The item the boxes give now.
    WareQueries::WareRecord gather() const;
    // Shows one column (lower case) of an item as read.
    void showColumn(const QString &column, const WareQueries::WareRecord &w);
    void ClearData(bool all);
    bool stockOn() const;
    QString m_parentType;
    // The figures as loaded: a damaged one is not saved over unchanged; one
    // whose box is hidden (the minimum stock, stock keeping off) stays.
    FigureBoxes m_figures;
    QString m_loadedRow; // "商品 id（name）" as loaded
    bool m_keepMinNum = false;
    // What the edit started from: the row as read and the boxes as shown.
    EditedRow::Loaded m_loaded;
};
