// The decoder display box over the real core and the simulated decoders:
// panes by the count table with the labels of the decoder's record, a
// camera dragged from "Cameras" onto a digital pane through the X server
// (the decoder then shows it, and only that channel's item changed), the
// refusals that write nothing, a slow device and an operator without the
// device configuration right.
#include "TvWallTestSupport.h"

#include "CDecCofingPanel.h"
#include "CDecoderDisplayBox.h"
#include "CDrawerBox.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CMyFilterTreeView.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "DeviceTreeDefs.h"
#include "KessaConfigRecords.h"

#include <DevSim.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>

using namespace tvwall_test;

namespace {

constexpr int kDigitalCommand = 48;  // the maker's command of the digital channel record
// Channel n's item starts at kItemAt + n * kItemSize; the byte comparisons and casts below rely on
// this layout.
constexpr size_t kItemAt = offsetof(DIGIT_CHANNEL_CONFIG_INFO, channels);
constexpr size_t kItemSize = sizeof(DIGIT_CHANNEL_INFO);

devsim::Simulator& sim() { return devsim::Simulator::instance(); }

// Reads the record straight from the simulator, past the client and its rights. The result of the
// read is not checked here, so a caller that casts the bytes should check the size first.
std::vector<uint8_t> record(int simId)
{
    std::vector<uint8_t> out;
    sim().configRecord(simId, kDigitalCommand, -1, sizeof(DIGIT_CHANNEL_CONFIG_INFO), &out);
    return out;
}

// Gets and saves of the digital channel record that reached one device.
int journalCount(int simId, const char* function)
{
    int n = 0;
    for (const devsim::JournalEntry& e : sim().journal()) {
        // The separators on both sides keep 48 from matching inside a longer number such as 148 or
        // 480.
        if (e.function == function && e.deviceId == simId &&
            e.args.find(", " + std::to_string(kDigitalCommand) + ", ") != std::string::npos)
            ++n;
    }
    return n;
}

QStringList labels(CDecoderDisplayBox* box)
{
    QStringList out;
    for (int i = 0; i < box->paneCount(); ++i)
        out << box->paneLabel(i);
    return out;
}

// Builds the labels in pane order: analog panes first, then the given digital ones, then "Not
// Configured" up to the pane count. With 4, two labels and 8 panes, that is four analog labels,
// the two given and two fillers. A list that is too long is not cut, so the comparison fails.
QStringList expected(int analog, const QStringList& digital, int panes)
{
    QStringList out;
    for (int i = 0; i < analog; ++i)
        out << QStringLiteral("Analog Channel");
    out << digital;
    while (out.size() < panes)
        out << QStringLiteral("Not Configured");
    return out;
}

} // namespace

// The cases share one client, one page and one set of simulated devices, and Qt Test runs them in
// the order declared. That order matters: the camera dropped on digital channel 1 stays in the
// decoder's record, and the slow decoder and wall operator cases expect to find it there.
class TvWallBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void panesFollowTheCountTable();
    void labelsOfTheDecodersRecord();
    void cameraDroppedOnADigitalPaneIsShownByTheDecoder();
    void refusalsWriteNothing();
    void slowDecoderShowsAfterTheWait();
    void wallOperatorGivesTheDecoderTheSourcesLogin();
    void withoutTheRightNothingIsReadOrWritten();

private:
    // The decoder tree's context menu, "Preview".
    void previewFromTheTree(long decoderId, std::function<void()> onChosen = {});
    // Both give an index of the tree's filter proxy, not of the source model, so it can be used
    // with the view directly.
    QModelIndex row(CMyFilterTreeView* tree, int model, long id) const;
    QModelIndex expandedRow(CMyFilterTreeView* tree, int model, long id, int drawerItem);

    std::unique_ptr<CDecCofingPanel> m_page;
    // The simulator's ids, used to inspect or disturb a device behind the client's back.
    int m_decSim = 0, m_bigSim = 0, m_cameraSim = 0, m_offSim = 0;
    // The ids under which the administrator's client stores the same devices; they are not
    // interchangeable with the simulator's.
    long m_decoder = 0, m_big = 0, m_digitalOnly = 0, m_camera = 0, m_offCamera = 0;
};

