// The skin module: colour texts, skin.xml fixtures and the style-sheet
// expansion. (Names once loaded stay for the process, so the delivered skins
// are checked in a process of their own: test_delivered_skins.cpp.)
#include "CMainIni.h"
#include "Skin.h"
#include "store/CIniStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QColor kDefault(0, 0, 128);
} // namespace

class SkinTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_app;

    void useSkin(const QString& theme, const QByteArray& xml)
    {
        const QString folder = m_app.path() + "/skin/" + theme;
        QDir().mkpath(folder);
        QFile::remove(folder + "/skin.xml");
        if (!xml.isNull()) {
            QFile f(folder + "/skin.xml");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(xml);
        }
        CMainIni::setApplicationFolder(m_app.path());
        QVERIFY(kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{"GUI/theme", theme}}));
        CMainIni::resetCache();
        loadSkin();
    }

private slots:
    void parseColour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");  // invalid expected: the colour must become invalid
        QTest::addColumn<bool>("changes");
        QTest::newRow("hash mixed case") << "#1e90FF" << QColor(30, 144, 255) << true;
        QTest::newRow("hash with blanks") << "  #1E90FF  " << QColor(30, 144, 255) << true;
        QTest::newRow("hash bad pair") << "#1EZZFF" << QColor(30, 0, 255) << true;
        QTest::newRow("hash of six") << "#1E90F" << QColor() << false;
        QTest::newRow("hash of nine") << "#1E90FF00" << QColor() << false;
        QTest::newRow("rgb") << "rgb(10,20,30)" << QColor(10, 20, 30) << true;
        QTest::newRow("RGB") << "RGB(10,20,30)" << QColor(10, 20, 30) << true;
        QTest::newRow("rgb without brackets") << "rgb10,20,30" << QColor(10, 20, 30) << true;
        QTest::newRow("rgba") << "rgba(10,20,30,40)" << QColor() << false;
        QTest::newRow("two parts") << "rgb(10,20)" << QColor() << false;
        QTest::newRow("over 255") << "rgb(300,0,0)" << QColor() << true;
        QTest::newRow("not a number") << "rgb(x,20,30)" << QColor(0, 20, 30) << true;
        QTest::newRow("name") << "red" << QColor() << false;
        QTest::newRow("empty") << "" << QColor() << false;
    }
    void parseColour()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        QFETCH(bool, changes);
        const QColor before(1, 2, 3);
        QColor colour = before;
        parseSkinColor(text, colour);
        if (!changes)
            QCOMPARE(colour, before);
        else if (!expected.isValid())
            QVERIFY(!colour.isValid());
        else
            QCOMPARE(colour, expected);
    }

    void loadFixtures()
    {
        // Before any load: the default colour and no folder.
        QCOMPARE(skinColor(MainBack), kDefault);

        useSkin("none", QByteArray());
        QCOMPARE(skinPath(), m_app.path() + "/skin/none");
        for (int role = 0; role < 38; ++role)
            QCOMPARE(skinColor(role), kDefault);

        // Only "#ButtonText": role 0 keeps the default, role 2 and every
        // role loaded after it carry red; element names are free.
        useSkin("one", "<Skin><Color><Any name=\"#ButtonText\" value=\"#FF0000\"/></Color></Skin>");
        QCOMPARE(skinColor(StaticText), kDefault);
        for (int role : {ButtonText, TitleBackBegin, TitleBackEnd, MainBack, FancyMessageBoxTitleBackEnd})
            QCOMPARE(skinColor(role), QColor(255, 0, 0));
        for (int role : {1, 6, 7, 8, -1, 38, 1000})
            QCOMPARE(skinColor(role), kDefault);

        // A later entry of the same name wins; a skipped entry is skipped;
        // an unparsable text carries the colour of the role before it.
        useSkin("dups", "<Skin><Color><c name=\"#StaticText\" value=\"#010101\"/><c name=\"#StaticText\" value=\"#020202\"/>"
                        "<c value=\"#030303\"/><c name=\"#ButtonText\" value=\"nonsense\"/>"
                        "<c name=\"#TitleBackBegin\" value=\"rgb(300,0,0)\"/><c name=\"#Extra\" value=\"#ABCDEF\"/></Color></Skin>");
        QCOMPARE(skinColor(StaticText), QColor(2, 2, 2));
        QCOMPARE(skinColor(ButtonText), QColor(2, 2, 2));
        QCOMPARE(skinColor(TitleBackBegin), kDefault);
        QCOMPARE(skinColor(TitleBackEnd), kDefault);  // the invalid colour carries on

        // No "Color" child of the root: a top-level "Color" after it serves.
        useSkin("sibling", "<Skin><Other/></Skin><Color><c name=\"#MainBack\" value=\"rgb(1,2,3)\"/></Color>");
        QCOMPARE(skinColor(MainBack), QColor(1, 2, 3));

        // The extra name of an earlier skin stays for the expansion.
        QString sheet = "a{color:#Extra} b{background:#MainBack; border-image:url(@skinpath/image/a.png)}";
        applySkinPath(sheet);
        QCOMPARE(sheet, QString("a{color:#ABCDEF} b{background:rgb(1,2,3); border-image:url(%1/skin/sibling/image/a.png)}")
                            .arg(m_app.path()));

        // A broken file leaves both maps as they were; the folder moves on.
        useSkin("broken", "<Skin><Color><c name=\"#MainBack\" value=");
        QCOMPARE(skinPath(), m_app.path() + "/skin/broken");
        QCOMPARE(skinColor(MainBack), QColor(1, 2, 3));
    }

    void expansionOrder()
    {
        // Names are replaced in ascending order, also inside longer words; a
        // value holding "@skinpath" is expanded too.
        useSkin("prefix", "<S><Color><c name=\"#A\" value=\"x\"/><c name=\"#AB\" value=\"y\"/>"
                          "<c name=\"#P\" value=\"url(@skinpath/p.png)\"/></Color></S>");
        QString text = "#AB #A #P";
        applySkinPath(text);
        QCOMPARE(text, QString("xB x url(%1/skin/prefix/p.png)").arg(m_app.path()));
    }

};

QTEST_MAIN(SkinTest)
#include "test_skin.moc"
