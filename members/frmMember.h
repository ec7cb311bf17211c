#pragma once

#include "EditedRow.h"
#include "EditorBase.h"
#include "FigureBoxes.h"
#include "MemberQueries.h"
#include "PhotoFile.h"

#include <QByteArray>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The member editor ("会员管理"): personal and membership data of one card,
// with its photo. Add mode loops: each save clears the form for the next
// member. The balance, spending and password are never written here.
class frmMember : public EditorBase
{
    Q_OBJECT
public:
    explicit frmMember(QWidget *parent = nullptr);

    // Largest photo stored, file or pasted.
    static constexpr qint64 MaxPhotoBytes = PhotoFile::MaxBytes;

    // What the photo box holds: nothing, the stored photo, a chosen file, or
    // a pasted picture.
    using Photo = PhotoChoice::Source;
    Photo photoState() const { return m_photo.source(); }
    // The chosen file's path while a file is chosen, "Y" for the stored photo,
    // "" for none; a pasted picture answers "Clipboard".
    QString photoMarker() const { return m_photo.marker(); }

    // Photo buttons.
    void choosePhoto();
    // Takes this file as the photo (what "选择" does once a file is chosen);
    // refuses a file above the limit or one that is not a picture.
    bool setPhotoFile(const QString &fileName);
    void pastePhoto();
    void deletePhoto();
    // The level combo was clicked: its initial points go into the points box.
    void ApplySetupInitValue();

    // Personal data.
    QLineEdit *txtMemberName;
    QRadioButton *optMale;
    QRadioButton *optFemale;
    QLineEdit *txtNationality;
    QCheckBox *chkBirthday;
    QDateEdit *dtpBirthday;
    QLineEdit *txtIDCard;
    QLineEdit *txtFax;
    QLineEdit *txtPhone;
    QLineEdit *txtMovePhone;
    QLineEdit *txtPostcode;
    QLineEdit *txtEmail;
    QLineEdit *txtComName;
    QLineEdit *txtComAddress;
    QLineEdit *txtTheFunction;
    QLineEdit *txtAddress;
    QLineEdit *txtComPostcode;
    QLabel *picPhoto;
    QPushButton *cmdSelectPhoto;
    QPushButton *cmdPastePhoto;
    QPushButton *cmdDeletePhoto;
    // Membership data.
    QLineEdit *txtMemberCode;
    QComboBox *cboSetup;
    QDateEdit *dtpAddDate;
    QLineEdit *txtMemberValue;
    QComboBox *cboState;
    QLineEdit *txtSms;
    QPlainTextEdit *txtDesc;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    void initEditor() override;
    Result<Load> LoadData(const QString &key) override;
    bool CheckData() override;
    Result<QString> storeData() override;
    void clearForNext() override;
    void afterFailedStore() override;

private:
    void LoadSetupCombo();
    void SetDefaults();
    // The record the boxes give now.
    MemberQueries::MemberRecord gather() const;
    // Shows one column (lower case) of a member as read.
    void showColumn(const QString &column, const MemberQueries::MemberRecord &m);

    PhotoChoice m_photo;
    // The points as loaded or given by a level: a damaged figure is neither
    // saved over unchanged nor given to the card.
    FigureBoxes m_figures;
    // Whose figure the points box shows: "会员 code（name）" as loaded, or
    // "会员等级 name" once a level's initial points replaced them.
    QString m_figuresRow;
    // What the edit started from: the row as read and the boxes as shown.
    EditedRow::Loaded m_loaded;
};
