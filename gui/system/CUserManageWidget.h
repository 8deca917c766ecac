// The local user manager page (function 15).
// Its contents come with its own subsystem; the frame builds and shows it.
#pragma once

#include <QWidget>

class CUserManageWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CUserManageWidget(QWidget* parent = nullptr);
};
