#pragma once

#include <QDialog>

// The two receipt styles the options window offers, each as a picture of a
// sample room bill that this program draws through the bill's own layout.
class frmSeePrintType : public QDialog
{
    Q_OBJECT
public:
    explicit frmSeePrintType(QWidget *parent = nullptr);

    // Shows the preview modally; it is loaded anew at each showing.
    static void ShowMe(QWidget *parent = nullptr);
};
