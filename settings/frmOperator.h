#pragma once

#include "AdminQueries.h"
#include "EditedRow.h"
#include "EditorBase.h"
#include "RecordSet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class ListView;

// The operator editor: name, login name, password, allowances, state,
// remark and the operator's rights ticked from the catalogue.
class frmOperator : public EditorBase
{
    Q_OBJECT
public:
    explicit frmOperator(QWidget *parent = nullptr);

    static bool Add(QWidget *parent);
    static bool Edit(const QString &operatorID, QWidget *parent);

protected:
    void initEditor() override;
    Result<Load> LoadData(const QString &key) override;
    bool CheckData() override;
    Result<QString> storeData() override;
    void afterFailedStore() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the boxes give now.
    AdminQueries::OperatorValues gather() const;
    // Shows one column (lower case) of the operator row.
    void showColumn(const QString &column, const RecordSet &rs);
    void showPlaceholder();
    // The ticks of the rights list, by right code.
    QVariantMap shownRights() const;
    void passwordEdited(QLineEdit *box);

    QLineEdit *txtOperatorName = nullptr;
    QLineEdit *txtLoginName = nullptr;
    QLineEdit *txtPW = nullptr;
    QLineEdit *txtPw1 = nullptr;
    QLineEdit *txtCloseTimeSet = nullptr;
    QLineEdit *txtDiscount = nullptr;
    QComboBox *cmbState = nullptr;
    QPlainTextEdit *txtDesc = nullptr;
    ListView *lvwSysPuissance = nullptr;
    QCheckBox *chkAll = nullptr;
    // Edit mode: true once either password box was edited.
    bool m_passwordEdited = false;
    // Both password boxes show the placeholder, nothing typed yet.
    bool m_placeholderShown = false;
    // What the edit started from: the row as read and the boxes as shown.
    EditedRow::Loaded m_loaded;
    // The operator's grants as read and as ticked, by right code.
    EditedRow::Loaded m_loadedRights;
};
