// A live view page (functions 2 to 5): its panes start at its window base
// (0, 64, 128 or 192). Its contents come with the live view subsystem; the
// frame sets and reads its split, asks it for the tour and follows its
// requests for other pages.
#pragma once

#include <QWidget>

class CRealPlayWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CRealPlayWidget(int windowBase, QWidget* parent = nullptr);

    int windowBase() const { return m_windowBase; }
    // The number of panes the page's display shows.
    int getWindowMode() const { return m_windowMode; }
    void setWindowMode(int panes);

public slots:
    // Function 2 starts the tour, or stops a running one.
    void onTriggerFunction(int function);

signals:
    // Asks the window that holds the page to show another function's page.
    void emitGotoFunctionWidget(int function);

private:
    int pageIndex() const { return m_windowBase / 64; }

    int m_windowBase = 0;
    int m_windowMode = 4;
};
