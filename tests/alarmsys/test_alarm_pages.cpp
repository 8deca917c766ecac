// The alarm settings page and the alarm list page over the real core and the
// simulator: stored flags shown, Apply writing the ten keys, simulator
// alarms following the flags into the list, the list's clicks and its cap,
// and what a clear leaves of the table (current row, scroll, headers).
#include "AlarmsysTestSupport.h"

#include "CAlarmConfigWidget.h"
#include "CAlarmInfoWidget.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "DeviceTreeDefs.h"

#include <DevSim.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QSoundEffect>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace alarmsys_test;

namespace {

// The simulator's event codes of the four kinds.
constexpr int kCodeIo = 1;
constexpr int kCodeMotion = 4;
constexpr int kCodeLoss = 5;
constexpr int kCodeBlind = 6;

QStandardItemModel* alarmModel()
{
    return CModelManager::Instance()->getModel(ModelAlarmList);
}

} // namespace

class AlarmPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void settingsShowStoredKeys();
    void settingsApplyWritesAndGates();
    void settingsUnappliedChangeIsLost();
    void settingsPlay();
    void settingsSoundsOfEachLanguage_data();
    void settingsSoundsOfEachLanguage();
    void listFillsAndToggles();
    void listWordsStartAndEnd_data();
    void listWordsStartAndEnd();
    void listCap();
    void listClearedUnderCurrentRow_data();
    void listClearedUnderCurrentRow();

private:
    // Injects one alarm (a start unless told) and waits until the list has `rows` rows.
    bool alarm(int code, int channel, int rows, bool start = true);
    // Double-clicks the status cell of `row` and returns the counter's text.
    QString toggle(int row);

    int m_sim = 0;
    long m_device = 0;
    CAlarmConfigWidget* m_settings = nullptr;
    CAlarmInfoWidget* m_list = nullptr;
    // The list's column widths as the page made them.
    QList<int> m_listWidths;
};

void AlarmPages::initTestCase()
{
    QVERIFY(startClient());
    // As the start-up sets it, from the system's language.
    CGlobalData::Instance()->setSoundPath(
        CGlobalData::soundFolderFor(QCoreApplication::applicationDirPath(), CMainIni::getLanguage()));
    m_sim = simulate("Alarm camera", "127.0.33.1", 4);
    QVERIFY(m_sim > 0);
    m_device = addByAddress(QStringLiteral("Alarm camera"), QStringLiteral("127.0.33.1"));
    QVERIFY(m_device > 0);
    QVERIFY(waitLoggedIn(m_device, true));
    m_settings = new CAlarmConfigWidget(nullptr);
    m_settings->resize(900, 500);
    m_list = new CAlarmInfoWidget(nullptr);
    m_list->resize(1200, 600);
    for (int c = 0; c < 6; ++c)
        m_listWidths << m_list->table()->columnWidth(c);
}

void AlarmPages::cleanupTestCase()
{
    delete m_settings;
    delete m_list;
    stopClient();
}

bool AlarmPages::alarm(int code, int channel, int rows, bool start)
{
    devsim::Simulator::instance().injectAlarm(m_sim, channel, code, start);
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && alarmModel()->rowCount() != rows)
        QTest::qWait(10);
    return alarmModel()->rowCount() == rows;
}

QString AlarmPages::toggle(int row)
{
    QTableView* t = m_list->table();
    doubleClick(t->viewport(), cellPoint(t, alarmModel()->index(row, 1)));
    return m_list->counterButton()->text();
}

void AlarmPages::settingsShowStoredKeys()
{
    // Fresh file: all eight unchecked, the fixed files of the sound folder.
    m_settings->show();
    CAlarmGlobalConfigWidget* g = m_settings->globalConfig();
    QTRY_VERIFY(g->isVisible());
    const char* files[4] = {"motion.wav", "cover.wav", "lost.wav", "outAlarm.wav"};
    for (int row = 0; row < 4; ++row) {
        QVERIFY(!g->enableBox(row)->isChecked());
        QVERIFY(!g->soundBox(row)->isChecked());
        QCOMPARE(g->fileField(row)->text(), CGlobalData::Instance()->getSoundPath() + QLatin1String(files[row]));
        QVERIFY(!g->fileField(row)->isEnabled());
    }
    m_settings->hide();

    // Stored keys appear at the next show.
    CMainIni::setBlindDetect(true);
    CMainIni::setSoundVL(true);
    CMainIni::setIOAlarm(true);
    CMainIni::setAlarmRecord(true);
    CMainIni::setPreRecordTime(5);
    CMainIni::resetCache();
    m_settings->show();
    QTRY_VERIFY(g->isVisible());
    QVERIFY(!g->enableBox(0)->isChecked());
    QVERIFY(g->enableBox(1)->isChecked());
    QVERIFY(!g->enableBox(2)->isChecked());
    QVERIFY(g->enableBox(3)->isChecked());
    QVERIFY(!g->soundBox(0)->isChecked());
    QVERIFY(!g->soundBox(1)->isChecked());
    QVERIFY(g->soundBox(2)->isChecked());
    QVERIFY(!g->soundBox(3)->isChecked());
    screenshot(m_settings, QStringLiteral("alarm_settings_stored"));
}

