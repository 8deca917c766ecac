// A combo box of device channels whose entries are ticked on and off by a
// click on their check-mark picture, without closing the list. The entry
// of device and channel -100 stands for all and sets every other entry.
// Each entry's user data is "<device>:<channel>:<1 ticked, 0 not>".
#pragma once

#include <QComboBox>

class CCheckCombox : public QComboBox
{
    Q_OBJECT

public:
    explicit CCheckCombox(QWidget* parent = nullptr);

    void addCheckItem(const QString& text, bool ticked, int deviceId, int channel);
    void toggleItem(int index);
    bool isTicked(int index) const;
    void hidePopup() override;

signals:
    void checkedStateChange(int, bool);

public slots:
    void onCheckedStateChange(int index, bool state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressToggled = false;  // the release of a toggling press opens nothing
};
