// The version page inside the real configuration window over the real core
// and the simulator: the standard layout of a device added by address, the
// UUID layout of a camera added by its UUID with its QR code (grabbed from
// the screen and read by zbar), and the rows for edge records.
#include "MaintTestSupport.h"

#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CSystemVersion.h"
#include "KessaConfigRecords.h"
#include "ui_CSystemVersion.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

using namespace maint_test;

namespace {

// The record command put() writes under, the one the version page's values come from in these
// tests.
constexpr int kVersionCommand = 1;
// Given to the camera in initTestCase() and to each record from base(), and compared again as row
// text and as the decoded QR content.
const char* kUuid = "5b0e3c1a-7d2f-4e9b-a1c3-6f8d2e4b7a90";

devsim::Simulator& sim() { return devsim::Simulator::instance(); }

// Returns the raw payload bytes, so the caller can compare them exactly. The result is empty if
// zbarimg does not start or does not finish within 30 seconds, which then shows up as a failed
// comparison in the test.
QByteArray zbar(const QImage& image, const QString& folder)
{
    const QString path = folder + QStringLiteral("/qr.png");
    image.save(path);
    QProcess p;
    p.start(QStringLiteral("zbarimg"),
            {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), path});
    if (!p.waitForFinished(30000))
        return {};
    return p.readAllStandardOutput();
}

}   // namespace

class VersionPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<CDeviceConfigWidget> m_window;
    // Two kinds of id for each device: these are the client's and go to open(), the Sim ones below
    // are the simulator's and go to put().
    long m_recorder = 0, m_camera = 0;
    int m_recorderSim = 0, m_cameraSim = 0;

    // Gives null both when the page cannot be opened and when page 30 is not a CSystemVersion. The
    // two uses of 30 have to agree.
    CSystemVersion* open(long device)
    {
        if (!openPage(*m_window, device, 30))
            return nullptr;
        return qobject_cast<CSystemVersion*>(m_window->page(30));
    }
    // Changes only the simulator's record, so a test calls open() again before it reads the rows.
    // A failing QVERIFY here returns from put() alone; the calling test is marked failed but runs
    // on.
    void put(int simId, const SYSTEM_VIRSION_INFO& v)
    {
        QVERIFY(sim().setConfigRecord(simId, kVersionCommand, -1, bytes(v)));
    }
    SYSTEM_VIRSION_INFO base()
    {
        SYSTEM_VIRSION_INFO v;
        // Zeroing first ends every string field and leaves the flags at 0, so each test sets just
        // the ones it is about.
        std::memset(&v, 0, sizeof v);
        std::strcpy(v.softwareVersion, "V9.9");
        v.buildYear = 2021;
        v.buildMonth = 3;
        v.buildDay = 5;
        v.buildHour = 8;
        std::strcpy(v.modelName, "ABC");
        v.hardwareVersion = 0x1A020304;
        std::strcpy(v.uuid, kUuid);
        return v;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startClient());
        m_window = showWindow();
        QVERIFY(m_window);
        m_recorder = addDevice("Recorder V", "127.0.42.1", 8, 0, &m_recorderSim);
        QVERIFY(m_recorder > 0);
        m_camera = addDevice("Camera V", "127.0.42.2", 1, 1, &m_cameraSim, kUuid);
        QVERIFY(m_camera > 0);
    }
    void cleanupTestCase()
    {
        // The window goes before the client is stopped; left to the member's destructor, it would
        // outlive the client it works on.
        m_window.reset();
        stopClient();
    }

    // Qt Test runs the slots in this order, and it matters: layoutTable() overwrites the camera's
    // record, while uuidLayoutWithQrCode() expects the simulator's initial one.
    void standardLayout();
    void uuidLayoutWithQrCode();
    void layoutTable();
};

