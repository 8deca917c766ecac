// The "More" page inside the real configuration window over the real core
// and the simulator: the fill table, the automatic-maintenance round trip,
// bad input, a local and an online firmware upgrade with the menu panel's
// progress, and the configuration export and import with their failures.
#include "MaintTestSupport.h"

#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "COtherToolFunctionConfig.h"
#include "CSystemVersion.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "MaintPageSupport.h"
#include "ui_COtherToolFunctionConfig.h"
#include "ui_CSystemVersion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <memory>

using namespace maint_test;

namespace {

// Maintenance and upgrade information are two blocks on the device but lie one after the other in
// the page's buffer; the export answer has a block of its own.
constexpr int kMaintainCommand = 61, kUpgradeCommand = 62, kExportCommand = 63;

devsim::Simulator& sim() { return devsim::Simulator::instance(); }

// The menu panel's final toast of an upgrade: "Device:" ... "Upgrade Success".
bool upgraded()
{
    // Looks through the whole list of toasts and not just the last, because a later one, such as
    // the restart's, may already have followed.
    for (const QString& t : toasts())
        if (t.startsWith(QStringLiteral("Device:")) && t.endsWith(QStringLiteral(" Upgrade Success")))
            return true;
    return false;
}

QStringList cfgFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.cfg")}, QDir::Files, QDir::Name);
}

}   // namespace

// The tests share one window and one recorder, and a block planted with setConfigRecord() stays
// until it is replaced or an empty one drops it. The upgrade test therefore clears the upgrade
// block before it looks at the device's own version. There is no cleanup() slot here, so a test
// that starts an answerer stops it itself.
class MaintenancePageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<CDeviceConfigWidget> m_window;
    long m_recorder = 0;
    int m_recorderSim = 0;
    QTemporaryDir m_dir;
    // The path hook reads these when a dialog would open, so a test sets the folder before a click
    // on export and the file before one on browse or import.
    QString m_answerFolder, m_answerFile;

    COtherToolFunctionConfig* open()
    {
        if (!openPage(*m_window, m_recorder, 34))
            return nullptr;
        return qobject_cast<COtherToolFunctionConfig*>(m_window->page(34));
    }
    // The starting point for fillTable(): the online version of 2015-03-08 is one day newer than
    // the build of 2015-03-07, so it is offered. Each row changes only what it is about. Zeroing
    // the struct first gives the bytes after the strings a fixed value.
    UPGRADE_CONFIG upgradeInfo()
    {
        UPGRADE_CONFIG u;
        std::memset(&u, 0, sizeof u);
        std::strcpy(u.hardware, "KSB-TEST");
        u.buildYear = 2015;
        u.buildMonth = 3;
        u.buildDay = 7;
        u.onlineQueryResult = 1;
        u.onlineUpgradeShown = 1;
        u.onlineVersionFound = 1;
        std::strcpy(u.onlineVersion.fileName, "General_IPC_V4.03.R12.bin");
        std::strcpy(u.onlineVersion.date, "2015-03-08");
        return u;
    }
    // Reads the version from page 30 and so leaves page 34; callers open that again before they go
    // on. A page that does not open gives an empty string, which matches no expected version.
    QString version()
    {
        if (!openPage(*m_window, m_recorder, 30))
            return QString();
        return qobject_cast<CSystemVersion*>(m_window->page(30))->form()->valueHardwareVersion->text();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startClient());
        // Answers in place of the file dialogs. It captures this object and not the strings, so
        // each call sees the path set last.
        maint::setPathHook([this](maint::FileDialog kind, const QString&) {
            return kind == maint::FileDialog::Folder ? m_answerFolder : m_answerFile;
        });
        m_window = showWindow();
        QVERIFY(m_window);
        m_recorder = addDevice("Recorder M", "127.0.43.1", 4, 0, &m_recorderSim);
        QVERIFY(m_recorder > 0);
    }
    void cleanupTestCase()
    {
        // The hook holds a pointer to this object, so it is taken out before the object goes.
        maint::setPathHook(nullptr);
        m_window.reset();
        stopClient();
    }

    void roundTrip();
    void fillTable();
    void badInput();
    void upgradeFromFileAndOnline();
    void exportAndImport();
    void exportAndImportFailures();
};

