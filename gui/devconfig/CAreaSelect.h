// The motion region dialog: the device's grid of cells over a fresh snapshot
// of the channel. The page hands it the region of its record, opens it over
// the snapshot and reads the mask back when it saves.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class CMotionDetectArea;

namespace Ui {
class CAreaSelect;
}

class CAreaSelect : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMaskWords = 32;

    explicit CAreaSelect(QWidget* parent = nullptr);
    ~CAreaSelect() override;

    // With a mask: rows 1..32 copy that many words (the others cleared);
    // without: the counts are stored and the mask cleared. More than 32 rows
    // or columns leave the region as it was.
    void setArea(int16_t rows, int16_t columns, const uint32_t* mask);
    void area(uint32_t* mask) const;
    void setPicture(const QString& path);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    CMotionDetectArea* grid() const { return m_grid; }

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onSelectAll();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::CAreaSelect* ui;
    CMotionDetectArea* m_grid = nullptr;
    int m_rows = 0;
    int m_columns = 0;
    uint32_t m_mask[kMaskWords] = {};
};
