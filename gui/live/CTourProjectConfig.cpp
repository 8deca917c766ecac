/*
 * Edits one tour project held in m_project, a working copy that reaches the store only through
 * saveProject. loadProject fills the copy and the widgets; the device tree and saved views feed
 * bindChannel, and a pane's Close button ends in unbind. bindChannel and unbind change the pane
 * text and the window record together, to keep the two in step. Edits to name, stay time and split
 * stay in the widgets until saveProject has checked them. m_editIndex decides whether a save
 * appends a project (negative) or replaces the one at that index.
 */
#include "CTourProjectConfig.h"

#include "CDeviceTreeWidget.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CVToolBtnPanel.h"
#include "CVideoWnd.h"
#include "FancyMessageBox.h"
#include "LocalText.h"
#include "Skin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cstring>

// The pane counts offered by the split panel. Each value also becomes its button's id, and so the
// number sent with changeWindowMode.
const int CTourProjectConfig::kSplits[8] = {1, 4, 6, 8, 9, 16, 36, 64};

namespace {

// Seconds one window takes. The shortest stay time a project may have is this value times its pane
// count.
int oneWindowTime() { return CMainIni::getOneWndTourTime(); }

} // namespace

CTourProjectConfig::CTourProjectConfig(QWidget* parent)
    : QDialog(parent)
{
    std::memset(&m_project, 0, sizeof m_project);
    setObjectName(QStringLiteral("BoxDialog_CTourProjectConfig"));
    setWindowTitle(tr("Tour Config"));
    setWindowIcon(QIcon(skinPath() + QStringLiteral("/icons/norla.png")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(800, 480);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Name:"), this), 0, 0);
    m_name = new QLineEdit(this);
    m_name->setContextMenuPolicy(Qt::NoContextMenu);
    m_name->setMaxLength(32);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(new QLabel(tr("StayTime:"), this), 0, 2);
    m_stay = new QLineEdit(this);
    m_stay->setContextMenuPolicy(Qt::NoContextMenu);
    // The validator limits typing only: setText bypasses it and the field can still be left empty,
    // so saveProject checks the number again.
    m_stay->setValidator(new QIntValidator(0, 640 * oneWindowTime(), m_stay));
    m_stay->setText(QString::number(4 * oneWindowTime()));
    grid->addWidget(m_stay, 0, 3);
    grid->addWidget(new QLabel(tr("(Seconds)"), this), 0, 4);

    m_panes = new CVideoWnd(this);
    m_panes->init(5, 64, 6);
    m_panes->SetShowWndNum(64);
    m_panes->SetShowWndNum(4);
    m_panes->SetActiveWnd(0);
    m_panes->setKeepProportion(true);
    m_panes->setStyleSheet(m_panes->styleSheet() + QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    grid->addWidget(m_panes, 1, 0, 1, 5);

    m_tree = new CDeviceTreeWidget(this, 6);
    m_tree->setFixedWidth(200);
    m_tree->setMinimumHeight(200);
    m_tree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    grid->addWidget(m_tree, 0, 5, 2, 2);

    m_splits = new CVToolBtnPanel(kSplits, 8, this, true);
    m_splits->setObjectName(QStringLiteral("VToolBtnPanel"));
    m_splits->setMaximumHeight(50);
    grid->addWidget(m_splits, 3, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // With minimum set, the button may grow to its size hint when a translated label needs more
    // room; otherwise the size is fixed whatever the text.
    auto makeButton = [this, buttons](const QString& text, QSize size, bool minimum) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setText(text);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (minimum)
            button->setMinimumSize(size);
        else
            button->setFixedSize(size);
        buttons->addWidget(button);
        return button;
    };
    m_continue = makeButton(tr("Save And Continue"), QSize(120, 35), true);
    m_save = makeButton(tr("Save"), QSize(75, 35), false);
    m_cancel = makeButton(tr("Cancel"), QSize(75, 35), false);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 4, 1, 3);

    // One split click has two effects: the panes are regrouped, and the stay time is rewritten to
    // the minimum for the new count, replacing what was typed.
    connect(m_splits, &CVToolBtnPanel::changeWindowMode, m_panes, &CVideoWnd::SetShowWndNum);
    connect(m_splits, &CVToolBtnPanel::changeWindowMode, this, &CTourProjectConfig::onSetShowWndNum);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::close);
    connect(m_save, &QToolButton::clicked, this, &CTourProjectConfig::onSave);
    connect(m_continue, &QToolButton::clicked, this, &CTourProjectConfig::onContinue);
    connect(m_tree, &CDeviceTreeWidget::realPlay, this, &CTourProjectConfig::onBindChannel);
    connect(m_tree, &CDeviceTreeWidget::doubleClickedView, this, &CTourProjectConfig::onBindView);
    connect(m_panes, &CVideoWnd::wndBtnClicked, this, &CTourProjectConfig::onVideoOpration);
    hide();
}

// Looks the device up on each call and returns an empty string when the lookup fails, which
// bindChannel takes as a refusal. Channels count from 0 but are shown from 1: a device named Lobby
// with channel 2 and stream 0 gives "Lobby - 3 - Main Stream". A stream other than 0 reads as the
// sub stream.
QString CTourProjectConfig::paneText(long deviceId, int channel, int stream)
{
    Kessa_DeviceInfo device;
    std::memset(&device, 0, sizeof device);
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &device) <= 0)
        return QString();
    const QString name = LocalText::read(device.Name, int(sizeof device.Name));
    // Devices of type 2 are shown without a channel number.
    QString text = device.DeviceType == 2 ? name + QStringLiteral(" - ")
                                          : QStringLiteral("%1 - %2 - ").arg(name).arg(channel + 1);
    return text + (stream == 0 ? tr("Main Stream") : tr("Sub Stream"));
}

