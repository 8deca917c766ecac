// A page whose form is not built yet: it reads its record on every show like
// any page, Apply saves the record as it was read, OK saves and returns,
// Cancel returns. Tab containers without their tabs hold such pages.
#pragma once

#include <QList>
#include <QWidget>

#include "CConfigPageBase.h"

class QLabel;
class QTabWidget;
class QToolButton;

class CConfigPlaceholderPage : public CConfigPageBase
{
    Q_OBJECT

public:
    // The record size comes from the shared type table; the buttons are
    // left out for a tab (its container carries them).
    CConfigPlaceholderPage(int configType, const QString& title, QWidget* parent = nullptr,
                           bool buttons = true);

    QToolButton* applyButton() const { return m_apply; }
    QToolButton* okButton() const { return m_ok; }
    QToolButton* cancelButton() const { return m_cancel; }

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onApply();
    void onOK();

signals:
    void returnToMainPanel();

private:
    void setChildWidgetsEnabled(bool enabled);

    QLabel* m_title = nullptr;
    QToolButton* m_apply = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
};

// A tab container whose tabs are placeholder pages: Apply and OK act on the
// current tab.
class CConfigPlaceholderTabs : public QWidget
{
    Q_OBJECT

public:
    explicit CConfigPlaceholderTabs(QWidget* parent = nullptr);

    CConfigPlaceholderPage* addPage(int configType, const QString& title);
    QTabWidget* tabWidget() const { return m_tabs; }
    QList<CConfigPlaceholderPage*> pages() const { return m_pages; }
    CConfigPageBase* currentPage() const;

public slots:
    void onApply();
    void onOk();

signals:
    void returnToMainPanel();

private:
    QTabWidget* m_tabs = nullptr;
    QList<CConfigPlaceholderPage*> m_pages;
};
