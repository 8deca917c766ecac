/*
 * Two tables work side by side: LAN search results on one, stored devices on the other, both fed
 * by models from CModelManager. Column 0 of each row holds the tick and the data roles, and the
 * slots read ids, addresses and logins from there, not from the shown text. Ticked LAN rows go to
 * the core through addDevice and ticked stored rows through removeDevice. Row buttons are
 * registered in button groups under their device id, which leads a click to the right dialog. A
 * timer gathers model changes into one refit of the column widths.
 */
#include "CDeviceManagerWidget.h"

#include "ui_DeviceManagerWidget.h"

#include "CAddGroupDlg.h"
#include "CDeviceEditDlg.h"
#include "CDeviceManagerDelegates.h"
#include "CGlobalLogic.h"
#include "store/CIniStore.h"
#include "CItemOperationWidget.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CModifyDeviceIP.h"
#include "CSearchDeviceThread.h"
#include "DeviceTextChecks.h"
#include "FancyMessageBox.h"
#include "Skin.h"
#include "UserPaths.h"

#include <QSignalBlocker>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <cstring>

#include "CFuncWidgetManager.h"

using namespace DeviceTextChecks;
using kessa::CIniStore;

namespace {

// Sets the position once from the current size: a dialog 400 wide on a desktop of 1920 lands at x
// 760. Without a screen the widget stays where it is.
void centreOnDesktop(QWidget* w)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desk = screen->geometry();
    w->move((desk.width() - w->width()) / 2, (desk.height() - w->height()) / 2);
}

// Reads at most the size of the field, so text that fills it without a terminator does not run on
// into the next one.
QString local8(const char* text, size_t field)
{
    return QString::fromLocal8Bit(text, qsizetype(strnlen(text, field)));
}

} // namespace

// The thread is shared through CFuncWidgetManager and not owned by this widget, so the destructor
// waits for it but does not delete it.
CSearchDeviceThread* CDeviceManagerWidget::searchThread()
{
    return CFuncWidgetManager::Instance()->searchDeviceThread();
}

void CDeviceManagerWidget::startSearch(int timeoutMs, bool ipv6)
{
    CFuncWidgetManager::Instance()->startDeviceSearch(timeoutMs, ipv6);
}

