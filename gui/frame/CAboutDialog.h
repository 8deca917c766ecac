// The about box: the program's name, logo, version, release date, e-mail
// and home page from the version file; a pair whose text is empty is not
// shown.
#pragma once

#include <QDialog>

class QLabel;

class CAboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDialog(QWidget* parent = nullptr);

    QLabel* label(const char* objectName) const;
};
