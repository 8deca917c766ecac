// The device user manager page and its five dialogs inside the real
// configuration window over the real core and the simulator: the accounts
// round trip (group, user, rename, password, deletions) with the device's
// database and logins following, -100 with the restart question, the
// refusals that send nothing, the answer texts, the edge databases and one
// request at a time.
#include "MaintTestSupport.h"

#include "CDeviceConfigWidget.h"
#include "CUserManagerAddGroup.h"
#include "CUserManagerAddUser.h"
#include "CUserManagerConfig.h"
#include "CUserManagerDeleteGroup.h"
#include "CUserManagerModifyPassword.h"
#include "CUserManagerModifyUser.h"
#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <memory>

using namespace maint_test;

namespace {

// Command numbers of the simulator's records. 47 holds the whole account database; storedRecord()
// uses the others to read the request the device last received for that kind of change, which
// shows what was sent apart from what the database became.
constexpr int kAddUser = 40, kDeleteUser = 41, kAddGroup = 42, kModifyUser = 44, kModifyGroup = 45,
              kUserManager = 47;
// addDevice and canLogin share this address, so the login checks reach the same simulated device
// that the page manages.
constexpr const char* kAddress = "127.0.48.1";

devsim::Simulator& sim() { return devsim::Simulator::instance(); }

// Reads the device's present account database, independent of what the page shows. When the
// simulator has no record the result is all zeros, hence no users and no groups. The record lives
// on the heap because it holds up to 60 users and 50 groups, each with its own list of 32-byte
// right names.
std::unique_ptr<_USER_MANAGE_INFO> deviceDatabase(int simId)
{
    auto db = std::make_unique<_USER_MANAGE_INFO>();
    std::memset(db.get(), 0, sizeof *db);
    std::vector<uint8_t> block;
    if (sim().configRecord(simId, kUserManager, -1, sizeof *db, &block))
        std::memcpy(db.get(), block.data(), std::min(block.size(), sizeof *db));
    return db;
}

// Returns the first group of that name or null. The count is held to the 50 entries of the array
// because a database may claim more, as edgeDatabases makes it do. The pointer leads into db and
// is void once that database is replaced or freed.
const _USER_GROUP_INFO* groupNamed(const _USER_MANAGE_INFO& db, const char* name)
{
    for (int i = 0; i < std::min(db.groupCount, 50); ++i)
        if (std::strcmp(db.groupList[i].name, name) == 0)
            return &db.groupList[i];
    return nullptr;
}

// Turns fixed 32-byte name fields into a list for comparison, ending each name at its terminator.
// The caller answers for count, which is not checked against the array.
QStringList rightsOf(const char (*rights)[32], int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::fromLatin1(rights[i]);
    return out;
}

// Joins the first three columns of each row, so a whole table compares at once; the second account
// of the default database gives "2|guest|user".
QStringList rows(QStandardItemModel* m)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString() + QLatin1Char('|') + m->index(r, 1).data().toString() +
                   QLatin1Char('|') + m->index(r, 2).data().toString();
    return out;
}

// Tries a real login against the simulator, which proves that an account change took effect and
// not merely that a record was stored. A successful session is closed at once so that the checks
// leave no logins behind.
bool canLogin(const char* user, const char* password)
{
    devsim::Err err;
    const int s = sim().login(devsim::Family::Maker, devsim::LoginBy::Address, kAddress, 34567, user, password, {},
                              nullptr, &err);
    if (s > 0)
        sim().logout(s);
    return s > 0;
}

// Makes row current by a click and toggles its check mark with the space key.
void toggleRow(QTableView* table, int row)
{
    const QRect rect = table->visualRect(table->model()->index(row, 0));
    // visualRect gives viewport coordinates, so the click goes to the viewport while the key goes
    // to the table. The click aims at the middle of the cell: on the check box itself it would
    // toggle too, and the space key would undo that. The row has to be scrolled into view.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::keyClick(table, Qt::Key_Space);
}

QList<int> checkedRows(QStandardItemModel* m)
{
    QList<int> out;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->item(r, 0)->checkState() == Qt::Checked)
            out << r;
    return out;
}

using kessa_test::typeInto;

}   // namespace

