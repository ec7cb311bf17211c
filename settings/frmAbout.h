#pragma once

#include <QDialog>

class QLabel;

// The About box: the product picture with the version at its lower right.
// Loaded at its first showing and kept, hidden, until the program ends: a
// click on it hides it, the next showing shows it as it was.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    // Shows the one About box modally, loading it the first time.
    static void ShowMe(QWidget *parent = nullptr);
    // The loaded box, or null.
    static frmAbout *instance();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *imgSoftName = nullptr;
    QLabel *lblVer = nullptr;
};
