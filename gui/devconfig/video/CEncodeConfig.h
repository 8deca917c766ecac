// The encode window: the tabs of the stream settings (types 41 and 43).
// Its tabs are not built yet: each reads its record on every show and saves
// it as read; the window's bit-rate relays already reach its signals.
#pragma once

#include "CConfigPlaceholderPage.h"

class CEncodeConfig : public CConfigPlaceholderTabs
{
    Q_OBJECT

public:
    explicit CEncodeConfig(QWidget* parent = nullptr);

signals:
    void getCodeStearmValue(char* encode, int channel, int stream, int* rate);
    void getCodeStreamValueByFrameChanged(char* encode, int channel, char* videoFormat, int stream, int* rate);
    void saveConfig(int type, char* buffer, int length);
    void updateEncodeBitRateValue(int stream, char* data, int result);
    void updateQualifiedRate(int stream, char* list);
};