// One window and one recorder serve all the tests. A test opens the page, drives a dialog through
// inDialog(), waits with waitIdle() for the page's follow-up request, and then compares three
// sides: the table, the request record and the device's database or logins. Changes to the
// accounts do not carry over, since cleanup() resets the database between tests.
class UserPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<CDeviceConfigWidget> m_window;
    long m_recorder = 0;
    int m_recorderSim = 0;

    // Shows page 32 for the recorder and gives null when it does not open or has another class.
    // Calling it again makes the page read the device anew, which the tests use after planting a
    // database.
    CUserManagerConfig* open()
    {
        if (!openPage(*m_window, m_recorder, 32))
            return nullptr;
        return qobject_cast<CUserManagerConfig*>(m_window->page(32));
    }
    // Opens a dialog with its page button and runs body inside it; a dialog
    // still open afterwards is cancelled.
    void inDialog(QToolButton* opener, std::function<void(QDialog*)> body)
    {
        bool ran = false;
        // The handler is armed before the click because the click returns only after the modal
        // dialog has closed; body therefore runs inside the dialog's own event loop. Capturing by
        // reference is sound for the same reason.
        whenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QDialog*>(w);
            ran = true;
            if (dialog)
                body(dialog);
            // Some dialogs close themselves on success and others stay open, hence the visibility
            // test. A check that fails inside body returns from body alone, so this reject still
            // runs and the click can return.
            if (dialog && dialog->isVisible())
                dialog->reject();
        });
        QTest::mouseClick(opener, Qt::LeftButton);
        QVERIFY2(ran, "the dialog did not open");
    }
    // Polls until the page has no request under way. qWait runs the event loop, without which the
    // answer could not be delivered, and the final look at requestPending() decides the result
    // even when the deadline passes at the same moment.
    bool waitIdle(CUserManagerConfig* page, int timeoutMs = 20000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && page->requestPending())
            QTest::qWait(10);
        return !page->requestPending();
    }
    // Sums the seven calls that change accounts and leaves reads out. An unchanged sum across an
    // action shows that no change was sent, whatever the page refreshed meanwhile.
    int sends()
    {
        return journalCount("Tessaro_AddUserInfo") + journalCount("Tessaro_DeleteUserInfo") +
               journalCount("Tessaro_AddGroupInfo") + journalCount("Tessaro_ModifyGroupInfo") +
               journalCount("Tessaro_DeleteGroupInfo") + journalCount("Tessaro_ModifyUserInfo") +
               journalCount("Tessaro_ModifyPassword");
    }
    // Clicks the first row whose name column matches, so of two users with the same name it can
    // reach just the upper one. Without a match the QFAIL marks the test as failed but returns
    // from this helper alone.
    void selectUserRow(CUserManagerConfig* page, const QString& name)
    {
        QStandardItemModel* m = page->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 1).data().toString() == name) {
                const QRect rect = page->tableViewUser->visualRect(m->index(r, 1));
                QTest::mouseClick(page->tableViewUser->viewport(), Qt::LeftButton, {}, rect.center());
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no row ") + name));
    }
    // Replaces the database on the device behind the page's back. The page shows the change after
    // the next open().
    void putDatabase(const _USER_MANAGE_INFO& db)
    {
        QVERIFY(sim().setConfigRecord(m_recorderSim, kUserManager, -1, bytes(db)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startClient());
        m_window = showWindow();
        QVERIFY(m_window);
        m_recorder = addDevice("Recorder U", kAddress, 4, 0, &m_recorderSim);
        QVERIFY(m_recorder > 0);
    }
    void cleanupTestCase()
    {
        stopAnswering();
        m_window.reset();
        stopClient();
    }
    // Undoes what a test left behind, also after an early return from a failed check: armed
    // answers, delays and forced failures, and the planted database. requestRecords relies on it,
    // as it expects three users although rebootAnswerOnAddUser has added two.
    void cleanup()
    {
        stopAnswering();
        sim().clearFaults();
        sim().setConfigRecord(m_recorderSim, kUserManager, -1, {});
    }

    void tableOfTheDevice();
    void accountsRoundTrip();
    void rebootAnswerOnAddUser();
    void badInputSendsNothing();
    void answerTexts();
    void edgeDatabases();
    void requestRecords();
    void oneRequestAtATime();
};

void UserPageTest::tableOfTheDevice()
{
    CUserManagerConfig* page = open();
    QVERIFY(page);
    QCOMPARE(rows(page->model()),
             QStringList({QStringLiteral("1|admin|admin"), QStringLiteral("2|guest|user"),
                          QStringLiteral("3|default|user")}));
    QCOMPARE(page->model()->item(1, 0)->data(Qt::ToolTipRole).toString(), QStringLiteral("guest"));
    QCOMPARE(page->model()->item(1, 0)->data(Qt::StatusTipRole).toString(), QStringLiteral("user"));
    QVERIFY(page->toolButtonAddUser->isEnabled());
    screenshot(page, QStringLiteral("user_page"));

    // The right-name table: a right the table does not know shows as the
    // device spells it.
    const UserRightNames& names = page->rightNames();
    QCOMPARE(names.keys.size(), 100);
    // The positions are checked, not just the names. Monitor_01 to Monitor_32 fill indexes 14 to
    // 45, but Replay_17 at 69 stands before Replay_16 at 73, so the list is neither sorted nor to
    // be put in order.
    QCOMPARE(names.keys.at(14), QStringLiteral("Monitor_01"));
    QCOMPARE(names.keys.at(45), QStringLiteral("Monitor_32"));
    QCOMPARE(names.keys.at(69), QStringLiteral("Replay_17"));
    QCOMPARE(names.keys.at(73), QStringLiteral("Replay_16"));
    QCOMPARE(names.keys.last(), QStringLiteral("ImExport"));
    QCOMPARE(names.textOf(QStringLiteral("SmartAnalysis")), QStringLiteral("SmartAnalysis"));

    // Opened for a channel, "default" is left out and the rows renumbered.
    const int was = DeviceConfigTarget::channel;
    // The channel is shared by the whole program, so its old value is kept and put back before the
    // last refresh.
    DeviceConfigTarget::channel = 0;
    std::vector<char> copy(reinterpret_cast<const char*>(page->userDatabase()),
                           reinterpret_cast<const char*>(page->userDatabase()) + sizeof(_USER_MANAGE_INFO));
    auto* db = reinterpret_cast<_USER_MANAGE_INFO*>(copy.data());
    std::swap(db->userList[0], db->userList[2]);   // "default" first
    // The edited copy goes into the page's buffer and onUpdateConfig is called by hand, which
    // plays the device's answer without any request. With "default" moved to the front, leaving it
    // out shifts both other rows, and guest must become number 1.
    std::memcpy(page->configBuffer(), copy.data(), copy.size());
    page->onUpdateConfig(KESSA_CONFIG_USER_MANAGE, m_recorder, 0, nullptr, 1);
    QCOMPARE(rows(page->model()),
             QStringList({QStringLiteral("1|guest|user"), QStringLiteral("2|admin|admin")}));
    DeviceConfigTarget::channel = was;
    page->onUpdateConfig(KESSA_CONFIG_USER_MANAGE, m_recorder, -1, nullptr, 1);
    QCOMPARE(page->model()->rowCount(), 3);
}

