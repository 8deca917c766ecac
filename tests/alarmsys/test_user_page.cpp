// The user manager page over the real core's account store: the cards,
// adding operators under free names up to five cards, editing name and
// password with their refusals, the rights dialog, removal, the name
// filter and the password edits that give nothing away.
#include "AlarmsysTestSupport.h"

#include "CGlobalLogic.h"
#include "CUserAuthorityWidget.h"
#include "CUserInfoWidget.h"
#include "CUserListWidget.h"
#include "CUserManageWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>

using namespace alarmsys_test;

namespace {

// The stored record of an account, by walking the store.
bool stored(const QString& name, Kessa_UserInfo* out)
{
    // Records are read into a local, so the caller's record stays as it was when the name is not
    // found.
    Kessa_UserInfo u;
    // A result of 1 means that a record was delivered; anything else ends the walk. Each call
    // starts again at the first user, so leaving early on a match does not disturb the next
    // lookup.
    for (int more = Kessa_Client_GetFirstUser(&u); more == 1; more = Kessa_Client_GetNextUser(&u)) {
        // Names are stored as bytes in the local 8-bit encoding and are converted before the
        // comparison.
        if (QString::fromLocal8Bit(u.Name) == name) {
            *out = u;
            return true;
        }
    }
    return false;
}

// Keeps the order of the cards, so the comparisons also check where a new card is placed.
QStringList cardNames(CUserListWidget* list)
{
    QStringList out;
    for (CUserInfoWidget* c : list->cards())
        out << c->userName();
    return out;
}

// Runs fn on the rights dialog once it is up; a dialog still open after it is closed.
void onDialog(std::function<void(CUserAuthorityWidget*)> fn)
{
    // Call this before the click that opens the dialog. That click does not return until the
    // dialog closes, so fn has to run from a timer served by the dialog's own event loop.
    QTimer::singleShot(0, qApp, [fn] {
        // Waits, because the timer may fire before the dialog is the active modal widget. If it
        // does not appear in time the lambda ends here without calling fn.
        QTRY_VERIFY(qobject_cast<CUserAuthorityWidget*>(QApplication::activeModalWidget()));
        auto* d = qobject_cast<CUserAuthorityWidget*>(QApplication::activeModalWidget());
        fn(d);
        // Without this, a check that failed inside fn would leave the dialog open and the opening
        // click would not come back.
        if (d->isVisible())
            d->reject();
    });
}

// Aims ten pixels in from the left edge of the first column, at the check mark, halfway down the
// row. The click goes to the viewport, which receives the mouse events of an item view and whose
// coordinates visualRect() uses.
void clickCheck(QTableView* t, int row)
{
    const QRect r = t->visualRect(t->model()->index(row, 0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
}

} // namespace

// The tests run in the order of the slots and pass accounts on. addUpToFiveAndRemove() leaves
// operator and operator2, nameFilter() and editRefusals() give operator2 back unchanged, and
// editSaves() turns it into Bob, whose password passwordEditsGiveNothingAway() then needs. The
// rights tests and the final login work on operator and admin.
class UserPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void adminCardOnly();
    void addUpToFiveAndRemove();
    void nameFilter_data();
    void nameFilter();
    void editRefusals();
    void editSaves();
    void rightsDialog();
    void adminRightsReadOnly();
    void passwordEditsGiveNothingAway();
    void newOperatorLogsInOnlyWithPassword();

private:
    CUserInfoWidget* card(const QString& name) const;
    void show();

    CUserManageWidget* m_page = nullptr;
    // Taken from the page and not deleted separately.
    CUserListWidget* m_list = nullptr;
};

void UserPage::initTestCase()
{
    QVERIFY(startClient());
    m_page = new CUserManageWidget(nullptr);
    m_page->resize(1300, 400);
    m_list = m_page->userList();
}

// The page goes first, while the client and its account store are still running.
void UserPage::cleanupTestCase()
{
    delete m_page;
    stopClient();
}

// On a page that is already visible show() does nothing, so a test that leaves a card in edit mode
// passes that state on. This is why the tests end their edits with Cancel or a completed save.
void UserPage::show()
{
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
}

// Searches by the name the card has now and gives null if there is none. After a rename a pointer
// fetched earlier still works, but a new search needs the new name.
CUserInfoWidget* UserPage::card(const QString& name) const
{
    for (CUserInfoWidget* c : m_list->cards())
        if (c->userName() == name)
            return c;
    return nullptr;
}

// Starts from a store with the administrator alone, so it has to run before the tests that add
// accounts. That card offers no removal, and its OK button and confirmation edit stay hidden until
// editing begins.
void UserPage::adminCardOnly()
{
    show();
    QCOMPARE(cardNames(m_list), QStringList{QStringLiteral("admin")});
    CUserInfoWidget* admin = card(QStringLiteral("admin"));
    QVERIFY(!admin->removeButton()->isVisible());
    QVERIFY(admin->loggedInMark()->isVisible());
    QVERIFY(admin->editButton()->isVisible() && admin->editButton()->isEnabled());
    QVERIFY(!admin->okButton()->isVisible() && !admin->confirmEdit()->isVisible());
    QVERIFY(!admin->nameEdit()->isEnabled());
    QVERIFY(m_list->addButton()->isVisible());
    screenshot(m_page, QStringLiteral("users_admin_only"));
}

void UserPage::addUpToFiveAndRemove()
{
    show();
    // Four new cards and the administrator make five, which is the limit: the add button then
    // disappears.
    for (int i = 0; i < 4; ++i)
        click(m_list->addButton());
    QCOMPARE(cardNames(m_list), QStringList({QStringLiteral("admin"), QStringLiteral("operator"),
                                             QStringLiteral("operator2"), QStringLiteral("operator3"),
                                             QStringLiteral("operator4")}));
    QVERIFY(!m_list->addButton()->isVisible());
    CUserInfoWidget* op = card(QStringLiteral("operator"));
    QVERIFY(op->removeButton()->isVisible());
    QVERIFY(!op->loggedInMark()->isVisible());
    Kessa_UserInfo u;
    QVERIFY(stored(QStringLiteral("operator"), &u));
    // 1023 is 1 + 2 + 4 and so on up to 512, one bit for each of the ten rights, so a new operator
    // starts with all ten.
    QCOMPARE(u.Right, 1023);
    QCOMPARE(u.Type, 1);
    // A new account has no password yet. The last test shows that it cannot log in like that.
    QCOMPARE(QByteArray(u.Password), QByteArray());
    screenshot(m_page, QStringLiteral("users_five_cards"));

    // Removing one brings the add button back; the freed name is taken next.
    click(card(QStringLiteral("operator3"))->removeButton());
    QVERIFY(!stored(QStringLiteral("operator3"), &u));
    QCOMPARE(m_list->cardCount(), 4);
    QVERIFY(m_list->addButton()->isVisible());
    // operator, operator2 and operator4 are taken, so the first free name is operator3. The new
    // card still goes to the end and not between its neighbours.
    click(m_list->addButton());
    QCOMPARE(cardNames(m_list).last(), QStringLiteral("operator3"));
    QVERIFY(!m_list->addButton()->isVisible());
    // Leaves two operators for the tests that follow.
    click(card(QStringLiteral("operator4"))->removeButton());
    click(card(QStringLiteral("operator3"))->removeButton());
    QCOMPARE(cardNames(m_list), QStringList({QStringLiteral("admin"), QStringLiteral("operator"),
                                             QStringLiteral("operator2")}));
}

// The ampersand has a message of its own because it is refused only as the first character. The
// other characters share one message and get a row each, named after the character.
void UserPage::nameFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString chars = QStringLiteral("User name can not contain <>.[ ] %\"\\ /|:*'?");
    QTest::newRow("ampersand first") << "&" << "user name an not begin with &";
    const char* forbidden[] = {"<", ">", ".", "[", "]", "%", "\"", "\\", "/", "|", ":", "*", "'", "?"};
    for (const char* c : forbidden)
        QTest::newRow(c) << QString::fromLatin1(c) << chars;
}