// The devices must exist in the simulator before they are added by address, and each must be
// logged in before a case uses it, since the cases read and write decoder records at once.
void TvWallBox::initTestCase()
{
    QVERIFY(startClient());
    // Four analog and four digital channels, which gives the 8 panes expected below: panes 0 to 3
    // are analog, and pane 4 + n is digital channel n.
    m_decSim = simulate("Box Decoder", "127.0.0.42", 4, 4, 3);
    m_bigSim = simulate("Big Decoder", "127.0.0.44", 4, 60, 3);
    QVERIFY(simulate("Digital Decoder", "127.0.0.46", 0, 16, 3) > 0);
    m_offSim = simulate("Far Camera", "127.0.0.43", 1, 0, 2);
    // This camera is not added here: it is looked up among the devices the simulator already has.
    m_cameraSim = sim().findDevice(devsim::Family::Maker, "127.0.0.13", 34567);
    QVERIFY(m_decSim > 0 && m_bigSim > 0 && m_offSim > 0 && m_cameraSim > 0);
    m_decoder = addByAddress(QStringLiteral("Box Decoder"), QStringLiteral("127.0.0.42"));
    m_big = addByAddress(QStringLiteral("Big Decoder"), QStringLiteral("127.0.0.44"));
    m_digitalOnly = addByAddress(QStringLiteral("Digital Decoder"), QStringLiteral("127.0.0.46"));
    m_offCamera = addByAddress(QStringLiteral("Far Camera"), QStringLiteral("127.0.0.43"));
    m_camera = addByAddress(QStringLiteral("Camera A"), QStringLiteral("127.0.0.13"));
    for (long id : {m_decoder, m_big, m_digitalOnly, m_offCamera, m_camera}) {
        QVERIFY(id > 0);
        QVERIFY(waitLoggedIn(id, true));
    }
    // A finished login does not by itself show that the trees have their items, so both are
    // awaited before the page is built and clicked.
    QTRY_VERIFY_WITH_TIMEOUT(CModelManager::Instance()->findDeviceItem(ModelDecoderTree, m_decoder), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(CModelManager::Instance()->findDeviceItem(ModelSourceTree, m_camera), 20000);
    m_page = std::make_unique<CDecCofingPanel>();
    m_page->resize(1000, 700);
    m_page->move(0, 0);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void TvWallBox::cleanupTestCase()
{
    // The page works on the client's models and core, so it goes before the client stops; left to
    // the member's destructor, it would outlive them.
    m_page.reset();
    stopClient();
}

QModelIndex TvWallBox::row(CMyFilterTreeView* tree, int model, long id) const
{
    QStandardItem* item = CModelManager::Instance()->findDeviceItem(model, id);
    // A device without an item gives an invalid index, and so does one the filter hides, because
    // the proxy then has no row to map to.
    return item ? tree->proxy()->mapFromSource(item->index()) : QModelIndex();
}

// Opens the tree's drawer and its group only when they are closed, since a second click could
// close them again. The row has to be laid out on screen before the real pointer can hit it.
QModelIndex TvWallBox::expandedRow(CMyFilterTreeView* tree, int model, long id, int drawerItem)
{
    if (!tree->isVisible())
        QTest::mouseClick(m_page->drawer()->items()[drawerItem], Qt::LeftButton);
    // The macro returns without a value on failure, which this function's return type does not
    // allow, so it sits in a lambda. A failure is recorded, but ends only the lambda; the function
    // goes on.
    [&] { QTRY_VERIFY(tree->isVisible()); }();
    const QModelIndex r = row(tree, model, id);
    // A double-click with the left button on the group row expands it, as a user would.
    if (r.isValid() && !tree->isExpanded(r.parent()))
        pointerClick(centreOf(tree, r.parent()), 1, 2);
    [&] { QTRY_VERIFY(tree->isExpanded(r.parent())); }();
    return r;
}

// Drives the menu with the real pointer: right click on the row, then a click on the entry. A
// failed check here ends this helper but not the calling case, which goes on to its own checks.
void TvWallBox::previewFromTheTree(long decoderId, std::function<void()> onChosen)
{
    CMyFilterTreeView* tree = m_page->decoderTree();
    const QModelIndex r = expandedRow(tree, ModelDecoderTree, decoderId, 0);
    QVERIFY(r.isValid());
    bool chosen = false;
    // Armed before the right click, because the menu runs its own loop and the click's handler may
    // not return until it closes. A failed check inside leaves chosen false, so the wait at the
    // end fails too.
    whenPopup([&chosen, onChosen](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Preview"));
        // The menu hides as the entry is chosen, before the page's handler runs.
        if (onChosen)
            connect(menu, &QMenu::aboutToHide, menu, onChosen);
        chosen = pointerChoose(menu, QStringLiteral("Preview"));
    });
    QVERIFY(pointerClick(centreOf(tree, r), 3));
    QTRY_VERIFY(chosen);
}

// Shows a fresh decoder through the tree's menu first, then switches the same box between decoders
// by calling the page directly, so panes left over from a larger decoder would be noticed.
void TvWallBox::panesFollowTheCountTable()
{
    previewFromTheTree(m_decoder);
    CDecoderDisplayBox* box = m_page->displayBox();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->decoderId(), m_decoder);
    QCOMPARE(box->paneCount(), 8);
    QCOMPARE(labels(box), expected(4, {}, 8));
    QCOMPARE(box->size(), QSize(800, 600));
    screenshot(box, QStringLiteral("tvwall_box_fresh"));

    // For these decoders the pane count is analog plus digital: 4 + 60 = 64, 0 + 16 = 16 and 4 + 4
    // = 8. The order takes the box from 8 up to 64 and back down to 8, so it both grows and
    // shrinks.
    const struct {
        long id;
        int panes;
        int analog;
    } table[] = {{m_big, 64, 4}, {m_digitalOnly, 16, 0}, {m_decoder, 8, 4}};
    for (const auto& t : table) {
        m_page->onShowDecoderDisplay(t.id);
        QVERIFY(box->isVisible());
        QCOMPARE(box->paneCount(), t.panes);
        QCOMPARE(box->panes()->shownCount(), t.panes);
        QCOMPARE(labels(box), expected(t.analog, {}, t.panes));
    }
}

// Writes a record with one digital channel in each state straight into the simulator, then checks
// the label the box derives from it. No pane is touched through the client.
void TvWallBox::labelsOfTheDecodersRecord()
{
    std::vector<uint8_t> drawn = record(m_decSim);
    // The cast below is valid only if the whole record was read.
    QCOMPARE(drawn.size(), sizeof(DIGIT_CHANNEL_CONFIG_INFO));
    auto* r = reinterpret_cast<DIGIT_CHANNEL_CONFIG_INFO*>(drawn.data());
    r->channels[0].enable = 0;
    r->channels[1].linkMode = 1;
    r->channels[1].connectedConfig = 1;
    // The value counts sources from 1, so 2 picks remotes[1]; 1 would pick remotes[0].
    r->channels[2].connectedConfig = 2;
    std::strcpy(r->channels[2].remotes[1].address, "127.0.0.99");
    const int32_t remoteChannel = 2;
    // The source's channel is kept in the first four bytes of rest and counts from 0, while the
    // label counts from 1: a stored 2 is shown as ":3".
    std::memcpy(r->channels[2].remotes[1].rest, &remoteChannel, 4);
    QVERIFY(sim().setConfigRecord(m_decSim, kDigitalCommand, -1, drawn));
    m_page->onShowDecoderDisplay(m_decoder);
    CDecoderDisplayBox* box = m_page->displayBox();
    QCOMPARE(labels(box), expected(4, {"UnEnable", "Tour Configured", "127.0.0.99:3", "Not Configured"}, 8));
    screenshot(box, QStringLiteral("tvwall_box_labels"));
    // Storing an empty record drops these changes; the next case expects digital channel 1 to be
    // unconfigured again.
    QVERIFY(sim().setConfigRecord(m_decSim, kDigitalCommand, -1, {}));
}

// Follows one drop through every stage: the pane's label, the number of saves, what the decoder
// really shows, the stored bytes and a fresh display. Pane 5 is digital channel 1, as four analog
// panes come before it.
void TvWallBox::cameraDroppedOnADigitalPaneIsShownByTheDecoder()
{
    m_page->onShowDecoderDisplay(m_decoder);
    CDecoderDisplayBox* box = m_page->displayBox();
    QCOMPARE(box->paneLabel(5), QStringLiteral("Not Configured"));
    // Taken before the drop as the reference for the byte comparison; the journal is cleared next,
    // so the save counted later can only be the drop's.
    const std::vector<uint8_t> before = record(m_decSim);
    sim().clearJournal();

    CMyFilterTreeView* cameras = m_page->cameraTree();
    const QModelIndex camera = expandedRow(cameras, ModelSourceTree, m_camera, 1);
    QVERIFY(camera.isValid());
    QCOMPARE(camera.data(RoleDeviceType).toInt(), 2);
    // The X server delivers the drop to the topmost window under the pointer, so the box has to
    // lie above the page whose tree was just clicked.
    box->raise();
    box->activateWindow();
    QWidget* pane = box->panes()->paneAt(5);
    QVERIFY(pane);
    QVERIFY(pointerDrag(centreOf(cameras, camera), pane->mapToGlobal(pane->rect().center())));
    // Source channel 0 is labelled ":1". The drop is handled by the event loop, hence the wait
    // before the journal is read.
    QTRY_COMPARE_WITH_TIMEOUT(box->paneLabel(5), QStringLiteral("127.0.0.13:1"), 10000);
    QCOMPARE(journalCount(m_decSim, "Ardeva_SetDevConfig"), 1);

    // The decoder shows the camera on its digital channel 1 and reports it.
    devsim::DigitalShown shown;
    QVERIFY(sim().decoderChannel(m_decSim, 1, &shown));
    QVERIFY(shown.enabled);
    QCOMPARE(shown.device, m_cameraSim);
    QCOMPARE(shown.channel, 0);
    QCOMPARE(shown.status, std::string("Connected"));
    // The neighbouring channel still has no source, so the drop did not land one channel off.
    QVERIFY(sim().decoderChannel(m_decSim, 0, &shown));
    QCOMPARE(shown.device, 0);

    // Only that channel's item changed, byte for byte.
    std::vector<uint8_t> after;
    QVERIFY(sim().storedConfig(m_decSim, kDigitalCommand, -1, &after));
    QCOMPARE(after.size(), before.size());
    // The half-open range of channel 1's item; everything before from and from to onwards must
    // equal the old record.
    const size_t from = kItemAt + kItemSize, to = kItemAt + 2 * kItemSize;
    QVERIFY(std::equal(before.begin(), before.begin() + long(from), after.begin()));
    QVERIFY(std::equal(before.begin() + long(to), before.end(), after.begin() + long(to)));
    const auto* item = reinterpret_cast<const DIGIT_CHANNEL_INFO*>(after.data() + from);
    const auto* was = reinterpret_cast<const DIGIT_CHANNEL_INFO*>(before.data() + from);
    QCOMPARE(int(item->enable), 1);
    QCOMPARE(item->connectedConfig, 1);
    QCOMPARE(int(item->timeSync), 1);
    // The item is edited, not built anew: the link mode and tour time it had before are kept.
    QCOMPARE(item->linkMode, was->linkMode);
    QCOMPARE(item->tourTime, was->tourTime);
    // connectedConfig is 1, so the source in use is the first slot.
    const DIGIT_REMOTE_CONFIG& s = item->remotes[0];
    QCOMPARE(QByteArray(s.address), QByteArray("127.0.0.13"));
    QCOMPARE(QByteArray(s.userName), QByteArray("admin"));
    QCOMPARE(QByteArray(s.password), QByteArray("admin"));
    QCOMPARE(s.port, 34567);
    QCOMPARE(s.protocol, 0);
    QCOMPARE(int(s.tourMember), 1);
    // These three values are read at their byte offsets within the source and copied out, which
    // needs no alignment. The channel is 0 because the camera's first channel was dragged.
    int32_t words[3];
    std::memcpy(&words[0], reinterpret_cast<const uint8_t*>(&s) + KESSA_DIGIT_REMOTE_CHANNEL_AT, 4);
    std::memcpy(&words[1], reinterpret_cast<const uint8_t*>(&s) + KESSA_DIGIT_REMOTE_TYPE_AT, 4);
    std::memcpy(&words[2], reinterpret_cast<const uint8_t*>(&s) + KESSA_DIGIT_REMOTE_STREAM_AT, 4);
    QCOMPARE(QList<int>({words[0], words[1], words[2]}), QList<int>({0, 0, 0}));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&s) + KESSA_DIGIT_REMOTE_NAME_AT), QByteArray("Auto"));
    // The other 31 sources of the channel stay empty.
    for (int k = 1; k < 32; ++k)
        QCOMPARE(QByteArray(item->remotes[k].address), QByteArray());
    screenshot(box, QStringLiteral("tvwall_box_assigned"));

    // The next display reads it back from the decoder.
    box->hide();
    m_page->onShowDecoderDisplay(m_decoder);
    QCOMPARE(labels(box), expected(4, {"Not Configured", "127.0.0.13:1"}, 8));
}

