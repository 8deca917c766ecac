/*
 * Shows a decoder's channels as a grid of labelled panes and gives a digital channel a new camera
 * source. showDecoder reads the whole channel record into m_record, picks the grid and labels the
 * panes. A drop runs from eventFilter through handleDrop to assignSource, which reads one channel
 * again, changes it in the same buffer and writes it back to the decoder set by showDecoder. Panes
 * hold the analog channels first, so a digital channel's index is its pane index minus AnalogChan.
 * m_busy keeps these two users of m_record from overlapping.
 */
#include "CDecoderDisplayBox.h"

#include "CDialogTitle.h"
#include "CGlobalLogic.h"
#include "CTvWallScene.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"
#include "LocalText.h"
#include "QSubWidget.h"
#include "Skin.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QMimeData>

#include <cstring>

namespace {

// Fields of a source entry past its port, at their offsets in the entry.
constexpr size_t kRemoteChannelAt = 268, kConfigNameAt = 276, kDeviceKindAt = 340, kStreamAt = 344;
constexpr size_t kConfigNameSize = 64;
constexpr int kConfigDigitalChannel = 63;
constexpr int kRightDeviceConfig = 3;

// Copies the bytes because a cast to int32_t* would break the aliasing rules; the caller must keep
// at + 4 within the entry.
int32_t wordAt(const DIGIT_REMOTE_CONFIG& r, size_t at)
{
    int32_t v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + at, 4);
    return v;
}

void putWordAt(DIGIT_REMOTE_CONFIG& r, size_t at, int32_t v)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + at, &v, 4);
}

// Guards the box against a call from inside its own blocking read.
struct BusyGuard {
    // The destructor clears the flag on each return path. Test the flag before making a guard: a
    // nested one would clear it while the outer call still runs.
    bool& flag;
    explicit BusyGuard(bool& f) : flag(f) { flag = true; }
    ~BusyGuard() { flag = false; }
};

} // namespace

CDecoderDisplayBox::CDecoderDisplayBox(QWidget* parent)
    : QFrame(parent)
    , m_record(new DIGIT_CHANNEL_CONFIG_INFO)
{
    // Plain new may leave the record's fields unset, and record() can be called before the first
    // read.
    std::memset(m_record.get(), 0, sizeof *m_record);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("CDecoderDisplayBox{border:1px solid black;}"));
    m_title = new CDialogTitle(this);
    m_title->setTitle(QString());
    m_title->setTitleColor(skinColor(TitleTextColor));
    m_title->setSkinPath(skinPath());
    m_title->setFixedHeight(20);
    m_panes = new CVideoWnd(this);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(1, 1, 1, 0);
    grid->setSpacing(0);
    grid->addWidget(m_title, 0, 0, 1, 2);
    grid->addWidget(m_panes, 1, 0, 1, 2);
    m_panes->setDropHandler(this);
    m_panes->init(3, 64, 6);
    m_panes->SetShowWndNum(36);
    m_panes->SetActiveWnd(0);
    m_panes->setKeepProportion(true);
    watchPaneSurfaces();
}

CDecoderDisplayBox::~CDecoderDisplayBox() = default;

// Rounds up to the next grid size: 4 analog plus 16 digital channels make 20, so 25 panes show.
// Zero gives one pane, and a total above 64 still gives 64.
int CDecoderDisplayBox::paneCountFor(int t)
{
    if (t <= 1)
        return 1;
    if (t <= 4)
        return 4;
    if (t <= 8)
        return 8;
    if (t == 9)
        return 9;
    if (t <= 16)
        return 16;
    if (t <= 25)
        return 25;
    if (t <= 36)
        return 36;
    return 64;
}

QString CDecoderDisplayBox::digitalLabel(const DIGIT_CHANNEL_INFO& item)
{
    if (item.enable == 0)
        return tr("UnEnable");
    if (item.linkMode != 0)
        return item.connectedConfig != 0 ? tr("Tour Configured") : tr("UnEnable");
    // connectedConfig counts from 1, with 0 for no source: 1 picks remotes[0], the slot
    // assignSource fills.
    const int n = item.connectedConfig;
    if (n <= 0 || n > 32)
        return tr("Not Configured");
    const DIGIT_REMOTE_CONFIG& source = item.remotes[n - 1];
    const QString address = LocalText::read(source.address, int(sizeof source.address));
    if (address.isEmpty())
        return tr("Not Configured");
    // Channels are stored from 0 and shown from 1, so a stored 2 ends the label with ":3".
    return QStringLiteral("%1:%2").arg(address).arg(wordAt(source, kRemoteChannelAt) + 1);
}