// Changes five controls, compares the stored block byte for byte with the received one plus four
// edited members, and reads the page again. The last part has the device ask for a restart on a
// save.
void MaintenancePageTest::roundTrip()
{
    COtherToolFunctionConfig* page = open();
    QVERIFY(page);
    Ui::COtherToolFunctionConfig* ui = page->form();
    QCOMPARE(ui->comboBoxAutoReboot->currentText(), QStringLiteral("Never"));
    QVERIFY(!ui->comboBoxAtTime->isVisible());
    QCOMPARE(ui->comboBoxAutoDelete->currentIndex(), 0);
    QVERIFY(!ui->lineEditDaysAgo->isVisible());
    QCOMPARE(ui->lineEditDaysAgo->text(), QStringLiteral("1"));
    QVERIFY(ui->checkBoxAutoUpgrade->isVisible());
    QVERIFY(!ui->checkBoxAutoUpgrade->isChecked());
    QVERIFY(ui->groupBoxUpgrade->isVisible());
    QCOMPARE(ui->labelOnlineUpgradeVersion->text(), QStringLiteral("V4.02.R11.00000001.1.bin"));
    QVERIFY(ui->toolButtonOnlineUpgrade->isVisible());
    // Holds both records: the maintenance part serves as the base of the expected block, and the
    // part after it shows below that a save left the upgrade information alone.
    const std::vector<char> received(page->configBuffer(), page->configBuffer() + page->configSize());
    screenshot(page, QStringLiteral("maintenance_page"));

    chooseByKeys(ui->comboBoxAutoReboot, 2);   // Sunday
    QVERIFY(ui->comboBoxAtTime->isVisible());
    chooseByKeys(ui->comboBoxAtTime, 3);
    chooseByKeys(ui->comboBoxAutoDelete, 1);
    QVERIFY(ui->lineEditDaysAgo->isVisible());
    ui->lineEditDaysAgo->setFocus();
    ui->lineEditDaysAgo->selectAll();
    QTest::keyClicks(ui->lineEditDaysAgo, QStringLiteral("30"));
    QCOMPARE(ui->lineEditDaysAgo->text(), QStringLiteral("30"));
    QTest::mouseClick(ui->checkBoxAutoUpgrade, Qt::LeftButton);
    const int saves = journalCount("Tessaro_SaveAutoMaintainConfigInfo");
    QTest::mouseClick(ui->toolButtonOK, Qt::LeftButton);
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
    QTRY_VERIFY_WITH_TIMEOUT(journalCount("Tessaro_SaveAutoMaintainConfigInfo") > saves, 10000);
    std::vector<uint8_t> block;
    QTRY_VERIFY_WITH_TIMEOUT(sim().storedConfig(m_recorderSim, kMaintainCommand, -1, &block), 10000);
    QCOMPARE(block.size(), sizeof(AUTOMAINTAIN_CONFIG));
    AUTOMAINTAIN_CONFIG a;
    std::memcpy(&a, block.data(), sizeof a);
    AUTOMAINTAIN_CONFIG expected;
    std::memcpy(&expected, received.data(), sizeof expected);
    // Day and hour equal the rows chosen: row 2 is Sunday, with row 0 standing for Never, and row
    // 3 is 03:00. The delete choice shows only in the days: row 1 with 30 in the field becomes 30.
    expected.autoRebootDay = 2;
    expected.autoRebootHour = 3;
    expected.autoDeleteDays = 30;
    expected.autoUpgrade = 1;
    QCOMPARE(std::memcmp(&a, &expected, sizeof a), 0);

    // A new showing reads it back; the upgrade information is the device's, unchanged.
    page = open();
    QVERIFY(page);
    QCOMPARE(ui->comboBoxAutoReboot->currentText(), QStringLiteral("Sunday"));
    QCOMPARE(ui->comboBoxAtTime->currentText(), QStringLiteral("03:00"));
    QCOMPARE(ui->lineEditDaysAgo->text(), QStringLiteral("30"));
    QVERIFY(ui->checkBoxAutoUpgrade->isChecked());
    QCOMPARE(std::memcmp(page->configBuffer() + sizeof(AUTOMAINTAIN_CONFIG),
                         received.data() + sizeof(AUTOMAINTAIN_CONFIG), sizeof(UPGRADE_CONFIG)),
             0);

    // -100 on a maintenance save: the restart question, Yes reboots.
    sim().rebootOnNextSave(kMaintainCommand);
    QStringList asked;
    answerBoxes(QStringLiteral("Yes"), &asked);
    QTest::mouseClick(ui->toolButtonOK, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 10000);
    QVERIFY(waitRebooted(m_recorder));
    stopAnswering();
}

