#pragma once

#include "EditedRow.h"
#include "EditorBase.h"
#include "ReservationQueries.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A reservation of a room (预订): who booked, persons, room type and room,
// arrival and hold-until times, a remark. Saved with 立即预留 ticked, the
// chosen room is held for it (State 3, ExpenseID the reservation's key) in
// the same transaction as the reservation row; a held reservation that is
// moved holds its new room instead. Add, edit and view modes; the callers
// check the rights. A reservation that cannot be read is not shown.
class frmEditReservation : public EditorBase
{
    Q_OBJECT
public:
    enum class FormMode { Add, Edit, View };

    explicit frmEditReservation(QWidget *parent = nullptr);

    // A new reservation, room theID preset when given; the 是 box starts as
    // isNow. Answers the new key, or "" when nothing was saved; after a save
    // isNow says whether the room was held, and heldRoom (when given) names
    // the room held.
    static QString Add(bool &isNow, const QString &theID, QString *heldRoom = nullptr, QWidget *parent = nullptr);
    // Edits a reservation; answers its key after a save, else "".
    static QString Edit(const QString &reservationID, QWidget *parent = nullptr);
    // Shows a reservation without OK.
    static void view(const QString &reservationID, QWidget *parent = nullptr);

    static const QString NotFoundText;
    static const QString RoomTakenText;
    static const QString RoomGoneText;
    // Cancelled at another station while the editor showed it.
    static const QString CancelledText;
    // Opened while cancelled (a room left held by it, from the board).
    static const QString CancelledShownText;

    FormMode formMode() const { return m_formMode; }

    QLineEdit *txtCustomerName;
    QLineEdit *txtCustomerPhone;
    QLineEdit *txtCustomerNum;
    QCheckBox *chkIsNow;
    QComboBox *imgcmbAssort;
    QComboBox *imgcmbHouse;
    QDateTimeEdit *dtpStartTime;
    QDateTimeEdit *dtpEndTime;
    QPlainTextEdit *txtDesc;
    QPushButton *OKButton;
    QPushButton *CancelButton;

protected:
    void initEditor() override;
    Result<Load> LoadData(const QString &key) override;
    bool CheckData() override;
    Result<QString> storeData() override;
    QString vanishedText() const override { return NotFoundText; }
    void afterStore() override;
    void afterFailedStore() override;

private:
    ReservationQueries::Reservation gather() const;
    // Shows one stored column (lower case) in its box.
    void showColumn(const QString &column, const RecordSet &rs);
    bool loadRooms();
    bool selectKey(QComboBox *combo, const QString &key);
    void startTimeChanged();

    FormMode m_formMode = FormMode::Add;
    QString m_presetRoom;
    bool m_isNow = false;
    QString m_heldRoom;
    bool m_loading = false;
    bool m_tickedAtSave = false;
    bool m_holdsRoom = false; // the loaded reservation holds its room
    // The row as loaded and as its boxes showed it: a save writes only what
    // changed here.
    EditedRow::Loaded m_loaded;
};
