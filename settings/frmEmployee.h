#pragma once

#include "EditedRow.h"
#include "EditorBase.h"
#include "EmployeeQueries.h"
#include "PhotoFile.h"
#include "RecordSet.h"

#include <QByteArray>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The employee editor ("员工档案"): one employee's details and photo. The
// photo is held as the chosen file's bytes and stored as they are.
class frmEmployee : public EditorBase
{
    Q_OBJECT
public:
    explicit frmEmployee(QWidget *parent = nullptr);

    static bool Add(QWidget *parent);
    static bool Edit(const QString &employeeID, QWidget *parent);

    // Where the photo comes from: "" none, "Y" the stored one, else the file
    // chosen in this visit.
    QString photoChoice() const { return m_photo.marker(); }

    // "选择": a picture file through the file dialog; a refused file leaves
    // the photo as it was.
    void choosePhoto();
    // Takes this file as the photo; false (with a box) for a file above the
    // limit or one that is not a picture.
    bool setPhotoFile(const QString &fileName);
    // "删除": no photo; the frame shrinks for the rest of the visit.
    void deletePhoto();

protected:
    void initEditor() override;
    Result<Load> LoadData(const QString &key) override;
    bool CheckData() override;
    Result<QString> storeData() override;
    void afterFailedStore() override;

private:
    EmployeeQueries::EmployeeValues gather() const;
    // Shows one stored column (lower case) in its box.
    void showColumn(const QString &column, const RecordSet &rs);

    QLineEdit *txtEmployeeCode = nullptr;
    QLineEdit *txtEmployeeName = nullptr;
    QRadioButton *optSexMale = nullptr;
    QRadioButton *optSexFemale = nullptr;
    QDateEdit *dtpEmployeeBorn = nullptr;
    QLineEdit *txtIDCard = nullptr;
    QLineEdit *txtFax = nullptr;
    QLineEdit *txtPhone = nullptr;
    QLineEdit *txtMovePhone = nullptr;
    QLineEdit *txtPostCode = nullptr;
    QLineEdit *txtEMail = nullptr;
    QLineEdit *txtAddress = nullptr;
    QComboBox *cmbState = nullptr;
    QLineEdit *txtDesc = nullptr;
    QLabel *imgThisPhoto;
    QPushButton *cmdImageSet = nullptr;
    QPushButton *cmdImageDel = nullptr;

    PhotoChoice m_photo;
    // A stored state the list does not offer, written back unchanged.
    int m_storedState = 0;
    // The row as loaded and as the boxes showed it: a save writes only what
    // changed here.
    EditedRow::Loaded m_loaded;
};
