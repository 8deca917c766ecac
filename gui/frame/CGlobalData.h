// The main program's shared state that outlives any one page: alarm sound
// folder, live page flags and splits, the talk device, per-device state and
// the window lists of the preview bookkeeping; also the preview layout file
// "preview.xml" that brings the live windows back at the next start.
// GUI thread only.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

struct sWindowPreview {
    long deviceId = 0;
    int channel = 0;
    int window = 0;
    int stream = 0;
    bool record = false;
    bool audio = false;
};

struct sDeviceState {
    int vendorType = 0;
    long deviceId = 0;
    int talking = 0;
};

class CNorlaMainWidget;

class CGlobalData : public QObject
{
    Q_OBJECT

public:
    static CGlobalData* Instance();
    static void UnInstance();

    static constexpr int kLivePages = 4;
    static constexpr int kWindowsPerPage = 64;

    QString getSoundPath() const { return m_soundPath; }
    // The alarm-sound folder of a language under the application folder
    // ("sound/<language>/"); a language without sounds of its own (the C
    // locale's "C", say) falls back to the English sounds every build ships.
    static QString soundFolderFor(const QString& applicationFolder, const QString& language);
    void setSoundPath(const QString& folder) { m_soundPath = folder; }
    void setResumePreview(bool on) { m_resumePreview = on; }
    bool isResumePreview() const { return m_resumePreview; }
    void setLivePageOpen(int index, bool open);
    bool isLivePageOpen(int index) const;
    void setLivePageWindowMode(int index, int split);
    int getLivePageWindowMode(int index) const;
    long getTalkDeviceId() const { return m_talkDevice; }
    void setTalkDeviceId(long id) { m_talkDevice = id; }

    // Takes the record when its device has none yet; otherwise frees it.
    bool addDeviceState(sDeviceState* state);
    void removeDeviceState(long deviceId);
    sDeviceState* findDeviceState(long deviceId) const;

    QList<sWindowPreview> getPreviewList() const { return m_preview; }
    void addPreview(long deviceId, int channel, int window, int stream, bool record, bool audio);
    void removePreviewByWindow(int window);
    void removePreviewByChannel(long deviceId, int channel);

    bool takeResumeWindow(long deviceId, int channel, int* window, int* stream);
    int resumeCount() const { return m_resume.size(); }

    void addReconnect(const sWindowPreview& record);
    bool findReconnect(long deviceId, int channel, int* window, int* stream) const;
    void removeReconnect(long deviceId, int channel);
    // Removes and returns every record of the pair, in list order.
    QList<sWindowPreview> takeReconnects(long deviceId, int channel);

    // Reads the windows of the file into the resume list; answers the pages
    // read as (page index, split) for the caller that shows them.
    QList<QPair<int, int>> loadPreviewXml(const QString& userFolder);
    void savePreviewXml(const QString& userFolder) const;

    // ---- the main window's live pages (CGlobalDataPages.cpp) ----
    // Shows live page 1 on the window and starts its tour.
    void autoStartTour(CNorlaMainWidget* window);
    // Reads the file as above and shows each page read on the window with
    // its split.
    void loadPreviewXml(const QString& userFolder, CNorlaMainWidget* window);

private:
    CGlobalData() = default;
    ~CGlobalData() override;

    QString m_soundPath;
    bool m_resumePreview = false;
    bool m_pageOpen[kLivePages] = {false, false, false, false};
    int m_pageSplit[kLivePages] = {0, 0, 0, 0};
    long m_talkDevice = -1;
    QMap<long, sDeviceState*> m_states;
    QList<sWindowPreview> m_preview;
    QList<sWindowPreview> m_resume;
    QList<sWindowPreview> m_reconnect;

    static CGlobalData* s_instance;
};
