// The device model over the real core and the simulator: each device
// shape through add, connect, play, stop, drop and removal in every tree
// model; the channel-name and decoder-status answers; the check tree; the
// LAN, added-device, alarm and upgrade tables.
#include "DevicesTestSupport.h"

#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CAlarmInfoWidget.h"
#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"
#include "CModelManager.h"
#include "Skin.h"

#include <QApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace devices_test;

namespace {

Kessa_LanDeviceInfo lanRecord(const char* address, const char* serial, const char* mac, int family = 0)
{
    Kessa_LanDeviceInfo r;
    Kessa_InitLanDeviceInfo(&r);
    std::strncpy(r.IPAddress, address, sizeof r.IPAddress - 1);
    std::strncpy(r.CloudID, serial, sizeof r.CloudID - 1);
    std::strncpy(r.MAC, mac, sizeof r.MAC - 1);
    std::strncpy(r.SubMask, "255.0.0.0", sizeof r.SubMask - 1);
    std::strncpy(r.GateWay, "127.0.0.1", sizeof r.GateWay - 1);
    r.Family = family;
    r.OnvifValue = 2;
    return r;
}

Kessa_LogInfo alarm(int kind, int state, int device, int channel)
{
    Kessa_LogInfo a;
    std::memset(&a, 0, sizeof a);
    a.LogType = 1;
    a.Type = kind;
    a.Year = 2026;
    a.Month = 12;
    a.Day = 19;
    a.Hour = 8;
    a.Minute = 9;
    a.Second = 10;
    a.DeviceID = device;
    a.Channel = channel;
    a.Status = state;
    return a;
}

} // namespace

class DeviceModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lifecycle_data();
    void lifecycle();
    void namesAndStatusAnswers_data();
    void namesAndStatusAnswers();
    void checkTree();
    void channelItemsAtLoadAndConnect_data();
    void channelItemsAtLoadAndConnect();
    void connectReportOverRowsTheLoadMade_data();
    void connectReportOverRowsTheLoadMade();
    void stateAskedOnceForReportsQueuedWithTheLoad_data();
    void stateAskedOnceForReportsQueuedWithTheLoad();
    void addedRowFollowsRecord();
    void lanRows_data();
    void lanRows();
    void alarms_data();
    void alarms();
    void alarmCapAndProcessing();
    void fullAlarmListClearedByButton();
    void statusTexts_data();
    void statusTexts();
    void upgradeTypeTexts_data();
    void upgradeTypeTexts();
    void viewProjects();

private:
    CModelManager* m = nullptr;
    CGlobalLogic* f = nullptr;
    int m_group = 0;
    long m_recorder = 0;  // 4 analog + 4 digital, connected
};

void DeviceModels::initTestCase()
{
    QVERIFY(startClient());
    m = CModelManager::Instance();
    f = CGlobalLogic::Instance();
    m_group = f->addGroup(QStringLiteral("Shapes"));
    QVERIFY(m_group > 0);
}

void DeviceModels::cleanupTestCase()
{
    stopClient();
}

void DeviceModels::lifecycle_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("analog");
    QTest::addColumn<int>("digital");
    QTest::addColumn<int>("type");
    // rows: camera (single channel), recorder of analog channels, 4 + 4 recorder, decoder
    QTest::newRow("camera") << "127.0.2.1" << 1 << 0 << 2;
    QTest::newRow("recorder 4") << "127.0.2.2" << 4 << 0 << 0;
    QTest::newRow("recorder 4+4") << "127.0.2.3" << 4 << 4 << 1;
    QTest::newRow("decoder 0+2") << "127.0.2.4" << 0 << 2 << 3;
}

