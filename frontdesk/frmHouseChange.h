#pragma once

#include "EditorBase.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Moving a bill to another room (换台): the old room freed, the new idle room
// in use with the bill, the bill taking the new room and its type's price
// plan, and a log row, in one transaction. Another station may open the new
// room or check the bill out while the window is shown; the save then
// changes nothing and says so.
class frmHouseChange : public EditorBase
{
    Q_OBJECT
public:
    explicit frmHouseChange(QWidget *parent = nullptr);

    static const QString NewRoomTakenText;
    static const QString BillMovedAwayText;

    QLineEdit *txtOldHouseCode;
    QLineEdit *txtNewHouseCode;
    QPlainTextEdit *txtDesc;
    QPushButton *OKButton;
    QPushButton *CancelButton;

protected:
    Result<Load> LoadData(const QString &expenseID) override;
    bool CheckData() override;
    Result<QString> storeData() override;

private:
    // The move itself; storeData tells its error in the window's words.
    Result<QString> moveBill();
    QString m_oldTheID; // the room the bill ran in when the window loaded
    QString m_shownDescription; // the bill's remark as loaded
    QString m_shownBoxText; // and as its box showed it
};
