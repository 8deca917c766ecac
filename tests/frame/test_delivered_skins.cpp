// Every delivered skin whole: each role of skin.xml a valid colour, each
// picture the pages name loadable, the animations whole, and the style sheet
// applied to widgets of the styled names without a style-sheet warning.
#include "CMainIni.h"
#include "Skin.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QPainter>
#include <QRegularExpression>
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

// A Qt message handler is a plain function without user data, so the collected texts and the
// handler to call next have to be globals.
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

// Keeps warnings and critical messages for the later check and passes every message on, so the
// normal test log still shows them.
void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings << text;
    if (g_previous)
        g_previous(type, context, text);
}

// The colour skinColor answers for a role that has none loaded. The test takes it as a sign of a
// missing role, so a skin cannot use exactly this blue for a named role.
const QColor kDefault(0, 0, 128);

// Every picture the frame's pages name, relative to the skin folder.
QStringList deliveredPictures()
{
    QStringList pictures = {"icons/norla.png", "logos/logo.png", "logos/logo_top_login.png", "logos/logo_top_main.png",
                            "buttons/sys_min.png", "buttons/sys_max.png", "buttons/sys_normal.png", "buttons/sys_cls.png",
                            "buttons/update.png", "buttons/skin.png", "buttons/arrowdown.png"};
    // Here the name is "decoder", in the list below "Decoder". Both spellings matter where file
    // names are case sensitive.
    for (const char* tab : {"Home", "Monitor", "DeviceManager", "PlayBack", "RecordSettings", "Log", "AlarmInfo",
                            "DeviceConfig", "AlarmConfig", "TourConfig", "UserManager", "SystemConfig", "Map", "decoder",
                            "Backup", "BatchUpgrade", "Calendo"})
        pictures << QStringLiteral("buttons/%1.png").arg(tab);
    // 16 names with three states each give 48 pictures, for example buttons/Log_press.png.
    for (const char* home : {"Monitor", "DeviceManager", "PlayBack", "RecordSettings", "Log", "AlarmInfo", "DeviceConfig",
                             "AlarmConfig", "TourConfig", "UserManager", "SystemConfig", "Map", "Decoder", "Backup",
                             "BatchUpgrade", "Calendo"})
        for (const char* state : {"_normal", "_press", "_dis"})
            pictures << QStringLiteral("buttons/%1%2.png").arg(home, state);
    return pictures;
}

