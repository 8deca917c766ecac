/*
 * Edits the main and extra stream settings of one channel directly inside the raw encode record.
 * onUpdateConfig locates the channel's part of the record, keeps its offset in m_editedAt and
 * fills the form from it. After that, most list changes write their value into the record and emit
 * a request for the bit rates that go with it. The answers refill the bit-rate lists, and an
 * answer that follows a size change can also rebuild the extra stream's choices. onSaveConfig
 * writes the remaining widgets and hands over to the base class. m_handlers keeps the form's own
 * filling from being taken for user input.
 */
#include "CEncodeMediaConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <cstring>

#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "RecordField.h"
#include "ui_CEncodeMediaConfig.h"

namespace {

constexpr long long kFormat = sizeof(ENCODE_STREAM_FORMAT);
constexpr long long kChannelRecord = sizeof(ENCODE_CHANNEL_RECORD);
constexpr int kMainSizeLimit = 25, kExtraSizeLimit = 18;   // numbers a list position may stand for
constexpr int kMaxFps = 120;

// Byte offsets inside one stream format. The first seven are 32-bit integers filling bytes 0 to
// 27, which is the 28-byte block copyToOwnGrid copies; the two flags at 40 and 41 are single
// bytes.
enum : int { kCompression = 0, kSize = 4, kControl = 8, kQuality = 12, kFps = 16, kBitRate = 20, kGop = 24,
             kVideo = 40, kAudio = 41 };

// The digital part is a grid with one channel record per cell, so the column advances by a whole
// record. The row is widened to 64 bits before it is multiplied.
long long gridAt(int row, int column)
{
    return KESSA_ENCODE_DIGITAL_AT + (long long)row * KESSA_ENCODE_DIGITAL_ROW + column * kChannelRecord;
}

}   // namespace

CEncodeMediaConfig::CEncodeMediaConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CEncodeMediaConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CEncodeMediaConfig"));
    initConfigBuffer(KESSA_CONFIG_ENCODE, &m_record, kRecordSize);
    // The extra compression list stays in use while hidden: it holds the numbers offered for the
    // extra stream, and its position follows the main list.
    ui->comboBoxCompressionExtra->hide();

    // The position in these lists is tied to the stored value. Quality and I-frame interval are
    // stored as position + 1, so "Worst" is 1 and "Best" is 6, while rate control is stored as the
    // position itself, CBR 0 and VBR 1. Reordering the items would change what gets saved.
    for (QComboBox* q : {ui->comboBoxQualityMain, ui->comboBoxQualityExtra})
        for (const char* t : {"Worst", "Worse", "General", "Good", "Better", "Best"})
            q->addItem(tr(t));
    for (QComboBox* c : {ui->comboBoxStreamCtrlMain, ui->comboBoxStreamCtrlExtra}) {
        c->addItem(tr("CBR"));
        c->addItem(tr("VBR"));
    }
    for (QComboBox* g : {ui->comboBoxIFrameInterMain, ui->comboBoxIFrameInterExtra})
        for (int i = 1; i <= 12; ++i)
            g->addItem(QString::number(i));

    using Combo = void (QComboBox::*)(int);
    // The typed member pointer picks the int form of currentIndexChanged where Qt also offers a
    // text form. The connections come after the fixed lists are filled, because adding the first
    // item to an empty combo box selects it and emits the signal.
    const Combo changed = &QComboBox::currentIndexChanged;
    connect(ui->comboBoxCompressionMain, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexCompressionMain);
    // The main list drives both streams. Qt runs slots in the order they were connected, so the
    // main stream is updated before the extra one.
    connect(ui->comboBoxCompressionMain, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexCompressionExtra);
    connect(ui->comboBoxResolutionMain, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexResolutionMain);
    connect(ui->comboBoxResolutionExtra, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexResolutionExtra);
    connect(ui->comboBoxQualityMain, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexQualityMain);
    connect(ui->comboBoxQualityExtra, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexQualityExtra);
    connect(ui->comboBoxFPSMain, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexFPSMain);
    connect(ui->comboBoxFPSExtra, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexFPSExtra);
    connect(ui->comboBoxStreamCtrlMain, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlMain);
    connect(ui->comboBoxStreamCtrlExtra, changed, this, &CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlExtra);
    connect(ui->checkBoxVideoExtra, &QCheckBox::stateChanged, this,
            &CEncodeMediaConfig::onExtraVideoCheckStateChanged);
    connect(ui->checkBoxSmartH264Enable, &QCheckBox::stateChanged, this,
            &CEncodeMediaConfig::onChangedSmartH264Enable);
}

