// The "Add Map" dialog: the chosen picture and the new map's name. It
// refuses only empty fields; the receiver of addMap checks the rest.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class CEditMapSources : public QDialog
{
    Q_OBJECT

public:
    explicit CEditMapSources(QWidget* parent = nullptr);

    void setPicturePath(const QString& path);
    // Without a parent the dialog would open wherever the desktop puts it:
    // it goes over the centre of the widget it was opened from.
    void placeOver(const QWidget* widget);
    QLineEdit* pathEdit() const { return m_path; }
    QLineEdit* nameEdit() const { return m_name; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* browseButton() const { return m_browse; }

    // Qt's own file dialog "Browse" over the map pictures; empty when none
    // was chosen.
    static QString browsePicture(QWidget* parent);

signals:
    void addMap(QString, QString);

public slots:
    void on_ok_clicked();
    void on_cancel_clicked();
    void on_browse_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_path = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_browse = nullptr;
    QString m_lastPath;
    QString m_lastName;
};
