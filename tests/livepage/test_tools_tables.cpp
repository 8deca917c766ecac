// Tables of the live tools, run on the offscreen platform: the PTZ pad's
// geometry and hit-testing, what each panel control emits, the cruise
// dialog's checks, the colour panel, the fisheye panel's buttons by type,
// the system state panel's texts and the tour cards' previews.
#include "CColorControlWidget.h"
#include "CCommandButton.h"
#include "CPTZButtons.h"
#include "CPointTourDialog.h"
#include "CPtzCtrlPanel.h"
#include "CMyFilterTreeView.h"
#include "CSystemState.h"
#include "CTourConfigWidget.h"
#include "CVRToolWidget.h"
#include "FancyMessageBox.h"
#include "Skin.h"

#include <QApplication>
#include <cstring>
#include <QButtonGroup>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using Points = QList<QPoint>;
using Emits = QList<QList<int>>;

namespace {

// Flattens the recorded emissions into plain ints, so one comparison against a literal checks the
// number of emissions, their order and their arguments together. A bool argument reads as 1 or 0.
Emits collected(const QSignalSpy& spy)
{
    Emits out;
    for (const QList<QVariant>& args : spy) {
        QList<int> values;
        for (const QVariant& v : args)
            values << v.toInt();
        out << values;
    }
    return out;
}

// The message box is one shared instance, so this is whatever text was set last. Read it right
// after the action under test.
QString toast() { return FancyMessageBox::Instance()->text(); }

} // namespace

