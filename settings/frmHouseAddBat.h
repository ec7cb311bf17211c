#pragma once

#include "EditorBase.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Creates one room for every number of a range, all or none.
class frmHouseAddBat : public EditorBase
{
    Q_OBJECT
public:
    explicit frmHouseAddBat(QWidget *parent = nullptr);

    // Modal; true when a whole range was created.
    static bool Add(QWidget *parent);

protected:
    void initEditor() override;
    Result<Load> LoadData(const QString &) override { return Load::Gone; }
    bool CheckData() override;
    Result<QString> storeData() override;

private:
    QStringList m_codes;
    QLineEdit *txtHouseCode = nullptr;
    QLineEdit *txtEndCode = nullptr;
    QLineEdit *txtMarkerText = nullptr;
    QComboBox *imgcmbAssort = nullptr;
    QPlainTextEdit *txtDesc = nullptr;
};
