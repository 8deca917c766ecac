/*
 * Three table editors that hand over their results in different ways. The rename editor writes the
 * typed text into the model and leaves checking and saving to whoever handles closeEditor. The
 * group editor writes both the shown name and the group id into the cell. The address editor
 * writes nothing to the model: its values leave through the ipSaved signal, and the receiver
 * updates the row.
 */
#include "CDeviceManagerDelegates.h"

#include "CGlobalLogic.h"
#include "CModifyIPWidget.h"
#include "DeviceTreeDefs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <cstring>
#include <vector>

// ---------------------------------------------------------------- rename

CItemDeviceNameDelegate::CItemDeviceNameDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// closeEditor passes on the editor but no index, so the editor itself has to carry its row. The
// row is the one at the time of opening.
QWidget* CItemDeviceNameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                               const QModelIndex& index) const
{
    auto* edit = new QLineEdit(parent);
    // The rename step reads the row back from here.
    edit->setPlaceholderText(QString::number(index.row()));
    return edit;
}

void CItemDeviceNameDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
}

// The text goes in unchecked. CDeviceManagerWidget::onCloseEditDeviceName() checks it afterwards
// and puts the stored name back if it is refused.
void CItemDeviceNameDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

void CItemDeviceNameDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                   const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

// ---------------------------------------------------------------- group

CItemCBGroupDelegate::CItemCBGroupDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// The list is read anew for each editor, so groups added since the last one was opened are
// offered. A failed read gives an empty box.
QWidget* CItemCBGroupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* box = new QComboBox(parent);
    std::vector<Kessa_DeviceGroupInfo> groups(128);
    std::memset(groups.data(), 0, groups.size() * sizeof(Kessa_DeviceGroupInfo));
    int count = 128;
    if (CGlobalLogic::Instance()->getGroupList(groups.data(), &count) < 0)
        count = 0;
    for (int i = 0; i < qBound(0, count, 128); ++i) {
        const Kessa_DeviceGroupInfo& g = groups[size_t(i)];
        const QByteArray raw(g.Name, int(strnlen(g.Name, sizeof g.Name)));
        // Group 0 is translated in the context of CModelManager; setEditorData() looks the cell
        // text up exactly, so the box must show the same translation as the cell.
        const QString text = g.ID == 0 ? QCoreApplication::translate("CModelManager", raw.constData())
                                       : QString::fromLocal8Bit(raw);
        box->addItem(QIcon(), text, g.ID);
    }
    return box;
}

void CItemCBGroupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    // If the text is not found the index is -1 and the box opens with nothing selected.
    box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void CItemCBGroupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    model->setData(index, box->currentText(), Qt::EditRole);
    // CDeviceManagerWidget::onAddSearchedDevice() reads this id, not the name, when it adds the
    // row's device.
    model->setData(index, box->currentData(), RoleGroupId);
}

void CItemCBGroupDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

// ---------------------------------------------------------------- address

CItemModifyIPDelegate::CItemModifyIPDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QWidget* CItemModifyIPDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Parented to the view's viewport, in whose coordinates its rectangle is given.
    auto* editor = new CModifyIPWidget(parent);
    connect(editor, &CModifyIPWidget::ipSaved, this, &CItemModifyIPDelegate::ipSaved);
    return editor;
}

// Everything is read from the edited cell, so the address column has to carry these roles itself.
// That is why onIPSaved() writes new values there as well as into column 0.
void CItemModifyIPDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* w = static_cast<CModifyIPWidget*>(editor);
    w->setRow(index.row());
    w->setIdentity(QStringLiteral("%1_%2").arg(index.data(RoleSerial).toString(), index.data(RoleMac).toString()));
    w->setValues(index.data(RoleAddress).toString(), index.data(RolePort).toInt(), index.data(RoleMask).toString(),
                 index.data(RoleGateway).toString());
}

// Deliberately empty, so a commit by the view changes nothing; ipSaved carries the values instead.
void CItemModifyIPDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {}

void CItemModifyIPDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex&) const
{
    const QRect cell = option.rect;
    // The editor is larger than its cell: it keeps a fixed 170 by 154 pixels, starts at the cell's
    // top and is centred across it. A cell centred at x 200 puts the left edge at 115.
    editor->setGeometry(cell.center().x() - 170 / 2, cell.top(), 170, 154);
}

void CItemModifyIPDelegate::onCloseEditor(QWidget* editor)
{
    emit closeEditor(editor);
}
