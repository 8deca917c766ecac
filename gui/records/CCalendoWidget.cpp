/*
 * Shows whether the Calendo program runs, starts or stops it, and holds the four tabs of its
 * settings. A thread reads the status through the configuration path about every 50 ms and emits
 * signals, which Qt queues to the page's own thread, where the slots change the labels, the button
 * and the tabs. The button flips the page first and then starts the program or writes the status
 * Stopped. While the program counts as running, the tabs are locked.
 */
#include "CCalendoWidget.h"

#include "CSingleInstance.h"

#include "CCalendoDeviceSetWidget.h"
#include "CCalendoDiskSetWidget.h"
#include "CCalendoTimeSetWidget.h"
#include "CCalendoVersionWidget.h"
#include "CalendoRunStatus.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMyThread.h"
#include "DetachedStart.h"
#include "Skin.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Returned by reference, so the setter assigns to the same string the getter reads. As a local
// static it is built on first use.
QString& programOverride()
{
    static QString path;
    return path;
}

// Hovering shows the icon of the opposite state, a preview of what a click brings. The single arg
// call replaces all four %1.
QString styleOf(bool on)
{
    const char* const onStyle =
        "QToolButton{border:0px;border-image:url(%1/icons/Status_On.png)}"
        "QToolButton:hover{border:0px;border-image:url(%1/icons/Status_Off.png)}"
        "QToolButton:unchecked{border:0px;border-image:url(%1/icons/Status_On.png)}"
        "QToolButton:checked{border:0px;border-image:url(%1/icons/Status_Off.png);color:rgb(250,250,250)}";
    const char* const offStyle =
        "QToolButton{border:0px;border-image:url(%1/icons/Status_Off.png)}"
        "QToolButton:hover{border:0px;border-image:url(%1/icons/Status_On.png)}"
        "QToolButton:unchecked{border:0px;border-image:url(%1/icons/Status_Off.png)}"
        "QToolButton:checked{border:0px;border-image:url(%1/icons/Status_On.png);color:rgb(250,250,250)}";
    return QString::fromLatin1(on ? onStyle : offStyle).arg(skinPath());
}

} // namespace

// A path set through setCalendoProgram wins; setting an empty one brings back the program in the
// application folder.
QString CCalendoWidget::calendoProgram()
{
    if (!programOverride().isEmpty())
        return programOverride();
    return CMainIni::applicationFolder() + QStringLiteral("/Calendo");
}

void CCalendoWidget::setCalendoProgram(const QString& path)
{
    programOverride() = path;
}

CCalendoWidget::CCalendoWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CCalendoWidget"));
    m_configPath = CMainIni::applicationConfigPath();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    auto filler = [this] {
        auto* w = new QWidget(this);
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        w->setFixedHeight(20);
        return w;
    };
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("CalendoWidgetGroup"));
    group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group->setFixedHeight(30);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(10);
    auto* title = new QLabel(tr("Record Plan"), group);
    title->setFixedSize(120, 20);
    m_runLabel = new QLabel(tr("Running"), group);
    m_runLabel->setObjectName(QStringLiteral("labelRunStatus"));
    m_runLabel->setFixedSize(480, 20);
    m_runButton = new QToolButton(group);
    m_runButton->setObjectName(QStringLiteral("toolButtonRun"));
    m_runButton->setFixedSize(20, 20);
    m_runButton->setCheckable(false);
    m_runButton->setStyleSheet(
        QStringLiteral("QToolButton{border:0px;border-image:url(%1/icons/Status_Off.png)}"
                       "QToolButton:hover{border:0px;border-image:url(%1/icons/Status_On.png)}"
                       "QToolButton:checked{border:0px;border-image:url(%1/icons/Status_On.png);"
                       "color:rgb(250,250,250)}")
            .arg(skinPath()));
    row->addWidget(title);
    row->addWidget(m_runLabel);
    row->addWidget(m_runButton);
    header->addWidget(filler());
    header->addWidget(group);
    header->addWidget(filler());
    outer->addLayout(header);
    // The operator's identity goes to the tray program, which keeps it.
    m_accountNote = new QLabel(tr("The tray program remembers the account it last logged in with, and logs in with it "
                                  "when it starts on its own."),
                               this);
    m_accountNote->setObjectName(QStringLiteral("labelAccountNote"));
    m_accountNote->setWordWrap(true);
    outer->addWidget(m_accountNote);
    // What keeps a running Calendo from recording (a full or too small disk).
    m_diskNote = new QLabel(this);
    m_diskNote->setObjectName(QStringLiteral("labelDiskState"));
    m_diskNote->setWordWrap(true);
    m_diskNote->hide();
    outer->addWidget(m_diskNote);

    m_tabs = new QTabWidget(this);
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_deviceSetTab = new CCalendoDeviceSetWidget(this);
    m_diskSetTab = new CCalendoDiskSetWidget(this);
    m_timeSetTab = new CCalendoTimeSetWidget(this);
    m_versionTab = new CCalendoVersionWidget(this);
    m_tabs->addTab(m_deviceSetTab, tr("Device Set"));
    m_tabs->addTab(m_diskSetTab, tr("Disk Set"));
    m_tabs->addTab(m_timeSetTab, tr("Time Set"));
    m_tabs->addTab(m_versionTab, tr("Version"));
    outer->addWidget(m_tabs);

    connect(m_runButton, &QToolButton::clicked, this, &CCalendoWidget::onSetRunStatus);
    connect(this, &CCalendoWidget::setRunStatusStyle, this, &CCalendoWidget::onSetRunStatusStyle);
    connect(this, &CCalendoWidget::setRecordStatus, this, &CCalendoWidget::onSetRecordStatus);
    connect(this, &CCalendoWidget::setRunText, m_runLabel, &QLabel::setText);

    // Started last: the thread function reads m_configPath and emits signals of this page, so the
    // path must be set and the connections made first. A signal emitted before its connection
    // would be lost.
    m_poller = new CMyThread;
    m_poller->setRunFunction(&CCalendoWidget::pollRunStatus, this);
    m_poller->start(QThread::InheritPriority);
}