void VersionPageTest::standardLayout()
{
    CSystemVersion* page = open(m_recorder);
    QVERIFY(page);
    Ui::CSystemVersion* ui = page->form();
    // isHidden() holds for rows switched off explicitly, whereas isVisible() also needs the whole
    // parent chain to be shown.
    QVERIFY(ui->labelVersion->isHidden() && ui->labelFirmwareVersion->isHidden() && ui->labelUUID->isHidden());
    QVERIFY(ui->valueCloudID->isVisible() && ui->valueRunStatus->isVisible() && ui->valueNatStatus->isVisible());
    QCOMPARE(ui->labelHardwareVersion->text(), QStringLiteral("Version"));
    QCOMPARE(ui->valueHardwareVersion->text(), QStringLiteral("V4.02.R11.00000001"));
    QCOMPARE(ui->valueRecordChannels->text(), QStringLiteral("8"));
    QCOMPARE(ui->valueBuildTime->text(), QStringLiteral("2026-01-15 10:30:00"));
    QCOMPARE(ui->valueNatStatus->text(), QStringLiteral("Sim NAT/Connected"));
    QVERIFY(!ui->labelQrCode->isVisible());
    screenshot(page, QStringLiteral("version_standard"));

    // Table of the standard rows for a record of the test's own.
    SYSTEM_VIRSION_INFO v = base();
    // Shown in whole minutes: 11040 / 60 = 184. The 59 used further down rounds down to 0.
    v.runTime = 11040;
    // The channel row is the sum of both counts, 8 + 4 = 12.
    v.videoChannels = 8;
    v.extraChannels = 4;
    // A status with no text of its own: the row keeps natText and the slash, giving "2/".
    v.natStatus = 7;
    std::strcpy(v.natText, "2");
    std::strcpy(v.cloudId, "DEVICE-CLOUD");
    v.cloudFlag = 0;   // the device list's cloud id is shown
    v.buildMonth = 0;  // no date: no build time
    put(m_recorderSim, v);
    // ui still comes from the first open(), so the checks below rely on the window keeping one
    // page object for both visits.
    page = open(m_recorder);
    QCOMPARE(ui->valueRunStatus->text(), QStringLiteral("184"));
    QCOMPARE(ui->valueRecordChannels->text(), QStringLiteral("12"));
    QCOMPARE(ui->valueNatStatus->text(), QStringLiteral("2/"));
    QCOMPARE(ui->valueBuildTime->text(), QString());
    QVERIFY(ui->valueCloudID->text() != QStringLiteral("DEVICE-CLOUD"));
    v.cloudFlag = 1;
    std::strcpy(v.cloudInfo, "x");
    v.runTime = 59;
    std::memset(v.softwareVersion, 'S', sizeof v.softwareVersion);   // no zero within its field
    put(m_recorderSim, v);
    page = open(m_recorder);
    QCOMPARE(ui->valueCloudID->text(), QStringLiteral("DEVICE-CLOUD"));
    QCOMPARE(ui->valueRunStatus->text(), QStringLiteral("0"));
    // The read has to stop at the end of the field, as no zero ends the text.
    QCOMPARE(ui->valueHardwareVersion->text(), QString(64, QLatin1Char('S')));
}

