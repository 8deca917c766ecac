// The record settings page (function 8).
// Its contents come with its own subsystem; the frame builds and shows it.
#pragma once

#include <QWidget>

class CRecordSettings : public QWidget
{
    Q_OBJECT

public:
    explicit CRecordSettings(QWidget* parent = nullptr);
};
