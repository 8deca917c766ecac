/*
 * Sets up a temporary application folder with a chosen skin for widget tests, and files
 * screenshots under the theme's name.
 */
#include "FrameTestSupport.h"

#include "CMainIni.h"
#include "Skin.h"
#include "store/CIniStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <string>
#include <unistd.h>

namespace frame_test {

SkinnedApplicationFolder::SkinnedApplicationFolder()
{
    m_theme = qEnvironmentVariable("KESSA_TEST_THEME", QStringLiteral("default"));
    QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/skin"), m_dir.path() + QStringLiteral("/skin"));
    CMainIni::setApplicationFolder(m_dir.path());
    // The theme must be written before the cache is reset, and both must come before applySkin,
    // which works from these settings.
    kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{QStringLiteral("GUI/theme"), m_theme}});
    CMainIni::resetCache();
    applySkin();
}

SkinnedApplicationFolder::~SkinnedApplicationFolder()
{
    // Runs before m_dir is destroyed, so the setting does not outlast the folder.
    CMainIni::setApplicationFolder(QString());
}

QString screenshot(const QWidget* widget, const QString& name, const QString& theme)
{
    return kessa_test::screenshot(const_cast<QWidget*>(widget), theme + QLatin1Char('/') + name);
}

} // namespace frame_test