// Follows one group and one user through their whole life: " ops " is created, renamed to "night"
// and deleted; ann is created, becomes anna, gets a new password and is deleted. Each step needs
// the result of the one before, and the end state has three users and two groups again.
void UserPageTest::accountsRoundTrip()
{
    CUserManagerConfig* page = open();
    QVERIFY(page);
    // The database as it was at the start supplies the right names expected later, so the test
    // does not spell out the device's list.
    const auto before = deviceDatabase(m_recorderSim);

    // A group with the device's rights 1 and 3 only.
    clearToast();
    inDialog(page->toolButtonAddGroup, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerAddGroup*>(w);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Add Group Dlg"));
        // Adding and modifying a group share this dialog class. The box for choosing an existing
        // group is hidden here and used in the modify step.
        QVERIFY(!d->comboBoxGroupName->isVisible());
        QCOMPARE(d->rightsModel()->rowCount(), before->rightCount);
        QCOMPARE(checkedRows(d->rightsModel()).size(), before->rightCount);   // a new group starts with every right
        screenshot(d, QStringLiteral("add_group_dialog"));
        // "SelectAll" starts unchecked although every row is checked, so one click would only
        // check it. The second click unchecks it, and that clears the rows.
        QTest::mouseClick(d->checkBoxSelectAll, Qt::LeftButton);
        QTest::mouseClick(d->checkBoxSelectAll, Qt::LeftButton);   // unchecked: every row off
        QVERIFY(checkedRows(d->rightsModel()).isEmpty());
        toggleRow(d->tableViewRight, 0);
        toggleRow(d->tableViewRight, 2);
        QCOMPARE(checkedRows(d->rightsModel()), QList<int>({0, 2}));
        typeInto(d->lineEditGroup, QStringLiteral(" ops "));
        typeInto(d->lineEditDescribe, QStringLiteral("operators"));
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        // Waiting inside the body keeps the dialog open until the device has answered; inDialog()
        // would otherwise cancel it while the save is still running.
        QVERIFY(waitToast(QStringLiteral("Add Group Success!")));
    });
    // A successful change makes the page read the accounts again, so the next dialog is opened
    // only after that read has ended.
    QVERIFY(waitIdle(page));
    auto db = deviceDatabase(m_recorderSim);
    const _USER_GROUP_INFO* ops = groupNamed(*db, " ops ");
    QVERIFY2(ops, "sent as typed, blanks and all");
    QCOMPARE(rightsOf(ops->rights, ops->rightCount),
             QStringList({QString::fromLatin1(before->rightList[0]), QString::fromLatin1(before->rightList[2])}));
    QCOMPARE(QString::fromLatin1(ops->memo), QStringLiteral("operators"));

    // A user of that group with its second right only.
    inDialog(page->toolButtonAddUser, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerAddUser*>(w);
        QVERIFY(d);
        QVERIFY(d->checkBoxSharable->isChecked());
        const int opsItem = d->comboBoxGroup->findText(QStringLiteral(" ops "));
        QVERIFY(opsItem >= 0);
        chooseByKeys(d->comboBoxGroup, opsItem);
        // The list shows the rights of the chosen group and not those of the device, so it has two
        // rows. Taking off row 0 leaves the group's second right, which is the third in the
        // device's list.
        QCOMPARE(d->rightsModel()->rowCount(), 2);
        QCOMPARE(checkedRows(d->rightsModel()), QList<int>({0, 1}));
        toggleRow(d->tableViewRight, 0);
        QTest::mouseClick(d->checkBoxSharable, Qt::LeftButton);
        typeInto(d->lineEditUserName, QStringLiteral("ann"));
        typeInto(d->lineEditUserPassword, QStringLiteral("pw1"));
        typeInto(d->lineEditConfirmPassword, QStringLiteral("pw1"));
        typeInto(d->lineEditDescribe, QStringLiteral("night shift"));
        screenshot(d, QStringLiteral("add_user_dialog"));
        clearToast();
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        QVERIFY(waitToast(QStringLiteral("Add User Success!")));
        QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 5000);
    });
    QVERIFY(waitIdle(page));
    // The three default accounts come first, which makes ann number 4. The table follows through a
    // read of the device, so the row is awaited.
    QTRY_VERIFY_WITH_TIMEOUT(rows(page->model()).contains(QStringLiteral("4|ann| ops ")), 10000);
    const auto added = storedRecord<_USER_INFO>(m_recorderSim, kAddUser);
    QCOMPARE(QString::fromLatin1(added.name), QStringLiteral("ann"));
    QCOMPARE(QString::fromLatin1(added.groupName), QStringLiteral(" ops "));
    QCOMPARE(QString::fromLatin1(added.memo), QStringLiteral("night shift"));
    QCOMPARE(int(added.reserved), 0);
    QCOMPARE(int(added.sharable), 0);
    QCOMPARE(rightsOf(added.rights, added.rightCount), QStringList({QString::fromLatin1(before->rightList[2])}));
    QVERIFY(canLogin("ann", "pw1"));

    // Renamed, moved to "user" with two of its rights; the reserved byte and
    // the user's own sharable flag shown and carried.
    inDialog(page->toolButtonModUser, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerModifyUser*>(w);
        QVERIFY(d);
        const int annItem = d->comboBoxUserName->findText(QStringLiteral("ann"));
        // Choosing the user fills the other fields from its account. The single check mark on row
        // 1 is the second right of " ops ", matching what was sent when ann was added.
        chooseByKeys(d->comboBoxUserName, annItem);
        QCOMPARE(d->lineEditUser->text(), QStringLiteral("ann"));
        QCOMPARE(d->lineEditDescribe->text(), QStringLiteral("night shift"));
        QVERIFY2(!d->checkBoxSharable->isChecked(), "the user's own flag");
        QCOMPARE(d->comboBoxGroup->currentText(), QStringLiteral(" ops "));
        QCOMPARE(checkedRows(d->rightsModel()), QList<int>({1}));
        chooseByKeys(d->comboBoxGroup, d->comboBoxGroup->findText(QStringLiteral("user")));
        // The change of group replaced the list of rights. Two clicks on "SelectAll" clear it, so
        // the two toggles that follow give exactly the first two rights of "user".
        QTest::mouseClick(d->checkBoxSelectAll, Qt::LeftButton);
        QTest::mouseClick(d->checkBoxSelectAll, Qt::LeftButton);
        toggleRow(d->tableViewRight, 0);
        toggleRow(d->tableViewRight, 1);
        typeInto(d->lineEditUser, QStringLiteral("anna"));
        screenshot(d, QStringLiteral("modify_user_dialog"));
        clearToast();
        QTest::mouseClick(d->toolButtonModify, Qt::LeftButton);
        QVERIFY(waitToast(QStringLiteral("Modify User Success!")));
    });
    QVERIFY(waitIdle(page));
    QTRY_VERIFY_WITH_TIMEOUT(rows(page->model()).contains(QStringLiteral("4|anna|user")), 10000);
    const auto modify = storedRecord<_CONF_MODIFYUSER>(m_recorderSim, kModifyUser);
    // The request carries the old name outside the user record and the new one inside it; the
    // device needs the first to find the account.
    QCOMPARE(QString::fromLatin1(modify.userName), QStringLiteral("ann"));
    QCOMPARE(QString::fromLatin1(modify.userInfo.name), QStringLiteral("anna"));
    const char zeros[32] = {};
    // The password field goes out as 32 zero bytes, and the login with pw1 below shows that the
    // device keeps the old password in that case.
    QCOMPARE(std::memcmp(modify.userInfo.password, zeros, 32), 0);
    QCOMPARE(int(modify.userInfo.sharable), 0);
    db = deviceDatabase(m_recorderSim);
    const _USER_GROUP_INFO* user = groupNamed(*db, "user");
    QVERIFY(user);
    QCOMPARE(rightsOf(modify.userInfo.rights, modify.userInfo.rightCount), rightsOf(user->rights, 2));
    QVERIFY(canLogin("anna", "pw1"));
    QVERIFY(!canLogin("ann", "pw1"));

    // The password: the present one checked by the device.
    inDialog(page->toolButtonModPassword, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerModifyPassword*>(w);
        QVERIFY(d);
        QVERIFY(d->lineEditOldPassword->text().isEmpty());
        QCOMPARE(d->lineEditNewPassword->echoMode(), QLineEdit::Password);
        chooseByKeys(d->comboBoxUserName, d->comboBoxUserName->findText(QStringLiteral("anna")));
        typeInto(d->lineEditOldPassword, QStringLiteral("wrong"));
        typeInto(d->lineEditNewPassword, QStringLiteral("pw2"));
        typeInto(d->lineEditConfirmPassword, QStringLiteral("pw2"));
        screenshot(d, QStringLiteral("modify_password_dialog"));
        clearToast();
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        QVERIFY(waitToast(QStringLiteral("The Password is Error!")));
        QVERIFY2(d->isVisible(), "a refusal keeps the dialog open");
        // The OK button is disabled while a request runs, so the test waits for it before clicking
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(d->toolButtonOK->isEnabled(), 5000);
        // Only the old password is typed again. The success that follows shows that the refusal
        // left the two new ones in their fields.
        typeInto(d->lineEditOldPassword, QStringLiteral("pw1"));
        clearToast();
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        QVERIFY(waitToast(QStringLiteral("Modify Password Success!")));
        QVERIFY(d->lineEditNewPassword->text().isEmpty());
    });
    QVERIFY(waitIdle(page));
    // Both directions are tried: the new password opens the account and the old one no longer
    // does.
    QVERIFY(canLogin("anna", "pw2"));
    QVERIFY(!canLogin("anna", "pw1"));

    // The user deleted after the question; "No" first sends nothing.
    selectUserRow(page, QStringLiteral("anna"));
    int sent = sends();
    answerBoxes(QStringLiteral("No"));
    QTest::mouseClick(page->toolButtonDeleteUser, Qt::LeftButton);
    // Answering "No" happens inside the click, so the count can be compared as soon as the click
    // returns.
    QCOMPARE(sends(), sent);
    QStringList asked;
    answerBoxes(QStringLiteral("Yes"), &asked);
    clearToast();
    QTest::mouseClick(page->toolButtonDeleteUser, Qt::LeftButton);
    QVERIFY(waitToast(QStringLiteral("Delete User Success!")));
    QVERIFY(waitIdle(page));
    QCOMPARE(asked, QStringList({QStringLiteral("Are you sure to delete this User?")}));
    QCOMPARE(QString::fromLatin1(storedRecord<_USER_INFO>(m_recorderSim, kDeleteUser).name), QStringLiteral("anna"));
    QTRY_COMPARE_WITH_TIMEOUT(page->model()->rowCount(), 3, 10000);
    QVERIFY(!canLogin("anna", "pw2"));

    // The group renamed, then deleted; the delete dialog stays open.
    inDialog(page->toolButtonModGroup, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerAddGroup*>(w);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Modify Group Dlg"));
        chooseByKeys(d->comboBoxGroupName, d->comboBoxGroupName->findText(QStringLiteral(" ops ")));
        // This dialog lists all of the device's rights, so the group's two marks sit on rows 0 and
        // 2; the user dialogs, which list the group's own rights, showed the same pair on rows 0
        // and 1.
        QCOMPARE(checkedRows(d->rightsModel()), QList<int>({0, 2}));
        typeInto(d->lineEditGroup, QStringLiteral("night"));
        clearToast();
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        QVERIFY(waitToast(QStringLiteral("Modify Group Success!")));
    });
    QVERIFY(waitIdle(page));
    // As with a renamed user, the request names the group by its old name, blanks included.
    QCOMPARE(QString::fromLatin1(storedRecord<_CONF_MODIFYGROUP>(m_recorderSim, kModifyGroup).groupName),
             QStringLiteral(" ops "));
    inDialog(page->toolButtonDeleteGroup, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerDeleteGroup*>(w);
        QVERIFY(d);
        QVERIFY(!d->lineEditDescribe->isVisible());
        screenshot(d, QStringLiteral("delete_group_dialog"));
        // "user" holds users: refused; "night" goes, the dialog stays.
        chooseByKeys(d->comboBoxGroup, d->comboBoxGroup->findText(QStringLiteral("user")));
        clearToast();
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        QVERIFY(waitToast(QStringLiteral("It exists Users in this Group!")));
        // The refusal for "user", which guest and default belong to, has to be finished before OK
        // works again for the second group.
        QTRY_VERIFY_WITH_TIMEOUT(d->toolButtonOK->isEnabled(), 5000);
        chooseByKeys(d->comboBoxGroup, d->comboBoxGroup->findText(QStringLiteral("night")));
        clearToast();
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        QVERIFY(waitToast(QStringLiteral("Delete Group Success!")));
        QVERIFY(d->isVisible());
        // admin and user remain. The dialog stays open after a deletion, so it has to refill its
        // list and move to the first group instead of showing the one just removed.
        QCOMPARE(d->comboBoxGroup->count(), 2);
        QCOMPARE(d->comboBoxGroup->currentIndex(), 0);
        QCOMPARE(d->lineEditGroupName->text(), QStringLiteral("admin"));
    });
    QVERIFY(waitIdle(page));
    db = deviceDatabase(m_recorderSim);
    QCOMPARE(db->groupCount, 2);
    QVERIFY(!groupNamed(*db, "night"));
    // A new showing reads the same.
    page = open();
    QVERIFY(page);
    QCOMPARE(rows(page->model()).size(), 3);
}

