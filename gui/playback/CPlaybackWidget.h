// The playback page (function 7); its panes start at window base 256.
// Its contents come with the playback subsystem; the frame builds and
// shows it.
#pragma once

#include <QWidget>

class CPlaybackWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CPlaybackWidget(int windowBase, QWidget* parent = nullptr);
    int windowBase() const { return m_windowBase; }

private:
    int m_windowBase = 256;
};
