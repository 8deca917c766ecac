/*
 * Runs an accordion in which a press on a header item emits a signal and the box decides what to
 * open. addItem puts each header and its page next to each other in one column and hides the page.
 * setCurrentItem closes the old page, opens the new one and sends signals before and after the
 * change. Items and pages are matched by position, so the item list and the page map must stay in
 * step.
 */
#include "CDrawerBox.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QVBoxLayout>

CDrawerBoxItem::CDrawerBoxItem(const QString& text, QWidget* page) : CMyToolButton(text)
{
    setObjectName(QStringLiteral("DrawerBoxItem"));
    // Needed for setChecked, with which the box marks the open item.
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(25);
    setLinkedWidget(page);
}

void CDrawerBoxItem::mousePressEvent(QMouseEvent* event)
{
    // The drawer decides what opens: the button's own press is not run.
    if (event->button() == Qt::LeftButton)
        emit pressed(this);
}

void CDrawerBoxItem::paintEvent(QPaintEvent*)
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.state &= ~QStyle::State_HasFocus;
    const QBrush button = option.palette.button();
    // A gradient or textured brush has no single colour to derive the shades from, so a light grey
    // stands in for it.
    const QColor base = (button.gradient() || !button.texture().isNull()) ? QColor(230, 230, 230) : button.color();

    QPainter painter(this);
    const QRect r = rect();
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, base.lighter(102));
    gradient.setColorAt(1, base.darker(106));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRect(r);
    painter.setPen(base.lighter(130));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.setPen(base.darker(150));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.setPen(option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(r.adjusted(18, 0, -4, 0), int(m_alignment), text());
}

CDrawerBox::CDrawerBox(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CDrawerBox"));
    m_layout = new QVBoxLayout(this);
    m_layout->setAlignment(Qt::AlignTop);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

CDrawerBox::~CDrawerBox()
{
    // Items and pages are children and go with the frame.
    m_items.clear();
    m_pages.clear();
}

CDrawerBoxItem* CDrawerBox::addItem(const QString& text, QWidget* page)
{
    auto* item = new CDrawerBoxItem(text, page);
    item->setTextAlignment(m_alignment);
    item->setLinkedWidget(page);
    m_layout->addWidget(item);
    m_items.append(item);
    if (page) {
        // The item is already in the list, so its size is the item's position + 1: the first page
        // gets key 1. An item without a page adds no key.
        m_pages.insert(int(m_items.size()), page);
        m_layout->addWidget(page);
        // Lets the open page take the height left over by the fixed headers.
        page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        page->hide();
    }
    connect(item, &CDrawerBoxItem::pressed, this, qOverload<CDrawerBoxItem*>(&CDrawerBox::setCurrentItem));
    return item;
}

void CDrawerBox::setCurrentItem(CDrawerBoxItem* item)
{
    // Both forms are sent while the old item is still current; the index form gives -1 when there
    // is none.
    emit currentItemChanging(m_current);
    emit currentItemChanging(m_current ? int(m_items.indexOf(m_current)) : -1);
    if (m_current)
        m_current->setChecked(false);
    if (m_currentPage)
        m_currentPage->hide();
    m_current = item;
    const int position = int(m_items.indexOf(item));
    // A null item or one from elsewhere has position -1 and no page, so the call just closes the
    // open page. Choosing the current item again hides and reshows its page, and the signals are
    // sent as usual.
    m_currentPage = position >= 0 ? m_pages.value(position + 1, nullptr) : nullptr;
    if (m_current)
        m_current->setChecked(true);
    if (m_currentPage)
        m_currentPage->show();
    emit currentItemChanged(item);
    emit currentItemChanged(position);
}

void CDrawerBox::setCurrentItem(int index)
{
    if (index < 0) {
        if (m_current)
            m_current->setChecked(false);
        return;
    }
    // An index past the end is ignored.
    if (index < m_items.size())
        setCurrentItem(m_items.at(index));
}
