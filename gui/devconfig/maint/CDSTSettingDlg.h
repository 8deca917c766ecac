// The "DST Setting" box dialog: the begin and end of daylight saving, by
// week or by date, on a copy of the two points that the caller takes back.
#pragma once

#include <QDialog>

#include "KessaConfigRecords.h"

namespace Ui {
class CDSTSettingDlg;
}

class CDSTSettingDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CDSTSettingDlg(QWidget* parent = nullptr);
    ~CDSTSettingDlg() override;

    void setDstTime(const DST_TIME_POINT* begin, const DST_TIME_POINT* end);
    void getDstTime(DST_TIME_POINT* begin, DST_TIME_POINT* end) const;
    Ui::CDSTSettingDlg* form() const { return ui; }

public slots:
    void onSelectWeek(bool byWeek);
    void onSaveConfig();

private:
    void showPoint(const DST_TIME_POINT& p, bool begin);
    void readPoint(DST_TIME_POINT& p, bool begin) const;

    Ui::CDSTSettingDlg* ui;
    DST_TIME_POINT m_dstBegin{};
    DST_TIME_POINT m_dstEnd{};
};
