#pragma once

#include "ListWindowBase.h"
#include "PeriodRules.h"
#include "SingleInstance.h"

#include <QDateTime>
#include <QStringList>
#include <initializer_list>

class ListView;
class QAbstractButton;
class QAction;
class QDateTimeEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QVBoxLayout;

// The frame of the period report windows (business query, profit, chart,
// sales ranking, reconciliation history, top-up history, stock document
// browsers): the period presets and pickers, 查询, the export pop-up, the
// bill-state list, the title band and the lists' header sorting. A window
// derives from it, builds its lists under the band and supplies its query
// and the list to export; each window's Frame struct names where it departs from the frame.
// Modeless, one instance each (Show), on the list-window base.
class PeriodFrame : public ListWindowBase
{
    Q_OBJECT
public:
    enum class StateList {
        None,
        Bills, // 现结帐单, 免费帐单 , 挂帐帐单
        Chart // the first two only, with the chart's conditions
    };
    enum class Export {
        TextThenExcel, // pop-up: text entry first
        ExcelThenText, // pop-up: spreadsheet entry first
        ExcelDirect, // a click exports the list straight to a spreadsheet
        None // the button is hidden
    };
    struct Frame
    {
        QString name; // objectName, e.g. "frmFind"
        QString title; // window caption
        QString periodLabel = QStringLiteral("统计时间:");
        QStringList dayCaptions{QStringLiteral("今天"), QStringLiteral("本周"), QStringLiteral("本月")};
        bool pushButtonDays = true; // presets drawn as push buttons
        QString pickerFormat = QStringLiteral("yyyy年MM月dd日 HH:mm");
        // Captions before the two pickers; without them the pickers are
        // joined by "－".
        QString startCaption;
        QString endCaption;
        StateList states = StateList::None;
        Export exportKind = Export::TextThenExcel;
        QString exportTextCaption = QStringLiteral("导出为文本文件");
        QString exportExcelCaption = QStringLiteral("导出为Excel文件");
        bool titleBand = false; // Image/TitleBg.gif behind the band
        bool equalityRule = true; // equal start and end match that minute
        bool maximised = true;
    };

    // ShowMe of a member window W: shows its one instance (loading and
    // preparing it when none is open; an open one keeps its state and comes
    // to the front), then selects the period and runs the query.
    template<class W>
    static W *Show(int period, QWidget *parent = nullptr)
    {
        W *w = SingleInstance::show<W>([parent] { return new W(parent); });
        if (w)
            w->selectPeriodAndFind(period);
        return w;
    }

    // Selects the preset of `period` (0 today, 1 this week, 2 this month; any
    // other value today) and runs the query. Selecting the preset already
    // selected leaves the pickers as they stand. The window shows itself
    // through its own ShowMe.
    void selectPeriodAndFind(int period);
    // Sets the pickers to a preset; never runs the query.
    void optDay_Click(int index);
    // The query the window runs on 查询 and at the end of ShowMe.
    virtual void FindData() = 0;

    // The pickers as a condition on a column of stored date-times.
    PeriodRules::SqlCondition periodCondition(const QString &column) const;
    // The state list's ticks as the condition appended to a bill query.
    QString stateCondition() const;
    QDateTime periodStart() const;
    QDateTime periodEnd() const;
    bool stateTicked(int item) const;
    void setStateTicked(int item, bool ticked);
    int selectedPeriod() const; // -1 when none

    // Columns of a list: key, caption and width in twips.
    struct Column
    {
        const char *key;
        const char *title;
        int twips;
    };
    static void addColumns(ListView *list, std::initializer_list<Column> columns);

    // A caption and its bordered, right-aligned total box, added to a bar.
    static QLabel *addTotalBox(QHBoxLayout *bar, const QString &caption, const QString &boxName,
                               int boxWidthTwips = 1400);

    // Controls of the band, with the names every member window gives them.
    QFrame *picTitle = nullptr;
    QLabel *lblPeriod = nullptr;
    QAbstractButton *optDay[3] = {nullptr, nullptr, nullptr};
    QDateTimeEdit *dtpStart = nullptr;
    QDateTimeEdit *dtpEnd = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdOutExcel = nullptr;
    QPushButton *cmdClose = nullptr; // closes the window
    QMenu *mnuExport = nullptr;
    QAction *mnuExportTxt = nullptr;
    QAction *mnuExportExcel = nullptr;
    QListWidget *lstState = nullptr; // null without a state list

protected:
    PeriodFrame(const Frame &frame, QWidget *parent = nullptr);

    // The list the export hands on: the one on the current tab.
    virtual ListView *listToExport() = 0;
    ListView *exportList() const override { return const_cast<PeriodFrame *>(this)->listToExport(); }
    // A main list of the window: the sort arrows with "Ascending" on its
    // first column, sorted by a header click only when `sorts`.
    void prepareList(ListView *list, bool sorts);

    const Frame &frame() const { return m_frame; }
    // The band's second row, for the window's own controls (state list and
    // the like are already there); and the area under the band.
    QHBoxLayout *bandExtras() const { return m_extras; }
    QVBoxLayout *body() const { return m_body; }
    // Adds a button of the window's own at the right end of the band's
    // second row (查询 and 导出 stay beside the pickers).
    void addBandButton(QPushButton *button);

private:
    void loadTitleBand();

    Frame m_frame;
    QHBoxLayout *m_extras = nullptr;
    QHBoxLayout *m_windowButtons = nullptr;
    QVBoxLayout *m_body = nullptr;
};
