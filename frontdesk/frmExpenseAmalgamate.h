#pragma once

#include "EditorBase.h"

#include <QDateTime>

class QLineEdit;
class QPushButton;

// Merging bills (并台): the bill of the first room in use goes into the bill
// of the second; the first room is freed. Its time charge up to now, its
// admission and its guests go onto the receiving bill, so no money is lost;
// the receiving bill's minimum spend is the one minimum of the joined bill.
class frmExpenseAmalgamate : public EditorBase
{
    Q_OBJECT
public:
    explicit frmExpenseAmalgamate(QWidget *parent = nullptr);

    static const QString WrongCodeCaption;
    static const QString MergedNotInUseText;
    static const QString ReceivingNotInUseText;
    static const QString SameRoomText;

    QLineEdit *txt1; // the room whose bill goes away
    QLineEdit *txt2; // the receiving room
    QPushButton *OKButton;
    QPushButton *CancelButton;

protected:
    void initEditor() override;
    Result<Load> LoadData(const QString &) override { return Load::Shown; }
    bool CheckData() override;
    Result<QString> storeData() override;

private:
    // The bill of the room in use numbered code, its room charge worked out
    // up to at; no bill when the room is not in use. False when a read or the
    // charge failed, after its box.
    bool chargeRoom(const QString &code, const QDateTime &at, bool warnMissingPlan, QString &bill);

    QString m_mergedBill;
    QString m_receivingBill;
    QDateTime m_at;
};
