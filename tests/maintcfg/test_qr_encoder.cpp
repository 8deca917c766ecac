// The QR encoder, headless: symbols decoded by zbar back to the text at the
// capacity edges, the version and failure rules, the penalty rules on crafted
// matrices, the mask choice, the standard's worked examples and no heap use.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "CQrEncoder.h"
#include "CQrEncoderTables.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<int> g_allocations{0};

}   // namespace

void* operator new(std::size_t n)
{
    if (g_counting.load())
        ++g_allocations;
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

QImage render(const CQrEncoder& qr, int scale = 4)
{
    const int quiet = 4;
    const int n = qr.symbolSize;
    const int s = (n + 2 * quiet) * scale;
    QImage img(s, s, QImage::Format_Grayscale8);
    img.fill(255);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (qr.modules[x * CQrEncoder::kMaxSize + y])
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        img.setPixel((x + quiet) * scale + dx, (y + quiet) * scale + dy, qRgb(0, 0, 0));
    return img;
}

// The bytes zbar reads from the picture; empty when it reads none.
QByteArray zbarDecode(const QImage& img, const QString& folder)
{
    static int n = 0;
    const QString path = folder + QStringLiteral("/qr%1.png").arg(++n);
    img.save(path);
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"),
                                        QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable"), path});
    if (!p.waitForFinished(30000))
        return {};
    return p.readAllStandardOutput();
}

QByteArray repeated(const QByteArray& unit, int length)
{
    QByteArray out;
    while (out.size() < length)
        out += unit;
    return out.left(length);
}

// The longest repetition of unit (whole units for kanji) that fits the version at the level.
int capacity(CQrEncoder& qr, const QByteArray& unit, int level, int version, int step)
{
    int lo = 0, hi = 8000 / step;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        const QByteArray t = repeated(unit, mid * step);
        if (qr.encodeData(level, 0, true, -1, t.constData(), t.size()) && qr.version <= version)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo * step;
}

}   // namespace

class QrEncoderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed");
    }
    void tables();
    void decodesAtCapacityEdges_data();
    void decodesAtCapacityEdges();
    void versionAndFailureRules();
    void modeChoice();
    void penaltyRules();
    void maskTiesGoToTheLowest();
    void workedExamples();
    void noHeapAllocation();

private:
    QTemporaryDir m_dir;
};

void QrEncoderTest::tables()
{
    // Codewords follow from the module count; blocks split them evenly.
    for (int v = 1; v <= 40; ++v) {
        int raw = (16 * v + 128) * v + 64;
        if (v >= 2) {
            const int n = v / 7 + 2;
            raw -= (25 * n - 10) * n - 55;
            if (v >= 7)
                raw -= 36;
        }
        QCOMPARE(qrtables::totalCodewords(v), raw / 8);
        for (int l = 0; l < 4; ++l)
            QVERIFY(qrtables::dataCodewords(l, v) > 0);
    }
    QCOMPARE(qrtables::dataCodewords(1, 1), 16);
    QCOMPARE(qrtables::dataCodewords(0, 40), 2956);
    QCOMPARE(qrtables::dataCodewords(3, 40), 1276);
    int c[7];
    QCOMPARE(qrtables::alignmentCentres(1, c), 0);
    QCOMPARE(qrtables::alignmentCentres(32, c), 6);
    QCOMPARE(c[5], 138);
}

void QrEncoderTest::decodesAtCapacityEdges_data()
{
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<int>("step");
    QTest::newRow("numeric") << QByteArray("0123456789") << 1;
    QTest::newRow("alphanumeric") << QByteArray("HELLO WORLD $%*+-./:") << 1;
    QTest::newRow("byte") << QByteArray("the quick brown fox") << 1;
    QTest::newRow("kanji") << QByteArray("\x88\x9f\x93\xfa\x96\x7b\xe0\x40", 8) << 2;
    QTest::newRow("mixed") << QByteArray("ABC123abc456789012XYZ") << 1;
    QTest::newRow("high bytes") << QByteArray("\xa1\xb2\xc3\xd4\xf5\xfe\x80\x7f", 8) << 1;
}

