// The tour projects page (function 10).
// Its contents come with its own subsystem; the frame builds and shows it.
#pragma once

#include <QWidget>

class CTourConfigWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CTourConfigWidget(QWidget* parent = nullptr);
};
