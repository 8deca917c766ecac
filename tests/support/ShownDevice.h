// What the device views show of a device, read from the model a view shows
// (the trees of every page, the device manager's table). Used in-process by
// the GUI tests and by the probe loaded into the real program.
#pragma once

#include "DeviceTreeDefs.h"

#include <QAbstractItemModel>
#include <QString>

namespace kessa_test {

// A device row of a tree: found, connected, its channel rows and the model
// kind the row came from.
struct ShownDevice {
    bool found = false;
    int connected = 0;
    int channels = 0;
    int kind = -1;
};

inline ShownDevice shownDevice(const QAbstractItemModel* model, long deviceId, const QModelIndex& parent = QModelIndex())
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        if (i.data(RoleNodeKind).toInt() == NodeDevice && i.data(RoleId).toLongLong() == deviceId)
            return {true, i.data(RoleConnected).toInt(), model->rowCount(i), i.data(RoleOrigin).toInt()};
        const ShownDevice below = shownDevice(model, deviceId, i);
        if (below.found)
            return below;
    }
    return {};
}

// The status column of the device's row in the added-devices table; a null
// string when no row shows the device.
inline QString shownStatus(const QAbstractItemModel* table, long deviceId)
{
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->index(r, 0).data(RoleId).toLongLong() == deviceId)
            return table->index(r, 5).data().toString();
    }
    return QString();
}

} // namespace kessa_test