// Each refusal is checked from four sides: the message, the number of reads and saves that reached
// the decoder, its unchanged record and the unchanged label.
void TvWallBox::refusalsWriteNothing()
{
    CDecoderDisplayBox* box = m_page->displayBox();
    m_page->onShowDecoderDisplay(m_decoder);
    QVERIFY(sim().setOnline(m_offSim, false));
    // The client has to notice the loss first; until then it would still take the far camera for
    // online.
    QVERIFY(waitLoggedIn(m_offCamera, false, 60000));
    void* analog = box->panes()->getWndHandle(0);
    // Pane 6 is digital channel 2, which no earlier case has configured.
    void* digital = box->panes()->getWndHandle(6);
    // The gets column shows how far a call came: 0 means the pane itself was refused before the
    // decoder was read, 1 that the record was read before the source was refused. Only the failing
    // save reaches the decoder with a write. Source channels count from 0, so channel 1 is the
    // camera's second.
    const struct {
        const char* what;
        void* pane;
        long source;
        int channel;
        bool failGet;
        bool failSave;
        const char* toast;
        int gets;
        int saves;
    } cases[] = {
        {"analog pane", analog, m_camera, 0, false, false, "This channel is an analog channel.", 0, 0},
        {"no pane", nullptr, m_camera, 0, false, false, "Set channel failed, check channel is exist.", 0, 0},
        {"source offline", digital, m_offCamera, 0, false, false, "The device is not Online.", 1, 0},
        {"source channel beyond its analog", digital, m_camera, 1, false, false, "Digital channel can not set.", 1, 0},
        {"source not stored", digital, 99999, 0, false, false, "The device is not Online.", 1, 0},
        {"read fails", digital, m_camera, 0, true, false, "set channel failed", 1, 0},
        {"save fails", digital, m_camera, 0, false, true, "set channel failed", 1, 1},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> before = record(m_decSim);
        const QString label = box->paneLabel(6);
        // Faults last only for the one call, so no failure carries over into the next row.
        sim().setDigitalFaults(m_decSim, 0, c.failGet, c.failSave);
        sim().clearJournal();
        clearToast();
        box->assignSource(c.pane, c.source, c.channel);
        sim().setDigitalFaults(m_decSim, 0, false, false);
        QVERIFY2(toast() == QLatin1String(c.toast), c.what);
        QVERIFY2(journalCount(m_decSim, "Ardeva_GetDevConfig") == c.gets, c.what);
        QVERIFY2(journalCount(m_decSim, "Ardeva_SetDevConfig") == c.saves, c.what);
        QVERIFY2(record(m_decSim) == before, c.what);
        QVERIFY2(box->paneLabel(6) == label, c.what);
    }

    // A decoder not stored, and one whose record cannot be read: the box hides.
    clearToast();
    m_page->onShowDecoderDisplay(99999);
    QCOMPARE(toast(), QStringLiteral(
                          "The device's id is not existing!Please delete this PreProgram and add the device again!"));
    QVERIFY(!box->isVisible());
    // Shown again first, so that the hidden box below is the result of the failed read and not
    // left from the unknown decoder.
    m_page->onShowDecoderDisplay(m_decoder);
    QVERIFY(box->isVisible());
    sim().setDigitalFaults(m_decSim, 0, true, false);
    clearToast();
    m_page->onShowDecoderDisplay(m_decoder);
    sim().setDigitalFaults(m_decSim, 0, false, false);
    QCOMPARE(toast(), QStringLiteral("Get digital channel config failed."));
    QVERIFY(!box->isVisible());
    // The wall operator case needs the far camera online, as the decoder has to report it as
    // connected.
    QVERIFY(sim().setOnline(m_offSim, true));
}