// Each row starts from the same pair of records, changes what it is about through edit, and looks
// at the freshly opened page through check. The records must be in the simulator before open(),
// since the page reads them as it is shown.
void MaintenancePageTest::fillTable()
{
    struct Case {
        const char* name;
        std::function<void(AUTOMAINTAIN_CONFIG&, UPGRADE_CONFIG&)> edit;
        std::function<void(Ui::COtherToolFunctionConfig*)> check;
    };
    using Ui = Ui::COtherToolFunctionConfig;
    // The online label shows the file name from the V of "_V" on: General_IPC_V4.03.R12.bin gives
    // V4.03.R12.bin. Without that mark the whole name is shown, ending at 128 characters when the
    // field has no zero.
    const Case cases[] = {
        {"online newer", [](AUTOMAINTAIN_CONFIG&, UPGRADE_CONFIG&) {},
         [](Ui* ui) {
             QCOMPARE(ui->labelOnlineUpgradeVersion->text(), QStringLiteral("V4.03.R12.bin"));
             QVERIFY(ui->toolButtonOnlineUpgrade->isVisible());
         }},
        {"online same date", [](AUTOMAINTAIN_CONFIG&, UPGRADE_CONFIG& u) { std::strcpy(u.onlineVersion.date, "2015-03-07"); },
         [](Ui* ui) {
             QCOMPARE(ui->labelOnlineUpgradeVersion->text(), QStringLiteral("Online Version New"));
             QVERIFY(!ui->toolButtonOnlineUpgrade->isVisible());
         }},
        {"query failed", [](AUTOMAINTAIN_CONFIG&, UPGRADE_CONFIG& u) { u.onlineQueryResult = 0; },
         [](Ui* ui) {
             QCOMPARE(ui->labelOnlineUpgradeVersion->text(), QStringLiteral("Online Failed"));
             QVERIFY(!ui->toolButtonOnlineUpgrade->isVisible());
         }},
        {"nothing found", [](AUTOMAINTAIN_CONFIG&, UPGRADE_CONFIG& u) { u.onlineVersionFound = 0; },
         [](Ui* ui) { QCOMPARE(ui->labelOnlineUpgradeVersion->text(), QStringLiteral("Online Version New")); }},
        {"row hidden", [](AUTOMAINTAIN_CONFIG&, UPGRADE_CONFIG& u) { u.onlineUpgradeShown = 0; },
         [](Ui* ui) {
             QVERIFY(!ui->labelUpgradeOnlineUpgrade->isVisible());
             QVERIFY(!ui->labelOnlineUpgradeVersion->isVisible());
             QVERIFY(!ui->toolButtonOnlineUpgrade->isVisible());
         }},
        {"no _V, no zero in the field",
         [](AUTOMAINTAIN_CONFIG&, UPGRADE_CONFIG& u) { std::memset(u.onlineVersion.fileName, 'f', 128); },
         [](Ui* ui) { QCOMPARE(ui->labelOnlineUpgradeVersion->text(), QString(128, QLatin1Char('f'))); }},
        {"locked board", [](AUTOMAINTAIN_CONFIG&, UPGRADE_CONFIG& u) {
             // Name and date count together: this row has the board's name inside a longer one and
             // a build of 2014-09-26, and hides the upgrade group; the next has the name with the
             // 2015 build and keeps it.
             std::strcpy(u.hardware, "X-KSB-LOCKED-BOARD-2");
             u.buildYear = 2014; u.buildMonth = 9; u.buildDay = 26; },
         [](Ui* ui) { QVERIFY(!ui->groupBoxUpgrade->isVisible()); }},
        {"board only", [](AUTOMAINTAIN_CONFIG&, UPGRADE_CONFIG& u) { std::strcpy(u.hardware, "KSB-LOCKED-BOARD"); },
         [](Ui* ui) { QVERIFY(ui->groupBoxUpgrade->isVisible()); }},
        {"gate B off", [](AUTOMAINTAIN_CONFIG& a, UPGRADE_CONFIG&) { a.autoUpgradeGateB = 0; },
         [](Ui* ui) {
             QVERIFY(!ui->checkBoxAutoUpgrade->isVisible());
             QVERIFY(!ui->labelOnlineUpgrade->isVisible());
         }},
        {"300 days", [](AUTOMAINTAIN_CONFIG& a, UPGRADE_CONFIG&) { a.autoDeleteDays = 300; },
         [](Ui* ui) {
             QCOMPARE(ui->comboBoxAutoDelete->currentIndex(), 1);
             QCOMPARE(ui->lineEditDaysAgo->text(), QStringLiteral("255"));
         }},
        {"day and hour outside their lists", [](AUTOMAINTAIN_CONFIG& a, UPGRADE_CONFIG&) {
             a.autoRebootDay = 12; a.autoRebootHour = 30; },
         [](Ui* ui) {
             QCOMPARE(ui->comboBoxAutoReboot->currentIndex(), -1);
             QCOMPARE(ui->comboBoxAtTime->currentIndex(), -1);
         }},
    };
    for (const Case& c : cases) {
        AUTOMAINTAIN_CONFIG a;
        std::memset(&a, 0, sizeof a);
        a.autoUpgradeGateA = 1;
        a.autoUpgradeGateB = 1;
        a.autoUpgrade = 1;
        UPGRADE_CONFIG u = upgradeInfo();
        c.edit(a, u);
        QVERIFY(sim().setConfigRecord(m_recorderSim, kMaintainCommand, -1, bytes(a)));
        QVERIFY(sim().setConfigRecord(m_recorderSim, kUpgradeCommand, -1, bytes(u)));
        COtherToolFunctionConfig* page = open();
        QVERIFY2(page, c.name);
        c.check(page->form());
        // A failed check inside the lambdas returns from the lambda only. This stops the test
        // there and adds the row's name.
        if (QTest::currentTestFailed())
            QFAIL(c.name);
        // what the page does not show goes back as received
        if (std::strcmp(c.name, "gate B off") == 0 || std::strncmp(c.name, "day and hour", 12) == 0) {
            // (the device's block goes, so that the save is seen when it is stored)
            QVERIFY(sim().setConfigRecord(m_recorderSim, kMaintainCommand, -1, {}));
            QTest::mouseClick(page->form()->toolButtonOK, Qt::LeftButton);
            std::vector<uint8_t> block;
            QTRY_VERIFY_WITH_TIMEOUT(sim().storedConfig(m_recorderSim, kMaintainCommand, -1, &block), 10000);
            AUTOMAINTAIN_CONFIG back;
            std::memcpy(&back, block.data(), sizeof back);
            // A hidden check box or a list without a selection must not reach the record:
            // autoUpgrade stays 1, and day 12 and hour 30 return as they were and not as the
            // lists' index of -1.
            QCOMPARE(back.autoUpgrade, uint8_t(1));
            QCOMPARE(back.autoRebootDay, a.autoRebootDay);
            QCOMPARE(back.autoRebootHour, a.autoRebootHour);
        }
    }
    sim().setConfigRecord(m_recorderSim, kUpgradeCommand, -1, {});   // back to the device's own
}