void DeviceModels::lifecycle()
{
    QFETCH(QString, address);
    QFETCH(int, analog);
    QFETCH(int, digital);
    QFETCH(int, type);
    const QByteArray a = address.toLatin1();
    const int sim = simulate("Shape", a.constData(), analog, digital, type);
    QVERIFY(sim > 0);
    const bool single = type == 2;
    const int channels = analog + digital;
    const QString name = QStringLiteral("Shape %1").arg(QString::fromLatin1(QTest::currentDataTag()));

    // add: not-connected icons, channels only in the check tree. The
    // device stays down until these rows are read: the core logs a new
    // device in at once, and rows made after that login take its state.
    QVERIFY(devsim::Simulator::instance().setOnline(sim, false));
    QSignalSpy addedSpy(f, &CGlobalLogic::deviceAdded);
    const int id = addByAddress(name, address, m_group);
    QVERIFY2(id > 0, qPrintable(QString::number(id)));
    // A new record knows its channels only after the first login: the
    // check tree has the channels of the record that was announced.
    QCOMPARE(addedSpy.count(), 1);
    const auto announced = addedSpy.at(0).at(0).value<Kessa_DeviceInfo>();
    const int knownAtAdd = announced.AnalogChan + announced.DigitalChan;
    for (int k = 0; k <= 4; ++k) {
        QStandardItem* item = m->findDeviceItem(k, id);
        if (k == ModelDecoderTree || k == ModelSourceTree) {
            QVERIFY(!item);
            continue;
        }
        QVERIFY2(item, qPrintable(QString::number(k)));
        QCOMPARE(item->text(), name);
        QCOMPARE(item->data(RoleOrigin).toInt(), k);
        QCOMPARE(item->icon().isNull(), false);
        QCOMPARE(item->rowCount(), k == ModelCheckTree && !single ? knownAtAdd : 0);
    }
    QVERIFY(m->findDeviceItem(ModelAddedDevices, id));
    QVERIFY(m->findDeviceItem(ModelUpgrade, id));
    QVERIFY(CGlobalData::Instance()->findDeviceState(id));

    // connect: the device's own channel count, names from the device
    QVERIFY(devsim::Simulator::instance().setOnline(sim, true));
    QVERIFY(waitConnected(id, true));
    Kessa_DeviceInfo d;
    QTRY_VERIFY_WITH_TIMEOUT(f->getDeviceInfo(id, &d) > 0 && d.AnalogChan + d.DigitalChan == channels, 30000);
    QStandardItem* plain = m->findDeviceItem(ModelDeviceTree, id);
    QCOMPARE(plain->data(RoleConnected).toInt(), 1);
    QCOMPARE(plain->rowCount(), single ? 0 : channels);
    QStandardItem* source = m->findDeviceItem(ModelSourceTree, id);
    QStandardItem* decoder = m->findDeviceItem(ModelDecoderTree, id);
    QCOMPARE(source != nullptr, single || analog > 0);
    QCOMPARE(decoder != nullptr, type == 3 && digital > 0);
    if (source)
        QCOMPARE(source->rowCount(), single ? 0 : analog);
    if (!single && channels > 0) {
        // the simulator names its channels CAM1, CAM2, ...
        QTRY_COMPARE_WITH_TIMEOUT(plain->child(0)->text(), QStringLiteral("CAM1"), 20000);
        QCOMPARE(m->channelDisplayName(id, 0), QStringLiteral("CAM1"));
    } else if (single) {
        QCOMPARE(m->channelDisplayName(id, 0), QStringLiteral("Channel1"));
    }
    QCOMPARE(m->findDeviceItem(ModelAddedDevices, id)->data(RoleStatus).toInt() >= 1, true);

    // play, with a stream report of -1 too, and stop
    for (int stream : {0, -1}) {
        emit f->realPlayStarted(id, 0, stream);
        QStandardItem* target = single ? plain : plain->child(0);
        QCOMPARE(target->data(RolePlaying).toInt(), 1);
        QCOMPARE(target->data(RoleStream).toInt(), stream);
        if (single)
            QCOMPARE(target->icon().cacheKey() != QIcon(skinPath() + "/icons/IPC_Connected.png").cacheKey(), true);
        emit f->realPlayStoped(id, 0);
        QCOMPARE(target->data(RolePlaying).toInt(), 0);
        QCOMPARE(target->data(RoleStream).toInt(), 2);
    }

    // drop: the plain tree loses its channels, the check tree keeps them
    QVERIFY(devsim::Simulator::instance().setOnline(sim, false));
    QVERIFY(waitConnected(id, false, 90000));
    QCOMPARE(plain->rowCount(), 0);
    QCOMPARE(m->findDeviceItem(ModelCheckTree, id)->rowCount(), single ? 0 : channels);
    QTRY_VERIFY_WITH_TIMEOUT(m->findDeviceItem(ModelAddedDevices, id)->data(RoleStatus).toInt() < 1, 30000);
    QVERIFY(devsim::Simulator::instance().setOnline(sim, true));
    QVERIFY(waitConnected(id, true, 90000));

    // remove: gone from every model, the state record too
    QSignalSpy removed(m, &CModelManager::removeDevice);
    QVERIFY(f->removeDevice(id) >= 0);
    QCOMPARE(removed.count(), 1);
    for (int k : {0, 1, 2, 3, 4, 6, 11})
        QVERIFY(!m->findDeviceItem(k, id));
    QVERIFY(!CGlobalData::Instance()->findDeviceState(id));
    devsim::Simulator::instance().removeDevice(sim);
}

void DeviceModels::namesAndStatusAnswers_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("nameLength");  // bytes written per name, up to 64 without a terminator
    QTest::addColumn<bool>("applied");
    QTest::newRow("count 0") << 0 << 5 << false;
    QTest::newRow("count -1") << -1 << 5 << false;
    QTest::newRow("count 8") << 8 << 5 << true;
    QTest::newRow("count 70") << 70 << 5 << true;
    QTest::newRow("unterminated names") << 8 << 64 << true;
}

