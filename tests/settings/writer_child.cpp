// Helper process of the settings tests: writes one key of a settings file
// many times through the shared store while another process writes another.
//   writer_child <file> <own key> <other key> <count>
// Writes <own key> = 1..count. After every write its own value must read
// back and the other writer's value must never go back: a write made from
// a stale copy of the file would undo one of the other's writes. Exit 0 when
// nothing was lost, 1 on a failed write, 3 on a lost value.
#include "store/CIniStore.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString own = QString::fromLocal8Bit(argv[2]);
    const QString other = QString::fromLocal8Bit(argv[3]);
    const int count = std::atoi(argv[4]);
    int otherSeen = 0;
    for (int i = 1; i <= count; ++i) {
        if (!kessa::CIniStore::write(path, {{own, i}}))
            return 1;
        const kessa::CIniStore file(path);
        const int otherNow = file.value(other, 0).toInt();
        if (file.value(own).toInt() < i || otherNow < otherSeen)
            return 3;
        otherSeen = otherNow;
    }
    return 0;
}