CDeviceManagerWidget::CDeviceManagerWidget(QWidget* parent)
    : CDropWidget(parent)
    , ui(new Ui::DeviceManagerWidget)
{
    CGlobalLogic* logic = CGlobalLogic::Instance();
    CModelManager* models = CModelManager::Instance();

    // 1
    setObjectName(QStringLiteral("MainWidget_CDeviceManagerWidget"));
    ui->setupUi(this);
    setObjectName(QStringLiteral("MainWidget_CDeviceManagerWidget"));
    setAcceptDrops(true);
    // Both groups use device ids as button ids, so that idClicked tells onDeviceInfo() and
    // onModifyIP() which device is meant.
    m_editGroup = new QButtonGroup(this);
    m_editGroup->setExclusive(false);
    m_modifyGroup = new QButtonGroup(this);
    m_modifyGroup->setExclusive(false);
    m_editDlg = new CDeviceEditDlg(this);
    centreOnDesktop(m_editDlg);
    ui->RefreshBtn->hide();
    connect(logic, &CGlobalLogic::searchDeviceEnded, this, &CDeviceManagerWidget::onSearchDeviceEnded);

    // Bit 0 alone gives 1 and no vendor column; any higher bit makes the value exceed 1 and adds
    // one. lanGroupColumn() repeats this test, and the two must agree.
    const bool vendorColumn = logic->getVendorCap() > 1;

    // 2
    CLoadingTableView* lan = ui->searchedDevices;
    lan->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    lan->horizontalHeader()->setSortIndicatorShown(true);
    lan->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    lan->setSortingEnabled(true);
    // The model comes before the calls for single columns below, since a header has no sections
    // without one.
    lan->setFreezeModel(models->getModel(ModelLanSearch), true);
    lan->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    // These are starting widths and also the lower limits that widenNameColumn() keeps to. The
    // optional fifth entry moves the group from column 4 to column 5.
    m_lanWidths = {25, 95, 124, 124};
    if (vendorColumn)
        m_lanWidths << 80;
    for (int c = 0; c < m_lanWidths.size(); ++c)
        lan->setColumnWidth(c, m_lanWidths[c]);
    lan->setObjectName(QStringLiteral("SearchedDeviceTable"));
    lan->horizontalHeader()->setStretchLastSection(true);
    lan->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Opened on double click so that the group cell and the address editor are reachable.
    lan->setEditTriggers(QAbstractItemView::DoubleClicked);

    // 3
    auto selectAll = [](QWidget* table, int left) {
        auto* holder = new CItemOperationWidget(table);
        holder->move(2, 2);
        holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        holder->setFixedSize(23, 30);
        holder->setContentsMargins(left, 5, 5, 5);
        auto* box = new QCheckBox(holder);
        box->setToolTip(tr("Select All"));
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        box->setFixedSize(20, 20);
        holder->addWidget(box, 0);
        holder->show();
        return box;
    };
    m_lanAll = selectAll(lan, 3);

    // 4
    CLoadingTableView* added = ui->ExistingDevices;
    added->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    added->setMouseTracking(true);
    added->setFreezeModel(models->getModel(ModelAddedDevices), true);
    m_addedAll = selectAll(added, 4);
    m_addedAll->parentWidget()->move(0, 0);

    // 5
    if (isCloudOperator())
        ui->AddGroupBtn->hide();

    // 6
    QStandardItemModel* addedModel = models->getModel(ModelAddedDevices);
    // Rows already in the model get their buttons here, because rowsInserted is connected only
    // further down.
    for (int r = 0; r < addedModel->rowCount(); ++r)
        buildRowButtons(r, 20, 22);

    // 7
    ui->checkBoxShowAddedDevices->hide();
    added->setEditTriggers(QAbstractItemView::DoubleClicked);
    added->horizontalHeader()->setSortIndicatorShown(true);
    added->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    added->setSortingEnabled(true);
    added->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    added->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_addedWidths = {25, 95, 122, 124, 65, 75, 45};
    for (int c = 0; c < m_addedWidths.size(); ++c)
        added->setColumnWidth(c, m_addedWidths[c]);
    added->setObjectName(QStringLiteral("AddedDeviceTable"));
    // The filter sees the tables' resize events, on which eventFilter() refits the columns.
    lan->installEventFilter(this);
    added->installEventFilter(this);
    for (QPushButton* b : {ui->ReSearchBtn, ui->RefreshBtn, ui->AddBtn, ui->RemoveBtn, ui->AddManualBtn,
                           ui->AddGroupBtn, ui->pushButtonipv6Search})
        b->setObjectName(QStringLiteral("CommonToolButton"));

    // 8
    connect(ui->ReSearchBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onSearchDevice);
    connect(ui->AddBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onAddSearchedDevice);
    connect(ui->RemoveBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onRemoveDevice);
    connect(ui->AddManualBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onAddManual);
    connect(ui->AddGroupBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onAddGroup);
    connect(ui->pushButtonipv6Search, &QPushButton::clicked, this, &CDeviceManagerWidget::onIPV6Search);
    connect(addedModel, &QAbstractItemModel::rowsInserted, this, &CDeviceManagerWidget::onDeviceRowAdded);
    // The column widths follow the texts the rows show (a serial or a group
    // known after the login); one fit per turn of the event loop.
    m_fitTimer = new QTimer(this);
    m_fitTimer->setSingleShot(true);
    m_fitTimer->setInterval(0);
    connect(m_fitTimer, &QTimer::timeout, this, &CDeviceManagerWidget::fitColumns);
    for (QTableView* table : {static_cast<QTableView*>(added), static_cast<QTableView*>(lan)}) {
        QAbstractItemModel* shown = table->model();
        if (!shown)
            continue;
        // Starting a running timer only restarts it, so fifty rows inserted in one go still lead
        // to a single fitColumns().
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(shown, signal, m_fitTimer, qOverload<>(&QTimer::start));
        connect(shown, &QAbstractItemModel::dataChanged, m_fitTimer, qOverload<>(&QTimer::start));
        connect(shown, &QAbstractItemModel::modelReset, m_fitTimer, qOverload<>(&QTimer::start));
        connect(shown, &QAbstractItemModel::layoutChanged, m_fitTimer, qOverload<>(&QTimer::start));
    }
    connect(m_editGroup, &QButtonGroup::idClicked, this, &CDeviceManagerWidget::onDeviceInfo);
    connect(m_modifyGroup, &QButtonGroup::idClicked, this, &CDeviceManagerWidget::onModifyIP);
    connect(m_lanAll, &QCheckBox::stateChanged, this, &CDeviceManagerWidget::onSelectAllSearchDevices);
    connect(m_addedAll, &QCheckBox::stateChanged, this, &CDeviceManagerWidget::onSelectAllExistDevices);

    // 9
    m_nameDelegate = new CItemDeviceNameDelegate(this);
    m_groupDelegate = new CItemCBGroupDelegate(this);
    m_ipDelegate = new CItemModifyIPDelegate(this);
    // The column numbers here must match the model: 1 is the name in both tables and 3 the address
    // in the LAN table. A view does not own its delegates, hence the widget as their parent.
    added->setItemDelegateForColumn(1, m_nameDelegate);
    lan->setItemDelegateForColumn(lanGroupColumn(), m_groupDelegate);
    lan->setItemDelegateForColumn(3, m_ipDelegate);

    // 10
    {
        const QString path = userSettingsPath();
        const bool on = !path.isEmpty() && CIniStore(path).value(QStringLiteral("System/automodifyip"), false).toBool();
        // Set before stateChanged is connected below, so restoring the saved value does not send
        // it to the core again.
        ui->checkBoxAutoModIP->setChecked(on);
    }

    // 11
    connect(m_ipDelegate, &CItemModifyIPDelegate::ipSaved, this, &CDeviceManagerWidget::onIPSaved);
    connect(m_nameDelegate, &QAbstractItemDelegate::closeEditor, this, &CDeviceManagerWidget::onCloseEditDeviceName);
    connect(ui->checkBoxAutoModIP, &QCheckBox::stateChanged, this, &CDeviceManagerWidget::onEnableAutoModDeviceIP);
    connect(ui->checkBoxShowAddedDevices, &QCheckBox::stateChanged, this,
            &CDeviceManagerWidget::onEnableSearchShowAddedDevices);
    CSearchDeviceThread* thread = searchThread();
    // The signal's value goes straight into setDisabled, so true locks the search button and the
    // LAN table and false releases them.
    connect(thread, &CSearchDeviceThread::searchStateChanged, ui->ReSearchBtn, &QWidget::setDisabled);
    connect(thread, &CSearchDeviceThread::searchStateChanged, lan, &QWidget::setDisabled);
    connect(added, &QAbstractItemView::clicked, this, &CDeviceManagerWidget::onClickedExistingDevicesTable);
    connect(lan, &QAbstractItemView::clicked, this, &CDeviceManagerWidget::onClickedsearchedDevicesTable);
    connect(models, &CModelManager::removeDevice, this, &CDeviceManagerWidget::onRemoveDeviceGroupBtn);
}

