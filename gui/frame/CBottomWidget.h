// The strip at the bottom of every main window with the user and time
// labels; the window keeps it hidden and nothing fills it.
#pragma once

#include <QWidget>

class CBottomWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CBottomWidget(QWidget* parent = nullptr);
};