// Adds one user with each answer to the restart question and checks that the account appears in
// the table both times. "No" comes first, since the journal must still hold no "Reboot" call at
// that point and "Yes" would put one there.
void UserPageTest::rebootAnswerOnAddUser()
{
    CUserManagerConfig* page = open();
    QVERIFY(page);
    for (const QString& answer : {QStringLiteral("No"), QStringLiteral("Yes")}) {
        sim().rebootOnNextSave(kAddUser);
        // The names differ because the user from the first pass is still on the device, and the
        // same name would be refused as existing.
        const QString name = answer == QLatin1String("No") ? QStringLiteral("rb1") : QStringLiteral("rb2");
        QStringList asked;
        answerBoxes(answer, &asked);
        // Counted before the dialog opens, so that the read following the save is certain to be
        // included in the increase.
        const int reads = journalCount("Tessaro_GetUserManagerConfigInfo");
        inDialog(page->toolButtonAddUser, [&](QDialog* w) {
            auto* d = qobject_cast<CUserManagerAddUser*>(w);
            // No password is typed: two empty password fields match each other, and the account is
            // accepted.
            typeInto(d->lineEditUserName, name);
            clearToast();
            QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
            QVERIFY(waitToast(QStringLiteral("Add User Success!")));
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 5000);
        });
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 10000);
        QVERIFY2(asked.at(0).endsWith(QStringLiteral("Whether to restart immediately?")), qPrintable(asked.at(0)));
        // The page's read again is asked before the question; it reaches the
        // device on the core's thread, so it is awaited.
        QTRY_VERIFY_WITH_TIMEOUT(journalCount("Tessaro_GetUserManagerConfigInfo") > reads, 10000);
        QVERIFY(waitIdle(page));
        QTRY_VERIFY_WITH_TIMEOUT(rows(page->model()).join(QLatin1Char(',')).contains(name), 10000);
        stopAnswering();
        if (answer == QLatin1String("Yes")) {
            QVERIFY(waitRebooted(m_recorder));
        } else {
            settle(100);
            QCOMPARE(journalCount("Reboot"), 0);
        }
    }
}

