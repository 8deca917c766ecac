/*
 * Builds a row or two of checkable buttons for the fisheye type and keeps their marks in step with
 * the current mount and shape. Both values travel in one button id, mount * 11 + shape, which
 * setMountShape composes and onBtnClicked takes apart again. A click updates the marks and then
 * emits the signal, while a call to setMountShape from outside changes only the marks.
 */
#include "CVRToolWidget.h"

#include "Skin.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPainter>
#include <QToolButton>

namespace {

// The index is the shape number; the text serves both as part of the icon file name and as the
// tooltip's translation key.
const char* const kShapes[11] = {"Ball", "Ball_Hat", "Ball_Bowl", "Cylinder", "Cylinders", "Rectangle",
                                 "Rectangle_2R", "Grid_4R", "Grid_1O_5R", "Grid_1L_2R", "Grid_3R"};

QString sheet(const QString& icon)
{
    const QString folder = skinPath() + QStringLiteral("/icons");
    // Both arguments go into one arg call, which replaces the markers in a single pass, so a
    // percent sign in the skin folder is not taken for a marker.
    return QStringLiteral("QToolButton{border:0px;background: transparent;border-image:url(%1/Orbisk/VR_%2_Normal.png)}"
                          "QToolButton:hover{border:0px;background: transparent;border-image:url(%1/Orbisk/VR_%2_Select.png)}"
                          "QToolButton:press{border:0px;background: transparent;border-image:url(%1/Orbisk/VR_%2_Select.png)}"
                          "QToolButton:checked{border:0px;background: transparent;border-image:url(%1/Orbisk/VR_%2_Select.png);color:rgb(250,250,250)}")
        .arg(folder, icon);
}

} // namespace

QString CVRToolWidget::shapeName(int shape)
{
    return shape >= 0 && shape < 11 ? QString::fromLatin1(kShapes[shape]) : QString();
}

QToolButton* CVRToolWidget::makeButton(const QString& icon, const QString& tip)
{
    auto* button = new QToolButton(this);
    button->setCheckable(true);
    button->setChecked(false);
    button->setStyleSheet(sheet(icon));
    button->setToolTip(tip);
    return button;
}

CVRToolWidget::CVRToolWidget(int fishType, int mount, int shape, QWidget* parent)
    : QWidget(parent)
    , m_type(fishType)
{
    setObjectName(QStringLiteral("VRtoolWidget"));
    m_group = new QButtonGroup(this);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    if (fishType == 1 || fishType == 2 || fishType == 4) {
        m_ceiling = makeButton(QStringLiteral("Ceiling"), tr("Ceiling"));
        m_ceiling->setMaximumSize(20, 20);
        m_grid->addWidget(m_ceiling, 0, 0);
        // Ceiling buttons get the ids 0 to 9, as mount 0 adds nothing. Column 0 holds the
        // indicator, hence s + 1.
        for (int s = 0; s <= 9; ++s) {
            QToolButton* b = makeButton(shapeName(s), tr(kShapes[s]));
            b->setMaximumSize(20, 20);
            m_group->addButton(b, s);
            m_grid->addWidget(b, 0, s + 1);
        }
        m_wall = makeButton(QStringLiteral("Wall"), tr("Wall"));
        m_wall->setMaximumSize(20, 20);
        m_grid->addWidget(m_wall, 1, 0);
        const int wallShapes[2] = {0, 5};
        for (int i = 0; i < 2; ++i) {
            QToolButton* b = makeButton(shapeName(wallShapes[i]), tr(kShapes[wallShapes[i]]));
            // Mount 1 starts at id 11, so the two wall buttons are 11 (shape 0) and 16 (shape 5).
            m_group->addButton(b, 11 + wallShapes[i]);
            m_grid->addWidget(b, 1, i + 1);
        }
    } else if (fishType == 3 || fishType == 5) {
        const int shapes[5] = {0, 3, 5, 7, 10};
        for (int i = 0; i < 5; ++i) {
            const int s = shapes[i];
            QToolButton* b = makeButton(shapeName(s == 0 ? 4 : s), tr(kShapes[s]));
            // This row uses mount 4, whose ids start at 4 * 11 = 44: the five buttons are 44, 47,
            // 49, 51 and 54.
            m_group->addButton(b, 44 + s);
            m_grid->addWidget(b, 0, i);
        }
    }
    // The indicators only flip their own marks and belong to no group.
    connect(m_group, &QButtonGroup::idClicked, this, &CVRToolWidget::onBtnClicked);
    setMountShape(mount, shape);
}

void CVRToolWidget::setMountShape(int mount, int shape)
{
    m_mount = mount;
    m_shape = shape;
    // Clears the range and then checks the one id. Ids without a button are skipped, so a pair the
    // panel does not offer, such as mount 1 with shape 3 (id 14), leaves nothing checked.
    // setChecked does not raise idClicked, so this cannot loop back into onBtnClicked.
    auto checkOnly = [this](int from, int to, int id) {
        // Exclusive groups refuse to clear a checked button.
        m_group->setExclusive(false);
        for (int i = from; i <= to; ++i)
            if (QAbstractButton* b = m_group->button(i))
                b->setChecked(false);
        if (QAbstractButton* b = m_group->button(id))
            b->setChecked(true);
        m_group->setExclusive(true);
    };
    switch (m_type) {
    case 0:
        hide();
        break;
    case 3:
    case 5:
        checkOnly(44, 54, mount * 11 + shape);
        break;
    case 1:
    case 2:
    case 4:
        if (m_ceiling && m_wall) {
            // Set from the mount on each call, which also undoes a mark the user flipped by
            // clicking an indicator. A mount other than 0 or 1 clears both.
            m_ceiling->setChecked(mount == 0);
            m_wall->setChecked(mount == 1);
        }
        checkOnly(0, 43, mount * 11 + shape);
        break;
    default:
        break;
    }
}

void CVRToolWidget::onBtnClicked(int id)
{
    if (id < 0)
        return;
    // Reverses the id formula: 49 gives mount 4 and shape 5, 16 gives mount 1 and shape 5.
    const int mount = id / 11, shape = id % 11;
    setMountShape(mount, shape);
    emit sig_setVRMountAndShapeType(mount, shape);
}

void CVRToolWidget::setCompact(bool compact)
{
    // m_compact starts at -1, which equals neither 0 nor 1, so the first call does set the sizes.
    if (m_compact == int(compact))
        return;
    m_compact = int(compact);
    const int side = compact ? 10 : 20;
    for (QToolButton* b : {m_ceiling, m_wall})
        if (b)
            b->setFixedSize(side, side);
    // 54 is the highest id in use (mount 4, shape 10); the gaps between ids return null.
    for (int id = 0; id <= 54; ++id)
        if (QAbstractButton* b = m_group->button(id))
            b->setFixedSize(side, side);
}

int CVRToolWidget::rowKind() const
{
    if (m_type == 1 || m_type == 2 || m_type == 4)
        return 1;
    if (m_type == 3 || m_type == 5)
        return 2;
    return 0;
}

void CVRToolWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 200));
    QWidget::paintEvent(event);
}
