#include "CRecordSettings.h"

CRecordSettings::CRecordSettings(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RecordSettings"));
}
