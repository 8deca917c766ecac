// The pane of the tour project editor: no video, only the text of what is
// bound; its Close button unbinds.
#pragma once

#include "CVideoWidget.h"

class QToolButton;

class CTourViewWidget : public CVideoWidget
{
    Q_OBJECT

public:
    CTourViewWidget(QWidget* parent, int paneIndex, int paneStyle, int paneType, QObject* relay = nullptr);

    void OnActive(bool active, bool show) override;
    QToolButton* closeButton() const { return m_close; }

public slots:
    void slot_onStopClick();

protected:
    void showEvent(QShowEvent*) override {}

private:
    QToolButton* m_close = nullptr;
};
