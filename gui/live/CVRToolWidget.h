// The fisheye tool panel: mount indicators and shape buttons a pane's
// surface opens from its "VR Tools" button. The choice leaves as
// sig_setVRMountAndShapeType(mount, shape); the panel never calls the core.
#pragma once

#include <QWidget>

class QButtonGroup;
class QGridLayout;
class QToolButton;

class CVRToolWidget : public QWidget
{
    Q_OBJECT

public:
    CVRToolWidget(int fishType, int mount, int shape, QWidget* parent);

    static QString shapeName(int shape);
    void setMountShape(int mount, int shape);
    void setCompact(bool compact);
    // 1 two rows (types 1, 2, 4), 2 one row (3, 5), 0 otherwise.
    int rowKind() const;
    QButtonGroup* group() const { return m_group; }
    QToolButton* ceiling() const { return m_ceiling; }
    QToolButton* wall() const { return m_wall; }
    int fishType() const { return m_type; }

public slots:
    void onBtnClicked(int id);

signals:
    void sig_setVRMountAndShapeType(int mount, int shape);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* makeButton(const QString& icon, const QString& tip);

    int m_type = 0;
    int m_mount = 0;
    int m_shape = 0;
    int m_compact = -1;  // neither compact nor normal yet
    QToolButton* m_ceiling = nullptr;
    QToolButton* m_wall = nullptr;
    QButtonGroup* m_group = nullptr;
    QGridLayout* m_grid = nullptr;
};
