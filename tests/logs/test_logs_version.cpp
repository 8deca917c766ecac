// The version file and the request text of the update check, without a core
// answer: the numbers of each version text, the request built from them.
#include "CAppVersionInfo.h"
#include "CMainIni.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks how a version text becomes five numbers and how those become the request text, then how
// the class behaves in a folder without a version file. parse() runs once for each row of
// parse_data() and feeds the parsed numbers straight into requestText(). The last test sets an
// empty temporary folder before it asks for the singleton, and drops the singleton at its end.
class LogsVersion : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void missingFileLeavesEverythingEmpty();
};

void LogsVersion::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<unsigned>>("numbers");
    QTest::addColumn<QString>("request");
    QTest::newRow("V and five parts") << "V3.1.2.7.9" << QList<unsigned>{3, 1, 2, 7, 9} << "2.20.2.7";
    QTest::newRow("five parts") << "4.0.1.2.3" << QList<unsigned>{4, 0, 1, 2, 3} << "3.20.1.2";
    // With fewer than five parts no number is taken, not even the four that are there, so the
    // request starts with 0 - 1 = -1.
    QTest::newRow("four parts") << "3.1.2.7" << QList<unsigned>{0, 0, 0, 0, 0} << "-1.20.0.0";
    QTest::newRow("a part no number") << "V3.x.2.7.9" << QList<unsigned>{3, 0, 2, 7, 9} << "2.20.2.7";
    QTest::newRow("empty parts kept") << "V3..2.7.9" << QList<unsigned>{3, 0, 2, 7, 9} << "2.20.2.7";
    QTest::newRow("six parts") << "V5.1.2.3.4.5" << QList<unsigned>{5, 1, 2, 3, 4} << "4.20.2.3";
    // Only a capital V is stripped. Here "v3" stays one part, is no number and counts as 0, while
    // the parts after it are still read.
    QTest::newRow("small v is no prefix") << "v3.1.2.7.9" << QList<unsigned>{0, 1, 2, 7, 9} << "-1.20.2.7";
    QTest::newRow("empty") << "" << QList<unsigned>{0, 0, 0, 0, 0} << "-1.20.0.0";
}

void LogsVersion::parse()
{
    QFETCH(QString, text);
    QFETCH(QList<unsigned>, numbers);
    QFETCH(QString, request);
    sAppVersion v;
    CAppVersionInfo::parseVersion(text, v.numbers);
    QCOMPARE(QList<unsigned>(v.numbers, v.numbers + 5), numbers);
    QCOMPARE(CAppVersionInfo::requestText(v), request);
}

void LogsVersion::missingFileLeavesEverythingEmpty()
{
    QTemporaryDir dir;
    CMainIni::setApplicationFolder(dir.path());
    CAppVersionInfo* v = CAppVersionInfo::Instance();
    QVERIFY(!v->hasVersionFile());
    QCOMPARE(v->mainVersion().version, QString());
    QCOMPARE(v->calendoVersion().appName, QString());
    QVERIFY(!v->mainVersion().releaseDate.isValid());
    QCOMPARE(CAppVersionInfo::requestText(v->mainVersion()), QStringLiteral("-1.20.0.0"));
    // No core: nothing is found, and nothing starts.
    QVERIFY(!v->isUpdateAvailable());
    QVERIFY(!v->startUpdater());
    CAppVersionInfo::UnInstance();
}

QTEST_GUILESS_MAIN(LogsVersion)
#include "test_logs_version.moc"
