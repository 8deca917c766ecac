// The cruise dialog of the PTZ panel: adds a preset with a stay time to
// the cruise being edited, removes one or clears the cruise. It talks to
// no device; each action leaves as cruiseControl(code, cruise, preset, stay).
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class CPointTourDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CPointTourDialog(QWidget* parent);

    void setCruise(int cruise);

    QLineEdit* m_leCruise = nullptr;
    QComboBox* m_cmbPreset = nullptr;
    QLineEdit* m_leStayTime = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnRemove = nullptr;
    QPushButton* m_btnClear = nullptr;

public slots:
    void onAddPreset();
    void onRemovePreset();
    void onClearPreset();

signals:
    void cruiseControl(int code, int cruise, int preset, int stay);
};
