/*
 * Builds a form of four colour sliders and a frameless window around it that reports changes.
 * CColorControl only creates and places the widgets; CColorControlWidget connects them and sends
 * colorChanged with all four values, whichever slider moved. The flag m_emit silences that signal
 * while code moves the sliders, so setColor sends nothing and a reset sends one signal instead of
 * several.
 */
#include "CColorControlWidget.h"

#include "CDialogTitle.h"
#include "Skin.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

CColorControl::CColorControl(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CColorControl"));
    setWindowTitle(QStringLiteral("Form"));
    resize(249, 117);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(10, 6, 6, 6);
    // Builds one line of the form and stores the slider and value label in the members passed by
    // reference. The slider spans two of the four columns, which is why the value sits in column 3
    // and the button row spans 4.
    auto row = [&](int r, const char* nameObject, const QString& text, const char* sliderObject,
                   const char* valueObject, QSlider*& slider, QLabel*& value) {
        auto* name = new QLabel(text, this);
        name->setObjectName(QString::fromLatin1(nameObject));
        // 64 pixels, unless the name needs more in the font this machine has.
        name->setMaximumWidth(qMax(64, name->sizeHint().width()));
        grid->addWidget(name, r, 0);
        slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QString::fromLatin1(sliderObject));
        // The slider bounds what it is given: 0 becomes 1 and 200 becomes 128.
        slider->setRange(1, 128);
        slider->setValue(1);
        grid->addWidget(slider, r, 1, 1, 2);
        value = new QLabel(QStringLiteral("64"), this);
        value->setObjectName(QString::fromLatin1(valueObject));
        grid->addWidget(value, r, 3);
    };
    // The object names of this slider and its value say chroma, so a style rule or a findChild
    // call must use those and not the member names.
    row(0, "m_brightness", tr("Brightness"), "m_chromaSlider", "m_chromaValue", brightness, brightnessValue);
    row(1, "m_hue", tr("Hue"), "m_hueSlider", "m_hueValue", hue, hueValue);
    row(2, "m_contrast", tr("Contrast"), "m_contrastSlider", "m_contrastValue", contrast, contrastValue);
    row(3, "m_saturation", tr("Saturation"), "m_saturationSlider", "m_saturationValue", saturation, saturationValue);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    // This spacer and the one after the buttons share the spare width and keep the buttons
    // centred.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    reset = new QToolButton(this);
    reset->setObjectName(QStringLiteral("m_btnDefalut"));
    reset->setText(tr("Reset"));
    reset->setMinimumSize(70, 21);
    buttons->addWidget(reset);
    setDefault = new QToolButton(this);
    setDefault->setObjectName(QStringLiteral("m_btnSetDefalut"));
    setDefault->setText(tr("SetDefault"));
    setDefault->setMinimumSize(85, 21);
    buttons->addWidget(setDefault);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(buttons, 4, 0, 1, 4);
}

