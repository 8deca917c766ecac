// The video detection window (function 23): the tabs of motion detection,
// camera masking and video loss that the device's capability record offers,
// with one row of Apply, OK and Cancel for the current tab. It relays the
// motion tab's snapshot request and the snapshot's path.
#pragma once

#include <QWidget>

class QTabWidget;
class QToolButton;
class CConfigPageBase;
class CVDMotionDetect;
class CVDBlindDetect;
class CVDVideoLoss;

class CVideoDetectConfig : public QWidget
{
    Q_OBJECT

public:
    explicit CVideoDetectConfig(QWidget* parent = nullptr);

    QTabWidget* tabWidget() const { return m_tabs; }
    CVDMotionDetect* motionPage() const { return m_motion; }
    CVDBlindDetect* blindPage() const { return m_blind; }
    CVDVideoLoss* videoLossPage() const { return m_loss; }
    CConfigPageBase* currentPage() const;

public slots:
    void onApply();
    void onOk();

signals:
    void returnToMainPanel();
    void catchPicture();
    void updateCapturePic(QString path);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTabWidget* m_tabs = nullptr;
    // Made on the first show that needs them, kept with their tabs removed.
    CVDMotionDetect* m_motion = nullptr;
    CVDBlindDetect* m_blind = nullptr;
    CVDVideoLoss* m_loss = nullptr;
};