// Runs through inputs that the dialogs have to refuse on their own. The messages are read straight
// after the click, with no waiting, and the count of sends is compared once at the end for all the
// dialogs together.
void UserPageTest::badInputSendsNothing()
{
    CUserManagerConfig* page = open();
    QVERIFY(page);
    const int sent = sends();
    // The name fields hold 32 bytes with the terminator, so 31 bytes is the most that fits. The
    // limit counts UTF-8 bytes, not characters: 15 characters of three bytes each are already too
    // many.
    const QString longName = QString(15, QChar(0x4E2D));   // 15 characters, 45 bytes

    // The group dialog.
    struct GroupCase {
        // One attempt: the name to type, whether the rows of rights are checked, and the message
        // expected for it.
        QString name;
        bool rights;
        QString text;
    };
    const QString groupRule = QStringLiteral("Group name can not contain .[ ] %\\ can not begin with &, also can not be empty");
    const GroupCase groupCases[] = {
        {QString(), true, groupRule},           {QStringLiteral("   "), true, groupRule},
        {QStringLiteral("&ops"), true, groupRule}, {QStringLiteral("o.ps"), true, groupRule},
        {QStringLiteral("o[ps"), true, groupRule}, {QStringLiteral("o]ps"), true, groupRule},
        {QStringLiteral("o%ps"), true, groupRule}, {QStringLiteral("o\"ps"), true, groupRule},
        {QStringLiteral("o\\ps"), true, groupRule}, {QStringLiteral("ops"), false, QStringLiteral("Empty Authority")},
        {longName, true, QStringLiteral("Group is too long!")},
    };
    inDialog(page->toolButtonAddGroup, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerAddGroup*>(w);
        for (const GroupCase& c : groupCases) {
            typeInto(d->lineEditGroup, c.name);
            // every row as the case says, by a click on "SelectAll"
            d->checkBoxSelectAll->setChecked(!c.rights);
            // The box was set to the opposite state just before, so this click is sure to change
            // it and the rows follow. For rights = true it is set to unchecked and the click
            // checks it, with every row on.
            QTest::mouseClick(d->checkBoxSelectAll, Qt::LeftButton);
            clearToast();
            QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
            QCOMPARE(toast(), c.text);
        }
    });

    // The add-user dialog.
    const QString userRule = QStringLiteral("User name can not contain .[ ] %\\ can not begin with &, also can not be empty");
    struct UserCase {
        QString name, password, confirm;
        bool rights;
        QString text;
    };
    // The cases follow one another through the dialog's rules: the name's characters, equal
    // passwords with upper and lower case told apart, at least one right, then the lengths. The
    // last password is 16 characters of two bytes each, 32 bytes in all and one more than fits.
    const UserCase userCases[] = {
        {QString(), QString(), QString(), true, userRule},
        {QStringLiteral("&x"), QString(), QString(), true, userRule},
        {QStringLiteral("a%b"), QString(), QString(), true, userRule},
        {QStringLiteral("bob"), QStringLiteral("Secret"), QStringLiteral("secret"), true,
         QStringLiteral("The Password is not the same with the Confirm Password !")},
        {QStringLiteral("bob"), QStringLiteral("pw"), QStringLiteral("pw"), false, QStringLiteral("Empty Authority")},
        {longName, QStringLiteral("pw"), QStringLiteral("pw"), true, QStringLiteral("UserName is too long!")},
        {QStringLiteral("bob"), QString(16, QChar(0x00E9)), QString(16, QChar(0x00E9)), true,
         QStringLiteral("User Password is too long!")},
    };
    inDialog(page->toolButtonAddUser, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerAddUser*>(w);
        for (const UserCase& c : userCases) {
            typeInto(d->lineEditUserName, c.name);
            typeInto(d->lineEditUserPassword, c.password);
            typeInto(d->lineEditConfirmPassword, c.confirm);
            d->checkBoxSelectAll->setChecked(!c.rights);
            QTest::mouseClick(d->checkBoxSelectAll, Qt::LeftButton);
            clearToast();
            QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
            QCOMPARE(toast(), c.text);
            // A refusal must leave what was typed in the field so that it can be corrected.
            QCOMPARE(d->lineEditUserName->text(), c.name);
        }
    });
    // The password dialog.
    inDialog(page->toolButtonModPassword, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerModifyPassword*>(w);
        typeInto(d->lineEditNewPassword, QStringLiteral("abc"));
        typeInto(d->lineEditConfirmPassword, QStringLiteral("abd"));
        clearToast();
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        QCOMPARE(toast(), QStringLiteral("The New Password is not the same with the Confirm Password !"));
        QCOMPARE(d->lineEditConfirmPassword->text(), QStringLiteral("abd"));
    });
    // The page: Delete User without a row.
    page->tableViewUser->clearSelection();
    clearToast();
    // With the selection cleared the page answers with a message instead of the question box, so
    // no answer is armed here.
    QTest::mouseClick(page->toolButtonDeleteUser, Qt::LeftButton);
    QCOMPARE(toast(), QStringLiteral("Please Select One User!"));
    // Compared with the count from the top of the test, this covers the group, user and password
    // dialogs and the delete button at once.
    QCOMPARE(sends(), sent);
}

