// Helpers of the playback page tests: bounded waits, clicks and the toast.
#pragma once

#include "GuiTestSupport.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace playbackpage_test {

using kessa_test::settle;
using kessa_test::waitFor;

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

using kessa_test::clearToast;
using kessa_test::toast;

} // namespace playbackpage_test
