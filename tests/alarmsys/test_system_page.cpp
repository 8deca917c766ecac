// The local settings page over the real core: every control round trip
// through both "config.ini", the autostart entry (a temporary
// XDG_CONFIG_HOME) and the core's folders; the check-box rules, Default,
// the language list and the restart; bad input storing nothing. Also the
// autostart helper's Exec quoting.
#include "AlarmsysTestSupport.h"

#include "CAutoStart.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CSysBaseConfig.h"
#include "CSystemConfigWidget.h"
#include "LoginedUser.h"
#include "PasswordHex.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace alarmsys_test;

namespace {

// Reaction to the next message box, called by answerHook() when set. The tests that assign it put
// it back to nullptr right after the click, because some of the lambdas hold a reference to a
// local counter that dies with the test function.
std::function<void(CMessageBox*)> g_answer;
QString g_folder;  // the folder chooser's next answer

// Installed for the whole run, so that a box does not wait for a person: the current g_answer acts
// first, and a box that is still up afterwards is ended from here.
void answerHook(CMessageBox* box)
{
    if (g_answer)
        g_answer(box);
    // Fallback for a box that got no answer. The call goes through a zero timer, so it runs once
    // control is back in an event loop, and it is dropped if the box, its context object, is
    // destroyed before that.
    if (box->isVisible())
        QTimer::singleShot(0, box, [box] { box->done(-99); });
}

// Stands in for the folder dialog and ignores both arguments, so a test has to set g_folder before
// it clicks a browse button.
QString chooser(QWidget*, const QString&)
{
    return g_folder;
}

// Builds a new store object for each read, so the checks look at the file and not at the controls
// or at what CMainIni remembers. An absent key gives an invalid QVariant, which the
// unknown-language test relies on.
QVariant appKey(const QString& key)
{
    return kessa::CIniStore(CMainIni::applicationConfigPath()).value(key);
}

// Counterpart of appKey() for the user's file. Log days, alarm count, preview resume and auto
// stream land here; capture, fluency, login and language land in the application file.
QVariant userKey(const QString& key)
{
    return kessa::CIniStore(LoginedUser::configPath()).value(key);
}

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Clicks only if the state differs, so the result does not depend on what an earlier test left. A
// box that is already right is not touched, and the boxes that depend on it keep their state.
void setCheck(QCheckBox* box, bool on)
{
    if (box->isChecked() != on)
        clickBox(box);
}

} // namespace

// The slots run in the order declared here, share one page and one set of stored files, and build
// on each other. checkBoxRules() needs the autostart entry left by roundTrip(), defaults() expects
// the interval 30 stored by the last row of badInterval(), and the language tests need to know
// which language is stored. Keep the order when adding a test.
class SystemPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void autoStartExec_data();
    void autoStartExec();
    void languageList();
    void roundTrip();
    void checkBoxRules();
    void badInterval_data();
    void badInterval();
    void downloadFolderLimit();
    void defaults();
    void unknownLanguageShowsEnglishAndApplyKeepsIt_data();
    void unknownLanguageShowsEnglishAndApplyKeepsIt();
    void languageNo();
    void languageYesRestarts_data();
    void languageYesRestarts();

private:
    void showPage();
    CSysBaseConfig* form() const { return m_page->baseConfig(); }

    // Keeps the autostart entries of the tests out of the real session; the folder is removed with
    // this object.
    QTemporaryDir m_xdg;
    QTemporaryDir m_folders;
    // Has no parent widget, so cleanupTestCase() deletes it.
    CSystemConfigWidget* m_page = nullptr;
};

