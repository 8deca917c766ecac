// The controls of the kit as the operator sees them, in the skin the
// program loads (KESSA_TEST_THEME, one run per delivered skin): each
// indicator, pad, header and logo is grabbed from the X server and must
// carry pixels that stand out from the background it lies on.
#include "DevicesTestSupport.h"
#include "CDeviceManagerWidget.h"
#include "CLoadingTableView.h"
#include "CLoginDlg.h"
#include "CMainIni.h"
#include "CMainTabBar.h"
#include "CModelManager.h"
#include "CPTZButtons.h"
#include "CSearchDeviceThread.h"
#include "CCommandButton.h"
#include "CColorControlWidget.h"
#include "CWaitingWidget.h"
#include "CWizardDlg.h"
#include "Skin.h"
#include "store/CIniStore.h"
#include "ui_DeviceManagerWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>

using namespace devices_test;

namespace {

// Relative luminance from 0 for black to 1 for white. Each channel is first turned from its sRGB
// value into linear light, then weighted, green counting most. Mid grey (128, 128, 128) gives
// about 0.216, not 0.5.
double luminance(QRgb c)
{
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

// The contrast ratio of two colours (1 for equal, 21 for black on white).
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger value first makes the order of the arguments irrelevant, and the added
    // 0.05 keeps black from dividing by zero. Grey 128 on white gives 1.05 / 0.266, about 3.9.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Counts and picks the winner in one pass. A tie goes to the colour that reached the count first:
// for A, B, B, A the answer is B. An empty list gives 0, which matches no opaque pixel.
QRgb mostCommon(const QList<QRgb>& pixels)
{
    QHash<QRgb, int> count;
    QRgb best = 0;
    int bestCount = -1;
    for (QRgb p : pixels) {
        const int n = ++count[p];
        if (n > bestCount) {
            bestCount = n;
            best = p;
        }
    }
    return best;
}

// What the X server shows of the screen rectangle.
QImage screenArea(const QRect& global)
{
    // Window 0 stands for the whole screen, so the grab holds what is really displayed there,
    // including the form behind a control. RGB32 gives each pixel the same opaque alpha, so equal
    // colours also compare equal as QRgb values and share one count.
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, global.x(), global.y(), global.width(), global.height()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The result of one look. The background is the reference colour the area was measured against,
// whether it came from the surrounding band or from the area itself; the two counts cover the area
// alone, never the band.
struct Seen
{
    QRgb background = 0;
    int standingOut = 0;  // pixels of the area with the asked contrast to the background
    int pixels = 0;
};

// What legible text and marks need against their background; a disabled
// control is drawn dimmer, yet still there.
const double kLegible = 3.0;
// Both limits are contrast ratios, so what they demand depends on the background. On a white form
// a pixel needs a luminance of at most 0.30 to reach 3.0 (1.05 / 3 - 0.05), but at most 0.65 to
// reach 1.5.
const double kDimmed = 1.5;

// The area (widget coordinates) against its surroundings (a band of three
// pixels around it), or against its own most common colour.
Seen look(QWidget* widget, const QRect& area, bool againstSurroundings, const QString& shot,
          double least = kLegible)
{
    // The repaint draws the window at once, and the pause lets the drawing arrive at the X server.
    // A grab without them could show the state before the last change.
    widget->window()->repaint();
    settle(150);
    const QRect global(widget->mapToGlobal(area.topLeft()), area.size());
    const QRect outer = global.adjusted(-3, -3, 3, 3);
    const QImage image = screenArea(outer);
    // A wider shot is saved for a person to look at and takes no part in the count. It is written
    // before the caller judges the result, so a failing check leaves its picture too. The theme in
    // the name keeps the runs of different skins apart.
    screenArea(outer.adjusted(-20, -20, 20, 20)).save(QStringLiteral(KESSA_TEST_OUTPUT "/kit/%1_%2.png")
                                                         .arg(CMainIni::getTheme(), shot));
    // The grabbed image starts three pixels left of and above the area, hence the offset of 3. An
    // area of 16 by 16 gives an image of 22 by 22: 256 pixels inside and 228 in the ring. This
    // relies on one image pixel per widget pixel.
    const QRect inner(3, 3, area.width(), area.height());
    QList<QRgb> ring, inside;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            (inner.contains(x, y) ? inside : ring) << image.pixel(x, y);
    Seen s;
    // The ring suits a control lying on a form, where a frame in the form's own colour must count
    // as invisible. The inside suits text or a mark in a cell, where most pixels are the cell's
    // fill. Background pixels have a ratio of 1 to themselves and so never reach either limit.
    s.background = mostCommon(againstSurroundings ? ring : inside);
    s.pixels = inside.size();
    for (QRgb p : inside)
        if (contrast(p, s.background) >= least)
            ++s.standingOut;
    return s;
}

// Asks the style where it draws the indicator, as the button's rectangle also covers its text. The
// option carries the button's size and state, and passing the button lets a style sheet's
// indicator rules apply. The answer is in button coordinates, as look() expects.
QRect indicatorOf(QAbstractButton* b)
{
    QStyleOptionButton option;
    option.initFrom(b);
    const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
    return b->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option,
                                      b);
}

// Clicks the button and waits up to 20 seconds for the search to end. Returns true for exactly one
// end signal; a timeout and a doubled signal both give false.
bool runSearch(QAbstractButton* button)
{
    CSearchDeviceThread* t = CDeviceManagerWidget::searchThread();
    int done = 0;
    // The connection lives as long as this object, so a late signal can't touch the counter after
    // the function has returned. It is made before the click so that even a very quick search is
    // noticed.
    QObject context;
    QObject::connect(t, &CSearchDeviceThread::searchEnded, &context, [&done] { ++done; }, Qt::QueuedConnection);
    QTest::mouseClick(button, Qt::LeftButton);
    QDeadlineTimer deadline(20000);
    while (done == 0 && !deadline.hasExpired())
        QTest::qWait(10);
    return done == 1;
}

} // namespace

// Qt Test runs the slots in the order they are declared, each fed by the rows of its _data slot
// where there is one. The client, its models and the simulated devices live through the whole run,
// so tests that simulate a device use an address of their own.
class KitPaint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The skin is chosen in the application file before the program loads it.
        const QString theme = qEnvironmentVariable("KESSA_TEST_THEME", QStringLiteral("default"));
        // The order matters: the folder is set before the path of the configuration file is asked
        // for, and the theme is written there before the client starts and loads its skin.
        CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
        kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{QStringLiteral("GUI/theme"), theme}});
        QVERIFY(startClient());
        applyApplicationFont();
        // Makes sure the wanted skin is the one in use; otherwise the run would judge another skin
        // under this one's name. A failure in this slot keeps the tests from running.
        QCOMPARE(CMainIni::getTheme(), theme);
        QDir().mkpath(QStringLiteral(KESSA_TEST_OUTPUT "/kit"));
    }
    void cleanupTestCase() { stopClient(); }

    // Check boxes and radio indicators of the forms, ticked and not, enabled
    // and not: the indicator's frame stands out from the form behind it.
    void formIndicators_data()
    {
        // Each row picks a form, a control by its object name and the state to put it in. The
        // enabled flag also decides which contrast limit applies. The row's title becomes part of
        // the screenshot's name, so titles must stay distinct.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("login remember, unticked") << "login" << "CommonCheckButton" << false << true;
        QTest::newRow("login remember, ticked") << "login" << "CommonCheckButton" << true << true;
        QTest::newRow("wizard don't show, unticked") << "wizard" << "checkBoxDontShow" << false << true;
        QTest::newRow("wizard manual radio, unticked") << "wizard" << "radioButtonManualAdd" << false << true;
        QTest::newRow("wizard auto radio, ticked") << "wizard" << "radioButtonAutoAdd" << true << true;
        QTest::newRow("wizard manual radio, disabled") << "wizard" << "radioButtonManualAdd" << false << false;
        QTest::newRow("manager show added, unticked") << "manager" << "checkBoxShowAddedDevices" << false << true;
        QTest::newRow("manager show added, disabled") << "manager" << "checkBoxShowAddedDevices" << false << false;
    }
    void formIndicators()
    {
        QFETCH(QString, form);
        QFETCH(QString, control);
        QFETCH(bool, ticked);
        QFETCH(bool, enabled);
        std::unique_ptr<QWidget> window;
        // Any form name other than "login" and "wizard" ends up as the device manager, so a new
        // form needs a branch of its own here.
        if (form == "login")
            window = std::make_unique<CLoginDlg>();
        else if (form == "wizard")
            window = std::make_unique<CWizardDlg>(nullptr);
        else
            window = std::make_unique<CDeviceManagerWidget>();
        auto* button = window->findChild<QAbstractButton*>(control);
        QVERIFY(button);
        // The state is set before the window is shown, so the control first appears in the state
        // under test.
        button->setChecked(ticked);
        button->setEnabled(enabled);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QRect indicator = indicatorOf(button);
        QVERIFY(!indicator.isEmpty());
        // Runs of characters other than letters, digits and underscores become one underscore,
        // which makes the title usable as a file name: "login remember, unticked" turns into
        // "login_remember_unticked".
        const Seen s = look(button, indicator, true,
                            QString(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_"),
                            enabled ? kLegible : kDimmed);
        // Twelve pixels are far fewer than a whole frame has: a one-pixel frame of 13 by 13 has
        // 48. A frame with soft or rounded edges can pass, while one that melts into the form
        // can't.
        QVERIFY2(s.standingOut >= 12, qPrintable(QStringLiteral("%1 of %2 pixels stand out from %3")
                                                     .arg(s.standingOut)
                                                     .arg(s.pixels)
                                                     .arg(QColor(s.background).name())));
    }

    // The device manager's tables: the check box of a found device's row and
    // the header texts, read off the page after a real LAN search.
    void managerTable()
    {
        // The device must be up before the search below starts, as the row it yields is what the
        // test looks at.
        QVERIFY(simulate("Kit paint", "127.0.9.1", 1, 0, 2) > 0);
        CDeviceManagerWidget page;
        page.resize(1200, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        Ui::DeviceManagerWidget* ui = page.form();
        QVERIFY(runSearch(ui->ReSearchBtn));
        QStandardItemModel* lan = CModelManager::Instance()->getModel(ModelLanSearch);
        QVERIFY(lan->rowCount() > 0);
        CLoadingTableView* table = ui->searchedDevices;
        const QModelIndex first = table->model()->index(0, 0);
        // The view lays out its rows some time after the model has changed, so the rectangle is
        // polled until it is valid.
        QTRY_VERIFY(table->visualRect(first).isValid());
        // visualRect() answers in viewport coordinates, while look() maps from the table's.
        // Without the shift the grab would be off by the height of the header.
        const QRect cell = table->visualRect(first).translated(table->viewport()->pos());
        // The cell is measured against its own fill, as the band around it would take in grid
        // lines and neighbouring cells.
        const Seen box = look(table, cell, false, QStringLiteral("lan_row_checkbox"));
        QVERIFY2(box.standingOut >= 12, qPrintable(QStringLiteral("row check box: %1 pixels stand out from %2")
                                                       .arg(box.standingOut)
                                                       .arg(QColor(box.background).name())));
        QHeaderView* header = table->horizontalHeader();
        for (int column : {1, 2}) {
            // The section is shrunk by two pixels on each side in the call below, so that
            // separator lines don't count as text. A section of 100 by 30 is judged on its inner
            // 96 by 26.
            const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                                header->height());
            const Seen text = look(header, section.adjusted(2, 2, -2, -2), false, QStringLiteral("lan_header_%1").arg(column));
            QVERIFY2(text.standingOut >= 20,
                     qPrintable(QStringLiteral("header %1 \"%2\": %3 text pixels stand out from %4")
                                    .arg(column)
                                    .arg(lan->headerData(column, Qt::Horizontal).toString())
                                    .arg(text.standingOut)
                                    .arg(QColor(text.background).name())));
        }
    }

    // A device named in Chinese: the added-device table draws its glyphs,
    // none of them the font's empty box.
    void cjkNameDrawn()
    {
        const QString name = QStringLiteral("\u524d\u95e8\u6444\u50cf\u673a");  // "front door camera"
        QVERIFY(simulate("CJK name", "127.0.9.2", 1, 0, 2) > 0);
        const int id = addByAddress(name, QStringLiteral("127.0.9.2"));
        QVERIFY2(id > 0, qPrintable(QString::number(id)));
        CDeviceManagerWidget page;
        page.resize(1200, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        CLoadingTableView* table = page.form()->ExistingDevices;
        QModelIndex shown;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The macro evaluates this lambda again until the name turns up, since the row may
                // arrive after the page is shown. The first column holding the name ends the
                // search, and a found index is kept on later evaluations.
                for (int c = 0; c < table->model()->columnCount() && !shown.isValid(); ++c)
                    for (int r = 0; r < table->model()->rowCount(); ++r)
                        if (table->model()->index(r, c).data().toString() == name)
                            shown = table->model()->index(r, c);
                return shown.isValid();
            }(),
            10000);
        // A row outside the visible part would have a rectangle that can't be grabbed, so it is
        // brought into view first.
        table->scrollTo(shown);
        // A font supplied by the model takes precedence over the table's, as it does when the
        // standard delegate draws the cell. Testing another font could find glyphs the page lacks.
        const QFont font = shown.data(Qt::FontRole).isValid() ? shown.data(Qt::FontRole).value<QFont>() : table->font();
        // Lays the name out off screen to learn which glyphs the text engine picks, fallback fonts
        // included. Pixels alone wouldn't tell, because an empty box stands out from the
        // background as well as a character does.
        QTextLayout layout(name, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns())
            for (quint32 glyph : run.glyphIndexes()) {
                // Glyph index 0 is the font's entry for a missing character, the empty box.
                QVERIFY2(glyph != 0, qPrintable(QStringLiteral("no glyph in %1").arg(run.rawFont().familyName())));
                ++glyphs;
            }
        // Expects one glyph for each of the five characters. It also catches a layout that gave no
        // glyph runs, in which case the loop above would have checked nothing.
        QCOMPARE(glyphs, name.size());
        const QRect cell = table->visualRect(shown).translated(table->viewport()->pos());
        const Seen s = look(table, cell, false, QStringLiteral("cjk_name"));
        QVERIFY2(s.standingOut >= 60, qPrintable(QStringLiteral("%1 pixels of the name stand out").arg(s.standingOut)));
    }

    // Texts the operator reads whole: each label's text fits the rectangle
    // it is shown in (a wrapped one in its height, a single line in its width).
    void textFits_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("label");
        QTest::newRow("count-down text") << "countdown" << "labelContent";
        // These names serve both as row titles and as the object names the labels are looked up
        // by, so they must match the names set in the widget.
        for (const char* name : {"m_brightness", "m_hue", "m_contrast", "m_saturation"})
            QTest::newRow(name) << "colour" << name;
        QTest::newRow("manager Add Group") << "manager" << "AddGroupBtn";
        QTest::newRow("manager Manual Add") << "manager" << "AddManualBtn";
    }
    void textFits()
    {
        QFETCH(QString, window);
        QFETCH(QString, label);
        std::unique_ptr<QWidget> top;
        if (window == "countdown") {
            // The wizard itself stays hidden and only its waiting widget is shown. The pointer
            // still holds the wizard, so it is destroyed at the end and the label is searched for
            // from there.
            auto* wizard = new CWizardDlg(nullptr);
            top.reset(wizard);
            wizard->waitingWidget()->show();
            QVERIFY(QTest::qWaitForWindowExposed(wizard->waitingWidget()));
        } else {
            if (window == "manager") {
                top = std::make_unique<CDeviceManagerWidget>();
                top->resize(1115, 578);
            } else {
                top = std::make_unique<CColorControlWidget>(nullptr);
            }
            top->show();
            QVERIFY(QTest::qWaitForWindowExposed(top.get()));
        }
        QPushButton* button = nullptr;
        if (auto* manager = qobject_cast<CDeviceManagerWidget*>(top.get()))   // its buttons are renamed for the skin
            button = label == "AddGroupBtn" ? manager->form()->AddGroupBtn : manager->form()->AddManualBtn;
        if (button) {
            // A push button draws its text inside its border and padding.
            QVERIFY(button->isVisible());
            settle(50);
            // The style works out the space left for the text once border and padding are taken
            // off. With ten pixels taken on each side, a button 90 wide has room for 70, and a
            // text of 75 fails although it is narrower than the button.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            screenshot(button, QStringLiteral("text_%1_%2").arg(CMainIni::getTheme(), label));
            const int needed = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(needed <= room.width(), qPrintable(QStringLiteral("\"%1\" needs %2 px, drawn in %3 of the button's %4")
                                                            .arg(button->text())
                                                            .arg(needed)
                                                            .arg(room.width())
                                                            .arg(button->width())));
            return;
        }
        auto* shown = top->findChild<QLabel*>(label);
        // A label that exists but isn't visible would make the fit meaningless, so both are
        // required.
        QVERIFY(shown && shown->isVisible());
        settle(50);
        screenshot(shown, QStringLiteral("text_%1_%2").arg(CMainIni::getTheme(), label));
        // The helper returns a description of what doesn't fit, which becomes the failure message;
        // an empty one means the text fits.
        const QString fault = kessa_test::labelTextFault(shown);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The added-device table at the default size and maximised on a wide
    // screen: a long name is shown whole once there is room, and the row
    // buttons' column keeps to their width.
    void managerNamesWhenWide_data()
    {
        // At the default size the name may be cut short, so that row checks just the minimum width
        // of the name column; the maximised row also checks the whole name and the last column.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("wholeName");
        QTest::newRow("default size") << QSize(1115, 578) << false;
        QTest::newRow("maximised") << QSize(1900, 1000) << true;
    }
    void managerNamesWhenWide()
    {
        QFETCH(QSize, size);
        QFETCH(bool, wholeName);
        const QString name = QStringLiteral("Entrance recorder north gate");
        // The slot runs once per row while the simulator and the client keep their devices. The
        // first row adds the device and the second finds it, which avoids adding the same address
        // twice.
        if (simulatorId("127.0.9.3") <= 0) {
            QVERIFY(simulate("Long name", "127.0.9.3", 1, 0, 2) > 0);
            QVERIFY(addByAddress(name, QStringLiteral("127.0.9.3")) > 0);
        }
        CDeviceManagerWidget page;
        page.resize(size);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        CLoadingTableView* table = page.form()->ExistingDevices;
        QHeaderView* header = table->horizontalHeader();
        QTRY_VERIFY(table->model()->rowCount() > 0);
        settle(100);
        screenshot(&page, QStringLiteral("manager_%1_%2").arg(CMainIni::getTheme(), QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY2(header->sectionSize(1) >= 95, qPrintable(QString::number(header->sectionSize(1))));
        // The width is measured in the table's own font, with 12 pixels on top of the bare text.
        // The column has to hold both for the name to appear uncut.
        const int needed = table->fontMetrics().horizontalAdvance(name) + 12;
        if (wholeName) {
            QVERIFY2(header->sectionSize(1) >= needed,
                     qPrintable(QStringLiteral("name column %1 px, the name needs %2").arg(header->sectionSize(1)).arg(needed)));
            // The row buttons sit in the last column, which may take at most a quarter of the
            // table: with a table 1880 wide that is 470. This keeps the extra width from going to
            // the buttons instead of the names.
            const int operation = header->sectionSize(header->count() - 1);
            QVERIFY2(operation <= table->width() / 4,
                     qPrintable(QStringLiteral("operation column %1 of %2 px").arg(operation).arg(table->width())));
        }
    }

    // The PTZ pad: each direction's sector and the centre show the pad.
    void ptzPad_data()
    {
        // The points are in pad coordinates around the centre at (46, 46). "Up" and "right" lie 34
        // pixels from it, and "down-left" lies 24 left and 24 down, about 34 as well. The code -1
        // marks the centre, for which no command is compared.
        QTest::addColumn<int>("code");
        QTest::addColumn<QPoint>("inside");
        QTest::newRow("up") << 0 << QPoint(46, 12);
        QTest::newRow("right") << 3 << QPoint(80, 46);
        QTest::newRow("down-left") << 5 << QPoint(22, 70);
        QTest::newRow("centre") << -1 << QPoint(46, 46);
    }
    void ptzPad()
    {
        QFETCH(int, code);
        QFETCH(QPoint, inside);
        QWidget holder;
        // The layout's margins leave a strip of the holder around the pad, which gives look() a
        // background to compare with.
        auto* layout = new QVBoxLayout(&holder);
        auto* pad = new CPTZButtons(&holder);
        layout->addWidget(pad);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        CCommandButton* button = pad->buttonAt(inside);
        QVERIFY(button);
        // Checks both ways: the centre's point must hit the centre button, and a direction's point
        // must not.
        QCOMPARE(button == pad->centre(), code < 0);
        if (code >= 0)
            QCOMPARE(button->command(), code);
        // The sector's part of the pad, against the form around the pad.
        const QRect part = button->mask().boundingRect().intersected(pad->rect());
        // The centre never moves the camera: drawn, but dimmed.
        const Seen s = look(pad, part, true, QStringLiteral("ptz_%1").arg(QTest::currentDataTag()),
                            button->isEnabled() ? kLegible : kDimmed);
        // The limit used above follows the button's own enabled state, so a direction that was
        // disabled by mistake would be judged by the milder ratio.
        QVERIFY2(s.standingOut >= 20, qPrintable(QStringLiteral("%1 of %2 pixels stand out from %3")
                                                     .arg(s.standingOut)
                                                     .arg(s.pixels)
                                                     .arg(QColor(s.background).name())));
    }

    // The logo strips of the login dialog and the main tab bar.
    void logos_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("login dialog") << "login";
        QTest::newRow("main tab bar") << "tabbar";
    }
    void logos()
    {
        QFETCH(QString, where);
        std::unique_ptr<QWidget> window;
        QWidget* logo = nullptr;
        if (where == "login") {
            window = std::make_unique<CLoginDlg>();
            logo = window->findChild<QWidget*>(QStringLiteral("LoginLogo"));
        } else {
            window = std::make_unique<QWidget>();
            // The bar is tested without the real main window. The plain widget takes on that
            // object name so that style rules selecting by it can apply here.
            window->setObjectName(QStringLiteral("MainWindow"));
            auto* bar = new CMainTabBar(window.get());
            window->resize(1000, 120);
            // No layout manages the bar, so it is placed by hand. It leaves 50 pixels of the
            // window free below it.
            bar->setGeometry(0, 0, 1000, 70);
            logo = bar->findChild<QFrame*>(QStringLiteral("MainLogo"));
        }
        QVERIFY(logo);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A logo that is hidden or squeezed to a sliver is reported here, before its pixels are
        // counted.
        QVERIFY(logo->isVisible() && logo->width() > 50);
        const Seen s = look(logo, logo->rect(), true, QStringLiteral("logo_%1").arg(where));
        // The name's letters and the lens, not a shape in the background's colours.
        QVERIFY2(s.standingOut >= 150, qPrintable(QStringLiteral("%1 of %2 pixels stand out from %3")
                                                      .arg(s.standingOut)
                                                      .arg(s.pixels)
                                                      .arg(QColor(s.background).name())));
    }
};

// The generated moc code is included below because the class with Q_OBJECT is defined in this
// source rather than in a header.
DEVICES_TEST_MAIN(KitPaint)
#include "test_kit_paint.moc"
