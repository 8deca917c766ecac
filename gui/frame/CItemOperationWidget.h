// A row of operation buttons placed into a table cell.
#pragma once

#include <QWidget>

class QHBoxLayout;

class CItemOperationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CItemOperationWidget(QWidget* parent = nullptr);

    void addWidget(QWidget* widget, int value);
    int value() const { return m_value; }

private:
    QHBoxLayout* m_layout = nullptr;
    int m_value = 0;
};
