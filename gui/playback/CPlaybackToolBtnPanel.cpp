/*
 * Builds the tool strip and turns its clicks and choices into signals, without driving playback
 * itself. The looks come back the other way: some of the panel's signals are wired to its own
 * widgets, so the page can connect a source straight to them and the matching button or box
 * follows. The button group serves as the lookup from ButtonId to button. The split choice is the
 * one piece of state kept, so that it can be restored after full screen.
 */
#include "CPlaybackToolBtnPanel.h"

#include "FancyMessageBox.h"
#include "Skin.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
CPlaybackToolBtnPanel::OpenFileHook s_openFileHook = nullptr;
} // namespace

void CPlaybackToolBtnPanel::setOpenFileHook(OpenFileHook hook) { s_openFileHook = hook; }

CPlaybackToolBtnPanel::CPlaybackToolBtnPanel(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_mode = new QComboBox(this);
    m_mode->setMinimumWidth(80);
    m_mode->addItem(tr("File"));
    m_mode->addItem(tr("Time"));
    layout->addWidget(m_mode, 0, Qt::AlignBottom);
    layout->addSpacing(10);
    m_sync = new QCheckBox(tr("Sync Play"), this);
    m_sync->setFixedWidth(100);
    layout->addWidget(m_sync, 0, Qt::AlignBottom);
    auto* left = new QFrame(this);
    left->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(left);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("VToolBtnPanelGroup"));
    group->setFixedSize(400, 52);
    auto* buttons = new QHBoxLayout(group);
    buttons->setContentsMargins(0, 2, 0, 2);
    m_buttons = new QButtonGroup(this);
    // Play/Pause toggles by itself; an exclusive group would keep it checked.
    m_buttons->setExclusive(false);
    const QString skin = skinPath();
    struct ToolButton {
        int id;
        const char* tip;
        const char* normal;
        const char* disabled;
    };
    // The table order is the order on screen. QT_TR_NOOP marks a tip for translation and
    // tr(tool.tip) looks it up in the loop; a null disabled picture leads to the plain one-picture
    // branch.
    const ToolButton toolButtons[] = {{OpenFile, QT_TR_NOOP("Open File"), "/buttons/OpenFile.png", nullptr},
                          {Slow, QT_TR_NOOP("Slow"), "/buttons/SlowNormal.png", "/buttons/SlowDisabled.png"},
                          {Play, QT_TR_NOOP("Play"), "/buttons/PlayNormal.png", nullptr},
                          {Fast, QT_TR_NOOP("Fast"), "/buttons/FastNormal.png", "/buttons/FastDisabled.png"},
                          {Stop, QT_TR_NOOP("Stop"), "/buttons/StopNormal.png", "/buttons/StopDisabled.png"}};
    for (const ToolButton& tool : toolButtons) {
        auto* b = new QToolButton(group);
        b->setObjectName(QStringLiteral("VToolBtn"));
        b->setFixedSize(48, 48);
        b->setIconSize(QSize(48, 48));
        b->setFocusPolicy(Qt::StrongFocus);
        b->setToolTip(tr(tool.tip));
        QIcon icon;
        // Checked stands for running and shows the Pause picture, unchecked shows the Play
        // picture.
        if (tool.id == Play) {
            icon.addFile(skin + QStringLiteral("/buttons/PlayNormal.png"), QSize(), QIcon::Normal, QIcon::Off);
            icon.addFile(skin + QStringLiteral("/buttons/PauseNormal.png"), QSize(), QIcon::Normal, QIcon::On);
            b->setCheckable(true);
            b->setChecked(true);
        } else if (tool.disabled) {
            icon.addFile(skin + QLatin1String(tool.normal), QSize(), QIcon::Normal, QIcon::On);
            icon.addFile(skin + QLatin1String(tool.disabled), QSize(), QIcon::Disabled, QIcon::On);
            icon.addFile(skin + QLatin1String(tool.normal), QSize(), QIcon::Normal, QIcon::Off);
            icon.addFile(skin + QLatin1String(tool.disabled), QSize(), QIcon::Disabled, QIcon::Off);
        } else {
            icon.addFile(skin + QLatin1String(tool.normal));
        }
        b->setIcon(icon);
        m_buttons->addButton(b, tool.id);
        buttons->addWidget(b);
    }
    layout->addWidget(group);
    auto* right = new QFrame(this);
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(right);
    m_spacer = new QLabel(this);
    m_spacer->setFixedWidth(100);
    layout->addWidget(m_spacer);
    m_split = new QComboBox(this);
    m_split->setMinimumWidth(80);
    m_split->addItems({tr("Split 1"), tr("Split 4"), tr("Split 9"), tr("Split 16"), tr("Full Screen")});
    m_split->setCurrentIndex(1);
    layout->addWidget(m_split, 0, Qt::AlignBottom);

    // The mode box took index 0 before its signals were connected, so Sync Play and the spacer are
    // hidden by hand here. Connecting after setCurrentIndex also keeps the initial split from
    // being announced.
    onPlayModeChanged(0);

    connect(button(OpenFile), &QToolButton::clicked, this, &CPlaybackToolBtnPanel::onOpenFile);
    connect(button(Slow), &QToolButton::clicked, this, &CPlaybackToolBtnPanel::slow);
    connect(button(Play), &QToolButton::clicked, this, &CPlaybackToolBtnPanel::playOrPause);
    connect(button(Fast), &QToolButton::clicked, this, &CPlaybackToolBtnPanel::fast);
    connect(button(Stop), &QToolButton::clicked, this, &CPlaybackToolBtnPanel::stop);
    connect(m_mode, &QComboBox::currentIndexChanged, this, &CPlaybackToolBtnPanel::emitChangeRecordPanelType);
    connect(m_mode, &QComboBox::currentIndexChanged, this, &CPlaybackToolBtnPanel::onPlayModeChanged);
    connect(m_sync, &QCheckBox::stateChanged, this, &CPlaybackToolBtnPanel::changeSynPlayState);
    connect(m_split, &QComboBox::currentIndexChanged, this, &CPlaybackToolBtnPanel::onWndModeChanged);
    connect(this, &CPlaybackToolBtnPanel::setCurWndMode, m_split, &QComboBox::setCurrentIndex);
    connect(this, &CPlaybackToolBtnPanel::emitChangedPausedStyle, this, &CPlaybackToolBtnPanel::onPlayOrPauseState);
    connect(this, &CPlaybackToolBtnPanel::emitChangedStopedStyle, button(Stop), &QToolButton::setEnabled);
}

