// Widget tests of the kit: an Xvfb of the test's own (so real windows are
// mapped, focused and grabbed), a temporary application folder that uses
// the delivered skins, and screenshots grabbed from the X server.
#pragma once

#include "GuiTestSupport.h"

#include <QString>
#include <QTemporaryDir>

class QWidget;

namespace frame_test {

using kessa_test::XvfbServer;

// A temporary application folder whose skin/ is the build's, with the theme
// of KESSA_TEST_THEME (default "default") chosen and applied.
class SkinnedApplicationFolder {
public:
    SkinnedApplicationFolder();
    ~SkinnedApplicationFolder();
    QString path() const { return m_dir.path(); }
    QString theme() const { return m_theme; }

private:
    QTemporaryDir m_dir;
    QString m_theme;
};

// Grabs the screen area of the widget's window (what the X server shows)
// into <build>/test-output/<theme>/<name>.png; answers the file path.
QString screenshot(const QWidget* widget, const QString& name, const QString& theme);

} // namespace frame_test
