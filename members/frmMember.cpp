/*
 * Edits one member card: personal details, level, state, points and photo. The constructor builds
 * and wires the widgets; initEditor fills the level combo and, when adding, applies defaults.
 * LoadData reads the member, shows each column through showColumn, and keeps in m_loaded the
 * stored row plus the values the form yields, so storeData can pass that baseline to saveMember
 * when editing. afterFailedStore rereads the card after a failed edit and lets EditedRow show what
 * changed meanwhile. m_figures tracks points that could not be read, and CheckData refuses to save
 * while such a figure is untouched; clearForNext empties the form for the next member.
 */
#include "frmMember.h"

#include "AppState.h"
#include "Clock.h"
#include "DbError.h"
#include "Dialogs.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "MemberQueries.h"
#include "NewID.h"
#include "PhotoFile.h"
#include "RecordSet.h"
#include "ReportFormat.h"
#include "Utils.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace MemberQueries;

// m_photo is handed picPhoto, which relies on picPhoto being initialised first; member
// initialisers run in the order the members are declared in the class.
frmMember::frmMember(QWidget *parent) : EditorBase(parent), picPhoto(new QLabel(this)), m_photo(picPhoto)
{
    setObjectName(QStringLiteral("frmMember"));
    setWindowTitle(QStringLiteral("会员管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setAddLoop(true);

    // Each date box shows yyyy-MM-dd, pops up a calendar and starts at today.
    auto date = [this](const char *name) {
        auto *d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setDate(Clock::today());
        return d;
    };

    txtMemberName = FormParts::lineEdit(this, QStringLiteral("txtMemberName"), 10);
    optMale = new QRadioButton(QStringLiteral("男"), this);
    optMale->setObjectName(QStringLiteral("optMale"));
    optFemale = new QRadioButton(QStringLiteral("女"), this);
    optFemale->setObjectName(QStringLiteral("optFemale"));
    optMale->setChecked(true);
    txtNationality = FormParts::lineEdit(this, QStringLiteral("txtNationality"), 10);
    chkBirthday = new QCheckBox(this);
    chkBirthday->setObjectName(QStringLiteral("chkBirthday"));
    dtpBirthday = date("dtpBirthday");
    dtpBirthday->setDate(QDate(1980, 1, 1));
    // The birthday box is only editable while chkBirthday is ticked; gather stores a null date
    // when it is not.
    dtpBirthday->setEnabled(false);
    connect(chkBirthday, &QCheckBox::toggled, dtpBirthday, &QWidget::setEnabled);
    txtIDCard = FormParts::lineEdit(this, QStringLiteral("txtIDCard"), 20);
    txtFax = FormParts::lineEdit(this, QStringLiteral("txtFax"), 10);
    txtPhone = FormParts::lineEdit(this, QStringLiteral("txtPhone"), 20);
    txtMovePhone = FormParts::lineEdit(this, QStringLiteral("txtMovePhone"), 15);
    txtPostcode = FormParts::lineEdit(this, QStringLiteral("txtPostcode"), 10);
    txtEmail = FormParts::lineEdit(this, QStringLiteral("txtEmail"), 30);
    txtComName = FormParts::lineEdit(this, QStringLiteral("txtComName"), 25);
    txtComAddress = FormParts::lineEdit(this, QStringLiteral("txtComAddress"), 25);
    txtTheFunction = FormParts::lineEdit(this, QStringLiteral("txtTheFunction"), 10);
    txtAddress = FormParts::lineEdit(this, QStringLiteral("txtAddress"), 25);
    txtComPostcode = FormParts::lineEdit(this, QStringLiteral("txtComPostcode"), 10);
    picPhoto->setObjectName(QStringLiteral("picPhoto"));
    picPhoto->setFrameShape(QFrame::StyledPanel);
    picPhoto->setFixedSize(120, 150);
    cmdSelectPhoto = FormParts::button(this, QStringLiteral("cmdSelectPhoto"), QStringLiteral("选择"));
    cmdPastePhoto = FormParts::button(this, QStringLiteral("cmdPastePhoto"), QStringLiteral("粘贴"));
    cmdDeletePhoto = FormParts::button(this, QStringLiteral("cmdDeletePhoto"), QStringLiteral("删除"));

    txtMemberCode = FormParts::lineEdit(this, QStringLiteral("txtMemberCode"), 10);
    cboSetup = new QComboBox(this);
    cboSetup->setObjectName(QStringLiteral("cboSetup"));
    dtpAddDate = date("dtpAddDate");
    txtMemberValue = FormParts::lineEdit(this, QStringLiteral("txtMemberValue"), 10);
    cboState = new QComboBox(this);
    cboState->setObjectName(QStringLiteral("cboState"));
    // Index 0 is 可用 and 1 is 停用; gather writes the index as the state, and showColumn maps state 1
    // to index 1 and any other value to 0.
    cboState->addItems({QStringLiteral("可用"), QStringLiteral("停用")});
    txtSms = FormParts::lineEdit(this, QStringLiteral("txtSms"), 10);
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setFixedHeight(54);
    FormParts::limitLength(txtDesc, 100);
    cmdOK = FormParts::button(this, QStringLiteral("cmdOK"), QStringLiteral("确定"));
    cmdCancel = FormParts::button(this, QStringLiteral("cmdCancel"), QStringLiteral("取消"));

    // 个人资料: two columns of fields beside the photo.
    auto *personal = new QGroupBox(QStringLiteral("个人资料"), this);
    auto *pg = new QGridLayout;
    // Label goes in grid column col*2 and field in col*2+1, so col 1 uses grid columns 2 and 3,
    // giving two label/field pairs per row.
    auto add = [this, pg](int row, int col, const QString &label, QWidget *field) {
        pg->addWidget(new QLabel(label, this), row, col * 2);
        pg->addWidget(field, row, col * 2 + 1);
    };
    auto *sex = new QHBoxLayout;
    sex->addWidget(optMale);
    sex->addWidget(optFemale);
    sex->addStretch(1);
    auto *sexBox = new QWidget(this);
    sexBox->setLayout(sex);
    sex->setContentsMargins(0, 0, 0, 0);
    auto *born = new QHBoxLayout;
    born->addWidget(chkBirthday);
    born->addWidget(dtpBirthday, 1);
    born->setContentsMargins(0, 0, 0, 0);
    auto *bornBox = new QWidget(this);
    bornBox->setLayout(born);
    add(0, 0, QStringLiteral("会员姓名"), txtMemberName);
    add(0, 1, QStringLiteral("性别"), sexBox);
    add(1, 0, QStringLiteral("国籍"), txtNationality);
    add(1, 1, QStringLiteral("生日"), bornBox);
    add(2, 0, QStringLiteral("身份证号"), txtIDCard);
    add(2, 1, QStringLiteral("传真"), txtFax);
    add(3, 0, QStringLiteral("电话"), txtPhone);
    add(3, 1, QStringLiteral("手机"), txtMovePhone);
    add(4, 0, QStringLiteral("邮政编码"), txtPostcode);
    add(4, 1, QStringLiteral("电子邮箱"), txtEmail);
    add(5, 0, QStringLiteral("公司名称"), txtComName);
    add(5, 1, QStringLiteral("公司地址"), txtComAddress);
    add(6, 0, QStringLiteral("职位"), txtTheFunction);
    add(6, 1, QStringLiteral("邮编"), txtComPostcode);
    pg->addWidget(new QLabel(QStringLiteral("通讯地址"), this), 7, 0);
    // The address spans grid columns 1 to 3, across both pairs.
    pg->addWidget(txtAddress, 7, 1, 1, 3);
    auto *photoButtons = new QHBoxLayout;
    photoButtons->addWidget(cmdSelectPhoto);
    photoButtons->addWidget(cmdPastePhoto);
    photoButtons->addWidget(cmdDeletePhoto);
    auto *photo = new QVBoxLayout;
    photo->addWidget(picPhoto, 0, Qt::AlignHCenter);
    photo->addLayout(photoButtons);
    photo->addStretch(1);
    for (QPushButton *b : {cmdSelectPhoto, cmdPastePhoto, cmdDeletePhoto})
        b->setFixedWidth(44);
    auto *pl = new QHBoxLayout(personal);
    pl->addLayout(pg, 1);
    pl->addLayout(photo);

    // 会员资料.
    auto *membership = new QGroupBox(QStringLiteral("会员资料"), this);
    auto *mg = new QGridLayout(membership);
    // Same layout rule as in 个人资料, here with three pairs per row.
    auto addM = [this, mg](int row, int col, const QString &label, QWidget *field) {
        mg->addWidget(new QLabel(label, this), row, col * 2);
        mg->addWidget(field, row, col * 2 + 1);
    };
    addM(0, 0, QStringLiteral("会员编号"), txtMemberCode);
    addM(0, 1, QStringLiteral("会员类型"), cboSetup);
    addM(0, 2, QStringLiteral("登记时间"), dtpAddDate);
    addM(1, 0, QStringLiteral("会员积分"), txtMemberValue);
    addM(1, 1, QStringLiteral("会员状态"), cboState);
    addM(1, 2, QStringLiteral("短信号码"), txtSms);
    mg->addWidget(new QLabel(QStringLiteral("备注说明"), this), 2, 0);
    // The remark spans grid columns 1 to 5.
    mg->addWidget(txtDesc, 2, 1, 1, 5);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(personal);
    top->addWidget(membership);
    top->addLayout(buttons);

    connectButtons(cmdOK, cmdCancel);
    connect(cmdSelectPhoto, &QPushButton::clicked, this, &frmMember::choosePhoto);
    connect(cmdPastePhoto, &QPushButton::clicked, this, &frmMember::pastePhoto);
    connect(cmdDeletePhoto, &QPushButton::clicked, this, &frmMember::deletePhoto);
    // activated is emitted only for a user's pick, so setting a loaded card's level by code does
    // not overwrite its stored points with the level's initial value.
    connect(cboSetup, QOverload<int>::of(&QComboBox::activated), this, [this] { ApplySetupInitValue(); });
    // Fixed size from the layout, at least 640 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(640, 0)));
}

void frmMember::initEditor()
{
    LoadSetupCombo();
    FormHelpers::SetFormIcon(this);
    // Only a new card gets defaults; an edited one is filled by LoadData.
    if (isAdding())
        SetDefaults();
}

void frmMember::LoadSetupCombo()
{
    cboSetup->clear();
    RecordSet rs;
    if (!ErrorTrap::runRead([&] { rs = levelRows(); }))
        return;
    // Each level's data is "K" plus its SetupID, the same form showColumn searches with findData.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        cboSetup->addItem(rs.text(QStringLiteral("SetupName")),
                          QStringLiteral("K") + rs.text(QStringLiteral("SetupID")));
    // The first level is chosen, or none if no level is listed; CheckData then refuses to save
    // without a level.
    cboSetup->setCurrentIndex(cboSetup->count() > 0 ? 0 : -1);
}

void frmMember::SetDefaults()
{
    dtpAddDate->setDate(Clock::today());
    cboState->setCurrentIndex(0);
    ApplySetupInitValue();
}

void frmMember::ApplySetupInitValue()
{
    if (cboSetup->currentIndex() < 0)
        return;
    MemberLevel level;
    bool found = false;
    // A failed read or an unknown level leaves found false and the points box as it was.
    ErrorTrap::runRead([&] { found = readLevel(NewID::GetKeyID(cboSetup->currentData().toString()), &level); });
    if (!found)
        return;
    // A level's damaged initial points are no figure to give the card.
    m_figures.show(txtMemberValue, level.storedInitValue, ReportFormat::plainText(QVariant(level.initValue)),
                   QStringLiteral("初始积分"));
    // Names where the figure came from, for the refusal text CheckData shows.
    m_figuresRow = QStringLiteral("会员等级 ") + level.name;
}

Result<EditorBase::Load> frmMember::LoadData(const QString &key)
{
    m_loaded = {}; // a record that fails to load refuses to save over anything
    MemberRecord m;
    bool found = false;
    if (!ErrorTrap::runRead([&] { found = readMember(key, &m); }) || !found)
        return Load::Gone;
    m_figuresRow = QStringLiteral("会员 %1（%2）").arg(m.code, m.name);
    // Only the column names are used here; each is shown from the record through showColumn.
    for (const QString &column : memberValues(m, QVariant()).keys())
        showColumn(column, m);
    // The baseline is regathered from the form after showing, so it holds exactly what saving
    // unchanged fields would write, with the stored photo as is.
    m_loaded = {m.stored, memberValues(gather(), m.stored.value(QStringLiteral("thisphoto")))};
    return Load::Shown;
}

void frmMember::showColumn(const QString &column, const MemberRecord &m)
{
    // Columns shown as plain text in a line edit; the rest are handled case by case below.
    const QHash<QString, QLineEdit *> boxes{{QStringLiteral("membercode"), txtMemberCode},
                                            {QStringLiteral("phone"), txtPhone},
                                            {QStringLiteral("address"), txtAddress},
                                            {QStringLiteral("nationality"), txtNationality},
                                            {QStringLiteral("membername"), txtMemberName},
                                            {QStringLiteral("idcard"), txtIDCard},
                                            {QStringLiteral("movephone"), txtMovePhone},
                                            {QStringLiteral("fax"), txtFax},
                                            {QStringLiteral("postcode"), txtPostcode},
                                            {QStringLiteral("email"), txtEmail},
                                            {QStringLiteral("comname"), txtComName},
                                            {QStringLiteral("comaddress"), txtComAddress},
                                            {QStringLiteral("compostcode"), txtComPostcode},
                                            {QStringLiteral("thefunction"), txtTheFunction},
                                            {QStringLiteral("sms"), txtSms}};
    if (QLineEdit *box = boxes.value(column)) {
        // The text comes from memberValues, the same mapping gather's values go through for the
        // baseline.
        box->setText(memberValues(m, QVariant()).value(column).toString());
    } else if (column == QLatin1String("sex")) {
        (m.sex == QStringLiteral("男") ? optMale : optFemale)->setChecked(true);
    } else if (column == QLatin1String("adddate")) {
        // An invalid stored add date shows as today.
        dtpAddDate->setDate(m.addDate.isValid() ? m.addDate : Clock::today());
    } else if (column == QLatin1String("description")) {
        txtDesc->setPlainText(m.description);
    } else if (column == QLatin1String("setupid")) {
        // A setupID of 7 is searched as data "K7".
        int level = cboSetup->findData(QStringLiteral("K") + m.setupID);
        if (level < 0 && !m.setupID.isEmpty()) {
            // The level was deleted: keep the card's key so saving leaves it as stored.
            cboSetup->addItem(QString(), QStringLiteral("K") + m.setupID);
            level = cboSetup->count() - 1;
        }
        // With an empty setupID and no match, level stays -1 and no level is selected.
        cboSetup->setCurrentIndex(level);
    } else if (column == QLatin1String("state")) {
        cboState->setCurrentIndex(m.state == 1 ? 1 : 0);
    } else if (column == QLatin1String("membervalue")) {
        m_figures.show(txtMemberValue, m.points, ReportFormat::plainText(QVariant(m.memberValue)),
                       QStringLiteral("会员积分"));
    } else if (column == QLatin1String("birthday")) {
        // Without a valid birthday the box is unticked and the date box keeps its previous date,
        // disabled.
        chkBirthday->setChecked(m.birthday.isValid());
        if (m.birthday.isValid())
            dtpBirthday->setDate(m.birthday);
    } else if (column == QLatin1String("thisphoto")) {
        m_photo.showStored(m.photo); // an unreadable stored photo is kept, only not shown
    }
}

void frmMember::afterFailedStore()
{
    // A card being added has nothing stored to compare against.
    if (isAdding())
        return;
    // What another station changed meanwhile is shown as it is stored now,
    // and is what the next save starts from; the rest keeps what was typed.
    MemberRecord now;
    bool found = false;
    if (!ErrorTrap::runRead([&] { found = readMember(key(), &now); }) || !found)
        return;
    // Passes the loaded baseline, the row as stored now, a way to show one column, and a way to
    // regather the form against the currently stored photo.
    EditedRow::showStored(
        m_loaded, now.stored, [&](const QString &column) { showColumn(column, now); },
        [&] { return memberValues(gather(), now.stored.value(QStringLiteral("thisphoto"))); });
}

bool frmMember::CheckData()
{
    // Saving would write over a stored figure nobody could read.
    if (QLineEdit *damaged = m_figures.untouchedDamaged())
        return failCheck(damaged, m_figures.refusalText(m_figuresRow, damaged), QMessageBox::Warning);
    // Trimmed, so a code or name of only spaces is refused.
    if (txtMemberCode->text().trimmed().isEmpty())
        return failCheck(txtMemberCode, QStringLiteral("请输入会员编号！"));
    if (txtMemberName->text().trimmed().isEmpty())
        return failCheck(txtMemberName, QStringLiteral("请输入会员姓名！"));
    if (cboSetup->currentIndex() < 0)
        return failCheck(cboSetup, QStringLiteral("请选择会员等级！"));
    // An empty box (as a saved new member leaves it) is no points.
    if (!txtMemberValue->text().trimmed().isEmpty()) {
        double unused = 0;
        // The range is plus or minus MaxLevelNumber; the read value is discarded here, and gather
        // reads the box again with Utils::val.
        switch (Utils::readNumberInRange(txtMemberValue->text(), -MaxLevelNumber, MaxLevelNumber, unused)) {
        case Utils::RangeRead::Ok:
            break;
        case Utils::RangeRead::NotNumber:
            return failCheck(txtMemberValue, QStringLiteral("会员积分只能输入数字！"));
        case Utils::RangeRead::OutOfRange:
            return failCheck(txtMemberValue, LevelNumberRangeText);
        }
    }
    return true;
}

MemberRecord frmMember::gather() const
{
    MemberRecord m;
    m.code = txtMemberCode->text();
    m.name = txtMemberName->text();
    m.sex = optMale->isChecked() ? QStringLiteral("男") : QStringLiteral("女");
    m.birthday = chkBirthday->isChecked() ? dtpBirthday->date() : QDate();
    m.nationality = txtNationality->text();
    m.idCard = txtIDCard->text();
    m.phone = txtPhone->text();
    m.movephone = txtMovePhone->text();
    m.fax = txtFax->text();
    m.postcode = txtPostcode->text();
    m.email = txtEmail->text();
    m.comName = txtComName->text();
    m.comAddress = txtComAddress->text();
    m.comPostcode = txtComPostcode->text();
    m.theFunction = txtTheFunction->text();
    m.address = txtAddress->text();
    // Only the SMS number is trimmed; the other text fields are stored as typed.
    m.sms = txtSms->text().trimmed();
    m.setupID = NewID::GetKeyID(cboSetup->currentData().toString());
    m.state = cboState->currentIndex();
    m.memberValue = Utils::val(txtMemberValue->text());
    m.description = txtDesc->toPlainText();
    m.addDate = dtpAddDate->date();
    // A new photo from a file or the clipboard carries its bytes; a stored one is kept and no
    // photo clears it.
    switch (m_photo.source()) {
    case Photo::None:
        m.photoChange = PhotoChange::Clear;
        break;
    case Photo::Stored:
        m.photoChange = PhotoChange::Keep;
        break;
    case Photo::File:
    case Photo::Pasted:
        m.photoChange = PhotoChange::Store;
        m.photo = m_photo.bytes();
        break;
    }
    return m;
}

Result<QString> frmMember::storeData()
{
    const MemberRecord m = gather();
    // Adding passes an empty key and no baseline; editing passes the card's key and m_loaded.
    const Result<SaveMemberResult> saved = isAdding() ? saveMember(m, QString()) : saveMember(m, key(), m_loaded);
    if (!saved) {
        // A code another member has is told in the cashier's words alone;
        // any other failure (a refusal, a full disk) as it is.
        const Failure &f = saved.failure();
        // Only a duplicate code is reworded; every other failure is returned unchanged.
        if (!DbError::isKeyTaken(f))
            return f;
        return Failure::refusal(QStringLiteral("会员编号为： ") + txtMemberCode->text()
                                    + QStringLiteral(" 的会员已存在，请重新输入会员编号！"),
                                Failure::Icon::Warning);
    }
    // A Missing result returns an empty key instead of the code.
    if (*saved == SaveMemberResult::Missing)
        return QString();
    return m.code;
}

void frmMember::clearForNext()
{
    // Cleared first so a damaged figure of the previous card no longer blocks CheckData.
    m_figures.clear();
    for (QLineEdit *e :
         {txtMemberCode, txtMemberName, txtNationality, txtIDCard, txtFax, txtPhone, txtMovePhone, txtPostcode,
          txtEmail, txtComName, txtComAddress, txtTheFunction, txtAddress, txtComPostcode, txtMemberValue, txtSms})
        e->clear();
    txtDesc->clear();
    optMale->setChecked(true);
    dtpAddDate->setDate(Clock::today());
    cboState->setCurrentIndex(0);
    m_photo.clear();
    // Focus returns to the code, the first field a new card needs.
    txtMemberCode->setFocus();
}

// ---- Photo -----------------------------------------------------------------

void frmMember::choosePhoto()
{
    m_photo.choose(this);
}

bool frmMember::setPhotoFile(const QString &fileName)
{
    // Returns m_photo's answer on whether the file was taken.
    return m_photo.setFile(fileName);
}

void frmMember::pastePhoto()
{
    m_photo.setPasted(QGuiApplication::clipboard()->image());
}

void frmMember::deletePhoto()
{
    m_photo.clear();
}
