#pragma once

#include "ListWindowBase.h"

#include <QDateTime>

class ListView;
class QCheckBox;
class QPushButton;

// The active reservations (预订管理), upcoming ones by arrival unless the old
// ones are asked for too; those arriving within the next twelve clock hours
// in bold. Adds and edits through the reservation editor, cancels and
// deletes without asking; each button checks Rights::Reservations first. Modal.
class frmReservation : public ListWindowBase
{
    Q_OBJECT
public:
    explicit frmReservation(QWidget *parent = nullptr);

    // Shows the window modally; a list that cannot be read at load closes it
    // after the "Init" box.
    void ShowMe();
    // False when the reservations could not be read (the query's box shown);
    // the list is then left empty.
    bool LoadList();

    // Clock hours from now to arrival: the later hour count less the
    // earlier, negative for an arrival past.
    static qint64 hoursUntil(const QDateTime &now, const QDateTime &arrival);

    void newReservation();
    void editReservation();
    void CancelReservation();
    void deleteReservation();

    static const QString InUseText;

    QPushButton *cmdNew;
    QPushButton *cmdReservationEdit;
    QPushButton *cmdReservationDel;
    QPushButton *cmdReservationCancel;
    QPushButton *cmdClose;
    QCheckBox *chkShowOld;
    ListView *lvwThis;

private:
    QString selectedKey() const;
    // Cancel and delete: the selected reservation changed by `change`.
    void changeSelected(const QString &procedure, qint64 (*change)(const QString &reservationID));
};
