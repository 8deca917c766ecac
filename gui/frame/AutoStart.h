// Start with the session: an XDG autostart entry "<name>.desktop" in the
// user's autostart folder ($XDG_CONFIG_HOME/autostart, else
// ~/.config/autostart) whose Exec line runs the program by its full path.
#pragma once

#include <QString>

namespace AutoStart {

QString entryPath(const QString& name);
// True when the entry exists and runs exactly this program.
bool isEnabled(const QString& name, const QString& programPath);
// Writes or removes the entry; false when the folder refuses it.
bool setEnabled(const QString& name, const QString& programPath, bool on);

} // namespace AutoStart
