// The frame every box dialog shares: a title band painted from the
// "#BoxDialog" skin colours, a rounded-rectangle shape, and dragging by any
// empty spot. Installed on a frameless dialog as an event filter.
#pragma once

#include <QObject>

class QDialog;
class QWidget;

class CBoxDialogFrame : public QObject
{
    Q_OBJECT

public:
    // Makes the dialog frameless and gives it the frame; owned by the dialog.
    static CBoxDialogFrame* install(QDialog* dialog, bool contextHelp = true);

    static void paintTitle(QWidget* widget);
    static void applyShape(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CBoxDialogFrame(QDialog* dialog);
    QDialog* m_dialog;
};
