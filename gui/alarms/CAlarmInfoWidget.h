// The alarm list page (function 12).
// Its contents come with its own subsystem; the frame builds and shows it.
#pragma once

#include <QWidget>

class CAlarmInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CAlarmInfoWidget(QWidget* parent = nullptr);
};
