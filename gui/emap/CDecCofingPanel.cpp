/*
 * Builds the page where video wall schemes are chosen and edited: two drag-source trees, a scheme
 * selector, the wall scene and the edit buttons. The manager owns the schemes, while the scene and
 * m_current merely point into them, so the pointers must be dropped before a scheme goes.
 * Selection runs through onComboScheme, which loads the scheme into the scene and decides whether
 * it opens for editing. m_newScheme asks for edit mode at the next selection, m_unsavedNew asks
 * for the save prompt when the selection moves on, and m_edit mirrors the scene's editable state.
 */
#include "CDecCofingPanel.h"

#include "CDecoderDisplayBox.h"
#include "CDecoderSchemeFile.h"
#include "CDrawerBox.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CMyFilterTreeView.h"
#include "CSchemeNameDlg.h"
#include "CTvWallScene.h"
#include "DeviceTreeDefs.h"
#include "LoginedUser.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

CDecCofingPanel::CDecCofingPanel(QWidget* parent)
    : QFrame(parent)
{
    // The form: drawer on the left; scheme bar, wall and buttons on the right.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_drawer = new CDrawerBox(this);
    m_drawer->setObjectName(QStringLiteral("m_drawer"));
    m_drawer->setFrameShape(QFrame::StyledPanel);
    m_drawer->setFrameShadow(QFrame::Sunken);
    row->addWidget(m_drawer);
    auto* grid = new QGridLayout;
    row->addLayout(grid);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("TVWallTop"));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(15, 3, 15, 3);
    m_lbScheme = new QLabel(top);
    m_lbScheme->setObjectName(QStringLiteral("m_lbScheme"));
    m_comboBox = new QComboBox(top);
    m_comboBox->setObjectName(QStringLiteral("m_comboBox"));
    m_comboBox->setMinimumWidth(200);
    topRow->addWidget(m_lbScheme);
    topRow->addWidget(m_comboBox);
    topRow->addStretch();
    grid->addWidget(top, 0, 0);

    m_view = new QGraphicsView(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->addWidget(m_view, 1, 0);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Bottom"));
    bottom->setMinimumHeight(36);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(9, 0, 9, 0);
    bottomRow->setSpacing(6);
    bottomRow->addStretch();
    m_btnNew = new QToolButton(bottom);
    m_btnModify = new QToolButton(bottom);
    m_btnDelete = new QToolButton(bottom);
    m_btnSave = new QToolButton(bottom);
    for (QToolButton* b : {m_btnNew, m_btnModify, m_btnDelete, m_btnSave})
        bottomRow->addWidget(b);
    grid->addWidget(bottom, 2, 0);

    // 1. Flags cleared, no scheme; the trees in the drawer.
    createTrees();
    m_drawer->setFixedWidth(190);
    m_drawer->addItem(tr("Decoder"), m_decoderTree);
    m_drawer->addItem(tr("Cameras"), m_cameraTree);

    // 2. The wall.
    m_scene = new QTVWallScene(this);
    m_scene->setSceneRect(0, 0, 2000, 1000);
    // A device counts as online when its record is found and holds a positive login handle. The
    // lambda captures nothing, so it does not depend on the panel's lifetime.
    m_scene->setOnlineQuery([](long id) {
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        return CGlobalLogic::Instance()->getDeviceInfo(id, &d) == 1 && d.LoginHandle > 0;
    });
    m_view->setScene(m_scene);
    m_view->setDragMode(QGraphicsView::ScrollHandDrag);

    // 3. The logged-in user's schemes; a missing or bad file gives none.
    const QString folder = LoginedUser::folder();
    // The folder is created up front so that a later save has a place to write; with an empty
    // folder name the path stays empty.
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        m_path = folder + QStringLiteral("/DecoderXml.xml");
    }
    m_manager = std::make_unique<CXmlDecoderPreProgramManager>();
    m_manager->load(m_path.toUtf8());

    // 5. Texts, names and connections (before the combo fills, which selects).
    m_lbScheme->setText(tr("Scheme"));
    m_btnNew->setText(tr("New"));
    m_btnModify->setText(tr("Modify"));
    m_btnDelete->setText(tr("Delete"));
    m_btnSave->setText(tr("save"));
    for (QToolButton* b : {m_btnNew, m_btnModify, m_btnDelete, m_btnSave})
        b->setObjectName(QStringLiteral("NormalFunctionToolButton"));
    setObjectName(QStringLiteral("MainWidget_CDecCofingPanel"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    connect(m_btnNew, &QToolButton::clicked, this, &CDecCofingPanel::onNewScheme);
    connect(m_btnModify, &QToolButton::clicked, this, qOverload<>(&CDecCofingPanel::onModify));
    connect(m_btnDelete, &QToolButton::clicked, this, &CDecCofingPanel::onRemoveScheme);
    connect(m_btnSave, &QToolButton::clicked, this, qOverload<bool>(&CDecCofingPanel::onSavePreProgram));
    connect(m_comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDecCofingPanel::onComboScheme);
    connect(m_scene, &QTVWallScene::doubleClicked, this, &CDecCofingPanel::onShowDecoderDisplay);
    // Queued: the menu opens after the item's release handler has returned
    // (its "Delete" removes that very item).
    connect(m_scene, &QTVWallScene::rightClicked, this, qOverload<long>(&CDecCofingPanel::onShowDecRightMenu),
            Qt::QueuedConnection);
    CGlobalLogic* logic = CGlobalLogic::Instance();
    connect(logic, &CGlobalLogic::deviceDisconected, m_scene, &QTVWallScene::onDeviceDisconnect);
    connect(logic, &CGlobalLogic::deviceConnected, m_scene, &QTVWallScene::onDeviceConnect);

    // 4. The schemes into the selector.
    fillSchemeCombo();
}

// Members are destroyed before the QFrame base deletes its children, so without this call the
// scene would outlive the schemes its items point to.
CDecCofingPanel::~CDecCofingPanel()
{
    // The wall's items point into the schemes: they go first.
    m_scene->forgetScheme();
}

void CDecCofingPanel::createTrees()
{
    CModelManager* models = CModelManager::Instance();
    m_decoderTree = new CMyFilterTreeView(this);
    m_decoderTree->setModel(models->getModel(ModelDecoderTree));
    m_cameraTree = new CMyFilterTreeView(this);
    m_cameraTree->setModel(models->getModel(ModelSourceTree));
    for (CMyFilterTreeView* tree : {m_decoderTree, m_cameraTree}) {
        tree->setDragEnabled(true);
        tree->setDragDropMode(QAbstractItemView::DragOnly);
    }
    // Mouse events of an item view arrive at its viewport, so a filter on the tree itself would
    // miss the right click.
    m_decoderTree->viewport()->installEventFilter(this);
}

bool CDecCofingPanel::schemeNameExists(const QString& name) const
{
    return m_manager->hasSchemeName(name);
}

// Save and the other three buttons exclude each other, so no scheme can be added, opened for
// change or deleted from the buttons during an edit.
void CDecCofingPanel::showEditButtons(bool editing)
{
    m_btnNew->setVisible(!editing);
    m_btnModify->setVisible(!editing);
    m_btnDelete->setVisible(!editing);
    m_btnSave->setVisible(editing);
}

void CDecCofingPanel::fillSchemeCombo()
{
    // With no schemes only New makes sense, and the combo stays empty.
    if (m_manager->schemes().isEmpty()) {
        m_btnNew->show();
        m_btnModify->hide();
        m_btnDelete->hide();
        m_btnSave->hide();
        return;
    }
    for (DecoderPreProgram* scheme : m_manager->schemes()) {
        // Read before the insertion, because the first entry's selection runs onComboScheme, which
        // sets the flag. With A unused and B used, adding A loads and marks it; adding B then
        // selects B, which marks B and clears A. If several are marked, the last one wins.
        const bool used = scheme->used;
        // The first entry selects itself on insertion.
        m_comboBox->addItem(scheme->name, scheme->id);
        if (used)
            m_comboBox->setCurrentIndex(m_comboBox->count() - 1);
    }
    showEditButtons(false);
    m_scene->setEditable(false);
    m_edit = false;
}

void CDecCofingPanel::onComboScheme(int index)
{
    // The selection has already moved when this prompt appears, and either answer goes on to the
    // chosen scheme; OK writes the file first. Clearing both flags makes that scheme open
    // read-only.
    if (m_unsavedNew) {
        QMessageBox box(QMessageBox::Warning, tr("Prompt"),
                        tr("Current Scheme has not been saved, do you want to save it or not?"), QMessageBox::NoButton,
                        this);
        QPushButton* ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
        box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.exec();
        if (box.clickedButton() == ok)
            onSavePreProgram(false);
        m_unsavedNew = false;
        m_newScheme = false;
    }
    // Entries carry the scheme id, so the lookup does not depend on the combo's order matching the
    // manager's. An index of -1, as for an emptied combo, gives null.
    DecoderPreProgram* scheme = index >= 0 ? m_manager->scheme(m_comboBox->itemData(index).toInt()) : nullptr;
    if (scheme) {
        scheme->used = true;
        m_scene->loadScheme(scheme);
        // The comparison matters when the same scheme is loaded again: without it the mark just
        // set would be cleared.
        if (m_current && m_current != scheme)
            m_current->used = false;
        m_current = scheme;
        const bool editing = m_newScheme;
        showEditButtons(editing);
        m_scene->setEditable(editing);
        m_edit = editing;
    } else {
        // Nothing selected: the wall forgets the scheme, which may be gone.
        m_scene->forgetScheme();
        m_current = nullptr;
        m_newScheme = false;
        showEditButtons(false);
        m_scene->setEditable(false);
        m_edit = false;
    }
}

void CDecCofingPanel::onNewScheme()
{
    QString proposed;
    // Offers the first free number: with 1 and 2 taken, the proposal ends in 3. The user may still
    // type another name.
    for (int i = 1; i <= 256; ++i) {
        proposed = tr("New Scheme") + QLatin1Char(' ') + QString::number(i);
        if (!schemeNameExists(proposed))
            break;
    }
    bool ok = false;
    const QString text =
        CInputDialog::getText(this, tr("New Scheme"), tr("Scheme Name:"), QLineEdit::Normal, proposed, &ok);
    if (!ok || text.isEmpty())
        return;
    DecoderPreProgram* scheme = m_manager->addScheme(text);
    // Set before the combo changes, since the selection runs onComboScheme at once and that reads
    // it to open the scheme for editing.
    m_newScheme = true;
    m_comboBox->addItem(scheme->name, scheme->id);
    m_comboBox->setCurrentIndex(m_comboBox->count() - 1);
    // Set last: if it were already true during the selection above, the new scheme would raise its
    // own save prompt.
    m_unsavedNew = true;
}

// Switches between viewing and editing the loaded scheme; buttons, scene and m_edit must change
// together, as the wall menu relies on m_edit to offer Delete.
void CDecCofingPanel::onModify(bool on)
{
    showEditButtons(on);
    m_scene->setEditable(on);
    m_edit = on;
}

// Ends the edit and then writes the file. onComboScheme also calls this from its prompt, so it
// must not touch the selection.
void CDecCofingPanel::onSavePreProgram(bool)
{
    showEditButtons(false);
    m_newScheme = false;
    m_edit = false;
    m_unsavedNew = false;
    m_scene->setEditable(false);
    m_manager->save();
}

void CDecCofingPanel::onRemoveScheme()
{
    if (!m_current)
        return;
    // The id is copied and m_current cleared before the scheme goes. removeItem can change the
    // selection and so run onComboScheme, which would otherwise write to the deleted scheme
    // through m_current.
    const int id = m_current->id;
    m_current = nullptr;
    // The wall's items point into the scheme about to go.
    m_scene->forgetScheme();
    m_manager->removeScheme(id);
    m_comboBox->removeItem(m_comboBox->currentIndex());
    showEditButtons(false);
    m_newScheme = false;
    m_edit = false;
    m_unsavedNew = false;
    m_scene->setEditable(false);
    // Saved after the combo has settled, so the file also records the used mark of a scheme
    // selected in its place.
    m_manager->save();
    // Leaves New alone, as fillSchemeCombo does for an empty list; showEditButtons above had shown
    // all three.
    if (m_comboBox->count() == 0) {
        m_btnModify->hide();
        m_btnDelete->hide();
    }
}

// The id is parked in a member because the menu's signal passes only the action. exec blocks until
// the menu closes and onMenuTriggered runs within it, so the id is reset only afterwards. Delete
// needs both the caller's leave and edit mode; the tree passes 0 and so never gets it.
void CDecCofingPanel::onShowDecRightMenu(long decoderId, int allowDelete)
{
    m_menuDecoderId = decoderId;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("TVWallMenu"));
    menu.addAction(tr("Preview"))->setData(0);
    if (allowDelete != 0 && m_edit)
        menu.addAction(tr("Delete"))->setData(2);
    connect(&menu, &QMenu::triggered, this, &CDecCofingPanel::onMenuTriggered);
    menu.exec(QCursor::pos());
    m_menuDecoderId = -1;
}

