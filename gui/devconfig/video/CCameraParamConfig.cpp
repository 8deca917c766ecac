#include "CCameraParamConfig.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

#include "DeviceConfigTarget.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "RecordField.h"
#include "ui_CCameraParamConfig.h"

namespace {

constexpr int kSize = int(sizeof(CAMERA_PARAM_INFO));

void addItems(QComboBox* box, std::initializer_list<const char*> texts, bool translate = true)
{
    for (const char* t : texts)
        box->addItem(translate ? CCameraParamConfig::tr(t) : QString::fromLatin1(t));
}

// A box without a selection keeps the value the camera sent.
void storeIndex(RecordField& r, long long at, const QComboBox* box)
{
    if (box->currentIndex() >= 0)
        r.setI32(at, box->currentIndex());
}

}   // namespace

CCameraParamConfig::CCameraParamConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CCameraParamConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CCameraParamConfig"));
    initConfigBuffer(KESSA_CONFIG_CAMERA_PARAM, &m_record, kSize);
    addItems(ui->comboBoxDayNightMode, {"DNAutoOper", "Multicolor", "BlackWhite"});
    addItems(ui->comboBoxSceneMode, {"Auto", "Indoor", "Outdoor"});
    addItems(ui->comboBoxVideoProfile, {"Style1", "Style2", "Style3"});
    addItems(ui->comboBoxSlowShutter, {"None", "Low", "Middle", "Strong"});
    addItems(ui->comboBoxDayNTLevel, {"0", "1", "2", "3", "4", "5"}, false);
    addItems(ui->comboBoxNightNTLevel, {"0", "1", "2", "3", "4", "5"}, false);
    for (QComboBox* b : {ui->comboBoxAGC, ui->comboBoxWideDynamic, ui->comboBoxBlacklight, ui->comboBoxMirror,
                         ui->comboBoxAntiFlashing, ui->comboBoxAutoIris, ui->comboBoxFlip, ui->comboBoxIRSwap})
        addItems(b, {"OFF", "ON"});
    addItems(ui->comboBoxIRCUT, {"SyncSwitch", "AutoSwitch"});
    addItems(ui->comboBoxClearFog, {"OFF", "ON"});
    ui->comboBoxClearFog->setCurrentIndex(-1);
    addItems(ui->comboBoxFisheyeApp, {"Ceil", "Tabl", "Wall"});
    ui->comboBoxFisheyeApp->setCurrentIndex(0);
    ui->comboBoxFisheyeApp->setEnabled(false);

    const QRegularExpression time(QStringLiteral("100|([0-9]{0,2}[.][0-9]{1,3})"));
    ui->lineEditExposureModeTimeLower->setValidator(new QRegularExpressionValidator(time, this));
    ui->lineEditExposureModeTimeUpper->setValidator(new QRegularExpressionValidator(time, this));
    const QRegularExpression percent(QStringLiteral("100|[0-9]{1,2}"));
    for (QLineEdit* e : {ui->lineEditAEReference, ui->lineEditAGCUpper, ui->lineEditWideDynamicUpper,
                         ui->lineEditClearFogLevel})
        e->setValidator(new QRegularExpressionValidator(percent, this));

    for (QToolButton* b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CCameraParamConfig::onApply);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CCameraParamConfig::onOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CCameraParamConfig::returnToMainPanel);
    connect(ui->lineEditExposureModeTimeLower, &QLineEdit::textChanged, this,
            &CCameraParamConfig::onLeExposureModeTimeChanged);
    connect(ui->lineEditExposureModeTimeUpper, &QLineEdit::textChanged, this,
            &CCameraParamConfig::onLeExposureModeTimeChanged);
    connect(ui->horizontalSliderDNCThreshold, &QSlider::valueChanged, this,
            &CCameraParamConfig::onSliderValueChangedDNCT);
    connect(ui->horizontalSliderAESensitivity, &QSlider::valueChanged, this,
            &CCameraParamConfig::onSliderValueChangedAE);
    using Combo = void (QComboBox::*)(int);
    const Combo changed = &QComboBox::currentIndexChanged;
    connect(ui->comboBoxExposureMode, changed, this, &CCameraParamConfig::onCurrentIndexChangedScene);
    connect(ui->comboBoxAGC, changed, this, &CCameraParamConfig::onCurrentIndexAGC);
    connect(ui->comboBoxWideDynamic, changed, this, &CCameraParamConfig::onCurrentIndexWideDynamic);
    connect(ui->comboBoxClearFog, changed, this, &CCameraParamConfig::onCurrentIndexClearFogChanged);
}