CEncodeMediaConfig::~CEncodeMediaConfig()
{
    delete ui;
}

// Both flags are set before the base class handles the event, so anything raised while it runs
// already finds the handlers off. m_fetching stays set until onUpdateConfig accepts a record for
// the current device and channel.
void CEncodeMediaConfig::showEvent(QShowEvent* event)
{
    m_handlers = false;
    // Rate answers that arrive before the record are of the last one.
    m_fetching = true;
    CConfigPageBase::showEvent(event);
}

// Any stream other than 0 counts as the extra one. The result means nothing while m_editedAt is
// -1, so that has to be ruled out first.
long long CEncodeMediaConfig::streamAt(int stream) const
{
    return m_editedAt + (stream == 0 ? 0 : KESSA_ENCODE_EXTRA_STREAM * kFormat);
}

// Direct children are enough, since Qt disables everything inside a disabled widget. The overlay
// is skipped so that it keeps its own state.
void CEncodeMediaConfig::setChildWidgetsEnabled(bool enabled)
{
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children)
        if (w != overlay())
            w->setEnabled(enabled);
}

// The extra video box is left out of the list because it is the switch that turns the stream back
// on. When the stream is on, only one of bit rate and quality stays usable: bit rate for CBR,
// quality otherwise.
void CEncodeMediaConfig::setExtraStreamEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->checkBoxAudioExtra, ui->comboBoxResolutionExtra,
                                                      ui->comboBoxQualityExtra, ui->comboBoxFPSExtra,
                                                      ui->comboBoxStreamCtrlExtra, ui->comboBoxBitRateExtra,
                                                      ui->comboBoxIFrameInterExtra})
        w->setEnabled(on);
    if (on) {
        const bool cbr = ui->comboBoxStreamCtrlExtra->currentIndex() == 0;
        ui->comboBoxBitRateExtra->setEnabled(cbr);
        ui->comboBoxQualityExtra->setEnabled(!cbr);
    }
}

void CEncodeMediaConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    // Answers for another record type, device or channel are dropped, so a late reply cannot
    // overwrite the form after the user has moved on.
    if (type != KESSA_CONFIG_ENCODE || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    qDebug("Update Encode Media Config");
    m_fetching = false;
    m_handlers = false;
    m_sizeChanged = false;
    setChildWidgetsEnabled(valid != 0);
    // This has to follow setChildWidgetsEnabled, which would enable the box again. Main video is
    // shown but cannot be switched off here.
    ui->checkBoxVideoMain->setEnabled(false);

    RecordField r(m_record, kRecordSize);
    const int analog = std::clamp(r.i32(KESSA_ENCODE_ANALOG_COUNT_AT), 0, 64);
    const int ch = std::max(0, channel);
    m_channel = ch;
    m_digital = -1;
    m_column = 0;
    m_editedAt = -1;
    // Channels past the analog ones use the digital grid: with 16 analog inputs, channel 20 is
    // digital row 4. With no analog inputs, channel 5 edits cell (5, 5) if that cell's video byte
    // is 1, and otherwise cell (5, 0). A digital index of 64 or more leaves m_editedAt at -1.
    if (ch >= analog && r.i32(KESSA_ENCODE_DIGITAL_FLAG_AT) != 0) {
        if (ch - analog < 64) {
            m_digital = ch - analog;
            m_column = ch < 64 && r.u8(gridAt(ch, ch) + kVideo) == 1 ? ch : 0;
            m_editedAt = gridAt(m_digital, m_column);
        }
    } else if (ch < 64) {
        m_editedAt = KESSA_ENCODE_ANALOG_AT + ch * kChannelRecord;
    }
    if (m_editedAt < 0) {
        // No record of this channel in the device's table: nothing to edit.
        setChildWidgetsEnabled(false);
        // On this path m_handlers stays false and m_editedAt stays -1, so neither later list
        // changes nor onSaveConfig touch the record.
        CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, 0);
        return;
    }
    // A device with analog inputs has one video standard for all channels; without them each
    // channel has its own. The tables must be built from it before the size names are read below.
    const int standard = analog > 0 ? r.i32(KESSA_ENCODE_STANDARD_AT)
                                    : r.i32(KESSA_ENCODE_CHANNEL_STD_AT + (long long)ch * KESSA_ENCODE_CHANNEL_STD_STEP);
    m_tables.buildEncodeTables(standard);
    std::memcpy(m_previous, m_record + m_editedAt, sizeof m_previous);
    const long long mainAt = streamAt(0), extraAt = streamAt(1);

    // Compressions and capture sizes offered, each item carrying its number.
    ui->comboBoxCompressionMain->clear();
    ui->comboBoxCompressionExtra->clear();
    for (int n = 0; n < EncodeTables::kCompressions; ++n) {
        const QString name = tr(EncodeTables::compressionName(n));
        if (r.i32(KESSA_ENCODE_MAIN_CODECS_AT + 4LL * n))
            ui->comboBoxCompressionMain->addItem(name, n);
        if (r.i32(KESSA_ENCODE_EXTRA_CODECS_AT + 4LL * n))
            ui->comboBoxCompressionExtra->addItem(name, n);
    }
    // Only offered entries are listed, so a position is not a number: if just 1 and 3 are offered,
    // 3 sits at position 1. A stored number that is not offered makes findData return -1 and
    // nothing is selected.
    ui->comboBoxCompressionMain->setCurrentIndex(ui->comboBoxCompressionMain->findData(r.i32(mainAt + kCompression)));
    ui->comboBoxCompressionExtra->setCurrentIndex(
        ui->comboBoxCompressionExtra->findData(r.i32(extraAt + kCompression)));
    ui->comboBoxResolutionMain->clear();
    ui->comboBoxResolutionExtra->clear();
    for (int n = 0; n < EncodeTables::kSizes; ++n) {
        const QString name = tr(m_tables.size(n).name);
        if (r.i32(KESSA_ENCODE_MAIN_SIZES_AT + 4LL * n))
            ui->comboBoxResolutionMain->addItem(name, n);
        if (r.i32(KESSA_ENCODE_EXTRA_SIZES_AT + 4LL * n))
            ui->comboBoxResolutionExtra->addItem(name, n);
    }
    ui->comboBoxResolutionMain->setCurrentIndex(ui->comboBoxResolutionMain->findData(r.i32(mainAt + kSize)));
    ui->comboBoxResolutionExtra->setCurrentIndex(ui->comboBoxResolutionExtra->findData(r.i32(extraAt + kSize)));

    // Quality, frame rates, bit-rate control, I-frame interval.
    ui->comboBoxQualityMain->setCurrentIndex(r.i32(mainAt + kQuality) - 1);
    ui->comboBoxQualityExtra->setCurrentIndex(r.i32(extraAt + kQuality) - 1);
    // The clamp keeps a wild value in the record from creating an endless list.
    const int highest[2] = {std::clamp(r.i32(KESSA_ENCODE_MAIN_FPS_AT), 0, kMaxFps),
                            std::clamp(r.i32(KESSA_ENCODE_EXTRA_FPS_AT), 0, kMaxFps)};
    QComboBox* fps[2] = {ui->comboBoxFPSMain, ui->comboBoxFPSExtra};
    QComboBox* ctrl[2] = {ui->comboBoxStreamCtrlMain, ui->comboBoxStreamCtrlExtra};
    QComboBox* rate[2] = {ui->comboBoxBitRateMain, ui->comboBoxBitRateExtra};
    QComboBox* quality[2] = {ui->comboBoxQualityMain, ui->comboBoxQualityExtra};
    QComboBox* gop[2] = {ui->comboBoxIFrameInterMain, ui->comboBoxIFrameInterExtra};
    for (int s = 0; s < 2; ++s) {
        const long long at = streamAt(s);
        fps[s]->clear();
        for (int f = 1; f <= highest[s]; ++f)
            fps[s]->addItem(QString::number(f));
        // A stored rate above the limit shows the highest one: 30 with a limit of 25 selects index
        // 24, the item "25". With a limit of 0 the list is empty and the index is -1.
        fps[s]->setCurrentIndex(std::min(r.i32(at + kFps), highest[s]) - 1);
        const int control = r.i32(at + kControl);
        ctrl[s]->setCurrentIndex(control == 0 || control == 1 ? control : -1);
        if (control == 0 || control == 1) {
            rate[s]->setEnabled(control == 0);
            quality[s]->setEnabled(control == 1);
        }
        gop[s]->setCurrentIndex(r.i32(at + kGop) - 1);
    }

    ui->checkBoxVideoMain->setChecked(r.u8(mainAt + kVideo) != 0);
    ui->checkBoxAudioMain->setChecked(r.u8(mainAt + kAudio) != 0);
    // Extra audio counts only while extra video is on, so video 0 with audio 1 shows an unchecked
    // audio box, and saving then stores 0. The enabling is done explicitly because the check box
    // handler is still off.
    const bool extraVideo = r.u8(extraAt + kVideo) != 0;
    ui->checkBoxVideoExtra->setChecked(extraVideo);
    ui->checkBoxAudioExtra->setChecked(extraVideo && r.u8(extraAt + kAudio) != 0);
    setExtraStreamEnabled(extraVideo);
    ui->checkBoxAudioExtra->setEnabled(extraVideo);

    // Profiles: the camera's own three, or those the device's mask offers.
    QComboBox* profile = ui->comboBoxStaticEncodeMain;
    profile->clear();
    const long long camProfileAt = KESSA_ENCODE_CAM_PROFILE_AT + (long long)ch * KESSA_ENCODE_CAM_PROFILE_STEP;
    if (DeviceConfigTarget::deviceType == 2) {
        if (r.u8(KESSA_ENCODE_PROFILE_CHOICE_AT)) {
            profile->addItem(tr("baseline"), 51);
            profile->addItem(tr("main profile"), 41);
            profile->addItem(tr("high profile"), 40);
            profile->setCurrentIndex(r.i32(camProfileAt) - 1);
        }
    } else {
        // Each mask bit adds one profile, and the stored position counts only the listed ones:
        // mask 5 lists baseline and high, so position 1 is high. With a single item the stored
        // position is ignored. A mask outside 1 to 7 leaves the list empty, which hides it.
        const int mask = r.i32(KESSA_ENCODE_PROFILES_AT);
        if (mask >= 1 && mask <= 7) {
            if (mask & 1)
                profile->addItem(tr("baseline"));
            if (mask & 2)
                profile->addItem(tr("main profile"));
            if (mask & 4)
                profile->addItem(tr("high profile"));
            profile->setCurrentIndex(profile->count() == 1 ? 0 : r.i32(KESSA_ENCODE_PROFILE_POS_AT));
        }
    }
    m_profileItems = profile->count() > 0;
    profile->setVisible(m_profileItems);
    ui->labelStaticEncode->setVisible(m_profileItems);

    // Cleared first so that a device without this option does not keep the tick from the record
    // shown before.
    ui->checkBoxSmartH264Enable->setChecked(false);
    const bool smart = r.u8(KESSA_ENCODE_SMART_OFFERED_AT) != 0;
    ui->labelSmartH264->setVisible(smart);
    ui->checkBoxSmartH264Enable->setVisible(smart);
    if (smart)
        ui->checkBoxSmartH264Enable->setChecked(r.u8(KESSA_ENCODE_SMART_AT + ch) != 0);

    // The filling above enables single widgets again, so a failed read has to disable them once
    // more at the end.
    if (!valid)
        setChildWidgetsEnabled(false);
    // Only now does every widget hold its record value. With the handlers on any earlier, filling
    // the lists would write to the record and send requests.
    m_handlers = true;
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

