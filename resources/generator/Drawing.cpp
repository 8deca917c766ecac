/*
 * Keeps the output folder and the failure count as state that the drawing code shares through
 * save. Set the folder before the first relative save, because the prefix is added at that moment;
 * with an empty folder the path would start at the root.
 */
#include "Drawing.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {
QString g_out;
int g_failures = 0;
} // namespace

Theme themeOf(const QString& name)
{
    // An unknown or empty name falls through to the dark colours below.
    if (name == QLatin1String("bright"))
        return {QColor(224, 123, 36), QColor(246, 246, 246), QColor(255, 226, 196), QColor(60, 60, 60)};
    return {QColor(64, 158, 232), QColor(38, 48, 64), QColor(52, 78, 110), QColor(230, 236, 244)};
}

void save(const QImage& image, const QString& relative)
{
    const QString path = QDir::isAbsolutePath(relative) ? relative : g_out + QLatin1Char('/') + relative;
    // QImage::save does not create folders, so the parent must exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "norla_resgen: cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
}

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    img.fill(Qt::transparent);
    return img;
}

QPen pen(const QColor& c, qreal width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void countFailure() { ++g_failures; }
const QString& outputFolder() { return g_out; }
void setOutputFolder(const QString& folder) { g_out = folder; }
int failures() { return g_failures; }