CCameraParamConfig::~CCameraParamConfig()
{
    delete ui;
}

QString CCameraParamConfig::levelText(uint32_t level)
{
    // A level of 0 has no fraction of a second: it shows as 0.
    const uint32_t fraction = level ? 1000000u / level : 0u;
    return tr("HandOper") + QStringLiteral("_1/") + QString::number(fraction);
}

void CCameraParamConfig::setChildWidgetsEnabled(bool enabled)
{
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children)
        if (w != ui->toolButtonCancel && w != overlay())
            w->setEnabled(enabled);
}

void CCameraParamConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_CAMERA_PARAM || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    qDebug("Update CameraParam Config");
    setChildWidgetsEnabled(valid != 0);
    RecordField r(m_record, kSize);

    // The levels, longest first, sorted in the buffer itself.
    const int n = std::clamp(r.i32(KESSA_CAMERA_LEVEL_COUNT_AT), 0, KESSA_CAMERA_MAX_LEVELS);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const uint32_t a = r.u32(KESSA_CAMERA_LEVELS_AT + 4LL * i), b = r.u32(KESSA_CAMERA_LEVELS_AT + 4LL * j);
            if (b > a) {
                r.setU32(KESSA_CAMERA_LEVELS_AT + 4LL * i, b);
                r.setU32(KESSA_CAMERA_LEVELS_AT + 4LL * j, a);
            }
        }
    ui->comboBoxExposureMode->clear();
    ui->comboBoxExposureMode->addItem(tr("Auto"));
    for (int i = 0; i < n; ++i)
        ui->comboBoxExposureMode->addItem(levelText(r.u32(KESSA_CAMERA_LEVELS_AT + 4LL * i)));
    ui->comboBoxExposureMode->setCurrentIndex(r.i32(KESSA_CAMERA_EXPOSURE_AT));
    onCurrentIndexChangedScene(ui->comboBoxExposureMode->currentIndex());
    ui->comboBoxSceneMode->setCurrentIndex(r.i32(KESSA_CAMERA_SCENE_AT));

    const int low = r.i32(KESSA_CAMERA_EXP_LOW_AT), high = r.i32(KESSA_CAMERA_EXP_HIGH_AT);
    if (low != 0 || high != 0) {
        ui->lineEditExposureModeTimeLower->setText(QString::asprintf("%0.3f", low / 1000.0));
        ui->lineEditExposureModeTimeUpper->setText(QString::asprintf("%0.3f", high / 1000.0));
    } else {
        ui->lineEditExposureModeTimeLower->setText(QStringLiteral("0"));
        ui->lineEditExposureModeTimeUpper->setText(QStringLiteral("80.0"));
    }
    ui->comboBoxBlacklight->setCurrentIndex(r.i32(KESSA_CAMERA_BACKLIGHT_AT));
    ui->comboBoxAutoIris->setCurrentIndex(r.i32(KESSA_CAMERA_IRIS_AT));
    ui->comboBoxDayNightMode->setCurrentIndex(r.i32(KESSA_CAMERA_DAYNIGHT_AT));
    ui->comboBoxAGC->setCurrentIndex(r.i32(KESSA_CAMERA_AGC_AT));
    ui->lineEditAGCUpper->setText(QString::number(r.i32(KESSA_CAMERA_AGC_UPPER_AT)));
    ui->lineEditAEReference->setText(QString::number(r.i32(KESSA_CAMERA_AE_REF_AT)));
    ui->comboBoxWideDynamic->setCurrentIndex(r.i32(KESSA_CAMERA_WIDE_AT));
    ui->lineEditWideDynamicUpper->setEnabled(valid && ui->comboBoxWideDynamic->currentIndex() != 0);
    ui->lineEditWideDynamicUpper->setText(QString::number(r.i32(KESSA_CAMERA_WIDE_UPPER_AT)));
    ui->comboBoxSlowShutter->setCurrentIndex(r.i32(KESSA_CAMERA_SLOW_SHUTTER_AT) >> 1);
    ui->comboBoxIRCUT->setCurrentIndex(r.i32(KESSA_CAMERA_IRCUT_AT));
    ui->comboBoxDayNTLevel->setCurrentIndex(r.i32(KESSA_CAMERA_DAY_NR_AT));
    ui->comboBoxNightNTLevel->setCurrentIndex(r.i32(KESSA_CAMERA_NIGHT_NR_AT));
    ui->horizontalSliderDNCThreshold->setValue(r.i32(KESSA_CAMERA_DNC_AT));
    ui->horizontalSliderAESensitivity->setValue(r.i32(KESSA_CAMERA_AE_SENS_AT));
    ui->comboBoxAntiFlashing->setCurrentIndex(r.i32(KESSA_CAMERA_FLICKER_AT));
    ui->comboBoxFlip->setCurrentIndex(r.i32(KESSA_CAMERA_FLIP_AT));
    ui->comboBoxMirror->setCurrentIndex(r.i32(KESSA_CAMERA_MIRROR_AT));
    ui->comboBoxIRSwap->setCurrentIndex(r.i32(KESSA_CAMERA_IRSWAP_AT));
    ui->comboBoxVideoProfile->setCurrentIndex(r.i32(KESSA_CAMERA_PROFILE_AT));

    const bool fog = r.u8(KESSA_CAMERA_CLEARFOG_OFFERED_AT) != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->labelClearFog, ui->comboBoxClearFog, ui->labelClearFogLevel,
                                                      ui->lineEditClearFogLevel})
        w->setVisible(fog);
    if (fog) {
        ui->comboBoxClearFog->setCurrentIndex(r.u8(KESSA_CAMERA_CLEARFOG_AT));
        ui->lineEditClearFogLevel->setText(QString::number(r.i32(KESSA_CAMERA_CLEARFOG_LEVEL_AT)));
    }
    const bool fisheye = r.u8(KESSA_CAMERA_FISHEYE_OFFERED_AT) != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->labelFisheyeSecene, ui->comboBoxFisheyeSecene,
                                                      ui->labelFisheyeApp, ui->comboBoxFisheyeApp})
        w->setVisible(fisheye);
    if (fisheye) {
        const int mount = r.i32(KESSA_CAMERA_FISH_MOUNT_AT);
        ui->comboBoxFisheyeApp->setCurrentIndex(mount);
        ui->comboBoxFisheyeSecene->clear();
        if (mount == 0) {
            ui->comboBoxFisheyeSecene->addItem(tr("ORIG"), 0);
            ui->comboBoxFisheyeSecene->addItem(tr("R"), 1);
            ui->comboBoxFisheyeSecene->addItem(tr("P360_SEPE"), 6);
            ui->comboBoxFisheyeSecene->addItem(tr("RRRR_R"), 10);
        } else if (mount == 2) {
            ui->comboBoxFisheyeSecene->addItem(tr("ORIG"), 3);
        }
        const int at = ui->comboBoxFisheyeSecene->findData(r.i32(KESSA_CAMERA_FISH_MODE_AT));
        if (at >= 0)
            ui->comboBoxFisheyeSecene->setCurrentIndex(at);
    }
    // The mount is shown, never edited; the upper edits follow their switches.
    ui->comboBoxFisheyeApp->setEnabled(false);
    if (valid) {
        onCurrentIndexAGC(ui->comboBoxAGC->currentIndex());
        onCurrentIndexWideDynamic(ui->comboBoxWideDynamic->currentIndex());
        onCurrentIndexClearFogChanged(ui->comboBoxClearFog->currentIndex());
    }
    if (!valid)
        setChildWidgetsEnabled(false);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

