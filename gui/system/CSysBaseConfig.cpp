/*
 * Edits the settings of this workstation in one form. Showing the page runs load(), which fills
 * the widgets from CMainIni, the user's own store, CGlobalLogic and the auto-start entry. Edits
 * then live only in the widgets until onApply() checks them and writes them back. The Default
 * button refills the widgets and stores part of the values at once. Four state slots keep
 * dependent boxes consistent and also fire during load(), so the order in which load() sets the
 * boxes matters. A changed language can end in restart(), which records the live pages and leaves
 * the event loop.
 */
#include "CSysBaseConfig.h"

#include "CAutoCapture.h"
#include "CAutoStart.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CRealPlayWidget.h"
#include "CSqlLogManager.h"
#include "FancyMessageBox.h"
#include "LocalText.h"
#include "LoginedUser.h"
#include "PasswordHex.h"
#include "UserPaths.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cstring>

namespace {

// Shared by the whole process. Empty stands for the running executable, which programFile() looks
// up on each call.
QString g_programFile;
QString (*g_chooser)(QWidget*, const QString&) = nullptr;

// Translation tools find only literal strings, but fillLanguages() translates names it reads from
// disk at run time. Marking the names here gets them into the translation sources, under the same
// context that fillLanguages() uses. A name without a translation is shown as it is spelt in the
// file name.
const char* const kLanguageNames[] = {
    QT_TRANSLATE_NOOP("CSysBaseConfig", "SimpChinese"), QT_TRANSLATE_NOOP("CSysBaseConfig", "Russian"),
    QT_TRANSLATE_NOOP("CSysBaseConfig", "TradChinese"), QT_TRANSLATE_NOOP("CSysBaseConfig", "Portugues(Br)"),
    QT_TRANSLATE_NOOP("CSysBaseConfig", "English"),
};

// Stores settings that belong to one user. With an empty config path the values are dropped
// without a message, so callers cannot tell whether anything was written.
void writeUserKeys(const QList<std::pair<QString, QVariant>>& values)
{
    const QString file = LoginedUser::configPath();
    if (!file.isEmpty())
        kessa::CIniStore::write(file, values);
}

// Counterpart of writeUserKeys(): an empty config path and a missing key both give the fallback.
// The store is opened anew for each read, so a value is never held here between calls.
QVariant userKey(const QString& key, const QVariant& fallback)
{
    const QString file = LoginedUser::configPath();
    if (file.isEmpty())
        return fallback;
    return kessa::CIniStore(file).value(key, fallback);
}

// The parent owns the box, so nothing here deletes it. The object name is what style sheets and
// findChild() go by.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    return button;
}

} // namespace

void CSysBaseConfig::setProgramFile(const QString& programFile) { g_programFile = programFile; }

QString CSysBaseConfig::programFile()
{
    return g_programFile.isEmpty() ? QCoreApplication::applicationFilePath() : g_programFile;
}

// The name under which the auto-start entry is looked up, set and removed; all three must use this
// one or an entry could be left behind. "Client.exe" gives "Client", and a name without ".exe" is
// kept whole. The match is case sensitive.
QString CSysBaseConfig::applicationName()
{
    QString name = QFileInfo(programFile()).fileName();
    const int exe = name.lastIndexOf(QStringLiteral(".exe"));
    return exe >= 0 ? name.left(exe) : name;
}

void CSysBaseConfig::setFolderChooser(QString (*chooser)(QWidget*, const QString&)) { g_chooser = chooser; }