void AlarmPages::settingsApplyWritesAndGates()
{
    CAlarmGlobalConfigWidget* g = m_settings->globalConfig();
    m_settings->show();
    QTRY_VERIFY(g->isVisible());
    // Motion on, camera masking off, video loss on, IO stays on; sounds MD and IO.
    clickBox(g->enableBox(0));
    clickBox(g->enableBox(1));
    clickBox(g->enableBox(2));
    clickBox(g->soundBox(0));
    clickBox(g->soundBox(2));
    clickBox(g->soundBox(3));
    clearToast();
    click(g->applyButton());
    QCOMPARE(toast(), QStringLiteral("Success!"));
    screenshot(m_settings, QStringLiteral("alarm_settings_applied"));

    QSettings file(CMainIni::applicationConfigPath(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("AlarmGlobal"));
    QCOMPARE(file.value(QStringLiteral("MotionDetect")).toBool(), true);
    QCOMPARE(file.value(QStringLiteral("BlindDetect")).toBool(), false);
    QCOMPARE(file.value(QStringLiteral("VideoLoss")).toBool(), true);
    QCOMPARE(file.value(QStringLiteral("IOAlarm")).toBool(), true);
    QCOMPARE(file.value(QStringLiteral("SoundMD")).toBool(), true);
    QCOMPARE(file.value(QStringLiteral("SoundBD")).toBool(), false);
    QCOMPARE(file.value(QStringLiteral("SoundVL")).toBool(), false);
    QCOMPARE(file.value(QStringLiteral("SoundIOAlarm")).toBool(), true);
    // Carried through unchanged.
    QCOMPARE(file.value(QStringLiteral("AlarmRecord")).toBool(), true);
    QCOMPARE(file.value(QStringLiteral("PreRecordTime")).toInt(), 5);

    // Alarms follow the new flags: masking is refused, the others listed.
    CModelManager::Instance()->onClearList();
    QVERIFY(alarm(kCodeMotion, 0, 1));
    QVERIFY(alarm(kCodeLoss, 1, 2));
    QVERIFY(alarm(kCodeIo, 2, 3));
    devsim::Simulator::instance().injectAlarm(m_sim, 3, kCodeBlind, true);
    QVERIFY(alarm(kCodeMotion, 3, 4));  // the masking alarm, sent before it, never came
    QStringList kinds;
    for (int r = 0; r < 4; ++r)
        kinds << alarmModel()->item(r, 2)->text();
    QVERIFY(kinds[0].startsWith(QStringLiteral("Motion Detect")));
    QVERIFY(kinds[1].startsWith(QStringLiteral("Video Loss")));
    QVERIFY(kinds[2].startsWith(QStringLiteral("Exteranl")));
    QVERIFY(kinds[3].startsWith(QStringLiteral("Motion Detect")));
    QCOMPARE(alarmModel()->item(3, 5)->text(), QStringLiteral("4"));

    // Every kind off: nothing more is listed.
    for (int row = 0; row < 4; ++row)
        if (g->enableBox(row)->isChecked())
            clickBox(g->enableBox(row));
    click(g->applyButton());
    for (int code : {kCodeIo, kCodeMotion, kCodeBlind})
        devsim::Simulator::instance().injectAlarm(m_sim, 0, code, true);
    CMainIni::setVideoLoss(true);  // a marker of another kind behind them
    QVERIFY(alarm(kCodeLoss, 0, 5));
    QVERIFY(alarmModel()->item(4, 2)->text().startsWith(QStringLiteral("Video Loss")));
    m_settings->hide();
}

void AlarmPages::settingsUnappliedChangeIsLost()
{
    CAlarmGlobalConfigWidget* g = m_settings->globalConfig();
    m_settings->show();
    QTRY_VERIFY(g->isVisible());
    const bool before = g->soundBox(1)->isChecked();
    clickBox(g->soundBox(1));
    QCOMPARE(g->soundBox(1)->isChecked(), !before);
    m_settings->hide();
    QCOMPARE(CMainIni::getSoundBD(), before);
    m_settings->show();
    QTRY_VERIFY(g->isVisible());
    QCOMPARE(g->soundBox(1)->isChecked(), before);
    m_settings->hide();
}

void AlarmPages::settingsPlay()
{
    CAlarmGlobalConfigWidget* g = m_settings->globalConfig();
    m_settings->show();
    QTRY_VERIFY(g->isVisible());
    QSoundEffect* player = CGlobalLogic::Instance()->alarmSoundPlayer();
    for (int row : {2, 0, 3, 1}) {
        click(g->playButton(row));
        QCOMPARE(player->source(), QUrl::fromLocalFile(g->fileField(row)->text()));
    }
    m_settings->hide();
}

namespace {

// Bytes of sound in a RIFF/WAVE file of PCM: the size of its "data" chunk,
// which must lie within the file; -1 for anything else.
qint64 wavSoundBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray b = f.readAll();
    auto word = [&](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE")
        return -1;
    bool pcm = false;
    for (int at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const qint64 size = word(at + 4);
        if (at + 8 + size > b.size())
            return -1;
        if (id == "fmt " && size >= 16)
            pcm = qFromLittleEndian<quint16>(b.constData() + at + 8) == 1;
        if (id == "data")
            return pcm ? size : -1;
        at += 8 + int(size) + int(size & 1);
    }
    return -1;
}

} // namespace

// Under every system language the page offers sound files that are there,
// real sounds, and its Play button plays them; a language the build ships no
// sounds for (the C locale's "C") gets the English ones.
void AlarmPages::settingsSoundsOfEachLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("folder");
    QTest::newRow("C locale") << QStringLiteral("C") << QStringLiteral("en_US");
    QTest::newRow("unknown") << QStringLiteral("xx_YY") << QStringLiteral("en_US");
    QTest::newRow("English") << QStringLiteral("en_US") << QStringLiteral("en_US");
    QTest::newRow("German") << QStringLiteral("de_DE") << QStringLiteral("de_DE");
}

