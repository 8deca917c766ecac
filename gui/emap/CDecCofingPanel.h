// The TV wall page (function 42): decoders arranged on a wall in named
// schemes kept in the user's "DecoderXml.xml". Left a drawer with the
// decoder and camera trees; right the scheme selector, the wall and the
// buttons New, Modify, Delete and save. A decoder's display box gives its
// digital channels their camera sources. GUI thread only.
#pragma once

#include <QFrame>

#include <memory>

class CDecoderDisplayBox;
class CDrawerBox;
class CMyFilterTreeView;
class CXmlDecoderPreProgramManager;
class QAction;
class QComboBox;
class QGraphicsView;
class QLabel;
class QToolButton;
class QTVWallScene;
struct DecoderPreProgram;

class CDecCofingPanel : public QFrame
{
    Q_OBJECT

public:
    explicit CDecCofingPanel(QWidget* parent = nullptr);
    ~CDecCofingPanel() override;

    // True when a scheme has exactly that name (the name dialog asks).
    bool schemeNameExists(const QString& name) const;
    void setVisible(bool visible) override;

    // For the page's checks and benchmarks.
    CXmlDecoderPreProgramManager* schemeManager() const { return m_manager.get(); }
    QTVWallScene* wall() const { return m_scene; }
    QGraphicsView* wallView() const { return m_view; }
    QComboBox* schemeCombo() const { return m_comboBox; }
    QToolButton* newButton() const { return m_btnNew; }
    QToolButton* modifyButton() const { return m_btnModify; }
    QToolButton* deleteButton() const { return m_btnDelete; }
    QToolButton* saveButton() const { return m_btnSave; }
    CMyFilterTreeView* decoderTree() const { return m_decoderTree; }
    CMyFilterTreeView* cameraTree() const { return m_cameraTree; }
    CDrawerBox* drawer() const { return m_drawer; }
    CDecoderDisplayBox* displayBox() const { return m_box; }
    DecoderPreProgram* currentScheme() const { return m_current; }
    bool isEditing() const { return m_edit; }
    bool hasUnsavedNew() const { return m_unsavedNew; }
    QString schemeFilePath() const { return m_path; }

public slots:
    void onNewScheme();
    void onModify(bool on);
    void onModify() { onModify(true); }
    void onRemoveScheme();
    void onSavePreProgram(bool);
    void onSavePreProgram() { onSavePreProgram(false); }
    void onComboScheme(int index);
    void onShowDecoderDisplay(long decoderId);
    void onShowDecRightMenu(long decoderId, int allowDelete);
    void onShowDecRightMenu(long decoderId) { onShowDecRightMenu(decoderId, 1); }
    void onMenuTriggered(QAction* action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createTrees();
    void fillSchemeCombo();
    // Which buttons show: the view mode's three, or only save.
    void showEditButtons(bool editing);

    CDrawerBox* m_drawer = nullptr;
    QLabel* m_lbScheme = nullptr;
    QComboBox* m_comboBox = nullptr;
    QGraphicsView* m_view = nullptr;
    QToolButton* m_btnNew = nullptr;
    QToolButton* m_btnModify = nullptr;
    QToolButton* m_btnDelete = nullptr;
    QToolButton* m_btnSave = nullptr;
    CMyFilterTreeView* m_decoderTree = nullptr;
    CMyFilterTreeView* m_cameraTree = nullptr;
    QTVWallScene* m_scene = nullptr;
    std::unique_ptr<CXmlDecoderPreProgramManager> m_manager;
    CDecoderDisplayBox* m_box = nullptr;
    QString m_path;
    long m_menuDecoderId = -1;
    DecoderPreProgram* m_current = nullptr;
    bool m_unsavedNew = false;
    bool m_edit = false;
    bool m_newScheme = false;
};