// Every skin picture the program's sources name by a literal path, with the
// patterns that are filled at run time expanded: a page naming a picture no
// skin draws shows an empty button.
QStringList picturesNamedBySources()
{
    QStringList names;
    // Matches a quoted path that starts with a slash and captures it without quotes and slash:
    // "/buttons/skin.png" gives buttons/skin.png. A pattern with %1 does not match, because % is
    // not among the allowed characters; such names are added by hand below.
    const QRegularExpression literal(QStringLiteral("\"/((?:icons|buttons)/[A-Za-z0-9_/]+\\.png)\""));
    // Reads the source tree while the test runs, so KESSA_SOURCE_DIR must still exist then. Only
    // .cpp files are searched; a path named in a header is not found.
    QDirIterator it(QStringLiteral(KESSA_SOURCE_DIR "/gui"), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile source(it.next());
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(source.readAll());
        for (auto m = literal.globalMatch(text); m.hasNext();)
            names << m.next().captured(1);
    }
    // This and the next loops write out the names built at run time. They have to be extended by
    // hand when the program gains a new split, step or shape.
    for (int n : {1, 4, 6, 8, 9, 16, 25, 36, 64})
        names << QStringLiteral("buttons/split%1.png").arg(n);
    for (int step = 1; step <= 16; ++step)
        names << QStringLiteral("icons/TimeDownload%1.png").arg(step);
    for (const char* b : {"MaximazeWindow", "SaveView", "StartTour"})
        names << QStringLiteral("buttons/%1.png").arg(b);
    for (const char* shape : {"Ceiling", "Wall", "Ball", "Ball_Hat", "Ball_Bowl", "Cylinder", "Cylinders", "Rectangle",
                              "Rectangle_2R", "Grid_4R", "Grid_1O_5R", "Grid_1L_2R", "Grid_3R", "Tool"})
        for (const char* face : {"Normal", "Select"})
            names << (shape == QByteArray("Tool") ? QStringLiteral("icons/Orbisk/VR_Tool_%1.png").arg(face)
                                                 : QStringLiteral("icons/Orbisk/VR_%1_%2.png").arg(shape, face));
    // Several pages may name the same picture. Sorting makes the order, and so the place on the
    // contact sheet, independent of the order in which the folders are read.
    names.removeDuplicates();
    names.sort();
    return names;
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
            // The translator is asked directly and never installed, so the texts of the running
            // application do not change.
            QTranslator translator;
            QVERIFY2(translator.load(app + "/translations/" + qm), qPrintable(qm));
            // The file name without .qm, such as de_DE, is also the name of the language's sound
            // folder.
            const QString language = QFileInfo(qm).completeBaseName();
            if (language == "de_DE")
                QCOMPARE(translator.translate("CMainIni", "CloudID"), QString("Cloud-ID"));
            // The English of the texts whose source reads wrong.
            struct Mended {
                const char* context;
                const char* source;
                const char* english;
            };
            // The source text is the lookup key, so it must stay as the program has it, mistakes
            // included. Only the en_US entry is compared.
            const Mended mended[] = {
                {"CWizardDlg", "This operation may modify the device's IP address,whether to continue?",
                 "This operation may change the devices' IP addresses. Do you want to continue?"},
                {"CTourProjectConfig", "stay time max more than", "The stay time must be at least"},
            };
            for (const Mended& m : mended) {
                if (language == "en_US")
                    QCOMPARE(translator.translate(m.context, m.source), QString::fromUtf8(m.english));
            }
            // Each language shipped has its alarm sounds: 16-bit PCM WAV files.
            for (const char* sound : {"lost.wav", "outAlarm.wav", "motion.wav", "cover.wav"}) {
                QFile wav(app + "/sound/" + language + "/" + sound);
                QVERIFY2(wav.open(QIODevice::ReadOnly), qPrintable(wav.fileName()));
                const QByteArray bytes = wav.readAll();
                // 44 bytes of header and more than 1000 of sound. This also makes sure the
                // positions compared below exist.
                QVERIFY(bytes.size() > 44 + 1000);
                QCOMPARE(bytes.left(4), QByteArray("RIFF"));
                // With the format chunk at 12 and the data chunk at 36, the format part is exactly
                // 16 bytes long. A WAV file with another chunk in between would fail here.
                QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
                QCOMPARE(bytes.mid(36, 4), QByteArray("data"));
            }
        }
    }

    // The sources name the pictures; each skin must draw every one of them,
    // and the pane bar's compiled-in pictures must be there. A contact sheet
    // of each skin goes to test-output/frame/ for a person to look at.
    void everyPictureTheSourcesName()
    {
        const QStringList names = picturesNamedBySources();
        // The names added by hand come to 56 (9 splits, 16 steps, 3 buttons, 28 shapes), so a
        // search of the sources that finds nothing cannot reach this number.
        QVERIFY(names.size() > 80);
        const QString folder = QCoreApplication::applicationDirPath() + "/skin";
        for (const QString& theme : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const int columns = 16, cell = 52;
            // The row count is rounded up: 81 pictures need (81 + 15) / 16 = 6 rows, a sheet of
            // 832 by 312 pixels.
            QImage sheet(columns * cell, ((names.size() + columns - 1) / columns) * cell, QImage::Format_RGB32);
            sheet.fill(theme == "bright" ? QColor(250, 250, 250) : QColor(30, 36, 48));
            QPainter p(&sheet);
            QStringList missing;
            for (int i = 0; i < names.size(); ++i) {
                const QImage picture(folder + "/" + theme + "/" + names.at(i));
                if (picture.isNull()) {
                    // Collected instead of failing at once, so the sheet is still saved and the
                    // message lists all gaps of the theme together.
                    missing << names.at(i);
                    continue;
                }
                const QImage shown = picture.scaled(44, 44, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                // Centres the picture in its cell. Number 17 goes to column 1, row 1; if it is 44
                // wide, it starts at 52 + 4 = 56.
                p.drawImage((i % columns) * cell + (cell - shown.width()) / 2,
                            (i / columns) * cell + (cell - shown.height()) / 2, shown);
            }
            // The painter must be finished with the image before it is saved.
            p.end();
            QDir().mkpath(KESSA_TEST_OUTPUT "/frame");
            sheet.save(QStringLiteral(KESSA_TEST_OUTPUT "/frame/pictures_%1.png").arg(theme));
            // A failing check leaves the function, so it comes after the save; themes later in the
            // list are then not drawn.
            QVERIFY2(missing.isEmpty(), qPrintable(theme + ": " + missing.join(", ")));
        }
        // These come from the program's resources and not from a skin folder, so one check outside
        // the theme loop is enough.
        for (const char* pane : {"audio", "unaudio", "record", "unrecord", "snapshot", "snapshot2", "ptz", "ptz2",
                                 "color", "color2", "close"})
            QVERIFY2(!QImage(QStringLiteral(":/resources/images/%1.png").arg(pane)).isNull(), pane);
    }

    void deliveredSkins_data()
    {
        QTest::addColumn<QString>("theme");
        const QString folder = QCoreApplication::applicationDirPath() + "/skin";
        const QStringList themes = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(themes.contains("default"));
        QVERIFY(themes.size() >= 2);
        // One row per folder under skin/, so a newly delivered theme is tested without a change
        // here.
        for (const QString& t : themes)
            QTest::newRow(qPrintable(t)) << t;
    }
    void deliveredSkins()
    {
        QFETCH(QString, theme);
        // A folder of the test's own whose skin/ is the build's: the build's
        // settings file is never written, other tests may use it meanwhile.
        QTemporaryDir app;
        QVERIFY(app.isValid());
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + "/skin", app.path() + "/skin"));
        CMainIni::setApplicationFolder(app.path());
        QVERIFY(kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{"GUI/theme", theme}}));
        // Settings are cached in the process. Without the reset, a later row could still see the
        // theme of the row before.
        CMainIni::resetCache();

        g_warnings.clear();
        // Installed before applySkin, so that messages raised while the style sheet is being set
        // are collected too.
        g_previous = qInstallMessageHandler(collect);
        applySkin();
        QCOMPARE(skinPath(), app.path() + "/skin/" + theme);
        // Role numbers run from 0 to 37; numbers without a name are passed over.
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
            // Decodes up to the first null image. If a file announces 12 frames and the ninth is
            // damaged, read stops at 8 and the comparison fails.
            for (QImage frame = frames.read(); !frame.isNull(); frame = frames.read())
                ++read;
            QCOMPARE(read, movie.frameCount());
        }
        QVERIFY(!qApp->windowIcon().isNull());
        QVERIFY(!qApp->styleSheet().isEmpty());
        // A placeholder left in the sheet would mean picture paths that lead nowhere.
        QVERIFY(!qApp->styleSheet().contains("@skinpath"));

        // Widgets of the styled names, shown, so that the sheet is parsed.
        QWidget window;
        window.setObjectName("MainWindow");
        auto* layout = new QVBoxLayout(&window);
        // The object names are what the sheet's rules select by; a widget without the right name
        // would not bring its rule into use.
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
        // The offscreen platform is let through even when the window is not reported as exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&window) || QGuiApplication::platformName() == "offscreen");
        QCoreApplication::processEvents();
        // Renders the widgets at once, so warnings that arise only while painting are in the list
        // before it is checked.
        window.grab();
        qInstallMessageHandler(g_previous);
        // Only messages that mention "style" in any case count; others, about fonts or the
        // platform for instance, do not fail the skin.
        for (const QString& w : g_warnings)
            QVERIFY2(!w.contains("style", Qt::CaseInsensitive), qPrintable(w));

        // The sheet and the folder apply to the whole process, and the temporary folder disappears
        // when this function ends, so both are put back first.
        qApp->setStyleSheet(QString());
        CMainIni::setApplicationFolder(QString());
    }
};

// Creates the QApplication and runs the slots. The .moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(DeliveredSkinsTest)
#include "test_delivered_skins.moc"
