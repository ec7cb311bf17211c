#pragma once

#include "EditedRow.h"
#include "EditorBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The room editor: adds rooms one after another, or edits one room.
class frmHouse : public EditorBase
{
    Q_OBJECT
public:
    explicit frmHouse(QWidget *parent = nullptr);

    // Modal; true when any room was saved while the window was open.
    static bool Add(QWidget *parent);
    // Modal; true when the room was saved.
    static bool Edit(const QString &theID, QWidget *parent);

protected:
    void initEditor() override;
    Result<Load> LoadData(const QString &key) override;
    bool CheckData() override;
    Result<QString> storeData() override;
    void afterFailedStore() override;
    void afterStore() override;
    void clearForNext() override;

private:
    void writeLog(bool succeeded);
    // Shows a stored column in its box; false when its combo lists no such key.
    bool showColumn(const QString &column, const QVariantMap &stored);
    QVariantMap shownValues() const;

    QString m_code; // the code of the save under way
    bool m_typed = false; // the save under way changes something
    EditedRow::Loaded m_loaded; // the row as loaded and its values as shown
    QLineEdit *txtHouseCode = nullptr;
    QComboBox *imgcmbAssort = nullptr;
    QComboBox *imgcmbEmployee = nullptr;
    QPlainTextEdit *txtDesc = nullptr;
    QCheckBox *chkClear = nullptr;
};