// The order counts. XDG_CONFIG_HOME is redirected before the client starts, the hooks are in place
// before a control is clicked, and the translation files exist before m_page is built, because
// languageList() reads its list without showing the page.
void SystemPage::initTestCase()
{
    QVERIFY(m_xdg.isValid() && m_folders.isValid());
    qputenv("XDG_CONFIG_HOME", m_xdg.path().toUtf8());
    QVERIFY(startClient());
    CMessageBox::setOpenHook(answerHook);
    CSysBaseConfig::setFolderChooser(chooser);
    // Without a translations folder the list holds "English" alone.
    {
        CSystemConfigWidget bare(nullptr);
        QCOMPARE(bare.baseConfig()->languageBox()->count(), 1);
        QCOMPARE(bare.baseConfig()->languageBox()->itemData(0).toString(), QStringLiteral("English"));
    }
    const QString translations = CMainIni::applicationFolder() + QStringLiteral("/translations");
    QVERIFY(QDir().mkpath(translations));
    // Two names that must become languages and two that must not: one is a .qm file but no listed
    // language, the other has the wrong extension. The files stay empty, so the list can only go
    // by their names.
    for (const char* name : {"Russian.qm", "SimpChinese.qm", "qt_Qt_ru.qm", "notes.txt"}) {
        QFile f(translations + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Fixes the stored language, so roundTrip() does not depend on the system locale and its Apply
    // finds no language change that would open the restart question.
    CMainIni::setLanguage(QStringLiteral("English"));
    m_page = new CSystemConfigWidget(nullptr);
    m_page->resize(1100, 640);
}

// The page goes before the client whose data it shows. If the set-up stopped early, m_page is
// still null and the delete does nothing.
void SystemPage::cleanupTestCase()
{
    delete m_page;
    CMessageBox::setOpenHook(nullptr);
    CSysBaseConfig::setFolderChooser(nullptr);
    stopClient();
}

// A show reloads the controls from the stores, so each call also throws away edits that were not
// applied. The page is hidden first because show() on a visible widget sends no new show event.
void SystemPage::showPage()
{
    m_page->hide();
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
}

// The whole path goes into double quotes, a backslash goes before a quote, dollar, backtick or
// backslash, and a percent sign is doubled because a single one starts a field code in a desktop
// entry.
void SystemPage::autoStartExec_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/opt/kessa/Norla" << "\"/opt/kessa/Norla\"";
    QTest::newRow("blank") << "/opt/my kessa/Norla" << "\"/opt/my kessa/Norla\"";
    QTest::newRow("quote dollar backtick") << "/opt/a\"b$c`d/Norla" << "\"/opt/a\\\"b\\$c\\`d/Norla\"";
    QTest::newRow("backslash") << "/opt/a\\b/Norla" << "\"/opt/a\\\\b/Norla\"";
    QTest::newRow("percent") << "/opt/100%/Norla" << "\"/opt/100%%/Norla\"";
}

// Covers the quoting twice: as the computed value, and after a trip through a real entry file,
// where escaping on write and unescaping on read must cancel out.
void SystemPage::autoStartExec()
{
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QCOMPARE(CAutoStart::execValue(path), exec);
    QVERIFY(CAutoStart::set(QStringLiteral("ExecProbe"), path));
    const QString entry = CAutoStart::entryPath(QStringLiteral("ExecProbe"));
    QCOMPARE(entry, m_xdg.path() + QStringLiteral("/autostart/ExecProbe.desktop"));
    QCOMPARE(CAutoStart::readExec(entry), exec);
    QVERIFY(CAutoStart::isSet(QStringLiteral("ExecProbe"), path));
    // One more character at the end must not match, so the comparison covers the whole path and
    // not just its start.
    QVERIFY(!CAutoStart::isSet(QStringLiteral("ExecProbe"), path + QStringLiteral("2")));
    // In the file every backslash is doubled once more (string value escape).
    QVERIFY(fileBytes(entry).contains("Exec=" + exec.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).toUtf8() + "\n"));
    // The check above changed exec in place: in the backslash row its two backslashes became four.
    // Comparisons with the plain value therefore belong before that line.
    QVERIFY(CAutoStart::remove(QStringLiteral("ExecProbe")));
    QVERIFY(!QFile::exists(entry));
    // A name that would lead out of the autostart folder gets no path at all.
    QVERIFY(CAutoStart::entryPath(QStringLiteral("../x")).isEmpty());
}

void SystemPage::languageList()
{
    QComboBox* list = form()->languageBox();
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->itemData(i).toString();
    QCOMPARE(names.size(), 3);
    QCOMPARE(names.last(), QStringLiteral("English"));
    // Only English has a fixed place, and that is checked before the sort loses it. Sorting the
    // names keeps the test independent of the order in which the folder lists its files.
    names.sort();
    QCOMPARE(names, QStringList({QStringLiteral("English"), QStringLiteral("Russian"), QStringLiteral("SimpChinese")}));
}

