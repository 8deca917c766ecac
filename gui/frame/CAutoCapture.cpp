/*
 * Saves a picture of each open preview window at a fixed interval. onAutoCapture() sets or stops
 * the single timer, whose ticks reach captureOpenWindows(); that takes the window list afresh each
 * time and builds one path per window. m_timerId is -1 while no timer runs.
 */
#include "CAutoCapture.h"

#include "CGlobalData.h"
#include "CGlobalLogic.h"

#include <QTimerEvent>

#include <cstring>

CAutoCapture* CAutoCapture::s_instance = nullptr;

CAutoCapture* CAutoCapture::Instance()
{
    if (!s_instance)
        s_instance = new CAutoCapture;
    return s_instance;
}

void CAutoCapture::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CAutoCapture::~CAutoCapture()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
}

// Keeps a device name within one path component. Dots are dropped only while the result is still
// empty, so "../cam.1" becomes "cam.1"; a name made only of dropped characters becomes empty.
QString CAutoCapture::safeDeviceName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F
            || c.category() == QChar::Other_Control)
            continue;
        if (out.isEmpty() && c == QLatin1Char('.'))
            continue;
        out.append(c);
    }
    return out;
}

QString CAutoCapture::picturePath(const QString& captureFolder, const QString& deviceName, int channel,
                                  const QDateTime& when)
{
    // Channels count from 0 but are shown from 1: channel 0 of "Gate" goes to the folder "Gate_1".
    // The arguments are replaced in one pass, so a "%1" inside a device name stays as it is.
    return QStringLiteral("%1/%2_%3/%4.bmp")
        .arg(captureFolder, safeDeviceName(deviceName), QString::number(channel + 1),
             when.toString(QStringLiteral("yyyyMMddhhmmsszzz")));
}

void CAutoCapture::onAutoCapture(bool enable, int seconds)
{
    // The old timer goes first, so a new interval replaces it instead of running beside it.
    if (m_timerId != -1) {
        killTimer(m_timerId);
        m_timerId = -1;
    }
    if (enable && seconds > 0) {
        const int id = startTimer(seconds * 1000);
        // startTimer() returns 0 on failure, which is stored as -1, the value for no timer.
        m_timerId = id == 0 ? -1 : id;
    }
}

void CAutoCapture::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        captureOpenWindows();
}

void CAutoCapture::captureOpenWindows()
{
    CGlobalLogic* logic = CGlobalLogic::existing();
    if (!logic)
        return;
    const QList<sWindowPreview> windows = CGlobalData::Instance()->getPreviewList();
    if (windows.isEmpty())
        return;
    char folder[512];
    std::memset(folder, 0, sizeof folder);
    // The size passed is one less than the buffer, which keeps its last zero byte as the end of
    // the text.
    Kessa_Client_GetCapturePath(folder, int(sizeof folder) - 1);
    const QString captureFolder = QString::fromLocal8Bit(folder);
    for (const sWindowPreview& w : windows) {
        if (w.deviceId <= 0)
            continue;  // an empty entry
        Kessa_DeviceInfo info;
        Kessa_InitDeviceInfo(&info);
        // The name stays empty when the device is not found; channel 0 then goes to the folder
        // "_1".
        QString name;
        if (logic->getDeviceInfo(w.deviceId, &info) >= 1)
            name = QString::fromLocal8Bit(info.Name, int(strnlen(info.Name, sizeof info.Name)));
        const QString path = picturePath(captureFolder, name, w.channel, QDateTime::currentDateTime());
        // A failed capture is skipped; the next tick tries again.
        logic->captureByWnd(w.window, 0, path.toLocal8Bit().constData());
    }
}
