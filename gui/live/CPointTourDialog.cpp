/*
 * Builds the cruise form and turns its three buttons into cruiseControl signals: code 19 adds, 20
 * removes and 21 clears. Each slot reads the fields at the moment of the click and keeps no copy,
 * so setCruise must run before the user acts; until then the cruise is 1.
 */
#include "CPointTourDialog.h"

#include "FancyMessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

CPointTourDialog::CPointTourDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CPointTourDialog"));
    setWindowTitle(tr("CPointTourDialog"));
    resize(275, 136);
    auto* holder = new QWidget(this);
    // The dialog has no layout of its own, so this rectangle stays put when the dialog is resized.
    // It ends at 259 of 275 across and 123 of 136 down.
    holder->setGeometry(20, 20, 239, 103);
    auto* grid = new QGridLayout(holder);
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("Cruise:"), holder), 0, 0);
    m_leCruise = new QLineEdit(QStringLiteral("1"), holder);
    m_leCruise->setObjectName(QStringLiteral("m_leCruise"));
    m_leCruise->setEnabled(false);
    grid->addWidget(m_leCruise, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Preset:"), holder), 1, 0);
    m_cmbPreset = new QComboBox(holder);
    m_cmbPreset->setObjectName(QStringLiteral("m_cmbPreset"));
    // The slots read the item's text, not its index: index 0 is preset 1.
    for (int i = 1; i <= 255; ++i)
        m_cmbPreset->addItem(QString::number(i));
    grid->addWidget(m_cmbPreset, 1, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Stay Time"), holder), 2, 0);
    m_leStayTime = new QLineEdit(QStringLiteral("5"), holder);
    m_leStayTime->setObjectName(QStringLiteral("m_leStayTime"));
    // Typing stops at two digits without a leading zero. A single digit is only an intermediate
    // match but may stay in the field, so onAddPreset checks the minimum itself. The field as
    // parent frees the validator, which setValidator does not own.
    m_leStayTime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]")), m_leStayTime));
    grid->addWidget(m_leStayTime, 2, 1, 1, 2);
    m_btnAdd = new QPushButton(tr("Add"), holder);
    m_btnAdd->setObjectName(QStringLiteral("m_btnAdd"));
    m_btnRemove = new QPushButton(tr("Remove"), holder);
    m_btnRemove->setObjectName(QStringLiteral("m_btnRemove"));
    m_btnClear = new QPushButton(tr("Clear"), holder);
    m_btnClear->setObjectName(QStringLiteral("m_btnClear"));
    // Enter in a field must not press the first button on its own.
    for (QPushButton* b : {m_btnAdd, m_btnRemove, m_btnClear})
        b->setAutoDefault(false);
    grid->addWidget(m_btnAdd, 3, 0);
    grid->addWidget(m_btnRemove, 3, 1);
    grid->addWidget(m_btnClear, 3, 2);
    connect(m_btnAdd, &QPushButton::clicked, this, &CPointTourDialog::onAddPreset);
    connect(m_btnRemove, &QPushButton::clicked, this, &CPointTourDialog::onRemovePreset);
    connect(m_btnClear, &QPushButton::clicked, this, &CPointTourDialog::onClearPreset);
}

void CPointTourDialog::setCruise(int cruise) { m_leCruise->setText(QString::number(cruise)); }

void CPointTourDialog::onAddPreset()
{
    const int cruise = m_leCruise->text().toInt();
    const int preset = m_cmbPreset->currentText().toInt();
    const int stay = m_leStayTime->text().toInt();
    // Empty text converts to 0 and is refused like 4; 5 passes.
    if (stay >= 5) {
        emit cruiseControl(19, cruise, preset, stay);
        FancyMessageBox::showMessage(tr("Add preset succeed"));
    } else {
        FancyMessageBox::showMessage(tr("Stay time must be more than 5 seconds"));
    }
}

void CPointTourDialog::onRemovePreset()
{
    // The stay time goes along unchecked, so a short or empty one does not block removal.
    emit cruiseControl(20, m_leCruise->text().toInt(), m_cmbPreset->currentText().toInt(),
                       m_leStayTime->text().toInt());
    FancyMessageBox::showMessage(tr("Delete preset succeed"));
}

void CPointTourDialog::onClearPreset()
{
    // Clearing concerns the whole cruise, so preset and stay are sent as 0.
    emit cruiseControl(21, m_leCruise->text().toInt(), 0, 0);
    FancyMessageBox::showMessage(tr("Clear preset succeed"));
}
