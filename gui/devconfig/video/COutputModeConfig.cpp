#include "COutputModeConfig.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

#include "CDeviceConfigWidget.h"
#include "CGlobalLogic.h"
#include "COverplayOSDWidget.h"
#include "CRegionalCoverageWidget.h"
#include "DeviceConfigTarget.h"
#include "FancyMessageBox.h"
#include "KessaClient.h"
#include "KessaConfigRecords.h"
#include "OverlayGeometry.h"
#include "RecordField.h"
#include "ui_COutputModeConfig.h"

namespace {

constexpr int kMaxName = 42;
constexpr long long kBlock = sizeof(OUTPUT_MODE_CHANNEL);
constexpr long long kTitleItem = offsetof(OUTPUT_MODE_CHANNEL, title);
constexpr long long kTimeItem = offsetof(OUTPUT_MODE_CHANNEL, time);

}   // namespace

COutputModeConfig::COutputModeConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CEncodeOverlayConfig)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_COutputModeConfig"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    m_form = new QWidget(this);
    ui->setupUi(m_form);
    grid->addWidget(m_form, 0, 0, 4, 12);
    const char* texts[3] = {"Apply", "OK", "Cancel"};
    QToolButton** buttons[3] = {&m_apply, &m_ok, &m_cancel};
    for (int i = 0; i < 3; ++i) {
        *buttons[i] = new QToolButton(this);
        (*buttons[i])->setText(tr(texts[i]));
        (*buttons[i])->setFixedSize(80, 35);
        (*buttons[i])->setObjectName(QStringLiteral("NormalControlButton"));
        grid->addWidget(*buttons[i], 7, 9 + i);
    }
    ui->lineEditChannelName->setMaxLength(kMaxName);
    ui->toolButtonAddReginMask->setObjectName(QStringLiteral("NormalFunctionToolButton"));
    initConfigBuffer(KESSA_CONFIG_OUTPUT_MODE, &m_record, kRecordSize);

    connect(m_apply, &QToolButton::clicked, this, &COutputModeConfig::onApply);
    connect(m_ok, &QToolButton::clicked, this, &COutputModeConfig::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &COutputModeConfig::onCancel);
    connect(ui->toolButtonAddReginMask, &QToolButton::clicked, this, &COutputModeConfig::onAddReginMask);
    connect(ui->checkBoxReginMaskOverLay, &QCheckBox::stateChanged, this, &COutputModeConfig::onReginMaskStateChanged);
    connect(ui->checkBoxEnableChannel, &QCheckBox::stateChanged, this, &COutputModeConfig::onChannelStateChanegd);
    connect(ui->checkBoxEnableTime, &QCheckBox::stateChanged, this, &COutputModeConfig::onTimeStateChanged);
    connect(ui->lineEditChannelName, &QLineEdit::textChanged, this, &COutputModeConfig::onChannelNameChanged);
    connect(ui->horizontalSliderTransparency, &QSlider::valueChanged, this, &COutputModeConfig::onSliderValueChanged);
    if (auto* window = qobject_cast<CDeviceConfigWidget*>(parent))
        connect(window, &CDeviceConfigWidget::deviceChanged, this, &COutputModeConfig::onDeviceChanged);
}

COutputModeConfig::~COutputModeConfig()
{
    delete ui;
}

QRect COutputModeConfig::previewArea() const
{
    return QRect(ui->Video->mapTo(this, QPoint(0, 0)), QSize(500, 350));
}

long long COutputModeConfig::blockAt() const
{
    return KESSA_OVERLAY_CHANNELS_AT + m_channel * kBlock;
}

void COutputModeConfig::showEvent(QShowEvent* event)
{
    emit capture();
    CConfigPageBase::showEvent(event);
}

void COutputModeConfig::setChildWidgetsEnabled(bool enabled)
{
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children)
        if (w != m_cancel && w != overlay())
            w->setEnabled(enabled);
}

void COutputModeConfig::setGroupVisible(const std::initializer_list<QWidget*>& group, bool shown)
{
    for (QWidget* w : group)
        w->setVisible(shown);
}

void COutputModeConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_OUTPUT_MODE || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    setChildWidgetsEnabled(valid != 0);
    m_device = deviceId;
    m_channel = std::max(channel, 0);
    const RecordField r(m_record, kRecordSize);
    const bool all = r.u8(KESSA_OVERLAY_ALL_AT) != 0;
    const int a = r.i32(KESSA_OVERLAY_ANALOG_AT), d = r.i32(KESSA_OVERLAY_DIGITAL_AT);
    const std::initializer_list<QWidget*> names{ui->label, ui->lineEditChannelName};
    const std::initializer_list<QWidget*> titles{ui->checkBoxEnableChannel, ui->checkBoxEnableTime,
                                                 ui->checkBoxReginMaskOverLay, ui->toolButtonAddReginMask};
    const std::initializer_list<QWidget*> device{ui->label_4, ui->horizontalSliderTransparency, ui->label_5,
                                                 ui->checkBoxRecordStatus, ui->checkBoxAlarmStatus,
                                                 ui->checkBoxAntiShake};
    bool n = true, t = true, g = true;
    if (!all) {
        if (channel < 0) {
            n = t = false;
        } else if (channel < a) {
            g = false;
        } else if (channel < a + d) {
            t = g = false;
        } else {
            n = !ui->lineEditChannelName->isHidden();
            t = !ui->checkBoxEnableChannel->isHidden();
            g = !ui->checkBoxAntiShake->isHidden();
        }
    }
    // Channels from 64 on have no block and no name in the record.
    if (channel >= 64)
        n = t = false;
    setGroupVisible(names, n);
    setGroupVisible(titles, t);
    setGroupVisible(device, g);

    if (n) {
        const QSignalBlocker quiet(ui->lineEditChannelName);
        ui->lineEditChannelName->setText(r.text(KESSA_OVERLAY_NAMES_AT + 64LL * m_channel, 64));
        m_acceptedName = ui->lineEditChannelName->text();
    }
    if (t) {
        ui->checkBoxEnableChannel->setChecked(r.u8(blockAt() + kTitleItem + 25) != 0);
        placeOverlayLabel(0);
        ui->checkBoxEnableTime->setChecked(r.u8(blockAt() + kTimeItem + 25) != 0);
        placeOverlayLabel(1);
    } else {
        if (m_title)
            m_title->hide();
        if (m_time)
            m_time->hide();
    }
    m_sliderLive = false;
    ui->horizontalSliderTransparency->setValue(r.i32(KESSA_OVERLAY_ALPHA_AT));
    ui->label_5->setText(QString::number(ui->horizontalSliderTransparency->value()));
    ui->checkBoxRecordStatus->setChecked(r.u8(KESSA_OVERLAY_RECORD_AT) != 0);
    ui->checkBoxAlarmStatus->setChecked(r.u8(KESSA_OVERLAY_ALARM_AT) != 0);
    ui->checkBoxAntiShake->setChecked(r.u8(KESSA_OVERLAY_SHAKE_AT) != 0);
    if (t) {
        bool any = false;
        for (int k = 0; k < 4; ++k)
            any = any || r.u8(blockAt() + 28LL * k + 25) != 0;
        ui->checkBoxReginMaskOverLay->setChecked(any);
        ui->toolButtonAddReginMask->setEnabled(valid && any);
        placeMaskRects();
    } else {
        for (CRegionalCoverageWidget* m : m_masks)
            if (m)
                m->hide();
    }
    m_sliderLive = true;
    if (!valid)
        setChildWidgetsEnabled(false);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

COverplayOSDWidget* COutputModeConfig::ensureLabel(int kind)
{
    COverplayOSDWidget*& l = label(kind);
    if (!l)
        l = new COverplayOSDWidget(this, kind);
    return l;
}

void COutputModeConfig::placeOverlayLabel(int kind)
{
    COverplayOSDWidget* l = ensureLabel(kind);
    const RecordField r(m_record, kRecordSize);
    const QString text = kind == 0 ? r.text(blockAt() + offsetof(OUTPUT_MODE_CHANNEL, titleText), 80)
                                   : OverlayGeometry::clockSample(r);
    const int estimated = 8 * int(text.toLocal8Bit().size());
    const long long item = blockAt() + (kind == 0 ? kTitleItem : kTimeItem);
    const QRect p = previewArea();
    l->move(OverlayGeometry::placeLabel(p, r.i32(item + 8), r.i32(item + 12), estimated));
    l->setArea(p.x(), p.y(), p.width(), p.height(), text);
    l->fitToText();
    QCheckBox* box = kind == 0 ? ui->checkBoxEnableChannel : ui->checkBoxEnableTime;
    l->setVisible(box->isChecked());
    l->raise();
}

