#pragma once

#include <QDialog>

class ListView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Goods import from one sheet of an .xls workbook: a preview of the sheet,
// then one goods row per sheet row, each stored on its own, stopping at the
// first row that fails; the report box and one log row say what was stored.
class frmDataImport : public QDialog
{
    Q_OBJECT
public:
    explicit frmDataImport(QWidget *parent = nullptr);

    // Modal; true when an import of this showing stored rows or ended
    // without an error.
    bool Add();

    // Reads the sheet into the preview; false when it could not.
    bool ShowData();
    // Imports the previewed rows.
    void doImport();

    static const QStringList &headings();

    QLineEdit *txtFileName;
    QPushButton *cmdOpenFile;
    QLineEdit *txtSheetName;
    QPushButton *cmdShowData;
    QPushButton *cmdDo;
    QPushButton *cmdClose;
    ListView *lvwThis;
    QLabel *lblRowCount;
    QPlainTextEdit *txtDoInfo;

private:
    void openFile();
    bool m_result = false;
};
