/*
 * Builds the alarm settings page: a grid with one row per alarm kind, wrapped as the single tab of
 * a drop-down page. Showing the page loads the CMainIni values into the check boxes, and Apply
 * writes them back; ticking a box changes nothing until then. Rows are addressed by index
 * throughout, so the row table, the load and apply lists and the play slots must agree on the
 * order. Two values without a control travel from load to onApply in members, so load has to run
 * before onApply.
 */
#include "CAlarmConfigWidget.h"

#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "FancyMessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QSoundEffect>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

namespace {

// The position in kAlarmRows is the row number; text is translated when the row is built, and file
// is a bare name that load appends to the sound folder.
struct AlarmRow {
    const char* text;
    const char* file;
};

// Page order; the sound file of a kind is fixed.
const AlarmRow kAlarmRows[CAlarmGlobalConfigWidget::kRows] = {
    {QT_TRANSLATE_NOOP("CAlarmGlobalConfigWidget", "Motion Detect"), "motion.wav"},
    {QT_TRANSLATE_NOOP("CAlarmGlobalConfigWidget", "Camera Masking"), "cover.wav"},
    {QT_TRANSLATE_NOOP("CAlarmGlobalConfigWidget", "Video Loss"), "lost.wav"},
    {QT_TRANSLATE_NOOP("CAlarmGlobalConfigWidget", "IO Alarm"), "outAlarm.wav"},
};

} // namespace

// Builds the rows from kAlarmRows but fills in no settings; those arrive with the first showEvent.
CAlarmGlobalConfigWidget::CAlarmGlobalConfigWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    for (int row = 0; row < kRows; ++row) {
        m_enable[row] = new QCheckBox(tr(kAlarmRows[row].text), this);
        m_sound[row] = new QCheckBox(tr("Sound"), this);
        m_file[row] = new QLineEdit(this);
        // The path is for display only: load fills it and play reads it back, so the field doubles
        // as the store of the file to play.
        m_file[row]->setEnabled(false);
        m_file[row]->setReadOnly(true);
        m_play[row] = new QToolButton(this);
        m_play[row]->setText(tr("Play"));
        m_play[row]->setObjectName(QStringLiteral("SoundToolButton"));
        grid->addWidget(m_enable[row], row, 0);
        grid->addWidget(m_sound[row], row, 1);
        grid->addWidget(m_file[row], row, 2);
        grid->addWidget(m_play[row], row, 3);
    }
    m_apply = new QToolButton(this);
    m_apply->setText(tr("Apply"));
    m_apply->setObjectName(QStringLiteral("CommonToolButton"));
    grid->addWidget(m_apply, kRows, 0, 1, 4, Qt::AlignHCenter);
    // The empty row below Apply takes the spare height, which keeps the rows together at the top.
    grid->setRowStretch(kRows + 1, 1);

    connect(m_apply, &QToolButton::clicked, this, &CAlarmGlobalConfigWidget::onApply);
    // One slot per row, so the index here must match the number that slot passes to play.
    connect(m_play[0], &QToolButton::clicked, this, &CAlarmGlobalConfigWidget::onPlaySoundMD);
    connect(m_play[1], &QToolButton::clicked, this, &CAlarmGlobalConfigWidget::onPlaySoundBD);
    connect(m_play[2], &QToolButton::clicked, this, &CAlarmGlobalConfigWidget::onPlaySoundVL);
    connect(m_play[3], &QToolButton::clicked, this, &CAlarmGlobalConfigWidget::onPlaySoundIOAlarm);
}

// Reloads on each show, so ticks that were not applied are dropped when the page is hidden and
// shown again.
void CAlarmGlobalConfigWidget::showEvent(QShowEvent* event)
{
    load();
    QWidget::showEvent(event);
}

void CAlarmGlobalConfigWidget::load()
{
    m_enable[0]->setChecked(CMainIni::getMotionDetect());
    m_enable[1]->setChecked(CMainIni::getBlindDetect());
    m_enable[2]->setChecked(CMainIni::getVideoLoss());
    m_enable[3]->setChecked(CMainIni::getIOAlarm());
    m_sound[0]->setChecked(CMainIni::getSoundMD());
    m_sound[1]->setChecked(CMainIni::getSoundBD());
    m_sound[2]->setChecked(CMainIni::getSoundVL());
    m_sound[3]->setChecked(CMainIni::getSoundIOAlarm());
    // Kept only so that onApply can write the same values back.
    m_alarmRecord = CMainIni::getAlarmRecord();
    m_preRecordTime = CMainIni::getPreRecordTime();
    const QString folder = CGlobalData::Instance()->getSoundPath();
    // A sound that is not there is not offered as a path.
    for (int row = 0; row < kRows; ++row) {
        // Folder and name are joined without a separator, so getSoundPath has to end with one.
        const QString file = folder + QLatin1String(kAlarmRows[row].file);
        m_file[row]->setText(QFileInfo(file).isFile() ? file : QString());
    }
}

// Writes all ten values, changed or not. The calls run motion, loss, masking, IO while the rows
// run motion, masking, loss, IO, so check the index and not the line order when editing.
void CAlarmGlobalConfigWidget::onApply()
{
    CMainIni::setMotionDetect(m_enable[0]->isChecked());
    CMainIni::setVideoLoss(m_enable[2]->isChecked());
    CMainIni::setBlindDetect(m_enable[1]->isChecked());
    CMainIni::setIOAlarm(m_enable[3]->isChecked());
    CMainIni::setSoundMD(m_sound[0]->isChecked());
    CMainIni::setSoundVL(m_sound[2]->isChecked());
    CMainIni::setSoundBD(m_sound[1]->isChecked());
    CMainIni::setSoundIOAlarm(m_sound[3]->isChecked());
    CMainIni::setAlarmRecord(m_alarmRecord);
    CMainIni::setPreRecordTime(m_preRecordTime);
    FancyMessageBox::showMessage(tr("Success!"));
}

void CAlarmGlobalConfigWidget::play(int row)
{
    // The facade's one sound player; a missing file plays nothing.
    QSoundEffect* player = CGlobalLogic::Instance()->alarmSoundPlayer();
    // The player is shared, so a sound still running is cut off here, and a second click starts
    // the file from its beginning.
    player->stop();
    player->setSource(QUrl::fromLocalFile(m_file[row]->text()));
    player->play();
}

void CAlarmGlobalConfigWidget::onPlaySoundMD() { play(0); }
void CAlarmGlobalConfigWidget::onPlaySoundBD() { play(1); }
void CAlarmGlobalConfigWidget::onPlaySoundVL() { play(2); }
void CAlarmGlobalConfigWidget::onPlaySoundIOAlarm() { play(3); }

CAlarmConfigWidget::CAlarmConfigWidget(QWidget* parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_AlarmConfigWidget"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(35, 30, 35, 30);
    m_tabs = new QTabWidget(this);
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_global = new CAlarmGlobalConfigWidget(this);
    m_global->setObjectName(QStringLiteral("AlarmGlobal"));
    // The id selector limits the transparent background to the page itself; without it the rule
    // would also reach the boxes and buttons inside.
    m_global->setStyleSheet(QStringLiteral("#AlarmGlobal{background:transparent;}"));
    m_global->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->addTab(m_global, tr("Global Config"));
    grid->addWidget(m_tabs, 0, 0);
}

// The tab widget and the page are children of this widget, so Qt deletes them.
CAlarmConfigWidget::~CAlarmConfigWidget() = default;
