// The map page (function 45).
// Its contents come with its own subsystem; the frame builds and shows it.
#pragma once

#include <QWidget>

class CEMapWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CEMapWidget(QWidget* parent = nullptr);
};
