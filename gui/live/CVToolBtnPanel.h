// The live page's tool panel: one button per split, Maximize Window, Save
// View and Tour.
#pragma once

#include <QWidget>

class QButtonGroup;
class QToolButton;

class CVToolBtnPanel : public QWidget
{
    Q_OBJECT

public:
    // Reads count entries of splits during construction only and keeps no pointer to them.
    CVToolBtnPanel(const int* splits, int count, QWidget* parent, bool withoutFunctions);

    QButtonGroup* splitGroup() const { return m_splits; }
    QButtonGroup* functionGroup() const { return m_functions; }
    QToolButton* tourButton() const { return m_tour; }

public slots:
    void onUpdateTourStatus(bool running);

signals:
    void changeWindowMode(int panes);
    // Carries the id of the function button: 0 Maximize Window, 1 Save View, 2 Tour.
    void triggerFunction(int function);
    void updateTourStatus(bool running);

private:
    QToolButton* functionButton(QWidget* parent, const QString& tip, const QString& icon, int id);

    QButtonGroup* m_splits = nullptr;
    QButtonGroup* m_functions = nullptr;
    // Stays null when the panel is built without functions.
    QToolButton* m_tour = nullptr;
};
