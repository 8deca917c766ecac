/*
 * Manages one desktop entry file per application name in the session's autostart folder. Writing
 * builds the Exec value in two layers, first the quoting of the command line and then the escaping
 * of the file's string value. Reading undoes only the second layer, so isSet can compare the
 * result directly with a freshly built execValue. Each operation on an entry gets its path from
 * entryPath, whose empty result means the name was refused.
 */
#include "CAutoStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace CAutoStart {

namespace {

bool safeName(const QString& name)
{
    // The name becomes one file name inside the autostart folder, so separators and the two dot
    // names are refused because they would lead elsewhere. Control characters, such as a line
    // break, would also split the Name line of the entry.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            return false;
    return true;
}

// Undoes the escapes of a Desktop Entry string value.
QString unescapeValue(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar n = text.at(++i);
        switch (n.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        // An unknown escape keeps both characters, so "\q" stays "\q".
        default: out += QLatin1Char('\\'); out += n; break;
        }
    }
    return out;
}

// The Exec value as it stands in the file (the string-value escape of '\').
QString fileForm(const QString& exec)
{
    QString out = exec;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

} // namespace

QString folder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one; otherwise the folder would depend
    // on the current directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart");
}

QString entryPath(const QString& applicationName)
{
    if (!safeName(applicationName))
        return QString();
    return folder() + QLatin1Char('/') + applicationName + QStringLiteral(".desktop");
}

QString execValue(const QString& programPath)
{
    // The session starts the program from a directory of its own, so a relative path is resolved
    // here against the current one.
    const QString absolute = QFileInfo(programPath).absoluteFilePath();
    QString quoted;
    quoted.reserve(absolute.size() + 8);
    quoted += QLatin1Char('"');
    for (QChar c : absolute) {
        // The path /opt/a$b becomes "/opt/a\$b" with its quotes, and a folder named 50% is written
        // as 50%%.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString readExec(const QString& entryFile)
{
    QFile file(entryFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            // Each group header switches the state, so an Exec key in another group, such as a
            // desktop action, is passed over.
            inEntry = trimmed == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // The whole key is compared, so TryExec does not match. The first Exec in the group
        // decides.
        if (eq < 0 || line.left(eq).trimmed() != QLatin1String("Exec"))
            continue;
        return unescapeValue(line.mid(eq + 1).trimmed());
    }
    return QString();
}

bool isSet(const QString& applicationName, const QString& programPath)
{
    const QString path = entryPath(applicationName);
    return !path.isEmpty() && QFileInfo::exists(path) && readExec(path) == execValue(programPath);
}

bool set(const QString& applicationName, const QString& programPath)
{
    const QString path = entryPath(applicationName);
    if (path.isEmpty() || !QDir().mkpath(folder()))
        return false;
    // The text goes to a temporary file that replaces the entry only at commit. A failed write
    // makes commit return false and leaves an earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + fileForm(applicationName) + QLatin1Char('\n');
    // The second layer doubles each backslash: \$ from execValue stands in the file as \\$, and
    // readExec turns it back into \$.
    text += QStringLiteral("Exec=") + fileForm(execValue(programPath)) + QLatin1Char('\n');
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    file.write(text.toUtf8());
    return file.commit();
}

bool remove(const QString& applicationName)
{
    const QString path = entryPath(applicationName);
    // A refused name reports false, while a valid name without an entry counts as removed.
    if (path.isEmpty())
        return false;
    return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace CAutoStart