void AlarmPages::settingsSoundsOfEachLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, folder);
    const QString kept = CGlobalData::Instance()->getSoundPath();
    CGlobalData::Instance()->setSoundPath(
        CGlobalData::soundFolderFor(QCoreApplication::applicationDirPath(), language));
    CAlarmGlobalConfigWidget* g = m_settings->globalConfig();
    m_settings->show();
    QTRY_VERIFY(g->isVisible());
    QSoundEffect* player = CGlobalLogic::Instance()->alarmSoundPlayer();
    for (int row = 0; row < 4; ++row) {
        const QString path = g->fileField(row)->text();
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(language + ": " + path));
        QCOMPARE(QFileInfo(path).dir().dirName(), folder);
        QVERIFY2(wavSoundBytes(path) > 0, qPrintable(path));
        click(g->playButton(row));
        QCOMPARE(player->source(), QUrl::fromLocalFile(path));
        QTRY_VERIFY_WITH_TIMEOUT(player->status() != QSoundEffect::Loading, 5000);
        QVERIFY2(player->status() == QSoundEffect::Ready, qPrintable(path));
    }
    screenshot(m_settings, QStringLiteral("alarm_settings_sounds_") + language);
    m_settings->hide();
    CGlobalData::Instance()->setSoundPath(kept);
}