// Selects the first rate that reaches the wanted one, or the last if none does. With 512, 1024,
// 2048, wanting 1000 gives index 1 and wanting 4000 gives index 2. A zero or negative entry ends
// the list, and an empty list gives -1.
int CEncodeMediaConfig::fillBitRateList(QComboBox* box, const int32_t* rates, int wanted)
{
    box->clear();
    int selected = -1;
    for (int i = 0; i < 6; ++i) {
        if (rates[i] <= 0)
            break;
        box->addItem(QString::number(rates[i]));
        if (selected < 0 && rates[i] >= wanted)
            selected = i;
    }
    if (selected < 0)
        selected = box->count() - 1;
    box->setCurrentIndex(selected);
    return selected;
}

// The list must be at least 32 bytes long, because eight integers are copied although only the
// first six are looked at. Copying also avoids reading integers through a char pointer that may
// not be aligned.
void CEncodeMediaConfig::takeBitRates(int stream, const char* list, int wanted)
{
    if (!list || (stream != 0 && stream != 1))
        return;
    int32_t rates[8];
    std::memcpy(rates, list, sizeof rates);
    fillBitRateList(stream == 0 ? ui->comboBoxBitRateMain : ui->comboBoxBitRateExtra, rates, wanted);
}

// Refills the list around the rate already stored in the record, whereas
// onUpdateEncodeBitRateValue takes a suggested rate from its caller.
void CEncodeMediaConfig::onUpdateQualifiedRate(int stream, char* list)
{
    if (m_fetching || m_editedAt < 0)
        return;
    RecordField r(m_record, kRecordSize);
    takeBitRates(stream, list, r.i32(streamAt(stream) + kBitRate));
}

