#include "CCaptureDialog.h"

#include "CGlobalLogic.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

#include <cstring>

CCaptureDialog::CCaptureDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CCaptureDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* grid = new QGridLayout(this);
    m_picture = new QLabel(this);
    m_picture->setMinimumSize(320, 180);
    m_picture->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_picture, 0, 0, 1, 2);
    int row = 1;
    auto addPair = [&](const QString& tag, QLabel*& value) {
        grid->addWidget(new QLabel(tag, this), row, 0);
        value = new QLabel(this);
        grid->addWidget(value, row, 1);
        ++row;
    };
    addPair(tr("Device:"), m_device);
    addPair(tr("Channel:"), m_channel);
    addPair(tr("Time:"), m_time);
    addPair(tr("Format:"), m_format);
    addPair(tr("Size:"), m_size);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = new QToolButton(this);
    m_save->setObjectName(QStringLiteral("CommonToolButton"));
    m_save->setText(tr("Save"));
    m_save->setMinimumSize(80, 35);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setMinimumSize(80, 35);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    grid->addLayout(buttons, row, 0, 1, 2);
    connect(m_save, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);
}

int CCaptureDialog::showCapture(long deviceId, int channel, int, const QString& path)
{
    if (path.isEmpty())
        return -1;
    QImageReader reader(path);
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        return -1;
    QString name;
    if (CGlobalLogic* logic = CGlobalLogic::existing()) {
        Kessa_DeviceInfo device;
        std::memset(&device, 0, sizeof device);
        if (logic->getDeviceInfo(deviceId, &device) >= 0)
            name = QString::fromLocal8Bit(device.Name, int(strnlen(device.Name, sizeof device.Name)));
    }
    setWindowTitle(QFileInfo(path).fileName());
    m_picture->setPixmap(QPixmap::fromImage(image).scaled(320, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_device->setText(name);
    m_channel->setText(QString::number(channel + 1));
    m_time->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    m_format->setText(QString::fromLatin1(format).toUpper());
    m_size->setText(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height()));
    return 0;
}