void DeviceModels::namesAndStatusAnswers()
{
    QFETCH(int, count);
    QFETCH(int, nameLength);
    QFETCH(bool, applied);
    if (!m_recorder) {
        QVERIFY(simulate("Names", "127.0.2.10", 4, 4, 1) > 0);
        m_recorder = addByAddress(QStringLiteral("Names"), QStringLiteral("127.0.2.10"));
        QVERIFY(m_recorder > 0);
        QVERIFY(waitConnected(m_recorder, true));
        QStandardItem* d = m->findDeviceItem(ModelDeviceTree, m_recorder);
        QTRY_COMPARE_WITH_TIMEOUT(d->rowCount(), 8, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(d->child(0)->text(), QStringLiteral("CAM1"), 20000);
    }
    QStandardItem* dev = m->findDeviceItem(ModelDeviceTree, m_recorder);
    const QString before = dev->child(7)->text();
    // An answer buffer as the core fills it; the slot owns and frees it.
    char* names = static_cast<char*>(std::calloc(CModelManager::kNameBufferSize, 1));
    for (int c = 0; c < 64; ++c)
        std::memset(names + c * 64, 'a' + (c % 26), size_t(nameLength));
    emit f->updateChannelNames(m_recorder, names, count);
    const QString expected = applied ? QString(nameLength, QChar('a' + 7)) : before;
    QCOMPARE(dev->child(7)->text(), expected);
    QCOMPARE(dev->child(7)->toolTip(), applied ? expected : dev->child(7)->toolTip());

    // Decoder status: record i of the digital channels, text at 164.
    char* status = static_cast<char*>(std::calloc(CModelManager::kDecoderBufferSize, 1));
    for (int i = 0; i < 64; ++i) {
        char* text = status + i * CModelManager::kDecoderRecordSize + CModelManager::kDecoderTextOffset;
        if (nameLength == 64)
            std::memset(text, 'x', 50);  // unterminated: not "Connected"
        else
            std::strcpy(text, i == 1 ? "No Source" : "Connected");
    }
    QStandardItem* firstDigital = dev->child(4);
    QStandardItem* secondDigital = dev->child(5);
    const int onlineBefore = secondDigital->data(RoleOnline).toInt();
    emit f->updateDecoderStatus(m_recorder, status, count);
    if (!applied) {
        QCOMPARE(secondDigital->data(RoleOnline).toInt(), onlineBefore);
    } else if (nameLength == 64) {
        QCOMPARE(firstDigital->data(RoleOnline).toInt(), 0);
        QCOMPARE(m->channelState(m_recorder, 4), 0);
    } else {
        QCOMPARE(firstDigital->data(RoleOnline).toInt(), 1);
        QCOMPARE(secondDigital->data(RoleOnline).toInt(), 0);
        QCOMPARE(m->channelState(m_recorder, 5), 0);
    }
    QCOMPARE(m->channelState(m_recorder, 0), 1);  // analog channels are always there
}

void DeviceModels::checkTree()
{
    QVERIFY(m_recorder > 0);
    QStandardItem* dev = m->findDeviceItem(ModelCheckTree, m_recorder);
    QVERIFY(dev && dev->rowCount() == 8);
    // all channels checked: the device follows
    for (int c = 0; c < 8; ++c)
        dev->child(c)->setCheckState(Qt::Checked);
    QCOMPARE(dev->checkState(), Qt::Checked);
    // one unchecked: the device keeps its state (not tri-state)
    dev->child(3)->setCheckState(Qt::Unchecked);
    QCOMPARE(dev->checkState(), Qt::Checked);
    // none checked: the device follows
    for (int c = 0; c < 8; ++c)
        dev->child(c)->setCheckState(Qt::Unchecked);
    QCOMPARE(dev->checkState(), Qt::Unchecked);
    // the group sets its whole subtree
    QStandardItem* group = dev->parent();
    group->setCheckState(Qt::Checked);
    QCOMPARE(dev->checkState(), Qt::Checked);
    for (int c = 0; c < 8; ++c)
        QCOMPARE(dev->child(c)->checkState(), Qt::Checked);
    group->setCheckState(Qt::Unchecked);
    QCOMPARE(dev->child(5)->checkState(), Qt::Unchecked);
    QCOMPARE(CModelManager::childrenCheckState(dev->child(0)), 0);
    dev->child(0)->setCheckState(Qt::Checked);
    QCOMPARE(CModelManager::childrenCheckState(dev->child(0)), 1);
    dev->child(0)->setCheckState(Qt::Unchecked);
}

void DeviceModels::channelItemsAtLoadAndConnect_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("channels");
    // rows: the check tree before the login, every tree with channels after it
    QTest::newRow("check tree, loaded") << int(ModelCheckTree) << false << 8;
    QTest::newRow("plain tree, connected") << int(ModelDeviceTree) << true << 8;
    QTest::newRow("check tree, connected") << int(ModelCheckTree) << true << 8;
    QTest::newRow("source tree, connected") << int(ModelSourceTree) << true << 4;
}

