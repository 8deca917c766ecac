// The widget kit driven for real: windows on an Xvfb of the test's own,
// mouse and keyboard through Qt Test, screenshots grabbed from the X server
// into the build tree's test-output/<skin>/.
#include "FrameTestSupport.h"

#include "CDialogTitle.h"
#include "CDrawerBox.h"
#include "CDropWidget.h"
#include "CFramelessWidget.h"
#include "CItemOperationWidget.h"
#include "CLoadingWidget.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CMyToolButton.h"
#include "FancyMessageBox.h"
#include "ScreenGeometry.h"
#include "Skin.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QMovie>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace frame_test;

namespace {

// What the running test does to the next message box. The box is answered while the call that
// opened it has yet to return, so the answer has to come from inside that call: answerHook() runs
// this with the open box. The lambdas stored here capture test locals by reference, so one must be
// replaced or set to nullptr before a box opens outside its scope.
std::function<void(CMessageBox*)> g_answer;

// Answers an open box; a box still open afterwards (a failed check in the
// answer) is ended, so that a failure never hangs the test.
void answerHook(CMessageBox* box)
{
    // An empty std::function would throw when called; with no answer set, the box goes straight to
    // the check below and is ended there.
    if (g_answer)
        g_answer(box);
    // The -99 matches no answer the tests expect (-1, 0, 1 or 2), so the comparison after the box
    // fails visibly. Ending is posted, not done here, and takes the box as context: if the box is
    // destroyed first, the timer is dropped with it.
    if (box->isVisible())
        QTimer::singleShot(0, box, [box] { box->done(-99); });
}

// A bar whose buttons do nothing, to see the base class's own rules.
class PlainTitleBar : public CTitleBar {
public:
    using CTitleBar::CTitleBar;
    // Counts the calls of onMaxNormal(), so that titleBars() can tell a double click the base
    // class passed on (1) from one it ignored (0).
    int maxCalls = 0;
    void onMinimal() override {}
    void onMaxNormal(bool) override { ++maxCalls; }
    void onClose() override {}
};

// Mouse input through the widget's window, the way the window system
// delivers it (the toolkit tracks the pressed buttons for the moves).
QPoint inWindow(QWidget* w, const QPoint& pos)
{
    // Maps through the widget's position at the time of the call. Once a drag has moved the
    // widget, the same widget point stands for another window point, so positions must not be
    // reused as if they were fixed on the screen.
    return w->mapTo(w->window(), pos);
}
// Needs a shown window: windowHandle() is null until the native window exists. The same holds for
// release() and moveTo().
void press(QWidget* w, Qt::MouseButton b, const QPoint& pos)
{
    QTest::mousePress(w->window()->windowHandle(), b, {}, inWindow(w, pos));
}
void release(QWidget* w, Qt::MouseButton b, const QPoint& pos)
{
    QTest::mouseRelease(w->window()->windowHandle(), b, {}, inWindow(w, pos));
}
void moveTo(QWidget* w, const QPoint& pos)
{
    QTest::mouseMove(w->window()->windowHandle(), inWindow(w, pos));
}

// Without a frame, the position and size a test sets are also those of the visible window, so
// geometry can be compared exactly. The caller owns the result; the tests hold it in a unique_ptr,
// which also deletes the child widgets.
QWidget* frameWindow(const QSize& size, QWidget* parent = nullptr)
{
    auto* w = new QWidget(parent, Qt::FramelessWindowHint);
    w->resize(size);
    return w;
}

} // namespace

// Qt Test runs initTestCase() once before the tests and cleanupTestCase() once after them, so the
// application folder, the chosen theme and the message box hook are shared by the whole run. A
// test that changes a setting or g_answer has to put it back for those that follow.
class WidgetsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SkinnedApplicationFolder> m_app;
    // Valid between initTestCase() and cleanupTestCase(), while m_app exists.
    QString theme() const { return m_app->theme(); }