// Goes through the refusals that must stop before the upgrade call: no file, a path typed too
// long, a path browsed too long. The count taken at the start shows afterwards that none got
// through. The lower limit of the days field comes last.
void MaintenancePageTest::badInput()
{
    std::vector<uint8_t> none;
    sim().setConfigRecord(m_recorderSim, kUpgradeCommand, -1, none);
    COtherToolFunctionConfig* page = open();
    QVERIFY(page);
    Ui::COtherToolFunctionConfig* ui = page->form();
    const int upgrades = journalCount("Ardeva_Upgrade");
    // Needed before each attempt: several refusals give the same words, and an old toast would
    // pass for the new one.
    clearToast();
    QTest::mouseClick(ui->toolButtonLocalUpgrade, Qt::LeftButton);
    QCOMPARE(toast(), QStringLiteral("Please select a upgrade file!"));
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(page));
    // typed paths over 256 bytes: ASCII, and 90 CJK characters (270 bytes)
    for (const QString& path : {QStringLiteral("/") + QString(300, QLatin1Char('p')), QString(90, QChar(0x4E2D))}) {
        // The second path has only 90 characters but 90 * 3 = 270 bytes in UTF-8, so a limit on
        // characters would let it through.
        ui->lineEditFilePath->setFocus();
        ui->lineEditFilePath->selectAll();
        for (QChar c : path)   // typed, CJK too
            QTest::sendKeyEvent(QTest::Click, ui->lineEditFilePath, Qt::Key_unknown, QString(c), Qt::NoModifier);
        clearToast();
        QTest::mouseClick(ui->toolButtonLocalUpgrade, Qt::LeftButton);
        QCOMPARE(toast(), QStringLiteral("The upgrade filepath is too long!"));
        QCOMPARE(ui->lineEditFilePath->text(), path);
    }
    // a browsed one too; the field keeps its text
    m_answerFile = QStringLiteral("/tmp/") + QString(260, QLatin1Char('b')) + QStringLiteral(".bin");
    clearToast();
    QTest::mouseClick(ui->toolButtonBrowse, Qt::LeftButton);
    QCOMPARE(toast(), QStringLiteral("The upgrade filepath is too long!"));
    // The browsed path has 5 + 260 + 4 = 269 bytes and is refused before it reaches the field, so
    // the last typed path is still there.
    QCOMPARE(ui->lineEditFilePath->text(), QString(90, QChar(0x4E2D)));
    QCOMPARE(journalCount("Ardeva_Upgrade"), upgrades);
    // days: typed 0 or emptied shows 1
    chooseByKeys(ui->comboBoxAutoDelete, 1);
    ui->lineEditDaysAgo->setFocus();
    ui->lineEditDaysAgo->selectAll();
    QTest::keyClick(ui->lineEditDaysAgo, Qt::Key_Delete);
    // Corrected at once, while the field still has the focus, so neither an empty text nor a 0 is
    // left to save.
    QCOMPARE(ui->lineEditDaysAgo->text(), QStringLiteral("1"));
    ui->lineEditDaysAgo->selectAll();
    QTest::keyClicks(ui->lineEditDaysAgo, QStringLiteral("0"));
    QCOMPARE(ui->lineEditDaysAgo->text(), QStringLiteral("1"));
    QTest::mouseClick(ui->toolButtonCancel, Qt::LeftButton);
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
}