void CDecCofingPanel::onMenuTriggered(QAction* action)
{
    if (!action)
        return;
    // The numbers are those stored with setData when the menu was built; the two places must
    // agree.
    const int what = action->data().toInt();
    if (what == 0)
        onShowDecoderDisplay(m_menuDecoderId);
    else if (what == 2)
        m_scene->removeDecoder(m_menuDecoderId);
}

bool CDecCofingPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the event always goes on to the base class, so the tree still handles its own
    // clicks.
    if (watched == m_decoderTree->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::RightButton) {
            const QModelIndex index = m_decoderTree->indexAt(e->position().toPoint());
            if (index.isValid() && index.data(RoleDeviceType).toInt() == 3) {
                // Opened once the release is done: the popup then gets the pointer.
                const long id = long(index.data(RoleId).toLongLong());
                QMetaObject::invokeMethod(this, [this, id] { onShowDecRightMenu(id, 0); }, Qt::QueuedConnection);
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

void CDecCofingPanel::onShowDecoderDisplay(long decoderId)
{
    // The box is created at first use, over the wall's top left corner in screen coordinates.
    // Later calls reuse it and leave its place and size alone.
    if (!m_box) {
        m_box = new CDecoderDisplayBox(this);
        m_box->resize(800, 600);
        m_box->move(m_view->mapToGlobal(QPoint(0, 0)));
    }
    // A decoder that cannot be shown also hides the box, so it does not stay open for the previous
    // one.
    if (m_box->showDecoder(decoderId))
        m_box->show();
    else
        m_box->hide();
}

// QWidget's show() and hide() both pass through this virtual, so the box closes along with the
// panel. It is kept for reuse and does not reopen when the panel returns.
void CDecCofingPanel::setVisible(bool visible)
{
    QFrame::setVisible(visible);
    if (!visible && m_box)
        m_box->hide();
}
