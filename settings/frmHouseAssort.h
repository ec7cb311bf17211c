#pragma once

#include "EditedRow.h"
#include "EditorBase.h"

class QComboBox;
class QLineEdit;

// The room-type editor: a name and the price plan of the type's rooms.
class frmHouseAssort : public EditorBase
{
    Q_OBJECT
public:
    explicit frmHouseAssort(QWidget *parent = nullptr);

    static bool Add(QWidget *parent);
    static bool Edit(const QString &assortID, QWidget *parent);

protected:
    void initEditor() override;
    Result<Load> LoadData(const QString &key) override;
    bool CheckData() override;
    Result<QString> storeData() override;
    void afterFailedStore() override;

private:
    // Shows a stored column in its box: the name, or the plan (none chosen
    // when no listed plan has the key).
    bool showColumn(const QString &column, const QVariantMap &stored);
    QVariantMap shownValues() const;

    EditedRow::Loaded m_loaded; // the row as loaded and its values as shown
    QLineEdit *txtAssortName = nullptr;
    QComboBox *imgcmbAssort = nullptr;
};
