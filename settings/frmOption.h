#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class OptionPageCheckout;
class OptionPageHouse;
class OptionPageOperator;
class OptionPageOther;
class OptionPagePayLevel;
class OptionPageWare;
class QKeyEvent;
class QPushButton;
class QTabWidget;

// The business options window: price plans, room types and rooms, goods
// types and goods, operators, checkout defaults and the "其它设置" tab, one
// page class each. Modeless, one instance.
class frmOption : public QWidget
{
    Q_OBJECT
public:
    // Shows the window (loading it when it is not open) on tab 0..5. An open
    // window only comes to the front and switches tab.
    static frmOption *ShowMe(int tab, QWidget *parent = nullptr);
    static frmOption *instance();

    // Where the installed printers come from (tests give their own list;
    // an empty function restores the system's queues).
    static void setPrinterSource(std::function<QStringList()> source);

    ~frmOption() override;

    // Lists.
    void LoadHouseList();
    void LoadWareList(const QString &wareTypeID);

    // The "其它设置" tab's save (cmdSave): one transaction, the running
    // settings follow the commit, then the window closes.
    void SaveOption();

    QPushButton *cmdClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit frmOption(QWidget *parent = nullptr);

    void Init();
    void LoadOption();

    QTabWidget *ctbThis = nullptr;
    OptionPagePayLevel *payLevelPage = nullptr;
    OptionPageHouse *housePage = nullptr;
    OptionPageWare *warePage = nullptr;
    OptionPageOperator *operatorPage = nullptr;
    OptionPageCheckout *checkoutPage = nullptr;
    OptionPageOther *otherPage = nullptr;
};