// Zeroing the record clears isValid, which is what marks a window as unbound. The index is used
// directly on the array, so callers must pass one from 0 to KESSA_PROJECT_WINDOWS - 1.
void CTourProjectConfig::unbind(int window)
{
    m_panes->setWndMessage(m_panes->getWndHandle(window), tr("Unbinding Channel"));
    std::memset(&m_project.windows[window], 0, sizeof m_project.windows[window]);
}

void CTourProjectConfig::loadProject(int index)
{
    CGlobalLogic* logic = CGlobalLogic::Instance();
    if (index < 0) {
        m_editIndex = -1;
        std::memset(&m_project, 0, sizeof m_project);
        // No index until the core assigns one on append.
        m_project.TourIndex = -1;
        // The default name counts on from the number of stored projects: with 3 stored, the new
        // one is called "Project 4".
        const QString name = tr("Project") + QLatin1Char(' ') + QString::number(logic->getTourProjectsCount() + 1);
        LocalText::copyInto(m_project.Name, int(sizeof m_project.Name), name, 63);
        m_project.StayTime = 20;
        m_project.WindowMode = 4;
    } else {
        std::memset(&m_project, 0, sizeof m_project);
        if (logic->getTourProject(index, &m_project) == 1)
            m_editIndex = index;
    }
    // Covers all the windows, not just those of the current split, so texts from a previously
    // loaded project do not linger in unbound panes.
    for (int i = 0; i < KESSA_PROJECT_WINDOWS; ++i) {
        const Kessa_ProjectWindow& w = m_project.windows[i];
        void* handle = m_panes->getWndHandle(i);
        if (!w.isValid) {
            m_panes->setWndMessage(handle, tr("Unbinding Channel"));
            continue;
        }
        const QString text = paneText(w.DeviceID, w.Channel, w.Stream);
        if (!text.isEmpty())
            m_panes->setWndMessage(handle, text);
    }
    // Sets the split on the panes directly, not through the split panel, so onSetShowWndNum does
    // not run and the project's own stay time is kept.
    m_panes->SetShowWndNum(m_project.WindowMode);
    m_name->setText(LocalText::read(m_project.Name, int(sizeof m_project.Name)));
    m_stay->setText(QString::number(m_project.StayTime));
}

// Checks everything before changing anything: on false, both the pane text and the window record
// are as they were.
bool CTourProjectConfig::bindChannel(int window, long deviceId, int channel, int stream)
{
    if (window < 0 || window >= KESSA_PROJECT_WINDOWS)
        return false;
    const QString text = paneText(deviceId, channel, stream);
    if (text.isEmpty())
        return false;
    for (int i = 0; i < KESSA_PROJECT_WINDOWS; ++i) {
        const Kessa_ProjectWindow& w = m_project.windows[i];
        // The stream is left out of the comparison, so a channel bound to window 0 as main stream
        // is refused for window 3 as sub stream too. The target window itself is skipped, which
        // lets a channel be bound again there with another stream.
        if (i != window && w.isValid && w.DeviceID == deviceId && w.Channel == channel) {
            FancyMessageBox::showMessage(tr("Channel has been binded!"));
            return false;
        }
    }
    m_panes->setWndMessage(m_panes->getWndHandle(window), text);
    Kessa_ProjectWindow& w = m_project.windows[window];
    w.isValid = 1;
    w.DeviceID = int32_t(deviceId);
    w.Channel = channel;
    w.Stream = stream;
    return true;
}

