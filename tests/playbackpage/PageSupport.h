// Helpers of the playback page tests: bounded waits, clicks and the toast.
#pragma once

#include "FancyMessageBox.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace playbackpage_test {

inline void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        settle(20);
    }
    return done();
}

inline void layoutNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

inline void click(QWidget* w, QPoint at = QPoint(-1, -1))
{
    layoutNow();
    QTest::mouseClick(w, Qt::LeftButton, {}, at.x() < 0 ? w->rect().center() : at);
}

inline QString toast() { return FancyMessageBox::Instance()->text(); }
inline void clearToast() { FancyMessageBox::Instance()->setText(QString()); }

} // namespace playbackpage_test
