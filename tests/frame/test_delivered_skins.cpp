// Every delivered skin whole: each role of skin.xml a valid colour, each
// picture the pages name loadable, the animations whole, and the style sheet
// applied to widgets of the styled names without a style-sheet warning.
#include "CMainIni.h"
#include "Skin.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings << text;
    if (g_previous)
        g_previous(type, context, text);
}

const QColor kDefault(0, 0, 128);

// Every picture the frame's pages name, relative to the skin folder.
QStringList deliveredPictures()
{
    QStringList pictures = {"icons/norla.png", "logos/logo.png", "logos/logo_top_login.png", "logos/logo_top_main.png",
                            "buttons/sys_min.png", "buttons/sys_max.png", "buttons/sys_normal.png", "buttons/sys_cls.png",
                            "buttons/update.png", "buttons/skin.png", "buttons/arrowdown.png"};
    for (const char* tab : {"Home", "Monitor", "DeviceManager", "PlayBack", "RecordSettings", "Log", "AlarmInfo",
                            "DeviceConfig", "AlarmConfig", "TourConfig", "UserManager", "SystemConfig", "Map", "decoder",
                            "Backup", "BatchUpgrade", "Calendo"})
        pictures << QStringLiteral("buttons/%1.png").arg(tab);
    for (const char* home : {"Monitor", "DeviceManager", "PlayBack", "RecordSettings", "Log", "AlarmInfo", "DeviceConfig",
                             "AlarmConfig", "TourConfig", "UserManager", "SystemConfig", "Map", "Decoder", "Backup",
                             "BatchUpgrade", "Calendo"})
        for (const char* state : {"_normal", "_press", "_dis"})
            pictures << QStringLiteral("buttons/%1%2.png").arg(home, state);
    return pictures;
}

} // namespace

class DeliveredSkinsTest : public QObject {
    Q_OBJECT

private slots:
    void translationsAndSounds()
    {
        const QString app = QCoreApplication::applicationDirPath();
        const QStringList languages = QDir(app + "/translations").entryList({"*.qm"}, QDir::Files);
        QVERIFY(languages.contains("en_US.qm"));
        QVERIFY(languages.contains("de_DE.qm"));
        for (const QString& qm : languages) {
            QTranslator translator;
            QVERIFY2(translator.load(app + "/translations/" + qm), qPrintable(qm));
            const QString language = QFileInfo(qm).completeBaseName();
            if (language == "de_DE")
                QCOMPARE(translator.translate("CMainIni", "CloudID"), QString("Cloud-ID"));
            // Each language shipped has its alarm sounds: 16-bit PCM WAV files.
            for (const char* sound : {"lost.wav", "outAlarm.wav", "motion.wav", "cover.wav"}) {
                QFile wav(app + "/sound/" + language + "/" + sound);
                QVERIFY2(wav.open(QIODevice::ReadOnly), qPrintable(wav.fileName()));
                const QByteArray bytes = wav.readAll();
                QVERIFY(bytes.size() > 44 + 1000);
                QCOMPARE(bytes.left(4), QByteArray("RIFF"));
                QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
                QCOMPARE(bytes.mid(36, 4), QByteArray("data"));
            }
        }
    }

    void deliveredSkins_data()
    {
        QTest::addColumn<QString>("theme");
        const QString folder = QCoreApplication::applicationDirPath() + "/skin";
        const QStringList themes = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(themes.contains("default"));
        QVERIFY(themes.size() >= 2);
        for (const QString& t : themes)
            QTest::newRow(qPrintable(t)) << t;
    }
    void deliveredSkins()
    {
        QFETCH(QString, theme);
        // A folder of the test's own whose skin/ is the build's: the build's
        // settings file is never written, other tests may use it meanwhile.
        QTemporaryDir app;
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + "/skin", app.path() + "/skin"));
        CMainIni::setApplicationFolder(app.path());
        QVERIFY(kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{"GUI/theme", theme}}));
        CMainIni::resetCache();

        g_warnings.clear();
        g_previous = qInstallMessageHandler(collect);
        applySkin();
        QCOMPARE(skinPath(), app.path() + "/skin/" + theme);
        for (int role = 0; role < 38; ++role) {
            if (!skinColorName(role))
                continue;
            QVERIFY2(skinColor(role) != kDefault, skinColorName(role));
        }
        for (const QString& picture : deliveredPictures())
            QVERIFY2(!QImage(skinPath() + "/" + picture).isNull(), qPrintable(picture));
        for (const char* gif : {"image/loading_124_124.gif", "image/alarmtip.gif"}) {
            QMovie movie(skinPath() + "/" + gif);
            QVERIFY2(movie.isValid(), gif);
            QVERIFY2(movie.frameCount() > 1, gif);
            QImageReader frames(skinPath() + "/" + gif);
            int read = 0;
            for (QImage frame = frames.read(); !frame.isNull(); frame = frames.read())
                ++read;
            QCOMPARE(read, movie.frameCount());
        }
        QVERIFY(!qApp->windowIcon().isNull());
        QVERIFY(!qApp->styleSheet().isEmpty());
        QVERIFY(!qApp->styleSheet().contains("@skinpath"));

        // Widgets of the styled names, shown, so that the sheet is parsed.
        QWidget window;
        window.setObjectName("MainWindow");
        auto* layout = new QVBoxLayout(&window);
        for (const char* name : {"CommonToolButton", "SysMin", "SysMax", "SysClose", "MainTab", "TabCloseButton",
                                 "DrawerBoxItem", "DeviceTreeTitleButton"}) {
            auto* b = new QToolButton(&window);
            b->setObjectName(name);
            b->setText(name);
            layout->addWidget(b);
        }
        auto* push = new QPushButton("OK", &window);
        push->setObjectName("PushButtonMessage");
        layout->addWidget(push);
        auto* label = new QLabel("text", &window);
        label->setObjectName("qt_msgbox_label");
        layout->addWidget(label);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window) || QGuiApplication::platformName() == "offscreen");
        QCoreApplication::processEvents();
        window.grab();
        qInstallMessageHandler(g_previous);
        for (const QString& w : g_warnings)
            QVERIFY2(!w.contains("style", Qt::CaseInsensitive), qPrintable(w));

        qApp->setStyleSheet(QString());
        CMainIni::setApplicationFolder(QString());
    }
};

QTEST_MAIN(DeliveredSkinsTest)
#include "test_delivered_skins.moc"
