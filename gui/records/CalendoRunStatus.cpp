/*
 * Reads and writes two whole numbers in an ini file, the run status and the disk state, and turns
 * each into text for the operator. The functions keep nothing between calls: each read opens the
 * store anew by its path.
 */
#include "CalendoRunStatus.h"

#include "store/CIniStore.h"

#include <QCoreApplication>

namespace CalendoRunStatus {

// Returns the caller's own value for missing when the entry does not convert to a number, so the
// caller decides what an absent status means.
int read(const QString& path, int missing)
{
    const kessa::CIniStore store(path);
    bool ok = false;
    const int v = store.value(QLatin1String(kKey)).toString().trimmed().toInt(&ok);
    return ok ? v : missing;
}

bool write(const QString& path, int value)
{
    return kessa::CIniStore::write(path, {{QLatin1String(kKey), value}});
}

QString text(int value)
{
    // The texts are looked up in the context of CCalendoWidget, so its translations apply outside
    // that class too.
    auto tr = [](const char* s) { return QCoreApplication::translate("CCalendoWidget", s); };
    QString word;
    switch (value) {
    case 0: word = tr("is not started"); break;
    case 1: word = tr("start"); break;
    case 2: word = tr("logging in"); break;
    case 3: word = tr("login failed"); break;
    case 4: word = tr("is running") + QLatin1Char('(') + tr("no power") + QLatin1Char(')'); break;
    case 5: word = tr("is running"); break;
    case 6: word = tr("is stopping"); break;
    case 7: word = tr("has stopped"); break;
    // An unknown value leaves the word empty, and only the "Run status" prefix is shown.
    default: break;
    }
    return tr("Run status") + QLatin1Char(' ') + word;
}

int readDisk(const QString& path)
{
    const kessa::CIniStore store(path);
    bool ok = false;
    const int v = store.value(QLatin1String(kDiskKey)).toString().trimmed().toInt(&ok);
    // -1 has no text in diskText, so an unreadable state shows no note.
    return ok ? v : -1;
}

bool writeDisk(const QString& path, int state)
{
    return kessa::CIniStore::write(path, {{QLatin1String(kDiskKey), state}});
}

QString diskText(int state)
{
    auto tr = [](const char* s) { return QCoreApplication::translate("CCalendoWidget", s); };
    switch (state) {
    case 1: return tr("no record disk has more than 1 GB free above the reserve, nothing records");
    case 2: return tr("the record disks are full, nothing records");
    case 3: return tr("no record disk is set, nothing records");
    default: return QString();
    }
}

} // namespace CalendoRunStatus