// Changes the controls, applies once and then looks at the result from three sides: the raw keys
// in both files, the autostart entry with the core's folders, and the controls after a new show.
void SystemPage::roundTrip()
{
    showPage();
    CSysBaseConfig* f = form();
    QCOMPARE(f->languageBox()->currentData().toString(), QStringLiteral("English"));
    screenshot(m_page, QStringLiteral("system_first_show"));

    // The lists are set by index but stored as values: days index 1 is written as 60, where 0
    // gives 30 and 2 gives 90. Alarm index 2 is written as 90000, where 0 gives 30000.
    f->logDaysBox()->setCurrentIndex(1);
    f->alarmNumBox()->setCurrentIndex(2);
    f->fluencyBox()->setCurrentIndex(f->fluencyBox()->findData(5));
    // Has to come before the typing, since the interval field is disabled while auto capture is
    // off and would not take the keys.
    setCheck(f->autoCaptureBox(), true);
    QVERIFY(f->captureIntervalEdit()->isEnabled());
    typeInto(f->captureIntervalEdit(), QStringLiteral("45"));
    setCheck(f->autoStartBox(), true);
    QVERIFY(f->rememberPasswordBox()->isChecked() && f->autoLoginBox()->isChecked());
    setCheck(f->autoStreamBox(), true);
    setCheck(f->resumePreviewBox(), true);
    // These two go off, so the round trip covers a stored false as well as a stored true.
    setCheck(f->syncTimeBox(), false);
    setCheck(f->showWizardBox(), false);
    const QString pictures = m_folders.path() + QStringLiteral("/snapshots");
    // The blank checks that a folder name with a space survives storing and reading.
    const QString downloads = m_folders.path() + QStringLiteral("/downloads here");
    QVERIFY(QDir().mkpath(pictures) && QDir().mkpath(downloads));
    g_folder = pictures;
    click(f->pictureBrowseButton());
    g_folder = downloads;
    click(f->downloadBrowseButton());
    QCOMPARE(f->picturePathEdit()->text(), pictures);
    QCOMPARE(f->downloadPathEdit()->text(), downloads);
    // Emptied first, so the text read after the click belongs to this Apply.
    clearToast();
    click(f->applyButton());
    QCOMPARE(toast(), QStringLiteral("Success!"));
    screenshot(m_page, QStringLiteral("system_applied"));

    // The application file.
    QCOMPARE(appKey(QStringLiteral("GUI/AutoCapture")).toBool(), true);
    QCOMPARE(appKey(QStringLiteral("GUI/AutoCaptureTime")).toInt(), 45);
    QCOMPARE(appKey(QStringLiteral("Local/FluencyLevel")).toInt(), 5);
    QCOMPARE(appKey(QStringLiteral("Local/AutoSyncSystemTime")).toBool(), false);
    QCOMPARE(appKey(QStringLiteral("GUI/showwizard")).toBool(), false);
    QCOMPARE(appKey(QStringLiteral("Login/autologin")).toBool(), true);
    QCOMPARE(appKey(QStringLiteral("Login/savepassword")).toBool(), true);
    QCOMPARE(appKey(QStringLiteral("Login/username")).toString(), QStringLiteral("admin"));
    QCOMPARE(appKey(QStringLiteral("Login/type")).toInt(), 0);
    QByteArray plain;
    // The password is kept encrypted as hex digits, so it can only be compared after decryption.
    QVERIFY(decryptFromHex(appKey(QStringLiteral("Login/password")).toString().toLatin1(), &plain));
    // Going through constData() ends the text at the first zero byte, so decrypted bytes after it
    // do not take part in the comparison.
    QCOMPARE(QByteArray(plain.constData()), QByteArray("qelto"));
    QCOMPARE(appKey(QStringLiteral("Local/language")).toString(), QStringLiteral("English"));
    // The user's file.
    QCOMPARE(userKey(QStringLiteral("System/LogSavingdays")).toInt(), 60);
    QCOMPARE(userKey(QStringLiteral("System/MaxAlarmInfoNum")).toInt(), 90000);
    QCOMPARE(userKey(QStringLiteral("Monitor/ResumePreview")).toBool(), true);
    QCOMPARE(userKey(QStringLiteral("Monitor/AutoStream")).toBool(), true);
    QCOMPARE(CMainIni::alarmInfoCap(), 90000);
    // The session's autostart entry and the core's folders.
    QVERIFY(CAutoStart::isSet(CSysBaseConfig::applicationName(), CSysBaseConfig::programFile()));
    // The entry is named after the executable file, so a renamed program would use an entry of its
    // own.
    QCOMPARE(CSysBaseConfig::applicationName(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // The folders are asked from the core, which is also where a later show gets the picture
    // folder from.
    QCOMPARE(CGlobalLogic::Instance()->getCapturePath(), pictures);
    QCOMPARE(CGlobalLogic::Instance()->getDownloadPath(), downloads);

    // The next show agrees.
    showPage();
    QCOMPARE(f->logDaysBox()->currentIndex(), 1);
    QCOMPARE(f->alarmNumBox()->currentIndex(), 2);
    QCOMPARE(f->fluencyBox()->currentData().toInt(), 5);
    QVERIFY(f->autoCaptureBox()->isChecked());
    QCOMPARE(f->captureIntervalEdit()->text(), QStringLiteral("45"));
    QVERIFY(f->autoStartBox()->isChecked());
    QVERIFY(f->autoLoginBox()->isChecked());
    QVERIFY(f->rememberPasswordBox()->isChecked());
    QVERIFY(f->autoStreamBox()->isChecked());
    QVERIFY(f->resumePreviewBox()->isChecked());
    QVERIFY(!f->syncTimeBox()->isChecked());
    QVERIFY(!f->showWizardBox()->isChecked());
    QCOMPARE(f->picturePathEdit()->text(), pictures);
    QCOMPARE(f->downloadPathEdit()->text(), downloads);
    QCOMPARE(f->languageBox()->currentData().toString(), QStringLiteral("English"));

    // An entry for another program does not count as ours.
    QVERIFY(CAutoStart::set(CSysBaseConfig::applicationName(), QStringLiteral("/elsewhere/Norla")));
    // The entry has our name but starts another program, so auto start shows off. Auto login stays
    // on because it comes from its own key.
    showPage();
    QVERIFY(!f->autoStartBox()->isChecked());
    QVERIFY(f->autoLoginBox()->isChecked());
    // Our own entry comes back for the next step. Auto start shows checked only if the entry is
    // ours and auto login is stored as true; the step before broke the first condition, the next
    // one breaks the second.
    CAutoStart::set(CSysBaseConfig::applicationName(), CSysBaseConfig::programFile());
    // Stored "Login/autologin" false: the entry alone shows no check.
    CMainIni::setAutoLogin(false);
    showPage();
    QVERIFY(!f->autoStartBox()->isChecked());
    QVERIFY(!f->autoLoginBox()->isChecked());
    QVERIFY(f->rememberPasswordBox()->isChecked());
    // Restores the state in which checkBoxRules() expects to find auto start checked.
    CMainIni::setAutoLogin(true);
}

// Auto start depends on both login boxes: checking it raises them, and clearing either one drops
// it. Clearing remember also drops auto login, but auto login does not raise remember in return.
void SystemPage::checkBoxRules()
{
    showPage();
    CSysBaseConfig* f = form();
    QVERIFY(f->autoStartBox()->isChecked());
    // Remember off: auto login and auto start go.
    clickBox(f->rememberPasswordBox());
    QVERIFY(!f->autoLoginBox()->isChecked() && !f->autoStartBox()->isChecked());
    // Auto login alone leaves remember off.
    clickBox(f->autoLoginBox());
    QVERIFY(f->autoLoginBox()->isChecked() && !f->rememberPasswordBox()->isChecked());
    // Back to three cleared boxes, so the next step shows that auto start alone raises the other
    // two.
    clickBox(f->autoLoginBox());
    // Auto start checks both.
    clickBox(f->autoStartBox());
    QVERIFY(f->autoLoginBox()->isChecked() && f->rememberPasswordBox()->isChecked());
    // Auto login off: auto start goes, remember stays.
    clickBox(f->autoLoginBox());
    QVERIFY(!f->autoStartBox()->isChecked() && f->rememberPasswordBox()->isChecked());
    // Auto capture governs the interval field.
    setCheck(f->autoCaptureBox(), false);
    QVERIFY(!f->captureIntervalEdit()->isEnabled());
    setCheck(f->autoCaptureBox(), true);
    QVERIFY(f->captureIntervalEdit()->isEnabled());

    // Apply with remember off: the entry goes, the stored password is
    // cleared, name and kind stay.
    setCheck(f->rememberPasswordBox(), false);
    clearToast();
    // Clearing remember has dropped auto login too, so this Apply runs with the three boxes off.
    click(f->applyButton());
    QCOMPARE(toast(), QStringLiteral("Success!"));
    QVERIFY(!QFile::exists(CAutoStart::entryPath(CSysBaseConfig::applicationName())));
    QCOMPARE(appKey(QStringLiteral("Login/savepassword")).toBool(), false);
    QCOMPARE(appKey(QStringLiteral("Login/autologin")).toBool(), false);
    // An absent key and an empty value both read as an empty string here, so either counts as
    // cleared.
    QCOMPARE(appKey(QStringLiteral("Login/password")).toString(), QString());
    QCOMPARE(appKey(QStringLiteral("Login/username")).toString(), QStringLiteral("admin"));
    QCOMPARE(appKey(QStringLiteral("Login/type")).toInt(), 0);
    screenshot(m_page, QStringLiteral("system_rules"));
}

// The limit is inclusive: 29 is refused and 30 is stored. The accepted row stays last because
// defaults() later finds its 30 in the file.
void SystemPage::badInterval_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("stored");
    QTest::newRow("29") << "29" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("30") << "30" << true;
}

void SystemPage::badInterval()
{
    QFETCH(QString, typed);
    QFETCH(bool, stored);
    showPage();
    CSysBaseConfig* f = form();
    // Must be on, or the disabled interval field would not take the typed text.
    setCheck(f->autoCaptureBox(), true);
    f->logDaysBox()->setCurrentIndex(2);  // would be stored with the rest
    typeInto(f->captureIntervalEdit(), typed);
    // Both files are read after the edits and just before the click, so a later difference comes
    // from Apply and not from changing a control.
    const QByteArray app = fileBytes(CMainIni::applicationConfigPath());
    const QByteArray user = fileBytes(LoginedUser::configPath());
    clearToast();
    click(f->applyButton());
    if (stored) {
        QCOMPARE(toast(), QStringLiteral("Success!"));
        QCOMPARE(appKey(QStringLiteral("GUI/AutoCaptureTime")).toInt(), 30);
        // Index 2 of the days list is stored as 90, in the same Apply as the interval.
        QCOMPARE(userKey(QStringLiteral("System/LogSavingdays")).toInt(), 90);
    } else {
        QCOMPARE(toast(), QStringLiteral("Auto capture time interval must be more than 30 seconds"));
        // The valid days value must not slip through when the interval is refused: the check has
        // to come before the first write to either file.
        QCOMPARE(fileBytes(CMainIni::applicationConfigPath()), app);
        QCOMPARE(fileBytes(LoginedUser::configPath()), user);
    }
}

// The limit counts the bytes of the encoded path, not its characters, and is applied as soon as
// the chooser answers, before any Apply.
void SystemPage::downloadFolderLimit()
{
    showPage();
    CSysBaseConfig* f = form();
    const QString before = f->downloadPathEdit()->text();
    // Pads a five-character start to the wanted number of characters. The letter d takes one byte,
    // so 171 characters are 171 bytes. The accented letter takes two in UTF-8, so 101 characters
    // make 5 + 96 * 2 = 197 bytes, too long although the character count is low.
    auto pathOf = [](int chars, QChar fill) {
        QString p = QStringLiteral("/tmp/");
        while (p.size() < chars)
            p += fill;
        return p;
    };
    // 171 characters, and 101 characters of 170+ bytes: refused.
    for (const QString& folder : {pathOf(171, QLatin1Char('d')), pathOf(101, QChar(0xE9))}) {
        g_folder = folder;
        clearToast();
        click(f->downloadBrowseButton());
        QCOMPARE(toast(), QStringLiteral("Download path is too long, please reset the download path"));
        QCOMPARE(f->downloadPathEdit()->text(), before);
    }
    // 170 accepted by the chooser.
    g_folder = pathOf(170, QLatin1Char('d'));
    clearToast();
    click(f->downloadBrowseButton());
    QVERIFY(toast().isEmpty());
    // The long folders are not created on disk; the edit takes the chooser's answer as it is.
    QCOMPARE(f->downloadPathEdit()->text(), g_folder);
    // The picture folder has no such limit.
    g_folder = pathOf(300, QLatin1Char('p'));
    click(f->pictureBrowseButton());
    QCOMPARE(f->picturePathEdit()->text(), g_folder);
    // Nothing was applied, so the show brings back the stored folder and leaves no long path for
    // the next test.
    showPage();
    QCOMPARE(f->downloadPathEdit()->text(), before);
}

// Default resets the controls on the page but stores just four of the settings at once. The others
// wait for an Apply and are lost at the next show, which the end of the test checks.
void SystemPage::defaults()
{
    showPage();
    CSysBaseConfig* f = form();
    // Moves the fluency away from its default of 4, or the reset could not be seen. The second
    // show is needed to bring the 6 into the control.
    CMainIni::setFluencyLevel(6);
    showPage();
    f->logDaysBox()->setCurrentIndex(2);
    f->alarmNumBox()->setCurrentIndex(1);
    click(f->defaultButton());
    const QString folder = LoginedUser::folder();
    QCOMPARE(f->logDaysBox()->currentIndex(), 0);
    QCOMPARE(f->alarmNumBox()->currentIndex(), 0);
    QCOMPARE(f->picturePathEdit()->text(), folder + QStringLiteral("/pictures"));
    QCOMPARE(f->downloadPathEdit()->text(), folder + QStringLiteral("/downloads"));
    // Chosen in the list only: the stored language is still English and comes back with the next
    // show.
    QCOMPARE(f->languageBox()->currentData().toString(), QStringLiteral("SimpChinese"));
    for (QCheckBox* box : {f->autoCaptureBox(), f->autoStartBox(), f->resumePreviewBox(), f->autoStreamBox(),
                           f->showWizardBox(), f->autoLoginBox(), f->rememberPasswordBox()})
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    QCOMPARE(f->captureIntervalEdit()->text(), QStringLiteral("60"));
    QCOMPARE(f->fluencyBox()->currentData().toInt(), 4);
    // The one check box that Default turns on.
    QVERIFY(f->syncTimeBox()->isChecked());
    screenshot(m_page, QStringLiteral("system_default"));
    // Stored at once: days, alarm size, fluency, time synchronisation.
    QCOMPARE(userKey(QStringLiteral("System/LogSavingdays")).toInt(), 30);
    QCOMPARE(userKey(QStringLiteral("System/MaxAlarmInfoNum")).toInt(), 30000);
    QCOMPARE(appKey(QStringLiteral("Local/FluencyLevel")).toInt(), 4);
    QCOMPARE(appKey(QStringLiteral("Local/AutoSyncSystemTime")).toBool(), true);
    // A show brings back the rest from the stores.
    showPage();
    QCOMPARE(f->languageBox()->currentData().toString(), QStringLiteral("English"));
    // Auto capture and its 30 were stored by the last row of badInterval(), and preview resume by
    // roundTrip(). Default cleared them on the page but not in the files.
    QVERIFY(f->autoCaptureBox()->isChecked());
    QCOMPARE(f->captureIntervalEdit()->text(), QStringLiteral("30"));
    QCOMPARE(f->picturePathEdit()->text(), CGlobalLogic::Instance()->getCapturePath());
    QVERIFY(f->resumePreviewBox()->isChecked());
    QCOMPARE(f->logDaysBox()->currentIndex(), 0);
    QCOMPARE(f->fluencyBox()->currentData().toInt(), 4);
}

void SystemPage::unknownLanguageShowsEnglishAndApplyKeepsIt_data()
{
    QTest::addColumn<QString>("stored");   // empty: no "Local/language" at all
    QTest::newRow("no language stored (the system locale's)") << QString();
    QTest::newRow("the C locale") << "C";
    QTest::newRow("a locale without a translation") << "xx_YY";
}

// The page shows English for a language nobody translated, and an Apply of
// another setting neither stores a language nor asks for a restart.
void SystemPage::unknownLanguageShowsEnglishAndApplyKeepsIt()
{
    QFETCH(QString, stored);
    const QString path = CMainIni::applicationConfigPath();
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        file.close();
        // Cutting the line out of the text makes the key truly absent, which is not the same as a
        // key with an empty value.
        lines.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("language="), Qt::CaseInsensitive); });
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
    }
    if (!stored.isEmpty())
        QVERIFY(kessa::CIniStore::write(path, {{QStringLiteral("Local/language"), stored}}));
    // The file was changed behind CMainIni's back, so its remembered values are dropped before a
    // page is built on them.
    CMainIni::resetCache();
    const QVariant before = appKey(QStringLiteral("Local/language"));
    QCOMPARE(before.isValid(), !stored.isEmpty());

    // Uses a page of its own, built after the file was changed; m_page was built while English was
    // stored.
    CSystemConfigWidget page(nullptr);
    page.resize(1100, 640);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CSysBaseConfig* f = page.baseConfig();
    QCOMPARE(f->languageBox()->currentData().toString(), QStringLiteral("English"));
    // Picks an index other than the current one, so that Apply has a real change to store: 1
    // becomes 2, and anything else becomes 1.
    f->logDaysBox()->setCurrentIndex(f->logDaysBox()->currentIndex() == 1 ? 2 : 1);
    int asked = 0;
    // Not expected to run. Should a box open after all, it is counted and answered with the second
    // button, so the test fails on the count and does not restart anything.
    g_answer = [&asked](CMessageBox* box) {
        ++asked;
        QTest::mouseClick(box->customButtons().at(1), Qt::LeftButton);
    };
    clearToast();
    click(f->applyButton());
    g_answer = nullptr;
    QCOMPARE(asked, 0);
    QCOMPARE(toast(), QStringLiteral("Success!"));
    // In the first row both sides are invalid variants, so Apply must not create the key. In the
    // others the stored text, such as xx_YY, must not be replaced by the English shown in the
    // list.
    QCOMPARE(appKey(QStringLiteral("Local/language")), before);
    // Gives languageNo() a known start, where choosing Russian is a real change.
    CMainIni::setLanguage(QStringLiteral("English"));
}

