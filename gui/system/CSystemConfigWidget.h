// The local settings page (function 11).
// Its contents come with its own subsystem; the frame builds and shows it.
#pragma once

#include <QWidget>

class CSystemConfigWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CSystemConfigWidget(QWidget* parent = nullptr);
};
