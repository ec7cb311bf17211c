#pragma once

#include "Result.h"

#include <QDialog>

class QLineEdit;

// Changes one stored password: an operator's login password (kind 1, any
// kind but 2) or a member card's password (kind 2). The current password
// must be given; the new one is stored only in the program's hashed form.
class frmChangePw : public QDialog
{
    Q_OBJECT
public:
    explicit frmChangePw(int kind, const QString &id, QWidget *parent = nullptr);

    // Shows the window modally for the operator key or member code.
    static void ShowMe(int kind, const QString &id, QWidget *parent = nullptr);

    bool SaveData();

private:
    Result<void> CheckData();

    int m_kind;
    QString m_id;
    QLineEdit *txtNowPw = nullptr;
    QLineEdit *txtpw = nullptr;
    QLineEdit *txtpw1 = nullptr;
};