CDeviceManagerWidget::~CDeviceManagerWidget()
{
    // Blocks until a running search has finished, so that the form is not deleted in the middle of
    // one.
    if (CSearchDeviceThread* t = searchThread())
        t->wait();
    delete ui;
}

void CDeviceManagerWidget::showEvent(QShowEvent* event)
{
    CDropWidget::showEvent(event);
}

// Settings are kept per logged-in user. Callers take an empty path to mean that there is nowhere
// to read or write them.
QString CDeviceManagerWidget::userSettingsPath() const
{
    Kessa_UserInfo user;
    std::memset(&user, 0, sizeof user);
    CGlobalLogic::Instance()->getLoginedUser(&user);
    return UserPaths::userConfigPath(CMainIni::applicationFolder(), local8(user.Name, sizeof user.Name));
}

// Asks for the account on each call, so the answer follows the current login. The zeroed record
// makes it false if nothing is filled in.
bool CDeviceManagerWidget::isCloudOperator() const
{
    Kessa_UserInfo user;
    std::memset(&user, 0, sizeof user);
    CGlobalLogic::Instance()->getLoginedUser(&user);
    return user.AccountKind == 1;
}

namespace {
// What the last columns need: the row buttons of "Operation", the group box.
const int kNameWidth = 95;
// Pixels that fitColumns() holds back for the last column of each table when it hands the
// remaining room to the name.
const int kOperationWidth = 80;
const int kGroupWidth = 110;
} // namespace

// Only watches: the event always goes on to the base class, so the tables are resized as usual.
bool CDeviceManagerWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == ui->ExistingDevices || watched == ui->searchedDevices))
        fitColumns();
    return CDropWidget::eventFilter(watched, event);
}

