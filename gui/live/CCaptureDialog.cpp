/*
 * Presents a picture file that is already on disk. showCapture loads it and fills the labels, and
 * showEvent later scales the loaded picture to the width the label has by then. showCapture
 * therefore has to run before the dialog is shown. The buttons only set the dialog result and
 * leave the file alone.
 */
#include "CCaptureDialog.h"

#include "CGlobalLogic.h"
#include "LocalText.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

CCaptureDialog::CCaptureDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CCaptureDlg"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Capture Infomation"));
    setFixedSize(731, 460);

    groupBoxPic = new QGroupBox(this);
    groupBoxPic->setObjectName(QStringLiteral("groupBoxPic"));
    groupBoxPic->setGeometry(10, 0, 491, 411);
    auto* picLayout = new QVBoxLayout(groupBoxPic);
    Picture = new QLabel(groupBoxPic);
    Picture->setObjectName(QStringLiteral("Picture"));
    Picture->setAlignment(Qt::AlignCenter);
    picLayout->addWidget(Picture);
    // Takes the height the picture leaves free, so a wide, low picture sits at the top of the box.
    picLayout->addStretch();

    auto* infoHolder = new QWidget(this);
    infoHolder->setGeometry(510, 40, 715 - 510, 410 - 40);
    auto* grid = new QGridLayout(infoHolder);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // Adds one row of caption and value label. The value pointer is a reference to a member, which
    // lets showCapture fill the label later; row is shared too and stands at 5 after the five
    // calls, where the spacer goes.
    auto addPair = [&](const QString& tag, QLabel*& value, const char* name) {
        grid->addWidget(new QLabel(tag, infoHolder), row, 0);
        value = new QLabel(infoHolder);
        value->setObjectName(QString::fromLatin1(name));
        grid->addWidget(value, row, 1);
        ++row;
    };
    addPair(tr("Device:"), labelDeviceName, "labelDeviceName");
    addPair(tr("Channel:"), labelChannel, "labelChannel");
    addPair(tr("Time:"), labelDateTime, "labelDateTime");
    addPair(tr("Format:"), labelFormat, "labelFormat");
    addPair(tr("Size:"), labelSize, "labelSize");
    labelFormat->setText(QStringLiteral("BMP"));
    // Absorbs the spare height, so the rows stay together at the top.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);

    auto* bottomHolder = new QWidget(this);
    bottomHolder->setGeometry(10, 420, 701, 32);
    auto* bottom = new QHBoxLayout(bottomHolder);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(new QLabel(tr("Save Path:"), bottomHolder));
    lineEditSavePath = new QLineEdit(bottomHolder);
    lineEditSavePath->setObjectName(QStringLiteral("lineEditSavePath"));
    lineEditSavePath->setReadOnly(true);
    lineEditSavePath->setEnabled(false);
    lineEditSavePath->setMinimumWidth(300);
    bottom->addWidget(lineEditSavePath);
    toolButtonSave = new QToolButton(bottomHolder);
    toolButtonSave->setObjectName(QStringLiteral("CommonToolButton"));
    toolButtonSave->setText(tr("Save"));
    toolButtonSave->setMinimumSize(75, 30);
    toolButtonCancel = new QToolButton(bottomHolder);
    toolButtonCancel->setObjectName(QStringLiteral("CommonToolButton"));
    toolButtonCancel->setText(tr("Cancel"));
    toolButtonCancel->setMinimumSize(75, 30);
    bottom->addWidget(toolButtonSave);
    bottom->addWidget(toolButtonCancel);
    connect(toolButtonSave, &QToolButton::clicked, this, &CCaptureDialog::onSavePicure);
    connect(toolButtonCancel, &QToolButton::clicked, this, &CCaptureDialog::onCancel);
}

// The third argument is ignored. Device and channel are set before the picture is tried, so they
// change even when the result is -1.
int CCaptureDialog::showCapture(long deviceId, int channel, int, const QString& path)
{
    Kessa_DeviceInfo device;
    // Cleared so that the device name comes out empty when there is no facade to ask.
    std::memset(&device, 0, sizeof device);
    if (CGlobalLogic* logic = CGlobalLogic::existing())
        logic->getDeviceInfo(deviceId, &device);
    labelDeviceName->setText(LocalText::read(device.Name, int(sizeof device.Name)));
    // Channels count from 0 in the code and from 1 on screen: channel 0 shows as "1".
    labelChannel->setText(QString::number(channel + 1));
    m_path = path;
    if (path.isEmpty() || !m_image.load(path)) {
        // Drops an earlier picture, so that showEvent does not draw it under the new device's
        // name.
        m_image = QImage();
        m_loaded = false;
        return -1;
    }
    m_loaded = true;
    // "/tmp/cap/a.bmp" gives the title "a.bmp" and, below, the save path "/tmp/cap". A path
    // without a slash is all title and leaves the save path empty.
    groupBoxPic->setTitle(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    // The time is the moment of this call, not one read from the file.
    labelDateTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd,hh:mm:ss")));
    // The format comes from the text of the path, not from the image data. If nothing matches, the
    // label keeps its earlier text, "BMP" at first.
    if (path.contains(QLatin1String("bmp")) || path.contains(QLatin1String("BMP")))
        labelFormat->setText(QStringLiteral("BMP"));
    else if (path.contains(QLatin1String("jpg")) || path.contains(QLatin1String("jpeg")))
        labelFormat->setText(QStringLiteral("JPG"));
    else if (path.contains(QLatin1String("png")))
        labelFormat->setText(QStringLiteral("PNG"));
    labelSize->setText(QStringLiteral("%1*%2").arg(m_image.width()).arg(m_image.height()));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    lineEditSavePath->setText(slash >= 0 ? path.left(slash) : QString());
    return 0;
}

// Gives Accepted, while close() in onCancel gives Rejected; the caller tells the two apart by
// this.
void CCaptureDialog::onSavePicure() { accept(); }
void CCaptureDialog::onCancel() { close(); }

void CCaptureDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Also keeps a zero width out of the division below.
    if (m_image.isNull() || !m_loaded || m_image.width() <= 0)
        return;
    const int w = Picture->width();
    // The cast to double avoids an integer division, which would give 0 for any picture wider than
    // high. 1920x1080 in a label 480 wide becomes 270 high, so the ratio is kept although scaled()
    // is told to ignore it.
    const int h = int(double(m_image.height()) / m_image.width() * w);
    Picture->setFixedHeight(h);
    Picture->setPixmap(QPixmap::fromImage(m_image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}