// The decoder's answer is held back for 2000 ms. The box must appear only after that, from a
// single read, and the page must not run other events while it waits.
void TvWallBox::slowDecoderShowsAfterTheWait()
{
    CDecoderDisplayBox* box = m_page->displayBox();
    // Hidden first, so that seeing the box again proves this display finished.
    box->hide();
    sim().setDigitalFaults(m_decSim, 2000, false, false);
    sim().clearJournal();
    QElapsedTimer clock;
    // Stays -1 until the timer has fired.
    qint64 firedAt = -1;
    // A timer due during the wait (armed as "Preview" is chosen) runs only
    // after it: nothing re-enters.
    previewFromTheTree(m_decoder, [&] {
        clock.start();
        // Due after 100 ms, well inside the 2000 ms wait. If the wait ran an event loop, this
        // would record about 100; as it blocks, the timer fires late and records at least 2000.
        QTimer::singleShot(100, this, [&] { firedAt = clock.elapsed(); });
    });
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 10000);
    sim().setDigitalFaults(m_decSim, 0, false, false);
    QVERIFY(clock.elapsed() >= 2000);
    QTRY_VERIFY(firedAt >= 0);
    QVERIFY(firedAt >= 2000);
    QCOMPARE(journalCount(m_decSim, "Ardeva_GetDevConfig"), 1);
    // Digital channel 1 still shows the camera from the drop case.
    QCOMPARE(labels(box), expected(4, {"Not Configured", "127.0.0.13:1"}, 8));
}