void CDeviceManagerWidget::fitColumns()
{
    widenNameColumn(ui->ExistingDevices, kNameWidth, kOperationWidth, m_addedWidths);
    widenNameColumn(ui->searchedDevices, kNameWidth, kGroupWidth, m_lanWidths);
}

// First widens the middle columns to fit their contents, then gives the name column what is left.
// The order matters, because the remaining room depends on the widths just set. Column 0 keeps its
// width.
void CDeviceManagerWidget::widenNameColumn(FreezeTableWidget* table, int nameWidth, int lastWidth, const QList<int>& widths)
{
    QHeaderView* header = table->horizontalHeader();
    const int last = header->count() - 1;
    // With fewer than three columns there is none between the name and the last one.
    if (last < 2)
        return;
    // The columns between the name and the last one take what their header
    // and their rows need (a cloud serial, a group name) with a little air,
    // so that no text runs into the grid lines, never less than their own
    // width.
    const int air = 6;
    for (int c = 2; c < last; ++c) {
        // Content of 130 pixels asks for 136, which beats a starting width of 122; content of 100
        // asks for 106 and the column stays at 122.
        const int needed = qMax(table->contentWidth(c), header->sectionSizeHint(c)) + air;
        const int width = qMax(c < widths.size() ? widths[c] : 0, needed);
        // Leaving an unchanged section alone saves the header a needless resize and relayout.
        if (header->sectionSize(c) != width)
            header->resizeSection(c, width);
    }
    int others = 0;
    for (int c = 0; c < last; ++c)
        if (c != 1)
            others += header->sectionSize(c);
    // The table's width includes its frame, row header and scroll bar, none of which is available
    // to the columns.
    const int room = table->width() - 2 * table->frameWidth() - table->verticalHeader()->width() -
                     (table->verticalScrollBar()->isVisible() ? table->verticalScrollBar()->width() : 0);
    // With the starting widths of the added table the other columns take 25 + 122 + 124 + 65 + 75
    // = 411. A room of 798 leaves 798 - 411 - 80 = 307 for the name. A room of 500 would leave 9,
    // so the minimum of 95 holds and the table scrolls sideways.
    header->resizeSection(1, qMax(nameWidth, room - others - lastWidth));
}

int CDeviceManagerWidget::lanGroupColumn() const
{
    return CGlobalLogic::Instance()->getVendorCap() > 1 ? 5 : 4;
}

// Builds the buttons of one added device and places them in column 6. The id comes from RoleId in
// column 0, so that item has to exist by now; a row without it gets no buttons.
void CDeviceManagerWidget::buildRowButtons(int row, int size, int cloudSize)
{
    QStandardItemModel* model = CModelManager::Instance()->getModel(ModelAddedDevices);
    QStandardItem* zero = model->item(row, 0);
    if (!zero)
        return;
    const int id = zero->data(RoleId).toInt();
    auto* holder = new CItemOperationWidget(this);
    auto button = [&](const char* name, const char* icon, const QString& tip, int side) {
        auto* b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        b->setIcon(QIcon(skinPath() + QLatin1String(icon)));
        b->setToolTip(tip);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        b->setFixedSize(side, side);
        b->setIconSize(QSize(side, side));
        return b;
    };
    QToolButton* edit = button("EditDeviceButton", "/icons/edit.png", tr("Edit"), size);
    holder->addWidget(edit, id);
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    // Offered only where the vendor supports it and the device is reached by address (kind 0 or
    // -1), not by serial or UUID. onModifyIP() checks the vendor again.
    if (CGlobalLogic::Instance()->getDeviceInfo(id, &d) > 0 && Kessa_IsZephVendor(d.Vendor) &&
        (d.LoginType == 0 || d.LoginType == -1)) {
        QToolButton* modify = button("ModifyIpButton", "/icons/modifyip.png", tr("Modify IP"), size);
        holder->addWidget(modify, id);
        m_modifyGroup->addButton(modify, id);
    }
    // This button only marks the device as being in the cloud account. It joins neither button
    // group, so a click on it opens no dialog.
    if (isCloudOperator()) {
        QToolButton* cloud = button("CloudButton", "/icons/cloud.png", tr("Device Has been Added to My Cloud"), cloudSize);
        cloud->setCheckable(true);
        cloud->setChecked(true);
        holder->addWidget(cloud, id);
    }
    m_editGroup->addButton(edit, id);
    ui->ExistingDevices->setIndexWidget(model->index(row, 6), holder);
}

