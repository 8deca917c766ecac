#include "CDigitalChannelStatusConfig.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolButton>

#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "RecordField.h"
#include "ui_CDigitalChannelStatusConfig.h"

namespace {

const char* const kStates[] = {
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "Offline"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "ExceedMaxLink"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "None"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "NoConfig"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "NoLogin"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "NoConnect"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "Connected"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "UnKnown"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "ForbitLocalIP"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "LoginFailed"),
};

constexpr int kSize = int(sizeof(SDK_NetDecorderChnStatusAll));

QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

}   // namespace

CDigitalChannelStatusConfig::CDigitalChannelStatusConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CDigitalChannelStatusConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CDigitalChannelStatusConfig"));
    initConfigBuffer(KESSA_CONFIG_DIGITAL_CHANNEL_STATUS, &m_record, kSize);
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({tr("Channel"), tr("Max Resolution"), tr("Current Resolution"),
                                        tr("Connect Status")});
    QTableView* table = ui->tableViewDigitalChannelStatus;
    table->setModel(m_model);
    const int widths[4] = {100, 150, 150, 150};
    for (int c = 0; c < 4; ++c)
        table->setColumnWidth(c, widths[c]);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setSortIndicatorShown(false);
    table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    ui->toolButtonApply->hide();
    ui->toolButtonOK->hide();
    for (QToolButton* b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CDigitalChannelStatusConfig::onApply);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CDigitalChannelStatusConfig::onOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CDigitalChannelStatusConfig::returnToMainPanel);
}

CDigitalChannelStatusConfig::~CDigitalChannelStatusConfig()
{
    delete ui;
}

QString CDigitalChannelStatusConfig::maxResolutionText(const QString& text)
{
    return text == QLatin1String("Unknown") || text == QLatin1String("0x0") ? tr("UnKnown") : text;
}

QString CDigitalChannelStatusConfig::currentResolutionText(const QString& text)
{
    if (text == QLatin1String("Unknown"))
        return tr("UnKnown");
    QString shown = text;
    return shown.replace(QStringLiteral("0x0"), tr("UnKnown"));
}

QString CDigitalChannelStatusConfig::stateText(const QString& text)
{
    for (const char* state : kStates)
        if (text == QLatin1String(state))
            return tr(state);
    return text;
}

void CDigitalChannelStatusConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_DIGITAL_CHANNEL_STATUS || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children)
        if (w != ui->toolButtonCancel && w != overlay())
            w->setEnabled(valid != 0);
    m_model->removeRows(0, m_model->rowCount());
    const RecordField r(m_record, kSize);
    for (int i = 0; valid && i < 64; ++i) {
        const long long at = (long long)i * sizeof(SDK_NetDecorderChnStatus);
        const QString name = r.text(at, 64);
        if (name.isEmpty())
            break;
        m_model->appendRow({cell(name), cell(maxResolutionText(r.text(at + 64, 50))),
                            cell(currentResolutionText(r.text(at + 114, 50))), cell(stateText(r.text(at + 164, 50)))});
    }
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CDigitalChannelStatusConfig::onApply()
{
    onSaveConfig();
}

void CDigitalChannelStatusConfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}
