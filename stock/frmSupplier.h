#pragma once

#include "EditedRow.h"
#include "EditorBase.h"

#include <QHash>

class QLineEdit;
class QPushButton;

// Editor of one supplier: the name (required) and thirteen free texts.
class frmSupplier : public EditorBase
{
    Q_OBJECT
public:
    explicit frmSupplier(QWidget *parent = nullptr);

    // The text box of a Supplier column ("SupplierName", "WEb", ...).
    QLineEdit *field(const QString &column) const { return m_fields.value(column); }

    QPushButton *OKButton;
    QPushButton *CancelButton;

protected:
    void initEditor() override;
    Result<Load> LoadData(const QString &key) override;
    bool CheckData() override;
    Result<QString> storeData() override;
    void afterFailedStore() override;

private:
    QVariantMap shownValues() const;

    QHash<QString, QLineEdit *> m_fields;
    // The row as loaded and as the boxes showed it: a save writes only what
    // changed here.
    EditedRow::Loaded m_loaded;
};