void UserPage::nameFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    show();
    CUserInfoWidget* c = card(QStringLiteral("operator2"));
    click(c->editButton());
    QVERIFY(c->isEditMode());
    c->nameEdit()->setFocus();
    // The cursor must stand at the start for the ampersand, as it would be accepted elsewhere. The
    // other characters are typed at the end of the name.
    if (typed.trimmed().startsWith(QLatin1Char('&')))
        c->nameEdit()->home(false);
    else
        c->nameEdit()->end(false);
    clearToast();
    QTest::keyClicks(c->nameEdit(), typed);
    // The refused key leaves the name as it was, and the message gives the reason while the user
    // is still typing.
    QCOMPARE(c->nameEdit()->text(), QStringLiteral("operator2"));
    QCOMPARE(toast(), message);
    // An allowed character stays.
    c->nameEdit()->end(false);
    // The ampersand refused at the start is accepted here, so the rule depends on the position and
    // not on the character.
    QTest::keyClicks(c->nameEdit(), QStringLiteral("&b"));
    QCOMPARE(c->nameEdit()->text(), QStringLiteral("operator2&b"));
    // Cancel puts the old name back, so each row begins with operator2.
    click(c->cancelButton());
    QCOMPARE(c->nameEdit()->text(), QStringLiteral("operator2"));
    QVERIFY(!c->isEditMode());
}

