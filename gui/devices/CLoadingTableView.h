// A frozen-column table that, while disabled, is covered by the loading
// picture (the LAN table during a search).
#pragma once

#include "FreezeTableWidget.h"

class QLabel;
class QMovie;

class CLoadingTableView : public FreezeTableWidget
{
    Q_OBJECT

public:
    explicit CLoadingTableView(QWidget* parent = nullptr, void* unused = nullptr, bool unusedFlag = true);
    ~CLoadingTableView() override;

    QWidget* overlay() const { return m_overlay; }

signals:
    void showLoading();
    void hideLoading();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_overlay = nullptr;
    QLabel* m_picture = nullptr;
    QMovie* m_movie = nullptr;
};