// An operator of the wall who may not manage devices reads no device
// password, not even in the decoder's record, yet the decoder logs in to the
// camera dropped on its pane (the core gives the decoder the camera's stored
// password) and keeps the login of a source the operator does not store.
void TvWallBox::wallOperatorGivesTheDecoderTheSourcesLogin()
{
    CGlobalLogic* logic = CGlobalLogic::Instance();
    // The operator's own device list, made while the account may manage devices.
    QVERIFY(logic->addUser(QStringLiteral("wall"), QStringLiteral("tv"), 1023) > 0);
    QCOMPARE(logic->userLogin(QStringLiteral("wall"), QStringLiteral("tv"), 0, QString()), 1);
    QTRY_VERIFY(logic->getUserPower(4));
    // The operator's stores load after the login: a group tells when.
    int attempt = 0;
    // The macro evaluates its expression more than once, so each evaluation takes a new group name
    // and cannot collide with a group made by an earlier one.
    QTRY_VERIFY_WITH_TIMEOUT(logic->addGroup(QStringLiteral("Wall probe %1").arg(++attempt)) > 0, 20000);
    // The same simulated devices get new ids in this operator's own list, so the ids from the
    // start of the test are not used for them here.
    const long decoder = addByAddress(QStringLiteral("Wall Decoder"), QStringLiteral("127.0.0.42"));
    const long camera = addByAddress(QStringLiteral("Wall Camera"), QStringLiteral("127.0.0.13"));
    QVERIFY2(decoder > 0 && camera > 0, qPrintable(QStringLiteral("%1 %2").arg(decoder).arg(camera)));
    QVERIFY(kessa_test::loginAdmin());
    // Done as the administrator. 1023 sets rights 0 to 9, and clearing bit 4 (16) leaves 1007: the
    // operator keeps right 3, to configure devices, but loses right 4, to manage them. The new
    // login then has to show both.
    QVERIFY(logic->editUser(QStringLiteral("wall"), QStringLiteral("wall"), QStringLiteral("tv"), 1023 & ~(1 << 4)) > 0);
    QCOMPARE(logic->userLogin(QStringLiteral("wall"), QStringLiteral("tv"), 0, QString()), 1);
    QTRY_VERIFY(logic->getUserPower(3) && !logic->getUserPower(4));
    QVERIFY(waitLoggedIn(decoder, true));
    QVERIFY(waitLoggedIn(camera, true));
    Kessa_DeviceInfo s;
    Kessa_InitDeviceInfo(&s);
    QCOMPARE(logic->getDeviceInfo(camera, &s), 1);
    // The operator gets the device's details, but the password comes back empty.
    QCOMPARE(QByteArray(s.Password), QByteArray());

    // Digital channel 2 shows the far camera, which only the administrator stores.
    std::vector<uint8_t> preset = record(m_decSim);
    auto* far = reinterpret_cast<DIGIT_CHANNEL_INFO*>(preset.data() + kItemAt + 2 * kItemSize);
    // The item is wiped first so that nothing of an older source remains; the fields set below are
    // then its whole content.
    std::memset(far, 0, kItemSize);
    far->enable = 1;
    far->connectedConfig = 1;
    std::strcpy(far->remotes[0].address, "127.0.0.43");
    std::strcpy(far->remotes[0].userName, "admin");
    std::strcpy(far->remotes[0].password, "admin");
    far->remotes[0].port = 34567;
    QVERIFY(sim().setConfigRecord(m_decSim, kDigitalCommand, -1, preset));
    devsim::DigitalShown shown;
    // Proves the decoder can log in with this preset before the client touches the record; the
    // same check is repeated after the save.
    QVERIFY(sim().decoderChannel(m_decSim, 2, &shown));
    QCOMPARE(shown.device, m_offSim);
    QCOMPARE(shown.status, std::string("Connected"));

    // The record read back names every source but carries no password.
    std::vector<char> read(KESSA_CONFIG_DIG_CHANNEL_SIZE, 0x5A);
    // The buffer was filled with 0x5A beforehand, so an empty password below must have been
    // written by the call and cannot be untouched memory.
    QCOMPARE(logic->getDeviceConfig_V2(decoder, 0, KESSA_CONFIG_DIGITAL_CHANNEL, read.data(), int(read.size()), 0), 1);
    const auto* readBack = reinterpret_cast<const DIGIT_CHANNEL_CONFIG_INFO*>(read.data());
    QCOMPARE(QByteArray(readBack->channels[1].remotes[0].address), QByteArray("127.0.0.13"));
    QCOMPARE(QByteArray(readBack->channels[2].remotes[0].address), QByteArray("127.0.0.43"));
    QCOMPARE(QByteArray(readBack->channels[2].remotes[0].userName), QByteArray("admin"));
    // All 64 channels with 32 sources each are checked, 2048 in total, including slots that are
    // not in use.
    for (int k = 0; k < 64; ++k)
        for (int r = 0; r < 32; ++r)
            QVERIFY2(readBack->channels[k].remotes[r].password[0] == '\0',
                     qPrintable(QStringLiteral("channel %1 source %2").arg(k).arg(r)));

    m_page->onShowDecoderDisplay(decoder);
    CDecoderDisplayBox* box = m_page->displayBox();
    QTRY_COMPARE(box->paneCount(), 8);
    clearToast();
    // Pane 7 is digital channel 3. The operator never had the camera's password in hand, so the
    // one found in the stored record must have been filled in by the core.
    box->assignSource(box->panes()->getWndHandle(7), camera, 0);
    QCOMPARE(box->paneLabel(7), QStringLiteral("127.0.0.13:1"));
    QVERIFY(sim().decoderChannel(m_decSim, 3, &shown));
    QCOMPARE(shown.device, m_cameraSim);
    QCOMPARE(shown.status, std::string("Connected"));
    std::vector<uint8_t> stored;
    QVERIFY(sim().storedConfig(m_decSim, kDigitalCommand, -1, &stored));
    const auto* item = reinterpret_cast<const DIGIT_CHANNEL_INFO*>(stored.data() + kItemAt + 3 * kItemSize);
    QCOMPARE(QByteArray(item->remotes[0].password), QByteArray("admin"));
    // The record went back whole: the far camera's login is the decoder's own still.
    const auto* kept = reinterpret_cast<const DIGIT_CHANNEL_INFO*>(stored.data() + kItemAt + 2 * kItemSize);
    // The client read this password as empty, so writing its copy back unchanged would have wiped
    // it and cut the far camera off.
    QCOMPARE(QByteArray(kept->remotes[0].password), QByteArray("admin"));
    QVERIFY(sim().decoderChannel(m_decSim, 2, &shown));
    QCOMPARE(shown.device, m_offSim);
    QCOMPARE(shown.status, std::string("Connected"));
    box->hide();
    // The next case adds a user, which is done as the administrator.
    QVERIFY(kessa_test::loginAdmin());
}

