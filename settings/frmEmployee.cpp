/*
 * Edits one employee record in a fixed-size dialog built on EditorBase. The static Add and Edit
 * each create a stack instance and hand control to the base flow, which calls back into
 * initEditor, LoadData, CheckData, storeData and afterFailedStore. LoadData fills the boxes from
 * the stored row through showColumn and keeps the stored values in m_loaded together with the
 * values gathered right after showing them. storeData passes both the current gather() and
 * m_loaded to EmployeeQueries::saveEmployee. The photo lives in m_photo, a PhotoChoice bound to
 * the imgThisPhoto label, and gather() turns its source into a clear, keep or store instruction.
 */
#include "frmEmployee.h"

#include "Dialogs.h"
#include "EmployeeQueries.h"
#include "ErrorTrap.h"
#include "FormControl.h"
#include "FormParts.h"
#include "PhotoFile.h"
#include "RecordSet.h"
#include "Utils.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString Male = QStringLiteral("男");
const QString Female = QStringLiteral("女");
// The birthday shown for a new employee. NoBirthday is used instead whenever a stored date is not
// a valid date.
const QDate NewBirthday(2000, 1, 1);
// What an empty birthday shows and is stored as.
const QDate NoBirthday(1900, 1, 1);

QSize twipsSize(double width, double height)
{
    // Widget sizes here are given in twips and turned into pixels by Twips::twipsToPixels.
    return QSize(Twips::twipsToPixels(width), Twips::twipsToPixels(height));
}

} // namespace

bool frmEmployee::Add(QWidget *parent)
{
    frmEmployee w(parent);
    return w.EditorBase::Add();
}

bool frmEmployee::Edit(const QString &employeeID, QWidget *parent)
{
    frmEmployee w(parent);
    return w.EditorBase::Edit(employeeID);
}

