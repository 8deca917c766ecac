/*
 * Keeps a combo box and a one-entry form in step through two callbacks, one storing the form into
 * an entry and one showing an entry. Items carry their entry's index as data because unused
 * entries are skipped: with entry 1 unused, row 1 stands for entry 2.
 */
#include "EntryKindList.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "NetConfigFields.h"

EntryKindList::EntryKindList(QComboBox* box, std::function<bool(int)> store, std::function<void(int)> show)
    : m_box(box)
    , m_store(std::move(store))
    , m_show(std::move(show))
{
}

void EntryKindList::fill(int count, const std::function<std::optional<QString>(int)>& label)
{
    // Mutes select() while clearing and adding items moves the box, which would otherwise store
    // the old form into the newly read entries.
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

void EntryKindList::refill(QWidget* page, bool valid, int count, const std::function<QByteArray(int)>& name,
                           const QByteArray& unused,
                           const std::function<std::optional<QString>(const QByteArray&)>& rename)
{
    netfields::setControlsEnabled(page, valid);
    fill(count, [&](int i) -> std::optional<QString> {
        const QByteArray raw = name(i);
        if (raw == unused)
            return std::nullopt;
        if (rename)
            if (std::optional<QString> text = rename(raw))
                return text;
        return QString::fromLocal8Bit(raw);
    });
    if (!valid)
        netfields::setControlsEnabled(page, false);
}

void EntryKindList::select(int row)
{
    if (m_filling || row < 0)
        return;
    if (row != m_shownRow && !m_store(entryOfRow(m_shownRow))) {
        // Putting the box back on the refused row must not call select() again.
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
