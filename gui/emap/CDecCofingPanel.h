// The decoder and TV wall page (function 42).
// Its contents come with its own subsystem; the frame builds and shows it.
#pragma once

#include <QWidget>

class CDecCofingPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CDecCofingPanel(QWidget* parent = nullptr);
};