// Both first and last are included in the range, as Qt's rowsInserted defines it.
void CDeviceManagerWidget::onDeviceRowAdded(const QModelIndex&, int first, int last)
{
    for (int r = first; r <= last; ++r)
        buildRowButtons(r, 22, 22);
}

void CDeviceManagerWidget::onSearchDevice()
{
    // Runs for up to 6000 milliseconds, as does the IPv6 search, which differs only in the flag.
    startSearch(6000, false);
}

void CDeviceManagerWidget::onIPV6Search()
{
    startSearch(6000, true);
}

void CDeviceManagerWidget::onSearchDeviceEnded() {}

void CDeviceManagerWidget::onEnableSearchShowAddedDevices(int state)
{
    searchThread()->setShowAdded(state != 0);
}

// Adds the ticked LAN rows one by one. A row that fails keeps its place and its tick, and the loop
// goes on with the next.
void CDeviceManagerWidget::onAddSearchedDevice()
{
    QStandardItemModel* lan = CModelManager::Instance()->getModel(ModelLanSearch);
    const int groupColumn = lanGroupColumn();
    bool any = false;
    for (int r = 0; r < lan->rowCount(); ++r) {
        QStandardItem* zero = lan->item(r, 0);
        if (!zero || zero->checkState() != Qt::Checked)
            continue;
        // Set before the row is tried, so the hint at the end appears only when nothing was
        // ticked, not when adding failed.
        any = true;
        const QString address = zero->data(RoleAddress).toString();
        const int port = zero->data(RolePort).toInt();
        const QString identity = zero->data(RoleIdentity).toString();
        const int vendor = zero->data(RoleVendor).toInt();
        const QString user = zero->data(RoleUser).toString();
        const QString password = zero->data(RolePassword).toString();
        QStandardItem* groupItem = lan->item(r, groupColumn);
        // The id is put there by the group editor; a row without a group item goes to group 0.
        const int group = groupItem ? groupItem->data(RoleGroupId).toInt() : 0;
        QStandardItem* nameItem = lan->item(r, 1);
        const QString name = nameItem ? nameItem->text() : QString();
        const int colon = address.indexOf(QLatin1Char(':'));
        const int addType = colon > 0 ? 5 : -1;
        if (localBytes(name) >= 64) {
            FancyMessageBox::showMessage(lengthToast(tr("Device name"), 64));
            continue;
        }
        const int result = CGlobalLogic::Instance()->addDevice(group, addType, address, port, identity, user,
                                                               password, name, vendor);
        if (result > 0) {
            lan->removeRow(r);
            // The next row has moved up into this place, so the index steps back to avoid skipping
            // it.
            --r;
        } else if (result != -100) {
            // -100 gets no message here, just as in the edit dialog.
            FancyMessageBox::showMessage(CGlobalLogic::errorString(result));
        }
    }
    if (!any)
        FancyMessageBox::showMessage(tr("Please select one item in the left!"));
}

void CDeviceManagerWidget::onRemoveDevice()
{
    QStandardItemModel* model = CModelManager::Instance()->getModel(ModelAddedDevices);
    // The ticked devices first: each removal takes rows out of the model
    // (and its events may change others), so rows are not walked meanwhile.
    QList<int> ticked;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStandardItem* zero = model->item(r, 0);
        if (zero && zero->checkState() == Qt::Checked)
            ticked << zero->data(RoleId).toInt();
    }
    const bool any = !ticked.isEmpty();
    for (int id : ticked) {
        const int result = CGlobalLogic::Instance()->removeDevice(id);
        if (result < 0) {
            FancyMessageBox::showMessage(tr("remove device failed, please try again"));
            continue;
        }
        // The button may be gone from the group already, as onRemoveDeviceGroupBtn() takes it out
        // on the model manager's removeDevice signal; button() then returns null.
        if (QAbstractButton* b = m_editGroup->button(id))
            m_editGroup->removeButton(b);
    }
    if (!any)
        FancyMessageBox::showMessage(tr("Please select one item in the right!"));
}

void CDeviceManagerWidget::onAddManual()
{
    // The id has to be set before exec(), because the dialog loads its fields when it is shown.
    m_editDlg->setDeviceId(-1);
    emit dialogOpening(m_editDlg);
    m_editDlg->exec();
}