bool CCameraParamConfig::saveCameraParam()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();   // the base refuses and says so
        return false;
    }
    RecordField r(m_record, kSize);
    // Every check first: a refused save leaves the record as received.
    const bool automatic = ui->comboBoxExposureMode->currentIndex() == 0;
    int low = 0, high = 0;
    if (automatic) {
        const float lowMs = ui->lineEditExposureModeTimeLower->text().toFloat();
        const float highMs = ui->lineEditExposureModeTimeUpper->text().toFloat();
        low = int((lowMs + 0.0001f) * 1000);
        high = int((highMs + 0.0001f) * 1000);
        if (uint32_t(low - 100) > 79900u || uint32_t(high - 100) > 79900u) {
            FancyMessageBox::showMessage(tr("The exposure time must be more than 0.1 ms and less than 80 ms"));
            return false;
        }
    }
    storeIndex(r, KESSA_CAMERA_SCENE_AT, ui->comboBoxSceneMode);
    if (automatic) {
        r.setI32(KESSA_CAMERA_EXP_LOW_AT, low);
        r.setI32(KESSA_CAMERA_EXP_HIGH_AT, high);
    }
    storeIndex(r, KESSA_CAMERA_DAYNIGHT_AT, ui->comboBoxDayNightMode);
    storeIndex(r, KESSA_CAMERA_IRIS_AT, ui->comboBoxAutoIris);
    storeIndex(r, KESSA_CAMERA_AGC_AT, ui->comboBoxAGC);
    r.setU32(KESSA_CAMERA_AGC_UPPER_AT, ui->lineEditAGCUpper->text().toUInt());
    storeIndex(r, KESSA_CAMERA_BACKLIGHT_AT, ui->comboBoxBlacklight);
    r.setU32(KESSA_CAMERA_AE_REF_AT, ui->lineEditAEReference->text().toUInt());
    storeIndex(r, KESSA_CAMERA_WIDE_AT, ui->comboBoxWideDynamic);
    r.setU32(KESSA_CAMERA_WIDE_UPPER_AT, ui->lineEditWideDynamicUpper->text().toUInt());
    if (ui->comboBoxSlowShutter->currentIndex() >= 0)
        r.setI32(KESSA_CAMERA_SLOW_SHUTTER_AT, 2 * ui->comboBoxSlowShutter->currentIndex());
    storeIndex(r, KESSA_CAMERA_IRCUT_AT, ui->comboBoxIRCUT);
    storeIndex(r, KESSA_CAMERA_DAY_NR_AT, ui->comboBoxDayNTLevel);
    storeIndex(r, KESSA_CAMERA_NIGHT_NR_AT, ui->comboBoxNightNTLevel);
    r.setI32(KESSA_CAMERA_DNC_AT, ui->horizontalSliderDNCThreshold->value());
    r.setI32(KESSA_CAMERA_AE_SENS_AT, ui->horizontalSliderAESensitivity->value());
    storeIndex(r, KESSA_CAMERA_FLICKER_AT, ui->comboBoxAntiFlashing);
    storeIndex(r, KESSA_CAMERA_MIRROR_AT, ui->comboBoxMirror);
    storeIndex(r, KESSA_CAMERA_FLIP_AT, ui->comboBoxFlip);
    storeIndex(r, KESSA_CAMERA_IRSWAP_AT, ui->comboBoxIRSwap);
    storeIndex(r, KESSA_CAMERA_PROFILE_AT, ui->comboBoxVideoProfile);
    storeIndex(r, KESSA_CAMERA_EXPOSURE_AT, ui->comboBoxExposureMode);
    if (r.u8(KESSA_CAMERA_CLEARFOG_OFFERED_AT)) {
        if (ui->comboBoxClearFog->currentIndex() >= 0)
            r.setU8(KESSA_CAMERA_CLEARFOG_AT, ui->comboBoxClearFog->currentIndex() != 0 ? 1 : 0);
        r.setI32(KESSA_CAMERA_CLEARFOG_LEVEL_AT, ui->lineEditClearFogLevel->text().toInt());
    }
    if (r.u8(KESSA_CAMERA_FISHEYE_OFFERED_AT))
        r.setI32(KESSA_CAMERA_FISH_MODE_AT, ui->comboBoxFisheyeSecene->count() > 0
                                                ? ui->comboBoxFisheyeSecene->currentData().toInt()
                                                : 0);
    CConfigPageBase::onSaveConfig();
    return true;
}

