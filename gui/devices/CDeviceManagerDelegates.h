// The three editors of the device manager's tables: the in-place rename,
// the group box of a LAN row and the address editor of a LAN row.
#pragma once

#include <QStyledItemDelegate>

// Each delegate creates an editor, fills it from the index and places it over the cell, and the
// three differ in how the result returns. The first two write to the model in setModelData(). The
// third leaves that method empty and reports through ipSaved, so a table using it needs a slot
// connected to that signal.
class CItemDeviceNameDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CItemDeviceNameDelegate(QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

class CItemCBGroupDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CItemCBGroupDelegate(QObject* parent = nullptr);
    // The items carry the group id as data beside the name, so setModelData() can store both.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

class CItemModifyIPDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CItemModifyIPDelegate(QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    // Passes on the editor's signal of the same name: row, address, port, mask and gateway. The
    // row was fixed when the editor was filled, so a receiver has to check that it still exists.
    void ipSaved(int, QString, int, QString, QString);

public slots:
    void onCloseEditor(QWidget* editor);
};