void AlarmPages::listFillsAndToggles()
{
    CMainIni::setVideoLoss(true);
    CModelManager::Instance()->onClearList();
    m_list->show();
    QTRY_VERIFY(m_list->isVisible());
    QCOMPARE(m_list->counterButton()->text(), QStringLiteral("0/0"));
    QVERIFY(alarm(kCodeLoss, 0, 1));
    QVERIFY(alarm(kCodeLoss, 1, 2));
    QVERIFY(alarm(kCodeLoss, 2, 3));
    QCOMPARE(m_list->counterButton()->text(), QStringLiteral("3/3"));

    QTableView* t = m_list->table();
    QStandardItemModel* m = alarmModel();
    // Other columns: nothing.
    for (int c : {0, 2, 3, 4, 5}) {
        doubleClick(t->viewport(), cellPoint(t, m->index(1, c)));
        QCOMPARE(m_list->counterButton()->text(), QStringLiteral("3/3"));
    }
    QCOMPARE(m->item(1, 1)->text(), QStringLiteral("Unprocess"));
    QCOMPARE(m->item(1, 1)->background().color(), QColor(Qt::red));
    // Status cell: processed, then back.
    doubleClick(t->viewport(), cellPoint(t, m->index(1, 1)));
    QCOMPARE(m->item(1, 1)->text(), QStringLiteral("Processed"));
    QCOMPARE(m->item(1, 1)->background().color(), QColor(0xDB, 0xDD, 0xE1));
    QCOMPARE(m_list->counterButton()->text(), QStringLiteral("2/3"));
    screenshot(m_list, QStringLiteral("alarm_list_one_processed"));
    doubleClick(t->viewport(), cellPoint(t, m->index(1, 1)));
    QCOMPARE(m->item(1, 1)->text(), QStringLiteral("Unprocess"));
    QCOMPARE(m->item(1, 1)->foreground().color(), QColor(Qt::white));
    QCOMPARE(m_list->counterButton()->text(), QStringLiteral("3/3"));
    doubleClick(t->viewport(), cellPoint(t, m->index(0, 1)));
    QCOMPARE(m_list->counterButton()->text(), QStringLiteral("2/3"));

    // The counter processes all, twice changes nothing more.
    click(m_list->counterButton());
    QCOMPARE(m_list->counterButton()->text(), QStringLiteral("0/3"));
    for (int r = 0; r < 3; ++r)
        QCOMPARE(m->item(r, 1)->text(), QStringLiteral("Processed"));
    click(m_list->counterButton());
    QCOMPARE(m_list->counterButton()->text(), QStringLiteral("0/3"));
    screenshot(m_list, QStringLiteral("alarm_list_all_processed"));

    // Clear, then a new alarm is number 1.
    click(m_list->clearButton());
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(m_list->counterButton()->text(), QStringLiteral("0/0"));
    click(m_list->counterButton());
    QCOMPARE(m_list->counterButton()->text(), QStringLiteral("0/0"));
    QVERIFY(alarm(kCodeLoss, 3, 1));
    QCOMPARE(m->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(m_list->counterButton()->text(), QStringLiteral("1/1"));
    m_list->hide();
}

// A device alarm that starts and then ends reads as the list's whole words,
// in that order.
void AlarmPages::listWordsStartAndEnd_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("started");
    QTest::addColumn<QString>("ended");
    QTest::newRow("motion") << kCodeMotion << QStringLiteral("Motion Detect Happen ")
                            << QStringLiteral("Motion Detect Stop");
    QTest::newRow("video loss") << kCodeLoss << QStringLiteral("Video Loss Happen ")
                                << QStringLiteral("Video Loss Stop");
    QTest::newRow("masking") << kCodeBlind << QStringLiteral("Video Blind Happen ")
                             << QStringLiteral("Video Blind Stop");
    QTest::newRow("external") << kCodeIo << QStringLiteral("Exteranl Happen") << QStringLiteral("Exteranl Stop");
}

void AlarmPages::listWordsStartAndEnd()
{
    QFETCH(int, code);
    QFETCH(QString, started);
    QFETCH(QString, ended);
    CMainIni::setVideoLoss(true);
    CMainIni::setMotionDetect(true);
    CMainIni::setBlindDetect(true);
    CMainIni::setIOAlarm(true);
    CModelManager::Instance()->onClearList();
    m_list->show();
    QTRY_VERIFY(m_list->isVisible());
    QVERIFY(alarm(code, 1, 1, true));
    QVERIFY(alarm(code, 1, 2, false));
    QCOMPARE(alarmModel()->item(0, 2)->text(), started);
    QCOMPARE(alarmModel()->item(1, 2)->text(), ended);
    screenshot(m_list, QStringLiteral("alarm_list_start_end_%1").arg(code));
    m_list->hide();
}