// Each refusal leaves the card in edit mode, and the fields are then set so that the next click
// meets the next rule. Nothing may reach the store on the way, which is checked at the end.
void UserPage::editRefusals()
{
    show();
    CUserInfoWidget* c = card(QStringLiteral("operator2"));
    click(c->editButton());
    // Both empty: OK is on, but an empty password is refused.
    QVERIFY(c->okButton()->isEnabled() && c->agreementMark()->isVisible());
    clearToast();
    click(c->okButton());
    QCOMPARE(toast(), QStringLiteral("Input password please!"));
    QVERIFY(c->isEditMode());
    // Differing passwords: OK off; the save itself refuses them too.
    typeInto(c->passwordEdit(), QStringLiteral("pw1"));
    // Only the first edit is filled, and that already counts as a difference from the empty second
    // one.
    QVERIFY(!c->okButton()->isEnabled() && !c->agreementMark()->isVisible());
    typeInto(c->confirmEdit(), QStringLiteral("pw2"));
    QVERIFY(!c->okButton()->isEnabled());
    clearToast();
    // Called directly because the button is disabled and a click would not get through. The check
    // in the save has to hold without the button's help.
    c->onOK();
    QCOMPARE(toast(), QStringLiteral("Two input password inconsistency!"));
    typeInto(c->confirmEdit(), QStringLiteral("pw1"));
    QVERIFY(c->okButton()->isEnabled() && c->agreementMark()->isVisible());
    // Empty name.
    typeInto(c->nameEdit(), QString());
    clearToast();
    click(c->okButton());
    QCOMPARE(toast(), QStringLiteral("Input username please!"));
    QVERIFY(c->isEditMode());
    // Over 63 bytes: 32 characters of three bytes each.
    const QString wide(32, QChar(0x4E2D));
    typeInto(c->nameEdit(), wide);
    // The edit itself takes the long text; the length is judged only on OK.
    QCOMPARE(c->nameEdit()->text(), wide);
    clearToast();
    click(c->okButton());
    QCOMPARE(toast(), QStringLiteral("User name is too long!"));
    // The name is made valid again, so the password is the only thing left to refuse.
    typeInto(c->nameEdit(), QStringLiteral("operator2"));
    typeInto(c->passwordEdit(), wide);
    typeInto(c->confirmEdit(), wide);
    clearToast();
    click(c->okButton());
    QCOMPARE(toast(), QStringLiteral("Password is too long!"));
    // Another account's name: -2, edits restored, still editing.
    typeInto(c->nameEdit(), QStringLiteral("operator"));
    typeInto(c->passwordEdit(), QStringLiteral("pw1"));
    typeInto(c->confirmEdit(), QStringLiteral("pw1"));
    clearToast();
    click(c->okButton());
    QCOMPARE(toast(), QStringLiteral("the user was exist"));
    QVERIFY(c->isEditMode());
    // Unlike the earlier refusals, this one puts the old name back and empties both password
    // edits.
    QCOMPARE(c->nameEdit()->text(), QStringLiteral("operator2"));
    QCOMPARE(c->passwordEdit()->text(), QString());
    QCOMPARE(c->confirmEdit()->text(), QString());
    screenshot(m_page, QStringLiteral("users_exists"));
    Kessa_UserInfo u;
    QVERIFY(stored(QStringLiteral("operator2"), &u));
    // The password is still the empty one from creation, so none of the attempts above was stored.
    QCOMPARE(QByteArray(u.Password), QByteArray());
    click(c->cancelButton());
}

