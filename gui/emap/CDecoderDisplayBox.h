// The TV wall's window onto one decoder: one pane per decoder channel,
// labelled with what the channel shows, read from the decoder's digital
// channel record. A camera channel dropped on a digital channel's pane
// becomes that channel's only source on the decoder. GUI thread; the two
// configuration calls block it while the device answers.
#pragma once

#include "KessaConfigRecords.h"

#include <QFrame>

#include <memory>

class CDialogTitle;
class CVideoWnd;
class QDropEvent;

class CDecoderDisplayBox : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kRecordSize = int(sizeof(DIGIT_CHANNEL_CONFIG_INFO));
    static constexpr int kMaxDigital = 64;

    explicit CDecoderDisplayBox(QWidget* parent);
    ~CDecoderDisplayBox() override;

    // Reads the decoder and labels its panes; false after a toast.
    bool showDecoder(long decoderId);
    void handleDrop(void* paneHandle, QDropEvent* event);
    void assignSource(void* paneHandle, long sourceDeviceId, int sourceChannel);

    // The panes for a decoder of total channels.
    static int paneCountFor(int totalChannels);
    // The label of digital channel c's item of a record.
    static QString digitalLabel(const DIGIT_CHANNEL_INFO& item);

    long decoderId() const { return m_decoderId; }
    int paneCount() const { return m_paneCount; }
    CVideoWnd* panes() const { return m_panes; }
    CDialogTitle* titleBar() const { return m_title; }
    // The label a pane shows.
    QString paneLabel(int index) const;
    const DIGIT_CHANNEL_CONFIG_INFO* record() const { return m_record.get(); }

public slots:
    void changePageNo(int n);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void labelPanes(int analog);
    void watchPaneSurfaces();

    CDialogTitle* m_title = nullptr;
    CVideoWnd* m_panes = nullptr;
    long m_decoderId = 0;
    int m_paneCount = 1;
    bool m_busy = false;
    std::unique_ptr<DIGIT_CHANNEL_CONFIG_INFO> m_record;
};
