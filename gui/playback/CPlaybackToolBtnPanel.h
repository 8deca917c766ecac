// The strip under the playback page's position slider: file or time mode,
// "Sync Play", the five play buttons (Open File, Slow, Play/Pause, Fast,
// Stop) and the split choice. It keeps no playback state beyond what it
// shows; the page and the facade feed the play, stop and speed looks back.
#pragma once

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

class CPlaybackToolBtnPanel : public QWidget
{
    Q_OBJECT

public:
    enum ButtonId { OpenFile = 0, Slow = 1, Play = 2, Fast = 3, Stop = 4 };
    static constexpr int kMaxPathBytes = 108;

    explicit CPlaybackToolBtnPanel(QWidget* parent = nullptr);

    QToolButton* button(int id) const;
    QComboBox* modeChoice() const { return m_mode; }
    QComboBox* splitChoice() const { return m_split; }
    QCheckBox* syncPlay() const { return m_sync; }
    QLabel* spacerLabel() const { return m_spacer; }
    int splitIndex() const { return m_splitIndex; }

    // The open-file dialog; tests answer it through this hook (null: the
    // real dialog).
    using OpenFileHook = QString (*)(QWidget* parent, const QString& title, const QString& filter);
    static void setOpenFileHook(OpenFileHook hook);

public slots:
    void onOpenFile();
    void onWndModeChanged(int index);
    void onPlayModeChanged(int mode);
    void onSlowedSpeed(int speed);
    void onFastedSpeed(int speed);
    void onSetWndModeNum();
    void onPlayOrPauseState(bool paused);

signals:
    void playOrPause();
    void stop();
    void slow();
    void fast();
    void emitPlayLocalFile(const QString& path);
    void emitChangeRecordPanelType(int mode);
    void changeWindowMode(int panes);
    void changeSynPlayState(int state);
    void emitMaximizeWindow(bool on);
    void setCurWndMode(int index);
    void emitChangedPausedStyle(bool paused);
    void emitChangedStopedStyle(bool enabled);

private:
    QButtonGroup* m_buttons = nullptr;
    QCheckBox* m_sync = nullptr;
    QLabel* m_spacer = nullptr;
    QComboBox* m_mode = nullptr;
    QComboBox* m_split = nullptr;
    int m_splitIndex = 1;
};