// Declining only skips the restart: the new language is stored all the same.
void SystemPage::languageNo()
{
    showPage();
    CSysBaseConfig* f = form();
    // Found by its data and not by a fixed index, since the order of the translated languages is
    // not guaranteed.
    f->languageBox()->setCurrentIndex(f->languageBox()->findData(QStringLiteral("Russian")));
    int asked = 0;
    g_answer = [&asked](CMessageBox* box) {
        // Counted before the comparisons, because a failing one leaves only this lambda;
        // answerHook() then closes the box.
        ++asked;
        QCOMPARE(box->textLabel()->text(), QStringLiteral("Do you want to restart this application immediately?"));
        QCOMPARE(box->customButtons().size(), 2);
        QTest::mouseClick(box->customButtons().at(1), Qt::LeftButton);
    };
    clearToast();
    click(f->applyButton());
    g_answer = nullptr;
    QCOMPARE(asked, 1);
    // With a language change the question takes the place of the success message.
    QVERIFY(toast().isEmpty());
    QCOMPARE(appKey(QStringLiteral("Local/language")).toString(), QStringLiteral("Russian"));
    QCOMPARE(CMainIni::getLanguage(), QStringLiteral("Russian"));
}

// Each row needs a language other than the one stored when it starts, or no question would open.
// The first row follows Russian from languageNo(), the second follows SimpChinese from the first.
void SystemPage::languageYesRestarts_data()
{
    QTest::addColumn<bool>("resume");
    QTest::addColumn<QString>("language");
    QTest::newRow("resume on") << true << "SimpChinese";
    QTest::newRow("resume off") << false << "English";
}

