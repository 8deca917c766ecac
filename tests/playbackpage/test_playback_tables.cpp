// Tables of cases of the playback page's parts on the real widgets, under
// an Xvfb of the test's own, with the real core behind the facade: the time
// axle's mapping and zoom ladder, clicks against drags, the time rows, play
// by time with and without Sync Play, the list's texts and buttons, both
// download state machines, the progress delegate, the 140 request bytes,
// position reports, the tool bar's splits and speed tool tips.
#include "MainWindowPageTest.h"
#include "MainWindowSupport.h"
#include "PageSupport.h"
#include "XvfbServer.h"

#include "CDisplayWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CItemProcessbarDelegate.h"
#include "CModelManager.h"
#include "CPlaybackRecordBase.h"
#include "CPlaybackRecordList.h"
#include "CPlaybackRecordTime.h"
#include "CPlaybackToolBtnPanel.h"
#include "CPlaybackWidget.h"
#include "CTimeAxle.h"
#include "CTimePanel.h"
#include "CTimePanelItem.h"
#include "PlaybackTypes.h"
#include "Skin.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QPainter>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <cstring>
#include <dlfcn.h>

using namespace mainwindow_test;
using namespace playbackpage_test;

namespace {

// Builds one record for the tests. The defaults describe a device record with a size, the kind
// that gets both Download and Time Download in the list, so a test names only the fields it cares
// about.
Kessa_RecordInfo record(long device, int channel, const QDateTime& begin, const QDateTime& end, int type = 3,
                        int source = 1, const char* path = "/idea0/a.h264", int size = 100)
{
    Kessa_RecordInfo r;
    // Zeroing first leaves every field that is not set below at 0 and the rest of FilePath empty,
    // so records can be compared field by field without stray stack bytes.
    std::memset(&r, 0, sizeof r);
    r.DeviceID = int32_t(device);
    r.Channel = channel;
    r.Source = source;
    r.RecordType = type;
    r.FileSize = size;
    // Times travel as whole seconds since the epoch. at() makes local times, so the numbers depend
    // on the time zone of the machine; expectations must go through the same conversion and not
    // use fixed numbers.
    r.BeginTime = begin.toSecsSinceEpoch();
    r.EndTime = end.toSecsSinceEpoch();
    // snprintf cuts a path that is too long for the field and still ends it with a zero, so
    // FilePath can always be read as a C string.
    std::snprintf(r.FilePath, sizeof r.FilePath, "%s", path);
    return r;
}

// All cases share one fixed day, so none depends on the clock. The day offset is how a time after
// midnight is made: at(0, 40, 0, 1) is 00:40 on 2 May. An hour of 24 would give an invalid QTime.
QDateTime at(int h, int m = 0, int s = 0, int dayOffset = 0)
{
    return QDateTime(QDate(2026, 5, 1).addDays(dayOffset), QTime(h, m, s));
}

// Sends a vertical wheel step straight to the widget. sendEvent returns only after the event was
// handled, so a caller can check the new span on the next line. One notch is 120; the sign gives
// the direction.
void wheel(QWidget* w, int delta)
{
    QWheelEvent e(QPointF(50, 10), w->mapToGlobal(QPointF(50, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot with the suffix _data first to fill
// its table, whose rows then each run the test once. Every test builds its own widgets and drives
// them by their slots, by events or by writing model roles, then reads signals, roles and texts
// back. Only the core and the application folder set up in initTestCase are shared. Q_OBJECT in a
// .cpp file is why the moc output is included at the end.
class PlaybackTablesTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. What is prepared here lives through all tests until
    // cleanupTestCase, so a test must not count on a fresh core, only on fresh widgets.
    void initTestCase()
    {
        prepareApplicationFolder();
        FancyMessageBox::Instance();
        CGlobalLogic::Instance(0);
    }
    void cleanupTestCase()
    {
        window_pages::closeClient();
    }

    // Each label's tick maps to anchor + k steps, before and after drags and
    // at every zoom level; xOfTime(timeAt(x)) stays within a pixel.
    void axleInverse_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("zoomIns");
        QTest::addColumn<int>("drag");
        // Two widths, five zoom levels and four drags make 40 rows. Zoom stops at 4 because that
        // is the narrowest span, as zoomLadder shows; a fifth step in would break the halving
        // checked below.
        for (int width : {1000, 1237})
            for (int zoom = 0; zoom <= 4; ++zoom)
                for (int drag : {0, 37, -113, 251})
                    QTest::addRow("w%d zoom%d drag%d", width, zoom, drag) << width << zoom << drag;
    }
    void axleInverse()
    {
        QFETCH(int, width);
        QFETCH(int, zoomIns);
        QFETCH(int, drag);
        CTimeAxle axle;
        // The size is set before anything is read, because the mapping between pixels and time
        // depends on the width.
        axle.resize(width, 40);
        axle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&axle));
        for (int i = 0; i < zoomIns; ++i)
            axle.zoomIn();
        // Each zoom halves both span and step, so there are 12 steps to a span at every level. At
        // zoom 3 the span is 86400 / 8 = 10800 s and the step 7200 / 8 = 900 s.
        QCOMPARE(axle.span(), 86400.0 / (1 << zoomIns));
        QCOMPARE(axle.tickStep(), 7200.0 / (1 << zoomIns));
        // The drag comes after the zooms on purpose: a zoom rescales the drag offset, so dragging
        // first would leave an offset other than the one compared on the next line.
        axle.drag(drag);
        QCOMPARE(axle.dragOffset(), drag);
        // Seventeen ticks cover 16 steps, more than the 12 of one span, so ticks outside the shown
        // span are checked too.
        for (int k = -8; k <= 8; ++k) {
            // The smallest step is 7200 / 16 = 450 s, still a whole number, so the cast to qint64
            // loses nothing at any zoom level.
            const QDateTime expected = axle.anchorTime().addSecs(qint64(k * axle.tickStep()));
            // A tick must give its exact time. At the widest span a pixel of a 1000 pixel axis
            // stands for about 86 s, so a plain pixel-to-time conversion of a rounded tick
            // position would miss the label by many seconds.
            QCOMPARE(axle.timeAt(axle.tickX(k)), expected);
            QCOMPARE(axle.xOfTime(expected), axle.tickX(k));
        }
        // The range starts and ends 50 pixels outside the widget, so the mapping must carry on
        // past both edges and not clamp to them.
        for (int x = -50; x < width + 50; x += 7)
            QVERIFY2(qAbs(axle.xOfTime(axle.timeAt(x)) - x) <= 1, qPrintable(QString::number(x)));
        // Dragging to the right brings earlier times to the centre.
        const QDateTime centre = axle.centreTime();
        // Drags add up. In the rows with 251 an offset replaced by 10 would move the centre to a
        // later time and fail the check below.
        axle.drag(10);
        QVERIFY(axle.centreTime() < centre);
    }

    // Zoom ladder by the wheel: forward zooms out, backward in; the ends hold.
    void zoomLadder()
    {
        CTimePanel panel;
        panel.resize(1200, 200);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        CTimeAxle* axle = panel.axle();
        // The axle starts at its widest span, so the first step out must leave the full day
        // unchanged.
        wheel(axle, 120);
        QCOMPARE(axle->span(), 86400.0);
        // Each step in halves the day: 86400, 43200, 21600, 10800, 5400. The last value stands
        // twice because a fifth step must stay at 5400.
        const double spans[] = {43200, 21600, 10800, 5400, 5400};
        for (double span : spans) {
            wheel(axle, -120);
            QCOMPARE(axle->span(), span);
        }
        // Forty pixels at a span of 5400 s cover the same time as 20 pixels at 10800 s. The zoom
        // has to halve the offset, or the time in the centre would jump.
        axle->drag(40);
        wheel(axle, 120);
        QCOMPARE(axle->span(), 10800.0);
        QCOMPARE(axle->dragOffset(), 20);
        // A hidden, narrow axle divides by nothing.
        CTimeAxle narrow;
        // Even with a size of 0 the axis width has a floor of 1, which keeps the seconds per pixel
        // finite and the time valid.
        narrow.resize(0, 0);
        QVERIFY(narrow.axisWidth() >= 1);
        QVERIFY(narrow.timeAt(5).isValid());
    }

    // A click (under 5 pixels of movement) on a row asks for that time; a
    // drag moves the scale instead; the axle never asks.
    void clickAgainstDrag_data()
    {
        // The moves are in pixels to the right. The 4 and 5 pixel rows stand on both sides of the
        // limit, so a change from "under 5" to "up to 5" is caught.
        QTest::addColumn<bool>("onRow");
        QTest::addColumn<int>("moved");
        QTest::addColumn<bool>("emits");
        QTest::newRow("row still") << true << 0 << true;
        QTest::newRow("row 4 px") << true << 4 << true;
        QTest::newRow("row 5 px") << true << 5 << false;
        QTest::newRow("row 30 px") << true << 30 << false;
        QTest::newRow("axle still") << false << 0 << false;
        QTest::newRow("axle 30 px") << false << 30 << false;
    }
    void clickAgainstDrag()
    {
        QFETCH(bool, onRow);
        QFETCH(int, moved);
        QFETCH(bool, emits);
        CTimePanel panel;
        panel.resize(1200, 200);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The rows must have their final geometry before the press, or the point (400, 10) could
        // be measured against a stale size.
        layoutNow();
        // The two branches are pointers to different classes. Casting one to QWidget* lets the
        // other convert to it; without the cast the conditional would not compile.
        QWidget* target = onRow ? static_cast<QWidget*>(panel.row(1)) : panel.axle();
        // The spy watches the panel and not the row, so it proves that the row's click is passed
        // on with its row number.
        QSignalSpy times(&panel, &CTimePanel::currentTimeChanged);
        // The offset is compared as a difference, so the test holds whatever offset the panel
        // starts with.
        const int before = panel.axle()->dragOffset();
        const QPoint start(400, 10);
        QTest::mousePress(target, Qt::LeftButton, {}, start);
        // The mouse moves one pixel per event. The limit therefore has to be measured from the
        // press position: a check of single steps would take a 30 pixel drag for a click.
        for (int dx = 1; dx <= moved; ++dx)
            QTest::mouseMove(target, start + QPoint(dx, 0));
        QTest::mouseRelease(target, Qt::LeftButton, {}, start + QPoint(moved, 0));
        QCOMPARE(times.count(), emits ? 1 : 0);
        // The scale follows the mouse from the first pixel on, also below the click limit: the 4
        // pixel row both shifts the axle by 4 and asks for a time.
        QCOMPARE(panel.axle()->dragOffset() - before, moved);
        if (emits) {
            // The first argument is the index of the row that was clicked, the second the time.
            // The time is turned back into a pixel on the shifted scale, so for the 4 pixel move
            // 404 is expected, with one pixel allowed for rounding.
            QCOMPARE(times[0][0].toInt(), 1);
            // The time asked is the one drawn under the mouse on that row.
            QVERIFY(qAbs(panel.row(1)->xOfTime(times[0][1].toDateTime()) - (start.x() + moved)) <= 1);
        }
    }

    // Time rows: a row per channel (answers interleave), 16 at most, the
    // midnight cut, a same-second record replacing the first.
    void timeRows()
    {
        CPlaybackRecordTime panel(256);
        panel.resize(1200, 400);
        panel.show();
        // Channels 0 to 16 are one more than there are rows, so channel 16 gets none. The starts
        // repeat every five channels: 01:00 for channels 0, 5, 10 and 15, up to 05:00 for channel
        // 4.
        for (int ch = 0; ch < 17; ++ch)
            panel.onRecordSearched(900, ch, record(900, ch, at(1 + ch % 5), at(2 + ch % 5)), 0);
        panel.onRecordSearched(900, 2, record(900, 2, at(20), at(21)), 0);       // interleaved: back to row 2
        panel.onRecordSearched(900, 0, record(900, 0, at(23, 30), at(0, 40, 0, 1)), 0);  // across midnight
        // Channel 1 already has a record starting at 1 + 1 = 02:00. The new one has the same start
        // but another path and end, so it is possible to tell which of the two was kept.
        panel.onRecordSearched(900, 1, record(900, 1, at(2), at(2, 30), 2, 1, "/idea0/b.h264"), 0);  // same second
        panel.onRecordSearched(900, 3, Kessa_RecordInfo{}, -1);                   // a failed query adds nothing
        // The last row is an index and not a count: 15 means that 16 rows are in use.
        QCOMPARE(panel.lastRow(), 15);
        QCOMPARE(panel.timePanel()->rowCount(), 16);
        // Row and channel numbers agree only because the channels first arrived in the order 0, 1,
        // 2 and so on. Rows are handed out by first arrival.
        for (int row = 0; row < 16; ++row)
            for (const Kessa_RecordInfo& r : panel.rowRecords(row))
                QCOMPARE(r.Channel, row);
        QCOMPARE(panel.rowRecords(2).size(), 2);
        // Row 0 holds 01:00 to 02:00 and the record from 23:30. Only the drawn end is checked
        // here: it stops at 23:59:59 of the searched day instead of 00:40 of the next.
        const QList<TimeSegment> zero = panel.timePanel()->row(0)->segments();
        QCOMPARE(zero.size(), 2);
        QCOMPARE(zero[1].end, at(23, 59, 59));
        // Records and drawn segments differ here. The second record replaces the first in the
        // row's records, leaving one, while the drawing keeps both segments.
        QCOMPARE(panel.rowRecords(1).size(), 1);
        QCOMPARE(QByteArray(panel.rowRecords(1)[0].FilePath), QByteArray("/idea0/b.h264"));
        QCOMPARE(panel.timePanel()->row(1)->segments().size(), 2);
        QCOMPARE(panel.timePanel()->axle()->anchorTime().date(), at(0).date());
        QCOMPARE(panel.timePanel()->row(5)->currentTime(), at(1));  // the earliest start so far
        // Channels count from 0 inside and from 1 in the text, so channel 3 ends in "-4", and
        // channel 7 below in "-8".
        QVERIFY(panel.timePanel()->rowText(3).endsWith(QStringLiteral("-4")));
        // Shown after a play from the list: the whole span, one row replaced.
        panel.onPlayRecordsDirect(3, {record(901, 7, at(23, 30), at(0, 40, 0, 1))});
        // A direct play drops what the row drew before and is not cut at midnight, so the one
        // segment left runs on to 00:40 of the next day.
        QCOMPARE(panel.timePanel()->row(3)->segments().size(), 1);
        QCOMPARE(panel.timePanel()->row(3)->segments()[0].end, at(0, 40, 0, 1));
        QVERIFY(panel.timePanel()->rowText(3).endsWith(QStringLiteral("-8")));
        // A direct play into an existing row takes no new row, so the last row stays as the search
        // left it.
        QCOMPARE(panel.lastRow(), 15);
        panel.onClearRecordList();
        // After a clear -1 stands for "no row", so the next search hands out rows from 0 again, as
        // emptyRowToast relies on.
        QCOMPARE(panel.lastRow(), -1);
        QVERIFY(panel.rowRecords(0).isEmpty());
        QVERIFY(panel.timePanel()->row(0)->segments().isEmpty());
    }

    // Play from a moment and play a row, with and without Sync Play.
    void seekAndPlayBySync_data()
    {
        // The values 0 and 2 match Qt::Unchecked and Qt::Checked, the numbers a check box reports,
        // which is why the column is an int and not a bool.
        QTest::addColumn<int>("sync");
        QTest::addColumn<int>("row");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QList<int>>("rows");  // rows played, in order
        // How many records each play hands over. In the first row 09:15 falls into 09-10 of row 0,
        // so that record and the later 11-12 are passed and 08-09 is left out: 2.
        QTest::addColumn<QList<int>>("sizes");
        // Row 0: 08-09, 09-10, 11-12; row 1: 09:30-10:30; row 2: 11-12.
        QTest::newRow("one row, inside") << 0 << 0 << at(9, 15) << QList<int>{0} << QList<int>{2};
        // Row 2 starts at 11:00. A moment before a row's first record plays nothing; it does not
        // jump ahead to that record.
        QTest::newRow("one row, before first") << 0 << 2 << at(10) << QList<int>{} << QList<int>{};
        QTest::newRow("one row, after last") << 0 << 1 << at(11) << QList<int>{} << QList<int>{};
        QTest::newRow("one row, outside rows") << 0 << 5 << at(10) << QList<int>{} << QList<int>{};
        // Row 0 hands over one record, although 09-10 ends in that very second and 11-12 is still
        // to come. Row 1 is inside 09:30-10:30, and row 2, starting at 11:00, stays out.
        QTest::newRow("sync at 10:00") << 2 << 1 << at(10) << QList<int>{0, 1} << QList<int>{1, 1};
        // Row 1 ended at 10:30 and is skipped, while rows 0 and 2 both hold 11:30. With Sync Play
        // the rows are chosen by the moment and not by the row that was clicked.
        QTest::newRow("sync at 11:30") << 2 << 0 << at(11, 30) << QList<int>{0, 2} << QList<int>{1, 1};
    }
    void seekAndPlayBySync()
    {
        QFETCH(int, sync);
        QFETCH(int, row);
        QFETCH(QDateTime, moment);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, sizes);
        CPlaybackRecordTime panel(256);
        // Row 0's records arrive between those of the other channels, so the later ones must find
        // their way back to the row the first one opened.
        panel.onRecordSearched(900, 0, record(900, 0, at(8), at(9)), 0);
        panel.onRecordSearched(900, 1, record(900, 1, at(9, 30), at(10, 30)), 0);
        panel.onRecordSearched(900, 0, record(900, 0, at(9), at(10)), 0);
        panel.onRecordSearched(900, 2, record(900, 2, at(11), at(12)), 0);
        panel.onRecordSearched(900, 0, record(900, 0, at(11), at(12)), 0);
        panel.onSynPlayStateChanged(sync);
        // The spy starts after the searches and the sync change, so it counts only what the seek
        // causes.
        QSignalSpy plays(&panel, &CPlaybackRecordTime::playRecords);
        panel.onSeekTime(row, moment);
        // QCOMPARE leaves the test on a mismatch, so the loop below cannot index past the recorded
        // signals.
        QCOMPARE(plays.count(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(plays[i][0].toInt(), rows[i]);
            QCOMPARE(plays[i][1].value<QList<Kessa_RecordInfo>>().size(), sizes[i]);
            // The play carries the moment itself and not the start of a record, so the receiver
            // knows where inside the first record to begin.
            QCOMPARE(plays[i][2].toDateTime(), moment);
        }
        // Play from the beginning: one row or every row with records.
        plays.clear();
        // Empties the toast here so that the check at the end of the test speaks only about the
        // plays from a row.
        clearToast();
        panel.onPlayRecord(1);
        // With Sync Play all three rows that have records play, whichever row was asked for;
        // without it only row 1 does.
        QCOMPARE(plays.count(), sync ? 3 : 1);
        // A null time means "from the start of the first record", which sets this play apart from
        // a seek to a moment.
        QVERIFY(plays[0][2].toDateTime().isNull());
        plays.clear();
        // Row 5 has no records. Alone it plays nothing, but with Sync Play the row number does not
        // matter and the three filled rows play.
        panel.onPlayRecord(5);
        QCOMPARE(plays.count(), sync ? 3 : 0);
        // Sync Play goes off first, so the play below concerns row 3 alone.
        panel.onSynPlayStateChanged(0);
        // The search used rows 0 to 2, so this fills a row behind the last one. Playing it must
        // raise no message.
        panel.onPlayRecordsDirect(3, {record(900, 0, at(8), at(9))});  // row 3 exists beyond the last row
        panel.onPlayRecord(3);
        QCOMPARE(toast(), QString());
    }

    void emptyRowToast()
    {
        CPlaybackRecordTime panel(256);
        panel.onRecordSearched(900, 0, record(900, 0, at(8), at(9)), 0);
        panel.onRecordSearched(900, 1, record(900, 1, at(8), at(9)), 0);
        // An empty list is a valid argument for a direct play and must be taken without harm.
        panel.onPlayRecordsDirect(1, {});
        // Row 1 empties only through a clear of its map: simulate by a new search with one channel.
        panel.onClearRecordList();
        panel.onRecordSearched(900, 0, record(900, 0, at(8), at(9)), 0);
        // This answer is filled in like a good one; only the result code of -1 marks it as failed.
        panel.onRecordSearched(900, 1, record(900, 1, at(8), at(9)), -1);
        clearToast();
        QSignalSpy plays(&panel, &CPlaybackRecordTime::playRecords);
        panel.onPlayRecord(0);
        // Row 0 was filled again after the clear, so it plays exactly once and without a toast.
        QCOMPARE(plays.count(), 1);
        QCOMPARE(toast(), QString());
    }

    // The list's size and length texts.
    void listTexts_data()
    {
        // The value is in KB when the size flag is set and in seconds otherwise, so one table
        // serves both text functions.
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("size");
        QTest::addColumn<QString>("text");
        // A size of 0 gives an empty text and not "0KB".
        QTest::newRow("0 KB") << qint64(0) << true << QString();
        QTest::newRow("1024 KB") << qint64(1024) << true << QStringLiteral("1024KB");
        // The unit changes only above 1024, not at it: 1024 stays in KB, while 1025 / 1024 = 1.001
        // is shown as 1.0MB. The step from MB to GB at 1048576 follows the same rule.
        QTest::newRow("1025 KB") << qint64(1025) << true << QStringLiteral("1.0MB");
        QTest::newRow("1048576 KB") << qint64(1048576) << true << QStringLiteral("1024.0MB");
        QTest::newRow("1048577 KB") << qint64(1048577) << true << QStringLiteral("1.0GB");
        QTest::newRow("59 s") << qint64(59) << false << QStringLiteral("59Seconds");
        QTest::newRow("60 s") << qint64(60) << false << QStringLiteral("1Minutes");
        // Parts of a minute are dropped and not rounded: 3599 s are 59 minutes and 59 s, shown as
        // 59.
        QTest::newRow("3599 s") << qint64(3599) << false << QStringLiteral("59Minutes");
        // 3725 s are 1 hour, 2 minutes and 5 s. From an hour on, the text has hours and minutes
        // and leaves the seconds out.
        QTest::newRow("3725 s") << qint64(3725) << false << QStringLiteral("1Hours2Minutes");
    }
    void listTexts()
    {
        QFETCH(qint64, value);
        QFETCH(bool, size);
        QFETCH(QString, text);
        QCOMPARE(size ? PlaybackTypes::sizeText(value) : PlaybackTypes::lengthText(value), text);
    }

    // Buttons by record: a device record gets Download (and Time Download
    // when it has a size); a local one Go to File unless it is of type 2.
    void listButtons_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        // An empty tip stands for "no button at all", as the last row expects.
        QTest::addColumn<QString>("fileTip");
        QTest::addColumn<bool>("timeButton");
        QTest::newRow("device") << 1 << 3 << 100 << QStringLiteral("Download") << true;
        QTest::newRow("device, size 0") << 1 << 3 << 0 << QStringLiteral("Download") << false;
        QTest::newRow("local") << 0 << 4 << 100 << QStringLiteral("Go to File") << false;
        QTest::newRow("local motion") << 0 << 2 << 100 << QString() << false;
    }
    void listButtons()
    {
        QFETCH(int, source);
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QString, fileTip);
        QFETCH(bool, timeButton);
        CPlaybackRecordList list(256);
        // The list's source number runs opposite to the record's Source field: device records have
        // Source 1 but are announced with 0. It is set before the record arrives, in the order a
        // search would use.
        list.onGetRecordSource(source ? 0 : 1);
        list.onRecordSearched(900, 0, record(900, 0, at(8), at(9, 0, 5), type, source, "/x/y.h264", size), 0);
        QCOMPARE(list.model()->rowCount(), 1);
        QAbstractButton* file = list.fileButtons()->button(0);
        // The button group uses the row number as id and returns null for a row without a button,
        // so the tool tip may only be read behind this test.
        QCOMPARE(file ? file->toolTip() : QString(), fileTip);
        QCOMPARE(list.timeButtons()->button(0) != nullptr, timeButton);
        // The record lasts 3605 s, shown as 1 hour and 0 minutes with the 5 s dropped. Length and
        // size share the cell; with size 0 the text ends in the blank between them.
        QCOMPARE(list.model()->item(0, 5)->text(), QStringLiteral("1Hours0Minutes ") + PlaybackTypes::sizeText(size));
        QCOMPARE(list.model()->item(0, 3)->text(), QStringLiteral("2026-05-01,08:00:00"));
        // Reads the record back from the row, which shows that source, type and path survive being
        // stored in the list.
        const Kessa_RecordInfo back = list.rowRecord(0);
        QCOMPARE(back.Source, source);
        QCOMPARE(back.RecordType, type);
        QCOMPARE(QByteArray(back.FilePath), QByteArray("/x/y.h264"));
    }

    // A long answer taken in one go: once laid out, each row's operation
    // widget is what a click in that row's last cell reaches, at the top and
    // after scrolling to the end.
    void listPlacesRowWidgets()
    {
        CPlaybackRecordList list(256);
        // At a height of 240 only a few of the 300 rows fit, so the last ones are reached only by
        // scrolling.
        list.resize(1000, 240);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const int count = 300;
        for (int i = 0; i < count; ++i)
            list.onRecordSearched(900, i % 16,
                                  record(900, i % 16, at(0).addSecs(i * 60), at(0).addSecs(i * 60 + 59)), 0);
        QCOMPARE(list.model()->rowCount(), count);
        QTableView* view = list.view();
        // indexWidget tells which widget belongs to the cell, childAt which one really lies at its
        // centre. A widget left at an old position fails here, because the hit is then null or
        // belongs to another row. A hit on a button inside the row's widget counts too.
        auto placed = [&](int row) {
            const QModelIndex cell = list.model()->index(row, CPlaybackRecordList::ColOperation);
            QWidget* own = view->indexWidget(cell);
            QWidget* hit = view->viewport()->childAt(view->visualRect(cell).center());
            return own && hit && (hit == own || own->isAncestorOf(hit));
        };
        // The widgets are placed while events are handled, not at once when rows are added. The
        // macro keeps the event loop running and tries again for up to 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(placed(0) && placed(3), 5000);
        view->scrollToBottom();
        QTRY_VERIFY_WITH_TIMEOUT(placed(count - 1) && placed(count - 4), 5000);
    }

    // Failed results: -25, -1 and another code; no row.
    void searchFailures()
    {
        CPlaybackRecordList list(256);
        // Two codes have texts of their own; any text for -4 comes from the general error texts.
        // Channel 2 is shown as 3 because the message counts from 1.
        const struct {
            int code;
            QString text;
        } cases[] = {{-25, QStringLiteral("Function does not support")},
                     {-1, QStringLiteral("channel:3no record file")},
                     {-4, QStringLiteral("Timeout")}};
        for (const auto& c : cases) {
            // Clearing before each case keeps the toast of the case before from passing as the new
            // one.
            clearToast();
            list.onRecordSearched(987654, 2, Kessa_RecordInfo{}, c.code);
            QCOMPARE(toast(), c.text);
        }
        QCOMPARE(list.model()->rowCount(), 0);
    }

    // The by-file state machine, driven by the facade's events.
    void byFileStates()
    {
        CPlaybackRecordList list(256);
        list.onRecordSearched(900, 0, record(900, 0, at(8), at(9), 3, 1, "/f/one.h264"), 0);
        list.onRecordSearched(900, 1, record(900, 1, at(8), at(9), 3, 1, "/f/two.h264"), 0);
        // In this test RoleFileState is 1 while a download runs, -1 after a stop or a refusal and
        // 0 after the end. An untouched row reads 0 as well, so 0 alone does not tell a finished
        // file from one never started.
        QStandardItem* one = list.model()->item(0, 0);
        // Progress while not running stores handle and path only.
        list.onUpdateDownloadFilesPos(900, 0, 17, "/f/one.h264", "/d/one.h264", 300);
        QCOMPARE(one->data(CPlaybackRecordList::RoleHandle).toInt(), 17);
        QCOMPARE(one->data(CPlaybackRecordList::RoleLocalPath).toString(), QStringLiteral("/d/one.h264"));
        QCOMPARE(one->data(CPlaybackRecordList::RoleProgress).toInt(), 0);
        // Another device or channel with the same path is another row.
        one->setData(1, CPlaybackRecordList::RoleFileState);
        // The path fits row 0 but channel 5 does not. Device, channel and path must all agree
        // before a row is touched.
        list.onUpdateDownloadFilesPos(900, 5, 17, "/f/one.h264", "/d/one.h264", 300);
        QCOMPARE(one->data(CPlaybackRecordList::RoleProgress).toInt(), 0);
        list.onUpdateDownloadFilesPos(900, 0, 17, "/f/one.h264", "/d/one.h264", 300);
        QCOMPARE(one->data(CPlaybackRecordList::RoleProgress).toInt(), 300);
        // The same progress is also written to the length column under Qt::UserRole, which is
        // where the delegate reads the value for its bar.
        QCOMPARE(list.model()->item(0, 5)->data(Qt::UserRole).toInt(), 300);
        // The slot answers through its reference argument. It has to write false as well as true:
        // the second call below passes in a variable that is still true.
        bool busy = false;
        list.onIsDownloading(busy);
        QVERIFY(busy);
        // -2 while running: back to Download, progress 0.
        list.onUpdateDownloadFileState(900, 0, QStringLiteral("/f/one.h264"), -2);
        QCOMPARE(one->data(CPlaybackRecordList::RoleFileState).toInt(), -1);
        QCOMPARE(one->data(CPlaybackRecordList::RoleProgress).toInt(), 0);
        QCOMPARE(list.fileButtons()->button(0)->toolTip(), QStringLiteral("Download"));
        list.onIsDownloading(busy);
        QVERIFY(!busy);
        // -1: refused, with its toast.
        one->setData(1, CPlaybackRecordList::RoleFileState);
        clearToast();
        list.onUpdateDownloadFileState(900, 0, QStringLiteral("/f/one.h264"), -1);
        QCOMPARE(toast(), QStringLiteral("The current channel is being downloaded, please waiting!"));
        QCOMPARE(one->data(CPlaybackRecordList::RoleFileState).toInt(), -1);
        // To the end: Go to File; the closing -2 keeps it.
        one->setData(1, CPlaybackRecordList::RoleFileState);
        // The value 1000 ends the download: it leaves the running state and turns the row's button
        // into Go to File.
        list.onUpdateDownloadFilesPos(900, 0, 18, "/f/one.h264", "/d/one.h264", 1000);
        QCOMPARE(one->data(CPlaybackRecordList::RoleFileState).toInt(), 0);
        QCOMPARE(list.fileButtons()->button(0)->toolTip(), QStringLiteral("Go to File"));
        // The -2 that closes a finished download looks just like a stop. Only the state, no longer
        // 1, tells them apart, so the progress of 1000 must survive.
        list.onUpdateDownloadFileState(900, 0, QStringLiteral("/f/one.h264"), -2);
        QCOMPARE(one->data(CPlaybackRecordList::RoleProgress).toInt(), 1000);
        QCOMPARE(list.fileButtons()->button(0)->toolTip(), QStringLiteral("Go to File"));
        // An event for no row changes nothing.
        list.onUpdateDownloadFileState(900, 0, QStringLiteral("/f/none.h264"), -2);
        QCOMPARE(list.model()->item(1, 0)->data(CPlaybackRecordList::RoleFileState).toInt(), 0);
    }

    // The by-time state machine and the icon steps.
    void byTimeStates()
    {
        CPlaybackRecordList list(256);
        list.onRecordSearched(900, 0, record(900, 0, at(8), at(9), 3, 1, "/f/one.h264"), 0);
        QStandardItem* one = list.model()->item(0, 0);
        // The by-time states have other numbers than the by-file ones: 0 is idle, 1 running and 2
        // finished. Either kind of download makes the list report busy.
        one->setData(1, CPlaybackRecordList::RoleTimeState);
        bool busy = false;
        list.onIsDownloading(busy);
        QVERIFY(busy);
        // A position of 0 is a normal first report and must not end the running state.
        list.onDownloadByTimePosChanged(900, 0, 3, QStringLiteral("/d/one_part.h264"), QStringLiteral("/f/one.h264"), 0);
        QCOMPARE(one->data(CPlaybackRecordList::RoleTimeState).toInt(), 1);
        list.onDownloadByTimePosChanged(900, 0, 3, QStringLiteral("/d/one_part.h264"), QStringLiteral("/f/one.h264"),
                                        1000);
        QCOMPARE(one->data(CPlaybackRecordList::RoleTimeState).toInt(), 2);
        QCOMPARE(one->data(CPlaybackRecordList::RoleTimeLocalName).toString(), QStringLiteral("/d/one_part.h264"));
        // A state event after the end changes nothing.
        list.onDownloadByTimeState(900, 0, QStringLiteral("/f/one.h264"), -1);
        QCOMPARE(one->data(CPlaybackRecordList::RoleTimeState).toInt(), 2);
        // The texts in the other order name the same row.
        one->setData(1, CPlaybackRecordList::RoleTimeState);
        // Both texts are compared with the row's path. The one that matches finds the row, and the
        // other is kept as the local name.
        list.onDownloadByTimePosChanged(900, 0, 3, QStringLiteral("/f/one.h264"), QStringLiteral("/d/two.h264"), 1000);
        QCOMPARE(one->data(CPlaybackRecordList::RoleTimeLocalName).toString(), QStringLiteral("/d/two.h264"));
        // -1 resets with its toast; -2 only frees.
        one->setData(1, CPlaybackRecordList::RoleTimeState);
        clearToast();
        list.onDownloadByTimeState(900, 0, QStringLiteral("/f/one.h264"), -1);
        QCOMPARE(one->data(CPlaybackRecordList::RoleTimeState).toInt(), 0);
        QCOMPARE(toast(), QStringLiteral("The current channel is being downloaded, please waiting!"));
        // After the refusal the button offers a new Time Download, so the user can try again.
        QCOMPARE(list.timeButtons()->button(0)->toolTip(), QStringLiteral("Time Download"));
        // Icon steps: 16 pictures over the chosen share of the record.
        QCOMPARE(CPlaybackRecordList::timeIconStep(1000, 120, 3600), 0);
        QCOMPARE(CPlaybackRecordList::timeIconStep(0, 3600, 3600), 1);
        // The pictures change every 1000 / 16 = 62.5: 62 * 16 / 1000 = 0.99 is still the first
        // picture, 63 * 16 / 1000 = 1.008 the second.
        QCOMPARE(CPlaybackRecordList::timeIconStep(62, 3600, 3600), 1);
        QCOMPARE(CPlaybackRecordList::timeIconStep(63, 3600, 3600), 2);
        QCOMPARE(CPlaybackRecordList::timeIconStep(999, 3600, 3600), 16);
        // The position counts over the whole record. With 120 s chosen out of 3600, half the
        // record lies far beyond the chosen part, so the step is held at 16.
        QCOMPARE(CPlaybackRecordList::timeIconStep(500, 120, 3600), 16);
        // Half of the record is chosen, so the position counts double: 100 * 2 * 16 / 1000 = 3.2,
        // which gives the fourth picture.
        QCOMPARE(CPlaybackRecordList::timeIconStep(100, 1800, 3600), 4);
    }

    // The 140 request bytes of a download by time.
    void downloadByTimeBytes()
    {
        // The four bytes of the device number all differ, so a shifted or swapped byte shows at
        // once. Channel 7 and type 4 differ for the same reason.
        Kessa_RecordInfo r = record(0x01020304, 7, at(8), at(9), 4, 1, "/idea0/2026-05-01/001/08.00.00-09.00.00.h264");
        const Kessa_DownloadByTimeInfo info = CPlaybackRecordList::downloadByTimeInfo(r, at(8, 10), at(8, 12));
        // The size is checked first, since all the reads below work on raw offsets up to byte 139.
        QCOMPARE(int(sizeof info), 140);
        const auto* b = reinterpret_cast<const unsigned char*>(&info);
        // memcpy reads the numbers without asking for alignment and without breaking the aliasing
        // rules, which a cast pointer would risk.
        auto word = [b](int o) { qint64 v = 0; std::memcpy(&v, b + o, 8); return v; };
        auto i32 = [b](int o) { int32_t v = 0; std::memcpy(&v, b + o, 4); return v; };
        QCOMPARE(i32(0), 0x01020304);
        QCOMPARE(i32(4), 7);
        QCOMPARE(i32(8), 4);
        // Bytes 12 to 15 lie between the type and the first 8-byte time and must be sent as 0, not
        // as leftover memory.
        QCOMPARE(i32(12), 0);
        // The times are the chosen 08:10 and 08:12 and not the record's own 08:00 and 09:00.
        QCOMPARE(word(16), at(8, 10).toSecsSinceEpoch());
        QCOMPARE(word(24), at(8, 12).toSecsSinceEpoch());
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(b + 32)), QByteArray(r.FilePath));
        // The path field runs from byte 32 to the end. Everything from the path's closing zero on
        // must be 0, so no old memory goes out with the request.
        for (int i = 32 + int(std::strlen(r.FilePath)); i < 140; ++i)
            QCOMPARE(int(b[i]), 0);
    }

    // The delegate painted into an image.
    void delegatePaint_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QString>("text");
        // The bar may fill the cell's 200 pixels less 5, that is 195.
        const int usable = 200 - 5;
        // -1000 draws a full bar in red and adds no percentage to the text.
        QTest::newRow("-1000") << -1000 << usable << qRgb(255, 0, 0) << QStringLiteral("x");
        // 195 * 0.005 = 0.98 is cut to 0 pixels, and below one percent the text stays bare.
        QTest::newRow("5") << 5 << 0 << qRgb(0, 255, 0) << QStringLiteral("x");
        // The width is cut and not rounded: 195 * 0.455 = 88.7 gives 88 pixels, and 455
        // thousandths are shown as 45%.
        QTest::newRow("455") << 455 << int(usable * 0.455) << qRgb(0, 255, 0) << QStringLiteral("x(45%)");
        QTest::newRow("1000") << 1000 << usable << qRgb(0, 255, 0) << QStringLiteral("x(100%)");
    }
    void delegatePaint()
    {
        QFETCH(int, value);
        QFETCH(int, barWidth);
        QFETCH(QRgb, colour);
        QFETCH(QString, text);
        QStandardItemModel model(1, 1);
        model.setItem(0, 0, new QStandardItem(QStringLiteral("x")));
        model.item(0, 0)->setData(value, Qt::UserRole);
        CItemProcessbarDelegate delegate;
        // This format has no transparency, so pixel() returns opaque values that compare equal to
        // qRgb(). The white ground cannot be mistaken for a red or green bar.
        QImage image(200, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // There is no view here to fill in the style option, so the cell rectangle and the font
        // are set by hand.
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.font = QApplication::font();
        delegate.paint(&painter, option, model.index(0, 0));
        // The painter has to be finished before the image's pixels are read.
        painter.end();
        // The bar from x 2; a pixel row clear of the text.
        int measured = 0;
        for (int x = 2; x < 200; ++x)
            if (image.pixel(x, 4) == colour)
                ++measured;
        QCOMPARE(measured, barWidth);
        QCOMPARE(CItemProcessbarDelegate::barText(QStringLiteral("x"), value), text);
        QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), QSize(200, 30));
    }

    // The download progress in the dark skin, as the list paints it: beside
    // the bar the text stands out from the dark cell, over the bright bar
    // it stands out from the bar (contrast of the text's strongest pixel
    // against the ground it stands on, at least 4.5:1).
    void progressTextStandsOutInTheSkin()
    {
        CPlaybackRecordList list(256);
        list.onRecordSearched(900, 0, record(900, 0, at(8), at(9), 3, 1, "/f/one.h264"), 0);
        list.onRecordSearched(900, 1, record(900, 1, at(8), at(9), 3, 1, "/f/two.h264"), 0);
        // At 100 the bar covers a tenth of the cell and text lies beside it; at 1000 it covers the
        // text. The two rows thus give both grounds from one screenshot.
        const struct {
            int row;
            int progress;
            bool overTheBar;
        } cases[] = {{0, 100, false}, {1, 1000, true}};
        for (const auto& c : cases) {
            // Without the running state the list would ignore the progress, as byFileStates shows,
            // and no bar would be drawn.
            list.model()->item(c.row, 0)->setData(1, CPlaybackRecordList::RoleFileState);
            const QString path = QString::fromLatin1(c.row == 0 ? "/f/one.h264" : "/f/two.h264");
            list.onUpdateDownloadFilesPos(900, c.row, 17 + c.row, path.toLatin1().constData(), "/d/x.h264",
                                          c.progress);
            QCOMPARE(list.model()->item(c.row, CPlaybackRecordList::ColLength)->data(Qt::UserRole).toInt(),
                     c.progress);
        }
        list.resize(1000, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        screenshot(&list, QStringLiteral("download_progress_dark_skin"));
        QTableView* view = list.view();
        // The viewport is grabbed and not the whole table, so the pixels of the image share the
        // coordinates that visualRect returns.
        const QImage shot = view->viewport()->grab().toImage();
        // Gives a colour's brightness from 0 for black to 1 for white. The channels are made
        // linear first, because stored colour values do not grow evenly with light.
        const auto luminance = [](QRgb p) {
            const auto channel = [](int v) {
                const double c = v / 255.0;
                return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(qRed(p)) + 0.7152 * channel(qGreen(p)) + 0.0722 * channel(qBlue(p));
        };
        // The lighter colour always goes on top, so the order of the arguments does not matter.
        // Equal colours give 1, black against white 1.05 / 0.05 = 21.
        const auto contrast = [&](QRgb a, QRgb b) {
            const double x = luminance(a), y = luminance(b);
            return (qMax(x, y) + 0.05) / (qMin(x, y) + 0.05);
        };
        for (const auto& c : cases) {
            const QRect cell = view->visualRect(list.model()->index(c.row, CPlaybackRecordList::ColLength));
            // The bar is cut to the cell, so no pixel of a neighbouring cell is counted.
            const QRect bar = CItemProcessbarDelegate::barRect(cell, c.progress) & cell;
            // The ground: the bar, or the cell's commonest colour beside it.
            const QRect area = (c.overTheBar ? bar : cell).adjusted(1, 1, -1, -1);
            QHash<QRgb, int> counts;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (c.overTheBar || !bar.contains(x, y))
                        ++counts[shot.pixel(x, y)];
            // The commonest colour is taken as the ground, since the strokes of the text cover
            // less area than what lies behind them.
            QRgb ground = 0;
            int most = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (it.value() > most) {
                    most = it.value();
                    ground = it.key();
                }
            // Over the bar the ground must be the bar's pure green. This also proves that the
            // right area was measured.
            if (c.overTheBar)
                QCOMPARE(ground, qRgb(0, 255, 0));
            // Smoothed letters have edge pixels blended with the ground, so the strongest pixel
            // and not the average stands for the text. The search starts at 1, the contrast of
            // equal colours.
            double best = 1;
            int textPixels = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (it.key() != ground) {
                    textPixels += it.value();
                    best = qMax(best, contrast(it.key(), ground));
                }
            // This check comes before the contrast, so a missing text is reported as such and not
            // as poor contrast.
            QVERIFY2(textPixels > 20, qPrintable(QStringLiteral("row %1: no text drawn").arg(c.row)));
            QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("row %1: the text's contrast against #%2 is %3:1")
                                                 .arg(c.row)
                                                 .arg(ground & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                                 .arg(best, 0, 'f', 2)));
        }
    }

    // The tool bar: splits, full screen and the restore, speed tool tips,
    // the mode choice.
    void toolBar()
    {
        CPlaybackToolBtnPanel bar;
        bar.resize(1200, 52);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy panes(&bar, &CPlaybackToolBtnPanel::changeWindowMode);
        QSignalSpy full(&bar, &CPlaybackToolBtnPanel::emitMaximizeWindow);
        // The bar starts on the second entry, and showing it must not by itself change the panes.
        QCOMPARE(bar.splitChoice()->currentIndex(), 1);
        QCOMPARE(panes.count(), 0);
        bar.splitChoice()->setFocus();
        // Keys are used because they go through the combo box as a user's choice would; setting
        // the index in code does not send the activated signal.
        QTest::keyClick(bar.splitChoice(), Qt::Key_Down);
        QCOMPARE(panes.takeFirst()[0].toInt(), 9);
        QTest::keyClick(bar.splitChoice(), Qt::Key_Down);
        QCOMPARE(panes.takeFirst()[0].toInt(), 16);
        // The entry after the 16 panes is no split but full screen, so it is reported by the other
        // signal.
        QTest::keyClick(bar.splitChoice(), Qt::Key_Down);
        QCOMPARE(full.count(), 1);
        // Leaving full screen puts the choice back on index 3, the 16 panes in use before it.
        bar.onSetWndModeNum();
        QCOMPARE(bar.splitChoice()->currentIndex(), 3);
        QTest::keyClick(bar.splitChoice(), Qt::Key_Up);
        QTest::keyClick(bar.splitChoice(), Qt::Key_Up);
        QTest::keyClick(bar.splitChoice(), Qt::Key_Up);
        // Three steps up from index 3 reach index 0, one pane. Only the last report counts; the
        // steps between leave theirs in the spy too.
        QCOMPARE(panes.last()[0].toInt(), 1);
        // 1024 is normal speed and each doubling or halving is one step: 8192 / 1024 = 8 and 128 /
        // 1024 = 1/8. A speed between the steps, such as 3000, leaves both tips plain.
        const struct {
            int speed;
            const char* slow;
            const char* fast;
        } speeds[] = {{1024, "Slow", "Fast"},       {2048, "Slow", "Fast X2"},    {4096, "Slow", "Fast X4"},
                      {8192, "Slow", "Fast X8"},    {512, "Slow X1/2", "Fast"},   {256, "Slow X1/4", "Fast"},
                      {128, "Slow X1/8", "Fast"},   {3000, "Slow", "Fast"}};
        for (const auto& s : speeds) {
            // Both slots get the same speed, and the bar is reused from case to case. Going from
            // 8192 to 512 must therefore also take the "X8" off the Fast tip.
            bar.onFastedSpeed(s.speed);
            bar.onSlowedSpeed(s.speed);
            QCOMPARE(bar.button(CPlaybackToolBtnPanel::Slow)->toolTip(), QLatin1String(s.slow));
            QCOMPARE(bar.button(CPlaybackToolBtnPanel::Fast)->toolTip(), QLatin1String(s.fast));
        }
        // The mode choice shows Sync Play in time mode only, keeping its state.
        QVERIFY(!bar.syncPlay()->isVisible());
        bar.modeChoice()->setFocus();
        QTest::keyClick(bar.modeChoice(), Qt::Key_Down);
        QVERIFY(bar.syncPlay()->isVisible());
        bar.syncPlay()->setChecked(true);
        QTest::keyClick(bar.modeChoice(), Qt::Key_Up);
        QVERIFY(!bar.syncPlay()->isVisible());
        QVERIFY(bar.syncPlay()->isChecked());
        // Play/Pause toggles itself; the report sets the look.
        QToolButton* play = bar.button(CPlaybackToolBtnPanel::Play);
        QVERIFY(play->isChecked());
        // A hidden or disabled button would swallow the click below, so this names the cause first
        // and reports the width.
        QVERIFY2(play->isVisible() && play->isEnabled(), qPrintable(QString::number(play->width())));
        click(play);
        QVERIFY(!play->isChecked());
        // The test emits the bar's own signal, which the bar itself listens to. False means "not
        // paused", so the button returns to its checked look and offers Pause.
        emit bar.emitChangedPausedStyle(false);
        QVERIFY(play->isChecked());
        QCOMPARE(play->toolTip(), QStringLiteral("Pause"));
        emit bar.emitChangedStopedStyle(false);
        QVERIFY(!bar.button(CPlaybackToolBtnPanel::Stop)->isEnabled());
        screenshot(&bar, QStringLiteral("tool_bar"));
    }

    // Position reports on the page: -1 of an inactive window closes it and
    // resets the controls; another window's report moves its cursor only;
    // in time mode the slider never moves. The base operations do nothing.
    void positionReports()
    {
        // The page's windows are numbered from 256, one per pane, so 257 is pane 1 and time row 1.
        // The first one is active at the start.
        CPlaybackWidget page(256);
        page.resize(1400, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.activeWindow(), 256);
        page.timeList()->onPlayRecordsDirect(1, {record(900, 0, at(8), at(9))});
        // The slider gets a value that no report uses, so any change by window 257 would show.
        page.slider()->setValue(300);
        page.onPlayTimeChanged(257, 400, long(at(8, 30).toSecsSinceEpoch()));
        QCOMPARE(page.slider()->value(), 300);
        QCOMPARE(page.timeList()->timePanel()->row(1)->currentTime(), at(8, 30));
        page.onPlayTimeChanged(256, 450, long(at(8, 31).toSecsSinceEpoch()));
        QCOMPARE(page.slider()->value(), 450);
        // Stop is disabled first, so finding it enabled below proves that the reset did it.
        emit page.toolBar()->emitChangedStopedStyle(false);
        page.onPlayTimeChanged(257, -1, 0);
        QCOMPARE(page.slider()->value(), 0);
        QVERIFY(page.toolBar()->button(CPlaybackToolBtnPanel::Stop)->isEnabled());
        QCOMPARE(page.toolBar()->button(CPlaybackToolBtnPanel::Play)->toolTip(), QStringLiteral("Play"));
        // Type 1 is the time mode and type 0 the file list.
        page.onToggleRecordPanelType(1);
        QVERIFY(!page.slider()->isVisible());
        page.onPlayTimeChanged(256, 700, long(at(8, 32).toSecsSinceEpoch()));
        // The slider still has the 0 from the reset: the report of 700 came from the active
        // window, but the time mode leaves the slider alone.
        QCOMPARE(page.slider()->value(), 0);
        // Switching while the record area is hidden: the next show brings the time panel.
        QVERIFY(!page.timeList()->isVisible());
        click(page.recordToggle());
        QVERIFY(page.timeList()->isVisible());
        QVERIFY(!page.fileList()->isVisible());
        // With the record area shown, the switch takes effect at once, and the slider comes back
        // with the file list.
        page.onToggleRecordPanelType(0);
        QVERIFY(page.fileList()->isVisible());
        QVERIFY(page.slider()->isVisible());
        // A release outside the slider seeks no further than its ends.
        QTest::mouseRelease(page.slider(), Qt::LeftButton, {}, QPoint(page.slider()->width() + 40, 5));
        QCOMPARE(page.slider()->value(), 1000);
        QTest::mouseRelease(page.slider(), Qt::LeftButton, {}, QPoint(-40, 5));
        QCOMPARE(page.slider()->value(), 0);
        // A start report of a window of ours marks that pane, else the active one.
        page.onStoped(false, 900, 2, 258);
        QCOMPARE(page.display()->paneChannelKey(2), int(2 << 24 | 900));
        // Window 0 is none of the page's own, so the start is marked on the active pane, which is
        // pane 0.
        page.onStoped(false, 900, 3, 0);
        QCOMPARE(page.display()->paneChannelKey(0), int(3 << 24 | 900));
        // True reports a stop, which sets the pane's key back to 0 whatever device and channel
        // come with it.
        page.onStoped(true, 0, 0, 258);
        QCOMPARE(page.display()->paneChannelKey(2), 0);
        page.onStoped(true, 0, 0, 256);
        // The base class is used directly, without a list or time panel on top, to show that its
        // operations can be called and leave the window base as it was.
        CPlaybackRecordBase base(256);
        base.onPlayOrPause(3);
        base.StopPlayback(259);
        base.onPlayRecord(3);
        base.onPlaybackFasted(3);
        base.onPlaybackSlowed(3);
        QCOMPARE(base.windowBase(), 256);
    }
};

int main(int argc, char** argv)
{
    // The test run's result becomes the exit status, which is how a test runner sees a failure.
    return window_pages::run<PlaybackTablesTest>(argc, argv);
}

#include "test_playback_tables.moc"
