// PLACEHOLDER until the request road lands its error-log writer at this path;
// theirs replaces this file whole. Only the calls the stores make are here.
#pragma once

#include <QString>

namespace kessa {

class CWriteLogThread
{
public:
    static CWriteLogThread* Instance();
    static void UnInstance();
    void addLine(const QString& line);
};

} // namespace kessa
