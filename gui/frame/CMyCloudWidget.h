// The cloud account page (function 16): the fields of a cloud service
// account and an OK button. A form only; reached through the page manager.
#pragma once

#include <QWidget>

class CMyCloudWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CMyCloudWidget(QWidget* parent = nullptr);
};