void QrEncoderTest::decodesAtCapacityEdges()
{
    QFETCH(QByteArray, unit);
    QFETCH(int, step);
    CQrEncoder qr;
    for (int level = 0; level < 4; ++level) {
        for (int version : {1, 9, 10, 26, 27, 40}) {
            const int n = capacity(qr, unit, level, version, step);
            QVERIFY2(n > 0, qPrintable(QStringLiteral("level %1 version %2").arg(level).arg(version)));
            const QByteArray text = repeated(unit, n);
            QVERIFY(qr.encodeData(level, 0, true, -1, text.constData(), text.size()));
            QCOMPARE(qr.version, version);
            QCOMPARE(qr.symbolSize, 4 * version + 17);
            // one more character needs the next version, or fits none
            const QByteArray more = repeated(unit, n + step);
            const bool fits = qr.encodeData(level, 0, true, -1, more.constData(), more.size());
            if (version == 40)
                QVERIFY(!fits);
            else
                QVERIFY(fits && qr.version > version);
            // zbar reads large symbols slowly: the edges of the big versions at L and H only
            if (version >= 26 && (level == 1 || level == 2))
                continue;
            QVERIFY(qr.encodeData(level, 0, true, -1, text.constData(), text.size()));
            QCOMPARE(zbarDecode(render(qr, version > 20 ? 3 : 4), m_dir.path()), text);
        }
    }
}

void QrEncoderTest::versionAndFailureRules()
{
    CQrEncoder qr;
    struct Case {
        const char* name;
        int level, version;
        bool autoExtend;
        int mask;
        QByteArray text;
        int length;   // -1: the text's size
        bool ok;
        int wantVersion;
    };
    const QByteArray lower2956 = repeated("abcdefghijklmnopqrstuvwxyz", 2956);
    // text that needs version 7 at M, and one that fits version 3
    const QByteArray needs7 = repeated("abcdefghij", 120);
    const QByteArray fits3 = repeated("abcdefghij", 40);
    const Case cases[] = {
        {"empty", 1, 0, true, -1, QByteArray(), 0, false, 0},
        {"eight digits", 1, 0, true, -1, "12345678", -1, true, 1},
        {"2956 lower-case at L", 0, 0, true, -1, lower2956, -1, false, 0},
        {"zero bytes by length", 1, 0, true, -1, QByteArray("a\0b\0c", 5), 5, true, 1},
        {"wanted 5, needs 7, extend", 1, 5, true, -1, needs7, -1, true, 7},
        {"wanted 5, needs 7, no extend", 1, 5, false, -1, needs7, -1, false, 0},
        {"wanted 5, fits 3", 1, 5, false, -1, fits3, -1, true, 5},
        {"wanted 12", 2, 12, false, 3, "HELLO", -1, true, 12},
        {"level 4", 4, 0, true, -1, "A", -1, false, 0},
        {"level -1", -1, 0, true, -1, "A", -1, false, 0},
        {"version 41", 1, 41, true, -1, "A", -1, false, 0},
        {"mask 8", 1, 0, true, 8, "A", -1, false, 0},
        {"mask -2", 1, 0, true, -2, "A", -1, false, 0},
    };
    QVERIFY(qr.encodeData(1, 0, true, -1, fits3.constData(), 0));
    QCOMPARE(qr.version, 3);
    for (const Case& c : cases) {
        const int length = c.length < 0 ? c.text.size() : c.length;
        const bool ok = qr.encodeData(c.level, c.version, c.autoExtend, c.mask, c.text.constData(), length);
        QVERIFY2(ok == c.ok, c.name);
        if (ok) {
            QCOMPARE(qr.version, c.wantVersion);
            if (c.mask >= 0)
                QCOMPARE(qr.maskNo, c.mask);
            QByteArray back = zbarDecode(render(qr), m_dir.path());
            QCOMPARE(back, c.text.left(length));
            // nothing outside the symbol
            for (int x = 0; x < CQrEncoder::kMaxSize; ++x)
                for (int y = 0; y < CQrEncoder::kMaxSize; ++y)
                    if (x >= qr.symbolSize || y >= qr.symbolSize)
                        QVERIFY(qr.modules[x * CQrEncoder::kMaxSize + y] == 0);
        } else {
            QCOMPARE(qr.version, 0);
            QCOMPARE(qr.symbolSize, 0);
            int lit = 0;
            for (uint8_t m : qr.modules)
                lit += m;
            QCOMPARE(lit, 0);
        }
    }
    QVERIFY(!qr.encodeData(1, 0, true, -1, nullptr, 3));
    QCOMPARE(qr.symbolSize, 0);
}