private slots:
    void initTestCase()
    {
        // On another platform plugin the windows would not be on the X server that the screenshots
        // and activation checks rely on. A failure here makes Qt Test skip the test functions.
        QVERIFY(QGuiApplication::platformName() == "xcb");
        m_app = std::make_unique<SkinnedApplicationFolder>();
        QVERIFY(QFile::exists(skinPath() + "/skin.xml"));
        // From here on each box that opens goes through answerHook(), without which a modal box
        // would wait for a user.
        CMessageBox::setOpenHook(answerHook);
    }
    void cleanupTestCase()
    {
        // The hook goes first, then the folder, while the QApplication in main() still exists.
        CMessageBox::setOpenHook(nullptr);
        m_app.reset();
    }

    // ------------------------------------------------------------ toast

    void toastPostedFromAWorkerShowsOnTheGuiThread()
    {
        // The first text stands centred over the active window, near its bottom.
        std::unique_ptr<QWidget> active(frameWindow({600, 400}));
        active->move(300, 200);
        active->show();
        active->activateWindow();
        // The toast is placed over the active window, so activation must have happened before the
        // first post; otherwise the position checks below would measure against the wrong window.
        QVERIFY(QTest::qWaitForWindowActive(active.get()));

        // Before anything made the toast: a worker's post must not make it there.
        FancyMessageBox* seenOnWorker = reinterpret_cast<FancyMessageBox*>(1);
        std::unique_ptr<QThread> worker(QThread::create([&] {
            FancyMessageBox::showMessage("Capture Failed!");
            seenOnWorker = FancyMessageBox::Instance();
        }));
        worker->start();
        // wait() blocks the GUI thread without running its event loop. Nothing posted to that
        // thread can be handled yet, so the worker's Instance() call has to find no toast.
        QVERIFY(worker->wait(5000));
        QCOMPARE(seenOnWorker, nullptr);
        // The waiting macro runs the event loop, which lets the posted text arrive and the toast
        // be made here, on the GUI thread.
        QTRY_VERIFY(FancyMessageBox::Instance() && FancyMessageBox::Instance()->isVisible());
        FancyMessageBox* toast = FancyMessageBox::Instance();
        QCOMPARE(toast->thread(), qApp->thread());
        QCOMPARE(toast->text(), QString("Capture Failed!"));
        QFont font = QApplication::font();
        font.setWeight(QFont::Bold);
        font.setPointSize(10);
        // The size follows from the text: its width in the bold 10 point font plus 20, and a fixed
        // height of 50. The font is rebuilt here because the metrics must match the one the toast
        // draws with.
        QCOMPARE(toast->size(), QSize(QFontMetrics(font).horizontalAdvance("Capture Failed!") + 20, 50));
        const QRect over = active->frameGeometry();
        // One pixel of tolerance covers the integer halving of the two widths.
        QVERIFY(qAbs(toast->x() + toast->width() / 2 - over.center().x()) <= 1);
        // With the window at y 200 and 400 high, bottom() is 599, so the toast's top is expected
        // at 599 - 50 - 40 = 509: its own height and a gap of 40.
        QCOMPARE(toast->y(), over.bottom() - 50 - 40);

        // Later posts from a worker arrive through the signal, same look.
        std::unique_ptr<QThread> again(QThread::create([] { FancyMessageBox::Instance()->postMessage("Saved"); }));
        // This worker may use Instance() directly because the toast exists by now; the text still
        // changes only once the GUI thread runs its events.
        again->start();
        QVERIFY(again->wait(5000));
        QTRY_COMPARE(toast->text(), QString("Saved"));
        // Waiting for more than half opacity makes the screenshot show a readable toast and not
        // the start of the fade.
        QTRY_VERIFY(toast->opacity() > 0.5);
        QVERIFY(QTest::qWaitForWindowExposed(toast));
        screenshot(toast, "toast", theme());

        // A second text within 3 s: replaced at once, the fade restarts from 0.
        const QPoint place = toast->pos();
        // Called on the GUI thread, so the effect is there on return and plain comparisons do:
        // opacity back at 0, animation running and less than 500 ms in.
        FancyMessageBox::showMessage("A much longer second text");
        QCOMPARE(toast->opacity(), 0.0);
        QCOMPARE(toast->animation()->state(), QAbstractAnimation::Running);
        QVERIFY(toast->animation()->currentTime() < 500);
        // The longer text widens the window, but the toast keeps its left top corner and is not
        // centred again.
        QCOMPARE(toast->pos(), place);
        QCOMPARE(toast->width(), QFontMetrics(font).horizontalAdvance("A much longer second text") + 20);
        // An empty text is a 20 x 50 window; the end of the fade hides it.
        FancyMessageBox::showMessage(QString());
        QCOMPARE(toast->size(), QSize(20, 50));
        // The limit of 6000 ms is longer than the 5 s that the plain waiting macro allows, to
        // leave room for the whole fade.
        QTRY_VERIFY_WITH_TIMEOUT(!toast->isVisible(), 6000);
    }

    // ------------------------------------------------------ message boxes

    void messageBoxAnswers_data()
    {
        // Holds the three button texts handed to question(); "shown" holds the buttons expected in
        // the box, in order. Empty texts make no button, and the answer counts the shown buttons:
        // in "second empty", "Discard" is the third text given but answers 1.
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("yes no") << QStringList{"Yes", "No", ""} << QStringList{"Yes", "No"};
        // A box never comes up without a button: three empty texts give a single translated OK,
        // which answers 0.
        QTest::newRow("all empty") << QStringList{"", "", ""} << QStringList{QDialogButtonBox::tr("OK")};
        QTest::newRow("second empty") << QStringList{"Save", "", "Discard"} << QStringList{"Save", "Discard"};
        QTest::newRow("three") << QStringList{"Retry", "Ignore", "Abort"} << QStringList{"Retry", "Ignore", "Abort"};
    }
    void messageBoxAnswers()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, shown);
        std::unique_ptr<QWidget> parent(frameWindow({640, 420}));
        parent->show();
        QVERIFY(QTest::qWaitForWindowExposed(parent.get()));

        enum Way { Mouse, TabSpace, TabReturn };
        // Each button is tried in three ways, and each time in a fresh box, because any answer
        // closes it. The row "three" therefore opens nine boxes here.
        for (int way : {Mouse, TabSpace, TabReturn}) {
            for (int k = 0; k < shown.size(); ++k) {
                QStringList texts;
                // Runs inside question() below, so capturing the loop's locals by reference is
                // sound for this round; the next round stores a new lambda. A failed check returns
                // from the lambda only, and answerHook() then ends the box.
                g_answer = [&](CMessageBox* box) {
                    QVERIFY(QTest::qWaitForWindowExposed(box->innerBox()));
                    for (QPushButton* b : box->customButtons())
                        texts << b->text();
                    QPushButton* target = box->customButtons().value(k);
                    QVERIFY(target);
                    if (way == Mouse) {
                        QTest::mouseClick(target, Qt::LeftButton);
                        return;
                    }
                    QVERIFY(QTest::qWaitForWindowActive(box->innerBox()));
                    // Focus is expected to start on the first button; the Tab count below depends
                    // on that.
                    QTRY_COMPARE(QApplication::focusWidget(), box->customButtons().front());
                    // Button k is k Tabs away from the first: none for k = 0, two for k = 2. Each
                    // key goes to the widget that has the focus at that moment, as a real one
                    // would.
                    for (int t = 0; t < k; ++t)
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    QCOMPARE(QApplication::focusWidget(), target);
                    QTest::keyClick(target, way == TabSpace ? Qt::Key_Space : Qt::Key_Return);
                };
                const int answer = CMessageBox::question(parent.get(), "Prompt", "Delete the device?", given[0],
                                                         given[1], given[2], 0, -1);
                // Checked after the box has closed, on the test's own level, where a failure ends
                // the test function and not just the lambda.
                QCOMPARE(texts, shown);
                QCOMPARE(answer, k);
            }
        }
        // Escape, and a close by the window system, answer -1 (not "Yes").
        g_answer = [](CMessageBox* box) {
            QVERIFY(QTest::qWaitForWindowActive(box->innerBox()));
            // The key is sent to the focused button, not to the dialog, so Escape has to work from
            // where a user's focus stands.
            QTRY_COMPARE(QApplication::focusWidget(), box->customButtons().front());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        };
        QCOMPARE(CMessageBox::question(parent.get(), "Prompt", "Escape?", given[0], given[1], given[2]), -1);
        g_answer = [](CMessageBox* box) {
            QVERIFY(QTest::qWaitForWindowExposed(box->innerBox()));
            // Closes the window the user sees; the next case closes the CMessageBox itself. Both
            // must give the same -1, also when the box has just one button.
            box->innerBox()->close();
        };
        QCOMPARE(CMessageBox::question(parent.get(), "Prompt", "Closed?", given[0], given[1], given[2]), -1);
        g_answer = [](CMessageBox* box) { box->close(); };
        QCOMPARE(CMessageBox::question(parent.get(), "Prompt", "Closed?", given[0], given[1], given[2]), -1);
        g_answer = nullptr;
    }

    void messageBoxShowsMarkupLiterally()
    {
        const QString text = "<b>cam</b> <a href=\"http://example.invalid/\">open me</a> &amp;";
        QString shownText;
        // Starting values that the checks below reject, so a hook that never ran cannot pass for a
        // plain text label without links. The format is an int because -1 is no Qt::TextFormat.
        int format = -1;
        bool links = true;
        g_answer = [&](CMessageBox* box) {
            QVERIFY(QTest::qWaitForWindowExposed(box->innerBox()));
            shownText = box->textLabel()->text();
            format = box->textLabel()->textFormat();
            // Either way of following a link counts: the label opening it itself, or a link
            // reacting to the mouse.
            links = box->textLabel()->openExternalLinks()
                || (box->textLabel()->textInteractionFlags() & Qt::LinksAccessibleByMouse);
            // A click on the "link" does nothing but click the label.
            QTest::mouseClick(box->textLabel(), Qt::LeftButton);
            // The click on the text must not have answered the box; the real answer comes from the
            // button on the next line.
            QVERIFY(box->isVisible());
            QTest::mouseClick(box->customButtons().front(), Qt::LeftButton);
        };
        QCOMPARE(CMessageBox::warning(nullptr, "", text, "OK"), 0);
        QCOMPARE(shownText, text);
        QCOMPARE(format, int(Qt::PlainText));
        QVERIFY(!links);
        g_answer = nullptr;
    }

    void messageBoxPlacements()
    {
        std::unique_ptr<QWidget> parent(frameWindow({700, 460}));
        parent->move(200, 150);
        auto* layout = new QVBoxLayout(parent.get());
        auto* title = new CDialogTitle(parent.get());
        title->setSkinPath(skinPath());
        title->setTitle("Device Manager");
        title->setTitleColor(skinColor(BoxDialogTitleText));
        title->setFixedHeight(35);
        layout->addWidget(title);
        layout->addWidget(new QLabel("A page under the box", parent.get()), 1);
        parent->show();
        QVERIFY(QTest::qWaitForWindowExposed(parent.get()));
        // In screen coordinates, and taken after the window is exposed, so that the dialogs'
        // geometry can be compared with it directly.
        const QRect parentRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());

        struct Case {
            QWidget* parent;
            bool centre;
            const char* name;
        };
        // Three placements: without a parent the box is centred on the available screen area; with
        // one and centre set, on the parent; with one and centre unset, the dialog covers the
        // whole parent and the box floats in it.
        for (const Case& c : {Case{nullptr, false, "desktop"}, Case{parent.get(), true, "centred"},
                              Case{parent.get(), false, "backdrop"}}) {
            QRect dialog, box;
            // The geometry is copied out while the box is open, because it can only be judged
            // after question() returns. The short wait lets pending move and resize events be
            // handled first.
            g_answer = [&](CMessageBox* b) {
                QVERIFY(QTest::qWaitForWindowExposed(b->innerBox()));
                QTest::qWait(50);
                dialog = b->geometry();
                box = b->innerBox()->geometry();
                if (QLatin1String(c.name) == QLatin1String("backdrop"))
                    screenshot(parent.get(), "question_over_window", theme());
                // The last button is "No", the second of two, hence the expected answer 1.
                QTest::mouseClick(b->customButtons().back(), Qt::LeftButton);
            };
            QCOMPARE(CMessageBox::question(c.parent, "Prompt", "Are you sure to close the window?", "Yes", "No", "", 0,
                                           -1, c.centre),
                     1);
            const QRect area = c.parent ? parentRect : availableGeometryOf(nullptr);
            if (c.parent && !c.centre) {
                QCOMPARE(dialog, parentRect);
            } else {
                // Outside the backdrop case nothing surrounds the box: the dialog is exactly as
                // large as the box in it.
                QCOMPARE(dialog.size(), box.size());
                // center() rounds to whole pixels for both rectangles, so up to two pixels of
                // distance in total are allowed.
                QVERIFY2((dialog.center() - area.center()).manhattanLength() <= 2, c.name);
            }
            // The box floats in the middle of the dialog.
            QVERIFY2((box.center() - dialog.center()).manhattanLength() <= 2, c.name);
        }
        g_answer = nullptr;
    }

    // -------------------------------------------------------- title bars

    void titleBars()
    {
        std::unique_ptr<QWidget> window(frameWindow({420, 300}));
        window->move(100, 100);
        auto* title = new CDialogTitle(window.get());
        title->setSkinPath(skinPath());
        title->setTitleColor(skinColor(BoxDialogTitleText));
        title->setTitle("Colour");
        title->setGeometry(0, 0, 420, 35);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Setting the title on the bar also sets it on the window that owns the bar.
        QCOMPARE(window->windowTitle(), QString("Colour"));

        // Button placement.
        title->resize(300, 35);
        // The buttons are laid out from the right edge, 20 pixels each, with 5 to the edge and 2
        // between them. For a width of 300: close at 275, maximise at 253, minimise at 231; the
        // height of 35 puts them at y 15 / 2 = 7.
        QCOMPARE(title->closeButton()->pos(), QPoint(300 - 20 - 5, (35 - 20) / 2));
        QCOMPARE(title->maxButton()->pos(), QPoint(275 - 20 - 2, 7));
        QCOMPARE(title->minButton()->pos(), QPoint(253 - 20 - 2, 7));
        // The minimise button has its place but is hidden on a dialog's bar. isVisibleTo() asks
        // for the button's own state, apart from whether the window is on the screen.
        QVERIFY(!title->minButton()->isVisibleTo(window.get()));
        QVERIFY(title->closeButton()->isVisibleTo(window.get()));
        title->resize(420, 35);

        // Maximise by the button and back.
        const QRect normal = window->geometry();
        // Kept before the click, as the rectangle both ways back, by the button and by dragging,
        // are measured against.
        QTest::mouseClick(title->maxButton(), Qt::LeftButton);
        QTRY_COMPARE(window->geometry(), availableGeometryOf(window.get()));
        QVERIFY(title->isMaximised());
        QVERIFY(title->maxButton()->isChecked());
        // The tool tip names what the next click will do, so it reads "Normal" while maximised and
        // "Max" otherwise.
        QCOMPARE(title->maxButton()->toolTip(), QString("Normal"));
        QTest::mouseClick(title->maxButton(), Qt::LeftButton);
        QTRY_COMPARE(window->geometry(), normal);
        QCOMPARE(title->maxButton()->toolTip(), QString("Max"));

        // A double click on a CDialogTitle toggles (its minimise button is
        // hidden without the flag).
        QTest::mouseDClick(title, Qt::LeftButton, {}, QPoint(60, 15));
        QTRY_VERIFY(title->isMaximised());

        // Dragging the maximised window restores it first, then moves it.
        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(60, 15));
        // Taken while the window is still maximised. The drag goes from (60, 15) to (90, 35), so
        // the restored window has to end 30 right of and 20 below this corner, not at its position
        // from before maximising.
        const QPoint pressWindow = window->pos();
        QTest::mouseMove(title, QPoint(90, 35));
        QTRY_VERIFY(!title->isMaximised());
        // Restoring during the drag brings back the old size; only the position comes from the
        // mouse.
        QTRY_COMPARE(window->size(), normal.size());
        QTRY_COMPARE(window->pos(), pressWindow + QPoint(30, 20));
        QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(90, 35));
        screenshot(window.get(), "dialog_title", theme());

        // A bar whose minimise button was hidden with the flag ignores double clicks.
        auto* plain = new PlainTitleBar(window.get());
        plain->setGeometry(0, 40, 420, 35);
        plain->show();
        plain->setMinButtonHidden(true);
        // The flag is what matters, not merely a minimise button that cannot be seen: the
        // CDialogTitle above also hides its own, and it still toggles on a double click.
        QTest::mouseDClick(plain, Qt::LeftButton, {}, QPoint(60, 15));
        QCOMPARE(plain->maxCalls, 0);
        plain->setMinButtonHidden(false);
        QTest::mouseDClick(plain, Qt::LeftButton, {}, QPoint(60, 15));
        QCOMPARE(plain->maxCalls, 1);

        // Close only hides the owner and tells so.
        QSignalSpy closed(title, &CDialogTitle::closed);
        // Becomes null if the window is deleted. That tells hiding from destroying, which a plain
        // pointer could not show.
        QPointer<QWidget> alive(window.get());
        QTest::mouseClick(title->closeButton(), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QVERIFY(alive);
        QVERIFY(!window->isVisible());

        // With the system frame no window button shows.
        QVERIFY(kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{"GUI/hasframe", true}}));
        // The settings are cached, so the written value counts only after the cache is dropped.
        // Both have to happen before the bar is built below.
        CMainIni::resetCache();
        std::unique_ptr<QWidget> framed(frameWindow({300, 100}));
        auto* bar = new PlainTitleBar(framed.get());
        framed->show();
        for (QToolButton* b : {bar->minButton(), bar->maxButton(), bar->closeButton()})
            QVERIFY(!b->isVisibleTo(framed.get()));
        // The configuration file belongs to the whole run; left at true, the bars of later tests
        // would have no buttons either.
        QVERIFY(kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{"GUI/hasframe", false}}));
        CMainIni::resetCache();
    }

    // ------------------------------------------------------- the overlay

    void overlayFollowsTheEnabledState()
    {
        std::unique_ptr<QWidget> window(frameWindow({480, 320}));
        auto* layout = new QVBoxLayout(window.get());
        auto* page = new CLoadingWidget(window.get());
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(new QLabel("Encoding settings of the channel", page));
        layout->addWidget(page);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(page->overlay()->isVisible());  // visible until the first enable
        QCOMPARE(page->overlay()->size(), page->size());
        // An invalid movie would never reach the running state checked below, so a missing picture
        // shows up here first.
        QVERIFY(page->movie()->isValid());

        // A new widget is already enabled, and Qt sends a change event only when the state
        // differs. The overlay is therefore driven by changes of the state, not by calls of
        // setEnabled().
        page->setEnabled(true);  // no change of state: nothing happens
        page->setEnabled(false);
        QVERIFY(page->overlay()->isVisible());
        QCOMPARE(page->movie()->state(), QMovie::Running);
        QTest::qWait(200);
        screenshot(window.get(), "loading_overlay", theme());
        page->setEnabled(true);
        QVERIFY(!page->overlay()->isVisible());
        // The movie must stop along with the overlay, not just go out of sight.
        QCOMPARE(page->movie()->state(), QMovie::NotRunning);
        page->setEnabled(false);
        QVERIFY(page->overlay()->isVisible());
        window->resize(600, 400);
        // The layout resizes the page after the window, and the overlay has to follow the page;
        // hence the waiting comparison.
        QTRY_COMPARE(page->overlay()->size(), page->size());

        // Upgrading: label and bar replace the picture; the end hides all.
        page->onShowUpgrading();
        QVERIFY(page->upgradeBar()->isVisible());
        QVERIFY(!page->loadingPicture()->isVisible());
        page->onHideUpgrading();
        QVERIFY(!page->overlay()->isVisible());
        // The page was disabled before the upgrade and stays so: the end hides the overlay but
        // does not enable anything. The caller has to do that.
        QVERIFY(!page->isEnabled());
        // Asked relative to the overlay, since that is hidden now: the picture is back in place
        // for the next time the overlay shows.
        QVERIFY(page->loadingPicture()->isVisibleTo(page->overlay()));
    }

    // ----------------------------------------------------------- drawer

    void drawerSignals()
    {
        std::unique_ptr<QWidget> window(frameWindow({240, 360}));
        auto* layout = new QVBoxLayout(window.get());
        auto* drawer = new CDrawerBox(window.get());
        layout->addWidget(drawer);
        auto* decoders = new QLabel("Decoder 1\nDecoder 2");
        auto* cameras = new QLabel("Camera 1\nCamera 2\nCamera 3");
        CDrawerBoxItem* first = drawer->addItem("Decoder", decoders);
        CDrawerBoxItem* second = drawer->addItem("Cameras", cameras);
        // An item without a widget is allowed; choosing it closes the open one and shows nothing
        // in its place.
        CDrawerBoxItem* bare = drawer->addItem("Nothing", nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(!decoders->isVisible() && !cameras->isVisible());

        // Each signal exists in two forms, one with the item and one with its index. qOverload
        // picks the form, and both have to be watched because listeners may use either.
        QSignalSpy changingItem(drawer, qOverload<CDrawerBoxItem*>(&CDrawerBox::currentItemChanging));
        QSignalSpy changingIndex(drawer, qOverload<int>(&CDrawerBox::currentItemChanging));
        QSignalSpy changedItem(drawer, qOverload<CDrawerBoxItem*>(&CDrawerBox::currentItemChanged));
        QSignalSpy changedIndex(drawer, qOverload<int>(&CDrawerBox::currentItemChanged));
        auto reset = [&] { changingItem.clear(); changingIndex.clear(); changedItem.clear(); changedIndex.clear(); };

        // One mouse press and what must follow: "before" and "beforeIndex" are reported by the
        // changing signals, the pressed item and "afterIndex" by the changed ones, and "open" is
        // the label left visible, nullptr for none. The steps build on each other, so their order
        // matters.
        struct Step {
            CDrawerBoxItem* press;
            Qt::MouseButton button;
            CDrawerBoxItem* before;
            int beforeIndex;
            int afterIndex;
            QLabel* open;
        };
        const Step steps[] = {
            {first, Qt::LeftButton, nullptr, -1, 0, decoders},
            {second, Qt::LeftButton, first, 0, 1, cameras},
            {second, Qt::LeftButton, second, 1, 1, cameras},  // the open one stays open
            {second, Qt::RightButton, nullptr, 0, 0, cameras},  // nothing happens
            {bare, Qt::LeftButton, second, 1, 2, nullptr},
        };
        int n = 0;
        for (const Step& s : steps) {
            reset();
            // Pressed and released on the item itself; the item, not the drawer, receives the
            // mouse.
            QTest::mousePress(s.press, s.button);
            QTest::mouseRelease(s.press, s.button);
            if (s.button == Qt::RightButton) {
                // The step's index fields play no part for the right button; what counts is that
                // no change is told and the same label stays open.
                QCOMPARE(changedItem.count(), 0);
            } else {
                QCOMPARE(changingItem.count(), 1);
                // The changing signal carries the item being left, not the one to come: nullptr
                // and -1 at the first step, the item itself when the open one is pressed again.
                QCOMPARE(changingItem.at(0).at(0).value<CDrawerBoxItem*>(), s.before);
                QCOMPARE(changingIndex.at(0).at(0).toInt(), s.beforeIndex);
                QCOMPARE(changedItem.at(0).at(0).value<CDrawerBoxItem*>(), s.press);
                QCOMPARE(changedIndex.at(0).at(0).toInt(), s.afterIndex);
                QCOMPARE(drawer->currentItem(), s.press);
                QVERIFY(s.press->isChecked());
            }
            QCOMPARE(decoders->isVisible(), s.open == decoders);
            QCOMPARE(cameras->isVisible(), s.open == cameras);
            // True at the second step only, when the cameras have just replaced the decoders.
            if (n++ == 1)
                screenshot(window.get(), "drawer_open", theme());
        }
        // By index: beyond the items nothing, negative unchecks the current.
        drawer->setCurrentItem(0);
        QVERIFY(decoders->isVisible());
        reset();
        // There are three items, so 7 is out of range and the current item stays as it is, without
        // a signal.
        drawer->setCurrentItem(7);
        QCOMPARE(changedItem.count(), 0);
        drawer->setCurrentItem(-1);
        QVERIFY(!first->isChecked());
        // A negative index closes the drawer but does not forget the item: currentItem() still
        // answers the first one although it is unchecked, so it must not be read as "the open
        // item".
        QCOMPARE(drawer->currentItem(), first);
        QVERIFY(!decoders->isVisible());
    }

    // ------------------------------------------------------ drop widget

    void dropAcceptance_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fromItself");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("main-window tab") << "Type" << QByteArray("123456") << false << true;
        QTest::newRow("carries an id") << "id" << QByteArray("42") << false << false;
        // An "id" with no bytes counts as no id, so the decision rests on the content and not on
        // the format being present.
        QTest::newRow("empty id") << "id" << QByteArray() << false << true;
        QTest::newRow("item view rows") << "application/x-qabstractitemmodeldatalist" << QByteArray("x") << false << false;
        // The same data as the first row; only the source differs, and that alone turns the answer
        // round.
        QTest::newRow("from the widget itself") << "Type" << QByteArray("123456") << true << false;
    }
    void dropAcceptance()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fromItself);
        QFETCH(bool, accepted);
        std::unique_ptr<QWidget> window(frameWindow({300, 200}));
        auto* page = new CDropWidget(window.get());
        page->resize(300, 200);
        auto* other = new CDropWidget(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(page->acceptDrops());
        QMimeData data;
        data.setData(format, bytes);
        // The drag events as the window system hands them over.
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The source is the page under test or a second widget of the same class, so a refusal
        // depends on which object started the drag and not on its type.
        QObject* source = fromItself ? static_cast<QObject*>(page) : static_cast<QObject*>(other);
        // QDrag::source() is what the events report: set through the private
        // field the toolkit fills for real drags is not possible, so the
        // rule itself is asked with the same three inputs.
        QCOMPARE(CDropWidget::acceptsDrag(page, source, &data), accepted);
        // An event sent by hand has no running drag and thus no source, so the row "from the
        // widget itself" can be checked through acceptsDrag() only.
        if (!fromItself) {
            // Cleared first, so that an accepted event afterwards is the work of the page's
            // handler and not a state left by the constructor.
            enter.setAccepted(false);
            QCoreApplication::sendEvent(page, &enter);
            QCOMPARE(enter.isAccepted(), accepted);
            drop.setAccepted(false);
            QCoreApplication::sendEvent(page, &drop);
            QCOMPARE(drop.isAccepted(), accepted);
            if (accepted)
                QCOMPARE(drop.dropAction(), Qt::MoveAction);
        }
    }

    // ------------------------------------------------ frameless rectangle

    void framelessHover_data()
    {
        // Positions are in the widget's own coordinates; it is 100 x 100, so 98 and 99 lie at the
        // right or bottom edge.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("edge");
        QTest::addColumn<int>("shape");
        QTest::newRow("left edge") << QPoint(2, 50) << int(CFramelessWidget::Left) << int(Qt::SizeHorCursor);
        QTest::newRow("right edge") << QPoint(98, 50) << int(CFramelessWidget::Right) << int(Qt::SizeHorCursor);
        QTest::newRow("top edge") << QPoint(50, 1) << int(CFramelessWidget::Top) << int(Qt::SizeVerCursor);
        QTest::newRow("bottom edge") << QPoint(50, 99) << int(CFramelessWidget::Bottom) << int(Qt::SizeVerCursor);
        QTest::newRow("bottom right") << QPoint(99, 99) << int(CFramelessWidget::BottomRight) << int(Qt::SizeFDiagCursor);
        QTest::newRow("bottom left") << QPoint(1, 99) << int(CFramelessWidget::BottomLeft) << int(Qt::SizeBDiagCursor);
        QTest::newRow("top right") << QPoint(99, 1) << int(CFramelessWidget::TopRight) << int(Qt::SizeBDiagCursor);
        // The left top corner is the exception among the corners: it moves the widget where the
        // other three resize it.
        QTest::newRow("top left moves") << QPoint(1, 1) << int(CFramelessWidget::Move) << int(Qt::SizeAllCursor);
        QTest::newRow("inside") << QPoint(50, 50) << int(CFramelessWidget::Move) << int(Qt::SizeAllCursor);
    }
    void framelessHover()
    {
        QFETCH(QPoint, at);
        QFETCH(int, edge);
        QFETCH(int, shape);
        std::unique_ptr<QWidget> window(frameWindow({400, 400}));
        auto* rect = new CFramelessWidget(QRect(10, 10, 300, 300), window.get(), false);
        auto* closable = new CFramelessWidget(QRect(200, 200, 150, 150), window.get(), true);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The rectangle given to the constructor is the area the widget may move in, not its size:
        // it starts 100 x 100 in the left top corner of that area.
        QCOMPARE(rect->geometry(), QRect(10, 10, 100, 100));
        QCOMPARE(closable->closeButton()->geometry(), QRect(0, 0, 20, 20));
        QTest::mouseClick(closable->closeButton(), Qt::LeftButton);
        QVERIFY(!closable->isVisible());
        moveTo(rect, at);
        // Three things have to agree: the remembered shape, the edge a drag would use and the
        // cursor really set on the widget.
        QTRY_COMPARE(int(rect->hoverShape()), shape);
        QCOMPARE(rect->edge(), edge);
        QCOMPARE(int(rect->cursor().shape()), shape);
    }

    void framelessDrag_data()
    {
        // Has to lie in the zone to be dragged, as the hover there decides between moving and
        // resizing and picks the edge.
        QTest::addColumn<QPoint>("start");   // also the hover before the press
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("expected");
        // The widget starts at (60, 60), 100 x 100, bounds (10, 10)-(309, 309).
        QTest::newRow("move") << QPoint(50, 50) << QPoint(30, 20) << QRect(90, 80, 100, 100);
        QTest::newRow("move past left top") << QPoint(50, 50) << QPoint(-200, -200) << QRect(10, 10, 100, 100);
        // Stopped by the far side of the bounds, whose last pixel is 309: 309 - 100 = 209 for both
        // coordinates. The size must not change in a move.
        QTest::newRow("move past right bottom") << QPoint(50, 50) << QPoint(400, 400) << QRect(209, 209, 100, 100);
        QTest::newRow("right edge") << QPoint(98, 50) << QPoint(40, 0) << QRect(60, 60, 140, 100);
        // The left side stays at 60 and the width ends at the bounds: 309 - 60 = 249.
        QTest::newRow("right past bounds") << QPoint(98, 50) << QPoint(500, 0) << QRect(60, 60, 249, 100);
        // 100 - 95 would leave 5, so the smallest width of 25 applies.
        QTest::newRow("right below minimum") << QPoint(98, 50) << QPoint(-95, 0) << QRect(60, 60, 25, 100);
        QTest::newRow("left edge") << QPoint(2, 50) << QPoint(-20, 0) << QRect(40, 60, 120, 100);
        // The left side stops at 10 while the right one, whose last pixel is 159, stays: 159 - 10
        // = 149.
        QTest::newRow("left past bounds") << QPoint(2, 50) << QPoint(-300, 0) << QRect(10, 60, 149, 100);
        // At the smallest width the left side stops too, at 159 - 25 = 134; otherwise the drag
        // would start pushing the whole widget to the right.
        QTest::newRow("left to the right") << QPoint(2, 50) << QPoint(200, 0) << QRect(134, 60, 25, 100);
        QTest::newRow("top edge") << QPoint(50, 1) << QPoint(0, -30) << QRect(60, 30, 100, 130);
        QTest::newRow("top past bounds") << QPoint(50, 1) << QPoint(0, -300) << QRect(60, 10, 100, 149);
        QTest::newRow("bottom below minimum") << QPoint(50, 99) << QPoint(0, -300) << QRect(60, 60, 100, 25);
        QTest::newRow("bottom right corner") << QPoint(99, 99) << QPoint(10, 20) << QRect(60, 60, 110, 120);
        QTest::newRow("top right corner") << QPoint(99, 1) << QPoint(10, -20) << QRect(60, 40, 110, 120);
        QTest::newRow("bottom left corner") << QPoint(1, 99) << QPoint(-10, 20) << QRect(50, 60, 110, 120);
    }
    void framelessDrag()
    {
        QFETCH(QPoint, start);
        QFETCH(QPoint, delta);
        QFETCH(QRect, expected);
        std::unique_ptr<QWidget> window(frameWindow({400, 400}));
        auto* rect = new CFramelessWidget(QRect(10, 10, 300, 300), window.get(), false);
        // Away from the corner of the bounds, so that the left and top edges have 50 pixels to
        // grow before they are stopped.
        rect->move(60, 60);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The press geometry is taken at the press.
        moveTo(rect, start);
        press(rect, Qt::LeftButton, start);
        // The target is worked out while the widget is still at (60, 60), so it lies exactly delta
        // away from the press, also where it falls outside the window.
        moveTo(rect, start + delta);
        QTRY_COMPARE(rect->geometry(), expected);
        release(rect, Qt::LeftButton, start + delta);
        // The release resets the remembered shape, but not the edge; framelessPressRules() shows
        // what follows from that.
        QCOMPARE(rect->hoverShape(), Qt::ArrowCursor);
    }

    void framelessPressRules()
    {
        std::unique_ptr<QWidget> window(frameWindow({400, 400}));
        auto* rect = new CFramelessWidget(QRect(10, 10, 300, 300), window.get(), false);
        rect->move(60, 60);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A right-button press changes nothing; moving keeps updating the cursor.
        moveTo(rect, QPoint(50, 50));
        press(rect, Qt::RightButton, QPoint(50, 50));
        moveTo(rect, QPoint(98, 50));
        // With the right button held the widget still treats a move as a hover, so the shape of
        // the right edge appears while the geometry stays.
        QTRY_COMPARE(rect->hoverShape(), Qt::SizeHorCursor);
        QCOMPARE(rect->geometry(), QRect(60, 60, 100, 100));
        release(rect, Qt::RightButton, QPoint(98, 50));
        // After a release the remembered shape is the arrow: a new drag
        // without a hover resizes by the last hover's edge...
        press(rect, Qt::LeftButton, QPoint(98, 50));
        moveTo(rect, QPoint(108, 50));
        // Ten pixels to the right on a width of 100 give 110, which is also the width the last
        // check of this test expects.
        QTRY_COMPARE(rect->width(), 110);
        release(rect, Qt::LeftButton, QPoint(108, 50));
        // ...and does nothing when that hover was in the move zone.
        moveTo(rect, QPoint(50, 50));
        press(rect, Qt::LeftButton, QPoint(50, 50));
        // This press and release put the shape back to the arrow without a new hover, which is the
        // state the next press needs.
        release(rect, Qt::LeftButton, QPoint(50, 50));
        press(rect, Qt::LeftButton, QPoint(50, 50));
        moveTo(rect, QPoint(70, 70));
        // There is no event to wait for when nothing should happen, so the moves get a fixed time
        // to take effect before the geometry is checked.
        QTest::qWait(50);
        QCOMPARE(rect->geometry(), QRect(60, 60, 110, 100));
        release(rect, Qt::LeftButton, QPoint(70, 70));
    }

    // ------------------------------------------- tool button, row, icons

    void linkedToolButton()
    {
        std::unique_ptr<QWidget> window(frameWindow({300, 200}));
        auto* layout = new QVBoxLayout(window.get());
        auto* button = new CMyToolButton("Devices", window.get());
        // Style sheets can select the button by this object name, so a change of it would silently
        // lose the look.
        QCOMPARE(button->objectName(), QString("DeviceTreeTitleButton"));
        auto* a = new QLabel("a", window.get());
        auto* b = new QLabel("b", window.get());
        layout->addWidget(button);
        layout->addWidget(a);
        layout->addWidget(b);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        button->setCheckable(true);
        // Without a linked widget only the button changes.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
        QVERIFY(a->isVisible() && b->isVisible());
        // Unchecked before the link is made, so that the next setChecked(true) is a real change of
        // state.
        button->setChecked(false);
        button->setLinkedWidget(a);
        button->setChecked(true);
        QVERIFY(a->isVisible());
        // The link follows the checked state, whether it is changed by code, as here, or by a
        // click, as below.
        button->setChecked(false);
        QVERIFY(!a->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(a->isVisible());
        // Replaced: clicks change only the new one.
        button->setLinkedWidget(b);
        // The button is checked from the click before, so this click unchecks it: b is hidden, and
        // a, no longer linked, keeps the state it had.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!b->isVisible());
        QVERIFY(a->isVisible());
    }

    void rowOperationWidget()
    {
        CItemOperationWidget row;
        QCOMPARE(row.objectName(), QString("ItemOperationWidget"));
        row.addWidget(nullptr, 5);
        // A null widget is ignored together with its value: the row still answers 0 and not 5.
        QCOMPARE(row.value(), 0);
        QCOMPARE(row.findChildren<QToolButton*>().size(), 0);
        auto* edit = new QToolButton;
        row.addWidget(edit, -1);
        // The row becomes the parent of the button and so deletes it; the caller must not.
        QCOMPARE(edit->parentWidget(), &row);
        QCOMPARE(row.value(), -1);
    }

    void resourceIconOrder()
    {
        // Draws the icon at 8 x 8 and reads a pixel near its middle, so the colour tells which
        // picture was loaded.
        auto colourOf = [](const QIcon& icon) { return icon.pixmap(8, 8).toImage().pixelColor(4, 4); };
        QCOMPARE(colourOf(loadResourceIcon("both.xpm")), QColor(255, 0, 0));
        QCOMPARE(colourOf(loadResourceIcon("winonly.xpm")), QColor(0, 0, 255));
        // An unknown name gives a null icon, which callers can test for, and no error.
        QVERIFY(loadResourceIcon("none.png").isNull());
    }
};

int main(int argc, char** argv)
{
    // Declared before the application, so that it is destroyed after it: the X server has to
    // outlive the connection and all the windows.
    XvfbServer xvfb;
    if (!xvfb.running()) {
        std::fprintf(stderr, "the widget tests need /usr/bin/Xvfb\n");
        // Fails the run instead of skipping it, so a machine without the server is not mistaken
        // for a pass.
        return 1;
    }
    // QApplication picks its platform plugin in the constructor, so the variable has to be set
    // before it. That order, with the server first, is why main() is written out here.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    WidgetsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_widgets.moc"