void CCameraParamConfig::onApply()
{
    saveCameraParam();
}

void CCameraParamConfig::onOK()
{
    if (saveCameraParam())
        emit returnToMainPanel();
}

void CCameraParamConfig::onCurrentIndexChangedScene(int index)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->labelExposureTime, ui->lineEditExposureModeTimeLower,
                                                      ui->labelExposureDash, ui->lineEditExposureModeTimeUpper,
                                                      ui->labelExposureMs})
        w->setVisible(index == 0);
}

void CCameraParamConfig::onLeExposureModeTimeChanged()
{
    const double low = ui->lineEditExposureModeTimeLower->text().toDouble();
    const double high = ui->lineEditExposureModeTimeUpper->text().toDouble();
    if (low - high > 0)
        ui->lineEditExposureModeTimeUpper->setText(ui->lineEditExposureModeTimeLower->text());
}

void CCameraParamConfig::onCurrentIndexAGC(int index)
{
    ui->lineEditAGCUpper->setEnabled(index != 0);
}

void CCameraParamConfig::onCurrentIndexWideDynamic(int index)
{
    ui->lineEditWideDynamicUpper->setEnabled(index != 0);
}

void CCameraParamConfig::onCurrentIndexClearFogChanged(int index)
{
    ui->lineEditClearFogLevel->setEnabled(index != 0);
}

void CCameraParamConfig::onSliderValueChangedDNCT(int value)
{
    ui->labelDNCValue->setText(QString::number(value));
}

void CCameraParamConfig::onSliderValueChangedAE(int value)
{
    ui->labelAEValue->setText(QString::number(value));
}