namespace {

// What the menu panel's progress bar showed during an upgrade, step by step.
struct ProgressSeen {
    QStringList steps;   // "label min-max value visible"
    // Kept so that stop() can detach the lambda, which captures this object: it must stay in place
    // and alive between watch() and stop(). A second watch() without a stop() would lose the first
    // connection.
    QMetaObject::Connection connection;
    void watch(CLoadingWidget* panel)
    {
        steps.clear();
        QProgressBar* bar = panel->upgradeBar();
        // Records a line for each change of the bar, for instance "SendData 0-100 57 shown". The
        // label, range and visibility are read at that moment, because they may change during the
        // upgrade.
        connection = QObject::connect(bar, &QProgressBar::valueChanged, [this, panel, bar](int value) {
            steps << QStringLiteral("%1 %2-%3 %4 %5")
                         .arg(panel->upgradeLabel()->text())
                         .arg(bar->minimum())
                         .arg(bar->maximum())
                         .arg(value)
                         .arg(bar->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
        });
    }
    void stop() { QObject::disconnect(connection); }
    // Shown with the label over 0-100, its values rising to 100.
    bool rises(const QString& label) const
    {
        const QString head = label + QStringLiteral(" 0-100 ");
        int last = -1, shown = 0;
        for (const QString& s : steps) {
            if (!s.startsWith(head) || !s.endsWith(QStringLiteral(" shown")))
                continue;
            // The spaces split a step into label, range, value and state, so the value is field 2
            // and the label itself must have no space.
            const int value = s.section(QLatin1Char(' '), 2, 2).toInt();
            if (value < last)
                return false;
            last = value;
            ++shown;
        }
        // Values 20, 60, 100 pass. A lone 100 does not, as at least three shown steps are needed,
        // and 20, 60, 40 fails earlier because the value went back.
        return shown >= 3 && last == 100;
    }
};

}   // namespace

// Runs two upgrades in a row on the same recorder, from a file and then online. The second builds
// on the first: each has to end with a restart before the new version is read.
void MaintenancePageTest::upgradeFromFileAndOnline()
{
    ProgressSeen progress;
    sim().setConfigRecord(m_recorderSim, kUpgradeCommand, -1, {});
    const QString before = version();
    QVERIFY(!before.isEmpty());
    const QString file = m_dir.path() + QStringLiteral("/fw.bin");
    {
        QFile fw(file);
        QVERIFY(fw.open(QIODevice::WriteOnly));
        fw.write(QByteArray(64 * 1024, 'F'));
    }
    COtherToolFunctionConfig* page = open();
    QVERIFY(page);
    Ui::COtherToolFunctionConfig* ui = page->form();
    m_answerFile = file;
    QTest::mouseClick(ui->toolButtonBrowse, Qt::LeftButton);
    QCOMPARE(ui->lineEditFilePath->text(), file);
    clearToast();
    progress.watch(m_window->menu());
    QTest::mouseClick(ui->toolButtonLocalUpgrade, Qt::LeftButton);
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
    QTRY_VERIFY_WITH_TIMEOUT(upgraded(), 30000);
    progress.stop();
    // The menu panel's bar while the file goes to the device, to its end; hidden after.
    QVERIFY2(progress.rises(QStringLiteral("SendData")), qPrintable(progress.steps.join(QLatin1Char(','))));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->menu()->upgradeBar()->isVisible(), 5000);
    QVERIFY(waitRebooted(m_recorder));
    QCOMPARE(version(), before + QStringLiteral(".new"));

