// What every drawing file of the generator shares: the skin's colours, the
// output folder and the few painting helpers.
#pragma once

#include <QColor>
#include <QImage>
#include <QPen>
#include <QString>

struct Theme
{
    QColor accent;     // glyphs and highlights
    QColor back;       // tile background
    QColor backPress;  // pressed tile
    QColor text;
};

Theme themeOf(const QString& name);

// Writes image as PNG under the output folder; a failure is counted and
// makes the generator exit non-zero.
void save(const QImage& image, const QString& relative);
QImage canvas(int w, int h);
QPen pen(const QColor& c, qreal width);
void countFailure();
const QString& outputFolder();
void setOutputFolder(const QString& folder);
int failures();

// Tree, tool and list pictures of the pages (WidgetPictures.cpp).
void widgetPictures(const QString& base, const Theme& t);
// Check box, radio and PTZ pad faces that the style sheet names (KitPictures.cpp).
void kitPictures(const QString& base, const Theme& t);
// The live pane bar's buttons, compiled into the program as ":/resources/images".
void paneBarPictures(const QString& folder);