void CDecoderDisplayBox::changePageNo(int n)
{
    m_paneCount = n;
    m_panes->SetShowWndNum(n);
    // Panes that exist only since the change of grid need the drop filter too.
    watchPaneSurfaces();
}

void CDecoderDisplayBox::watchPaneSurfaces()
{
    // Without a picture the video frame covers little of its pane: a drop
    // anywhere on the pane's surface counts.
    for (int i = 0; i < m_panes->createdCount(); ++i) {
        CVideoWidget* pane = m_panes->paneAt(i);
        QSubWidget* surface = pane ? pane->subWidget() : nullptr;
        // acceptDrops doubles as the mark of a surface already watched, so repeated calls skip it.
        if (surface && !surface->acceptDrops()) {
            surface->setAcceptDrops(true);
            surface->installEventFilter(this);
        }
    }
}

QString CDecoderDisplayBox::paneLabel(int index) const
{
    CVideoWidget* pane = m_panes->paneAt(index);
    return pane && pane->subWidget() ? pane->subWidget()->messageText() : QString();
}

// Depends on m_paneCount and m_record being current. With 4 analog channels, pane 6 shows
// channels[2].
void CDecoderDisplayBox::labelPanes(int analog)
{
    for (int i = 0; i < m_paneCount; ++i) {
        QString text;
        if (i < analog) {
            text = tr("Analog Channel");
        } else {
            const int c = i - analog;
            // The record holds 64 digital channels; none beyond.
            text = c < kMaxDigital ? digitalLabel(m_record->channels[c]) : tr("Not Configured");
        }
        m_panes->setWndMessage(m_panes->getWndHandle(i), text);
    }
}

bool CDecoderDisplayBox::showDecoder(long decoderId)
{
    // The only false return without a message.
    if (m_busy)
        return false;
    BusyGuard busy(m_busy);
    m_decoderId = decoderId;
    CGlobalLogic* logic = CGlobalLogic::Instance();
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    if (logic->getDeviceInfo(decoderId, &d) != 1) {
        FancyMessageBox::showMessage(
            tr("The device's id is not existing!Please delete this PreProgram and add the device again!"));
        return false;
    }
    const int n = paneCountFor(d.AnalogChan + d.DigitalChan);
    // Asks with channel -1 rather than a single channel, because labelPanes goes on to read the
    // items of all digital channels.
    if (logic->getDeviceConfig_V2(decoderId, -1, kConfigDigitalChannel, m_record.get(), kRecordSize, -1) <= 0) {
        FancyMessageBox::showMessage(tr("Get digital channel config failed."));
        return false;
    }
    changePageNo(n);
    labelPanes(d.AnalogChan);
    return true;
}

