// A small GIF89a writer for the skins' animations (Qt reads GIF but cannot
// write it): one palette for all frames, index 0 transparent, LZW-coded
// frames with their delays, looping for ever.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

struct GifFrame
{
    QImage image;      // all frames of one size
    int delayMs = 100;
};

bool writeGif(const QString& path, const QList<GifFrame>& frames);
