/*
 * Lays out the PTZ controls in code and turns what the operator does into numbered commands. Pad
 * and lens buttons pass their own code and press state straight through, while the speed, preset
 * and cruise controls go through small slots that add a code and the chosen number. Cruise edits
 * come from a child dialog and leave by a separate signal with four values. The receiver must know
 * the code numbers, as CRealPlayWidget does.
 */
#include "CPtzCtrlPanel.h"

#include "CCommandButton.h"
#include "CDialogTitle.h"
#include "CPTZButtons.h"
#include "CPointTourDialog.h"
#include "Skin.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

CPtzCtrlPanel::CPtzCtrlPanel(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PtzCtrlPanel"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(220, 100);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout's own minimum and maximum become the dialog's limits, so the size set above is
    // only a starting value.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->setAlignment(Qt::AlignTop);

    m_title = new CDialogTitle(this);
    m_title->setTitle(tr("PTZ"));
    m_title->setTitleColor(Qt::black);
    m_title->setFixedHeight(20);
    m_title->setMinButtonHidden(true);
    m_title->setSkinPath(skinPath());
    // The title bar may have no maximise button, hence the test.
    if (m_title->maxButton())
        m_title->maxButton()->hide();
    layout->addWidget(m_title);

    auto* padRow = new QHBoxLayout;
    padRow->setContentsMargins(0, 3, 0, 3);
    padRow->setSpacing(2);
    m_pad = new CPTZButtons(this);
    padRow->addWidget(m_pad);
    auto* lens = new QGridLayout;
    lens->setContentsMargins(0, 0, 0, 0);
    lens->setHorizontalSpacing(2);
    lens->setVerticalSpacing(5);
    // The table follows the grid, with the reducing button in column 0 and the adding one in
    // column 2, and column 1 left for the label. The codes do not follow the rows: iris has 13 and
    // 12, focus 10 and 11.
    const struct { int row; int column; int code; int width; const char* icon; const char* tip; } buttons[] = {
        {0, 0, 8, 24, "/icons/image_narrow.png", "ZoomReduce"},
        {0, 2, 9, 26, "/icons/image_enlarg.png", "ZoomAdd"},
        {1, 0, 13, 26, "/icons/iris_narrow.png", "IrisReduce"},
        {1, 2, 12, 26, "/icons/iris_enlarg.png", "IrisAdd"},
        {2, 0, 10, 26, "/icons/focus_narrow.png", "FocusReduce"},
        {2, 2, 11, 26, "/icons/focus_enlarg.png", "FocusAdd"},
    };
    // The list gets its full size first because the loop fills it by code, not in table order:
    // code 13 lands at index 5 while only two buttons exist.
    m_lens.resize(6);
    for (const auto& b : buttons) {
        auto* button = new CCommandButton(this);
        button->setCommand(b.code);
        if (b.code == 10)
            button->setMaximumSize(26, 24);
        else
            button->setFixedSize(b.width, 24);
        button->setIcon(QIcon(skinPath() + QString::fromLatin1(b.icon)));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(tr(b.tip));
        button->setFocusPolicy(Qt::NoFocus);
        // Only the outer corners are rounded, so each pair reads as one control around its label.
        button->setStyleSheet(b.column == 0 ? QStringLiteral("CCommandButton{border-radius:0px;border-top-left-radius:3px;border-bottom-left-radius:3px;}")
                                            : QStringLiteral("CCommandButton{border-radius:0px;border-top-right-radius:3px;border-bottom-right-radius:3px;}"));
        // An icon whose file could not be loaded has no sizes; a plain sign then keeps the button
        // readable.
        if (button->icon().availableSizes().isEmpty())
            button->setText(b.column == 0 ? QStringLiteral("-") : QStringLiteral("+"));
        lens->addWidget(button, b.row, b.column);
        // This joins a signal to a signal, so the code and the press state leave the panel
        // unchanged.
        connect(button, &CCommandButton::clicked, this, &CPtzCtrlPanel::ptzContral);
        m_lens[b.code - 8] = button;
    }
    const char* labels[3] = {"Zoom", "Iris", "Focus"};
    for (int r = 0; r < 3; ++r) {
        auto* label = new QLabel(tr(labels[r]), this);
        label->setFixedSize(60, 24);
        label->setAlignment(Qt::AlignCenter);
        lens->addWidget(label, r, 1);
    }
    padRow->addLayout(lens);
    layout->addLayout(padRow);

    auto* speedRow = new QHBoxLayout;
    speedRow->setContentsMargins(6, 0, 6, 4);
    speedRow->setSpacing(3);
    speedRow->addWidget(new QLabel(tr("Step"), this));
    m_speed = new QSlider(Qt::Horizontal, this);
    m_speed->setRange(1, 8);
    m_speed->setPageStep(1);
    // The value is set before the slider is connected, so no speed command goes out during
    // construction. The label below therefore has to start with the same 5.
    m_speed->setValue(5);
    speedRow->addWidget(m_speed);
    m_speedValue = new QLabel(QStringLiteral("5"), this);
    speedRow->addWidget(m_speedValue);
    layout->addLayout(speedRow);

    auto* gap = new QFrame(this);
    gap->setFixedHeight(20);
    layout->addWidget(gap);

    // Makes the small preset and cruise buttons, with the given text as the fallback when the icon
    // cannot be loaded.
    auto toolButton = [this](const char* icon, const QString& face) {
        auto* button = new QToolButton(this);
        button->setIcon(QIcon(skinPath() + QString::fromLatin1(icon)));
        if (button->icon().availableSizes().isEmpty())
            button->setText(face);
        return button;
    };
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(new QLabel(tr("Preset:"), this));
    m_preset = new QComboBox(this);
    m_preset->setFixedHeight(20);
    // The entries are the preset numbers themselves, starting at 1, and the slots read the text
    // rather than the index.
    for (int i = 1; i <= 255; ++i)
        m_preset->addItem(QString::number(i));
    presetRow->addWidget(m_preset);
    m_goto = toolButton("/buttons/preset_jump.png", QStringLiteral("Go"));
    m_add = toolButton("/buttons/plus.png", QStringLiteral("+"));
    m_del = toolButton("/buttons/reduce.png", QStringLiteral("-"));
    presetRow->addWidget(m_goto);
    presetRow->addWidget(m_add);
    presetRow->addWidget(m_del);
    layout->addLayout(presetRow);

    auto* cruiseRow = new QHBoxLayout;
    cruiseRow->addWidget(new QLabel(tr("Cruise:"), this));
    m_cruise = new QComboBox(this);
    m_cruise->setFixedHeight(20);
    for (int i = 1; i <= 32; ++i)
        m_cruise->addItem(QString::number(i));
    cruiseRow->addWidget(m_cruise);
    m_start = toolButton("/buttons/ptz_start.png", QStringLiteral(">"));
    m_stop = toolButton("/buttons/ptz_stop.png", QStringLiteral("[]"));
    m_edit = toolButton("/buttons/config.png", QStringLiteral("..."));
    cruiseRow->addWidget(m_start);
    cruiseRow->addWidget(m_stop);
    cruiseRow->addWidget(m_edit);
    layout->addLayout(cruiseRow);

    // One dialog serves every edit, so its connection below is made once and it goes away with the
    // panel.
    m_dialog = new CPointTourDialog(this);

    connect(m_pad, &CPTZButtons::clicked, this, &CPtzCtrlPanel::ptzContral);
    // QLabel::setNum is overloaded, so the int version has to be picked by name.
    connect(m_speed, &QSlider::valueChanged, m_speedValue, qOverload<int>(&QLabel::setNum));
    connect(m_speed, &QSlider::valueChanged, this, &CPtzCtrlPanel::onSpeedValueChange);
    connect(m_goto, &QToolButton::clicked, this, &CPtzCtrlPanel::onGotoBtnClicked);
    connect(m_add, &QToolButton::clicked, this, &CPtzCtrlPanel::onAddBtnClicked);
    connect(m_del, &QToolButton::clicked, this, &CPtzCtrlPanel::onDelBtnClicked);
    connect(m_start, &QToolButton::clicked, this, &CPtzCtrlPanel::onStartBtnClicked);
    connect(m_stop, &QToolButton::clicked, this, &CPtzCtrlPanel::onStopBtnClicked);
    connect(m_edit, &QToolButton::clicked, this, &CPtzCtrlPanel::onEditBtnClicked);
    connect(m_dialog, &CPointTourDialog::cruiseControl, this, &CPtzCtrlPanel::cruiseControl);
    hide();
}

