// A network tab whose page is not built yet: it reads its record when shown
// and sends it back unchanged, so the tab row and the road can be used.
#pragma once

#include "CConfigPageBase.h"

class CNetPlaceholderConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    CNetPlaceholderConfig(const char* className, int type, int size, QWidget* parent);

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;

private:
    char* m_record = nullptr;
};

#define KESSA_NET_PLACEHOLDER(Name, type, size)                                                                    \
    class Name : public CNetPlaceholderConfig                                                                      \
    {                                                                                                              \
    public:                                                                                                        \
        explicit Name(QWidget* parent = nullptr)                                                                   \
            : CNetPlaceholderConfig(#Name, type, size, parent)                                                     \
        {                                                                                                          \
        }                                                                                                          \
    };
