/*
 * Fills a video pane's bar with its controls and turns clicks on them into signals that carry the
 * pane's handle. The controls are not made with the pane but on the first nonzero status or the
 * first button state, so until then the button pointers are null. A click first makes its pane the
 * active one and then sends the request; the pane carries out none of these commands itself.
 * Checked states come back from outside through slot_setBtnCheck.
 */
#include "CMonitorWidget.h"

#include "CToolButtonPainter.h"
#include "QSubWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QToolButton>

// Every pane shows the same pictures: the icons are made once and shared
// (a copy of a QIcon shares its pictures), so each file is decoded once for
// all panes instead of once per pane.
static QIcon paneIcon(const char* off, const char* on, bool onIsSelected)
{
    // The cache is keyed by the first path alone: a later call with the same off picture but
    // another on picture would get the icon made first.
    static QHash<QString, QIcon> shared;
    const QString key = QString::fromLatin1(off);
    auto it = shared.constFind(key);
    if (it != shared.constEnd())
        return *it;
    QIcon icon(key);
    // A picture added as Normal and On appears while the button is checked, as for Record and
    // Audio. The other buttons file theirs under Selected and Off.
    if (on)
        icon.addFile(QString::fromLatin1(on), QSize(20, 20), onIsSelected ? QIcon::Selected : QIcon::Normal,
                     onIsSelected ? QIcon::Off : QIcon::On);
    return *shared.insert(key, icon);
}

namespace {

// The proportion box's list is made when it is first opened, not with each of
// the 64 panes of a page; it opens 80 pixels wide.
class ProportionBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        // The width is set before the base class lays out and places the popup.
        view()->setFixedWidth(80);
        QComboBox::showPopup();
    }
};

} // namespace

// Prepares only the empty bar, which the base class has already made along with the surface. It is
// raised so that it lies above its siblings there.
CMonitorWidget::CMonitorWidget(QWidget* parent, int paneIndex, int paneStyle, QObject* relay)
    : CVideoWidget(parent, paneIndex, paneStyle, 0, relay)
{
    QWidget* bar = m_surface->bar();
    bar->setFixedHeight(20);
    bar->raise();
}

void CMonitorWidget::makeBarControls()
{
    // m_proportion doubles as the mark that the controls exist, so repeated calls cost nothing and
    // add no second set. The order of creation below is the order in the bar.
    if (m_proportion)
        return;
    QWidget* bar = m_surface->bar();
    auto* status = new QLabel(bar);
    status->setMinimumWidth(20);
    status->setMaximumWidth(150);
    status->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    status->setFocusPolicy(Qt::NoFocus);
    m_barLayout->addWidget(status);

    m_proportion = new ProportionBox(bar);
    m_proportion->setToolTip(tr("Video Proportion"));
    m_proportion->addItems({tr("Auto"), tr("Original"), tr("4:3"), tr("16:9")});
    m_proportion->setCurrentIndex(0);
    m_proportion->setMinimumWidth(20);
    m_proportion->setMaximumWidth(80);
    m_proportion->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_proportion->setFocusPolicy(Qt::NoFocus);
    m_proportion->setObjectName(QStringLiteral("PaneProportion"));
    m_barLayout->addWidget(m_proportion);

    m_record = makeButton(tr("Record"), true, true);
    m_record->setIcon(paneIcon(":/resources/images/unrecord.png", ":/resources/images/record.png", false));
    m_capture = makeButton(tr("Snapshot"), false, true);
    m_capture->setIcon(paneIcon(":/resources/images/snapshot.png", ":/resources/images/snapshot2.png", true));
    m_audio = makeButton(tr("Audio"), true, true);
    m_audio->setIcon(paneIcon(":/resources/images/unaudio.png", ":/resources/images/audio.png", false));
    m_ptz = makeButton(tr("PTZ"), false, true);
    m_ptz->setIcon(paneIcon(":/resources/images/ptz.png", ":/resources/images/ptz2.png", true));
    m_color = makeButton(tr("Video Color"), false, true);
    m_color->setIcon(paneIcon(":/resources/images/color.png", ":/resources/images/color2.png", true));
    m_close = makeButton(tr("Close"), false, false);
    m_close->setIcon(paneIcon(":/resources/images/close.png", nullptr, false));
    // Without drawn icons the buttons still need a face an operator can hit.
    const struct { QToolButton* button; const char* text; } faces[] = {
        {m_record, "R"}, {m_capture, "S"}, {m_audio, "A"}, {m_ptz, "P"}, {m_color, "C"}, {m_close, "X"}};
    for (const auto& face : faces)
        if (face.button->icon().isNull())
            face.button->setText(QString::fromLatin1(face.text));

    // Connected after the list is filled and its index set, so that filling it does not count as a
    // change of proportion by the user.
    connect(m_proportion, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CVideoWidget::slot_OnChangeProtortion);
    // clicked comes from the user, not from setChecked(), so a state set by slot_setBtnCheck does
    // not return as a new command.
    connect(m_record, &QToolButton::clicked, this, &CMonitorWidget::slot_onRecordClick);
    connect(m_capture, &QToolButton::clicked, this, &CMonitorWidget::slot_onCaptureClick);
    connect(m_audio, &QToolButton::clicked, this, &CMonitorWidget::slot_onAudioClick);
    connect(m_close, &QToolButton::clicked, this, &CMonitorWidget::slot_onStopClick);
    connect(m_ptz, &QToolButton::clicked, this, &CMonitorWidget::onPtzClick);
    connect(m_color, &QToolButton::clicked, this, &CMonitorWidget::onColorClick);
    // Polished now (when made ahead, in idle time, not at the pane's show);
    // into a bar already shown they are shown at once.
    const bool shown = bar->isVisible();
    for (QWidget* control : {static_cast<QWidget*>(status), static_cast<QWidget*>(m_proportion),
                             static_cast<QWidget*>(m_record), static_cast<QWidget*>(m_capture),
                             static_cast<QWidget*>(m_audio), static_cast<QWidget*>(m_ptz),
                             static_cast<QWidget*>(m_color), static_cast<QWidget*>(m_close)}) {
        control->ensurePolished();
        if (shown)
            control->show();
    }
}