void QrEncoderTest::modeChoice()
{
    CQrEncoder qr;
    struct Case {
        QByteArray text;
        QList<int> modes;
    };
    using M = CQrEncoder::Mode;
    const Case cases[] = {
        {"12345678", {M::Numeric}},
        {"HELLO WORLD", {M::Alphanumeric}},
        {"hello world", {M::Byte}},
        {QByteArray("\x88\x9f\x93\xfa", 4), {M::Kanji}},
        // a short digit run joins the capitals around it
        {"ABC1DEF", {M::Alphanumeric}},
        // a long digit run stays numeric
        {"ABCDEFGH0123456789012345", {M::Alphanumeric, M::Numeric}},
        // two capitals between lower-case letters go into byte mode
        {"abcdAZefgh", {M::Byte}},
        // 0x9F 0xFD and 0xEB 0xC0 are no kanji pairs
        {QByteArray("\x9f\xfd", 2), {M::Byte}},
        {QByteArray("\xeb\xc0", 2), {M::Byte}},
    };
    for (const Case& c : cases) {
        QVERIFY(qr.encodeData(1, 0, true, -1, c.text.constData(), c.text.size()));
        QList<int> got;
        for (int i = 0; i < qr.segmentCount(); ++i)
            got << qr.segmentMode(i);
        QVERIFY2(got == c.modes, c.text.constData());
        QCOMPARE(zbarDecode(render(qr), m_dir.path()), c.text);
    }
}

void QrEncoderTest::penaltyRules()
{
    CQrEncoder qr;
    auto set = [&qr](int x, int y, bool d) { qr.modules[x * CQrEncoder::kMaxSize + y] = d ? 1 : 0; };
    qr.symbolSize = 21;
    // All light: 21 rows and 21 columns of a run of 21 (19 each), 400
    // squares (3 each), 100 % light (100).
    std::memset(qr.modules, 0, sizeof qr.modules);
    QCOMPARE(qr.penalty(), 2 * 21 * 19 + 400 * 3 + 100);

    // A checkerboard: no run, no square, no finder pattern, balanced.
    for (int x = 0; x < 21; ++x)
        for (int y = 0; y < 21; ++y)
            set(x, y, (x + y) % 2 == 0);
    QCOMPARE(qr.penalty(), 0);

    // Columns 3-9 of row 10 made dark: with the dark modules at 2 and 10 a
    // run of 9 (7); no square, the rows beside alternate; balance within 5 %.
    qr.symbolSize = 21;
    for (int x = 0; x < 21; ++x)
        for (int y = 0; y < 21; ++y)
            set(x, y, (x + y) % 2 == 0);
    for (int x = 3; x < 10; ++x)
        set(x, 10, true);
    QCOMPARE(qr.penalty(), 7);

    // A finder-like 1011101 at the left edge of a row with light after it.
    qr.symbolSize = 21;
    for (int x = 0; x < 21; ++x)
        for (int y = 0; y < 21; ++y)
            set(x, y, (x + y) % 2 == 0);
    // row 4: light everywhere but the pattern at 0..6, then 4 light
    for (int x = 0; x < 21; ++x)
        set(x, 4, false);
    const bool pattern[7] = {true, false, true, true, true, false, true};
    for (int x = 0; x < 7; ++x)
        set(x, 4, pattern[x]);
    const int p = qr.penalty();
    // The light stretch of row 4 from column 7 (14 modules) is a run (12),
    // the pattern 40; squares with rows 3 and 5 none (checkerboard rows).
    // Column 3 (made dark in row 4) now reads 1011101 from row 1 with light
    // at rows 0 and 8 and the edge above: another 40.
    QCOMPARE(p, 12 + 40 + 40);
}