void UserPage::editSaves()
{
    show();
    CUserInfoWidget* c = card(QStringLiteral("operator2"));
    click(c->editButton());
    typeInto(c->nameEdit(), QStringLiteral("  "));  // blanks pass the rule, saved as typed
    // typeInto() replaces the blanks typed before, so the name saved is Bob alone.
    typeInto(c->nameEdit(), QStringLiteral("Bob"));
    typeInto(c->passwordEdit(), QStringLiteral("s3cret"));
    typeInto(c->confirmEdit(), QStringLiteral("s3cret"));
    clearToast();
    click(c->okButton());
    QVERIFY(toast().isEmpty());
    QVERIFY(!c->isEditMode());
    QCOMPARE(c->userName(), QStringLiteral("Bob"));
    Kessa_UserInfo u;
    QVERIFY(stored(QStringLiteral("Bob"), &u));
    QCOMPARE(QByteArray(u.Password), QByteArray("s3cret"));
    QCOMPARE(u.Right, 1023);  // kept by a new password
    // The save renames the account and does not add a second one.
    QVERIFY(!stored(QStringLiteral("operator2"), &u));

    // The administrator changes its own password; type and rights stay.
    CUserInfoWidget* a = card(QStringLiteral("admin"));
    click(a->editButton());
    // For operator2 the two edits were both empty and agreed at once. Here the stored password
    // stands in the first edit and the second is empty, so OK waits for the repetition.
    QVERIFY(!a->okButton()->isEnabled());  // a stored password to repeat first
    typeInto(a->passwordEdit(), QStringLiteral("qelto2"));
    typeInto(a->confirmEdit(), QStringLiteral("qelto2"));
    click(a->okButton());
    QVERIFY(stored(QStringLiteral("admin"), &u));
    QCOMPARE(QByteArray(u.Password), QByteArray("qelto2"));
    QCOMPARE(u.Type, 0);
    // 65535 has the sixteen lowest bits set, more than the ten rights the dialog shows, so a save
    // must not cut the value down to 1023.
    QCOMPARE(u.Right, 65535);
    // Changes the password back, so the administrator's account ends as it began.
    click(a->editButton());
    typeInto(a->passwordEdit(), QStringLiteral("qelto"));
    typeInto(a->confirmEdit(), QStringLiteral("qelto"));
    click(a->okButton());
    QVERIFY(stored(QStringLiteral("admin"), &u));
    QCOMPARE(QByteArray(u.Password), QByteArray("qelto"));
}

