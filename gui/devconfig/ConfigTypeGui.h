// What the configuration window knows of each configuration type beyond the
// shared record table: the answer length it accepts, where a got answer goes
// and the page names of the result toasts. Sizes come from the shared table.
#pragma once

#include <QString>

enum class ConfigAnswerRoute {
    Pages,              // the pages of the type
    DdnsStatus,         // 9: every answer, failed or not
    WifiDevices,        // 22
    UserManagerInfo,    // 62
    DigRemoteChannel,   // 64: any channel of the current device
    RemoteSearch,       // 65: the current channel or channel -1
    ExportThenPages     // 69: the export signal, then the pages
};

struct ConfigTypeGui {
    int id = -1;
    bool anyLength = false;     // delivered without a length check
    ConfigAnswerRoute route = ConfigAnswerRoute::Pages;
    const char* saveName = nullptr;   // untranslated; null: none
    const char* getName = nullptr;
};

// The row of an assigned id; null for ids without one.
const ConfigTypeGui* configTypeGui(int id);

// Length a got answer must have; -1 when any length passes, 0 for an id
// that is not read.
int configGetLength(int id);

// Translated page names; empty when the type has none.
QString configSaveName(int id);
QString configGetName(int id);