// Qt Test runs each slot that has a partner ending in _data once per row of that table, and the
// QFETCH names must match the column names there. The cases build their own widgets on the stack,
// so the shared message box is the one object that outlives a case.
class Live2TablesTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once after the last case, while the QApplication in main still exists, so the shared
    // box is gone before the application object is.
    void cleanupTestCase() { delete FancyMessageBox::Instance(); }

    void ringPoints_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<Points>("points");
        // Sixteen points go clockwise from the top in steps of 22.5 degrees around the pad's
        // centre (46, 46), rounded to whole pixels. The second outer point, for example, is x = 46
        // + 46 * sin 22.5 = 63.6, so 64, and y = 46 - 46 * cos 22.5 = 3.5, so 4. The order
        // matters, as the lists are compared element by element.
        QTest::newRow("outer 46") << 46
                                  << Points{{46, 0},  {64, 4},  {79, 13}, {88, 28}, {92, 46}, {88, 64},
                                            {79, 79}, {64, 88}, {46, 92}, {28, 88}, {13, 79}, {4, 64},
                                            {0, 46},  {4, 28},  {13, 13}, {28, 4}};
        // Same centre and angles with radius 20: the point at 45 degrees is 46 + 14.1 and 46 -
        // 14.1, which round to (60, 32).
        QTest::newRow("inner 20") << 20
                                  << Points{{46, 26}, {54, 28}, {60, 32}, {64, 38}, {66, 46}, {64, 54},
                                            {60, 60}, {54, 64}, {46, 66}, {38, 64}, {32, 60}, {28, 54},
                                            {26, 46}, {28, 38}, {32, 32}, {38, 28}};
    }
    void ringPoints()
    {
        QFETCH(int, radius);
        QFETCH(Points, points);
        QCOMPARE(CPTZButtons::ringPoints(radius), points);
    }

    // Hits by point: the code of the sector, -2 the disabled centre, -1 none.
    void padHits_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("code");
        QTest::newRow("(46,2) up") << QPoint(46, 2) << 0;
        QTest::newRow("(46,46) centre") << QPoint(46, 46) << -2;
        // The corner lies about 62 px from the centre (46, 46), well beyond the outer radius of
        // 46.
        QTest::newRow("(2,2) outside the ring") << QPoint(2, 2) << -1;
        QTest::newRow("down") << QPoint(46, 85) << 1;
        QTest::newRow("left") << QPoint(5, 46) << 2;
        QTest::newRow("right") << QPoint(88, 46) << 3;
        // The diagonals lie about 37 px from the centre, between the inner radius 20 and the outer
        // 46, and carry codes of their own rather than a mix of two straight ones.
        QTest::newRow("up-left") << QPoint(20, 20) << 4;
        QTest::newRow("down-left") << QPoint(20, 72) << 5;
        QTest::newRow("up-right") << QPoint(72, 20) << 6;
        QTest::newRow("down-right") << QPoint(72, 72) << 7;
        // This point is only 45 px below the centre, inside the outer radius, and must still hit
        // nothing. The radius alone therefore does not decide a hit at the bottom edge.
        QTest::newRow("below the cut row") << QPoint(46, 91) << -1;
    }
    void padHits()
    {
        QFETCH(QPoint, point);
        QFETCH(int, code);
        CPTZButtons pad(nullptr);
        CCommandButton* hit = pad.buttonAt(point);
        // The centre is told apart by its pointer before command() is asked, so the result does
        // not depend on what command the centre button holds.
        const int got = !hit ? -1 : (hit == pad.centre() ? -2 : hit->command());
        QCOMPARE(got, code);
    }

    // Pressing and releasing each pad sector by mouse emits (code, 1) then
    // (code, 0); the centre emits nothing; other buttons nothing at all.
    void padEmissions()
    {
        CPtzCtrlPanel panel(nullptr);
        panel.show();
        QSignalSpy spy(&panel, &CPtzCtrlPanel::ptzContral);
        // Each point is used twice: to find the button in the pad and as the mouse position inside
        // that button. Both are thus taken to share one origin.
        const struct { QPoint at; int code; } sectors[] = {{{46, 4}, 0},   {{46, 85}, 1}, {{5, 46}, 2},
                                                           {{88, 46}, 3},  {{20, 20}, 4}, {{20, 72}, 5},
                                                           {{72, 20}, 6},  {{72, 72}, 7}};
        for (const auto& s : sectors) {
            // Without this the pairs of earlier sectors would stay in the spy and the comparison
            // below would see them too.
            spy.clear();
            QWidget* target = panel.pad()->buttonAt(s.at);
            // QVERIFY leaves the function on failure, so no mouse event is sent to a null target.
            QVERIFY(target);
            QTest::mousePress(target, Qt::LeftButton, {}, s.at);
            QTest::mouseRelease(target, Qt::LeftButton, {}, s.at);
            QCOMPARE(collected(spy), (Emits{{s.code, 1}, {s.code, 0}}));
        }
        spy.clear();
        QTest::mouseClick(panel.pad()->centre(), Qt::LeftButton, {}, QPoint(46, 46));
        QTest::mouseClick(panel.pad()->buttons()[0], Qt::RightButton, {}, QPoint(46, 4));
        QTest::mouseClick(panel.pad()->buttons()[0], Qt::MiddleButton, {}, QPoint(46, 4));
        QCOMPARE(spy.count(), 0);
    }

    // The panel's emission table.
    void panelEmissions()
    {
        CPtzCtrlPanel panel(nullptr);
        panel.show();
        // Lens buttons, preset and cruise buttons and the speed slider all report through this one
        // signal. The first argument tells the command; the second is a press state, a preset or
        // cruise number, or a speed.
        QSignalSpy spy(&panel, &CPtzCtrlPanel::ptzContral);
        // The lens codes follow on from the pad's 0 to 7 and keep its pattern of 1 on press and 0
        // on release.
        for (int code = 8; code <= 13; ++code) {
            spy.clear();
            CCommandButton* b = panel.lensButton(code);
            QVERIFY(b);
            QCOMPARE(b->command(), code);
            QTest::mousePress(b, Qt::LeftButton);
            QTest::mouseRelease(b, Qt::LeftButton);
            QCOMPARE(collected(spy), (Emits{{code, 1}, {code, 0}}));
        }
        QCOMPARE(panel.presetBox()->count(), 255);
        QCOMPARE(panel.presetBox()->itemText(0), QStringLiteral("1"));
        QCOMPARE(panel.presetBox()->itemText(254), QStringLiteral("255"));
        QCOMPARE(panel.cruiseBox()->count(), 32);
        QCOMPARE(panel.cruiseBox()->itemText(31), QStringLiteral("32"));
        spy.clear();
        // The lists count from 1 while their indexes count from 0, so index 16 is preset 17 and
        // index 2 is cruise 3. Sending the index itself would be off by one.
        panel.presetBox()->setCurrentIndex(16);
        panel.cruiseBox()->setCurrentIndex(2);
        QTest::mouseClick(panel.addButton(), Qt::LeftButton);
        QTest::mouseClick(panel.gotoButton(), Qt::LeftButton);
        QTest::mouseClick(panel.deleteButton(), Qt::LeftButton);
        QTest::mouseClick(panel.startButton(), Qt::LeftButton);
        QTest::mouseClick(panel.stopButton(), Qt::LeftButton);
        // These buttons emit once per click, with no release pair. Add, goto and delete carry the
        // preset, start and stop the cruise. The order is that of the clicks, which is why 15
        // comes before 14.
        QCOMPARE(collected(spy), (Emits{{15, 17}, {14, 17}, {16, 17}, {17, 3}, {18, 3}}));
        spy.clear();
        panel.speedSlider()->setFocus();
        // Three steps give two emissions: setting 7 reports 7, the first key moves to 8 and
        // reports it, and the second key finds the slider at its maximum, so nothing changes and
        // nothing is sent.
        panel.speedSlider()->setValue(7);
        QTest::keyClick(panel.speedSlider(), Qt::Key_Right);
        QTest::keyClick(panel.speedSlider(), Qt::Key_Right);
        QCOMPARE(collected(spy), (Emits{{24, 7}, {24, 8}}));
        QCOMPARE(panel.speedLabel()->text(), QStringLiteral("8"));
        // Speeds run from 1 to 8, and the slider itself pulls values outside that range to the
        // nearest end.
        panel.speedSlider()->setValue(0);
        QCOMPARE(panel.speedSlider()->value(), 1);
        panel.speedSlider()->setValue(9);
        QCOMPARE(panel.speedSlider()->value(), 8);
    }

    // A checkable command button reports its new state on release.
    void checkableCommandButton()
    {
        CCommandButton b(nullptr);
        b.setCommand(12);
        b.setCheckable(true);
        b.resize(20, 20);
        QSignalSpy spy(&b, &CCommandButton::clicked);
        // The first click sends 1 on press and, now checked, 1 on release; the second sends 1 on
        // press and, unchecked again, 0 on release. So the release value is the new check state
        // here, where a plain button sends 0.
        QTest::mouseClick(&b, Qt::LeftButton);
        QTest::mouseClick(&b, Qt::LeftButton);
        QCOMPARE(collected(spy), (Emits{{12, 1}, {12, 1}, {12, 1}, {12, 0}}));
    }

    // The cruise dialog's stay time: typed by keyboard through its check.
    void cruiseStay_data()
    {
        QTest::addColumn<QString>("typed");
        // What is left in the field after typing, which can differ from the keys sent.
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("added");
        QTest::newRow("empty") << QString() << QString() << false;
        // The row for 4 is refused and the row for 5 is added, which puts the lowest accepted stay
        // time at 5.
        QTest::newRow("4") << "4" << "4" << false;
        // The check acts while typing: the leading 0 does not survive, and the value sent is 5.
        QTest::newRow("05 loses its leading 0") << "05" << "5" << true;
        // The third digit is not taken, so 10 is both shown and sent. With two digits the longest
        // stay is 99.
        QTest::newRow("100 keeps two digits") << "100" << "10" << true;
        QTest::newRow("99") << "99" << "99" << true;
        QTest::newRow("5") << "5" << "5" << true;
    }
    void cruiseStay()
    {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(bool, added);
        CPointTourDialog dialog(nullptr);
        dialog.setCruise(32);
        dialog.show();
        QSignalSpy spy(&dialog, &CPointTourDialog::cruiseControl);
        // Start from an empty field, so that the typed keys alone decide its content.
        dialog.m_leStayTime->clear();
        QTest::keyClicks(dialog.m_leStayTime, typed);
        QCOMPARE(dialog.m_leStayTime->text(), field);
        // Index 16 is preset 17, as in the panel's own list.
        dialog.m_cmbPreset->setCurrentIndex(16);
        QTest::mouseClick(dialog.m_btnAdd, Qt::LeftButton);
        if (added) {
            // The arguments are the command, the cruise, the preset and the stay time. The cruise
            // is the 32 given to setCruise.
            QCOMPARE(collected(spy), (Emits{{19, 32, 17, field.toInt()}}));
            QCOMPARE(toast(), QStringLiteral("Add preset succeed"));
        } else {
            QCOMPARE(spy.count(), 0);
            QCOMPARE(toast(), QStringLiteral("Stay time must be more than 5 seconds"));
        }
        // Drops the add emission of the accepted rows, so that the same expectation below holds
        // for accepted and refused rows alike.
        spy.clear();
        QTest::mouseClick(dialog.m_btnRemove, Qt::LeftButton);
        QTest::mouseClick(dialog.m_btnClear, Qt::LeftButton);
        // The stay time check guards adding only. Remove sends whatever the field holds, 4 in the
        // row for 4 and 0 for the empty field, while clear names just the cruise and sends 0 for
        // the other two.
        QCOMPARE(collected(spy), (Emits{{20, 32, 17, field.toInt()}, {21, 32, 0, 0}}));
        QVERIFY(!dialog.m_leCruise->isEnabled());
        QCOMPARE(dialog.m_leCruise->text(), QStringLiteral("32"));
        QCOMPARE(dialog.m_cmbPreset->count(), 255);
    }

    // The edit button opens the dialog on the selected cruise; its signals
    // leave through the panel.
    void editOpensTheCruise()
    {
        CPtzCtrlPanel panel(nullptr);
        panel.show();
        panel.cruiseBox()->setCurrentIndex(2);
        QSignalSpy spy(&panel, &CPtzCtrlPanel::cruiseControl);
        // Queued before the click because the click does not return until the dialog closes. The
        // lambda runs inside the dialog's event loop, and its close() is what lets the click come
        // back, so the emissions can be compared afterwards.
        QTimer::singleShot(0, [&] {
            CPointTourDialog* d = panel.cruiseDialog();
            // Index 2 in the panel's list has to arrive in the dialog as cruise 3.
            QCOMPARE(d->m_leCruise->text(), QStringLiteral("3"));
            QTest::mouseClick(d->m_btnClear, Qt::LeftButton);
            d->close();
        });
        QTest::mouseClick(panel.editButton(), Qt::LeftButton);
        QCOMPARE(collected(spy), (Emits{{21, 3, 0, 0}}));
    }

    void colourPanel()
    {
        CColorControlWidget panel(nullptr);
        QSignalSpy changes(&panel, &CColorControlWidget::colorChanged);
        QSignalSpy defaults(&panel, &CColorControlWidget::defaultColor);
        // Setting a colour from code must not echo back as a change. The order of the arguments is
        // brightness, contrast, saturation, hue.
        panel.setColor(64, 64, 64, 64);
        QCOMPARE(changes.count(), 0);
        panel.form()->hue->setValue(100);
        // One slider moved, but the signal carries all four values, so a receiver never has to
        // merge a partial change.
        QCOMPARE(collected(changes), (Emits{{64, 64, 64, 100}}));
        // The slider already stands at 100, so nothing changes and the count stays at 1.
        panel.form()->hue->setValue(100);
        QCOMPARE(changes.count(), 1);
        changes.clear();
        // Silent, and clamped by the sliders.
        panel.setColor(10, 20, 30, 40);
        // Brightness 0 is raised to 1 and contrast 200 is cut to 128, the ends of the sliders'
        // range.
        panel.setColor(0, 200, 30, 40);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(panel.form()->brightness->value(), 1);
        QCOMPARE(panel.form()->contrast->value(), 128);
        QCOMPARE(panel.form()->contrastValue->text(), QStringLiteral("128"));
        panel.form()->saturation->setValue(31);
        // The emission is read back from the sliders: it holds the clamped 1 and 128, not the 0
        // and 200 that were passed in.
        QCOMPARE(collected(changes), (Emits{{1, 128, 31, 40}}));
        changes.clear();
        panel.show();
        QTest::mouseClick(panel.form()->reset, Qt::LeftButton);
        QTest::mouseClick(panel.form()->reset, Qt::LeftButton);
        // A reset emits once with all four values rather than once per slider, and the second
        // click emits again although the sliders already stand at 64.
        QCOMPARE(collected(changes), (Emits{{64, 64, 64, 64}, {64, 64, 64, 64}}));
        QCOMPARE(defaults.count(), 2);
        QVERIFY(panel.form()->setDefault->isHidden());
        QCOMPARE(panel.form()->hueValue->text(), QStringLiteral("64"));
    }

    // Which shape buttons each fisheye type gets, by id.
    void fisheyeButtons_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<bool>("indicators");
        QTest::addColumn<int>("rows");
        // Types 1, 2 and 4 share this set and types 3 and 5 the next one, while types 0 and 6 get
        // no buttons. The ids fit mount * 11 + shape, so 0 to 9 belong to mount 0, and 11 and 16
        // to mount 1.
        const QList<int> two{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 16};
        // By the same sum these all belong to mount 4: 44 is shape 0, 47 is shape 3 and 54 is
        // shape 10.
        const QList<int> one{44, 47, 49, 51, 54};
        QTest::newRow("0") << 0 << QList<int>{} << false << 0;
        QTest::newRow("1") << 1 << two << true << 1;
        QTest::newRow("2") << 2 << two << true << 1;
        QTest::newRow("3") << 3 << one << false << 2;
        QTest::newRow("4") << 4 << two << true << 1;
        QTest::newRow("5") << 5 << one << false << 2;
        QTest::newRow("6") << 6 << QList<int>{} << false << 0;
    }
    void fisheyeButtons()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, ids);
        QFETCH(bool, indicators);
        QFETCH(int, rows);
        CVRToolWidget panel(type, 0, 0, nullptr);
        QList<int> got;
        for (QAbstractButton* b : panel.group()->buttons())
            got << panel.group()->id(b);
        // The expected lists are ascending, and the test should not depend on the order in which
        // the group returns its buttons.
        std::sort(got.begin(), got.end());
        QCOMPARE(got, ids);
        // The ceiling indicator exists only for the types with two mounts, so its pointer must be
        // checked before use elsewhere.
        QCOMPARE(panel.ceiling() != nullptr, indicators);
        QCOMPARE(panel.rowKind(), rows);
        if (type == 3) {
            QVERIFY(panel.group()->button(44)->styleSheet().contains(QStringLiteral("VR_Cylinders_Normal")));
            QCOMPARE(panel.group()->button(44)->toolTip(), QStringLiteral("Ball"));
        }
    }

    void fisheyeClicks()
    {
        CVRToolWidget panel(1, 0, 0, nullptr);
        panel.show();
        QSignalSpy spy(&panel, &CVRToolWidget::sig_setVRMountAndShapeType);
        QTest::mouseClick(panel.group()->button(16), Qt::LeftButton);
        // Id 16 is split back into mount 1 and shape 5, since 1 * 11 + 5 = 16.
        QCOMPARE(collected(spy), (Emits{{1, 5}}));
        // Mount 1 lights the wall indicator and puts out the ceiling one, so the indicators follow
        // the clicked button.
        QVERIFY(panel.wall()->isChecked());
        QVERIFY(!panel.ceiling()->isChecked());
        // Exactly one shape may be checked over both mounts together.
        for (QAbstractButton* b : panel.group()->buttons())
            QCOMPARE(b->isChecked(), panel.group()->id(b) == 16);
        panel.setCompact(true);
        QCOMPARE(panel.group()->button(3)->size(), QSize(10, 10));
        panel.setCompact(false);
        QCOMPARE(panel.group()->button(3)->size(), QSize(20, 20));
        CVRToolWidget oneRow(3, 0, 0, nullptr);
        // Mount 0 with shape 3 would be id 3, which this type does not have, so the call must
        // leave every button unchecked.
        oneRow.setMountShape(0, 3);
        for (QAbstractButton* b : oneRow.group()->buttons())
            QVERIFY(!b->isChecked());
        // 4 * 11 + 7 = 51, a button this type does have.
        oneRow.setMountShape(4, 7);
        QVERIFY(oneRow.group()->button(51)->isChecked());
        // A type without buttons accepts a mount and shape without effect, and the panel ends up
        // hidden even though show() was called.
        CVRToolWidget none(0, 0, 0, nullptr);
        none.show();
        none.setMountShape(1, 1);
        QVERIFY(none.isHidden());
    }

    void systemStateTexts_data()
    {
        QTest::addColumn<int>("kind");  // 0 program share, 1 machine load, 2 memory MiB
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        // A share over 100 is shown as 0 and not cut to 100, so it can never turn red. The three
        // leading blanks are part of the text.
        QTest::newRow("share above 100 shows 0") << 0 << qint64(140) << true << "   0%" << false;
        QTest::newRow("share 90 red") << 0 << qint64(90) << true << "   90%" << true;
        QTest::newRow("share 89 black") << 0 << qint64(89) << true << "   89%" << false;
        // -1 stands for a figure that could not be read. The text function then returns false, and
        // there is no text to show.
        QTest::newRow("share unreadable") << 0 << qint64(-1) << false << QString() << false;
        QTest::newRow("load 90 red") << 1 << qint64(90) << true << "   90%" << true;
        QTest::newRow("load 89 black") << 1 << qint64(89) << true << "   89%" << false;
        // The machine load treats a value above 100 differently from the program share: it is
        // refused like -1, not shown as 0.
        QTest::newRow("load 101 kept") << 1 << qint64(101) << false << QString() << false;
        QTest::newRow("load -1 kept") << 1 << qint64(-1) << false << QString() << false;
        QTest::newRow("1024 MiB red") << 2 << qint64(1024) << true << "   1024MB" << true;
        QTest::newRow("1023 MiB black") << 2 << qint64(1023) << true << "   1023MB" << false;
        // Memory has no refusal: an unreadable figure gives an empty text, so the row still counts
        // as shown.
        QTest::newRow("memory unreadable") << 2 << qint64(-1) << true << QString() << false;
    }
    void systemStateTexts()
    {
        QFETCH(int, kind);
        QFETCH(qint64, value);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        QFETCH(bool, red);
        QString got;
        QColor color;
        // Stays true for memory, whose call gives no result to this test.
        bool ok = true;
        if (kind == 0)
            ok = CSystemState::processCpuText(value, &got, &color);
        else if (kind == 1)
            ok = CSystemState::systemCpuText(value, &got, &color);
        else
            CSystemState::memoryText(value < 0 ? -1 : value << 20, &got, &color);
        QCOMPARE(ok, shown);
        // After a refusal text and colour are not looked at, so the values in those rows are just
        // placeholders.
        if (!ok)
            return;
        QCOMPARE(got, text);
        QCOMPARE(color == QColor(255, 0, 0), red);
    }

    // The kernel time includes the idle time.
    void systemLoadFormula()
    {
        // The fields are idle, kernel and a third busy time. Between the samples they grow by 50,
        // 100 and 100. Idle is already inside kernel, so the total is 200, the busy part 200 - 50
        // = 150 and the load 75.
        CSystemState::Times a{100, 300, 100};
        CSystemState::Times b{150, 400, 200};
        QCOMPARE(CSystemState::systemLoad(a, b), qint64((100 + 100 - 50) * 100 / 200));
        // Two equal samples give a total of 0. The answer is then -1, the unreadable mark, and not
        // a division by zero.
        QCOMPARE(CSystemState::systemLoad(a, a), qint64(-1));
    }

    // The Linux figures are sane and come each second.
    void systemStateLive()
    {
        qint64 ms = 0;
        QVERIFY(CSystemState::readProcessMs(&ms));
        QVERIFY(ms >= 0);
        CSystemState::Times t;
        QVERIFY(CSystemState::readSystemTimes(&t));
        QVERIFY(t.kernel >= t.idle && t.idle > 0);
        const qint64 rss = CSystemState::readResidentBytes();
        // Wide bounds, above 1 MiB and below 64 GiB, meant to catch a wrong unit rather than to
        // measure anything.
        QVERIFY(rss > (1 << 20) && rss < (qint64(64) << 30));
        // The panel is never shown here, so its updates must not depend on being visible.
        CSystemState panel(nullptr);
        QCOMPARE(panel.size(), QSize(210, 65));
        // Nothing is filled in at construction; the first text comes with a later tick, hence the
        // wait below.
        QVERIFY(panel.memoryValue()->text().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(panel.memoryValue()->text().endsWith(QStringLiteral("MB")), 3000);
        QVERIFY(panel.processValue()->text().endsWith(QLatin1Char('%')));
        // A text such as "   12%" is trimmed and loses its last character, leaving 12.
        const int share = panel.processValue()->text().trimmed().chopped(1).toInt();
        QVERIFY(share >= 0 && share <= 100);
        // The next tick replaces the texts again.
        panel.memoryValue()->clear();
        QTRY_VERIFY_WITH_TIMEOUT(!panel.memoryValue()->text().isEmpty(), 3000);
    }


    // The check toggles within 26 px of the item's left edge; further right
    // a click selects.
    void filteredTreeView_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("toggled");
        // The states are Qt's check states: 0 unchecked, 1 partial, 2 checked. A click turns 0
        // into 2 and either of the others into 0, so a click never leads to a partial check.
        QTest::newRow("at the edge, unchecked") << 1 << 0 << 2 << true;
        QTest::newRow("25 px in, unchecked") << 25 << 0 << 2 << true;
        QTest::newRow("checked") << 10 << 2 << 0 << true;
        QTest::newRow("partially checked") << 10 << 1 << 0 << true;
        // The limit itself is outside the check area: 25 still toggles, 26 no longer does.
        QTest::newRow("26 px in selects") << 26 << 0 << 0 << false;
        QTest::newRow("40 px in selects") << 40 << 2 << 2 << false;
    }
    void filteredTreeView()
    {
        QFETCH(int, dx);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, toggled);
        // Declared before the view so that it is destroyed after it.
        QStandardItemModel model;
        auto* group = new QStandardItem(QStringLiteral("Group"));
        auto* item = new QStandardItem(QStringLiteral("A channel with a long name"));
        item->setCheckable(true);
        item->setData(before, Qt::CheckStateRole);
        group->appendRow(item);
        model.appendRow(group);
        CMyFilterTreeView view(nullptr);
        QCOMPARE(view.objectName(), QStringLiteral("FileterTreeView"));
        view.setModel(&model);
        // The view puts a proxy of its own in front of the given model. Indexes of the source
        // model must therefore be mapped before they are used with the view.
        QCOMPARE(view.model(), static_cast<QAbstractItemModel*>(view.proxy()));
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The item sits below a group and has a rectangle on screen only once that group is open.
        view.expandAll();
        QCOMPARE(view.sizeHint().width(), 200);
        const QModelIndex index = view.proxy()->mapFromSource(item->index());
        const QRect r = view.visualRect(index);
        QSignalSpy checks(&view, &CMyFilterTreeView::checkChanged);
        QSignalSpy lefts(&view, &CMyFilterTreeView::leftClicked);
        // The distance counts from the item's own left edge, which already includes the tree's
        // indentation, and the point is in viewport coordinates.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(r.left() + dx, r.center().y()));
        // Read from the source item, so this also proves that the toggle passes through the proxy
        // into the model.
        QCOMPARE(item->data(Qt::CheckStateRole).toInt(), after);
        QCOMPARE(checks.count(), toggled ? 1 : 0);
        if (!toggled) {
            QCOMPARE(lefts.count(), 1);
            QCOMPARE(view.currentIndex(), index);
        }
    }


    // The painted previews, probed where their lines and cells fall.
    void tourPreviewPixels_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPoint>("line");
        QTest::addColumn<QPoint>("cell");
        // On a 120 x 90 preview.
        QTest::newRow("4") << 4 << QPoint(60, 20) << QPoint(30, 20);
        // Mode 6 has one large window over two thirds of each side. Its right edge is at x = 80,
        // and (40, 30), where a plain 3 x 3 grid would cross, lies inside it and stays gray.
        QTest::newRow("6") << 6 << QPoint(80, 15) << QPoint(40, 30);
        // The large window takes three quarters here, so the line stands at x = 90.
        QTest::newRow("8") << 8 << QPoint(90, 10) << QPoint(45, 30);
        // The negative point means that no line is expected; the test then probes a fixed point
        // and wants it gray.
        QTest::newRow("5 plain") << 5 << QPoint(-1, -1) << QPoint(60, 45);
    }
    void tourPreviewPixels()
    {
        QFETCH(int, mode);
        QFETCH(QPoint, line);
        QFETCH(QPoint, cell);
        CTourNodeWnd preview(nullptr);
        preview.resize(120, 90);
        preview.setWindowMode(mode);
        // grab() paints the widget into an image without it having been shown.
        const QImage image = preview.grab().toImage();
        QCOMPARE(image.pixelColor(cell), QColor(Qt::gray));
        if (line.x() >= 0)
            QCOMPARE(image.pixelColor(line), QColor(Qt::white));
        else
            QCOMPARE(image.pixelColor(QPoint(60, 22)), QColor(Qt::gray));
    }

    // A tour card's title in the programs' font: a short one on one line, the
    // longest name (21 CJK characters, 63 bytes) and a long Latin one
    // wrapped, whole inside the label beside the close button, with ink on
    // more than one line; the preview keeps the rest of the card.
    void tourCardTitleFits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wrapped");
        QString cjk;
        // Consecutive characters from U+4E00 on take 3 bytes each in UTF-8, so 21 of them make 63
        // bytes.
        for (int i = 0; i < 21; ++i)
            cjk += QChar(0x4E00 + i);
        QTest::newRow("short") << QStringLiteral("Project 1") << false;
        QTest::newRow("21 CJK") << cjk << true;
        QTest::newRow("long Latin") << QStringLiteral("Front gate and parking lot west") << true;
    }
    void tourCardTitleFits()
    {
        QFETCH(QString, name);
        QFETCH(bool, wrapped);
        // Applied before the card is built, because the measurements below depend on the font the
        // title gets.
        applyApplicationFont();
        QCOMPARE(QApplication::font().pointSize(), 10);
        CTourNodeWidget card(nullptr);
        Kessa_ProjectInfo project;
        std::memset(&project, 0, sizeof project);
        const QByteArray bytes = name.toUtf8();
        // Copies at most one byte less than the field holds. The structure was zeroed first, so
        // the name always ends in a zero byte.
        std::memcpy(project.Name, bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), sizeof project.Name - 1)));
        project.StayTime = 20;
        project.WindowMode = 4;
        card.setProject(3, project);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QLabel* title = card.title();
        const QString folder = QStringLiteral(KESSA_TEST_OUTPUT "/livetools");
        QDir().mkpath(folder);
        // Saved before the checks, so the picture exists even when one of them fails. Blanks in
        // the row's name become underscores, as in tour_card_title_21_CJK.png.
        card.grab().save(folder + QStringLiteral("/tour_card_title_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        const QString text = name + QStringLiteral("--Stay 20 S");
        QCOMPARE(title->text(), text);
        QCOMPARE(title->wordWrap(), wrapped);
        // The label stands beside the close button, inside the card.
        const QRect label = title->geometry();
        QVERIFY(card.rect().contains(label));
        QVERIFY2(label.right() < card.closeButton()->geometry().left(),
                 qPrintable(QStringLiteral("label to x %1, close button from %2")
                                .arg(label.right()).arg(card.closeButton()->x())));
        // The text as the label lays it out fits its contents.
        const QRect room = title->contentsRect();
        // Measures with the wrapping and alignment of the label itself; other flags would measure
        // a layout that is not the one drawn.
        const int flags = (wrapped ? Qt::TextWordWrap : 0) | int(title->alignment());
        // The room's width sets where the lines break, while the returned height may exceed the
        // room, and that is what the next check catches.
        const QRect needed = title->fontMetrics().boundingRect(room, flags, text);
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                 qPrintable(QStringLiteral("needs %1x%2, has %3x%4")
                                .arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height())));
        // The title may use less than the application's 10 points to fit, but not less than 7.5.
        QVERIFY(title->font().pointSizeF() >= 7.5);
        QVERIFY(card.preview()->height() >= 80);
        QVERIFY(card.preview()->geometry().top() >= label.bottom());
        // The ink: within the label, on as many lines as the layout has.
        const QImage image = title->grab().toImage();
        // The bottom right pixel serves as the background colour, so the scan relies on no text
        // reaching that corner.
        const QRgb ground = image.pixel(image.width() - 1, image.height() - 1);
        // Start values that any inked row replaces; if no pixel differs, bottom stays -1 and the
        // check after the loop fails.
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != ground) {
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
        QVERIFY2(bottom >= 0, "no text drawn");
        // Both end rows count, so ink from row 3 to row 30 covers 28 rows. More than one line
        // height proves that the text really wrapped, beyond the label's setting.
        const int lineHeight = title->fontMetrics().height();
        if (wrapped)
            QVERIFY2(bottom - top + 1 > lineHeight,
                     qPrintable(QStringLiteral("ink over %1 rows, one line is %2").arg(bottom - top + 1).arg(lineHeight)));
        else
            QVERIFY(bottom - top + 1 <= lineHeight);
    }

    void tourPreviewLines()
    {
        // The lines stand at each multiple of the cell size, the far edges included: 40 and 80
        // down, 50 and 100 across.
        QCOMPARE(CTourNodeWnd::previewLines(4, 100, 80),
                 (QList<QLine>{{0, 40, 100, 40}, {50, 0, 50, 80}, {0, 80, 100, 80}, {100, 0, 100, 80}}));
        // Three lines each way, by the same rule as for 4.
        QCOMPARE(CTourNodeWnd::previewLines(9, 90, 90).size(), 6);
        // The cells are 30 x 20. The lines at y = 20 and x = 30 are cut short so that they do not
        // cross the large window of 60 x 40 at the top left.
        QCOMPARE(CTourNodeWnd::previewLines(6, 90, 60),
                 (QList<QLine>{{60, 20, 90, 20}, {0, 40, 90, 40}, {30, 40, 30, 60}, {60, 0, 60, 60}}));
        QCOMPARE(CTourNodeWnd::previewLines(8, 100, 100).size(), 6);
        // These modes have no split to draw, so the preview stays one plain area.
        for (int plain : {1, 5, 13, 20})
            QVERIFY(CTourNodeWnd::previewLines(plain, 100, 100).isEmpty());
    }
};

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Live2TablesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tools_tables.moc"
