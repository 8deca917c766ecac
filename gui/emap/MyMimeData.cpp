/*
 * Mime data that reports two fixed formats whether or not data was set for them.
 */
#include "MyMimeData.h"

MyMimeData::MyMimeData()
    : m_formats{QStringLiteral("mydata"), QStringLiteral("id")}
{
}

bool MyMimeData::hasFormat(const QString& mimeType) const
{
    return m_formats.contains(mimeType) || QMimeData::hasFormat(mimeType);
}

QStringList MyMimeData::formats() const
{
    // The fixed formats come first; a base format already listed is not repeated.
    QStringList all = m_formats;
    for (const QString& f : QMimeData::formats())
        if (!all.contains(f))
            all.append(f);
    return all;
}
