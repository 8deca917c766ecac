// The drag data of a channel dragged onto a map: the channel key under the
// format "id". Both of its formats always count as present.
#pragma once

#include <QMimeData>
#include <QStringList>

class MyMimeData : public QMimeData
{
    Q_OBJECT

public:
    MyMimeData();
    bool hasFormat(const QString& mimeType) const override;
    QStringList formats() const override;

private:
    QStringList m_formats;
};