// Row i of the table stands for bit i of the stored value, so row 0 is worth 1 and row 9 is worth
// 512. The dialog is opened four times, and each time it starts from what the store holds then.
void UserPage::rightsDialog()
{
    show();
    CUserInfoWidget* c = card(QStringLiteral("operator"));
    // All ten shown checked; OK unchanged stores 1023.
    bool seen = false;
    // The flag proves that the lambda ran. Without it the checks on the store could pass although
    // no dialog had appeared, since the value is not meant to change here.
    onDialog([&seen](CUserAuthorityWidget* d) {
        seen = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("User Rights"));
        QCOMPARE(d->model()->rowCount(), 10);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(d->model()->item(i, 0)->checkState(), Qt::Checked);
        QCOMPARE(d->model()->item(9, 1)->text(), QStringLiteral("Record"));
        QVERIFY(d->okButton()->isEnabled() && d->table()->isEnabled());
        // Every row ticked: "Select All" says so.
        QVERIFY(d->selectAllBox()->isChecked());
        screenshot(d, QStringLiteral("users_rights"));
        click(d->okButton());
    });
    // Returns only when the dialog is closed, so the store can be read right after it.
    click(c->userButton());
    QVERIFY(seen);
    Kessa_UserInfo u;
    QVERIFY(stored(QStringLiteral("operator"), &u));
    QCOMPARE(u.Right, 1023);

    // Row 4 (bit 3) off: "Select All" goes off and the other rows stay;
    // ticked again, it comes back; off once more for the next steps.
    onDialog([](CUserAuthorityWidget* d) {
        clickCheck(d->table(), 3);
        QCOMPARE(d->model()->item(3, 0)->checkState(), Qt::Unchecked);
        QVERIFY(!d->selectAllBox()->isChecked());
        for (int i : {0, 2, 4, 9})
            QCOMPARE(d->model()->item(i, 0)->checkState(), Qt::Checked);
        clickCheck(d->table(), 3);
        QVERIFY(d->selectAllBox()->isChecked());
        clickCheck(d->table(), 3);
        QVERIFY(!d->selectAllBox()->isChecked());
        click(d->okButton());
    });
    click(c->userButton());
    QVERIFY(stored(QStringLiteral("operator"), &u));
    // Row index 3 is worth 8, so 1023 becomes 1015.
    QCOMPARE(u.Right, 1023 & ~8);

    // Select All on and off; Cancel stores nothing.
    onDialog([](CUserAuthorityWidget* d) {
        // The dialog was built from the store, so the right removed last time is still off.
        QCOMPARE(d->model()->item(3, 0)->checkState(), Qt::Unchecked);
        QVERIFY(!d->selectAllBox()->isChecked());
        // One click from a mixed state ticks the missing row too, and the next one clears the
        // whole table.
        clickBox(d->selectAllBox());
        for (int i = 0; i < 10; ++i)
            QCOMPARE(d->model()->item(i, 0)->checkState(), Qt::Checked);
        clickBox(d->selectAllBox());
        for (int i = 0; i < 10; ++i)
            QCOMPARE(d->model()->item(i, 0)->checkState(), Qt::Unchecked);
        click(d->cancelButton());
    });
    click(c->userButton());
    QVERIFY(stored(QStringLiteral("operator"), &u));
    // Still 1015, although no row was ticked when Cancel was clicked.
    QCOMPARE(u.Right, 1023 & ~8);
    onDialog([](CUserAuthorityWidget* d) {
        // From 1015 the first click ticks all rows and the second clears them, which gives an
        // empty table for the two single ticks that follow.
        clickBox(d->selectAllBox());
        clickBox(d->selectAllBox());
        clickCheck(d->table(), 0);
        clickCheck(d->table(), 9);
        click(d->okButton());
    });
    click(c->userButton());
    QVERIFY(stored(QStringLiteral("operator"), &u));
    // Row 0 gives 1 and row 9 gives 512, so 513 is stored: both ends of the table land on the
    // right bits.
    QCOMPARE(u.Right, 1 | 512);
}