CSysBaseConfig::CSysBaseConfig(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BasicConfig"));
    setStyleSheet(QStringLiteral("#BasicConfig{background:transparent;}"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_logDays = new QComboBox(this);
    m_logDays->setObjectName(QStringLiteral("comboBoxLogRetentionTime"));
    // load() and onApply() map these entries by position: index 0 is 30 days, 1 is 60 and 2 is 90.
    // Reordering them means changing both methods, and onSettingDefault() relies on index 0 too.
    m_logDays->addItems({tr("30days"), tr("60days"), tr("90days")});
    m_alarmNum = new QComboBox(this);
    m_alarmNum->setObjectName(QStringLiteral("comboBoxAlarmInfoNum"));
    m_alarmNum->addItems({QStringLiteral("30000"), QStringLiteral("60000"), QStringLiteral("90000")});
    m_language = new QComboBox(this);
    m_language->setObjectName(QStringLiteral("comboBoxLanguage"));
    m_fluency = new QComboBox(this);
    m_fluency->setObjectName(QStringLiteral("comboBoxFluencyLevel"));
    const char* const levels[] = {
        QT_TR_NOOP("Most Fluency"), QT_TR_NOOP("More Fluency"),   QT_TR_NOOP("Fluency"),
        QT_TR_NOOP("Middle"),       QT_TR_NOOP("Real Time"),      QT_TR_NOOP("More Real Time"),
        QT_TR_NOOP("Most Real Time"),
    };
    // The stored level is the item data, one more than the index: "Most Fluency" is 1, "Middle" is
    // 4 and "Most Real Time" is 7.
    for (int i = 0; i < 7; ++i)
        m_fluency->addItem(tr(levels[i]), i + 1);

    m_autoCapture = checkBox(this, "checkBoxAutoCapture", tr("Auto capture"));
    m_interval = new QLineEdit(this);
    m_interval->setObjectName(QStringLiteral("lineEditAutoCapture"));
    // The validator restricts typing only. A short entry such as "5" can still stand in the field
    // as unfinished input, and setText() bypasses the validator, so onApply() tests the lower
    // bound itself.
    m_interval->setValidator(new QIntValidator(30, 6000, m_interval));
    auto* second = new QLabel(tr("second"), this);
    second->setObjectName(QStringLiteral("labelCaptureTime"));
    m_autoLogin = checkBox(this, "checkBoxAutoLogin", tr("Auto login"));
    m_remember = checkBox(this, "checkBoxRememberPassword", tr("Remember login password"));
    m_autoStart = checkBox(this, "checkBoxAutoStartApp", tr("Auto start application"));
    m_autoStream = checkBox(this, "checkBoxAutoSelectStream", tr("Auto Switching between Sub Stream and Main Stream"));
    m_resume = checkBox(this, "checkBoxResumeLastPreviewStatus", tr("Resume the last preview status"));
    m_syncTime = checkBox(this, "checkBoxAutoSyncSystemTime", tr("Auto Synchronised the System Time"));
    m_wizard = checkBox(this, "checkBoxShowWizard", tr("Show Start Up Wizard"));

    m_picturePath = new QLineEdit(this);
    m_picturePath->setObjectName(QStringLiteral("lineEditPicturePath"));
    // Disabled, so the path cannot be typed; it changes only through setText(), from the folder
    // chooser, load() or the defaults.
    m_picturePath->setEnabled(false);
    m_picturePath->setContextMenuPolicy(Qt::NoContextMenu);
    m_pictureBrowse = toolButton(this, "toolButtonBrowse", tr("Browse"));
    m_downloadPath = new QLineEdit(this);
    m_downloadPath->setObjectName(QStringLiteral("lineEditDownloadPath"));
    m_downloadPath->setEnabled(false);
    m_downloadBrowse = toolButton(this, "toolButtonDownloadBrowse", tr("Browse"));
    m_apply = toolButton(this, "toolButtonApply", tr("Apply"));
    m_default = toolButton(this, "toolButtonDefault", tr("Default"));

    // Three groups and a button row.
    auto* general = new QGroupBox(this);
    // Adding a widget to this layout makes the group box its parent, although the fields were
    // created with the page as parent. Ownership still ends at the page.
    auto* g1 = new QGridLayout(general);
    auto* logLabel = new QLabel(tr("Log Saved Time"), general);
    logLabel->setObjectName(QStringLiteral("labelLogRetentionTime"));
    auto* alarmLabel = new QLabel(tr("Alarm infomation number"), general);
    alarmLabel->setObjectName(QStringLiteral("labelAlarmInfoNum"));
    auto* fluencyLabel = new QLabel(tr("Fluency Level"), general);
    fluencyLabel->setObjectName(QStringLiteral("labelFluencyLevel"));
    g1->addWidget(logLabel, 0, 0);
    g1->addWidget(m_logDays, 0, 1);
    g1->addWidget(alarmLabel, 0, 2);
    g1->addWidget(m_alarmNum, 0, 3);
    g1->addWidget(new QLabel(tr("Language"), general), 1, 0);
    g1->addWidget(m_language, 1, 1);
    g1->addWidget(fluencyLabel, 1, 2);
    g1->addWidget(m_fluency, 1, 3);
    auto* capture = new QHBoxLayout;
    capture->addWidget(m_autoCapture);
    capture->addWidget(m_interval);
    capture->addWidget(second);
    capture->addStretch(1);
    g1->addLayout(capture, 2, 0, 1, 4);

    auto* options = new QGroupBox(this);
    auto* g2 = new QGridLayout(options);
    g2->addWidget(m_autoLogin, 0, 0);
    g2->addWidget(m_remember, 0, 1);
    g2->addWidget(m_autoStart, 0, 2);
    g2->addWidget(m_autoStream, 1, 0, 1, 2);
    g2->addWidget(m_resume, 1, 2);
    g2->addWidget(m_syncTime, 2, 0, 1, 2);
    g2->addWidget(m_wizard, 2, 2);

    auto* folders = new QGroupBox(this);
    auto* g3 = new QGridLayout(folders);
    g3->addWidget(new QLabel(tr("Picture Path"), folders), 0, 0);
    g3->addWidget(m_picturePath, 0, 1);
    g3->addWidget(m_pictureBrowse, 0, 2);
    auto* downloadLabel = new QLabel(tr("Download Path"), folders);
    downloadLabel->setObjectName(QStringLiteral("labelDownloadPath"));
    g3->addWidget(downloadLabel, 1, 0);
    g3->addWidget(m_downloadPath, 1, 1);
    g3->addWidget(m_downloadBrowse, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_default);
    buttons->addStretch(1);

    auto* layout = new QGridLayout(this);
    layout->addWidget(general, 0, 0);
    layout->addWidget(options, 1, 0);
    layout->addWidget(folders, 2, 0);
    layout->addLayout(buttons, 3, 0);
    // The empty last row takes the spare height, which keeps the groups together at the top.
    layout->setRowStretch(4, 1);

    // Runs once per form, so translation files added later do not appear until a new form is
    // built.
    fillLanguages();

    // Replaces the separate names given above: one style rule can now match all four buttons, but
    // findChild() no longer finds them by their first names. Use the accessors to tell them apart.
    for (QToolButton* b : {m_apply, m_default, m_pictureBrowse, m_downloadBrowse})
        b->setObjectName(QStringLiteral("CommonToolButton"));

    // The state slots are connected before the first load(), so values set there pass through the
    // same coupling as clicks by the operator.
    connect(m_apply, &QToolButton::clicked, this, &CSysBaseConfig::onApply);
    connect(m_default, &QToolButton::clicked, this, &CSysBaseConfig::onSettingDefault);
    connect(m_pictureBrowse, &QToolButton::clicked, this, &CSysBaseConfig::onOpenFilePath);
    connect(m_downloadBrowse, &QToolButton::clicked, this, &CSysBaseConfig::onOpenDownloadFilePath);
    connect(m_remember, &QCheckBox::stateChanged, this, &CSysBaseConfig::onCheckRememberPswStateChanged);
    connect(m_autoLogin, &QCheckBox::stateChanged, this, &CSysBaseConfig::onCheckAutoLoginStateChanged);
    connect(m_autoStart, &QCheckBox::stateChanged, this, &CSysBaseConfig::onCheckAutoStartAppStateChanged);
    connect(m_autoCapture, &QCheckBox::stateChanged, this, &CSysBaseConfig::onAutoCaptureStateChanged);
    connect(this, &CSysBaseConfig::sig_autoCapture, CAutoCapture::Instance(), &CAutoCapture::onAutoCapture);

    sLoginInfo login;
    CMainIni::getLoginInfo(login);
    // The box is only hidden. load() still fills it and onApply() still stores its state, so the
    // setting survives an Apply.
    if (login.type != 0)
        m_wizard->hide();
}

// Offers one entry for each translation file. "Russian.qm" gives the data "Russian" and its
// translated text, while "Russian_Qt.qm" is skipped. The data is what gets stored and compared, so
// it stays the same whatever language the text is in. The files come unsorted, so an index says
// nothing about which language it is.
void CSysBaseConfig::fillLanguages()
{
    m_language->clear();
    const QDir folder(CMainIni::applicationFolder() + QStringLiteral("/translations/"));
    bool english = false;
    const QStringList files = folder.entryList(QDir::Files, QDir::Unsorted);
    for (const QString& file : files) {
        if (file.contains(QStringLiteral("_Qt")) || !file.contains(QStringLiteral(".qm")))
            continue;
        QString name = file;
        name.remove(QStringLiteral(".qm"));
        english = english || name == QLatin1String("English");
        m_language->addItem(QCoreApplication::translate("CSysBaseConfig", name.toUtf8().constData()), name);
    }
    // English is offered even without a file of its own, which also guarantees that the last
    // lookup in load() finds an entry.
    if (!english)
        m_language->addItem(tr("English"), QStringLiteral("English"));
}

// Reloading here discards edits that were not applied before the page was hidden.
void CSysBaseConfig::showEvent(QShowEvent* event)
{
    load();
    QWidget::showEvent(event);
}

// Fills every widget from the stores. The setters fire the state slots, so a value set later can
// override one set earlier.
void CSysBaseConfig::load()
{
    // A language without a translation here (the C locale's "C", a locale
    // nobody translated) is what the program shows: English.
    int language = m_language->findData(CMainIni::getLanguage());
    if (language < 0)
        language = m_language->findData(QStringLiteral("en_US"));
    if (language < 0)
        language = m_language->findData(QStringLiteral("English"));
    if (language >= 0)
        m_language->setCurrentIndex(language);
    // Taken from the box, not from the store, because the two differ after a fallback. With "C"
    // stored the box shows "English"; onApply() then sees an unchanged choice and does not ask for
    // a restart.
    m_shownLanguage = m_language->currentData().toString();
    const int days = userKey(QStringLiteral("System/LogSavingdays"), 30).toInt();
    // A stored value other than 60 or 90, such as 45, shows as 30 days, and the next Apply stores
    // 30. The alarm count below works the same way, with 30000.
    m_logDays->setCurrentIndex(days == 60 ? 1 : days == 90 ? 2 : 0);
    const int alarms = CMainIni::getMaxAlarmInfoNum();
    m_alarmNum->setCurrentIndex(alarms == 60000 ? 1 : alarms == 90000 ? 2 : 0);
    const int fluency = m_fluency->findData(CMainIni::getFluencyLevel());
    if (fluency >= 0)
        m_fluency->setCurrentIndex(fluency);
    // Must come before the auto login and remember boxes. Ticking this one ticks both of them, and
    // their stored values then have the last word. With an entry present but auto login stored as
    // off, the later setChecked(false) unticks auto start again.
    m_autoStart->setChecked(CAutoStart::isSet(applicationName(), programFile()));
    CGlobalLogic* logic = CGlobalLogic::Instance();
    m_picturePath->setText(logic->getCapturePath());
    m_downloadPath->setText(logic->getDownloadPath());
    m_autoStream->setChecked(userKey(QStringLiteral("Monitor/AutoStream"), false).toBool());
    m_resume->setChecked(userKey(QStringLiteral("Monitor/ResumePreview"), false).toBool());
    m_wizard->setChecked(CMainIni::getShowWizard());
    m_autoLogin->setChecked(CMainIni::getAutoLogin());
    m_remember->setChecked(CMainIni::getSavePassword());
    m_autoCapture->setChecked(CMainIni::getAutoCapture());
    // Set by hand because setChecked() sends no signal when the state stays the same. On a first
    // load with capture off, the slot would not run and the field would stay enabled.
    m_interval->setEnabled(m_autoCapture->isChecked());
    m_interval->setText(QString::number(CMainIni::getAutoCaptureTime()));
    m_syncTime->setChecked(CMainIni::getAutoSyncSystemTime());
}

// UTF-8 needs at least as many bytes as the string has UTF-16 units, so the first test merely
// spares the conversion for long strings. Sixty Chinese characters have size 60 but take 180 bytes
// and are refused, while exactly 170 bytes pass.
bool CSysBaseConfig::downloadPathTooLong(const QString& folder)
{
    return folder.size() > kDownloadPathLimit || folder.toUtf8().size() > kDownloadPathLimit;
}

// Checks first, then writes: both early returns come before the first store, so a refused form
// changes nothing. Keep new checks above the first setter.
void CSysBaseConfig::onApply()
{
    Kessa_UserInfo user;
    std::memset(&user, 0, sizeof user);
    CGlobalLogic* logic = CGlobalLogic::Instance();
    logic->getLoginedUser(&user);

    const int seconds = m_interval->text().toInt();  // not a number: 0
    // An empty field also gives 0 and ends here; 30 itself is accepted.
    if (seconds < 30) {
        FancyMessageBox::showMessage(tr("Auto capture time interval must be more than 30 seconds"));
        return;
    }
    // The core refuses a longer folder: nothing is stored then, so that
    // "Success!" never stands for a folder that was not taken.
    QString download = m_downloadPath->text();
    // Swaps one character for one, so the length tested next is that of the folder handed over
    // further down.
    download.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (downloadPathTooLong(download)) {
        FancyMessageBox::showMessage(tr("Download path is too long, please reset the download path"));
        return;
    }

    CMainIni::setAutoCapture(m_autoCapture->isChecked());
    CMainIni::setAutoCaptureTime(seconds);
    // Passes the new state and interval to CAutoCapture at once, so they do not wait for a
    // restart.
    emit sig_autoCapture(m_autoCapture->isChecked(), seconds);

    const int days = m_logDays->currentIndex() == 1 ? 60 : m_logDays->currentIndex() == 2 ? 90 : 30;
    writeUserKeys({{QStringLiteral("System/LogSavingdays"), days}});
    // Tells the log manager only if there is one already; applying settings does not create it.
    if (CSqlLogManager* logs = CSqlLogManager::existing())
        logs->setLogSavingDays(days);

    const int alarms = m_alarmNum->currentIndex() == 1 ? 60000 : m_alarmNum->currentIndex() == 2 ? 90000 : 30000;
    CMainIni::setMaxAlarmInfoNum(alarms);

    const int level = m_fluency->currentData().toInt();
    // The comparison needs the old stored level, so it must come before setFluencyLevel(). The
    // other way round the two would always be equal and CGlobalLogic would never hear of a change.
    if (level != CMainIni::getFluencyLevel())
        logic->setFluencylevel(level);
    CMainIni::setFluencyLevel(level);

    CMainIni::setAutoSyncSystemTime(m_syncTime->isChecked());
    writeUserKeys({{QStringLiteral("Monitor/ResumePreview"), m_resume->isChecked()}});

    // The entry follows the box on each Apply, even when the box was not touched. Setting it again
    // also records the current program path.
    if (m_autoStart->isChecked())
        CAutoStart::set(applicationName(), programFile());
    else
        CAutoStart::remove(applicationName());

    QString picture = m_picturePath->text();
    picture.replace(QLatin1Char('\\'), QLatin1Char('/'));
    logic->setCapturePath(picture);
    logic->setDownloadPath(download);

    writeUserKeys({{QStringLiteral("Monitor/AutoStream"), m_autoStream->isChecked()}});

    CMainIni::setShowWizard(m_wizard->isChecked());
    CMainIni::setAutoLogin(m_autoLogin->isChecked());
    CMainIni::setSavePassword(m_remember->isChecked());

    const QString name = LocalText::read(user.Name, int(sizeof user.Name));
    if (m_remember->isChecked()) {
        // The length is bounded by the field, so a password that fills it without a terminating
        // zero is not read past its end.
        const QByteArray password(user.Password, int(strnlen(user.Password, sizeof user.Password)));
        CMainIni::setLoginInfo(name, QString::fromLatin1(encryptToHex(password)), user.AccountKind);
    } else {
        // Not remembered: no stored password stays behind (name and kind do).
        sLoginInfo held;
        CMainIni::getLoginInfo(held);
        CMainIni::setLoginInfo(held.userName, QString(), held.type);
    }

    // Only a language the operator chose is stored and asks for a restart.
    const QString language = m_language->currentData().toString();
    // Either match ends the Apply without a question. The first covers a choice equal to the
    // stored language, the second a fallback that load() had put in the box.
    if (language == CMainIni::getLanguage() || language == m_shownLanguage) {
        FancyMessageBox::showMessage(tr("Success!"));
        return;
    }
    CMainIni::setLanguage(language);
    // Without this a second Apply after going back to the former language would still compare with
    // the old choice, and the change back would not be stored.
    m_shownLanguage = language;
    const int answer = CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                             tr("Do you want to restart this application immediately?"), tr("Yes"),
                                             tr("No"));
    // 0 is the first button, "Yes". With any other answer the new language stays stored and the
    // program keeps running.
    if (answer == 0)
        restart();
}

// Records which live pages exist and their window modes before leaving, so that this state is in
// CGlobalData when the event loop ends. Without a widget manager all pages are recorded as closed.
void CSysBaseConfig::restart()
{
    CGlobalData* data = CGlobalData::Instance();
    CFuncWidgetManager* pages = CFuncWidgetManager::existing();
    for (int i = 0; i < CFuncWidgetManager::kLivePages; ++i) {
        const bool created = pages && pages->isLivePageCreated(i);
        data->setLivePageOpen(i, created);
        if (!created)
            continue;
        // Live page i is widget i + 2 in the manager, so page 0 is widget 2. The cast gives null
        // for another widget type, and the mode is then left alone.
        if (auto* live = qobject_cast<CRealPlayWidget*>(pages->existingWidget(i + 2)))
            data->setLivePageWindowMode(i, live->getWindowMode());
    }
    // Reads the stored value, not the box; onApply() has written it by the time it calls
    // restart().
    if (userKey(QStringLiteral("Monitor/ResumePreview"), false).toBool()) {
        const QString folder = LoginedUser::folder();
        if (!folder.isEmpty())
            data->savePreviewXml(folder);
    }
    // Ends the event loop with 799 as the return value of exec(). Nothing here starts a new
    // process, and the call itself returns, so code below it would still run.
    QCoreApplication::exit(799);
}

// Works in two ways. Log days, alarm count, fluency level and time synchronisation are stored at
// once; folders, language, the other boxes and the capture interval change only in the form and
// need an Apply. Showing the page again before that brings their stored values back.
void CSysBaseConfig::onSettingDefault()
{
    m_logDays->setCurrentIndex(0);
    m_alarmNum->setCurrentIndex(0);
    writeUserKeys({{QStringLiteral("System/LogSavingdays"), 30},
                   {QStringLiteral("System/MaxAlarmInfoNum"), m_alarmNum->itemText(0).toInt()}});
    if (CSqlLogManager* logs = CSqlLogManager::existing())
        logs->setLogSavingDays(30);

    const QString folder = UserPaths::userFolder(CMainIni::applicationFolder(), LoginedUser::name());
    // Without a user folder both paths stay as they were.
    if (!folder.isEmpty()) {
        m_picturePath->setText(folder + QStringLiteral("/pictures"));
        m_downloadPath->setText(folder + QStringLiteral("/downloads"));
    }
    const int chinese = m_language->findText(tr("SimpChinese"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Searched by translated text, so it works in any display language. If there is no such entry,
    // the first one in the list is chosen.
    m_language->setCurrentIndex(chinese >= 0 ? chinese : 0);

    // The order does not matter here: the slots set off by unticking only untick further boxes.
    for (QCheckBox* box : {m_autoCapture, m_autoStart, m_resume, m_autoStream, m_wizard, m_autoLogin, m_remember})
        box->setChecked(false);
    m_interval->setText(QStringLiteral("60"));

    // Level 4 is "Middle", at index 3. As in onApply(), the old level is compared before it is
    // overwritten.
    m_fluency->setCurrentIndex(m_fluency->findData(4));
    if (CMainIni::getFluencyLevel() != 4)
        CGlobalLogic::Instance()->setFluencylevel(4);
    CMainIni::setFluencyLevel(4);

    m_syncTime->setChecked(true);
    CMainIni::setAutoSyncSystemTime(true);
}

// Returns an empty string when the operator cancels the dialog, which both callers take as "keep
// the old folder". Symbolic links are not resolved, so the path comes back as it was picked.
QString CSysBaseConfig::chooseFolder(const QString& start)
{
    const QString from = start.isEmpty() ? QStringLiteral("/home") : start;
    if (g_chooser)
        return g_chooser(this, from);
    return QFileDialog::getExistingDirectory(this, tr("Open Directory"), from,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

void CSysBaseConfig::onOpenFilePath()
{
    const QString folder = chooseFolder(m_picturePath->text());
    if (!folder.isEmpty())
        m_picturePath->setText(folder);
}

void CSysBaseConfig::onOpenDownloadFilePath()
{
    const QString folder = chooseFolder(m_downloadPath->text());
    if (folder.isEmpty())
        return;
    // Tells the operator right at the choice and keeps the former path. onApply() checks again,
    // since load() and the defaults fill the field without this test.
    if (downloadPathTooLong(folder)) {
        FancyMessageBox::showMessage(tr("Download path is too long, please reset the download path"));
        return;
    }
    m_downloadPath->setText(folder);
}

// Together with the next two slots this keeps one rule: auto start is ticked only while auto login
// and remember password are ticked too. Unticking either of those takes auto start with it.
void CSysBaseConfig::onCheckRememberPswStateChanged(int state)
{
    if (state != Qt::Checked) {
        m_autoStart->setChecked(false);
        m_autoLogin->setChecked(false);
    }
}

void CSysBaseConfig::onCheckAutoLoginStateChanged(int state)
{
    if (state != Qt::Checked)
        m_autoStart->setChecked(false);
}

void CSysBaseConfig::onCheckAutoStartAppStateChanged(int state)
{
    // The nested signals end at once, because the slots of the two boxes act only on unticking.
    if (state == Qt::Checked) {
        m_remember->setChecked(true);
        m_autoLogin->setChecked(true);
    }
}

void CSysBaseConfig::onAutoCaptureStateChanged(int state)
{
    m_interval->setEnabled(state == Qt::Checked);
}
