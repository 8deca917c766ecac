// Base of pages that wait for devices: while the page is disabled an overlay
// with the loading animation covers it. A page only disables itself when it
// sends a request and enables itself when the answer is in. The overlay also
// carries an upgrade label and progress bar for firmware upgrades.
#pragma once

#include <QWidget>

class QLabel;
class QMovie;
class QProgressBar;

class CLoadingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CLoadingWidget(QWidget* parent = nullptr);

    QWidget* overlay() const { return m_overlay; }
    QLabel* loadingPicture() const { return m_picture; }
    QLabel* upgradeLabel() const { return m_upgradeLabel; }
    QProgressBar* upgradeBar() const { return m_upgradeBar; }
    QMovie* movie() const { return m_movie; }

signals:
    void showLoading();
    void hideLoading();
    void showUpgrading();
    void hideUpgrading();

public slots:
    void onShowUpgrading();
    void onHideUpgrading();
    // One step of a firmware upgrade of the device (state 0 failed, 1 done,
    // 3 downloading, 4 sending, 5 upgrading); the unnamed values are unused.
    void showUpgradeProgress(long deviceId, long, int, int progress, int state, int);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_overlay = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_upgradeLabel = nullptr;
    QProgressBar* m_upgradeBar = nullptr;
    QMovie* m_movie = nullptr;
};
