// Shared pieces of the settings tests: a temporary application folder and
// the helper process that writes keys from outside.
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace settings_test {

inline QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

inline bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text) == text.size();
}

// Starts the writer child: own = 1..count, watching that other never goes back.
inline QProcess* startWriter(const QString& path, const QString& own, const QString& other, int count)
{
    auto* p = new QProcess;
    p->start(QStringLiteral(KESSA_WRITER_CHILD), {path, own, other, QString::number(count)});
    return p;
}

} // namespace settings_test
