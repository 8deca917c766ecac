/*
 * Lays out three rows of caption and value for the program's name, its channel limit and its
 * version, then fills name and version from CAppVersionInfo.
 */
#include "CCalendoVersionWidget.h"

#include "CAppVersionInfo.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

CCalendoVersionWidget::CCalendoVersionWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CCalendoVersionWidget"));
    resize(603, 472);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(20);
    grid->setContentsMargins(40, 40, 20, 20);
    // Adds one caption and value pair to the grid and returns the value label, so that the
    // constructor can keep it and set its text later. The page owns both labels as their parent.
    auto pair = [&](int row, const char* name, const QString& text, const char* valueName, const QString& value) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        auto* v = new QLabel(value, this);
        v->setObjectName(QLatin1String(valueName));
        grid->addWidget(l, row, 0);
        grid->addWidget(v, row, 1);
        return v;
    };
    m_name = pair(0, "labelName", tr("Name"), "labelName2", QStringLiteral("Calendo"));
    m_channels = pair(1, "labelMaxSupportChannels", tr("Max Support Channels"), "labelMaxSupportChannels2",
                      QStringLiteral("36"));
    m_version = pair(2, "labelVersion", tr("Version"), "labelVersion2", QStringLiteral("V1.1"));
    grid->addItem(new QSpacerItem(320, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);
    grid->addItem(new QSpacerItem(20, 302, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);

    const CAppVersionInfo* info = CAppVersionInfo::Instance();
    // Without version info, name and version become empty; the texts given at creation do not
    // remain as a fallback.
    m_name->setText(info ? info->calendoVersion().appName : QString());
    m_channels->setText(QString::number(36));
    m_version->setText(info ? info->calendoVersion().version : QString());
}
