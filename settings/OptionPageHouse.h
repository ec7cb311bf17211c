#pragma once

#include <QWidget>

class ListView;
class QMenu;

// The "包厢桌号" tab: room types above, the rooms of the selected type below.
class OptionPageHouse : public QWidget
{
    Q_OBJECT
public:
    explicit OptionPageHouse(QWidget *parent = nullptr);

    void LoadHouseAssortList();
    void LoadHouseList(); // of the selected room type, every room when none
    void DeleteHouseAssort();
    void DeleteHouse();

private:
    ListView *lvwHouseAssort = nullptr;
    ListView *lvwHouse = nullptr;
    QMenu *mnuSetupHouseAssort = nullptr;
};
