// The colour panel of the live pages: four sliders (brightness, hue,
// contrast, saturation) and Reset. It talks to no device: every change
// leaves as the four values (brightness, contrast, saturation, hue), and
// the owner sets the sliders for the pane that becomes active.
#pragma once

#include <QFrame>

class CDialogTitle;
class QLabel;
class QSlider;
class QToolButton;

// The form of the panel.
class CColorControl : public QWidget
{
    Q_OBJECT

public:
    explicit CColorControl(QWidget* parent);

    QSlider* brightness = nullptr;
    QSlider* hue = nullptr;
    QSlider* contrast = nullptr;
    QSlider* saturation = nullptr;
    QLabel* brightnessValue = nullptr;
    QLabel* hueValue = nullptr;
    QLabel* contrastValue = nullptr;
    QLabel* saturationValue = nullptr;
    QToolButton* reset = nullptr;
    QToolButton* setDefault = nullptr;
};

class CColorControlWidget : public QFrame
{
    Q_OBJECT

public:
    explicit CColorControlWidget(QWidget* parent);

    // Sets the sliders without any colorChanged.
    void setColor(int brightness, int contrast, int saturation, int hue);
    CColorControl* form() const { return m_form; }
    CDialogTitle* titleBar() const { return m_title; }

public slots:
    void onBrightnessChanged(int value);
    void onHueChanged(int value);
    void onContrastChanged(int value);
    void onSaturationChanged(int value);
    void onDefault();

signals:
    void colorChanged(int brightness, int contrast, int saturation, int hue);
    void defaultColor();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CColorControl* m_form = nullptr;
    CDialogTitle* m_title = nullptr;
    QWidget* m_content = nullptr;
    bool m_emit = true;
};
