#pragma once

#include <QWidget>

class ListView;

// The "操作员权限" tab: the operators; their editor sets the rights.
class OptionPageOperator : public QWidget
{
    Q_OBJECT
public:
    explicit OptionPageOperator(QWidget *parent = nullptr);

    void LoadOperatorList();
    void DeleteOperator();

private:
    ListView *lvwOperator = nullptr;
};