void COutputModeConfig::placeMaskRects()
{
    if (m_channel < 0)
        return;
    const RecordField r(m_record, kRecordSize);
    const QRect p = previewArea();
    for (int k = 0; k < 4; ++k) {
        if (!m_masks[k])
            m_masks[k] = new CRegionalCoverageWidget(p.left(), p.top(), p.right(), p.bottom(), this);
        const long long item = blockAt() + 28LL * k;
        if (r.u8(item + 25)) {
            m_masks[k]->setGeometry(OverlayGeometry::maskRect(p, r.i32(item + 8), r.i32(item + 12), r.i32(item + 16),
                                                              r.i32(item + 20)));
            m_masks[k]->show();
            m_masks[k]->raise();
        } else {
            m_masks[k]->hide();
        }
    }
}

void COutputModeConfig::storeOverlayLabelPosition(int kind)
{
    QCheckBox* box = kind == 0 ? ui->checkBoxEnableChannel : ui->checkBoxEnableTime;
    COverplayOSDWidget* l = label(kind);
    if (!box->isChecked() || !l)
        return;
    const QPoint at = OverlayGeometry::storePosition(previewArea(), l->settled());
    if (at.x() < 0)
        qDebug() << "ChannelName-PosX:" << l->settled().x() << at.x();
    if (at.y() < 0)
        qDebug() << "ChannelName-PosY:" << l->settled().y() << at.y();
    RecordField r(m_record, kRecordSize);
    const long long item = blockAt() + (kind == 0 ? kTitleItem : kTimeItem);
    r.setI32(item + 8, at.x());
    r.setI32(item + 12, at.y());
}

void COutputModeConfig::storeMaskRects()
{
    RecordField r(m_record, kRecordSize);
    const QRect p = previewArea();
    for (int k = 0; k < 4; ++k) {
        if (!m_masks[k])
            continue;
        const long long item = blockAt() + 28LL * k;
        if (m_masks[k]->isVisible()) {
            int out[4];
            OverlayGeometry::storeMask(p, m_masks[k]->geometry(), out);
            r.setU8(item + 25, 1);
            for (int i = 0; i < 4; ++i)
                r.setI32(item + 8 + 4 * i, out[i]);
        } else {
            r.setU8(item + 25, 0);
        }
    }
}