// Each check returns before the write, so a refused drop leaves the decoder and the pane's label
// as they were. The channel is read first so that the fields of its item not set here go back as
// the decoder gave them.
void CDecoderDisplayBox::assignSource(void* paneHandle, long sourceDeviceId, int sourceChannel)
{
    if (m_busy)
        return;
    BusyGuard busy(m_busy);
    CGlobalLogic* logic = CGlobalLogic::Instance();
    // The write goes out with the source's login: device configuration right.
    if (!logic->getUserPower(kRightDeviceConfig)) {
        FancyMessageBox::showMessage(tr("No Power!"));
        return;
    }
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    logic->getDeviceInfo(m_decoderId, &d);
    const int p = m_panes->getWndIndex(paneHandle);
    // The last test keeps c inside channels. With 4 analog and 16 digital channels, panes 4 to 19
    // pass this check and the next, giving c from 0 to 15.
    if (p == -1 || p >= d.AnalogChan + d.DigitalChan || p - d.AnalogChan >= kMaxDigital) {
        FancyMessageBox::showMessage(tr("Set channel failed, check channel is exist."));
        return;
    }
    if (p < d.AnalogChan) {
        FancyMessageBox::showMessage(tr("This channel is an analog channel."));
        return;
    }
    const int c = p - d.AnalogChan;
    // A failed read leaves another decoder's record in the buffer: nothing goes out.
    if (logic->getDeviceConfig_V2(m_decoderId, c, kConfigDigitalChannel, m_record.get(), kRecordSize, -1) <= 0) {
        FancyMessageBox::showMessage(tr("set channel failed"));
        return;
    }
    Kessa_DeviceInfo s;
    Kessa_InitDeviceInfo(&s);
    logic->getDeviceInfo(sourceDeviceId, &s);
    if (s.LoginHandle <= 0) {
        FancyMessageBox::showMessage(tr("The device is not Online."));
        return;
    }
    // Only the source's analog channels qualify: with AnalogChan 16, sourceChannel may be 0 to 15.
    if (sourceChannel < 0 || sourceChannel >= s.AnalogChan) {
        FancyMessageBox::showMessage(tr("Digital channel can not set."));
        return;
    }
    DIGIT_REMOTE_CONFIG entry;
    std::memset(&entry, 0, sizeof entry);
    entry.tourMember = 1;
    // Copies one byte less than the smaller array, so the zeroed entry keeps a closing zero and
    // longer text is cut.
    std::memcpy(entry.userName, s.UserName, std::min(sizeof entry.userName, sizeof s.UserName) - 1);
    std::memcpy(entry.password, s.Password, std::min(sizeof entry.password, sizeof s.Password) - 1);
    std::memcpy(entry.address, s.Address, std::min(sizeof entry.address, sizeof s.Address) - 1);
    entry.protocol = 0;
    entry.port = s.Port;
    putWordAt(entry, kRemoteChannelAt, sourceChannel);
    std::memcpy(reinterpret_cast<uint8_t*>(&entry) + kConfigNameAt, "Auto", 4);
    // The name field runs from 276 to 340, exactly where the device kind begins; a larger size
    // would overlap it.
    static_assert(kConfigNameAt + kConfigNameSize <= kDeviceKindAt, "name field");
    putWordAt(entry, kDeviceKindAt, s.DeviceType == 2 ? 0 : 1);
    putWordAt(entry, kStreamAt, 0);

    DIGIT_CHANNEL_INFO& item = m_record->channels[c];
    item.connectedConfig = 1;
    item.enable = 1;
    item.timeSync = 1;
    // Clearing the whole list drops earlier sources, so slot 0, selected by connectedConfig 1, is
    // the only one left.
    std::memset(item.remotes, 0, sizeof item.remotes);
    item.remotes[0] = entry;
    if (logic->setDeviceConfig_V2(m_decoderId, c, kConfigDigitalChannel, m_record.get(), kRecordSize) < 0) {
        FancyMessageBox::showMessage(tr("set channel failed"));
        return;
    }
    // Reached only after a successful write. The text follows digitalLabel's format, so a later
    // showDecoder labels the same source alike.
    m_panes->setWndMessage(paneHandle, QStringLiteral("%1:%2")
                                           .arg(LocalText::read(entry.address, int(sizeof entry.address)))
                                           .arg(sourceChannel + 1));
}

void CDecoderDisplayBox::handleDrop(void* paneHandle, QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasFormat(QLatin1String(QTVWallScene::kItemMime)))
        return;
    // Each usable row is assigned to the same pane in turn, so with several rows the last
    // successful one stays.
    for (const QMap<int, QVariant>& roles : QTVWallScene::decodeItems(data)) {
        long device = 0;
        int channel = 0;
        // A row of device type 2 is itself the source, at channel 0; a channel row names its owner
        // device and its own channel.
        if (roles.value(RoleDeviceType).toInt() == 2) {
            device = roles.value(RoleId).toLongLong();
        } else if (roles.value(RoleNodeKind).toInt() == NodeChannel) {
            device = roles.value(RoleOwnerDevice).toLongLong();
            channel = roles.value(RoleChannel).toInt();
        } else {
            continue;
        }
        // The dragged rows stay in their trees.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        assignSource(paneHandle, device, channel);
    }
}

bool CDecoderDisplayBox::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. Any format is
        // accepted here; handleDrop checks it at the drop.
        static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop:
        if (auto* surface = qobject_cast<QSubWidget*>(watched))
            handleDrop(surface->frameHandle(), static_cast<QDropEvent*>(event));
        else if (watched->isWidgetType())
            handleDrop(reinterpret_cast<void*>(static_cast<QWidget*>(watched)->winId()),
                       static_cast<QDropEvent*>(event));
        // Returning false lets the drop go on to the watched widget after it has been handled.
        return false;
    default:
        return QFrame::eventFilter(watched, event);
    }
}
