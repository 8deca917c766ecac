// Paints the tool buttons that install it as their event filter through the
// style's tool-button control, so checked buttons look on and selected.
#pragma once

#include <QObject>

class QStyleOptionToolButton;
class QToolButton;

class CToolButtonPainter : public QObject
{
    Q_OBJECT

public:
    static CToolButtonPainter* Instance();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The option the painter draws a button with.
    static void buildOption(const QToolButton* button, QStyleOptionToolButton* option);

private:
    CToolButtonPainter() = default;
};