// The right is tested before anything else: the refusals above still read the record once when the
// source was at fault, while here neither a read nor a save reaches the decoder.
void TvWallBox::withoutTheRightNothingIsReadOrWritten()
{
    CDecoderDisplayBox* box = m_page->displayBox();
    void* digital = box->panes()->getWndHandle(6);
    CGlobalLogic* logic = CGlobalLogic::Instance();
    // Clearing bit 3 (8) from 1023 leaves 1015, so right 3 alone is missing and must be the cause
    // of the refusal.
    const int rights = 1023 & ~(1 << 3);
    QVERIFY(logic->addUser(QStringLiteral("viewer"), QStringLiteral("look"), rights) > 0);
    QCOMPARE(logic->userLogin(QStringLiteral("viewer"), QStringLiteral("look"), 0, QString()), 1);
    QTRY_VERIFY(!logic->getUserPower(3));
    sim().clearJournal();
    clearToast();
    box->assignSource(digital, m_camera, 0);
    QCOMPARE(toast(), QStringLiteral("No Power!"));
    QCOMPARE(journalCount(m_decSim, "Ardeva_GetDevConfig"), 0);
    QCOMPARE(journalCount(m_decSim, "Ardeva_SetDevConfig"), 0);
}

// The 1600x1000 screen holds the 1000x700 page and the 800x600 box, which the real pointer needs
// to reach.
TVWALL_TEST_MAIN(TvWallBox)
#include "test_tvwall_box.moc"