void UserPage::adminRightsReadOnly()
{
    show();
    CUserInfoWidget* a = card(QStringLiteral("admin"));
    bool seen = false;
    onDialog([&seen](CUserAuthorityWidget* d) {
        seen = true;
        // The ten rows cover only the low ten bits of the administrator's 65535.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(d->model()->item(i, 0)->checkState(), Qt::Checked);
        QVERIFY(!d->table()->isEnabled() && !d->selectAllBox()->isEnabled() && !d->okButton()->isEnabled());
        // Cancel stays usable, or the dialog would offer no button to leave it.
        QVERIFY(d->cancelButton()->isEnabled());
        click(d->cancelButton());
        QVERIFY(!d->isVisible());
    });
    click(a->userButton());
    QVERIFY(seen);
    Kessa_UserInfo u;
    QVERIFY(stored(QStringLiteral("admin"), &u));
    // The higher bits, which the table does not show, must survive opening and closing the dialog.
    QCOMPARE(u.Right, 65535);
}

// The code can read the text of the edits, but the user must not get it out by selecting, copying
// or the context menu, nor put text in by pasting.
void UserPage::passwordEditsGiveNothingAway()
{
    show();
    CUserInfoWidget* c = card(QStringLiteral("Bob"));
    click(c->editButton());
    QLineEdit* pw = c->passwordEdit();
    QCOMPARE(pw->text(), QStringLiteral("s3cret"));
    // A known marker text: a Copy that worked would replace it, and a Paste that worked would show
    // up in the edit.
    QApplication::clipboard()->setText(QStringLiteral("outside"));
    pw->setFocus();
    // Clears a selection that taking the focus may have made, so the next check judges the Select
    // All key alone.
    pw->deselect();
    QTest::keySequence(pw, QKeySequence::SelectAll);
    QCOMPARE(pw->selectedText(), QString());
    QTest::keySequence(pw, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("outside"));
    QTest::keySequence(pw, QKeySequence::Paste);
    QCOMPARE(pw->text(), QStringLiteral("s3cret"));
    // A double click normally selects text in a line edit, so the mouse route is tested as well as
    // the keys.
    QTest::mouseDClick(pw, Qt::LeftButton, {}, pw->rect().center());
    QCOMPARE(pw->selectedText(), QString());
    QTest::keySequence(c->confirmEdit(), QKeySequence::Paste);
    QCOMPARE(c->confirmEdit()->text(), QString());
    QCOMPARE(pw->contextMenuPolicy(), Qt::NoContextMenu);
    // Typing still works.
    QTest::keyClicks(c->confirmEdit(), QStringLiteral("s3cret"));
    // The typed text equals the stored password in the first edit, so the two agree and OK comes
    // on.
    QVERIFY(c->okButton()->isEnabled());
    click(c->cancelButton());
}

// Last: switches the logged-in account.
void UserPage::newOperatorLogsInOnlyWithPassword()
{
    CGlobalLogic* f = CGlobalLogic::Instance();
    // The empty password given here equals the stored one, and the login is refused all the same
    // with -7. An account needs a password before it can be used.
    QCOMPARE(f->userLogin(QStringLiteral("operator"), QString(), 0, QString()), -7);
    show();
    CUserInfoWidget* c = card(QStringLiteral("operator"));
    click(c->editButton());
    typeInto(c->passwordEdit(), QStringLiteral("op-pass"));
    typeInto(c->confirmEdit(), QStringLiteral("op-pass"));
    click(c->okButton());
    QVERIFY(!c->isEditMode());
    // The password just saved on the card works at once, without restarting the client; 1 means
    // success.
    QCOMPARE(f->userLogin(QStringLiteral("operator"), QStringLiteral("op-pass"), 0, QString()), 1);
    Kessa_UserInfo u;
    QVERIFY(f->getLoginedUser(&u) == 1);
    // The session now belongs to operator, so tests that expect the administrator to be logged in
    // have to come before this one.
    QCOMPARE(QByteArray(u.Name), QByteArray("operator"));
}

ALARMSYS_TEST_MAIN(UserPage)
#include "test_user_page.moc"
