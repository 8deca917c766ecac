// The tour projects page (function 10): every stored tour project as a
// card in a grid of six to a row, with add, edit (the editor) and remove.
#pragma once

#include "KessaClient.h"

#include <QMap>
#include <QToolButton>
#include <QWidget>

class CTourProjectConfig;
class QGridLayout;
class QGroupBox;
class QLabel;

// A card's split preview.
class CTourNodeWnd : public QToolButton
{
    Q_OBJECT

public:
    explicit CTourNodeWnd(QWidget* parent);
    void setWindowMode(int mode);
    int windowMode() const { return m_mode; }
    // The lines the preview draws for a window mode on a W x H button.
    static QList<QLine> previewLines(int mode, int W, int H);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_mode = 4;
};

class CTourNodeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CTourNodeWidget(QWidget* parent);
    void setProject(int tourIndex, const Kessa_ProjectInfo& project);
    int tourIndex() const { return m_index; }
    QLabel* title() const { return m_title; }
    CTourNodeWnd* preview() const { return m_preview; }
    QToolButton* closeButton() const { return m_close; }

public slots:
    void onEdit();
    void onClose();

signals:
    void edit(int tourIndex);
    void remove(int tourIndex);

private:
    // The title's line height, and the most a wrapped title takes from the preview.
    static constexpr int kTitleHeight = 20;
    static constexpr int kMostTitleHeight = 48;
    void fitTitle();

    QLabel* m_title = nullptr;
    CTourNodeWnd* m_preview = nullptr;
    QToolButton* m_close = nullptr;
    int m_index = -1;
};

class CTourConfigWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CTourConfigWidget(QWidget* parent = nullptr);

    const QMap<int, CTourNodeWidget*>& cards() const { return m_cards; }
    QToolButton* addButton() const { return m_add; }
    CTourProjectConfig* editor() const { return m_editor; }
    QGridLayout* grid() const { return m_grid; }

public slots:
    void onAddProject();
    void onEditProject(int tourIndex);
    void onRemoveProject(int tourIndex);
    void onProjectAdded(Kessa_ProjectInfo project);
    void onProjectEdited(Kessa_ProjectInfo project);
    void onProjectRemoved(int tourIndex);

private:
    void place(QWidget* card, int position);
    void placeAddButton(int count);
    void ensureEditor();

    QMap<int, CTourNodeWidget*> m_cards;
    CTourProjectConfig* m_editor = nullptr;
    QGroupBox* m_group = nullptr;
    QGridLayout* m_grid = nullptr;
    QToolButton* m_add = nullptr;
};
