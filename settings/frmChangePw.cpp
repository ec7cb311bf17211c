/*
 * Lets an operator or a member card holder change a password after giving the current one. ShowMe
 * builds the dialog on the stack and runs it modally, so each call starts with empty boxes. The OK
 * button calls SaveData, which runs CheckData and then writes the new password inside
 * ErrorTrap::run. The dialog closes only after a successful write; any refusal or error leaves it
 * open with the typed text for another try.
 */
#include "frmChangePw.h"

#include "AdminQueries.h"
#include "Dialogs.h"
#include "ErrorText.h"
#include "ErrorTrap.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "MemberCards.h"
#include "Password.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmChangePw");

// A key drawn beside the boxes.
QPixmap keyPicture()
{
    // A 64×64 transparent pixmap: a ring for the bow, a shaft from it to the lower right, and two
    // short strokes across the shaft as teeth.
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xb0, 0x80, 0x10), 5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(20, 22), 12, 12);
    p.drawLine(QPointF(29, 31), QPointF(54, 56));
    p.drawLine(QPointF(46, 48), QPointF(52, 42));
    p.drawLine(QPointF(51, 53), QPointF(57, 47));
    return pm;
}

} // namespace

// The dialog lives on the stack and is destroyed when the modal run returns, so nothing typed
// survives to a later showing.
void frmChangePw::ShowMe(int kind, const QString &id, QWidget *parent)
{
    frmChangePw w(kind, id, parent);
    Dialogs::execModal(&w);
}

// Any kind other than 2 is stored as 1, so both 0 and 3 mean an operator; only exactly 2 takes the
// member card branches.
frmChangePw::frmChangePw(int kind, const QString &id, QWidget *parent)
    : QDialog(parent), m_kind(kind == 2 ? 2 : 1), m_id(id)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("修改密码"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    FormHelpers::SetFormIcon(this);
    auto *root = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(keyPicture());
    Image1->setAlignment(Qt::AlignTop);
    body->addWidget(Image1);
    auto *g = new QGridLayout;
    txtNowPw = FormParts::lineEdit(this, QStringLiteral("txtNowPw"));
    txtpw = FormParts::lineEdit(this, QStringLiteral("txtpw"));
    txtpw1 = FormParts::lineEdit(this, QStringLiteral("txtpw1"));
    const QList<QPair<QString, QLineEdit *>> rows{{QStringLiteral("当前密码："), txtNowPw},
                                                  {QStringLiteral("新的密码："), txtpw},
                                                  {QStringLiteral("重复密码："), txtpw1}};
    // Each row gets a password-hiding box, its own Enter handling and a label in column 0 with the
    // box in column 1, in the order current, new, repeat.
    for (int i = 0; i < rows.size(); ++i) {
        FormParts::hideAsPassword(rows[i].second);
        FormHelpers::enterMovesOn({rows[i].second});
        g->addWidget(new QLabel(rows[i].first, this), i, 0);
        g->addWidget(rows[i].second, i, 1);
    }
    body->addLayout(g, 1);
    root->addLayout(body);
    const auto [ok, cancel, buttonRow] = FormParts::okCancelRow(this, FormParts::EnterKey::Ignored);
    root->addLayout(buttonRow);
    // The OK click is the only route to SaveData in this dialog; its return value is dropped here
    // because SaveData reports through its own boxes.
    connect(ok, &QPushButton::clicked, this, [this] { SaveData(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(340, 170);
}

Result<void> frmChangePw::CheckData()
{
    // The new and repeated text are compared before any lookup, so a typing mismatch is refused
    // without reading the database. Two empty boxes count as equal and pass.
    if (txtpw->text() != txtpw1->text())
        return Failure::refusal(QStringLiteral("您输入的新密码和重复密码不一样，请重新输入！"),
                                Failure::Icon::Information)
            .focusOn(txtpw);
    bool matches = false;
    // A member card must exist before its password is checked. If the trapped read does not
    // complete, matches stays false and the current-password refusal below follows.
    if (m_kind == 2) {
        if (!MemberCards::read(m_id).found)
            return Failure::error(ErrorText::GeneralErrorNumber, QStringLiteral("没有找到这张会员卡"));
        ErrorTrap::runRead([&] { matches = MemberCards::checkPassword(m_id, txtNowPw->text()); });
    } else {
        // The stored operator value is fetched and compared here with Password::verify. A missing
        // operator is reported as an error, not as a wrong password.
        bool found = false;
        QString stored;
        ErrorTrap::runRead([&] { stored = AdminQueries::operatorPassword(m_id, &found); });
        if (!found)
            return Failure::error(ErrorText::GeneralErrorNumber, QStringLiteral("没有找到这个操作员"));
        matches = Password::verify(txtNowPw->text(), stored);
    }
    if (!matches)
        return Failure::refusal(QStringLiteral("您输入的当前密码不正确，请重新输入！"), Failure::Icon::Information)
            .focusOn(txtNowPw);
    return {};
}

bool frmChangePw::SaveData()
{
    // Every Failure returned from the lambda, including CheckData's refusals with their focus
    // target, goes to ErrorTrap::run, which yields false. The dialog then stays open.
    const bool saved = ErrorTrap::run(QStringLiteral("SaveData"), QStringLiteral("frmChangePW"), [&]() -> Result<void> {
        if (const Result<void> checked = CheckData(); !checked)
            return checked;
        const QString plain = txtpw->text();
        bool written = false;
        // An operator's new password is hashed with Password::makeHash before writing, except that
        // an empty one is written as an empty string. A member card's password goes to
        // MemberCards::setPassword as typed.
        if (m_kind == 2)
            written = MemberCards::setPassword(m_id, plain);
        else
            written = AdminQueries::setOperatorPassword(
                m_id, plain.isEmpty() ? QStringLiteral("") : Password::makeHash(plain));
        if (!written)
            return Failure::error(ErrorText::GeneralErrorNumber, QStringLiteral("密码没有保存"));
        return {};
    });
    if (!saved)
        return false;
    // The dialog is accepted before the success box, so the message appears after the window has
    // closed.
    accept();
    Dialogs::information(QStringLiteral("密码修改成功！"));
    return true;
}