    // Online: the device's query offers the next version; it becomes the firmware.
    page = open();
    QVERIFY(page);
    const QString offered = ui->labelOnlineUpgradeVersion->text();
    // The names build up: after the first upgrade the version ends in .new, the offer adds .1.bin,
    // and once installed it ends in .new.1.
    QCOMPARE(offered, before + QStringLiteral(".new.1.bin"));
    QVERIFY(ui->toolButtonOnlineUpgrade->isVisible());
    // Without this upgraded() would find the first upgrade's toast and return true at once.
    clearToast();
    progress.watch(m_window->menu());
    QTest::mouseClick(ui->toolButtonOnlineUpgrade, Qt::LeftButton);
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
    QTRY_VERIFY_WITH_TIMEOUT(upgraded(), 30000);
    progress.stop();
    QVERIFY2(progress.rises(QStringLiteral("SendData")), qPrintable(progress.steps.join(QLatin1Char(','))));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->menu()->upgradeBar()->isVisible(), 5000);
    QVERIFY(waitRebooted(m_recorder));
    QCOMPARE(version(), before + QStringLiteral(".new.1"));
}

void MaintenancePageTest::exportAndImport()
{
    const QString folder = m_dir.path() + QStringLiteral("/export");
    QVERIFY(QDir().mkpath(folder));
    m_answerFolder = folder;
    COtherToolFunctionConfig* page = open();
    QVERIFY(page);
    Ui::COtherToolFunctionConfig* ui = page->form();
    clearToast();
    // The file name carries the minute of the export. The time is taken before the click and again
    // after the answer, and either is accepted, as the minute may change between them. The blank
    // in Recorder M becomes an underscore.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmm"));
    QVERIFY(ui->toolButtonExportConfig->isEnabled());
    QTest::mouseClick(ui->toolButtonExportConfig, Qt::LeftButton);
    QVERIFY(!ui->toolButtonExportConfig->isEnabled());   // one export at a time
    QVERIFY(waitToast(QStringLiteral("Export Config Success!")));
    QVERIFY(ui->toolButtonExportConfig->isEnabled());
    const QStringList files = cfgFiles(folder);
    QCOMPARE(files.size(), 1);
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmm"));
    QVERIFY(files.at(0) == QStringLiteral("Cfg_Recorder_M_") + stamp + QStringLiteral("_.cfg") ||
            files.at(0) == QStringLiteral("Cfg_Recorder_M_") + now + QStringLiteral("_.cfg"));
    QFile exported(folder + QLatin1Char('/') + files.at(0));
    QVERIFY(exported.open(QIODevice::ReadOnly));
    const QByteArray content = exported.readAll();
    QVERIFY(content.startsWith("[devsim config]\nname=Recorder M\n"));

    // Imported back: success, the device reboots without a question, the menu shows.
    m_answerFile = exported.fileName();
    QStringList asked;
    // The answerer is there to catch a question, not to answer one: asked must still be empty at
    // the end.
    answerBoxes(QStringLiteral("No"), &asked);
    clearToast();
    QTest::mouseClick(ui->toolButtonImportConfig, Qt::LeftButton);
    QVERIFY(waitToast(QStringLiteral("Import Config Success!")));
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
    // Two seconds into the toast, where the operator reads it: still the
    // import's result (the restart's answer comes only after it).
    FancyMessageBox* shown = FancyMessageBox::Instance();
    QTRY_VERIFY_WITH_TIMEOUT(shown->animation()->state() == QAbstractAnimation::Running &&
                                 shown->animation()->currentTime() >= 2000,
                             20000);
    QCOMPARE(shown->text(), QStringLiteral("Import Config Success!"));
    QVERIFY(shown->isVisible());
    QVERIFY(shown->opacity() > 0.99);
    kessa_test::screenshotArea(shown->frameGeometry(), QStringLiteral("import_config_toast"));
    // The device goes down for its restart: the operator still reads the
    // import's result, not a failed read of the page left behind.
    QVERIFY(waitRebooted(m_recorder));
    // Leaves half a second for a late toast, so that the exact list below would show a third one.
    settle(500);
    QCOMPARE(toasts(), QStringList({QStringLiteral("Import Config Success!"), QStringLiteral("Reboot device success")}));
    screenshot(m_window.get(), QStringLiteral("import_config_success"));
    QVERIFY(asked.isEmpty());
    stopAnswering();
    std::vector<uint8_t> block;
    QVERIFY(sim().storedConfig(m_recorderSim, 64, -1, &block));
    DEVICEIMPORTANDEXPORT_CONFIG sent;
    std::memcpy(&sent, block.data(), sizeof sent);
    // Compared first, because the length then says how much of the fixed-size data array to
    // compare.
    QCOMPARE(sent.length, int32_t(content.size()));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(sent.data), sent.length), content);
}