QToolButton* CPlaybackToolBtnPanel::button(int id) const
{
    return qobject_cast<QToolButton*>(m_buttons->button(id));
}

// The limit counts bytes in the local 8-bit encoding, the form in which the page copies the path
// into the record. In UTF-8, 60 characters of three bytes make 180 and are refused, although 60 is
// below the limit. A cancelled dialog gives an empty path and ends quietly.
void CPlaybackToolBtnPanel::onOpenFile()
{
    const QString title = tr("Open File");
    const QString filter = tr("Record File") + QStringLiteral("(*.h264 *.h265 *.avi)");
    const QString path = s_openFileHook ? s_openFileHook(this, title, filter)
                                        : QFileDialog::getOpenFileName(this, title, QDir::currentPath(), filter);
    if (path.isEmpty())
        return;
    // The record's path field holds 112 bytes; 108 leave room for the end.
    if (path.toLocal8Bit().size() > kMaxPathBytes) {
        FancyMessageBox::showMessage(tr("Open file failed, the record file path was too long"));
        return;
    }
    emit emitPlayLocalFile(path);
}

void CPlaybackToolBtnPanel::onWndModeChanged(int index)
{
    if (index < 0)
        return;
    // The index gives the side of a square: 0, 1, 2 and 3 become 1, 4, 9 and 16 panes. Full Screen
    // leaves m_splitIndex alone, so the split in use before it is still known.
    if (index <= 3) {
        m_splitIndex = index;
        emit changeWindowMode((index + 1) * (index + 1));
    } else if (index == 4) {
        emit emitMaximizeWindow(true);
    }
}

void CPlaybackToolBtnPanel::onPlayModeChanged(int mode)
{
    m_sync->setVisible(mode == 1);
    m_spacer->setVisible(mode == 1);
}

// Speeds are scaled so that 1024 is normal: 512 is half of it and reads " X1/2". Values outside
// the table clear the suffix, so one speed can go to this slot and to onFastedSpeed; 2048 marks
// Fast with " X2" and leaves Slow plain.
void CPlaybackToolBtnPanel::onSlowedSpeed(int speed)
{
    QString suffix;
    switch (speed) {
    case 512: suffix = QStringLiteral(" X1/2"); break;
    case 256: suffix = QStringLiteral(" X1/4"); break;
    case 128: suffix = QStringLiteral(" X1/8"); break;
    default: break;
    }
    button(Slow)->setToolTip(tr("Slow") + suffix);
}

void CPlaybackToolBtnPanel::onFastedSpeed(int speed)
{
    QString suffix;
    switch (speed) {
    case 2048: suffix = QStringLiteral(" X2"); break;
    case 4096: suffix = QStringLiteral(" X4"); break;
    case 8192: suffix = QStringLiteral(" X8"); break;
    default: break;
    }
    button(Fast)->setToolTip(tr("Fast") + suffix);
}

// Moves the box off Full Screen. With Split 9 chosen before, it goes from index 4 back to 2, and
// that change runs onWndModeChanged, which sends changeWindowMode(9) again.
void CPlaybackToolBtnPanel::onSetWndModeNum() { emit setCurWndMode(m_splitIndex); }

// The tip names what the next click will do, while the check mark shows the present state.
// setChecked does not raise clicked, so this correction never comes back as another playOrPause.
void CPlaybackToolBtnPanel::onPlayOrPauseState(bool paused)
{
    QToolButton* b = button(Play);
    b->setToolTip(paused ? tr("Play") : tr("Pause"));
    b->setChecked(!paused);
}
