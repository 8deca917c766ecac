// The record plan page (function 44).
// Its contents come with its own subsystem; the frame builds and shows it.
#pragma once

#include <QWidget>

class CCalendoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CCalendoWidget(QWidget* parent = nullptr);
};