void MaintenancePageTest::exportAndImportFailures()
{
    const QString folder = m_dir.path() + QStringLiteral("/bad");
    QVERIFY(QDir().mkpath(folder));
    m_answerFolder = folder;
    // Plants the recorder's answer to the next exports. The length is given apart from the three
    // bytes filled in, so that a row can claim -1 or 70000 bytes, which must end in the failure
    // toast and no file.
    auto exportWith = [&](const char* name, int32_t length) {
        DEVICEIMPORTANDEXPORT_CONFIG e;
        std::memset(&e, 0, sizeof e);
        std::strcpy(e.name, name);
        e.length = length;
        std::memcpy(e.data, "CFG", 3);
        sim().setConfigRecord(m_recorderSim, kExportCommand, -1, bytes(e));
    };
    COtherToolFunctionConfig* page = open();
    QVERIFY(page);
    Ui::COtherToolFunctionConfig* ui = page->form();
    // A slash in the device's name becomes an underscore, so ../x gives Cfg_.._x_ and the file
    // lands in the chosen folder.
    const struct {
        const char* name;
        int32_t length;
        const char* fileStart;   // null: no file
    } rows[] = {{"../x", 3, "Cfg_.._x_"}, {"a/b", 3, "Cfg_a_b_"}, {"ok", -1, nullptr}, {"ok", 70000, nullptr}};
    for (const auto& r : rows) {
        for (const QString& f : cfgFiles(folder))
            QFile::remove(folder + QLatin1Char('/') + f);
        exportWith(r.name, r.length);
        clearToast();
        QTest::mouseClick(ui->toolButtonExportConfig, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!toast().isEmpty(), 10000);
        const QStringList files = cfgFiles(folder);
        if (r.fileStart) {
            QCOMPARE(toast(), QStringLiteral("Export Config Success!"));
            QCOMPARE(files.size(), 1);
            QVERIFY2(files.at(0).startsWith(QLatin1String(r.fileStart)), qPrintable(files.at(0)));
        } else {
            QCOMPARE(toast(), QStringLiteral("Export Config Failed!"));
            QVERIFY(files.isEmpty());
        }
        // The folder above is looked at too: a name taken as a path could have put the file there.
        QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral("*.cfg")}, QDir::Files).isEmpty());
    }
    // a link at the file's name that leads out of the folder is not followed
    {
        for (const QString& f : cfgFiles(folder))
            QFile::remove(folder + QLatin1Char('/') + f);
        exportWith("ln", 3);
        // Does not exist yet. Writing through the link would create it, which is what the check
        // after the export looks for.
        const QString outside = m_dir.path() + QStringLiteral("/outside.txt");
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmm"));
        // The name depends on the minute in which the export runs, so links are laid for this
        // minute and the next.
        const QString next = QDateTime::currentDateTime().addSecs(60).toString(QStringLiteral("yyyyMMddhhmm"));
        for (const QString& s : {stamp, next})
            QVERIFY(QFile::link(outside, folder + QStringLiteral("/Cfg_ln_") + s + QStringLiteral("_.cfg")));
        clearToast();
        QTest::mouseClick(ui->toolButtonExportConfig, Qt::LeftButton);
        QVERIFY(waitToast(QStringLiteral("Export Config Failed!")));
        QVERIFY(!QFile::exists(outside));
        // Removed by name: the links point nowhere, and a listing by QDir::Files without
        // QDir::System leaves such links out.
        for (const QString& s : {stamp, next})
            QFile::remove(folder + QStringLiteral("/Cfg_ln_") + s + QStringLiteral("_.cfg"));
    }
    // a folder nothing can be written into
    exportWith("ok", 3);
    // Linux lets no one create files in /proc, not even root, so the answer itself is good and
    // only the writing fails.
    m_answerFolder = QStringLiteral("/proc");
    clearToast();
    QTest::mouseClick(ui->toolButtonExportConfig, Qt::LeftButton);
    QVERIFY(waitToast(QStringLiteral("Export Config Failed!")));
    // a failed export answer ends the export with the toast, and the button comes back
    sim().failNext("Tessaro_GetExportConfigInfo", -10002);
    m_answerFolder = folder;
    clearToast();
    QTest::mouseClick(ui->toolButtonExportConfig, Qt::LeftButton);
    QVERIFY(waitToast(QStringLiteral("Export Config Failed!")));
    QVERIFY(ui->toolButtonExportConfig->isEnabled());

    // Import: a file over 65,536 bytes, and one that cannot be read: nothing sent.
    const QString big = m_dir.path() + QStringLiteral("/big.cfg");
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(70000, 'c'));
    }
    const int imports = journalCount("Tessaro_SaveImportConfigInfo");
    // The first file is over the limit by 70000 - 65536 = 4464 bytes; the second path is a
    // directory, which cannot be opened as a file.
    for (const QString& file : {big, m_dir.path()}) {
        m_answerFile = file;
        clearToast();
        QTest::mouseClick(ui->toolButtonImportConfig, Qt::LeftButton);
        QCOMPARE(toast(), QStringLiteral("Import Config Failed!"));
    }
    // Gives a call sent late the time to reach the journal; otherwise the equal count would prove
    // little.
    settle(200);
    QCOMPARE(journalCount("Tessaro_SaveImportConfigInfo"), imports);
    sim().setConfigRecord(m_recorderSim, kExportCommand, -1, {});
}

MAINT_TEST_MAIN(MaintenancePageTest)
#include "test_maintenance_page.moc"
