#include "CalendoRunStatus.h"

#include "store/CIniStore.h"

#include <QCoreApplication>

namespace CalendoRunStatus {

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
    default: break;
    }
    return tr("Run status") + QLatin1Char(' ') + word;
}

} // namespace CalendoRunStatus
