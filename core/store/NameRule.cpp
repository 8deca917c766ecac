/*
 * Checks typed names and folders by their UTF-16 units; the path and folder checks both build on
 * isPrintableName().
 */
#include "store/NameRule.h"

#include <cstring>

namespace kessa {

bool isPrintableName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return false;
    }
    return true;
}

bool isSafePathComponent(const QString& name)
{
    return isPrintableName(name) && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool isUsableFolder(const char* folder)
{
    if (!folder)
        return false;
    // Counting stops at 171 bytes, enough to tell that a text is over the limit without reading on
    // to its end.
    const size_t n = strnlen(folder, size_t(kMaxFolderBytes) + 1);
    return n <= size_t(kMaxFolderBytes) && isPrintableName(QString::fromLocal8Bit(folder, qsizetype(n)));
}

} // namespace kessa
