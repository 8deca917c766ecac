#include "EntryKindList.h"

#include <QComboBox>
#include <QSignalBlocker>

EntryKindList::EntryKindList(QComboBox* box, std::function<bool(int)> store, std::function<void(int)> show)
    : m_box(box)
    , m_store(std::move(store))
    , m_show(std::move(show))
{
}

void EntryKindList::fill(int count, const std::function<std::optional<QString>(int)>& label)
{
    m_filling = true;
    m_box->clear();
    for (int i = 0; i < count; ++i)
        if (const std::optional<QString> text = label(i))
            m_box->addItem(*text, i);
    m_box->setCurrentIndex(m_box->count() > 0 ? 0 : -1);
    m_filling = false;
    m_show(entryOfRow(0));
    m_shownRow = 0;
}

void EntryKindList::select(int row)
{
    if (m_filling || row < 0)
        return;
    if (row != m_shownRow && !m_store(entryOfRow(m_shownRow))) {
        QSignalBlocker block(m_box);
        m_box->setCurrentIndex(m_shownRow);
        return;
    }
    m_show(entryOfRow(row));
    m_shownRow = row;
}

bool EntryKindList::storeCurrent()
{
    return m_store(entryOfRow(m_box->currentIndex()));
}

int EntryKindList::entryOfRow(int row) const
{
    if (row < 0 || row >= m_box->count())
        return 0;
    return m_box->itemData(row).toInt();
}
