// The client alarm settings page (function 14).
// Its contents come with its own subsystem; the frame builds and shows it.
#pragma once

#include <QWidget>

class CAlarmConfigWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CAlarmConfigWidget(QWidget* parent = nullptr);
};