void CDeviceManagerWidget::onDeviceInfo(int id)
{
    QStandardItemModel* model = CModelManager::Instance()->getModel(ModelAddedDevices);
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->item(r, 0)->data(RoleId).toInt() == id) {
            ui->ExistingDevices->clearFocus();
            break;
        }
    }
    m_editDlg->setDeviceId(id);
    emit dialogOpening(m_editDlg);
    m_editDlg->exec();
}

void CDeviceManagerWidget::onAddGroup()
{
    CAddGroupDlg dialog(nullptr);
    // Points at a dialog on the stack, so it is valid only while exec() runs and is cleared
    // straight after.
    m_addGroupDlg = &dialog;
    emit dialogOpening(&dialog);
    dialog.exec();
    m_addGroupDlg = nullptr;
}

// Opens the address dialog for a stored device after two checks, each with its own message: the
// vendor must support the change, and the record must hold a MAC, which setDevice() is given along
// with the serial.
void CDeviceManagerWidget::onModifyIP(int id)
{
    ui->ExistingDevices->clearFocus();
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    CGlobalLogic::Instance()->getDeviceInfo(id, &d);
    if (!Kessa_IsZephVendor(d.Vendor)) {
        FancyMessageBox::showMessage(tr("This device isn't support Modify IP!"));
        return;
    }
    const QString mac = local8(d.MAC, sizeof d.MAC);
    if (mac.isEmpty()) {
        FancyMessageBox::showMessage(tr("Manually add device isn't support Modify IP!"));
        return;
    }
    // Created on first use and then kept, so later calls only give it another device.
    if (!m_modifyDlg) {
        m_modifyDlg = new CModifyDeviceIP(this);
        centreOnDesktop(m_modifyDlg);
    }
    if (m_modifyDlg->setDevice(local8(d.CloudID, sizeof d.CloudID), mac) > 0) {
        emit dialogOpening(m_modifyDlg);
        m_modifyDlg->exec();
    } else {
        m_modifyDlg->hide();
    }
}

// Copies the header box's state to each row. These ticks are what onAddSearchedDevice() goes by.
void CDeviceManagerWidget::onSelectAllSearchDevices(int state)
{
    QStandardItemModel* m = CModelManager::Instance()->getModel(ModelLanSearch);
    if (!m)
        return;
    for (int r = 0; r < m->rowCount(); ++r)
        m->item(r, 0)->setCheckState(Qt::CheckState(state));
}

// The same for the stored devices, whose ticks onRemoveDevice() collects.
void CDeviceManagerWidget::onSelectAllExistDevices(int state)
{
    QStandardItemModel* m = CModelManager::Instance()->getModel(ModelAddedDevices);
    if (!m)
        return;
    for (int r = 0; r < m->rowCount(); ++r)
        m->item(r, 0)->setCheckState(Qt::CheckState(state));
}

// Undoes a refused rename. The delegate has already written the typed text into the model, so the
// stored name has to go back into both the role in column 0 and the visible cell. Rows are matched
// by device id, not by position.
void CDeviceManagerWidget::restoreName(long deviceId, const QString& name)
{
    QStandardItemModel* m = CModelManager::Instance()->getModel(ModelAddedDevices);
    for (int r = 0; r < m->rowCount(); ++r) {
        QStandardItem* zero = m->item(r, 0);
        if (zero->data(RoleId).toLongLong() != deviceId)
            continue;
        zero->setData(name, RoleDeviceName);
        m->setData(m->index(r, 1), name, Qt::EditRole);
        m->setData(m->index(r, 1), int(Qt::AlignCenter), Qt::TextAlignmentRole);
    }
}

