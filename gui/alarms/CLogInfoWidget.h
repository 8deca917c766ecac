// The log page (function 9).
// Its contents come with its own subsystem; the frame builds and shows it.
#pragma once

#include <QWidget>

class CLogInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CLogInfoWidget(QWidget* parent = nullptr);
};