void UserPageTest::answerTexts()
{
    // Every code of the device's table, as far as the core delivers them.
    struct Row {
        int result;
        const char* text;
    };
    // The last argument of answerText is the text for codes without one of their own. -1010,
    // -1013, -3 and 0 all fall back to "Add User Failed!", while the others have a fixed text
    // whatever the action was.
    const Row rows[] = {{-1, "Unknown Error!"},          {-1006, "The User is Existing!"},
                        {-1007, "This Group is Existing!"}, {-1008, "The User is not Existing!"},
                        {-1009, "The Password is Error!"},  {-1010, "Add User Failed!"},
                        {-1011, "The User is Reserved!"},   {-1013, "Add User Failed!"},
                        {0, "Add User Failed!"},            {-3, "Add User Failed!"}};
    for (const Row& r : rows)
        QCOMPARE(user_account::answerText(r.result, QStringLiteral("Add User Failed!")), QString::fromLatin1(r.text));

    // Through the core: the library's unknown-error code, a group name and
    // a user name the device already has, the reserved user's refusal.
    CUserManagerConfig* page = open();
    QVERIFY(page);
    // The next group request is answered with this code whatever it contains, and the dialog must
    // show the text that answerText gives for -1. The override covers one request, so the attempt
    // with "admin" below gets the simulator's regular answer.
    sim().answerNextConfig(kAddGroup, true, -10002);
    inDialog(page->toolButtonAddGroup, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerAddGroup*>(w);
        typeInto(d->lineEditGroup, QStringLiteral("x1"));
        clearToast();
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        QVERIFY(waitToast(QStringLiteral("Unknown Error!")));
        QTRY_VERIFY_WITH_TIMEOUT(d->toolButtonOK->isEnabled(), 5000);
        typeInto(d->lineEditGroup, QStringLiteral("admin"));
        clearToast();
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        QVERIFY(waitToast(QStringLiteral("This Group is Existing!")));
        QVERIFY(d->isVisible());
        screenshot(d, QStringLiteral("add_group_existing"));
    });
    // The number of rows before the refused user, to show afterwards that the table gained
    // nothing.
    const int users = page->model()->rowCount();
    inDialog(page->toolButtonAddUser, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerAddUser*>(w);
        typeInto(d->lineEditUserName, QStringLiteral("admin"));
        typeInto(d->lineEditUserPassword, QStringLiteral("pw2"));
        typeInto(d->lineEditConfirmPassword, QStringLiteral("pw2"));
        clearToast();
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        QVERIFY(waitToast(QStringLiteral("The User is Existing!")));
        QVERIFY(d->isVisible());
        // After a refusal by the device the input stays, just as after one by the dialog itself.
        QCOMPARE(d->lineEditUserName->text(), QStringLiteral("admin"));
        screenshot(d, QStringLiteral("add_user_existing"));
    });
    QVERIFY(waitIdle(page));
    QCOMPARE(page->model()->rowCount(), users);
    const int reads = journalCount("Tessaro_GetUserManagerConfigInfo");
    selectUserRow(page, QStringLiteral("default"));
    answerBoxes(QStringLiteral("Yes"));
    clearToast();
    QTest::mouseClick(page->toolButtonDeleteUser, Qt::LeftButton);
    // The page shows its general failure text for the reserved user, not the "The User is
    // Reserved!" that answerText has for -1011.
    QVERIFY(waitToast(QStringLiteral("Delete User Failed!")));
    QVERIFY(waitIdle(page));
    QCOMPARE(journalCount("Tessaro_GetUserManagerConfigInfo"), reads);   // no refresh after a failure
}

