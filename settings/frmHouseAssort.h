#pragma once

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

private:
    QLineEdit *txtAssortName = nullptr;
    QComboBox *imgcmbAssort = nullptr;
};