void CEncodeMediaConfig::onUpdateEncodeBitRateValue(int stream, char* list, int suggested)
{
    if (m_fetching || m_editedAt < 0 || !list)
        return;
    takeBitRates(stream, list, suggested);
    int32_t marked = 0;
    std::memcpy(&marked, list + offsetof(KESSA_RATE_RECORD, qualified), sizeof marked);
    // The answer to the recomputation's own re-selection starts no new one.
    if (m_sizeChanged && marked != 1) {
        m_sizeChanged = false;
        recomputeExtraStream();
    } else {
        m_sizeChanged = false;
    }
}

// Without an area of its own a request uses m_area, which both streams share and which is zeroed
// each time. Both areas are members, so the pointer stays valid after the emit returns.
void CEncodeMediaConfig::request(int stream, int* area)
{
    if (!area) {
        std::memset(m_area, 0, sizeof m_area);
        area = m_area;
    }
    emit getCodeStearmValue(m_record, m_channel, stream, area);
}

// Makes the seven integer fields of the edited stream and of the channel's own diagonal cell
// agree; the video and audio bytes lie beyond the 28 bytes copied. Analog channels have no such
// cell and return early.
void CEncodeMediaConfig::copyToOwnGrid(int stream)
{
    if (m_digital < 0 || m_channel >= 64)
        return;
    RecordField r(m_record, kRecordSize);
    const long long offset = stream == 0 ? 0 : KESSA_ENCODE_EXTRA_STREAM * kFormat;
    r.copy(gridAt(m_channel, m_channel) + offset, streamAt(stream), 28);
}

// The index is the main list's position for both streams, while the number stored comes from each
// stream's own list. Moving the extra list starts no further handler, as its signal is not
// connected. The two H265 flags belong to the whole record, not to one stream: number 8 sets them
// to 1 and any other number to 0.
void CEncodeMediaConfig::compressionChanged(int stream, int index)
{
    QComboBox* source = stream == 0 ? ui->comboBoxCompressionMain : ui->comboBoxCompressionExtra;
    if (index >= source->count())
        return;   // no extra item at the main position: the extra stream keeps its own
    if (stream == 1)
        ui->comboBoxCompressionExtra->setCurrentIndex(index);
    const int value = source->itemData(index).toInt();
    RecordField r(m_record, kRecordSize);
    r.setU8(KESSA_ENCODE_H265_FLAG_AT, value == 8 ? 1 : 0);
    r.setU8(KESSA_ENCODE_H265_FLAG2_AT, value == 8 ? 1 : 0);
    r.setI32(streamAt(stream) + kCompression, value);
    copyToOwnGrid(stream);
    request(stream);
}

void CEncodeMediaConfig::onChangeCurrentIndexCompressionMain(int index)
{
    if (!handlersOff(index))
        compressionChanged(0, index);
}

