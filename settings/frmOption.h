#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class ListView;
class OptionPageCheckout;
class OptionPageHouse;
class OptionPageOperator;
class OptionPagePayLevel;
class OptionPageWare;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The business options window: price plans, room types and rooms, goods
// types and goods, operators, checkout defaults and the "其它设置" tab.
// Modeless, one instance.
class frmOption : public QWidget
{
    Q_OBJECT
public:
    // Shows the window (loading it when it is not open) on tab 0..5. An open
    // window only comes to the front and switches tab.
    static frmOption *ShowMe(int tab, QWidget *parent = nullptr);
    static frmOption *Instance();

    // Where the installed printers come from (tests give their own list;
    // an empty function restores the system's queues).
    static void SetPrinterSource(std::function<QStringList()> source);

    ~frmOption() override;

    // Lists.
    void LoadHouseList();
    void LoadWareList(const QString &wareTypeID);

    // Saves.
    void SaveOption(); // cmdSave
    bool CheckPrintInput();
    void SetKitchenPrintEnabled();

private:
    explicit frmOption(QWidget *parent = nullptr);

    void buildOtherTab(QWidget *page);

    void Init();
    void PrepareForm();
    void LoadOption();
    void loadOtherTab();
    void LoadDiscountOption();
    void applyEndBillEnabling();
    void applyStationEnabling(int station);
    void selectPrinter(QComboBox *list, const QString &name);

    void reloadHousesAfterAdd(bool saved);

    QTabWidget *ctbThis = nullptr;
    OptionPagePayLevel *payLevelPage = nullptr;
    OptionPageHouse *housePage = nullptr;
    OptionPageWare *warePage = nullptr;
    OptionPageOperator *operatorPage = nullptr;
    OptionPageCheckout *checkoutPage = nullptr;

    QLineEdit *txtCompanyName = nullptr;
    QLineEdit *txtCompanyAddress = nullptr;
    QLineEdit *txtPhone = nullptr;
    QComboBox *cmbPrinter = nullptr;
    QComboBox *cmbIndustryCategory = nullptr;
    QCheckBox *chkPrintStartBill = nullptr;
    QCheckBox *chkPrintOutSale = nullptr;
    QLineEdit *txtOutSaleNum = nullptr;
    QCheckBox *chkPrintChongzhi = nullptr;
    QCheckBox *chkPrintEndBill = nullptr;
    QLabel *lblEndBillNum = nullptr;
    QLineEdit *txtEndBillNum = nullptr;
    QLabel *lblYM = nullptr;
    QLineEdit *txtYM = nullptr;
    QCheckBox *chkPrintExpenseEndBill = nullptr;
    QCheckBox *chkIsUseHC = nullptr;
    QFrame *fraHC = nullptr;
    struct StationRow
    {
        QLabel *label = nullptr;
        QCheckBox *enable = nullptr;
        QComboBox *printer = nullptr;
        QLabel *copiesLabel = nullptr;
        QLineEdit *copies = nullptr;
    };
    StationRow stations[5]; // stations 1..5
    QCheckBox *chkDBBackup = nullptr;
    QCheckBox *chkUseWarehouse = nullptr;
    QCheckBox *chkIsAutoRun = nullptr;
    QComboBox *cmbTopWeb = nullptr;
};
