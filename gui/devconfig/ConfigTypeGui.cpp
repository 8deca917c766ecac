/*
 * Maps a configuration type id to its answer length, route and toast names. Each public function
 * looks up the row in one constant table, and the length function also asks the shared record
 * table. Ids without a row yield null, a length of 0 or an empty name, so callers can pass any
 * number.
 */
#include "ConfigTypeGui.h"

#include <QCoreApplication>

#include "KessaConfigRecords.h"

namespace {

using R = ConfigAnswerRoute;

// Columns are id, anyLength, route, save name and get name. Rows are found by id and not by
// position, so gaps such as 14 and 15 are harmless, but an id must appear once, since a second row
// would never be reached. The two names may differ or stand alone: 68 saves as "Auto Maintain" and
// reads as "Config", while 37 has only a save name.
const ConfigTypeGui kRows[] = {
    {0, false, R::Pages, nullptr, nullptr},
    {1, false, R::Pages, nullptr, nullptr},
    {2, false, R::Pages, "TCP/IP", "TCP/IP"},
    {3, false, R::Pages, "DAS", "DAS"},
    {4, false, R::Pages, "Cloud", "Cloud"},
    {5, false, R::Pages, "Email", "Email"},
    {6, false, R::Pages, nullptr, nullptr},
    {7, false, R::Pages, "FTP", "FTP"},
    {8, false, R::Pages, "DDNS", "DDNS"},
    {9, false, R::DdnsStatus, nullptr, nullptr},
    {10, false, R::Pages, nullptr, nullptr},
    {11, false, R::Pages, "PPPoE", "PPPoE"},
    {12, false, R::Pages, "RTSP", "RTSP"},
    {13, false, R::Pages, nullptr, nullptr},
    {16, false, R::Pages, nullptr, nullptr},
    {17, false, R::Pages, nullptr, nullptr},
    {18, false, R::Pages, nullptr, nullptr},
    {19, false, R::Pages, nullptr, nullptr},
    {20, false, R::Pages, nullptr, nullptr},
    {21, false, R::Pages, nullptr, nullptr},
    {22, false, R::WifiDevices, nullptr, nullptr},
    {23, false, R::Pages, nullptr, nullptr},
    {24, false, R::Pages, nullptr, nullptr},
    {25, false, R::Pages, nullptr, nullptr},
    {26, false, R::Pages, nullptr, nullptr},
    {27, false, R::Pages, nullptr, nullptr},
    {28, false, R::Pages, nullptr, nullptr},
    {29, false, R::Pages, nullptr, nullptr},
    {30, false, R::Pages, nullptr, nullptr},
    {31, false, R::Pages, nullptr, nullptr},
    {32, false, R::Pages, nullptr, nullptr},
    {33, false, R::Pages, nullptr, nullptr},
    {34, false, R::Pages, nullptr, nullptr},
    {35, true, R::Pages, nullptr, nullptr},
    {36, false, R::Pages, nullptr, nullptr},
    {37, false, R::Pages, "Record Config", nullptr},
    {38, false, R::Pages, nullptr, nullptr},
    {39, false, R::Pages, "System", "System"},
    {40, false, R::Pages, nullptr, nullptr},
    {41, false, R::Pages, "Encode", "Encode"},
    {42, false, R::Pages, nullptr, nullptr},
    {43, false, R::Pages, nullptr, nullptr},
    {44, false, R::Pages, "PTZ", "PTZ"},
    {45, false, R::Pages, "Camera", "Camera"},
    {46, false, R::Pages, "Exception", "Exception"},
    {47, false, R::Pages, "Motion Detect", "Motion Detect"},
    {48, false, R::Pages, "Camera Masking", "Camera Masking"},
    {49, false, R::Pages, "Video Loss Detect", "Video Loss Detect"},
    {50, false, R::Pages, nullptr, nullptr},
    {51, false, R::Pages, nullptr, nullptr},
    {52, false, R::Pages, nullptr, nullptr},
    {53, false, R::Pages, nullptr, nullptr},
    {54, false, R::Pages, nullptr, "User Manager"},
    {55, false, R::Pages, nullptr, nullptr},
    {56, false, R::Pages, nullptr, nullptr},
    {57, false, R::Pages, nullptr, nullptr},
    {58, false, R::Pages, nullptr, nullptr},
    {59, false, R::Pages, nullptr, nullptr},
    {60, false, R::Pages, nullptr, nullptr},
    {61, false, R::Pages, nullptr, nullptr},
    {62, false, R::UserManagerInfo, nullptr, nullptr},
    {63, false, R::Pages, nullptr, nullptr},
    {64, false, R::DigRemoteChannel, nullptr, nullptr},
    {65, true, R::RemoteSearch, nullptr, nullptr},
    {66, false, R::Pages, nullptr, nullptr},
    {67, false, R::Pages, "UART", "UART"},
    {68, false, R::Pages, "Auto Maintain", "Config"},
    {69, false, R::ExportThenPages, "Import Config", "Export Config"},
    {70, false, R::Pages, nullptr, nullptr},
    {71, true, R::Pages, nullptr, nullptr},
    {93, false, R::Pages, nullptr, nullptr},
};

// Translates at the time of the call, so a language installed later takes effect. The names are
// looked up in the CConfigPageBase context; Qt returns the source text when that context has no
// entry for one.
QString translated(const char* name)
{
    return name ? QCoreApplication::translate("CConfigPageBase", name) : QString();
}

}   // namespace

const ConfigTypeGui* configTypeGui(int id)
{
    // The returned pointer refers to the static table, so it stays valid and must not be freed.
    for (const ConfigTypeGui& row : kRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

int configGetLength(int id)
{
    const ConfigTypeGui* gui = configTypeGui(id);
    const KessaConfigTypeInfo* info = Kessa_ConfigTypeInfo(id);
    // This test comes before anyLength, so a type that cannot be read gives 0 even when its row
    // accepts any length. Id 14 has no row and gives 0; id 65 gives -1 as long as the shared table
    // marks it readable.
    if (!gui || !info || !info->get)
        return 0;
    if (gui->anyLength)
        return -1;
    return info->size;
}

QString configSaveName(int id)
{
    const ConfigTypeGui* row = configTypeGui(id);
    return row ? translated(row->saveName) : QString();
}

QString configGetName(int id)
{
    const ConfigTypeGui* row = configTypeGui(id);
    return row ? translated(row->getName) : QString();
}