void CEncodeMediaConfig::onChangeCurrentIndexCompressionExtra(int index)
{
    if (!handlersOff(index))
        compressionChanged(1, index);
}

void CEncodeMediaConfig::resolutionChanged(int stream, int index)
{
    m_sizeChanged = false;
    QComboBox* box = stream == 0 ? ui->comboBoxResolutionMain : ui->comboBoxResolutionExtra;
    const int number = box->itemData(index).toInt();
    if (number > (stream == 0 ? kMainSizeLimit : kExtraSizeLimit))
        return;
    RecordField r(m_record, kRecordSize);
    r.setI32(streamAt(stream) + kSize, number);
    if (stream == 1) {
        // The extra stream has its own area so that later requests, which clear m_area, cannot
        // wipe the mark set here. The mark tells onUpdateEncodeBitRateValue that
        // recomputeExtraStream made this selection. Dividing by 4 turns the byte offset into an
        // integer index.
        std::memset(m_extraArea, 0, sizeof m_extraArea);
        if (m_reselect)
            m_extraArea[offsetof(KESSA_RATE_RECORD, qualified) / 4] = 1;
        m_reselect = false;
        request(1, m_extraArea);
    } else {
        request(0);
    }
    // Set after the request, so it applies to an answer that arrives once this method has
    // returned.
    m_sizeChanged = true;
}

void CEncodeMediaConfig::onChangeCurrentIndexResolutionMain(int index)
{
    if (!handlersOff(index))
        resolutionChanged(0, index);
}

void CEncodeMediaConfig::onChangeCurrentIndexResolutionExtra(int index)
{
    if (!handlersOff(index))
        resolutionChanged(1, index);
}

void CEncodeMediaConfig::qualityChanged(int stream, int index)
{
    RecordField r(m_record, kRecordSize);
    // The record is written before the request because the request hands over the record itself,
    // not the single value.
    r.setI32(streamAt(stream) + kQuality, index + 1);
    copyToOwnGrid(stream);
    request(stream);
}

void CEncodeMediaConfig::onChangeCurrentIndexQualityMain(int index)
{
    if (!handlersOff(index))
        qualityChanged(0, index);
}

void CEncodeMediaConfig::onChangeCurrentIndexQualityExtra(int index)
{
    if (!handlersOff(index))
        qualityChanged(1, index);
}

void CEncodeMediaConfig::fpsChanged(int stream, int index)
{
    const long long offset = stream == 0 ? 0 : KESSA_ENCODE_EXTRA_STREAM * kFormat;
    // For digital channels the format is saved just before the change: going from 25 to 15 leaves
    // 25 in m_previous and 15 in the record, and the signal passes both. Analog channels keep the
    // copy taken at the last load or save.
    if (m_digital >= 0)
        std::memcpy(m_previous + offset, m_record + streamAt(stream), size_t(kFormat));
    RecordField r(m_record, kRecordSize);
    r.setI32(streamAt(stream) + kFps, index + 1);
    std::memset(m_area, 0, sizeof m_area);
    emit getCodeStreamValueByFrameChanged(m_record, m_channel, m_previous + offset, stream, m_area);
}

void CEncodeMediaConfig::onChangeCurrentIndexFPSMain(int index)
{
    if (!handlersOff(index))
        fpsChanged(0, index);
}

void CEncodeMediaConfig::onChangeCurrentIndexFPSExtra(int index)
{
    if (!handlersOff(index))
        fpsChanged(1, index);
}

void CEncodeMediaConfig::streamCtrlChanged(int stream, int index)
{
    (stream == 0 ? ui->comboBoxBitRateMain : ui->comboBoxBitRateExtra)->setEnabled(index == 0);
    (stream == 0 ? ui->comboBoxQualityMain : ui->comboBoxQualityExtra)->setEnabled(index != 0);
    RecordField r(m_record, kRecordSize);
    r.setI32(streamAt(stream) + kControl, index);
    request(stream);
}

void CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlMain(int index)
{
    if (!handlersOff(index))
        streamCtrlChanged(0, index);
}

void CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlExtra(int index)
{
    if (!handlersOff(index))
        streamCtrlChanged(1, index);
}

void CEncodeMediaConfig::onExtraVideoCheckStateChanged(int state)
{
    if (!m_handlers)
        return;
    // Qt reports 0 for unchecked and 2 for checked. Only the widgets change here; the record keeps
    // its video and audio bytes until onSaveConfig.
    if (state <= 0)
        ui->checkBoxAudioExtra->setChecked(false);
    setExtraStreamEnabled(state != 0);
    ui->checkBoxAudioExtra->setEnabled(state > 0);
}

void CEncodeMediaConfig::onChangedSmartH264Enable(int state)
{
    if (!m_handlers)
        return;
    QComboBox* lists[4] = {ui->comboBoxIFrameInterMain, ui->comboBoxIFrameInterExtra, ui->comboBoxStreamCtrlMain,
                           ui->comboBoxStreamCtrlExtra};
    // Position 1 means an interval of 2 and VBR. The selections come first because a switch to VBR
    // runs streamCtrlChanged, which disables the bit-rate lists; the main one is enabled again
    // afterwards. Switching the option off unlocks the four lists but leaves their selections as
    // they are.
    if (state != 0) {
        for (QComboBox* c : lists)
            c->setCurrentIndex(1);
        for (QComboBox* c : lists)
            c->setEnabled(false);
        ui->comboBoxBitRateExtra->setEnabled(false);
        ui->checkBoxAudioMain->setEnabled(false);
        ui->comboBoxBitRateMain->setEnabled(true);
    } else {
        for (QComboBox* c : lists)
            c->setEnabled(true);
    }
}

void CEncodeMediaConfig::recomputeExtraStream()
{
    if (m_editedAt < 0)
        return;
    RecordField r(m_record, kRecordSize);
    const EncodeTables::ExtraPlan plan = m_tables.planExtraStream(r, m_channel, m_editedAt, m_digital);
    const long long extraAt = streamAt(1);
    // The planned size is stored even when the rest of the plan is not usable, and prevSize below
    // picks it up.
    if (plan.extraSize >= 0 && plan.extraSize < EncodeTables::kSizes)
        r.setI32(extraAt + kSize, plan.extraSize);
    if (!plan.ok)
        return;
    setExtraStreamEnabled(r.u8(extraAt + kVideo) != 0);
    // Read before the lists are rebuilt, since the handlers triggered further down write to these
    // same fields.
    const int prevSize = r.i32(extraAt + kSize), prevFps = r.i32(extraAt + kFps);
    const int prevCtrl = r.i32(extraAt + kControl), prevQuality = r.i32(extraAt + kQuality),
              prevGop = r.i32(extraAt + kGop);

    m_handlers = false;
    QComboBox* sizes = ui->comboBoxResolutionExtra;
    sizes->clear();
    for (int n = 0; n < EncodeTables::kSizes; ++n) {
        // Bit n stands for size n, so a mask of 10 offers sizes 1 and 3. The flags are also
        // written back so that the record agrees with the list.
        const bool offered = plan.offered >> n & 1u;
        if (offered)
            sizes->addItem(EncodeTables::captureSizeName(n), n);
        r.setI32(KESSA_ENCODE_EXTRA_SIZES_AT + 4LL * n, offered ? 1 : 0);
    }
    QComboBox* fps = ui->comboBoxFPSExtra;
    if (fps->count() != plan.extraLimit) {
        fps->clear();
        for (int f = 1; f <= plan.extraLimit; ++f)
            fps->addItem(QString::number(f));
    }

    m_handlers = true;
    // Refilling has already selected position 0, and Qt signals only real changes. Going through
    // -1 makes sure that selecting position 0 still starts a request.
    sizes->setCurrentIndex(-1);
    int at = sizes->findData(prevSize);
    if (at < 0)
        at = 0;
    m_reselect = true;
    sizes->setCurrentIndex(at);
    m_reselect = false;
    if (sizes->currentIndex() >= 0)
        r.setI32(extraAt + kSize, sizes->currentData().toInt());
    // A rate above the new limit drops to it: 25 with a limit of 15 gives index 14, stored as 15.
    // A limit of 0 gives -1 and leaves the record alone.
    const int frame = prevFps - 1 < plan.extraLimit ? prevFps - 1 : plan.extraLimit - 1;
    fps->setCurrentIndex(frame);
    if (frame >= 0)
        r.setI32(extraAt + kFps, frame + 1);
    // Each value is written again after its list is set. A value without a matching item clears
    // the selection, and the second write keeps it in the record.
    ui->comboBoxStreamCtrlExtra->setCurrentIndex(prevCtrl);
    r.setI32(extraAt + kControl, prevCtrl);
    ui->comboBoxQualityExtra->setCurrentIndex(prevQuality - 1);
    r.setI32(extraAt + kQuality, prevQuality);
    ui->comboBoxIFrameInterExtra->setCurrentIndex(prevGop - 1);
    r.setI32(extraAt + kGop, prevGop);
}

