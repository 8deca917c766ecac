/*
 * Lays out the split buttons and, unless told otherwise, the function buttons, and turns their
 * clicks into two signals. Each set has its own button group whose ids are the signal's payload,
 * so a click needs no lookup: the group's idClicked is connected straight to changeWindowMode or
 * triggerFunction.
 */
#include "CVToolBtnPanel.h"

#include "Skin.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>

static QFrame* spacerFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFixedSize(30, 10);
    return frame;
}

CVToolBtnPanel::CVToolBtnPanel(const int* splits, int count, QWidget* parent, bool withoutFunctions)
    : QWidget(parent)
{
    // Both groups must exist before any button is made, since functionButton adds to m_functions
    // at once.
    m_splits = new QButtonGroup(this);
    m_functions = new QButtonGroup(this);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 5, 0, 5);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("VToolBtnPanelGroup"));
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 4, 0, 4);
    row->addWidget(spacerFrame(group));
    for (int i = 0; i < count; ++i) {
        auto* button = new QToolButton(group);
        button->setObjectName(QStringLiteral("VToolBtn"));
        button->setFixedSize(30, 26);
        button->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/split%1.png").arg(splits[i])));
        button->setIconSize(button->size());
        button->setToolTip(QStringLiteral("%1 %2").arg(splits[i]).arg(tr("Split")));
        // When the skin has no usable image for this split, the button shows the number instead of
        // staying blank.
        if (button->icon().availableSizes().isEmpty())
            button->setText(QString::number(splits[i]));
        // The pane count itself is the id, so a click on the 36 split emits changeWindowMode(36).
        // Counts in the list should therefore be distinct.
        m_splits->addButton(button, splits[i]);
        row->addWidget(button);
    }
    // This button sits in the split row but belongs to the function group, so it raises
    // triggerFunction(0) and not a split change.
    if (!withoutFunctions)
        row->addWidget(functionButton(group, tr("Maximize Window"), QStringLiteral("MaximazeWindow"), 0));
    row->addWidget(spacerFrame(group));
    outer->addWidget(group);
    if (!withoutFunctions) {
        outer->addWidget(spacerFrame(this));
        auto* second = new QGroupBox(this);
        second->setObjectName(QStringLiteral("VToolBtnPanelGroup"));
        auto* secondRow = new QHBoxLayout(second);
        secondRow->setContentsMargins(20, 4, 20, 4);
        secondRow->addWidget(functionButton(second, tr("Save View"), QStringLiteral("SaveView"), 1));
        m_tour = functionButton(second, tr("Tour"), QStringLiteral("StartTour"), 2);
        secondRow->addWidget(m_tour);
        outer->addWidget(second);
    }
    // Takes up the spare width, which keeps the button groups at the left.
    auto* expanding = new QFrame(this);
    expanding->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->addWidget(expanding);
    connect(m_splits, &QButtonGroup::idClicked, this, &CVToolBtnPanel::changeWindowMode);
    connect(m_functions, &QButtonGroup::idClicked, this, &CVToolBtnPanel::triggerFunction);
    // Lets other code report the tour state by emitting the signal; the slot then swaps the icon.
    connect(this, &CVToolBtnPanel::updateTourStatus, this, &CVToolBtnPanel::onUpdateTourStatus);
}

QToolButton* CVToolBtnPanel::functionButton(QWidget* parent, const QString& tip, const QString& icon, int id)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("VToolBtn"));
    button->setFixedSize(30, 30);
    button->setToolTip(tip);
    button->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/%1.png").arg(icon)));
    m_functions->addButton(button, id);
    return button;
}

void CVToolBtnPanel::onUpdateTourStatus(bool running)
{
    // The Tour button does not exist in a panel built without functions.
    if (m_tour)
        m_tour->setIcon(QIcon(skinPath() + (running ? QStringLiteral("/buttons/StopTour.png")
                                                     : QStringLiteral("/buttons/StartTour.png"))));
}
