// The time line of the time-mode record panel: a time axle on top and one
// row per channel below. Dragging the scale with the left button moves it,
// the wheel zooms, a click in a row (less than 5 pixels of movement) asks
// for playback from the time under the mouse. It knows nothing of records
// or devices.
#pragma once

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QStringList>

class CTimeAxle;
class CTimePanelItem;
class QTreeWidget;
class QTreeWidgetItem;

class CTimePanel : public QFrame
{
    Q_OBJECT

public:
    explicit CTimePanel(QWidget* parent = nullptr);

    void addRow(const QString& name = QString());
    int rowCount() const { return m_rows.size(); }
    void setDate(const QDate& date);
    void setRowText(int row, const QString& text);
    QDateTime timeAt(int x) const;

    CTimeAxle* axle() const { return m_axle; }
    QTreeWidget* tree() const { return m_tree; }
    CTimePanelItem* row(int i) const { return m_rows.value(i); }
    QString rowText(int row) const;
    QString hoverText() const { return m_hoverText; }

public slots:
    void addTime(int row, const QDateTime& begin, const QDateTime& end, const QColor& color);
    void setCurrentTime(int row, const QDateTime& time);
    void setCurrentRow(int row);
    void clear(int row);
    void clear() { clear(-1); }
    void onCurrentChuanged(QTreeWidgetItem* item);

signals:
    void currentTimeChanged(int row, QDateTime time);
    void currentRowChanged(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // A position of a watched widget in the axle's coordinates.
    int axleX(QObject* watched, int x) const;

    CTimeAxle* m_axle = nullptr;
    QTreeWidget* m_tree = nullptr;
    QList<CTimePanelItem*> m_rows;
    QStringList m_names;
    int m_lastX = 0;
    int m_lastY = 0;
    int m_mouseX = 0;
    double m_moved = 0;
    QString m_hoverText;
    bool m_inside = false;
};
