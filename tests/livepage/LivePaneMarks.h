// Reading the block code every simulated live picture carries (device,
// channel, stream and a check sum) back from a grab of the X screen, and a
// bounded wait that keeps the event loop running. Shared by the live page
// tests and the live benchmarks.
#pragma once

#include "CVideoWidget.h"
#include "QSubWidget.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace live_marks {

struct Mark
{
    int device = -1;
    int channel = -1;
    int stream = -1;
    bool operator==(const Mark& o) const { return device == o.device && channel == o.channel && stream == o.stream; }
};

inline QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// The code of a picture shown in the area of an image (a screen grab or a
// saved snapshot); an invalid mark when the cells do not add up.
inline Mark readMarkIn(const QImage& image, const QRect& area)
{
    const QPoint origin = area.topLeft();
    const int w = area.width(), h = area.height();
    int code = 0;
    for (int bit = 0; bit < 16; ++bit) {
        const int r = bit / 4, c = bit % 4;
        const int x = origin.x() + (18 * 2 + 6 * c + 3) * w / 64;
        const int y = origin.y() + (8 * 2 + 10 * r + 5) * h / 64;
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                sum += qGray(image.pixel(qBound(0, x + dx, image.width() - 1), qBound(0, y + dy, image.height() - 1)));
        if (sum / 9 > 128)
            code |= 1 << bit;
    }
    Mark m{code & 0x3F, (code >> 6) & 0x3F, (code >> 12) & 1};
    if (((code >> 13) & 7) != ((m.device + m.channel + m.stream) & 7))
        return {};
    return m;
}

// The code of the picture a pane's frame shows on the screen; an invalid
// mark when the frame is hidden or the cells do not add up.
inline Mark readMark(const QImage& screen, CVideoWidget* pane)
{
    QWidget* frame = pane->subWidget()->videoFrame();
    if (!frame->isVisible())
        return {};
    return readMarkIn(screen, QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size()));
}

inline void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds or the time is up; answers done().
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000, int stepMs = 20)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        settle(stepMs);
    }
    return done();
}

} // namespace live_marks