// QList::value gives null for an index outside the list, so code 7 or 14 returns null instead of
// failing.
CCommandButton* CPtzCtrlPanel::lensButton(int code) const { return m_lens.value(code - 8); }

// Speed shares the signal with the movements but is no movement itself: CRealPlayWidget stores the
// value of code 24 and uses it with later commands.
void CPtzCtrlPanel::onSpeedValueChange(int value) { emit ptzContral(24, value); }
// Codes 14 to 16 act on the preset in the box and 17 and 18 on the cruise. The fifth entry has
// index 4 but sends 5, as its text is converted.
void CPtzCtrlPanel::onGotoBtnClicked() { emit ptzContral(14, m_preset->currentText().toInt()); }
void CPtzCtrlPanel::onAddBtnClicked() { emit ptzContral(15, m_preset->currentText().toInt()); }
void CPtzCtrlPanel::onDelBtnClicked() { emit ptzContral(16, m_preset->currentText().toInt()); }
void CPtzCtrlPanel::onStartBtnClicked() { emit ptzContral(17, m_cruise->currentText().toInt()); }
void CPtzCtrlPanel::onStopBtnClicked() { emit ptzContral(18, m_cruise->currentText().toInt()); }

void CPtzCtrlPanel::onEditBtnClicked()
{
    // The cruise number must be set first, because exec does not return until the dialog is
    // closed.
    m_dialog->setCruise(m_cruise->currentText().toInt());
    m_dialog->exec();
}

// Moves the panel to the middle of the primary screen after each size change, so a panel the
// operator has dragged away returns there when its size changes. On a free area of 1920 by 1040
// starting at 0, 0, a panel of 220 by 300 goes to 850, 370. If the panel is larger than the area,
// qMax holds it at the left or top edge so that the title bar stays reachable.
void CPtzCtrlPanel::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect a = screen->availableGeometry();
    const QRect g = geometry();
    move(qMax(a.left(), (a.width() - g.width()) / 2), qMax(a.top(), (a.height() - g.height()) / 2));
}
