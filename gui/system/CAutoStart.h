// Starting a program with the desktop session: an XDG autostart entry
// "$XDG_CONFIG_HOME/autostart/<application name>.desktop" (default
// "~/.config/autostart") whose Exec is the program's absolute path, quoted
// by the Desktop Entry rules. Shared by the local settings page and the
// tray program, each for its own program.
#pragma once

#include <QString>

namespace CAutoStart {

// The autostart folder and the entry file of an application name (empty
// for a name that is no single file name).
QString folder();
QString entryPath(const QString& applicationName);

// The Exec value that starts the program: the path in double quotes, with
// '"', '`', '$' and '\' escaped inside the quotes, then the string-value
// escape of '\', and '%' doubled (no field codes).
QString execValue(const QString& programPath);
// The Exec value of an entry file as written (escapes of the string value
// undone), or empty when the file or the key is missing.
QString readExec(const QString& entryFile);

// True when the entry exists and its Exec equals execValue(programPath).
bool isSet(const QString& applicationName, const QString& programPath);
// Writes (or replaces) the entry atomically; false when it could not be written.
bool set(const QString& applicationName, const QString& programPath);
// Removes the entry; true when no entry remains.
bool remove(const QString& applicationName);

} // namespace CAutoStart
