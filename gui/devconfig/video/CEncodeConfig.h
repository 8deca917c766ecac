// The encode entry of the configuration menu (function 18): one tab,
// "Media", with Apply, OK and Cancel, and the relays of the media page's
// bit-rate requests and answers.
#pragma once

#include <QWidget>

class QTabWidget;
class QToolButton;
class CEncodeMediaConfig;

class CEncodeConfig : public QWidget
{
    Q_OBJECT

public:
    explicit CEncodeConfig(QWidget* parent = nullptr);

    CEncodeMediaConfig* mediaPage() const { return m_media; }
    QTabWidget* tabs() const { return m_tabs; }

public slots:
    void onApply();
    void onOk();
    void onConcel();
    void tabCurrentChanged(int index);

signals:
    void returnToMainPanel();
    void updateEncodeBitRateValue(int stream, char* list, int suggested);
    void updateQualifiedRate(int stream, char* list);
    void getCodeStearmValue(char* record, int channel, int stream, int* area);
    void getCodeStreamValueByFrameChanged(char* record, int channel, char* previous, int stream, int* area);
    // Declared for the window's wiring; the media page saves itself.
    void saveConfig(int type, char* buffer, int size);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTabWidget* m_tabs = nullptr;
    CEncodeMediaConfig* m_media = nullptr;
};
