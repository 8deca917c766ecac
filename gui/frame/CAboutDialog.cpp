/*
 * Builds a fixed-size about box and fills it from the main version record. The constructor first
 * creates the labels under object names, then finds them again through label() to set their texts,
 * and finally hides pairs by those texts. The order matters: a label must exist before it is
 * looked up and have its text before its visibility is decided.
 */
#include "CAboutDialog.h"

#include "CAppVersionInfo.h"
#include "Skin.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>

CAboutDialog::CAboutDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(316, 279);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    auto* top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout"));
    top->setSpacing(6);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("labelLogo"));
    logo->setMinimumHeight(80);
    logo->setAlignment(Qt::AlignCenter);
    top->addWidget(logo);
    // The logo spans columns 1 and 2, above both the tags and the values.
    grid->addLayout(top, 0, 1, 1, 2);
    const struct {
        const char* tag;
        QString tagText;
        const char* value;
    } rows[] = {{"label", tr("Name:"), "labelName"},
                {"labelVersionTag", tr("Version:"), "labelVersion"},
                {"labelReleaseDateTag", tr("Release Date:"), "labelReleaseDate"},
                {"labelEmailTag", tr("Email:"), "labelEmail"},
                {"labelHomePageTag", tr("HomePage:"), "labelHomePage"}};
    // Row 0 holds the logo, so the five pairs take rows 1 to 5.
    int row = 1;
    for (const auto& r : rows) {
        auto* tag = new QLabel(r.tagText, this);
        tag->setObjectName(QLatin1String(r.tag));
        // The placeholder is replaced below for each of the five values, with an empty text where
        // the record has none.
        auto* value = new QLabel(QStringLiteral("TextLabel"), this);
        value->setObjectName(QLatin1String(r.value));
        value->setAlignment(Qt::AlignCenter);
        grid->addWidget(tag, row, 1);
        grid->addWidget(value, row, 2);
        ++row;
    }
    // The expanding spacers in columns 0 and 3 take up the spare width and keep the pairs in the
    // middle.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);

    // The first call of Instance() also starts the update thread, so opening this box can begin
    // the periodic checks.
    const sAppVersion& info = CAppVersionInfo::Instance()->mainVersion();
    label("labelName")->setText(info.appName);
    setWindowTitle(QCoreApplication::applicationName());
    logo->setPixmap(QPixmap(skinPath() + QStringLiteral("/icons/norla.png")));
    label("labelVersion")->setText(info.version);
    label("labelEmail")->setText(info.email);
    label("labelEmail")->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label("labelHomePage")->setText(info.homepage.isEmpty()
                                        ? QString()
                                        : QStringLiteral("<a href=\"%1\">%1").arg(info.homepage.toHtmlEscaped()));
    label("labelHomePage")->setOpenExternalLinks(true);
    // A release date that could not be read as yyyyMMdd is invalid; it gives an empty text, which
    // hides its row below.
    label("labelReleaseDate")->setText(info.releaseDate.isValid()
                                           ? info.releaseDate.toString(QStringLiteral("yyyyMMdd"))
                                           : QString());
    // The name pair is left out on purpose of this table, so it stays visible even with an empty
    // name.
    const struct {
        const char* tag;
        const char* value;
    } pairs[] = {{"labelVersionTag", "labelVersion"},
                 {"labelReleaseDateTag", "labelReleaseDate"},
                 {"labelEmailTag", "labelEmail"},
                 {"labelHomePageTag", "labelHomePage"}};
    for (const auto& p : pairs) {
        const bool shown = !label(p.value)->text().isEmpty();
        label(p.tag)->setVisible(shown);
        label(p.value)->setVisible(shown);
    }
    setObjectName(QStringLiteral("BoxDialog_CAboutDialog"));
}

// The result is null for an unknown name. The constructor uses it unchecked, so a label renamed in
// the rows table must be renamed in the calls and in the pairs table too.
QLabel* CAboutDialog::label(const char* objectName) const
{
    return findChild<QLabel*>(QLatin1String(objectName));
}
