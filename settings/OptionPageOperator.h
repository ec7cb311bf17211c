#pragma once

#include "FieldList.h"

#include <QWidget>

// The "操作员权限" tab: the operators; their editor sets the rights.
class OptionPageOperator : public QWidget
{
    Q_OBJECT
public:
    explicit OptionPageOperator(QWidget *parent = nullptr);

    void LoadOperatorList();
    void DeleteOperator();

private:
    enum class Column { LoginName, OperatorName };
    FieldList<Column> *lvwOperator = nullptr;
};