// Every role, flag and icon of each channel item as a load and a connect
// make them, in order; and the check states a connect leaves.
void DeviceModels::channelItemsAtLoadAndConnect()
{
    QFETCH(int, kind);
    QFETCH(bool, connected);
    QFETCH(int, channels);
    QVERIFY(m_recorder > 0);
    Kessa_DeviceInfo d;
    QVERIFY(f->getDeviceInfo(m_recorder, &d) > 0);
    QCOMPARE(d.AnalogChan + d.DigitalChan, 8);
    // The rows of a device the core holds logged in take its connect state:
    // the load-made items are those of a device that is not online.
    const int sim = simulatorId("127.0.2.10");
    auto loggedIn = [this] {
        Kessa_DeviceInfo now;
        return f->getDeviceInfo(m_recorder, &now) > 0 && now.LoginHandle > 0;
    };
    if (!connected) {
        QVERIFY(devsim::Simulator::instance().setOnline(sim, false));
        QTRY_VERIFY_WITH_TIMEOUT(!loggedIn(), 90000);
    }
    // Back online, the row ends only when the GUI has had the reconnection
    // and the channel names it asked for: a connect still on its way landed
    // in the next row and rebuilt its check tree under its checks.
    auto backOnline = qScopeGuard([&] {
        if (connected)
            return;
        QSignalSpy reconnected(f, &CGlobalLogic::deviceConnected);
        if (!devsim::Simulator::instance().setOnline(sim, true))
            return;
        QTRY_VERIFY_WITH_TIMEOUT(loggedIn(), 90000);
        QTRY_VERIFY_WITH_TIMEOUT(reconnected.contains(QVariantList{QVariant::fromValue(m_recorder)}), 90000);
        auto firstName = [this] {
            QStandardItem* plain = m->findDeviceItem(ModelDeviceTree, m_recorder);
            return plain && plain->rowCount() > 0 ? plain->child(0)->text() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(firstName(), QStringLiteral("CAM1"), 20000);
    });
    // loaded anew, as at start-up: the stored record knows its 8 channels
    CModelManager::UnInstance();
    m = CModelManager::Instance();
    f->loadDevices();
    QStandardItem* checkDevice = m->findDeviceItem(ModelCheckTree, m_recorder);
    QVERIFY(checkDevice);
    if (connected) {
        checkDevice->setCheckState(Qt::Checked);
        QCOMPARE(checkDevice->child(7)->checkState(), Qt::Checked);
        emit f->deviceConnected(m_recorder);
    }
    QStandardItem* dev = m->findDeviceItem(kind, m_recorder);
    QVERIFY(dev);
    QCOMPARE(dev->rowCount(), channels);
    QStandardItemModel* model = m->getModel(kind);
    QList<int> roles{Qt::DisplayRole, Qt::DecorationRole, Qt::ToolTipRole, RoleNodeKind, RoleSingleChannel,
                     RoleOnline, RoleChannel, RoleOwnerDevice, RoleOrigin};
    if (connected)
        roles << RoleStream << RoleVendor;
    if (kind == ModelCheckTree)
        roles << Qt::CheckStateRole;
    std::sort(roles.begin(), roles.end());
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (kind == ModelCheckTree)
        flags |= Qt::ItemIsUserCheckable;
    for (int c = 0; c < channels; ++c) {
        QStandardItem* item = dev->child(c);
        const QString text = QStringLiteral("Channel%1").arg(c + 1);
        QMap<int, QVariant> data = model->itemData(item->index());
        data.remove(Qt::UserRole - 1);  // the flags, compared below
        data.remove(Qt::EditRole);
        QCOMPARE(data.keys(), roles);
        QCOMPARE(item->text(), text);
        QCOMPARE(item->toolTip(), text);
        QCOMPARE(item->flags(), flags);
        QCOMPARE(item->icon().cacheKey(), dev->child(0)->icon().cacheKey());
        QCOMPARE(item->data(RoleNodeKind).toInt(), int(NodeChannel));
        QCOMPARE(item->data(RoleSingleChannel).toInt(), 0);
        QCOMPARE(item->data(RoleOnline).toInt(), 1);
        QCOMPARE(item->data(RoleChannel).toInt(), c);
        QCOMPARE(item->data(RoleOwnerDevice).toLongLong(), qlonglong(m_recorder));
        QCOMPARE(item->data(RoleOrigin).toInt(), connected ? 3 : 1);
        if (connected) {
            QCOMPARE(item->data(RoleStream).toInt(), 2);
            QCOMPARE(item->data(RoleVendor).toInt(), d.Vendor);
        }
        if (kind == ModelCheckTree)
            QCOMPARE(item->checkState(), Qt::Unchecked);  // a connect makes new, unticked channels
    }
    if (!connected)
        return;
    // The ticked device keeps its tick over its new channels until their
    // names come; then it follows them.
    QCOMPARE(checkDevice->checkState(), Qt::Checked);
    QTRY_COMPARE_WITH_TIMEOUT(checkDevice->child(0)->text(), QStringLiteral("CAM1"), 20000);
    QCOMPARE(checkDevice->child(7)->toolTip(), QStringLiteral("CAM8"));
    QCOMPARE(checkDevice->checkState(), Qt::Unchecked);
    QCOMPARE(checkDevice->child(3)->checkState(), Qt::Unchecked);
}

void DeviceModels::connectReportOverRowsTheLoadMade_data()
{
    QTest::addColumn<QString>("since");
    QTest::addColumn<bool>("checkKept");
    QTest::addColumn<bool>("sourceKept");
    // rows: what happened to the rows between the load and the report
    QTest::newRow("nothing") << "nothing" << true << true;
    QTest::newRow("digital sources reported down") << "no source" << true << true;
    QTest::newRow("a channel playing") << "playing" << false << true;
    QTest::newRow("a channel ticked") << "ticked" << false << true;
    QTest::newRow("a fisheye mark") << "fisheye" << false << false;
}

// A report of a login that the load already showed (it was on its way
// while the load read the record): rows the report would only make again
// stay, with the names they have; rows changed since are made again.
void DeviceModels::connectReportOverRowsTheLoadMade()
{
    QFETCH(QString, since);
    QFETCH(bool, checkKept);
    QFETCH(bool, sourceKept);
    QVERIFY(m_recorder > 0);
    const int sim = simulatorId("127.0.2.10");
    const bool sourcesDown = since == QLatin1String("no source");
    // the recorder's digital sources as the row has them
    QVERIFY(devsim::Simulator::instance().setDigitalSourcesUp(sim, !sourcesDown));
    auto sourcesBack = qScopeGuard([&] {
        if (sourcesDown)
            devsim::Simulator::instance().setDigitalSourcesUp(sim, true);
    });
    CModelManager::UnInstance();
    m = CModelManager::Instance();
    f->loadDevices();
    auto firstName = [this](int kind) {
        QStandardItem* d = m->findDeviceItem(kind, m_recorder);
        return d && d->rowCount() > 0 ? d->child(0)->text() : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(firstName(ModelCheckTree), QStringLiteral("CAM1"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(firstName(ModelSourceTree), QStringLiteral("CAM1"), 20000);
    QStandardItem* check = m->findDeviceItem(ModelCheckTree, m_recorder);
    QStandardItem* source = m->findDeviceItem(ModelSourceTree, m_recorder);
    if (sourcesDown)
        QTRY_COMPARE_WITH_TIMEOUT(check->child(4)->data(RoleOnline).toInt(), 0, 20000);
    // channel 2 played in a pane of its own, as a preview starts it
    QWidget pane;
    constexpr int kPaneWindow = 40;
    auto paneStopped = qScopeGuard([&] {
        if (pane.isVisible())
            f->stopPreviewByWnd(kPaneWindow);
    });
    // the channel's check box clicked where a check tree draws it
    CDeviceTreeWidget tree(nullptr, TreeLinkage);
    if (since == QLatin1String("playing")) {
        pane.resize(320, 240);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        f->createPlayWindow(kPaneWindow, uintptr_t(pane.winId()), 0);
        QVERIFY(f->startPreview(m_recorder, 2, kPaneWindow, 0) >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(check->child(2)->data(RolePlaying).toInt(), 1, 20000);
    } else if (since == QLatin1String("ticked")) {
        tree.resize(260, 500);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        CDeviceTreeView* view = tree.tree()->view();
        view->expandAll();
        const QModelIndex box = check->child(1)->index();
        view->scrollTo(box);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(box);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect indicator = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, indicator.center());
        QCOMPARE(check->child(1)->checkState(), Qt::Checked);
    } else if (since == QLatin1String("fisheye")) {
        emit f->updateFishEyeEnable(m_recorder, true, 3, 1);
    }
    const int markBefore = check->child(4)->data(RoleOnline).toInt();
    QSignalSpy checkRemoved(m->getModel(ModelCheckTree), &QAbstractItemModel::rowsRemoved);
    QSignalSpy sourceRemoved(m->getModel(ModelSourceTree), &QAbstractItemModel::rowsRemoved);
    emit f->deviceConnected(m_recorder);

    QCOMPARE(checkRemoved.isEmpty(), checkKept);
    QCOMPARE(sourceRemoved.isEmpty(), sourceKept);
    QCOMPARE(check->rowCount(), 8);
    QCOMPARE(source->rowCount(), 4);
    // kept rows keep their names; rows made again read "Channel" until the
    // names asked for again come
    QCOMPARE(check->child(0)->text(), checkKept ? QStringLiteral("CAM1") : QStringLiteral("Channel1"));
    QCOMPARE(source->child(0)->text(), sourceKept ? QStringLiteral("CAM1") : QStringLiteral("Channel1"));
    // a kept row keeps the decoder status's mark until the status asked for
    // again comes; a row made again is online until then
    QCOMPARE(check->child(4)->data(RoleOnline).toInt(), checkKept ? markBefore : 1);
    for (int c = 0; c < check->rowCount(); ++c) {
        QStandardItem* item = check->child(c);
        QCOMPARE(item->checkState(), Qt::Unchecked);
        QCOMPARE(item->data(RoleStream).toInt(), 2);
        QCOMPARE(item->data(RolePlaying).toInt(), 0);
        QVERIFY(!item->data(RoleFishEye).isValid());
    }
    QTRY_COMPARE_WITH_TIMEOUT(firstName(ModelCheckTree), QStringLiteral("CAM1"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(firstName(ModelSourceTree), QStringLiteral("CAM1"), 20000);
}

void DeviceModels::stateAskedOnceForReportsQueuedWithTheLoad_data()
{
    QTest::addColumn<int>("queuedReports");  // login reports queued with the load
    QTest::addColumn<bool>("reportAfter");   // one more once the load's requests went
    QTest::addColumn<int>("requests");
    QTest::newRow("the load alone") << 0 << false << 1;
    QTest::newRow("a report queued with the load") << 1 << false << 1;
    QTest::newRow("two reports queued with the load") << 2 << false << 1;
    QTest::newRow("a report after the requests went") << 0 << true << 2;
}

// Names and decoder status are asked for once for a load and the login
// reports that reach the facade's queue with it: a request not sent yet
// already asks for what a later report would.
void DeviceModels::stateAskedOnceForReportsQueuedWithTheLoad()
{
    QFETCH(int, queuedReports);
    QFETCH(bool, reportAfter);
    QFETCH(int, requests);
    QVERIFY(m_recorder > 0);
    CModelManager::UnInstance();
    m = CModelManager::Instance();
    int names = 0;
    int states = 0;
    const long id = m_recorder;
    connect(m, &CModelManager::getChannelName, m, [&names, id](long d, char*) { names += d == id ? 1 : 0; },
            Qt::DirectConnection);
    connect(m, &CModelManager::getDecoderStatus, m, [&states, id](long d, char*) { states += d == id ? 1 : 0; },
            Qt::DirectConnection);
    auto report = [this] {
        CGlobalLogic::onClientEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_ONLINE, m_recorder, 0, 1, 0, 0, 0, f);
    };
    f->loadDevices();
    for (int i = 0; i < queuedReports; ++i)
        report();
    QCOMPARE(names, 0);  // nothing goes before the queued reports have run
    QTRY_COMPARE_WITH_TIMEOUT(names, 1, 20000);
    if (reportAfter) {
        report();
        QTRY_COMPARE_WITH_TIMEOUT(names, 2, 20000);
    }
    QStandardItem* check = m->findDeviceItem(ModelCheckTree, m_recorder);
    QVERIFY(check);
    // the answers come (a report may have made the rows again meanwhile)
    QTRY_COMPARE_WITH_TIMEOUT(check->rowCount() > 0 ? check->child(0)->text() : QString(), QStringLiteral("CAM1"),
                              20000);
    settle(300);
    QCOMPARE(names, requests);
    QCOMPARE(states, requests);
}

// The added-device row after the core sends the record again: unchanged
// and changed name and group, cells as a new row makes them.
void DeviceModels::addedRowFollowsRecord()
{
    QVERIFY(m_recorder > 0);
    QStandardItemModel* added = m->getModel(ModelAddedDevices);
    Kessa_DeviceInfo d;
    QVERIFY(f->getDeviceInfo(m_recorder, &d) > 0);
    const int other = f->addGroup(QStringLiteral("Row group"));
    QVERIFY(other > 0);
    struct Step {
        const char* name;
        int group;
        const char* groupText;
    };
    const Step steps[] = {{"Names", 0, "Default Group"},   // the same record again
                          {"Renamed", 0, "Default Group"}, // a new name
                          {"Renamed", other, "Row group"},  // another group
                          {"Names", 0, "Default Group"}};  // and back
    for (const Step& step : steps) {
        Kessa_DeviceInfo r = d;
        std::strncpy(r.Name, step.name, sizeof r.Name - 1);
        r.GroupID = step.group;
        emit f->updateDeviceInfo(r);
        const int row = m->findDeviceItem(ModelAddedDevices, m_recorder)->row();
        const QStringList texts{QString::fromLatin1(step.name), QStringLiteral("Not Available"),
                                QStringLiteral("%1:%2").arg(QString::fromLatin1(d.Address)).arg(d.Port),
                                QString::fromLatin1(step.groupText)};
        for (int c = 1; c <= 4; ++c) {
            QStandardItem* cell = added->item(row, c);
            QCOMPARE(cell->text(), Kessa_IsZephVendor(d.Vendor) && c == 2 ? QString::fromLatin1(d.CloudID)
                                                                          : texts[c - 1]);
            QCOMPARE(cell->textAlignment(), Qt::AlignCenter);
            QCOMPARE(cell->isEditable(), c == 1);
            QCOMPARE(cell->toolTip(), QString());
        }
        QCOMPARE(added->item(row, 0)->data(RoleDeviceName).toString(), QString::fromLatin1(step.name));
        QCOMPARE(added->item(row, 0)->data(RoleGroupId).toInt(), step.group);
        QCOMPARE(m->findDeviceItem(ModelDeviceTree, m_recorder)->text(), QString::fromLatin1(step.name));
        // the upgrade row and every tree follow the same record
        QStandardItemModel* up = m->getModel(ModelUpgrade);
        const int urow = m->findDeviceItem(ModelUpgrade, m_recorder)->row();
        QCOMPARE(up->item(urow, 1)->text(), QString::fromLatin1(step.name));
        QCOMPARE(up->item(urow, 3)->text(), CModelManager::deviceTypeText(d.DeviceType));
        QCOMPARE(up->item(urow, 4)->text(), QString::fromLatin1(step.groupText));
        for (int k : {int(ModelDeviceTree), int(ModelCheckTree), int(ModelAlarmTree)}) {
            QStandardItem* item = m->findDeviceItem(k, m_recorder);
            QVERIFY(item);
            QCOMPARE(item->parent(), m->findGroupItem(k, step.group));
            QCOMPARE(item->text(), QString::fromLatin1(step.name));
            QCOMPARE(item->toolTip(), QString::fromLatin1(step.name));
            QCOMPARE(item->data(RoleGroupId).toInt(), step.group);
        }
    }
    QVERIFY(f->removeGroup(other) >= 0);
    for (int k = ModelDeviceTree; k <= ModelAlarmTree; ++k)
        QVERIFY(!m->findGroupItem(k, other));
}

void DeviceModels::lanRows_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("ipv6");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("identity");
    // m_recorder is stored at 127.0.2.10; its serial is the simulator's
    QTest::newRow("new device") << QByteArray("127.0.3.1") << QByteArray("SERIALNEW1") << 0 << 0 << true
                                << "SERIALNEW1_00:11:22:33:44:55";
    QTest::newRow("stored address") << QByteArray("127.0.2.10") << QByteArray("OTHER") << 0 << 0 << false << "";
    QTest::newRow("empty serial twice") << QByteArray("127.0.3.2") << QByteArray("") << 0 << 0 << true
                                        << "_00:11:22:33:44:55";
    QTest::newRow("onvif") << QByteArray("127.0.3.3") << QByteArray("ONV1") << 1 << 0 << true << "ONV1_ONV1";
    QTest::newRow("hcnet") << QByteArray("127.0.3.4") << QByteArray("HC1") << 2 << 0 << true << "";
    QTest::newRow("ipv6") << QByteArray("127.0.3.5") << QByteArray("V6") << 0 << 1 << true
                          << "V6_00:11:22:33:44:55";
}

void DeviceModels::lanRows()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, serial);
    QFETCH(int, family);
    QFETCH(int, ipv6);
    QFETCH(bool, listed);
    QFETCH(QString, identity);
    QStandardItemModel* lan = m->getModel(ModelLanSearch);
    m->onStartSearchDevice();
    QCOMPARE(lan->rowCount(), 0);
    // an added device without a serial must not hide results without one
    Kessa_LanDeviceInfo r = lanRecord(address.constData(), serial.constData(), "00:11:22:33:44:55", family);
    std::strcpy(r.ExtAddress, "fe80::10");
    emit f->searchedOneDevice(r, ipv6);
    QCOMPARE(lan->rowCount(), listed ? 1 : 0);
    if (!listed)
        return;
    const QString shown = ipv6 ? QStringLiteral("fe80::10") : QString::fromLatin1(address);
    QCOMPARE(lan->item(0, 1)->text(), shown);
    QCOMPARE(lan->item(0, 3)->text(), shown + QStringLiteral(":34567"));
    QCOMPARE(lan->item(0, 0)->data(RoleIdentity).toString(), identity);
    QCOMPARE(lan->item(0, 0)->data(RoleVendor).toInt(), family);
    QCOMPARE(lan->item(0, 0)->data(RoleRowDeviceType).toInt(), 2);
    QCOMPARE(lan->item(0, 0)->data(RoleUser).toString(), CMainIni::getDefaultUser());
    QCOMPARE(lan->item(0, 2)->text(), family == 0 ? QString::fromLatin1(serial) : family == 1 ? "Not Available" : "Not Available");
    QCOMPARE(lan->item(0, 3)->isEditable(), family == 0);
    const int groupColumn = f->getVendorCap() > 1 ? 5 : 4;
    QCOMPARE(lan->item(0, groupColumn)->text(), QStringLiteral("Default Group"));
    QCOMPARE(lan->item(0, groupColumn)->data(RoleGroupId).toInt(), 0);
}

void DeviceModels::alarms_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("channelText");
    QTest::newRow("external happens") << 1 << 0 << 0 << "Exteranl Happen" << "1";
    QTest::newRow("external stops") << 1 << 1 << 1 << "Exteranl Stop" << "2";
    QTest::newRow("motion state 1") << 2 << 1 << 3 << "Motion Detect Stop" << "4";
    QTest::newRow("video loss starts") << 0 << 0 << -1 << "Video Loss Happen " << "";
    QTest::newRow("disk full") << 5 << 0 << 0 << "Disk  Full Happen " << "1";
    QTest::newRow("kind 7") << 7 << 0 << 0 << " Happen " << "1";
    QTest::newRow("state 4") << 2 << 4 << 0 << "Motion Detect " << "1";
}

void DeviceModels::alarms()
{
    QFETCH(int, kind);
    QFETCH(int, state);
    QFETCH(int, channel);
    QFETCH(QString, text);
    QFETCH(QString, channelText);
    QStandardItemModel* list = m->getModel(ModelAlarmList);
    m->onClearList();
    QSignalSpy counter(m, &CModelManager::updateUnprocessedAlarmNum);
    emit f->alarmInfo(alarm(kind, state, int(m_recorder), channel));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("Unprocess"));
    QCOMPARE(list->item(0, 2)->text(), text);
    QCOMPARE(list->item(0, 3)->text(), QStringLiteral("2026-12-19 08:09:10"));
    QCOMPARE(list->item(0, 4)->text(), QStringLiteral("Names"));
    QCOMPARE(list->item(0, 5)->text(), channelText);
    QCOMPARE(counter.count(), 1);
    QCOMPARE(counter.at(0), (QVariantList{1, 1}));
}