CColorControlWidget::CColorControlWidget(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ColorControlWidget"));
    // The window flag makes this a top-level window even with a parent. Having no system frame, it
    // gets its title bar from CDialogTitle.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(200, 100);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    m_title = new CDialogTitle(this);
    m_title->setMinButtonHidden(true);
    if (m_title->maxButton())
        m_title->maxButton()->hide();
    m_title->setTitleColor(Qt::black);
    m_title->setSkinPath(skinPath());
    m_title->setFixedHeight(20);
    m_title->setTitle(tr("VideoColor"));
    layout->addWidget(m_title);
    m_content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_form = new CColorControl(m_content);
    contentLayout->addWidget(m_form);
    layout->addWidget(m_content);
    m_form->brightnessValue->setFixedWidth(25);
    m_form->reset->setFixedSize(70, 21);
    // Replaces the name given in CColorControl, so style rules and lookups for this window must
    // use the new one.
    m_form->reset->setObjectName(QStringLiteral("ColorToolButton"));
    m_form->setDefault->setObjectName(QStringLiteral("ColorToolButton"));
    m_form->setDefault->hide();

    // Ties each slider to its label and its slot. The loop below makes the connections, so a
    // further slider needs a row here.
    const struct { QSlider* slider; QLabel* value; void (CColorControlWidget::*slot)(int); } rows[] = {
        {m_form->brightness, m_form->brightnessValue, &CColorControlWidget::onBrightnessChanged},
        {m_form->hue, m_form->hueValue, &CColorControlWidget::onHueChanged},
        {m_form->contrast, m_form->contrastValue, &CColorControlWidget::onContrastChanged},
        {m_form->saturation, m_form->saturationValue, &CColorControlWidget::onSaturationChanged},
    };
    for (const auto& r : rows) {
        // The label's connection does not look at m_emit, so the number follows even while
        // colorChanged is held back. It is made first and so runs first: the label is current when
        // colorChanged goes out.
        connect(r.slider, &QSlider::valueChanged, r.value, qOverload<int>(&QLabel::setNum));
        connect(r.slider, &QSlider::valueChanged, this, r.slot);
    }
    connect(m_form->reset, &QToolButton::clicked, this, &CColorControlWidget::onDefault);
    hide();
}

// The order is brightness, contrast, saturation, hue, as in colorChanged, and differs from the
// order of the rows on screen.
void CColorControlWidget::setColor(int brightness, int contrast, int saturation, int hue)
{
    // Without this, going from four times 64 to 80, 70, 60, 50 would first send 80, 64, 64, 64, a
    // mix of new and old values.
    m_emit = false;
    m_form->brightness->setValue(brightness);
    m_form->contrast->setValue(contrast);
    m_form->saturation->setValue(saturation);
    m_form->hue->setValue(hue);
    // A slider already at the value raised nothing; its label still follows.
    m_form->brightnessValue->setNum(m_form->brightness->value());
    m_form->contrastValue->setNum(m_form->contrast->value());
    m_form->saturationValue->setNum(m_form->saturation->value());
    m_form->hueValue->setNum(m_form->hue->value());
    m_emit = true;
}

// The moved slider's value comes from the argument and the other three from their sliders, so the
// receiver needs no memory of the last colour. The three slots below work the same way and differ
// only in the place of value.
void CColorControlWidget::onBrightnessChanged(int value)
{
    if (m_emit)
        emit colorChanged(value, m_form->contrast->value(), m_form->saturation->value(), m_form->hue->value());
}

void CColorControlWidget::onHueChanged(int value)
{
    if (m_emit)
        emit colorChanged(m_form->brightness->value(), m_form->contrast->value(), m_form->saturation->value(), value);
}

void CColorControlWidget::onContrastChanged(int value)
{
    if (m_emit)
        emit colorChanged(m_form->brightness->value(), value, m_form->saturation->value(), m_form->hue->value());
}

void CColorControlWidget::onSaturationChanged(int value)
{
    if (m_emit)
        emit colorChanged(m_form->brightness->value(), m_form->contrast->value(), value, m_form->hue->value());
}

void CColorControlWidget::onDefault()
{
    m_emit = false;
    m_form->brightness->setValue(64);
    m_form->hue->setValue(64);
    m_form->contrast->setValue(64);
    m_form->saturation->setValue(64);
    // Sent by hand, because the moves above are silenced. It goes out even when all four sliders
    // already stood at 64.
    emit colorChanged(64, 64, 64, 64);
    // Follows colorChanged, so a receiver of both has the new values before it hears of the reset.
    emit defaultColor();
    m_emit = true;
}

void CColorControlWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Centres the window again at each resize, wherever it was moved before. On an area of
    // 1920x1040 at the origin, a 200x100 window goes to (860, 470). One 2000 wide would get x -40,
    // and qMax holds it at the left edge so the title bar's start stays visible.
    move(qMax((area.width() - width()) / 2, area.left()), qMax((area.height() - height()) / 2, area.top()));
}