// Moves on to the next pane only after a successful bind, so a refused channel leaves the same
// pane active for another try. An active index outside the windows is turned down by bindChannel.
void CTourProjectConfig::onBindChannel(long deviceId, int channel, int stream, int)
{
    if (bindChannel(m_panes->getActiveWndIndex(), deviceId, channel, stream))
        m_panes->ActiveNext(false);
}

void CTourProjectConfig::onBindView(int viewId)
{
    Kessa_ViewProjectInfo view;
    std::memset(&view, 0, sizeof view);
    if (CGlobalLogic::Instance()->getViewProject(viewId, &view) < 1)
        return;
    // Checked before any unbinding, so a view that is too large leaves the current bindings alone.
    // It also keeps the copy loop below within the project's windows.
    if (view.WindowMode > KESSA_PROJECT_WINDOWS) {
        FancyMessageBox::showMessage(QStringLiteral("%1 %2").arg(tr("Max Window Num is")).arg(KESSA_PROJECT_WINDOWS));
        return;
    }
    // The old bindings must go first: bindChannel would otherwise refuse a channel of the view
    // that is still bound to another window here.
    for (int i = 0; i < KESSA_PROJECT_WINDOWS; ++i)
        unbind(i);
    m_panes->SetShowWndNum(view.WindowMode);
    for (int i = 0; i < view.WindowMode; ++i) {
        const Kessa_ProjectWindow& w = view.windows[i];
        if (w.isValid)
            bindChannel(i, w.DeviceID, w.Channel, w.Stream);
    }
}

// Reacts only to the Stop button, which the Close button of a tour pane sends. The range check
// also covers a handle for which no valid window index comes back.
void CTourProjectConfig::onVideoOpration(void* handle, Btn_Type_EX button)
{
    if (button != Btn_Stop)
        return;
    const int window = m_panes->getWndIndex(handle);
    if (window >= 0 && window < KESSA_PROJECT_WINDOWS)
        unbind(window);
}

void CTourProjectConfig::onSetShowWndNum(int n) { m_stay->setText(QString::number(n * oneWindowTime())); }

bool CTourProjectConfig::saveProject(int* result)
{
    const int n = m_panes->shownCount();
    // Empty or non-numeric text becomes 0 and then fails the minimum check whenever the time per
    // window is positive. At 5 seconds per window, 9 panes need 45: 44 is refused and 45 passes.
    const int stay = m_stay->text().toInt();
    const int least = n * oneWindowTime();
    if (stay < least) {
        FancyMessageBox::showMessage(
            QStringLiteral("%1 %2 %3").arg(tr("stay time max more than")).arg(least).arg(tr("seconds")));
        return false;
    }
    const QString name = m_name->text();
    if (name.contains(QLatin1Char('\''))) {
        FancyMessageBox::showMessage(tr("name can't contains American single quotes!"));
        return false;
    }
    // The working copy is touched only after both checks have passed. It keeps these values even
    // if the store then refuses them.
    m_project.WindowMode = n;
    m_project.StayTime = stay;
    // At most 63 bytes and the terminator, cut at a character boundary.
    LocalText::copyInto(m_project.Name, int(sizeof m_project.Name), name, 63);
    CGlobalLogic* logic = CGlobalLogic::Instance();
    *result = m_editIndex < 0 ? logic->appendTourProject(&m_project) : logic->editTourProject(m_editIndex, &m_project);
    if (*result <= 0) {
        // A refused store is told, and the editor stays as it is.
        FancyMessageBox::showMessage(CGlobalLogic::errorString(*result));
        return false;
    }
    // Emitted only after the store has accepted the project, so listeners do not hear of a refused
    // save.
    emit projectEdited(m_project);
    return true;
}

// Closes only on success, so the input is still there to correct after a refusal.
void CTourProjectConfig::onSave()
{
    int result = 0;
    if (saveProject(&result))
        close();
}

void CTourProjectConfig::onContinue()
{
    int result = 0;
    if (!saveProject(&result))
        return;
    // Leaves edit mode, so the next save appends a new project instead of overwriting the one just
    // stored.
    m_editIndex = -1;
    loadProject(m_editIndex);
}
