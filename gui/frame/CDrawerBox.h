// An accordion: a column of header bars, each opening its own page below
// it, one page open at a time.
#pragma once

#include "CMyToolButton.h"

#include <QFrame>
#include <QList>
#include <QMap>

class QVBoxLayout;

class CDrawerBoxItem : public CMyToolButton
{
    Q_OBJECT

public:
    CDrawerBoxItem(const QString& text, QWidget* page);

    void setTextAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    Qt::Alignment textAlignment() const { return m_alignment; }

signals:
    // Carries the item itself, so one slot of the box can serve all headers.
    void pressed(CDrawerBoxItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Alignment m_alignment = Qt::AlignCenter;
};

class CDrawerBox : public QFrame
{
    Q_OBJECT

public:
    explicit CDrawerBox(QWidget* parent = nullptr);
    ~CDrawerBox() override;

    // The item is returned for further setup but belongs to the box. A page, if given, becomes a
    // child of the box too; null makes a header with nothing to open.
    CDrawerBoxItem* addItem(const QString& text, QWidget* page);
    QSize sizeHint() const override { return QSize(200, 200); }

    QList<CDrawerBoxItem*> items() const { return m_items; }
    CDrawerBoxItem* currentItem() const { return m_current; }
    QWidget* currentPage() const { return m_currentPage; }

public slots:
    virtual void setCurrentItem(int index);
    // Header presses and valid indexes both end here, so an override in a subclass sees both.
    virtual void setCurrentItem(CDrawerBoxItem* item);

signals:
    void currentItemChanging(CDrawerBoxItem* item);
    // -1 means that no item was current.
    void currentItemChanging(int index);
    void currentItemChanged(CDrawerBoxItem* item);
    void currentItemChanged(int index);

private:
    QVBoxLayout* m_layout = nullptr;
    QList<CDrawerBoxItem*> m_items;
    QMap<int, QWidget*> m_pages;  // item position + 1 -> page
    CDrawerBoxItem* m_current = nullptr;
    // Null while nothing is open or when the current item has no page.
    QWidget* m_currentPage = nullptr;
    // Copied into each item as it is added.
    Qt::Alignment m_alignment = Qt::AlignCenter;
};