// imgThisPhoto is declared before m_photo, so the label already exists when m_photo is constructed
// with it. Swapping their declaration order would hand m_photo an unset pointer.
frmEmployee::frmEmployee(QWidget *parent) : EditorBase(parent), imgThisPhoto(new QLabel(this)), m_photo(imgThisPhoto)
{
    setObjectName(QStringLiteral("frmEmployee"));
    setWindowTitle(QStringLiteral("员工档案"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    txtEmployeeCode = FormParts::lineEdit(this, QStringLiteral("txtEmployeeCode"), 20);
    txtEmployeeName = FormParts::lineEdit(this, QStringLiteral("txtEmployeeName"), 10);
    auto *sex = new QWidget(this);
    optSexMale = new QRadioButton(Male, sex);
    optSexMale->setObjectName(QStringLiteral("optSex_0"));
    optSexFemale = new QRadioButton(Female, sex);
    optSexFemale->setObjectName(QStringLiteral("optSex_1"));
    auto *sexRow = new QHBoxLayout(sex);
    sexRow->setContentsMargins(0, 0, 0, 0);
    sexRow->addWidget(optSexMale);
    sexRow->addWidget(optSexFemale);
    sexRow->addStretch(1);
    dtpEmployeeBorn = new QDateEdit(this);
    dtpEmployeeBorn->setObjectName(QStringLiteral("dtpEmployeeBorn"));
    dtpEmployeeBorn->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpEmployeeBorn->setCalendarPopup(true);
    txtIDCard = FormParts::lineEdit(this, QStringLiteral("txtIDCard"), 20);
    txtFax = FormParts::lineEdit(this, QStringLiteral("txtFax"), 20);
    txtPhone = FormParts::lineEdit(this, QStringLiteral("txtPhone"), 20);
    txtMovePhone = FormParts::lineEdit(this, QStringLiteral("txtMovePhone"), 15);
    txtPostCode = FormParts::lineEdit(this, QStringLiteral("txtPostCode"), 10);
    txtEMail = FormParts::lineEdit(this, QStringLiteral("txtEMail"), 30);
    txtAddress = FormParts::lineEdit(this, QStringLiteral("txtAddress"), 30);
    cmbState = new QComboBox(this);
    cmbState->setObjectName(QStringLiteral("cmbState"));
    cmbState->addItems({QStringLiteral("在职"), QStringLiteral("停职")});
    txtDesc = FormParts::lineEdit(this, QStringLiteral("txtDesc"), 50);

    imgThisPhoto->setObjectName(QStringLiteral("imgThisPhoto"));
    imgThisPhoto->setFrameShape(QFrame::Box);
    imgThisPhoto->setFixedSize(twipsSize(3000, 2355));
    cmdImageSet = FormParts::button(this, QStringLiteral("cmdImageSet"), QStringLiteral("选择"));
    cmdImageDel = FormParts::button(this, QStringLiteral("cmdImageDel"), QStringLiteral("删除"));

    // Fields in pairs on the left, one pair a row.
    auto *fields = new QGridLayout;
    // Columns 1 and 3 hold the entry widgets and take the extra width. Columns 0 and 2 hold the
    // labels and stay at their natural size.
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    const QList<QList<QPair<QString, QWidget *>>> pairs{
        {{QStringLiteral("员工编号:"), txtEmployeeCode}, {QStringLiteral("姓名:"), txtEmployeeName}},
        {{QStringLiteral("性别:"), sex}, {QStringLiteral("生日:"), dtpEmployeeBorn}},
        {{QStringLiteral("身份证号:"), txtIDCard}, {QStringLiteral("传真:"), txtFax}},
        {{QStringLiteral("电话:"), txtPhone}, {QStringLiteral("手机:"), txtMovePhone}},
        {{QStringLiteral("邮编:"), txtPostCode}, {QStringLiteral("电子邮箱:"), txtEMail}},
    };
    // Each pair list fills one row: entry i puts its label in column i*2 and its widget in column
    // i*2+1. For example, the second entry of a row lands in columns 2 and 3.
    int row = 0;
    for (const auto &pair : pairs) {
        for (int i = 0; i < pair.size(); ++i) {
            fields->addWidget(new QLabel(pair[i].first, this), row, i * 2);
            fields->addWidget(pair[i].second, row, i * 2 + 1);
        }
        ++row;
    }
    fields->addWidget(new QLabel(QStringLiteral("通讯地址:"), this), row, 0);
    // The address box spans columns 1 to 3 so it reaches across both entry columns. The stretch on
    // the row after the state row pushes all the rows to the top.
    fields->addWidget(txtAddress, row, 1, 1, 3);
    ++row;
    fields->addWidget(new QLabel(QStringLiteral("在职状态:"), this), row, 0);
    fields->addWidget(cmbState, row, 1);
    fields->setRowStretch(row + 1, 1);

    // The photo frame top right, its buttons under it.
    auto *photo = new QVBoxLayout;
    photo->addWidget(imgThisPhoto, 0, Qt::AlignHCenter | Qt::AlignTop);
    auto *photoButtons = new QHBoxLayout;
    photoButtons->addStretch(1);
    photoButtons->addWidget(cmdImageSet);
    photoButtons->addWidget(cmdImageDel);
    photoButtons->addStretch(1);
    photo->addLayout(photoButtons);
    photo->addStretch(1);
    // The frame's full size stays reserved when it shrinks.
    auto *photoColumn = new QWidget(this);
    photoColumn->setLayout(photo);
    // The width is fixed from the size hint taken now, while the frame still has its
    // 3000×2355-twip size. deletePhoto's smaller frame therefore does not narrow the column.
    photoColumn->setFixedWidth(photoColumn->sizeHint().width());

    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addSpacing(8);
    top->addWidget(photoColumn);
    auto *remark = new QHBoxLayout;
    remark->addWidget(new QLabel(QStringLiteral("备注说明:"), this));
    remark->addWidget(txtDesc, 1);
    auto *root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(remark);
    // Enter in a box has no meaning here: it never saves.
    const auto [ok, cancel, buttonRow] = FormParts::okCancelRow(this, FormParts::EnterKey::Ignored);
    root->addLayout(buttonRow);
    connectButtons(ok, cancel);

    connect(cmdImageSet, &QPushButton::clicked, this, &frmEmployee::choosePhoto);
    connect(cmdImageDel, &QPushButton::clicked, this, &frmEmployee::deletePhoto);

    const QList<QWidget *> tabs{
        txtEmployeeCode, txtEmployeeName, optSexMale,  optSexFemale, dtpEmployeeBorn, txtIDCard, txtFax,
        txtPhone,        txtMovePhone,    txtPostCode, txtEMail,     txtAddress,      cmbState,  txtDesc,
        cmdImageSet,     cmdImageDel,     ok,          cancel};
    // Chains tab focus through the widgets in list order, from the employee code to the cancel
    // button.
    for (int i = 1; i < tabs.size(); ++i)
        setTabOrder(tabs[i - 1], tabs[i]);
    // The dialog is at least 720 pixels wide. Its height comes from the layout's size hint, and
    // the size cannot be changed by the user.
    setFixedSize(sizeHint().expandedTo(QSize(720, 0)));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmEmployee::initEditor()
{
    // Add mode starts from these; an edit overwrites them from the row.
    for (QLineEdit *e : {txtEmployeeCode, txtEmployeeName, txtIDCard, txtFax, txtPhone, txtMovePhone, txtPostCode,
                         txtEMail, txtAddress, txtDesc})
        e->clear();
    // Male, the default birthday, the first state entry (stored state 0) and no photo are the
    // starting values for a new employee.
    optSexMale->setChecked(true);
    dtpEmployeeBorn->setDate(NewBirthday);
    cmbState->setCurrentIndex(0);
    m_storedState = 0;
    m_photo.clear();
}

Result<EditorBase::Load> frmEmployee::LoadData(const QString &key)
{
    // m_loaded is cleared first, so a failed or empty read leaves it empty. storeData then writes
    // nothing for this edit.
    m_loaded = {};
    RecordSet rs;
    if (!ErrorTrap::runRead([&] { rs = EmployeeQueries::employeeRow(key); }) || rs.isEmpty())
        return Load::Gone;
    rs.moveFirst();
    const QVariantMap stored = EditedRow::values(rs);
    // Only columns present in the stored row are shown. Boxes whose column is absent keep the
    // values set by initEditor.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        showColumn(it.key(), rs);
    // The baseline pairs the stored row with what the boxes show right after loading, using the
    // stored photo value. A save can then tell the user's changes from the loaded state.
    m_loaded = {stored, EmployeeQueries::employeeValues(gather(), stored.value(QStringLiteral("thisphoto")))};
    return Load::Shown;
}

void frmEmployee::showColumn(const QString &column, const RecordSet &rs)
{
    const QHash<QString, QLineEdit *> texts{{QStringLiteral("employeecode"), txtEmployeeCode},
                                            {QStringLiteral("employeename"), txtEmployeeName},
                                            {QStringLiteral("employeephone"), txtPhone},
                                            {QStringLiteral("employeedesc"), txtDesc},
                                            {QStringLiteral("idcard"), txtIDCard},
                                            {QStringLiteral("employeeaddress"), txtAddress},
                                            {QStringLiteral("email"), txtEMail},
                                            {QStringLiteral("fax"), txtFax},
                                            {QStringLiteral("postcode"), txtPostCode},
                                            {QStringLiteral("movephone"), txtMovePhone}};
    // The ten plain text columns are found by name in this table. Any other column either has its
    // own branch below or is ignored.
    if (QLineEdit *box = texts.value(column)) {
        box->setText(rs.text(column));
    } else if (column == QLatin1String("sex")) {
        // Anything but "男" is "女".
        if (rs.text(QStringLiteral("Sex")) == Male)
            optSexMale->setChecked(true);
        else
            optSexFemale->setChecked(true);
    } else if (column == QLatin1String("employeeborn")) {
        // A null or unreadable date gives an invalid QDate, which is shown as NoBirthday, so the
        // box always holds a date.
        const QDate born = rs.dateTime(QStringLiteral("EmployeeBorn")).date();
        dtpEmployeeBorn->setDate(born.isValid() ? born : NoBirthday);
    } else if (column == QLatin1String("state")) {
        // The stored state is kept even when the list cannot show it. For example, a stored 5
        // leaves the combo at index -1, and gather writes 5 back unless the user picks an entry.
        m_storedState = int(rs.integer(QStringLiteral("State")));
        cmbState->setCurrentIndex(m_storedState == 0 || m_storedState == 1 ? m_storedState : -1);
    } else if (column == QLatin1String("thisphoto")) {
        // A null column is passed on as empty bytes. What showStored does with them decides the
        // frame's content.
        const QByteArray stored = rs.isNull(QStringLiteral("ThisPhoto"))
            ? QByteArray()
            : rs.value(QStringLiteral("ThisPhoto")).toByteArray();
        // Bytes that are no picture stay stored; only the picture is missing.
        if (!m_photo.showStored(stored))
            showFailure(Failure::errorBox(PhotoFile::notPictureText()));
    }
}

void frmEmployee::afterFailedStore()
{
    // In add mode, or when no row was loaded, there is no stored row to compare against, so the
    // boxes stay as typed.
    if (isAdding() || m_loaded.stored.isEmpty())
        return;
    // What another station changed meanwhile is shown as it is stored now,
    // and is what the next save starts from; the rest keeps what was typed.
    RecordSet now;
    // If the row cannot be read again or has disappeared, nothing is refreshed and the typed
    // values remain.
    if (!ErrorTrap::runRead([&] { now = EmployeeQueries::employeeRow(key()); }) || now.isEmpty())
        return;
    now.moveFirst();
    const QVariantMap stored = EditedRow::values(now);
    // The callbacks let EditedRow show single columns from the fresh row and regather the boxes
    // against the fresh stored photo, so m_loaded can become the new baseline.
    EditedRow::showStored(
        m_loaded, stored, [&](const QString &column) { showColumn(column, now); },
        [&] { return EmployeeQueries::employeeValues(gather(), stored.value(QStringLiteral("thisphoto"))); });
}

bool frmEmployee::CheckData()
{
    // Both checks trim first, so a code or name of only spaces is refused. The code is checked
    // before the name, so only the first missing field is reported and focused.
    if (txtEmployeeCode->text().trimmed().isEmpty())
        return failCheck(txtEmployeeCode, QStringLiteral("请输入员工编号！"));
    if (txtEmployeeName->text().trimmed().isEmpty())
        return failCheck(txtEmployeeName, QStringLiteral("请输入员工姓名！"));
    return true;
}

EmployeeQueries::EmployeeValues frmEmployee::gather() const
{
    EmployeeQueries::EmployeeValues v;
    v.code = txtEmployeeCode->text();
    v.name = txtEmployeeName->text();
    v.sex = optSexMale->isChecked() ? Male : Female;
    v.born = dtpEmployeeBorn->date();
    v.idCard = txtIDCard->text();
    v.phone = txtPhone->text();
    v.movePhone = txtMovePhone->text();
    v.fax = txtFax->text();
    v.postcode = txtPostCode->text();
    v.email = txtEMail->text();
    v.address = txtAddress->text();
    v.description = txtDesc->text();
    // Index -1 means the stored state was not one the list offers. The value kept from loading is
    // then written instead.
    v.state = cmbState->currentIndex() >= 0 ? cmbState->currentIndex() : m_storedState;
    // PhotoChoice's source maps onto the save instruction: none clears the photo and stored keeps
    // it. A file or pasted picture stores its bytes as held.
    switch (m_photo.source()) {
    case PhotoChoice::Source::None:
        v.photo = EmployeeQueries::EmployeeValues::Photo::Clear;
        break;
    case PhotoChoice::Source::Stored:
        v.photo = EmployeeQueries::EmployeeValues::Photo::Keep;
        break;
    case PhotoChoice::Source::File:
    case PhotoChoice::Source::Pasted:
        v.photo = EmployeeQueries::EmployeeValues::Photo::Store;
        v.photoBytes = m_photo.bytes();
        break;
    }
    return v;
}

Result<QString> frmEmployee::storeData()
{
    // An edit whose load failed returns an empty key without saving. Adding passes an empty key to
    // saveEmployee.
    if (!isAdding() && m_loaded.stored.isEmpty())
        return QString();
    return EmployeeQueries::saveEmployee(isAdding() ? QString() : key(), gather(), m_loaded);
}

// ---- Photo -----------------------------------------------------------------

void frmEmployee::choosePhoto()
{
    m_photo.choose(this);
}

bool frmEmployee::setPhotoFile(const QString &fileName)
{
    return m_photo.setFile(fileName);
}

void frmEmployee::deletePhoto()
{
    m_photo.clear();
    // The frame shrinks to 1500×1500 twips for the rest of this dialog's life. Loading or choosing
    // a photo later does not restore the larger size here.
    imgThisPhoto->setFixedSize(twipsSize(1500, 1500));
}
