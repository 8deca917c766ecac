// The playback page as an operator meets it: the real main window, the real
// core and the device simulator, on a 1920x1080 Xvfb of the test's own.
// Channels are ticked, dates typed, Search and the play buttons clicked;
// pictures are read back from the screen.
#include "MainWindowPageTest.h"
#include "MainWindowSupport.h"
#include "PageSupport.h"
#include "XvfbServer.h"

#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"
#include "CDisplayWidget.h"
#include "CDownloadByTimeDialog.h"
#include "CDownloadByTimeFinishedDialog.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CNorlaMainWidget.h"
#include "CItemProcessbarDelegate.h"
#include "CPlaybackRecordList.h"
#include "CPlaybackRecordTime.h"
#include "CPlaybackSearchDevice.h"
#include "CPlaybackSearchLocal.h"
#include "CPlaybackToolBtnPanel.h"
#include "CPlaybackWidget.h"
#include "CTimeAxle.h"
#include "CTimePanel.h"
#include "CTimePanelItem.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "DecodeCheck.h"
#include "DeviceTreeDefs.h"
#include "Fluvio.h"
#include "KessaClient.h"
#include "LivePaneMarks.h"
#include "QSubWidget.h"

#include "DevSim.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <dlfcn.h>
#include <fstream>
#include <iterator>

using namespace mainwindow_test;
using namespace playbackpage_test;

namespace {

const char* kRecorderName = "录像机";  // a CJK device name

QStringList g_shown;   // what "Go to File" would show
void takeShown(const QString& path) { g_shown << path; }

QString g_openFile;
QString answerOpenFile(QWidget*, const QString&, const QString&) { return g_openFile; }

QList<int> g_answers;  // answers to the next message boxes, by button index
QStringList g_questions;
void answerBox(CMessageBox* box)
{
    g_questions << box->textLabel()->text();
    const int answer = g_answers.isEmpty() ? 1 : g_answers.takeFirst();
    if (answer < box->customButtons().size())
        QTest::mouseClick(box->customButtons()[answer], Qt::LeftButton);
}

QImage grabArea(QWidget* w)
{
    const QPoint o = w->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, o.x(), o.y(), w->width(), w->height()).toImage();
}

