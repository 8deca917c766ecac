// The one rule for names and folders that operators type: account names,
// group names and the snapshot and download folders. The core and the
// programs share it, so a name one of them takes is never refused by the
// other.
//
// Compiled into the small static library shared with the programs.
#ifndef KESSA_NAMERULE_H
#define KESSA_NAMERULE_H

#include <QString>

namespace kessa {

// Longest snapshot or download folder, in local 8-bit bytes: a device's
// file name and ours must still fit into the 256-byte paths behind it.
constexpr int kMaxFolderBytes = 170;

// Not empty and no control character (U+0000-U+001F, U+007F-U+009F).
bool isPrintableName(const QString& name);

// A printable name that is also one path component: not "." or "..", no
// "/" or "\". Account names become folder names.
bool isSafePathComponent(const QString& name);

// A folder text as the exports take it (local 8-bit): not null, printable,
// at most kMaxFolderBytes bytes.
bool isUsableFolder(const char* folder);

} // namespace kessa

#endif
