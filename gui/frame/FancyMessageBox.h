// The toast: one small borderless window above all others that shows a
// short text, fades in, stays and fades out by itself (3 s). Texts may come
// from any thread; only the GUI thread touches the widget.
#pragma once

#include <QLabel>

#include <atomic>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

class FancyMessageBox : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)

public:
    // The toast, created on first use. Called on another thread before the
    // toast exists it answers null: the widget is never made off the GUI
    // thread (start-up creates it).
    static FancyMessageBox* Instance();
    // Shows the text now on the GUI thread; from any other thread it is
    // posted to the GUI thread.
    static void showMessage(const QString& text);
    // A core call refused for the operator's rights is shown as the pages
    // show a right they hide: "No Power!". True when the result was that.
    static bool showIfNoPower(int result);
    // Posts the text to the GUI thread (the core's event callback).
    void postMessage(const QString& text);

    qreal opacity() const;
    void setOpacity(qreal opacity);
    QPropertyAnimation* animation() const { return m_animation; }

signals:
    void signal_message(const QString& text);

public slots:
    void slot_message(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FancyMessageBox(QWidget* parent = nullptr);
    static QFont textFont();

    QGraphicsOpacityEffect* m_effect = nullptr;
    QPropertyAnimation* m_animation = nullptr;
    bool m_placed = false;
    static std::atomic<FancyMessageBox*> s_instance;
};