void DeviceModels::alarmCapAndProcessing()
{
    CMainIni::setMaxAlarmInfoNum(5);
    QStandardItemModel* list = m->getModel(ModelAlarmList);
    m->onClearList();
    for (int i = 0; i < 5; ++i)
        emit f->alarmInfo(alarm(2, 0, 0, 0));
    QCOMPARE(list->rowCount(), 5);
    QCOMPARE(m->unprocessedAlarmCount(), 5);
    QSignalSpy counter(m, &CModelManager::updateUnprocessedAlarmNum);
    emit f->alarmInfo(alarm(2, 0, 0, 0));  // at the cap: cleared, then row 1
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(counter.last(), (QVariantList{1, 1}));
    QCOMPARE(list->item(0, 4)->text(), QString());  // device id 0: no device
    emit f->alarmInfo(alarm(2, 0, 0, 0));
    m->onProcessSatusChanged(0, true);
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("Processed"));
    QCOMPARE(list->item(0, 1)->background().color(), QColor(0xDB, 0xDD, 0xE1));
    QCOMPARE(counter.last(), (QVariantList{2, 1}));
    m->onProcessSatusChanged(0, true);  // again: no change
    QCOMPARE(counter.last(), (QVariantList{2, 1}));
    m->onProcessSatusChanged(-1, true);
    QCOMPARE(counter.last(), (QVariantList{2, 0}));
    m->onProcessSatusChanged(-1, false);
    QCOMPARE(counter.last(), (QVariantList{2, 2}));
    QCOMPARE(list->item(1, 1)->background().color(), QColor(0xFF, 0, 0));
    m->onClearList();
    QCOMPARE(counter.last(), (QVariantList{0, 0}));
    CMainIni::setMaxAlarmInfoNum(30000);
}

