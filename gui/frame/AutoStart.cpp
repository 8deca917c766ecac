/*
 * Switches the program's start with the desktop session on and off through one entry file. Nothing
 * is cached: the file itself is the state. setEnabled() writes the Exec line and isEnabled() looks
 * for the same line, both through execValue(), so a change to the quoting makes entries written
 * before it read as disabled.
 */
#include "AutoStart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace AutoStart {

namespace {

QString folder()
{
    // A relative XDG_CONFIG_HOME is ignored like an empty one, as the XDG base directory rules
    // demand.
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart");
}

// The Exec value: the path in double quotes, with the characters the
// entry format escapes inside quotes.
QString execValue(const QString& programPath)
{
    QString p = programPath;
    // Backslashes must be doubled first; later they would double the ones added for the other
    // characters. The path /opt/a$b becomes "/opt/a\$b".
    p.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    p.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    p.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    p.replace(QLatin1Char('$'), QStringLiteral("\\$"));
    return QLatin1Char('"') + p + QLatin1Char('"');
}

} // namespace

QString entryPath(const QString& name)
{
    return folder() + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

bool isEnabled(const QString& name, const QString& programPath)
{
    QFile f(entryPath(name));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString wanted = QStringLiteral("Exec=") + execValue(programPath);
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line == wanted)
            return true;
    }
    return false;
}

bool setEnabled(const QString& name, const QString& programPath, bool on)
{
    const QString path = entryPath(name);
    // An entry that is already gone counts as removed.
    if (!on)
        return !QFile::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(folder()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&f);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << name << "\n"
        << "Exec=" << execValue(programPath) << "\n"
        << "X-GNOME-Autostart-enabled=true\n";
    // The stream buffers its text, so it must be flushed into the file before commit() puts the
    // entry in place.
    out.flush();
    return f.commit();
}

} // namespace AutoStart
