// The list of a network page whose record holds one entry per kind (server
// kind, protocol): an item per kind in use, carrying its entry's index, and
// the form that shows one entry at a time. A switch first stores the form
// into the entry it shows; a refused form keeps the list where it was, so
// nothing typed is lost.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QWidget;

class EntryKindList
{
public:
    // store checks the form and writes it into the entry (false, with its
    // message shown, when refused); show fills the form from the entry.
    EntryKindList(QComboBox* box, std::function<bool(int)> store, std::function<void(int)> show);

    // A page's answer: its controls enabled when valid, the list refilled
    // from the entries' names (those named unused left out; a name is shown
    // in the local encoding unless rename gives another text), and after a
    // failed read the controls the shown entry enabled disabled again.
    void refill(QWidget* page, bool valid, int count, const std::function<QByteArray(int)>& name,
                const QByteArray& unused, const std::function<std::optional<QString>(const QByteArray&)>& rename = {});
    // The list moved to row.
    void select(int row);
    // Stores the form into the current item's entry (the save's last step).
    bool storeCurrent();
    // The entry of a row; 0 for a row the list does not have.
    int entryOfRow(int row) const;

private:
    // Refills the list from entries 0 .. count - 1 (label: the item's text,
    // none for an entry not in use) and shows the first item's entry.
    void fill(int count, const std::function<std::optional<QString>(int)>& label);

    QComboBox* m_box;
    std::function<bool(int)> m_store;
    std::function<void(int)> m_show;
    int m_shownRow = 0;
    bool m_filling = false;
};