// A full list cleared by the page's button: the page and the model empty at
// once, the next alarm is row 1 at 1/1; cleared again at once (the rows of
// the first clear still being freed) and at the end with rows outstanding.
void DeviceModels::fullAlarmListClearedByButton()
{
    CMainIni::setMaxAlarmInfoNum(90000);
    QStandardItemModel* list = m->getModel(ModelAlarmList);
    m->onClearList();
    CAlarmInfoWidget page;
    page.resize(1000, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    for (int round = 0; round < 2; ++round) {
        const int before = list->rowCount();  // the next alarm of the round before
        for (int i = 0; i < 20000; ++i)
            emit f->alarmInfo(alarm(2, i & 1, 0, i % 16));
        QCOMPARE(list->rowCount(), before + 20000);
        QCOMPARE(page.counterButton()->text(), QStringLiteral("%1/%1").arg(before + 20000));
        QTest::mouseClick(page.clearButton(), Qt::LeftButton);
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(page.counterButton()->text(), QStringLiteral("0/0"));
        emit f->alarmInfo(alarm(1, 0, int(m_recorder), 2));
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->columnCount(), 6);
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("Unprocess"));
        QCOMPARE(list->item(0, 2)->text(), QStringLiteral("Exteranl Happen"));
        QCOMPARE(list->item(0, 4)->text(), QStringLiteral("Names"));
        QCOMPARE(list->item(0, 5)->text(), QStringLiteral("3"));
        QCOMPARE(list->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Processing Status"));
        QCOMPARE(page.counterButton()->text(), QStringLiteral("1/1"));
    }
    settle(100);
    screenshot(&page, QStringLiteral("alarm_list_cleared"));
    // at the cap with the cleared rows still outstanding: left for the model's end
    CMainIni::setMaxAlarmInfoNum(3);
    m->onClearList();
    for (int i = 0; i < 4; ++i)
        emit f->alarmInfo(alarm(0, 0, 0, 0));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(page.counterButton()->text(), QStringLiteral("1/1"));
    CMainIni::setMaxAlarmInfoNum(30000);
}

