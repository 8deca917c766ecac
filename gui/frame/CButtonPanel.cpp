/*
 * Builds a row of picture buttons in a group box and turns their activation into one btnClicked
 * signal that carries the function id. addButton gives each button its id, pictures and help text,
 * and registers it both in the row layout and in the button group. The layout gives the visual
 * order that buttons() reports, while the group serves lookup by id. The panel also filters the
 * events of its buttons, which is how the tip line follows the mouse.
 */
#include "CButtonPanel.h"

#include "CFunToolButton.h"
#include "Skin.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <atomic>

namespace {
// Ids for buttons added without one, shared by every panel of the process.
std::atomic<int> g_nextAutomaticId{1};
} // namespace

CButtonPanel::CButtonPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ButtonPannel"));
    setAcceptDrops(false);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 20, 0);
    outer->addSpacing(30);
    m_box = new QGroupBox(this);
    m_box->setObjectName(QStringLiteral("ButtonPanelGroup"));
    outer->addWidget(m_box);
    auto* inner = new QVBoxLayout(m_box);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);
    inner->addLayout(m_row);
    m_tip = new QLabel(m_box);
    m_tip->setObjectName(QStringLiteral("ButtonPannelTip"));
    m_tip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_tip->setFixedHeight(30);
    inner->addWidget(m_tip);
    m_filler = new QFrame(m_box);
    m_filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_row->addWidget(m_filler);
    m_group = new QButtonGroup(this);
    // Covers activation through the normal button click, such as the keyboard. Mouse releases
    // arrive through the button's own btnClicked, because CFunToolButton does not pass mouse
    // events to its base class.
    connect(m_group, &QButtonGroup::idClicked, this, &CButtonPanel::btnClicked);
}

void CButtonPanel::setTitle(const QString& text)
{
    m_box->setTitle(text);
}

int CButtonPanel::addButton(const QString& text, const QString& help, const QString&, int id, int width, int height,
                            const QString& iconName)
{
    auto* button = new CFunToolButton(m_box, width, height);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const QString folder = skinPath() + QStringLiteral("/buttons/");
    // The press picture is passed for both hover and pressed, so a button under the mouse looks
    // the same as a pressed one.
    if (!iconName.isEmpty())
        button->setStateImages(folder + iconName + QStringLiteral("_normal.png"),
                               folder + iconName + QStringLiteral("_press.png"),
                               folder + iconName + QStringLiteral("_press.png"),
                               folder + iconName + QStringLiteral("_dis.png"), true);
    else
        button->setStateImages(folder + QStringLiteral(".png"), folder + QStringLiteral(".png"),
                               folder + QStringLiteral(".png"), folder + QStringLiteral(".png"), false);
    button->setIconSize(QSize(width, height));
    button->setFixedSize(width, height);
    button->installEventFilter(this);
    button->setWhatsThis(help);
    button->setContentsMargins(0, 0, 0, 0);
    m_row->setContentsMargins(0, 20, 0, 0);
    // The expanding filler is taken out and put back after the new button. It stays last in the
    // row and takes up the spare width, which keeps the buttons together on the left.
    m_row->removeWidget(m_filler);
    m_row->addWidget(button);
    m_row->addWidget(m_filler);
    // -1 asks for an automatic id. It is resolved before setFunction and the group see it, so both
    // hold the value that is returned to the caller.
    if (id == -1)
        id = g_nextAutomaticId++;
    button->setFunction(id, text);
    connect(button, &CFunToolButton::btnClicked, this, &CButtonPanel::btnClicked);
    m_group->addButton(button, id);
    return id;
}

void CButtonPanel::setButtonHidden(int id, bool hidden)
{
    // An id that is not in the group gives null, and the call then does nothing.
    if (CFunToolButton* b = button(id))
        b->setHidden(hidden);
}

CFunToolButton* CButtonPanel::button(int id) const
{
    return qobject_cast<CFunToolButton*>(m_group->button(id));
}

QList<CFunToolButton*> CButtonPanel::buttons() const
{
    QList<CFunToolButton*> list;
    for (int i = 0; i < m_row->count(); ++i) {
        // The filler is also an item of the row; the cast fails for it and leaves it out.
        if (auto* b = qobject_cast<CFunToolButton*>(m_row->itemAt(i)->widget()))
            list.append(b);
    }
    return list;
}

bool CButtonPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* b = qobject_cast<CFunToolButton*>(watched)) {
        if (event->type() == QEvent::Enter)
            m_tip->setText(b->whatsThis());
        else if (event->type() == QEvent::Leave)
            m_tip->clear();
    }
    // The base result is returned, so the Enter and Leave events watched here still reach the
    // button.
    return QWidget::eventFilter(watched, event);
}
