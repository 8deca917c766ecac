/*
 * Keeps the region as one 32-bit word per row, where bit c stands for column c. setArea must run
 * before the dialog opens, because showEvent sizes the grid from the stored counts and spreads the
 * bits into its cells. Edits then live in the grid alone until onbtnOK packs them back into words
 * for area to hand out. Cancel leaves the words as they were, so the next show discards the edits.
 */
#include "CAreaSelect.h"

#include <QLabel>
#include <QScreen>
#include <QToolButton>

#include <cstring>

#include "CBoxDialogFrame.h"
#include "CMotionDetectArea.h"
#include "Skin.h"
#include "ui_CAreaSelect.h"

CAreaSelect::CAreaSelect(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::CAreaSelect)
{
    ui->setupUi(this);
    CBoxDialogFrame::install(this, false);
    setObjectName(QStringLiteral("BoxDialog_CAreaSelect"));
    setWindowTitle(tr("Area Selection Setting"));
    setFixedSize(710, 520);
    // Its leftmost ten pixels lie under the dialog's left edge.
    m_grid = new CMotionDetectArea(this, 711, 401);
    m_grid->move(-10, 50);
    const QColor c = skinColor(MotionDetectAreaBack);
    ui->labelSelectColor->setStyleSheet(
        QStringLiteral("QLabel{background-color:rgb(%1,%2,%3);}").arg(c.red()).arg(c.green()).arg(c.blue()));
    ui->toolButtonSelectAll->setFixedWidth(70);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CAreaSelect::onbtnOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CAreaSelect::onbtnCancel);
    connect(ui->toolButtonSelectAll, &QToolButton::clicked, this, &CAreaSelect::onSelectAll);
    for (QToolButton* b : {ui->toolButtonSelectAll, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

CAreaSelect::~CAreaSelect()
{
    delete ui;
}

void CAreaSelect::setArea(int16_t rows, int16_t columns, const uint32_t* mask)
{
    // The limit keeps row indexes inside m_mask and column shifts below 32.
    if (rows > kMaskWords || columns > kMaskWords)
        return;
    if (mask) {
        if (rows <= 0)
            return;
        std::memset(m_mask, 0, sizeof m_mask);
        std::memcpy(m_mask, mask, size_t(rows) * sizeof m_mask[0]);
    } else {
        std::memset(m_mask, 0, sizeof m_mask);
    }
    m_rows = rows;
    m_columns = columns;
}

// Copies all 32 words whatever the row count, so the caller's buffer must hold 32.
void CAreaSelect::area(uint32_t* mask) const
{
    if (mask)
        std::memcpy(mask, m_mask, sizeof m_mask);
}

void CAreaSelect::setPicture(const QString& path)
{
    m_grid->setPicture(path);
}

void CAreaSelect::showEvent(QShowEvent* event)
{
    m_grid->setGrid(m_rows, m_columns);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c)
            m_grid->setCell(r, c, (m_mask[r] >> c) & 1u);
    QDialog::showEvent(event);
}

void CAreaSelect::onbtnOK()
{
    for (int r = 0; r < m_rows; ++r) {
        // Each word is rebuilt from zero, so bits at or above m_columns are dropped. With three
        // columns and cells 0 and 2 set, the word is 1 | 4 = 5.
        uint32_t word = 0;
        for (int c = 0; c < m_columns; ++c)
            if (m_grid->cell(r, c))
                word |= 1u << c;
        m_mask[r] = word;
    }
    accept();
}

void CAreaSelect::onbtnCancel()
{
    reject();
}

void CAreaSelect::onSelectAll()
{
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c)
            m_grid->setCell(r, c, true);
    m_grid->update();
}