void DeviceModels::statusTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << "Connected";
    QTest::newRow("5") << 5 << "Connected";
    QTest::newRow("0") << 0 << "Offline";
    QTest::newRow("-2") << -2 << CGlobalLogic::errorString(-2);
    QTest::newRow("-11") << -11 << CGlobalLogic::errorString(-11);
}

void DeviceModels::statusTexts()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QVERIFY(m_recorder > 0);
    m->onDeviceStatusChanged(m_recorder, status);
    QStandardItemModel* added = m->getModel(ModelAddedDevices);
    QStandardItem* zero = m->findDeviceItem(ModelAddedDevices, m_recorder);
    QCOMPARE(added->item(zero->row(), 5)->text(), text);
    QCOMPARE(zero->data(RoleStatus).toInt(), status);
    QStandardItem* up = m->findDeviceItem(ModelUpgrade, m_recorder);
    QCOMPARE(m->getModel(ModelUpgrade)->item(up->row(), 2)->text(), text);
    m->onDeviceStatusChanged(m_recorder, 1);
}

void DeviceModels::upgradeTypeTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    const char* texts[] = {"DVR", "NVR", "IPC", "NVR", "DVR", "DVR", "", ""};
    for (int t = 0; t < 8; ++t)
        QTest::newRow(qPrintable(QString::number(t))) << t << QString::fromLatin1(texts[t]);
}

void DeviceModels::upgradeTypeTexts()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QCOMPARE(CModelManager::deviceTypeText(type), text);
}

void DeviceModels::viewProjects()
{
    QStandardItemModel* views = m->getModel(ModelViewProjects);
    const int before = views->rowCount();
    m->onViewProjectAdded(7, QStringLiteral("Lobby"));
    QCOMPARE(views->rowCount(), before + 1);
    QCOMPARE(views->item(before)->text(), QStringLiteral("Lobby"));
    QCOMPARE(views->item(before)->data(RoleViewProjectId).toInt(), 7);
    views->removeRow(before);
}

DEVICES_TEST_MAIN(DeviceModels)
#include "test_models.moc"