// Completes a rename once the editor closes: it finds the device through the row kept in the
// placeholder, checks the text and saves it. Each refusal shows a message and calls restoreName(),
// so the table does not go on showing a name the core does not have.
void CDeviceManagerWidget::onCloseEditDeviceName(QWidget* editor, QAbstractItemDelegate::EndEditHint)
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return;
    const QString name = edit->text();
    bool ok = false;
    const int row = edit->placeholderText().toInt(&ok);
    QStandardItemModel* m = CModelManager::Instance()->getModel(ModelAddedDevices);
    QStandardItem* zero = ok ? m->item(row, 0) : nullptr;
    if (!zero)
        return;
    const long id = zero->data(RoleId).toLongLong();
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    if (CGlobalLogic::Instance()->getDeviceInfo(id, &d) <= 0)
        return;
    const QString stored = local8(d.Name, sizeof d.Name);
    if (hasForbiddenNameChar(name)) {
        FancyMessageBox::showMessage(forbiddenNameToast());
        restoreName(id, stored);
        return;
    }
    // An unchanged name needs no save.
    if (name == stored)
        return;
    if (name.isEmpty()) {
        FancyMessageBox::showMessage(CDeviceEditDlg::tr("Device name is Empty!"));
        restoreName(id, stored);
        return;
    }
    if (localBytes(name) >= 64) {
        FancyMessageBox::showMessage(lengthToast(CDeviceEditDlg::tr("Device name"), 64));
        restoreName(id, stored);
        return;
    }
    // Only the name is replaced in the record read above, so the other settings go back as they
    // were.
    copyField(d.Name, sizeof d.Name, name);
    const int result = CGlobalLogic::Instance()->editDevice(id, &d);
    if (result >= 0)
        return;
    // Translates editDevice results for errorString(): -1, the existing device, becomes -12, the
    // code addDevice uses for it; -2 stays and any other failure becomes 0.
    const int code = result == -1 ? -12 : result == -2 ? -2 : 0;
    FancyMessageBox::showMessage(CGlobalLogic::errorString(code));
    restoreName(id, stored);
}

// Brings the LAN row up to date after its address was changed. The row number dates from when the
// editor was filled, so it is checked against the present model first.
void CDeviceManagerWidget::onIPSaved(int row, QString address, int port, QString mask, QString gateway)
{
    QStandardItemModel* m = CModelManager::Instance()->getModel(ModelLanSearch);
    if (row < 0 || row >= m->rowCount())
        return;
    QStandardItem* zero = m->item(row, 0);
    if (!zero)
        return;
    const QString old = zero->data(RoleAddress).toString();
    if (address != old) {
        if (QStandardItem* name = m->item(row, 1)) {
            if (name->text() == old)
                name->setText(address);
        }
    }
    if (QStandardItem* ip = m->item(row, 3)) {
        ip->setData(address, RoleAddress);
        ip->setData(port, RolePort);
        ip->setData(mask, RoleMask);
        ip->setData(gateway, RoleGateway);
        ip->setText(QStringLiteral("%1:%2").arg(address).arg(port));
    }
    // Column 0 needs them too: onAddSearchedDevice() takes the address and port from there.
    zero->setData(address, RoleAddress);
    zero->setData(port, RolePort);
}

// The core is asked first and the setting is written only if it did not refuse, so the file the
// constructor reads back stays in line with it.
void CDeviceManagerWidget::onEnableAutoModDeviceIP(int state)
{
    const int set = CGlobalLogic::Instance()->enableAutoModDeviceIP(state != 0 ? 1 : 0);
    if (FancyMessageBox::showIfNoPower(set)) {
        // Client configuration is not this operator's: the box and the
        // setting stay as they were.
        const QSignalBlocker blocker(ui->checkBoxAutoModIP);
        // Without the blocker this would call the slot again with the opposite state and send a
        // second request to the core.
        ui->checkBoxAutoModIP->setChecked(state == 0);
        return;
    }
    const QString path = userSettingsPath();
    if (path.isEmpty())
        return;
    CIniStore::write(path, {{QStringLiteral("System/automodifyip"), state != 0}});
}

void CDeviceManagerWidget::onClickedExistingDevicesTable(const QModelIndex& index)
{
    if (index.isValid() && index.row() >= 0 && index.column() >= 0 && index.model())
        ui->ExistingDevices->setCurrentIndex(index);
}

void CDeviceManagerWidget::onClickedsearchedDevicesTable(const QModelIndex& index)
{
    if (index.isValid() && index.row() >= 0 && index.column() >= 0 && index.model())
        ui->searchedDevices->setCurrentIndex(index);
}

// Takes a removed device's buttons out of both groups, so that its id no longer finds them. Either
// may be missing: the Modify IP button exists for some devices only.
void CDeviceManagerWidget::onRemoveDeviceGroupBtn(long deviceId)
{
    if (QAbstractButton* b = m_editGroup->button(int(deviceId)))
        m_editGroup->removeButton(b);
    if (QAbstractButton* b = m_modifyGroup->button(int(deviceId)))
        m_modifyGroup->removeButton(b);
}