int decodedPictures(const QString& path)
{
    std::ifstream in(path.toLocal8Bit().constData(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return 0;
    FLUVIO_HANDLE parser = Fluvio_Create(nullptr, uint32_t(bytes.size() + 1024));
    Fluvio_InputData(parser, bytes.data(), uint32_t(bytes.size()));
    DecodeCheck decoder(false);
    int pictures = 0;
    while (const FLUVIO_FRAME* f = Fluvio_GetFrame(parser))
        if (f->kind == FLUVIO_KIND_VIDEO && f->length > f->headerLength)
            pictures += decoder.feed(f->data + f->headerLength, f->length - f->headerLength);
    pictures += decoder.flush();
    Fluvio_Destroy(parser);
    return pictures;
}

// Watches a pane until it has shown `pictures` different pictures, each
// read back from the screen as it is drawn: false (and what was seen) when
// one does not carry the expected block code, or when the pictures stop.
bool wholePictures(CVideoWidget* pane, const live_marks::Mark& expected, QString* fault, int pictures = 40)
{
    QWidget* frame = pane->subWidget()->videoFrame();
    QImage last;
    int seen = 0;
    const bool done = live_marks::waitFor([&] {
        const QImage now = grabArea(frame);
        const live_marks::Mark m = live_marks::readMarkIn(now, now.rect());
        if (!(m == expected)) {
            *fault = QStringLiteral("picture %1 reads device %2 channel %3 stream %4")
                         .arg(seen).arg(m.device).arg(m.channel).arg(m.stream);
            now.save(kessa_test::outputFolder() + QStringLiteral("/broken_picture.png"));
            return true;
        }
        if (now != last)
            ++seen;
        last = now;
        return seen >= pictures;
    }, 30000, 5);
    if (!done)
        *fault = QStringLiteral("only %1 pictures shown").arg(seen);
    return done && seen >= pictures;
}

// Types a date-time into an editor with the keys: select all, then the text.
void typeDateTime(QDateTimeEdit* edit, const QDateTime& value)
{
    // Section by section: a chosen section is replaced by the digits typed.
    edit->setFocus();
    const QStringList parts = value.toString(QStringLiteral("yyyy MM dd hh mm ss")).split(QLatin1Char(' '));
    for (int i = 0; i < parts.size(); ++i) {
        edit->setCurrentSectionIndex(i);
        edit->setSelectedSection(edit->sectionAt(i));
        QTest::keyClicks(edit, parts[i]);
    }
    edit->interpretText();
}

} // namespace

class PlaybackPageTest : public QObject
{
    Q_OBJECT

private:
    CGlobalLogic* f = nullptr;
    std::unique_ptr<CNorlaMainWidget> window;
    int simRecorder = 0;
    long recorder = 0;  // 3 channels, 10-minute files
    long big = 0;       // 32 channels
    QTemporaryDir downloads;
    QString downloadFolder;

    CPlaybackWidget* page()
    {
        window->onSelectedFuction(7);
        auto* p = qobject_cast<CPlaybackWidget*>(CFuncWidgetManager::Instance()->getWidget(7));
        if (p && (!waitFor([p] { return p->isVisible(); }, 5000) || !kessa_test::pageInPlace(window.get())))
            return nullptr;
        return p;
    }
    CVideoWnd* panes(CPlaybackWidget* p) { return p->display()->videoWnd(); }
    bool playing(CPlaybackWidget* p, int pane) { return panes(p)->paneAt(pane)->isPlaying(); }

    void tick(CPlaybackWidget* p, bool local, long device, int channel)
    {
        CDeviceTreeWidget* tree = local ? p->localForm()->deviceTree() : p->deviceForm()->deviceTree();
        CDeviceTreeView* view = tree->tree()->view();
        view->expandAll();
        layoutNow();
        QStandardItem* item = CModelManager::Instance()->findChannelItem(ModelCheckTree, device, channel, NodeChannel);
        QVERIFY2(item, "channel row");
        view->scrollTo(item->index());
        layoutNow();
        const Qt::CheckState before = item->checkState();
        const QRect r = view->visualRect(item->index());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 25, r.center().y()));
        QVERIFY2(item->checkState() != before, "the click toggles the check box");
        QCOMPARE(item->checkState(), Qt::Checked);
    }
    void untickAll(CPlaybackWidget* p)
    {
        CModelManager* m = CModelManager::Instance();
        for (long device : {recorder, big})
            for (int ch = 0; ch < 32; ++ch)
                if (QStandardItem* item = m->findChannelItem(ModelCheckTree, device, ch, NodeChannel))
                    item->setCheckState(Qt::Unchecked);
        QCOMPARE(p->deviceForm()->deviceTree()->getCheckedChannels().size(), 0);
    }
    void setSpan(CPlaybackWidget* p, bool local, const QDateTime& begin, const QDateTime& end)
    {
        QDateTimeEdit* b = local ? p->localForm()->beginEdit() : p->deviceForm()->beginEdit();
        QDateTimeEdit* e = local ? p->localForm()->endEdit() : p->deviceForm()->endEdit();
        typeDateTime(b, begin);
        typeDateTime(e, end);
        QCOMPARE(b->dateTime(), begin);
        QCOMPARE(e->dateTime(), end);
    }
    void stopAll(CPlaybackWidget* p)
    {
        for (int i = 0; i < 16; ++i)
            f->stopPlayback(p->windowBase() + i);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int i = 0; i < 16; ++i)
                    if (playing(p, i))
                        return false;
                return true;
            }(),
            10000);
        panes(p)->SetActiveWnd(0);
        p->onActiveWnd(0);
    }
    // Clicks a pane's picture to make it the active one.
    void activate(CPlaybackWidget* p, int pane)
    {
        QWidget* w = panes(p)->paneAt(pane)->subWidget();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE(p->activeWindow(), p->windowBase() + pane);
    }
    int rowsOfChannel(CPlaybackWidget* p, int channel)
    {
        QStandardItemModel* m = p->fileList()->model();
        int n = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->item(r, 0)->data(CPlaybackRecordList::RoleChannel).toInt() == channel)
                ++n;
        return n;
    }
    int rowOf(CPlaybackWidget* p, int channel, int nth)
    {
        QStandardItemModel* m = p->fileList()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->item(r, 0)->data(CPlaybackRecordList::RoleChannel).toInt() == channel && nth-- == 0)
                return r;
        return -1;
    }
    // The nth row of a channel whose record is not a motion alarm (those
    // play as alarm records, without the busy check).
    int plainRowOf(CPlaybackWidget* p, int channel, int nth)
    {
        QStandardItemModel* m = p->fileList()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->item(r, 0)->data(CPlaybackRecordList::RoleChannel).toInt() == channel
                && m->item(r, 0)->data(CPlaybackRecordList::RoleType).toInt() != 2 && nth-- == 0)
                return r;
        return -1;
    }
    // Recent files of channels 0 and 1 in the list.
    void recentRows(CPlaybackWidget* p)
    {
        stopAll(p);
        p->searchTabs()->setCurrentIndex(0);
        untickAll(p);
        tick(p, false, recorder, 0);
        tick(p, false, recorder, 1);
        searchRecent(p);
        QTRY_VERIFY_WITH_TIMEOUT(rowsOfChannel(p, 0) > 2 && rowsOfChannel(p, 1) > 2, 30000);
    }
    // The span the device searches look at: today, or the last three hours
    // of yesterday while today is younger than half an hour (its first
    // ten-minute files are too few then); files: how many of a channel's
    // files have ended in it.
    struct Span {
        QDateTime begin, end;
        int files;
    };
    static Span recentSpan()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QDate today = now.date();
        const qint64 sinceMidnight = QDateTime(today, QTime(0, 0)).secsTo(now);
        if (sinceMidnight >= 1800)
            return {QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(23, 59, 59)), int(sinceMidnight / 600)};
        const QDate yesterday = today.addDays(-1);
        return {QDateTime(yesterday, QTime(21, 0)), QDateTime(yesterday, QTime(23, 59, 59)), 18};
    }
    void searchRecent(CPlaybackWidget* p, const Span& span = recentSpan())
    {
        setSpan(p, false, span.begin, span.end);
        click(p->deviceForm()->searchButton());
    }
    QToolButton* fileButton(CPlaybackWidget* p, int row)
    {
        return qobject_cast<QToolButton*>(p->fileList()->fileButtons()->button(row));
    }
    QToolButton* timeButton(CPlaybackWidget* p, int row)
    {
        return qobject_cast<QToolButton*>(p->fileList()->timeButtons()->button(row));
    }
    void clickCell(QTableView* view, int row, int column, bool twice = false)
    {
        view->scrollTo(view->model()->index(row, column));
        layoutNow();
        const QPoint at = view->visualRect(view->model()->index(row, column)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    void clickIndexButton(CPlaybackWidget* p, QToolButton* b)
    {
        QTableView* view = p->fileList()->view();
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->indexWidget(view->model()->index(r, CPlaybackRecordList::ColOperation))
                == b->parentWidget()) {
                view->scrollTo(view->model()->index(r, 0));
                break;
            }
        layoutNow();
        click(b);
    }

private slots:
    void initTestCase()
    {
        prepareApplicationFolder();
        FancyMessageBox::Instance();
        CMessageBox::setOpenHook(&answerBox);
        CPlaybackRecordList::setShowFileHook(&takeShown);
        CPlaybackToolBtnPanel::setOpenFileHook(&answerOpenFile);
        CModelManager* models = CModelManager::Instance();
        f = CGlobalLogic::Instance(0);
        QCOMPARE(f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()), 1);
        // The stores load after the login; the adds below wait for the load in the core.
        devsim::Simulator::instance().setDownloadSeconds(4);
        devsim::DeviceProfile recorderProfile;
        recorderProfile.name = kRecorderName;
        recorderProfile.address = "127.0.0.71";
        recorderProfile.analog = 3;
        recorderProfile.recordFileSeconds = 600;
        simRecorder = devsim::Simulator::instance().addDevice(recorderProfile);
        devsim::DeviceProfile bigSpec;
        bigSpec.name = "Big32";
        bigSpec.address = "127.0.0.72";
        bigSpec.analog = 32;
        QVERIFY(simRecorder > 0 && devsim::Simulator::instance().addDevice(bigSpec) > 0);
        recorder = f->addDevice(0, 0, QStringLiteral("127.0.0.71"), 34567, QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QString::fromUtf8(kRecorderName), 0);
        big = f->addDevice(0, 0, QStringLiteral("127.0.0.72"), 34567, QString(), QStringLiteral("admin"),
                           QStringLiteral("admin"), QStringLiteral("Big32"), 0);
        QVERIFY(recorder > 0 && big > 0);
        // The downloads go to a folder with a non-ASCII name.
        downloadFolder = downloads.path() + QStringLiteral("/下载 files");
        QVERIFY(QDir().mkpath(downloadFolder));
        QCOMPARE(f->setDownloadPath(downloadFolder), 1);
        f->loadDevices();
        models->startRefresh();
        window = window_pages::showMainWindow();
        QVERIFY(window);
        QVERIFY(waitFor(
            [&] {
                QStandardItem* d = models->findDeviceItem(ModelDeviceTree, recorder);
                return d && d->data(RoleConnected).toInt() > 0
                       && models->findChannelItem(ModelCheckTree, recorder, 2, NodeChannel)
                       && models->findChannelItem(ModelCheckTree, big, 31, NodeChannel);
            },
            30000));
    }

    void cleanupTestCase()
    {
        CMessageBox::setOpenHook(nullptr);
        window.reset();
        window_pages::closeClient();
    }

    // Bad input of the device form: nothing queried.
    void badSearchInput()
    {
        CPlaybackWidget* p = page();
        QVERIFY(p);
        QSignalSpy queries(p->deviceForm(), &CPlaybackSearchDevice::queryRecord);
        const QDate today = QDate::currentDate();
        // No channel.
        clearToast();
        searchRecent(p);
        QCOMPARE(toast(), QStringLiteral("Select Some Channels Please!"));
        // Begin later than end.
        tick(p, false, recorder, 0);
        setSpan(p, false, QDateTime(today, QTime(10, 0)), QDateTime(today, QTime(9, 0)));
        clearToast();
        click(p->deviceForm()->searchButton());
        QCOMPARE(toast(), QStringLiteral("The begin time should be earlier than the end time!"));
        // Time mode over two days: the end moves to the begin's day.
        QComboBox* mode = p->toolBar()->modeChoice();
        mode->setFocus();
        QTest::keyClick(mode, Qt::Key_Down);
        QCOMPARE(mode->currentIndex(), 1);
        QVERIFY(p->toolBar()->syncPlay()->isVisible());
        setSpan(p, false, QDateTime(today.addDays(-1), QTime(10, 0)), QDateTime(today, QTime(9, 0)));
        clearToast();
        click(p->deviceForm()->searchButton());
        QCOMPARE(toast(), QStringLiteral("Time mode can only search a day of record!"));
        QCOMPARE(p->deviceForm()->endEdit()->dateTime(), QDateTime(today.addDays(-1), QTime(9, 0)));
        QTest::keyClick(mode, Qt::Key_Up);
        QCOMPARE(mode->currentIndex(), 0);
        // 35 channels: the limit names 32.
        for (int ch = 0; ch < 32; ++ch)
            CModelManager::Instance()->findChannelItem(ModelCheckTree, big, ch, NodeChannel)->setCheckState(Qt::Checked);
        QCOMPARE(p->deviceForm()->deviceTree()->getCheckedChannels().size(), 33);
        clearToast();
        searchRecent(p);
        QCOMPARE(toast(), QStringLiteral("the selected channel is too much, the selected channel cann't more the 32"));
        QCOMPARE(queries.count(), 0);
        untickAll(p);
        // Local form: the same span checks, nothing queried.
        p->searchTabs()->setCurrentIndex(1);
        QSignalSpy local(p->localForm(), &CPlaybackSearchLocal::queryRecord);
        tick(p, true, recorder, 0);
        setSpan(p, true, QDateTime(today, QTime(10, 0)), QDateTime(today, QTime(9, 0)));
        clearToast();
        click(p->localForm()->searchButton());
        QCOMPARE(toast(), QStringLiteral("The begin time should be earlier than the end time!"));
        QCOMPARE(local.count(), 0);
        untickAll(p);
        p->searchTabs()->setCurrentIndex(0);
        screenshot(p, QStringLiteral("bad_input"));
        // The sequence wraps as it steps: eleven searches carry 0-9 and 0
        // again, every channel of one search the same number (the refused
        // searches above stepped it too).
        // Over a span without files, so that every answer is a short one.
        tick(p, false, recorder, 0);
        tick(p, false, recorder, 1);
        const QDate tomorrow = today.addDays(1);
        setSpan(p, false, QDateTime(tomorrow, QTime(0, 0)), QDateTime(tomorrow, QTime(1, 0)));
        QSignalSpy answers(f, &CGlobalLogic::recordSearched);
        const int first = (p->deviceForm()->sequence() + 1) % 10;
        for (int i = 0; i < 11; ++i) {
            queries.clear();
            click(p->deviceForm()->searchButton());
            QCOMPARE(queries.count(), 2);
            QCOMPARE(queries[0][5].toInt(), (first + i) % 10);
            QCOMPARE(queries[1][5].toInt(), (first + i) % 10);
        }
        // Every answer is in before the next test searches.
        QTRY_VERIFY_WITH_TIMEOUT(answers.count() >= 22, 30000);
        for (const QList<QVariant>& a : answers)
            QCOMPARE(a[3].toInt(), -1);
        QCOMPARE(p->fileList()->model()->rowCount(), 0);
        untickAll(p);
    }

    // A device search over three channels lists recent files in both
    // panels; a double click plays one in the active pane, and the controls
    // act on it.
    void searchPlayAndControls()
    {
        CPlaybackWidget* p = page();
        untickAll(p);
        for (int ch = 0; ch < 3; ++ch)
            tick(p, false, recorder, ch);
        const Span span = recentSpan();
        searchRecent(p, span);
        QVERIFY(p->recordToggle()->isChecked());
        QVERIFY(p->fileList()->isVisible());
        const int expected = span.files;
        QTRY_VERIFY_WITH_TIMEOUT(rowsOfChannel(p, 0) >= expected - 1 && rowsOfChannel(p, 1) == rowsOfChannel(p, 0)
                                     && rowsOfChannel(p, 2) == rowsOfChannel(p, 0),
                                 30000);
        QTRY_COMPARE_WITH_TIMEOUT(p->timeList()->lastRow(), 2, 10000);
        // Each channel has a row of its own, labelled with its device and
        // channel, whatever order the answers came in.
        QSet<int> channels;
        for (int i = 0; i < 3; ++i) {
            const QList<Kessa_RecordInfo> row = p->timeList()->rowRecords(i);
            QVERIFY(!row.isEmpty());
            const int ch = row.first().Channel;
            for (const Kessa_RecordInfo& r : row)
                QCOMPARE(r.Channel, ch);
            channels.insert(ch);
            QVERIFY(p->timeList()->timePanel()->rowText(i).contains(QStringLiteral("%1-%2").arg(
                QString::fromUtf8(kRecorderName)).arg(ch + 1)));
        }
        QCOMPARE(channels, (QSet<int>{0, 1, 2}));
        QStandardItemModel* m = p->fileList()->model();
        QCOMPARE(m->item(0, 0)->text(), QString::fromUtf8(kRecorderName));
        QVERIFY(m->item(0, 5)->text().startsWith(QStringLiteral("10Minutes")));
        // Every title and cell of the list is shown whole (the length and
        // size with a finished download's share, as the bar draws it).
        QTableView* list = p->fileList()->view();
        for (int c = 0; c < CPlaybackRecordList::ColOperation; ++c) {
            const QString title = m->headerData(c, Qt::Horizontal).toString();
            const int titleNeeds = list->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 12;
            QVERIFY2(list->columnWidth(c) >= titleNeeds, qPrintable(QStringLiteral("\"%1\" needs %2 px, the column has %3")
                                                                  .arg(title).arg(titleNeeds).arg(list->columnWidth(c))));
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString text = c == CPlaybackRecordList::ColLength
                                         ? CItemProcessbarDelegate::barText(m->item(r, c)->text(), 1000)
                                         : m->item(r, c)->text();
                const int needed = list->fontMetrics().horizontalAdvance(text) + 12;
                QVERIFY2(list->columnWidth(c) >= needed, qPrintable(QStringLiteral("\"%1\" needs %2 px, the column \"%3\" has %4")
                                                                  .arg(text).arg(needed).arg(title).arg(list->columnWidth(c))));
            }
        }
        stopAll(p);
        // A double click plays the row's file in the active pane; the next pane becomes active.
        const int row = plainRowOf(p, 1, 0);
        const Kessa_RecordInfo file = p->fileList()->rowRecord(row);
        clickCell(p->fileList()->view(), row, 1, true);
        QTRY_VERIFY_WITH_TIMEOUT(playing(p, 0), 15000);
        QCOMPARE(p->activeWindow(), p->windowBase() + 1);
        QCOMPARE(panes(p)->paneAt(0)->m_channelKey, int(1 << 24 | recorder));
        QCOMPARE(p->timeList()->rowRecords(0).size(), 1);
        QWidget* frame = panes(p)->paneAt(0)->subWidget()->videoFrame();
        QVERIFY(waitFor([&] {
            const QImage a = grabArea(frame);
            settle(1000);
            return grabArea(frame) != a;
        }, 20000));
        screenshot(p, QStringLiteral("file_mode_playing"));
        // The slider follows the active pane; the time row's cursor the file's time.
        activate(p, 0);
        QTRY_VERIFY_WITH_TIMEOUT(p->slider()->value() > 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(p->timeList()->timePanel()->row(0)->currentTime().toSecsSinceEpoch() > file.BeginTime,
                                 15000);
        QVERIFY(p->timeList()->timePanel()->row(0)->currentTime().toSecsSinceEpoch() < file.EndTime);
        // Pause stops the picture; Space on the button plays again.
        QToolButton* play = p->toolBar()->button(CPlaybackToolBtnPanel::Play);
        click(play);
        QTRY_COMPARE(f->getPlaybackStatus(p->activeWindow()), 2);
        QTRY_COMPARE(play->toolTip(), QStringLiteral("Play"));
        settle(500);
        const QImage still = grabArea(frame);
        settle(1200);
        QCOMPARE(grabArea(frame), still);
        play->setFocus();
        QTest::keyClick(play, Qt::Key_Space);
        QTRY_COMPARE(f->getPlaybackStatus(p->activeWindow()), 1);
        QTRY_COMPARE(play->toolTip(), QStringLiteral("Pause"));
        // Fast and Slow change the tool tips.
        QToolButton* fast = p->toolBar()->button(CPlaybackToolBtnPanel::Fast);
        QToolButton* slow = p->toolBar()->button(CPlaybackToolBtnPanel::Slow);
        click(fast);
        QTRY_COMPARE(fast->toolTip(), QStringLiteral("Fast X2"));
        QCOMPARE(slow->toolTip(), QStringLiteral("Slow"));
        click(slow);
        QTRY_COMPARE(fast->toolTip(), QStringLiteral("Fast"));
        click(slow);
        QTRY_COMPARE(slow->toolTip(), QStringLiteral("Slow X1/2"));
        click(fast);
        QTRY_COMPARE(slow->toolTip(), QStringLiteral("Slow"));
        // A click in the middle of the slider moves the played time there.
        QSignalSpy times(f, &CGlobalLogic::playbackTimePos);
        click(p->slider(), QPoint(p->slider()->width() / 2, p->slider()->height() / 2));
        const qint64 middle = file.BeginTime + (file.EndTime - file.BeginTime) / 2;
        QVERIFY(waitFor([&] {
            for (const QList<QVariant>& t : times)
                if (t[0].toLongLong() == p->windowBase() && qAbs(qint64(quint32(t[2].toLongLong())) - middle) < 20)
                    return true;
            return false;
        }, 15000));
        QVERIFY(qAbs(p->slider()->value() - 500) < 30);
        // Playing a shown channel again is refused.
        QCOMPARE(panes(p)->paneAt(0)->m_channelKey, int(1 << 24 | recorder));
        QVERIFY(p->display()->isChannelPlaying(recorder, 1));
        clearToast();
        clickCell(p->fileList()->view(), plainRowOf(p, 1, 1), 1, true);
        QCOMPARE(toast(), QStringLiteral("Device %1 channel 2 is playing, close this channel first please")
                              .arg(QString::fromUtf8(kRecorderName)));
        QVERIFY(!playing(p, 1));
        // Stop closes the pane.
        click(p->toolBar()->button(CPlaybackToolBtnPanel::Stop));
        QTRY_VERIFY_WITH_TIMEOUT(!playing(p, 0), 10000);
        // Play with no row selected.
        p->fileList()->view()->clearSelection();
        clearToast();
        click(play);
        QTRY_COMPARE(toast(), QStringLiteral("Please select a record file!"));
        QVERIFY(!playing(p, 0));
    }

    // The tool bar acts on the active pane and shows what that pane does:
    // after a double click the next, idle pane is active, and the button
    // shows its play image; a click there starts nothing and flips nothing.
    void toolBarShowsTheActivePane()
    {
        CPlaybackWidget* p = page();
        // The list of the search before (channels 0 to 2 ticked, as the next cases want them).
        stopAll(p);
        QVERIFY(rowsOfChannel(p, 0) > 0 && rowsOfChannel(p, 1) > 0);
        QToolButton* play = p->toolBar()->button(CPlaybackToolBtnPanel::Play);
        QToolButton* fast = p->toolBar()->button(CPlaybackToolBtnPanel::Fast);
        // Pane 0 playing, the button shows its pause image.
        clickCell(p->fileList()->view(), plainRowOf(p, 0, 0), 1, true);
        QTRY_VERIFY_WITH_TIMEOUT(playing(p, 0), 15000);
        activate(p, 0);
        QTRY_COMPARE(play->toolTip(), QStringLiteral("Pause"));
        QVERIFY(play->isChecked());
        layoutNow();
        const QImage pauseImage = grabArea(play);
        click(fast);
        QTRY_COMPARE(fast->toolTip(), QStringLiteral("Fast X2"));
        // From an idle grid a double click plays in pane 0 and makes pane 1 active.
        stopAll(p);
        clickCell(p->fileList()->view(), plainRowOf(p, 1, 0), 1, true);
        QTRY_VERIFY_WITH_TIMEOUT(playing(p, 0), 15000);
        QCOMPARE(p->activeWindow(), p->windowBase() + 1);
        QCOMPARE(f->getPlaybackStatus(p->activeWindow()), 0);
        QTRY_COMPARE(play->toolTip(), QStringLiteral("Play"));
        QVERIFY(!play->isChecked());
        QCOMPARE(fast->toolTip(), QStringLiteral("Fast"));
        layoutNow();
        const QImage playImage = grabArea(play);
        QVERIFY(playImage != pauseImage);
        screenshot(p, QStringLiteral("toolbar_idle_pane_active"));
        // Play on the idle pane: the selected file plays already, so it is
        // refused; pane 0 plays on and the button still shows play.
        clearToast();
        click(play);
        QTRY_VERIFY(!toast().isEmpty());
        QCOMPARE(f->getPlaybackStatus(p->windowBase()), 1);
        QCOMPARE(f->getPlaybackStatus(p->activeWindow()), 0);
        QCOMPARE(play->toolTip(), QStringLiteral("Play"));
        QVERIFY(!play->isChecked());
        layoutNow();
        QCOMPARE(grabArea(play), playImage);
        // Back on pane 0: its pause image; Pause pauses pane 0 itself.
        activate(p, 0);
        QTRY_VERIFY(play->isChecked());
        layoutNow();
        QCOMPARE(grabArea(play), pauseImage);
        click(play);
        QTRY_COMPARE(f->getPlaybackStatus(p->windowBase()), 2);
        QTRY_VERIFY(!play->isChecked());
        // And the idle pane again, then the paused one: play image both times.
        activate(p, 1);
        QVERIFY(!play->isChecked());
        activate(p, 0);
        QVERIFY(!play->isChecked());
        QCOMPARE(play->toolTip(), QStringLiteral("Play"));
        screenshot(p, QStringLiteral("toolbar_paused_pane_active"));
        stopAll(p);
    }

    // The end of a file (position -1) closes the pane and resets the controls.
    void endOfFileClosesThePane()
    {
        CPlaybackWidget* p = page();
        stopAll(p);
        QVERIFY(p->fileList()->model()->rowCount() > 0);
        clickCell(p->fileList()->view(), rowOf(p, 2, 0), 1, true);
        QTRY_VERIFY_WITH_TIMEOUT(playing(p, 0), 15000);
        activate(p, 0);
        // A bounded wait that fails at its bound (a failed QTRY waits twice as
        // long again to say when it would have held).
        QVERIFY(waitFor([&] { return p->slider()->value() > 0; }, 15000));
        QSignalSpy ends(f, &CGlobalLogic::playbackTimePos);
        click(p->slider(), QPoint(p->slider()->width() - 1, p->slider()->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(!playing(p, 0), 30000);
        QVERIFY(waitFor([&] {
            for (const QList<QVariant>& e : ends)
                if (e[0].toLongLong() == p->windowBase() && e[1].toLongLong() == -1)
                    return true;
            return false;
        }));
        QCOMPARE(p->slider()->value(), 0);
        QVERIFY(p->toolBar()->button(CPlaybackToolBtnPanel::Stop)->isEnabled());
        QCOMPARE(p->toolBar()->button(CPlaybackToolBtnPanel::Play)->toolTip(), QStringLiteral("Play"));
    }

    // Time mode over yesterday: a row per channel; a click inside a
    // recording on row 1 plays from that moment in pane 1; Sync Play plays
    // every row at once.
    void timeModeRowsAndSyncPlay()
    {
        CPlaybackWidget* p = page();
        stopAll(p);
        QComboBox* mode = p->toolBar()->modeChoice();
        mode->setFocus();
        QTest::keyClick(mode, Qt::Key_Down);
        QCOMPARE(mode->currentIndex(), 1);
        QVERIFY(!p->slider()->isVisible());
        const QDate yesterday = QDate::currentDate().addDays(-1);
        setSpan(p, false, QDateTime(yesterday, QTime(0, 0)), QDateTime(yesterday, QTime(23, 59, 59)));
        click(p->deviceForm()->searchButton());
        QVERIFY(p->timeList()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(p->timeList()->rowRecords(0).size() == 144 && p->timeList()->rowRecords(1).size() == 144
                                     && p->timeList()->rowRecords(2).size() == 144,
                                 30000);
        QCOMPARE(p->timeList()->lastRow(), 2);
        CTimePanel* panel = p->timeList()->timePanel();
        QCOMPARE(panel->axle()->anchorTime().date(), yesterday);
        // A click at 10:00 on row 1.
        const QDateTime ten(yesterday, QTime(10, 0));
        CTimePanelItem* row1 = panel->row(1);
        const int x = row1->xOfTime(ten);
        QVERIFY(x > 0 && x < row1->width());
        QSignalSpy plays(p->timeList(), &CPlaybackRecordTime::playRecords);
        QTest::mouseClick(row1, Qt::LeftButton, {}, QPoint(x, 10));
        QCOMPARE(plays.count(), 1);
        QCOMPARE(plays[0][0].toInt(), 1);
        const QDateTime start = plays[0][2].toDateTime();
        QVERIFY(qAbs(start.secsTo(ten)) <= 2 * panel->axle()->secondsPerPixel() + 1);
        QTRY_VERIFY_WITH_TIMEOUT(playing(p, 1), 15000);
        QVERIFY(!playing(p, 0));
        QVERIFY(waitFor([&] { return qAbs(row1->currentTime().secsTo(start)) < 30 && row1->currentTime() != start; },
                        15000));
        screenshot(p, QStringLiteral("time_mode_row1"));
        // Sync Play: a click on row 0 plays all three rows.
        QCheckBox* sync = p->toolBar()->syncPlay();
        click(sync);
        QVERIFY(sync->isChecked());
        QCOMPARE(p->timeList()->synPlay(), 2);
        stopAll(p);
        plays.clear();
        const QDateTime noon(yesterday, QTime(12, 0));
        QTest::mouseClick(panel->row(0), Qt::LeftButton, {}, QPoint(panel->row(0)->xOfTime(noon), 10));
        QCOMPARE(plays.count(), 3);
        for (int i = 0; i < 3; ++i)
            QTRY_VERIFY2_WITH_TIMEOUT(playing(p, i), qPrintable(QString::number(i)), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(panel->row(2)->currentTime().secsTo(noon) < 0, 15000);
        screenshot(p, QStringLiteral("time_mode_sync"));
        // Stop with Sync Play stops every row.
        click(p->toolBar()->button(CPlaybackToolBtnPanel::Stop));
        for (int i = 0; i < 3; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(!playing(p, i), 10000);
        click(sync);
        QVERIFY(!sync->isChecked());
        // A drag of the scale moves it; the wheel zooms.
        const int before = panel->axle()->dragOffset();
        QTest::mousePress(panel->axle(), Qt::LeftButton, {}, QPoint(300, 20));
        for (int dx = 10; dx <= 60; dx += 10)
            QTest::mouseMove(panel->axle(), QPoint(300 + dx, 20));
        QTest::mouseRelease(panel->axle(), Qt::LeftButton, {}, QPoint(360, 20));
        QVERIFY(panel->axle()->dragOffset() > before);
        QWheelEvent wheel(QPointF(300, 20), panel->axle()->mapToGlobal(QPointF(300, 20)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(panel->axle(), &wheel);
        QCOMPARE(panel->axle()->span(), 43200.0);
        screenshot(p, QStringLiteral("time_mode_dragged"));
        QTest::keyClick(mode, Qt::Key_Up);
        QCOMPARE(mode->currentIndex(), 0);
        QVERIFY(p->slider()->isVisible());
    }

    // Download by file to 100 % and "Go to File"; the file decodes over the
    // simulated seconds; a cancel mid-way gives "Download" again.
    void downloadByFile()
    {
        CPlaybackWidget* p = page();
        recentRows(p);
        const int row = rowOf(p, 0, 1);
        QToolButton* b = fileButton(p, row);
        QVERIFY(b);
        QCOMPARE(b->toolTip(), QStringLiteral("Download"));
        // Slow until the refusals below are seen: at the usual pace the
        // download can end before them on a loaded machine.
        devsim::Simulator::setDownloadStepMs(5000);
        clickIndexButton(p, b);
        QCOMPARE(b->toolTip(), QStringLiteral("Cancel Download"));
        QVERIFY(p->fileList()->busy());
        // A second download waits.
        clearToast();
        clickIndexButton(p, fileButton(p, rowOf(p, 0, 2)));
        QCOMPARE(toast(), QStringLiteral("the record is downloading, please wait a moment"));
        // A search while it runs is refused and changes nothing.
        const int rows = p->fileList()->model()->rowCount();
        clearToast();
        click(p->deviceForm()->searchButton());
        QCOMPARE(toast(), QStringLiteral("Some record is downloading, please wait"));
        QCOMPARE(p->fileList()->model()->rowCount(), rows);
        devsim::Simulator::setDownloadStepMs(20);
        QStandardItem* item = p->fileList()->model()->item(row, 0);
        QTRY_VERIFY_WITH_TIMEOUT(item->data(CPlaybackRecordList::RoleProgress).toInt() > 0, 20000);
        screenshot(p, QStringLiteral("download_running"));
        QTRY_COMPARE_WITH_TIMEOUT(item->data(CPlaybackRecordList::RoleProgress).toInt(), 1000, 30000);
        QTRY_COMPARE(b->toolTip(), QStringLiteral("Go to File"));
        QTRY_VERIFY(!p->fileList()->busy());
        const QString local = item->data(CPlaybackRecordList::RoleLocalPath).toString();
        QVERIFY2(QFileInfo::exists(local), qPrintable(local));
        QCOMPARE(QFileInfo(local).canonicalPath(), QDir(downloadFolder).canonicalPath());
        QCOMPARE(decodedPictures(local), 4 * 25);
        g_shown.clear();
        clickIndexButton(p, b);
        QCOMPARE(g_shown, QStringList{QFileInfo(local).canonicalFilePath()});
        g_openFile = local;

        // Cancel mid-way: No keeps it running, Yes stops it.
        devsim::Simulator::setDownloadStepMs(3000);
        const int second = rowOf(p, 0, 2);
        QToolButton* c = fileButton(p, second);
        clickIndexButton(p, c);
        QStandardItem* citem = p->fileList()->model()->item(second, 0);
        QTRY_VERIFY_WITH_TIMEOUT(citem->data(CPlaybackRecordList::RoleProgress).toInt() > 0, 20000);
        g_answers = {1};
        g_questions.clear();
        clickIndexButton(p, c);
        QCOMPARE(g_questions, QStringList{QStringLiteral("Sure to cancel download?")});
        QCOMPARE(c->toolTip(), QStringLiteral("Cancel Download"));
        g_answers = {0};
        clickIndexButton(p, c);
        QTRY_COMPARE_WITH_TIMEOUT(c->toolTip(), QStringLiteral("Download"), 15000);
        QCOMPARE(citem->data(CPlaybackRecordList::RoleProgress).toInt(), 0);
        QVERIFY(!p->fileList()->busy());
        devsim::Simulator::setDownloadStepMs(20);
    }

    // A 2-minute download by time gives a file of that span; the finished
    // dialog shows its folder.
    void downloadByTime()
    {
        CPlaybackWidget* p = page();
        if (rowsOfChannel(p, 1) <= 2 || p->fileList()->busy())
            recentRows(p);
        const int row = rowOf(p, 1, 2);
        const Kessa_RecordInfo file = p->fileList()->rowRecord(row);
        QToolButton* t = timeButton(p, row);
        QVERIFY(t);
        devsim::Simulator::instance().setDownloadSeconds(60);
        const QDateTime begin = QDateTime::fromSecsSinceEpoch(file.BeginTime + 60);
        bool shot = false;
        bool accepted = false;
        QString refusal;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<CDownloadByTimeDialog*>(w);
            if (!d)
                return;
            screenshot(d, QStringLiteral("download_span_dialog"));
            // Equal begin and end are refused and the dialog stays.
            typeDateTime(d->beginEdit(), begin);
            typeDateTime(d->endEdit(), begin);
            clearToast();
            QTest::mouseClick(d->downloadButton(), Qt::LeftButton);
            shot = toast() == QStringLiteral("Begin time must be earlier end time.") && d->isVisible();
            clearToast();
            typeDateTime(d->endEdit(), begin.addSecs(120));
            QTest::mouseClick(d->downloadButton(), Qt::LeftButton);
            // A span the dialog refuses fails here, not after the download's wait.
            accepted = !d->isVisible();
            if (!accepted) {
                refusal = toast();
                d->reject();
            }
        });
        clickIndexButton(p, t);
        QVERIFY(shot);
        QVERIFY2(accepted, qPrintable(QStringLiteral("the span was refused: ") + refusal));
        QStandardItem* item = p->fileList()->model()->item(row, 0);
        QTRY_COMPARE_WITH_TIMEOUT(item->data(CPlaybackRecordList::RoleTimeState).toInt(), 2, 60000);
        devsim::Simulator::instance().setDownloadSeconds(4);
        QVERIFY(!p->fileList()->busy());
        QString local = item->data(CPlaybackRecordList::RoleTimeLocalName).toString();
        if (!QFileInfo(local).isAbsolute())
            local = downloadFolder + QLatin1Char('/') + local;
        QVERIFY2(QFileInfo::exists(local), qPrintable(local));
        // The simulator serves at most a minute of pictures per download.
        QCOMPARE(decodedPictures(local), 60 * 25);
        // Chosen again: the finished dialog; "Open file path" shows the file.
        g_shown.clear();
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<CDownloadByTimeFinishedDialog*>(w);
            if (!d)
                return;
            screenshot(d, QStringLiteral("download_finished_dialog"));
            QTest::mouseClick(d->openButton(), Qt::LeftButton);
        });
        clickIndexButton(p, t);
        QCOMPARE(g_shown, QStringList{QFileInfo(local).canonicalFilePath()});
    }

    // Seeks and speed changes while the same channel downloads: every
    // picture pane 0 shows is whole and the channel's own (its block code
    // reads back), none decoded from a stream without its reference frame.
    void seeksAndSpeedsWhileTheChannelDownloads()
    {
        CPlaybackWidget* p = page();
        recentRows(p);
        const int row = plainRowOf(p, 0, 0);
        int other = -1;
        for (int n = 0; other < 0 || other == row; ++n)
            other = rowOf(p, 0, n);
        clickCell(p->fileList()->view(), row, 1, true);
        QTRY_VERIFY_WITH_TIMEOUT(playing(p, 0), 15000);
        activate(p, 0);
        CVideoWidget* pane = panes(p)->paneAt(0);
        const live_marks::Mark expected{simRecorder & 0x3F, 0, 0};
        // The first picture, then every one after it.
        QWidget* frame = pane->subWidget()->videoFrame();
        QVERIFY(waitFor([&] { return live_marks::readMarkIn(grabArea(frame), frame->rect()) == expected; }, 20000));
        QString fault;
        QVERIFY2(wholePictures(pane, expected, &fault), qPrintable(fault));
        // Another file of the channel downloads meanwhile, in slow steps.
        devsim::Simulator::setDownloadStepMs(2000);
        QToolButton* download = fileButton(p, other);
        clickIndexButton(p, download);
        QCOMPARE(download->toolTip(), QStringLiteral("Cancel Download"));
        QToolButton* fast = p->toolBar()->button(CPlaybackToolBtnPanel::Fast);
        QToolButton* slow = p->toolBar()->button(CPlaybackToolBtnPanel::Slow);
        const auto seek = [&](int perMille) {
            click(p->slider(), QPoint(p->slider()->width() * perMille / 1000, p->slider()->height() / 2));
        };
        struct Step {
            const char* name;
            std::function<void()> act;
            const char* fastTip;
        };
        const Step steps[] = {
            {"seek to a quarter", [&] { seek(250); }, "Fast"},
            {"Fast X2", [&] { click(fast); }, "Fast X2"},
            {"seek at X2", [&] { seek(700); }, "Fast X2"},
            {"Fast X4", [&] { click(fast); }, "Fast X4"},
            {"back to X2", [&] { click(slow); }, "Fast X2"},
            {"seek back at X2", [&] { seek(400); }, "Fast X2"},
            {"normal speed", [&] { click(slow); }, "Fast"},
        };
        for (const Step& step : steps) {
            step.act();
            QTRY_COMPARE(fast->toolTip(), QLatin1String(step.fastTip));
            QVERIFY2(wholePictures(pane, expected, &fault), qPrintable(QLatin1String(step.name) + QStringLiteral(": ") + fault));
            QVERIFY2(playing(p, 0), step.name);
        }
        QCOMPARE(download->toolTip(), QStringLiteral("Cancel Download"));   // it ran all along
        screenshot(p, QStringLiteral("seeks_while_downloading"));
        devsim::Simulator::setDownloadStepMs(20);
        g_answers = {0};
        clickIndexButton(p, download);
        QTRY_VERIFY_WITH_TIMEOUT(!p->fileList()->busy(), 15000);
        stopAll(p);
    }

    // Open File plays the file just downloaded; a path too long and a file
    // that is no record stream play nothing.
    void openFile()
    {
        CPlaybackWidget* p = page();
        stopAll(p);
        QVERIFY(!g_openFile.isEmpty());
        click(p->toolBar()->button(CPlaybackToolBtnPanel::OpenFile));
        QTRY_VERIFY_WITH_TIMEOUT(playing(p, 0), 15000);
        int state = 0;
        QTRY_VERIFY(f->getPlayStatus(p->windowBase(), &state) >= 0 && state == 3);
        screenshot(p, QStringLiteral("open_file_playing"));
        stopAll(p);
        const QString good = g_openFile;
        g_openFile = QStringLiteral("/tmp/") + QString(40, QChar(0x5F55)) + QStringLiteral(".h264");  // 120+ bytes
        clearToast();
        click(p->toolBar()->button(CPlaybackToolBtnPanel::OpenFile));
        QCOMPARE(toast(), QStringLiteral("Open file failed, the record file path was too long"));
        QVERIFY(!playing(p, 0));
        QTemporaryDir dir;
        g_openFile = dir.path() + QStringLiteral("/junk.h264");
        QFile junk(g_openFile);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        click(p->toolBar()->button(CPlaybackToolBtnPanel::OpenFile));
        settle(1500);
        QVERIFY(!playing(p, 0));
        g_openFile = good;
    }

    // Records the core wrote itself: a short live recording is found by
    // the local search, shown by "Go to File" and handed to the player.
    void localSearchPlaysOwnRecording()
    {
        window->onSelectedFuction(2);
        QWidget* live = CFuncWidgetManager::Instance()->getWidget(2);
        QVERIFY(waitFor([live] { return live->isVisible(); }, 5000));
        QVERIFY(kessa_test::pageInPlace(window.get()));
        QVERIFY(f->startPreview(recorder, 2, 0, 0) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(f->isWindowPlaying(0) > 0, 15000);
        // A manual recording into the record folder, indexed when it stops.
        QTemporaryDir records;
        QByteArray folder = records.path().toLocal8Bit();
        QCOMPARE(Kessa_Client_RecordPath(folder.data(), 1), 1);
        QCOMPARE(Kessa_Client_StartManualRecord(0, 0, folder.constData()), 1);
        settle(3000);
        QCOMPARE(Kessa_Client_StopManualRecord(0), 1);
        f->stopPreviewByWnd(0);
        CPlaybackWidget* p = page();
        stopAll(p);
        p->searchTabs()->setCurrentIndex(1);
        untickAll(p);
        tick(p, true, recorder, 2);
        const QDate today = QDate::currentDate();
        setSpan(p, true, QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(23, 59, 59)));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                click(p->localForm()->searchButton());
                return p->fileList()->model()->rowCount() > 0;
            }(),
            15000);
        const Kessa_RecordInfo r = p->fileList()->rowRecord(0);
        QCOMPARE(r.Source, 0);
        QCOMPARE(r.Channel, 2);
        QToolButton* go = fileButton(p, 0);
        QVERIFY(go);
        QCOMPARE(go->toolTip(), QStringLiteral("Go to File"));
        g_shown.clear();
        clickIndexButton(p, go);
        QCOMPARE(g_shown.size(), 1);
        QSignalSpy plays(p->fileList(), &CPlaybackRecordList::playRecords);
        clickCell(p->fileList()->view(), 0, 1, true);
        QCOMPARE(plays.count(), 1);
        // The play request reaches the core with the indexed file, an AVI
        // recording, whose pictures move in the pane.
        QCOMPARE(QString::fromLocal8Bit(plays[0][0].value<QList<Kessa_RecordInfo>>().first().FilePath),
                 QString::fromLocal8Bit(r.FilePath));
        QVERIFY(QFileInfo(QString::fromLocal8Bit(r.FilePath)).size() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(playing(p, 0), 15000);
        QWidget* frame = panes(p)->paneAt(0)->subWidget()->videoFrame();
        QVERIFY(waitFor([&] {
            const QImage a = grabArea(frame);
            settle(500);
            return grabArea(frame) != a;
        }, 20000));
        screenshot(p, QStringLiteral("local_search"));
        stopAll(p);
        p->searchTabs()->setCurrentIndex(0);
    }
};

int main(int argc, char** argv)
{
    return window_pages::run<PlaybackPageTest>(argc, argv);
}

#include "test_playback_page.moc"