// Plants databases at, just below and far from the limits. The device's counts are no safe index,
// since they can exceed the arrays that follow them, and the page has to cope with that as well as
// with an empty database.
void UserPageTest::edgeDatabases()
{
    // Counts over the capacities are clamped; 59 users and 49 groups are the limits.
    auto db = deviceDatabase(m_recorderSim);
    db->userCount = 1000;
    db->groupCount = 1000;
    db->rightCount = 1000;
    // The database claims 1000 users but has room for 60, so all 60 names are filled and the table
    // must stop at u59.
    for (int i = 0; i < 60; ++i)
        std::snprintf(db->userList[i].name, 32, "u%02d", i);
    putDatabase(*db);
    CUserManagerConfig* page = open();
    QVERIFY(page);
    QCOMPARE(page->model()->rowCount(), 60);
    clearToast();
    // The click is made without inDialog() because the page is expected to refuse with a message
    // and open nothing.
    QTest::mouseClick(page->toolButtonAddUser, Qt::LeftButton);
    QCOMPARE(toast(), QStringLiteral("The number of users isn't more than 60 !"));
    clearToast();
    QTest::mouseClick(page->toolButtonAddGroup, Qt::LeftButton);
    QCOMPARE(toast(), QStringLiteral("The number of groups isn't more than 50 !"));
    screenshot(page, QStringLiteral("user_page_full"));

    // 58 users and 48 groups: the dialogs open.
    db->userCount = 58;
    // With 59 users and 49 groups as the limits, 58 and 48 are the highest counts that still leave
    // the add buttons working.
    db->groupCount = 48;
    db->rightCount = 45;
    putDatabase(*db);
    page = open();
    QVERIFY(page);
    bool opened = false;
    // inDialog() cancels the dialog after the empty body, so opening it adds no user. The flag is
    // set only when the window was a dialog.
    inDialog(page->toolButtonAddUser, [&](QDialog*) { opened = true; });
    QVERIFY(opened);
    opened = false;
    inDialog(page->toolButtonAddGroup, [&](QDialog*) { opened = true; });
    QVERIFY(opened);

    // No user and no group: the dialogs open empty and send nothing.
    std::memset(db.get(), 0, sizeof *db);
    putDatabase(*db);
    page = open();
    QVERIFY(page);
    QCOMPARE(page->model()->rowCount(), 0);
    const int sent = sends();
    inDialog(page->toolButtonDeleteGroup, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerDeleteGroup*>(w);
        QCOMPARE(d->comboBoxGroup->count(), 0);
        // With no group to choose, OK is pressed only to show that nothing goes out; the count at
        // the end covers it.
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
    });
    inDialog(page->toolButtonModUser, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerModifyUser*>(w);
        QCOMPARE(d->comboBoxUserName->count(), 0);
        clearToast();
        QTest::mouseClick(d->toolButtonModify, Qt::LeftButton);
        QCOMPARE(toast(), QStringLiteral("Please Select One User!"));
    });
    QCOMPARE(sends(), sent);
}

