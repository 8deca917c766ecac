#include "CChannelModeConfig.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolButton>

#include <algorithm>

#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "RecordField.h"
#include "ui_CChannelModeConfig.h"

namespace {

constexpr int kSize = int(sizeof(CHANNEL_MODE_CONFIG));
constexpr int kCountAt = 132, kModesAt = 136, kChosenAt = 2184, kModeSize = 64, kMaxModes = 32;

struct Column {
    const char* name;
    int code;
};
const Column kVirtual[] = {{"AHDH", 3}, {"AHDNH", 12}, {"AHDM", 2}, {"AHDL", 1}, {"D1", 0},    {"HD1", 5},
                           {"CIF", 4},  {"4M", 13},    {"720N", 14}, {"3M", 9},  {"5M", 10},   {"4K", 16},
                           {"3M_N", 17}, {"4M_N", 18}, {"5M_N", 19}, {"4K_N", 20}};
const Column kNet[] = {{"1080P", 3}, {"960P", 8}, {"720P", 2}, {"960H", 1},  {"D1", 0},
                       {"3M", 9},    {"5M", 10},  {"1080N", 12}, {"4M", 13}, {"720N", 14},
                       {"4K", 16},   {"3M_N", 17}, {"4M_N", 18}, {"5M_N", 19}, {"4K_N", 20}};

QStandardItem* numberCell(int n)
{
    auto* item = new QStandardItem(n ? QString::number(n) : QStringLiteral("."));
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

}   // namespace

CChannelModeConfig::CChannelModeConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CChannelModeConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CChannelModeConfig"));
    initConfigBuffer(KESSA_CONFIG_CHANNEL_MODE, &m_record, kSize);
    m_model = new QStandardItemModel(this);
    ui->tableViewChannelMode->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    ui->tableViewChannelMode->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    ui->toolButtonApply->hide();
    for (QToolButton* b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CChannelModeConfig::onApply);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CChannelModeConfig::onOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CChannelModeConfig::returnToMainPanel);
    connect(ui->tableViewChannelMode, &QTableView::clicked, this, &CChannelModeConfig::onClickedDevicesTable);
}

CChannelModeConfig::~CChannelModeConfig()
{
    delete ui;
}

void CChannelModeConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_CHANNEL_MODE || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children)
        if (w != ui->toolButtonCancel && w != overlay())
            w->setEnabled(valid != 0);
    ui->labelVirtualChannel->show();
    ui->labelNetChannel->show();
    ui->widgetSpacer->show();

    const RecordField r(m_record, kSize);
    m_modes = std::clamp(r.i32(kCountAt), 0, kMaxModes);
    auto number = [&](int mode, int half, int code) {
        return int(r.u8(kModesAt + (long long)mode * kModeSize + half * 32 + code));
    };
    std::vector<const Column*> virtualUsed, netUsed;
    for (const Column& c : kVirtual)
        for (int m = 0; m < m_modes; ++m)
            if (number(m, 1, c.code)) {
                virtualUsed.push_back(&c);
                break;
            }
    for (const Column& c : kNet)
        for (int m = 0; m < m_modes; ++m)
            if (number(m, 0, c.code)) {
                netUsed.push_back(&c);
                break;
            }
    const bool hasVirtual = !virtualUsed.empty(), hasNet = !netUsed.empty();
    m_headers.clear();
    if (hasVirtual) {
        m_headers << QStringLiteral(" ");
        for (const Column* c : virtualUsed)
            m_headers << tr(c->name);
    }
    if (hasNet) {
        m_headers << QStringLiteral(" ");
        for (const Column* c : netUsed)
            m_headers << tr(c->name);
    }
    m_model->clear();
    m_model->setColumnCount(int(m_headers.size()));
    m_model->setHorizontalHeaderLabels(m_headers);
    QTableView* table = ui->tableViewChannelMode;
    table->setModel(m_model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (!m_headers.isEmpty()) {
        const int width = std::max(50, table->width() / int(m_headers.size()));
        for (int c = 0; c < int(m_headers.size()); ++c)
            table->setColumnWidth(c, width);
    }
    if (hasVirtual && !hasNet) {
        ui->widgetSpacer->hide();
        ui->labelNetChannel->hide();
    } else if (hasNet && !hasVirtual) {
        ui->labelVirtualChannel->hide();
        ui->widgetSpacer->hide();
    }
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int chosen = r.i32(kChosenAt);
    for (int m = 0; m < m_modes; ++m) {
        QList<QStandardItem*> row;
        auto* check = new QStandardItem;
        check->setCheckable(true);
        check->setEditable(false);
        check->setCheckState(m == chosen ? Qt::Checked : Qt::Unchecked);
        if (hasVirtual) {
            row << check;
            for (const Column* c : virtualUsed)
                row << numberCell(number(m, 1, c->code));
        }
        if (hasNet) {
            if (hasVirtual) {
                auto* blank = new QStandardItem;
                blank->setEditable(false);
                row << blank;
            } else {
                row << check;
            }
            for (const Column* c : netUsed)
                row << numberCell(number(m, 0, c->code));
        }
        if (!hasVirtual && !hasNet)
            delete check;
        else
            m_model->appendRow(row);
    }
    showPlayback(chosen);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CChannelModeConfig::showPlayback(int mode)
{
    const RecordField r(m_record, kSize);
    const std::initializer_list<QWidget*> all{ui->labelPlayBackMaxSupport, ui->labelPlayBackMaxSupportNum,
                                              ui->labelPlaybackDefault, ui->labelPlaybackDefaultNum};
    const long long at = kModesAt + (long long)mode * kModeSize;
    const int most = mode >= 0 && mode < m_modes ? r.u8(at + 6) : 0;
    const int standard = mode >= 0 && mode < m_modes ? r.u8(at + 38) : 0;
    if (!r.u8(0) || most == 0) {
        for (QWidget* w : all)
            w->hide();
        return;
    }
    ui->labelPlayBackMaxSupport->show();
    ui->labelPlayBackMaxSupportNum->show();
    ui->labelPlayBackMaxSupportNum->setText(QString::number(most));
    ui->labelPlaybackDefault->setVisible(standard != most);
    ui->labelPlaybackDefaultNum->setVisible(standard != most);
    ui->labelPlaybackDefaultNum->setText(QString::number(standard));
}

void CChannelModeConfig::onClickedDevicesTable(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (QStandardItem* c = m_model->item(row, 0))
            c->setCheckState(row == index.row() ? Qt::Checked : Qt::Unchecked);
    ui->tableViewChannelMode->setCurrentIndex(index);
    showPlayback(index.row());
}

void CChannelModeConfig::onSaveConfig()
{
    if (isConfigLoaded()) {
        RecordField r(m_record, kSize);
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (QStandardItem* c = m_model->item(row, 0); c && c->checkState() == Qt::Checked) {
                r.setI32(kChosenAt, row);
                break;
            }
    }
    CConfigPageBase::onSaveConfig();
}

void CChannelModeConfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}

void CChannelModeConfig::onApply()
{
    onSaveConfig();
}
