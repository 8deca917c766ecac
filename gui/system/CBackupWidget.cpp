#include "CBackupWidget.h"

CBackupWidget::CBackupWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BackupWidget"));
}