void QrEncoderTest::maskTiesGoToTheLowest()
{
    CQrEncoder qr;
    int ties = 0;
    for (int i = 0; i < 200; ++i) {
        const QByteArray text = QByteArray::number(i * 7919) + "-UUID";
        int best = -1, bestMask = -1;
        int values[8];
        for (int m = 0; m < 8; ++m) {
            QVERIFY(qr.encodeData(1, 0, true, m, text.constData(), text.size()));
            values[m] = qr.penalty();
            if (best < 0 || values[m] < best) {
                best = values[m];
                bestMask = m;
            }
        }
        int atBest = 0;
        for (int v : values)
            atBest += v == best ? 1 : 0;
        ties += atBest > 1 ? 1 : 0;
        QVERIFY(qr.encodeData(1, 0, true, -1, text.constData(), text.size()));
        QCOMPARE(qr.maskNo, bestMask);
        QCOMPARE(qr.penalty(), best);
    }
    QVERIFY(ties > 0);
}

void QrEncoderTest::workedExamples()
{
    CQrEncoder qr;
    // "01234567" at 1-M and "HELLO WORLD" at 1-M, codeword for codeword.
    struct Case {
        const char* text;
        uint8_t words[26];
    };
    const Case cases[] = {
        {"01234567",
         {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11,
          0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}},
        {"HELLO WORLD",
         {32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 17, 236, 17, 196, 35, 39, 119, 235, 215, 231, 226,
          93, 23}},
    };
    for (const Case& c : cases) {
        QVERIFY(qr.encodeData(1, 1, false, -1, c.text, 0));
        QCOMPARE(qr.version, 1);
        QVERIFY(std::memcmp(qr.codewords(), c.words, 26) == 0);
    }
    // The format information of M and mask 2 ("101111001111100", standard's table),
    // read back from around the top-left finder.
    QVERIFY(qr.encodeData(1, 1, false, 2, "01234567", 0));
    const int expected = 0x5E7C;
    int read = 0;
    const int xs[15] = {8, 8, 8, 8, 8, 8, 8, 8, 7, 5, 4, 3, 2, 1, 0};
    const int ys[15] = {0, 1, 2, 3, 4, 5, 7, 8, 8, 8, 8, 8, 8, 8, 8};
    for (int i = 0; i < 15; ++i)
        read |= qr.modules[xs[i] * CQrEncoder::kMaxSize + ys[i]] << i;
    QCOMPARE(read, expected);
}

void QrEncoderTest::noHeapAllocation()
{
    auto* qr = new CQrEncoder;
    const QByteArray big = repeated("abcdefghijklmnopqrstuvwxyz", 2900);
    const char* uuid = "1f0e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    g_allocations = 0;
    g_counting = true;
    const bool a = qr->encodeData(1, 0, true, -1, uuid, 0);
    const bool b = qr->encodeData(0, 0, true, -1, big.constData(), big.size());
    g_counting = false;
    QVERIFY(a && b);
    QCOMPARE(qr->version, 40);
    QCOMPARE(g_allocations.load(), 0);
    delete qr;
}

QTEST_GUILESS_MAIN(QrEncoderTest)
#include "test_qr_encoder.moc"