// TabFocus keeps a mouse click from taking the keyboard focus. Close is the one button made
// without the shared painter.
QToolButton* CMonitorWidget::makeButton(const QString& tip, bool checkable, bool painted)
{
    auto* button = new QToolButton(m_surface->bar());
    button->setMaximumSize(18, 18);
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolTip(tip);
    button->setCheckable(checkable);
    if (painted)
        button->installEventFilter(CToolButtonPainter::Instance());
    m_barLayout->addWidget(button);
    return button;
}

// The second argument is dropped: the base class is given false whatever the caller passes.
void CMonitorWidget::OnActive(bool active, bool) { CVideoWidget::OnActive(active, false); }

// An idle pane given status 0 gets no controls, which spares a page of 64 panes the widgets it
// does not use.
void CMonitorWidget::setWndStatus(int status)
{
    // Before the bar shows: controls made into a shown bar would show a pass
    // of the event loop later.
    if (status != 0)
        makeBarControls();
    CVideoWidget::setWndStatus(status);
}

void CMonitorWidget::slot_setBtnCheck(Btn_Type_EX button, bool checked)
{
    // A state may arrive before the pane has ever played, so the buttons are made here if needed;
    // otherwise m_audio and m_record could still be null.
    makeBarControls();
    if (button == Btn_Audio)
        m_audio->setChecked(checked);
    else if (button == Btn_Record)
        m_record->setChecked(checked);
}

void CMonitorWidget::slot_resetWnd()
{
    // Null until the controls are made. The record button is left as it is, since its state
    // follows the recording.
    if (m_audio)
        m_audio->setChecked(false);
    CVideoWidget::slot_resetWnd();
}

// The pane becomes active first, so whoever handles the button already finds it active. The other
// click slots keep this order.
void CMonitorWidget::slot_onRecordClick()
{
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), Btn_Record);
}

void CMonitorWidget::slot_onCaptureClick()
{
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), Btn_Capture);
}

void CMonitorWidget::slot_onAudioClick()
{
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), Btn_Audio);
}

void CMonitorWidget::slot_onStopClick()
{
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), Btn_Stop);
}

// Only asks for the PTZ panel. sig_ptzBtnClicked follows from onShowPtzWidget, once permission has
// been given.
void CMonitorWidget::onPtzClick()
{
    emit sig_activWnd(wndHandle());
    emit sig_onPtzClicked();
}

void CMonitorWidget::onColorClick()
{
    // Colour changes are applied to the active pane, so this one must be active before the colour
    // panel opens.
    emit sig_activWnd(wndHandle());
    emit sig_colorBtnClicked();
}

// Reacts to true alone; a false closes nothing here.
void CMonitorWidget::onShowPtzWidget(bool show)
{
    if (show)
        emit sig_ptzBtnClicked();
}

void CMonitorWidget::showEvent(QShowEvent* event)
{
    CVideoWidget::showEvent(event);
    // A pane that starts to play while hidden gets its bar when it is next shown; an idle one is
    // not given a bar here.
    if (m_surface->isPlaying())
        m_surface->bar()->show();
}

// Calls QFrame directly, so hide handling added to CVideoWidget would not run for this class.
void CMonitorWidget::hideEvent(QHideEvent* event) { QFrame::hideEvent(event); }
