#pragma once

#include <QWidget>

class ListView;
class QMenu;

// The "商品服务" tab: goods types above, the goods below.
class OptionPageWare : public QWidget
{
    Q_OBJECT
public:
    explicit OptionPageWare(QWidget *parent = nullptr);

    void LoadWareTypeList();
    void LoadWareList(const QString &wareTypeID); // "" for every goods item
    void DeleteWareType();
    void DeleteWare();

private:
    QString selectedWareTypeKey() const;

    ListView *lvwWareType = nullptr;
    ListView *lvwWare = nullptr;
    QMenu *mnuExport = nullptr;
};