void VersionPageTest::uuidLayoutWithQrCode()
{
    // Skipping here leaves out the whole function, the layout checks included.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed");
    CSystemVersion* page = open(m_camera);
    QVERIFY(page);
    Ui::CSystemVersion* ui = page->form();
    QCOMPARE(ui->labelHardwareVersion->text(), QStringLiteral("Hardware Version"));
    QVERIFY(ui->valueFirmwareVersion->isVisible() && ui->valueUUID->isVisible());
    QVERIFY(ui->valueCloudID->isHidden() && ui->valueBuildTime->isHidden());
    QCOMPARE(ui->valueFirmwareVersion->text(), QStringLiteral("SIMIPC_20260115"));
    QCOMPARE(ui->valueDeviceName->text(), QStringLiteral("SIMIPCB-1"));
    QCOMPARE(ui->valueModel->text(), QStringLiteral("SIMIPCB-1"));
    QCOMPARE(ui->valueVersion->text(), QStringLiteral("V1.2.3.4"));
    QCOMPARE(ui->valueUUID->text(), QLatin1String(kUuid));
    QVERIFY(ui->labelQrCode->isVisible());
    QCOMPARE(ui->labelQrCode->size(), QSize(115, 115));
    // A version 3 symbol has 17 + 4 * 3 = 29 modules a side.
    QCOMPARE(page->qrSymbolSize(), 29);   // 36 bytes at M: version 3
    screenshot(page, QStringLiteral("version_uuid"));

    // What the screen shows of the label decodes to the UUID.
    settle(100);
    const QPoint at = ui->labelQrCode->mapToGlobal(QPoint(0, 0));
    // The copy below takes 115 x 115 pixels, which covers the label when one logical pixel is one
    // screen pixel.
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 115, 115).toImage();
    // on a white margin (the page around it is the skin's colour), enlarged
    QImage image(195, 195, QImage::Format_RGB32);
    // The margin is 40 pixels on each side: 40 + 115 + 40 = 195.
    image.fill(Qt::white);
    for (int y = 0; y < 115; ++y)
        for (int x = 0; x < 115; ++x)
            image.setPixel(40 + x, 40 + y, shot.pixel(x, y));
    // A whole factor of 4 without smoothing turns each pixel into a 4 x 4 block and keeps the
    // module edges sharp.
    image = image.scaled(780, 780, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QTemporaryDir dir;
    QCOMPARE(zbar(image, dir.path()), QByteArray(kUuid));
}

void VersionPageTest::layoutTable()
{
    Ui::CSystemVersion* ui = nullptr;
    // uuidValid x modelInfoValid on the device added by UUID
    for (int uuidValid : {0, 1})
        for (int modelValid : {0, 1}) {
            // base() always fills in the UUID and model strings, so blank rows prove that the
            // flags decide, not the contents.
            SYSTEM_VIRSION_INFO v = base();
            v.uuidValid = uuidValid;
            v.modelInfoValid = modelValid;
            put(m_cameraSim, v);
            CSystemVersion* page = open(m_camera);
            QVERIFY(page);
            ui = page->form();
            const QString tag = QStringLiteral("uuid %1 model %2").arg(uuidValid).arg(modelValid);
            QVERIFY2(ui->labelQrCode->isVisible() == (uuidValid > 0), qPrintable(tag));
            QCOMPARE(ui->valueUUID->text(), uuidValid ? QLatin1String(kUuid) : QString());
            // Model name, underscore and zero-padded build date: "ABC" with 2021, 3, 5 gives
            // "ABC_20210305".
            QCOMPARE(ui->valueFirmwareVersion->text(), modelValid ? QStringLiteral("ABC_20210305") : QString());
            QCOMPARE(ui->valueDeviceName->text(), modelValid ? QStringLiteral("ABCB-1") : QString());
            // The lower three bytes of 0x1A020304 appear as 2.3.4; the leading 0 is not the top
            // byte printed as it stands.
            if (modelValid)
                QCOMPARE(ui->valueVersion->text(), QStringLiteral("V0.2.3.4"));
            if (uuidValid && modelValid)
                screenshot(page, QStringLiteral("version_uuid_edge"));
        }
    // A UUID too long for the 37-module image hides the code; the text stays whole.
    SYSTEM_VIRSION_INFO v = base();
    v.uuidValid = 1;
    std::memset(v.uuid, 'a', sizeof v.uuid);   // 320 bytes, no zero within the field
    put(m_cameraSim, v);
    CSystemVersion* page = open(m_camera);
    QVERIFY(page);
    QVERIFY(!ui->labelQrCode->isVisible());
    QCOMPARE(ui->valueUUID->text(), QString(320, QLatin1Char('a')));
    // The next device, added by address, shows no code.
    page = open(m_recorder);
    QVERIFY(!ui->labelQrCode->isVisible());
    QVERIFY(ui->valueUUID->isHidden());
}

// Q_OBJECT is used in a .cpp file, so the moc output has to be included after the class.
MAINT_TEST_MAIN(VersionPageTest)
#include "test_version_page.moc"