void AlarmPages::listCap()
{
    CMainIni::setVideoLoss(true);
    CModelManager::Instance()->onClearList();
    CMainIni::setMaxAlarmInfoNum(3);
    m_list->show();
    QTRY_VERIFY(m_list->isVisible());
    for (int i = 1; i <= 3; ++i)
        QVERIFY(alarm(kCodeLoss, 0, i));
    QCOMPARE(m_list->counterButton()->text(), QStringLiteral("3/3"));
    QVERIFY(alarm(kCodeLoss, 1, 1));
    QCOMPARE(alarmModel()->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(alarmModel()->item(0, 5)->text(), QStringLiteral("2"));
    QCOMPARE(m_list->counterButton()->text(), QStringLiteral("1/1"));
    screenshot(m_list, QStringLiteral("alarm_list_cap"));
    CMainIni::setMaxAlarmInfoNum(30000);
    m_list->hide();
}

void AlarmPages::listClearedUnderCurrentRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");    // the row clicked before the clear
    QTest::addColumn<int>("processed");  // a row toggled before it, or -1
    QTest::addColumn<bool>("byCap");     // cleared by the cap rule, not the button
    QTest::newRow("first row current, Clear List") << 3 << 0 << -1 << false;
    QTest::newRow("last row of a scrolled list, processed, Clear List") << 40 << 39 << 39 << false;
    QTest::newRow("middle row current, one processed, the cap") << 5 << 2 << 1 << true;
    QTest::newRow("last row of a scrolled list, the cap") << 40 << 39 << -1 << true;
}

// A clear under a current row, a scrolled view and processed rows: the next
// alarm is row 1, number 1, at the top of the view, no current row is left
// over, the double-clicks toggle the rows they hit, the headers stay.
void AlarmPages::listClearedUnderCurrentRow()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, processed);
    QFETCH(bool, byCap);
    CMainIni::setVideoLoss(true);
    CModelManager::Instance()->onClearList();
    m_list->show();
    QTRY_VERIFY(m_list->isVisible());
    QTableView* t = m_list->table();
    QStandardItemModel* m = alarmModel();
    for (int i = 1; i <= rows; ++i)
        QVERIFY(alarm(kCodeLoss, i % 4, i));
    if (processed >= 0)
        QCOMPARE(toggle(processed), QStringLiteral("%1/%2").arg(rows - 1).arg(rows));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cellPoint(t, m->index(current, 2)));
    QCOMPARE(t->currentIndex(), m->index(current, 2));
    QCOMPARE(t->verticalScrollBar()->value() > 0, rows == 40);
    QStringList titles;
    for (int c = 0; c < 6; ++c) {
        titles << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(t->columnWidth(c), m_listWidths[c]);
    }
    QCOMPARE(titles.first(), QStringLiteral("No."));

    if (byCap) {
        CMainIni::setMaxAlarmInfoNum(rows);
    } else {
        click(m_list->clearButton());
        QCOMPARE(m->rowCount(), 0);
        QCOMPARE(m_list->counterButton()->text(), QStringLiteral("0/0"));
    }
    QVERIFY(alarm(kCodeLoss, 2, 1));
    CMainIni::setMaxAlarmInfoNum(30000);
    QCOMPARE(m->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(m->item(0, 1)->text(), QStringLiteral("Unprocess"));
    QCOMPARE(m->item(0, 5)->text(), QStringLiteral("3"));
    QCOMPARE(m_list->counterButton()->text(), QStringLiteral("1/1"));
    QVERIFY(!t->currentIndex().isValid());
    // The view lays its rows out in the event pass after the model changed
    // (the cap clears and appends in one call): the scroll bar follows then.
    QTRY_COMPARE(t->verticalScrollBar()->value(), 0);
    QTRY_VERIFY(t->viewport()->rect().contains(t->visualRect(m->index(0, 0))));
    QCOMPARE(t->horizontalHeader()->count(), 6);
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), titles[c]);
        QCOMPARE(t->columnWidth(c), m_listWidths[c]);
    }
    settle();
    screenshot(m_list, QStringLiteral("alarm_list_cleared_%1_%2").arg(rows).arg(byCap ? "cap" : "button"));

    // The toggles act on the rows they hit, in the new list.
    QCOMPARE(toggle(0), QStringLiteral("0/1"));
    QVERIFY(alarm(kCodeLoss, 3, 2));
    QCOMPARE(m->item(1, 0)->text(), QStringLiteral("2"));
    QCOMPARE(m_list->counterButton()->text(), QStringLiteral("1/2"));
    QCOMPARE(toggle(1), QStringLiteral("0/2"));
    QCOMPARE(m->item(1, 1)->text(), QStringLiteral("Processed"));
    QCOMPARE(toggle(0), QStringLiteral("1/2"));
    QCOMPARE(m->item(0, 1)->text(), QStringLiteral("Unprocess"));
    QCOMPARE(m->item(1, 1)->text(), QStringLiteral("Processed"));
    m_list->hide();
}

ALARMSYS_TEST_MAIN(AlarmPages)
#include "test_alarm_pages.moc"