bool COutputModeConfig::renderTitleBitmap()
{
    if (!m_title)
        return true;
    QImage image(m_title->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    m_title->render(&image);
    const int w = image.width(), h = image.height();
    const QImage wide = image.scaled(2 * w, h, Qt::IgnoreAspectRatio);
    const QByteArray bits = OverlayGeometry::packBitmap(wide);
    // The bitmap must end before the general settings the record carries.
    if (KESSA_OVERLAY_BITMAP_AT + bits.size() > KESSA_OVERLAY_GENERAL_AT) {
        FancyMessageBox::showMessage(tr("channel name is too long"));
        return false;
    }
    RecordField r(m_record, kRecordSize);
    r.setI32(KESSA_OVERLAY_BITMAP_W_AT, 2 * w);
    r.setI32(KESSA_OVERLAY_BITMAP_H_AT, h);
    if (uint8_t* out = r.at(KESSA_OVERLAY_BITMAP_AT, int(bits.size())))
        std::memcpy(out, bits.constData(), size_t(bits.size()));
    for (int y = 0; y < h; ++y) {
        QString row;
        for (int x = 0; x < 2 * w; ++x) {
            const long long n = (long long)y * 2 * w + x;
            row += (uchar(bits[int(n / 8)]) & (0x80u >> (n % 8))) ? QLatin1Char('#') : QLatin1Char(' ');
        }
        qDebug().noquote() << row;
    }
    return true;
}

void COutputModeConfig::onSaveConfig()
{
    if (!isConfigLoaded())
        return CConfigPageBase::onSaveConfig();
    RecordField r(m_record, kRecordSize);
    if (!ui->lineEditChannelName->isHidden()) {
        const QByteArray name = ui->lineEditChannelName->text().toLocal8Bit();
        if (name.size() > 63) {
            FancyMessageBox::showMessage(tr("%1 is too long!").arg(tr("Channel Name")));
            return;
        }
        if (!renderTitleBitmap())
            return;
        r.setBytes(KESSA_OVERLAY_NAMES_AT + 64LL * m_channel, 64, name);
    }
    if (!ui->checkBoxEnableChannel->isHidden()) {
        r.setU8(blockAt() + kTitleItem + 25, ui->checkBoxEnableChannel->isChecked() ? 1 : 0);
        storeOverlayLabelPosition(0);
    }
    if (!ui->checkBoxEnableTime->isHidden()) {
        r.setU8(blockAt() + kTimeItem + 25, ui->checkBoxEnableTime->isChecked() ? 1 : 0);
        storeOverlayLabelPosition(1);
    }
    r.setI32(KESSA_OVERLAY_ALPHA_AT, ui->horizontalSliderTransparency->value());
    r.setU8(KESSA_OVERLAY_RECORD_AT, ui->checkBoxRecordStatus->isChecked() ? 1 : 0);
    r.setU8(KESSA_OVERLAY_ALARM_AT, ui->checkBoxAlarmStatus->isChecked() ? 1 : 0);
    r.setU8(KESSA_OVERLAY_SHAKE_AT, ui->checkBoxAntiShake->isChecked() ? 1 : 0);
    if (!ui->toolButtonAddReginMask->isHidden()) {
        storeMaskRects();
        if (!ui->checkBoxReginMaskOverLay->isChecked())
            for (int k = 0; k < 4; ++k)
                r.setU8(blockAt() + 28LL * k + 25, 0);
    }
    CConfigPageBase::onSaveConfig();
}

void COutputModeConfig::onChannelNameChanged(const QString& text)
{
    const QSignalBlocker quiet(ui->lineEditChannelName);
    if (text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char('"'))) {
        FancyMessageBox::showMessage(tr("Unsupport character"));
        ui->lineEditChannelName->setText(m_acceptedName);
        return;
    }
    if (text.toLocal8Bit().size() > kMaxName) {
        ui->lineEditChannelName->setText(m_acceptedName);
        return;
    }
    if (text == m_acceptedName)
        return;
    m_acceptedName = text;
    if (m_title) {
        const QRect p = previewArea();
        m_title->setArea(p.x(), p.y(), p.width(), p.height(), text);
        m_title->fitToText();
    }
}

void COutputModeConfig::onChannelStateChanegd(int state)
{
    ensureLabel(0)->setVisible(state != 0);
    m_title->raise();
}

void COutputModeConfig::onTimeStateChanged(int state)
{
    ensureLabel(1)->setVisible(state != 0);
    m_time->raise();
}

void COutputModeConfig::onReginMaskStateChanged(int state)
{
    ui->toolButtonAddReginMask->setEnabled(state != 0);
    if (state == 0)
        for (CRegionalCoverageWidget* m : m_masks)
            if (m)
                m->hide();
}

void COutputModeConfig::onAddReginMask()
{
    for (CRegionalCoverageWidget* m : m_masks)
        if (m && !m->isVisible()) {
            m->show();
            m->raise();
            return;
        }
}

void COutputModeConfig::onSliderValueChanged(int value)
{
    if (m_sliderLive)
        ui->label_5->setText(QString::number(value));
}

void COutputModeConfig::onUpdateCapturePic(QString path)
{
    const QPixmap picture(path);
    if (picture.isNull())
        return;
    ui->Video->setPixmap(picture.scaled(500, 350, Qt::IgnoreAspectRatio));
}

void COutputModeConfig::onDeviceChanged(long deviceId, int channel)
{
    m_device = deviceId;
    m_channel = std::max(channel, 0);
    Kessa_DeviceInfo info{};
    CGlobalLogic* logic = CGlobalLogic::existing();
    if (!logic || logic->getDeviceInfo(deviceId, &info) <= 0)
        return;
    ui->checkBoxReginMaskOverLay->setVisible(info.AnalogChan > 0);
    ui->toolButtonAddReginMask->setVisible(info.AnalogChan > 0);
}

void COutputModeConfig::onCancel()
{
    emit returnToMainPanel();
}

void COutputModeConfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}

void COutputModeConfig::onApply()
{
    onSaveConfig();
}
