// The backup page (function 41).
// Its contents come with its own subsystem; the frame builds and shows it.
#pragma once

#include <QWidget>

class CBackupWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CBackupWidget(QWidget* parent = nullptr);
};