void SystemPage::languageYesRestarts()
{
    QFETCH(bool, resume);
    QFETCH(QString, language);
    const QString preview = LoginedUser::folder() + QStringLiteral("/preview.xml");
    // A file left from before would hide the result: its presence at the end must come from this
    // restart.
    QFile::remove(preview);
    showPage();
    CSysBaseConfig* f = form();
    setCheck(f->resumePreviewBox(), resume);
    f->languageBox()->setCurrentIndex(f->languageBox()->findData(language));
    g_answer = [](CMessageBox* box) { QTest::mouseClick(box->customButtons().at(0), Qt::LeftButton); };
    // The application's own loop: what the start-up code runs and reads.
    QTimer::singleShot(0, this, [f] { click(f->applyButton()); });
    // If no exit comes, the loop ends after 20 seconds with -1 and the comparison with 799 fails,
    // so the run does not hang. On a normal exit the local timer is destroyed before it can fire.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    guard.start(20000);
    // The queued click runs inside this call. It has to, because a request to exit has no effect
    // unless an event loop is running.
    const int code = QApplication::exec();
    g_answer = nullptr;
    QCOMPARE(code, 799);
    QCOMPARE(appKey(QStringLiteral("Local/language")).toString(), language);
    // The preview file is written on the way out only if resume is checked, so its existence must
    // equal the row's flag.
    QCOMPARE(QFile::exists(preview), resume);
}

ALARMSYS_TEST_MAIN(SystemPage)
#include "test_system_page.moc"
