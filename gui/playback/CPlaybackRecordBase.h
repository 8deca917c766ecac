// The base of the playback page's two record panels: the page routes every
// play control to whichever panel is current through these operations, so
// it never needs to know which panel it talks to. A pane p is window
// windowBase() + p.
#pragma once

#include <QWidget>

class CPlaybackRecordBase : public QWidget
{
    Q_OBJECT

public:
    CPlaybackRecordBase(int windowBase, QWidget* parent = nullptr);
    int windowBase() const { return m_windowBase; }

public slots:
    // Pause or resume the playback of a pane.
    virtual void onPlayOrPause(int pane);
    // Stop the playback of a window (a window index, not a pane).
    virtual void StopPlayback(int window);
    // Start playing, in a pane, what the panel has selected for it.
    virtual void onPlayRecord(int pane);
    virtual void onPlaybackFasted(int pane);
    virtual void onPlaybackSlowed(int pane);

private:
    int m_windowBase = 256;
};
