// What the five account dialogs share: the box-dialog frame, the device
// and channel a request goes to, a private copy of the account database,
// the right-name table, the rights table, the name and length checks, the
// answer texts and the one request at a time. Secrets (the database copy,
// whose password fields are the device's, and each request record) are
// zeroed when released; no record or password goes to a log.
#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class QGridLayout;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QAbstractButton;
struct _USER_MANAGE_INFO;

// The page's right names as the device spells them, and their display texts.
struct UserRightNames {
    QStringList keys;
    QStringList texts;
    QString textOf(const QString& name) const;
};

namespace user_account {

// Frees a block after zeroing it.
struct ZeroingDelete {
    size_t size = 0;
    void operator()(char* p) const;
};
using SecretBuffer = std::unique_ptr<char[], ZeroingDelete>;
SecretBuffer secretBuffer(size_t size);

// A field's text, converted from the local 8-bit encoding.
QString fieldText(const char* field);
// The name rule of users and groups, on a trimmed copy: not empty, no leading
// "&", none of . [ ] % " \ in its bytes.
bool nameAllowed(const QString& name);
// Text into a 32-byte field; false (and the toast "<label> is too long!")
// when its local 8-bit form exceeds 31 bytes.
bool putField(char* field, const QString& text, const QString& label);
// A memo is cut at a character boundary to fit.
void putMemo(char* field, const QString& text);
// The counts of a database brought within its arrays.
int rightCount(const _USER_MANAGE_INFO& db);
int groupCount(const _USER_MANAGE_INFO& db);
int userCount(const _USER_MANAGE_INFO& db);
int clampCount(int n, int top);

// The text of a refused account change: the device's codes as far as the
// core delivers them, else the operation's failure text.
QString answerText(int result, const QString& failure);

}   // namespace user_account

class CUserAccountDialog : public QDialog
{
    Q_OBJECT

public:
    bool requestPending() const { return m_pending; }
    const _USER_MANAGE_INFO* database() const;
    QStandardItemModel* rightsModel() const { return m_rightsModel; }

protected:
    CUserAccountDialog(const QString& className, QWidget* parent);
    ~CUserAccountDialog() override;

    // Takes a fresh database copy and the target; false for a null database.
    bool prepare(long deviceId, int channel, int type, const _USER_MANAGE_INFO* database,
                 const UserRightNames* names);
    void release();
    void setupRightsTable(QTableView* table);
    void clearRights();
    // Appends a numbered, checkable row whose data is the right's own name.
    void appendRight(const char* name, bool checked);
    void setAllRights(bool checked);
    QList<int> checkedRows() const;
    // Sends the record; the send button stays disabled until the answer.
    // The core copies the record at the call, so it is zeroed right after.
    bool send(int type, char* record, int size);
    // An answer to our request: false when none was pending (a stray one).
    bool takeAnswer();
    void setSendButton(QAbstractButton* button) { m_sendButton = button; }
    // Shows the text, and on a success (-100 too: done after a restart)
    // releases the buffers and accepts.
    bool finish(int result, const QString& success, const QString& failure);
    // The centred OK and Cancel row the dialogs end with (spacing -1: the
    // outer layout's); OK becomes the send button.
    QGridLayout* buttonRow(const QString& layoutName, int spacing, QToolButton** ok, QToolButton** cancel);
    // Cancel: closes, and drops the buffers unless an answer is still due
    // (its handler drops them).
    void closeAndRelease();

    long m_deviceId = -1;
    int m_channel = -1;
    int m_type = -1;
    bool m_hideDefault = false;
    UserRightNames m_rights;
    user_account::SecretBuffer m_database;
    QStandardItemModel* m_rightsModel = nullptr;
    // The request record of the dialog's own type.
    user_account::SecretBuffer m_record;

private:
    QAbstractButton* m_sendButton = nullptr;
    bool m_pending = false;
};
