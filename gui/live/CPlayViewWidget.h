// The playback pane: a plain pane without a bar; the playback page drives it.
#pragma once

#include "CVideoWidget.h"

class CPlayViewWidget : public CVideoWidget
{
    Q_OBJECT

public:
    CPlayViewWidget(QWidget* parent, int paneIndex, int paneStyle, int paneType, QObject* relay = nullptr);

public slots:
    void slot_wndMesInfo(WndMessage_type type, int value, const QString& text) override;
};