CCalendoWidget::~CCalendoWidget()
{
    // Asked to stop and waited for: a pass in progress ends within its sleep.
    m_stopRequested = true;
    // The thread tests m_stopRequested and emits through this object, so it has to be gone before
    // the members are destroyed.
    delete m_poller;
    m_poller = nullptr;
}

// Runs in the poller's thread and must not touch widgets; it reaches the page by signals alone.
// The page arrives as an untyped pointer because the function is static. The loop ends on the
// page's own flag or on the thread's stop request, whichever comes first.
void CCalendoWidget::pollRunStatus(void* object)
{
    auto* self = static_cast<CCalendoWidget*>(object);
    const QString path = self->m_configPath;
    while (!self->m_stopRequested.load() && !CMyThread::stopRequested()) {
        int s = CalendoRunStatus::read(path, CalendoRunStatus::NotStarted);
        // A killed Calendo leaves its last word in the key; without a live
        // copy holding its single-instance guard it does not run.
        if (s >= CalendoRunStatus::LoggingIn && s <= CalendoRunStatus::Running &&
            !CSingleInstance::isRunning(QStringLiteral("Calendo")))
            s = CalendoRunStatus::NotStarted;
        // What keeps a running Calendo from recording goes with its status.
        const int disk = s == CalendoRunStatus::Running || s == CalendoRunStatus::NoPower ? CalendoRunStatus::readDisk(path) : -1;
        emit self->setRecordStatus(disk, s);
        emit self->setRunStatusStyle(CalendoRunStatus::isRunning(s));
        CMyThread::sleepMs(50);
    }
}

// Called on every pass, so the note is rewritten only if its words differ. Empty words hide the
// label, which then takes no room in the layout.
void CCalendoWidget::onSetRecordStatus(int disk, int status)
{
    emit setRunText(CalendoRunStatus::text(status));
    const QString words = CalendoRunStatus::diskText(disk);
    if (m_diskNote->text() != words)
        m_diskNote->setText(words);
    m_diskNote->setVisible(!words.isEmpty());
}

// The tabs are switched only when the state really changes. The poller repeats the same value many
// times a second, and a lock set by onSetWidgetEnableAndVisible would otherwise be undone at the
// next pass. Disabling m_tabs also disables the Version page, which is its child.
void CCalendoWidget::onSetRunStatusStyle(bool on)
{
    if (on != m_running) {
        m_tabs->setEnabled(!on);
        m_deviceSetTab->setEnabled(!on);
        m_diskSetTab->setEnabled(!on);
        m_timeSetTab->setEnabled(!on);
    }
    m_running = on;
    applyButtonStyle(on);
}

void CCalendoWidget::applyButtonStyle(bool on)
{
    const QString style = styleOf(on);
    // The same text again would only cost a style recomputation.
    if (m_runButton->styleSheet() != style)
        m_runButton->setStyleSheet(style);
}

// Leaves m_running alone, so this setting lasts until the next change of the run state, which sets
// the same four widgets again.
void CCalendoWidget::onSetWidgetEnableAndVisible(bool locked)
{
    m_tabs->setEnabled(!locked);
    m_deviceSetTab->setEnabled(!locked);
    m_diskSetTab->setEnabled(!locked);
    m_timeSetTab->setEnabled(!locked);
}

// The flip comes first, so the test below sees the new state: a click while stopped makes
// m_running true and starts the program. It holds only until the poller's next signal, which
// brings the state read from the status. Stopping ends no process here; it just writes a status.
void CCalendoWidget::onSetRunStatus()
{
    onSetRunStatusStyle(!m_running);
    if (m_running)
        startCalendo();
    else
        CalendoRunStatus::write(m_configPath, CalendoRunStatus::Stopped);
}

void CCalendoWidget::startCalendo()
{
    Kessa_UserInfo user;
    // If no user is filled in, both strings stay empty and the secret is just two zero bytes.
    std::memset(&user, 0, sizeof user);
    CGlobalLogic::Instance()->getLoginedUser(&user);
    QByteArray secret;
    // The secret is name, zero byte, password, zero byte: "op" and "pw" give 6 bytes. strnlen
    // stops at the end of the field even where a name or password fills it without a terminator.
    secret.append(user.Name, int(strnlen(user.Name, sizeof user.Name)));
    secret.append('\0');
    secret.append(user.Password, int(strnlen(user.Password, sizeof user.Password)));
    secret.append('\0');
    // The account travels as the secret and not in the argument list, which stays empty.
    DetachedStart::startWithSecret(calendoProgram(), QStringList(), secret);
    // The page keeps no copy of the password.
    std::memset(secret.data(), 0, size_t(secret.size()));
    std::memset(&user, 0, sizeof user);
}
