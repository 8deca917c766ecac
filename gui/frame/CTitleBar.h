// The title bar of a frameless window: title, minimise, maximise and close
// buttons at the right end; dragging moves the window (restoring it first
// when maximised) and a double click toggles maximised. What the buttons do
// is the subclasses' business.
#pragma once

#include <QFrame>
#include <QPoint>
#include <QRect>

class QToolButton;

class CTitleBar : public QFrame
{
    Q_OBJECT

public:
    explicit CTitleBar(QWidget* owner);

    void setTitleColor(const QColor& color);
    void setMinButtonHidden(bool hidden);
    void setButtonIcons(const QString& skinFolder);

    QString title() const { return m_title; }
    bool isMaximised() const { return m_maximised; }
    QToolButton* minButton() const { return m_min; }
    QToolButton* maxButton() const { return m_max; }
    QToolButton* closeButton() const { return m_close; }

public slots:
    virtual void onMinimal() = 0;
    virtual void onMaxNormal(bool checked) = 0;
    virtual void onClose() = 0;
    void setTitle(const QString& title);
    void onMaxNormal();

protected:
    // The maximise toggle by geometry (not the window system's state), with
    // the maximise button's icon taken from skinFolder.
    void toggleMaximised(const QString& skinFolder, const char* context);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    bool m_maximised = false;
    QRect m_savedGeometry;
    QColor m_titleColor = Qt::black;
    QString m_title = QStringLiteral("test title");
    int m_titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_dragging = false;
    QPoint m_ownerPressPos;
    QPoint m_mousePressPos;
    QSize m_buttonSize{20, 20};
    QWidget* m_owner = nullptr;
    QToolButton* m_min = nullptr;
    QToolButton* m_max = nullptr;
    QToolButton* m_close = nullptr;
    bool m_minHidden = false;
};