// The records as the device received them: the first user bearing a
// name is the one deleted, the reserved flag travels unchanged, a name of
// 31 bytes fills its field up to the terminator.
void UserPageTest::requestRecords()
{
    auto db = deviceDatabase(m_recorderSim);
    QCOMPARE(db->userCount, 3);
    // Copying slot 1 to slot 3 gives the order admin, twin "first", default, twin "second". The
    // differing memos are what tells the two equal names apart in the request.
    db->userList[3] = db->userList[1];
    std::strcpy(db->userList[1].name, "twin");
    std::strcpy(db->userList[1].memo, "first");
    std::strcpy(db->userList[3].name, "twin");
    std::strcpy(db->userList[3].memo, "second");
    db->userCount = 4;
    putDatabase(*db);
    CUserManagerConfig* page = open();
    QVERIFY(page);
    QCOMPARE(page->model()->rowCount(), 4);

    // the reserved "default" user's memo changed: its flag carried
    inDialog(page->toolButtonModUser, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerModifyUser*>(w);
        chooseByKeys(d->comboBoxUserName, d->comboBoxUserName->findText(QStringLiteral("default")));
        typeInto(d->lineEditDescribe, QStringLiteral("kept"));
        clearToast();
        QTest::mouseClick(d->toolButtonModify, Qt::LeftButton);
        QVERIFY(waitToast(QStringLiteral("Modify User Success!")));
    });
    QVERIFY(waitIdle(page));
    const auto modify = storedRecord<_CONF_MODIFYUSER>(m_recorderSim, kModifyUser);
    QCOMPARE(QString::fromLatin1(modify.userName), QStringLiteral("default"));
    // The dialog has no edit for this flag in the test, so the 1 must have been carried over from
    // the account as it was read.
    QCOMPARE(int(modify.userInfo.reserved), 1);
    QCOMPARE(QString::fromLatin1(modify.userInfo.memo), QStringLiteral("kept"));

    // the second "twin" row deleted: the first such user's record goes
    QStandardItemModel* m = page->model();
    QCOMPARE(m->index(3, 1).data().toString(), QStringLiteral("twin"));
    // The row is clicked by its index because selectUserRow() would stop at the first "twin".
    QTest::mouseClick(page->tableViewUser->viewport(), Qt::LeftButton, {},
                      page->tableViewUser->visualRect(m->index(3, 1)).center());
    answerBoxes(QStringLiteral("Yes"));
    clearToast();
    QTest::mouseClick(page->toolButtonDeleteUser, Qt::LeftButton);
    QVERIFY(waitToast(QStringLiteral("Delete User Success!")));
    QVERIFY(waitIdle(page));
    const auto deleted = storedRecord<_USER_INFO>(m_recorderSim, kDeleteUser);
    QCOMPARE(QString::fromLatin1(deleted.name), QStringLiteral("twin"));
    // The memo shows which record was sent: row 3 was selected, yet the page looks the user up by
    // name and finds the one in slot 1.
    QCOMPARE(QString::fromLatin1(deleted.memo), QStringLiteral("first"));
    QTRY_COMPARE_WITH_TIMEOUT(page->model()->rowCount(), 3, 10000);

    // 31 bytes: ten three-byte characters and a letter
    const QString name = QString(10, QChar(0x4E2D)) + QLatin1Char('a');
    inDialog(page->toolButtonAddUser, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerAddUser*>(w);
        typeInto(d->lineEditUserName, name);
        clearToast();
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        QVERIFY(waitToast(QStringLiteral("Add User Success!")));
    });
    QVERIFY(waitIdle(page));
    const auto added = storedRecord<_USER_INFO>(m_recorderSim, kAddUser);
    // Ten characters of three bytes and one letter make 31 bytes, the longest name that fits.
    // Exactly 31 bytes are compared, and the next line checks that the 32nd is the terminator.
    QCOMPARE(QByteArray(added.name, 31), name.toUtf8());
    QCOMPARE(int(added.name[31]), 0);
    QCOMPARE(int(static_cast<unsigned char>(added.password[0])), 0);   // the device keeps no copy of it
}

// Stretches or breaks single requests in the simulator to see what the page and the dialogs do
// meanwhile: the buttons are locked while a request runs and must be released after success,
// failure and a lost device alike.
void UserPageTest::oneRequestAtATime()
{
    CUserManagerConfig* page = open();
    QVERIFY(page);
    // A save held by a delay: a second click sends nothing.
    sim().delay("Tessaro_AddGroupInfo", 1500);
    const int before = journalCount("Tessaro_AddGroupInfo");
    inDialog(page->toolButtonAddGroup, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerAddGroup*>(w);
        typeInto(d->lineEditGroup, QStringLiteral("slow"));
        clearToast();
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        // The lock has to be in place as soon as the first click returns, while the delayed answer
        // is still outstanding. A click on a disabled button is dropped, so the count below rises
        // by exactly one.
        QVERIFY(!d->toolButtonOK->isEnabled());
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        QVERIFY(waitToast(QStringLiteral("Add Group Success!")));
    });
    QVERIFY(waitIdle(page));
    QCOMPARE(journalCount("Tessaro_AddGroupInfo"), before + 1);
    // The delay is removed here because the steps that follow need their own timing.
    sim().clearFaults();

    // A failed refresh leaves the table; the actions come back.
    const QStringList shown = rows(page->model());
    // This makes the next read fail once. The table must keep its rows instead of going empty, and
    // the refresh button must come back, or the user could not try again.
    sim().failNext("Tessaro_GetUserManagerConfigInfo", -10002);
    QTest::mouseClick(page->toolButtonRefrush, Qt::LeftButton);
    QVERIFY(!page->toolButtonRefrush->isEnabled());
    QVERIFY(waitIdle(page));
    QVERIFY(page->toolButtonRefrush->isEnabled());
    QCOMPARE(rows(page->model()), shown);

    // The device goes offline mid-request: the dialog's failure, OK usable again.
    sim().delay("Tessaro_AddUserInfo", 1500);
    inDialog(page->toolButtonAddUser, [&](QDialog* w) {
        auto* d = qobject_cast<CUserManagerAddUser*>(w);
        typeInto(d->lineEditUserName, QStringLiteral("late"));
        clearToast();
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        // The device is taken away after the click and while the save is held back, so the request
        // is already under way when the connection goes.
        QVERIFY(sim().setOnline(m_recorderSim, false));
        QVERIFY(waitToast(QStringLiteral("Add User Failed!")));
        QTRY_VERIFY_WITH_TIMEOUT(d->toolButtonOK->isEnabled(), 10000);
    });
    // Faults are cleared and the device is brought back before the test ends, and the wait for the
    // login leaves the recorder connected for whatever runs afterwards.
    sim().clearFaults();
    QVERIFY(sim().setOnline(m_recorderSim, true));
    QVERIFY(waitLoggedIn(m_recorder));
}

MAINT_TEST_MAIN(UserPageTest)
#include "test_user_page.moc"