void CEncodeMediaConfig::onSaveConfig()
{
    if (m_editedAt >= 0 && isConfigLoaded()) {
        RecordField r(m_record, kRecordSize);
        QComboBox* profile = ui->comboBoxStaticEncodeMain;
        const long long camProfileAt =
            KESSA_ENCODE_CAM_PROFILE_AT + (long long)m_channel * KESSA_ENCODE_CAM_PROFILE_STEP;
        // isHidden looks only at the list's own hidden flag, so this also works when the page
        // itself is not on screen. The position is stored from 1, followed by the item's number:
        // "main profile" on device type 2 stores 2 and 41. Items without a number store 0.
        if (!profile->isHidden() && profile->currentIndex() >= 0) {
            r.setI32(camProfileAt, profile->currentIndex() + 1);
            r.setI32(camProfileAt + 4, profile->currentData().isValid() ? profile->currentData().toInt() : 0);
        }
        if (m_profileItems && profile->currentIndex() >= 0)
            r.setI32(KESSA_ENCODE_PROFILE_POS_AT, profile->currentIndex());

        QComboBox* ctrl[2] = {ui->comboBoxStreamCtrlMain, ui->comboBoxStreamCtrlExtra};
        QComboBox* rate[2] = {ui->comboBoxBitRateMain, ui->comboBoxBitRateExtra};
        QComboBox* gop[2] = {ui->comboBoxIFrameInterMain, ui->comboBoxIFrameInterExtra};
        QCheckBox* video[2] = {ui->checkBoxVideoMain, ui->checkBoxVideoExtra};
        QCheckBox* audio[2] = {ui->checkBoxAudioMain, ui->checkBoxAudioExtra};
        QComboBox* codec[2] = {ui->comboBoxCompressionMain, ui->comboBoxCompressionExtra};
        // Size, quality and frame rate are not handled here because their handlers wrote them at
        // the moment of change. A list without a selection leaves its field as it was.
        for (int s = 0; s < 2; ++s) {
            const long long at = streamAt(s);
            if (ctrl[s]->currentIndex() >= 0)
                r.setI32(at + kControl, ctrl[s]->currentIndex());
            // An empty list keeps the rate the device sent.
            if (rate[s]->count() > 0)
                r.setI32(at + kBitRate, rate[s]->currentText().toInt());
            if (gop[s]->currentIndex() >= 0)
                r.setI32(at + kGop, gop[s]->currentIndex() + 1);
            r.setU8(at + kVideo, video[s]->isChecked() ? 1 : 0);
            r.setU8(at + kAudio, audio[s]->isChecked() ? 1 : 0);
            if (codec[s]->currentIndex() >= 0)
                r.setI32(at + kCompression, codec[s]->currentData().toInt());
        }
        // Renews the comparison copy, so that the next frame-rate change on an analog channel is
        // measured against what was saved.
        std::memcpy(m_previous, m_record + m_editedAt, sizeof m_previous);
        if (r.u8(KESSA_ENCODE_SMART_OFFERED_AT) && m_channel < 64)
            r.setU8(KESSA_ENCODE_SMART_AT + m_channel, ui->checkBoxSmartH264Enable->isChecked() ? 1 : 0);
    }
    // Called last so that the base class finds the record complete. It also runs when there was
    // nothing to edit.
    CConfigPageBase::onSaveConfig();
}
