// The tour project editor: name, stay time, split and the channel (with
// its stream) each of the 64 windows shows. Channels are bound from the
// embedded device tree or copied from a saved view; no video plays, the
// panes only show what is bound.
#pragma once

#include "KessaClient.h"
#include "LiveTypes.h"

#include <QDialog>

class CDeviceTreeWidget;
class CVToolBtnPanel;
class CVideoWnd;
class QLineEdit;
class QToolButton;

class CTourProjectConfig : public QDialog
{
    Q_OBJECT

public:
    explicit CTourProjectConfig(QWidget* parent);

    static const int kSplits[8];

    // Fills the dialog from the store (index >= 0) or with a new project (-1).
    void loadProject(int index);
    // Binds the channel to the window; false (and a toast for a channel
    // bound elsewhere) when it cannot.
    bool bindChannel(int window, long deviceId, int channel, int stream);
    // The text a pane bound to the channel shows; empty for an unknown device.
    static QString paneText(long deviceId, int channel, int stream);

    const Kessa_ProjectInfo& project() const { return m_project; }
    int editIndex() const { return m_editIndex; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* stayEdit() const { return m_stay; }
    CVideoWnd* videoWnd() const { return m_panes; }
    CDeviceTreeWidget* deviceTree() const { return m_tree; }
    CVToolBtnPanel* splitPanel() const { return m_splits; }
    QToolButton* continueButton() const { return m_continue; }
    QToolButton* saveButton() const { return m_save; }
    QToolButton* cancelButton() const { return m_cancel; }

public slots:
    void onSave();
    void onContinue();
    void onBindChannel(long deviceId, int channel, int stream, int source);
    void onBindView(int viewId);
    void onVideoOpration(void* handle, Btn_Type_EX button);
    void onSetShowWndNum(int n);

signals:
    void projectEdited(Kessa_ProjectInfo project);

private:
    // The shared first steps of the two saves; the result of the store, or
    // 0 when a check refused (nothing stored, nothing emitted).
    bool saveProject(int* result);
    void unbind(int window);

    Kessa_ProjectInfo m_project;
    int m_editIndex = -1;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_stay = nullptr;
    CVideoWnd* m_panes = nullptr;
    CDeviceTreeWidget* m_tree = nullptr;
    CVToolBtnPanel* m_splits = nullptr;
    QToolButton* m_continue = nullptr;
    QToolButton* m_save = nullptr;
    QToolButton* m_cancel = nullptr;
};
