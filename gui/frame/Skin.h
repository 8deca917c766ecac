// The skin: named colours (skin.xml), the skin folder with its pictures and
// the application style sheet (style.ss with its colour names and
// "@skinpath" expanded). Process-wide, GUI thread.
#pragma once

#include <QColor>
#include <QString>

enum SkinColorRole {
    StaticText = 0,
    ButtonText = 2,
    Border = 3,
    DarkBorder = 4,
    TitleTextColor = 5,
    TitleBackBegin = 9,
    TitleBackEnd = 10,
    MainTitleBackBegin = 11,
    MainTitleBackEnd = 12,
    PlayBackTimeBack = 13,
    RecordPanWeekDaytTimeBack = 14,
    RecordMannal = 15,
    RecordRegular = 16,
    RecordMotion = 17,
    RecordIOAlarm = 18,
    LoginTitleBackBegin = 19,
    LoginTitleBackEnd = 20,
    LoginTitlePartBack = 21,
    LoginBack = 22,
    VideoWidgetSelected = 23,
    VideoWidgetUnSelected = 24,
    WizardBack = 25,
    MainBack = 26,
    BoxDialogTitleBackBegin = 27,
    BoxDialogTitleBackEnd = 28,
    BoxDialogTitlePartBack = 29,
    BoxDialogBack = 30,
    BoxDialogTitleText = 31,
    MessageBoxBack = 32,
    TVWallSceneBack = 33,
    MotionDetectAreaBack = 34,
    FancyMessageBoxTitleTextColor = 35,
    FancyMessageBoxTitleBackBegin = 36,
    FancyMessageBoxTitleBackEnd = 37,
};

// Re-reads the theme name, sets the skin folder and loads its skin.xml.
void loadSkin();
// The colour of a role, or dark blue (0, 0, 128) when it has none.
QColor skinColor(int role);
// "<application folder>/skin/<theme>", empty before the first load.
QString skinPath();
// Colour names, then "@skinpath", replaced in the text.
void applySkinPath(QString& text);
// "#RRGGBB" or "rgb(r,g,b)"; any other text leaves color as it was.
void parseSkinColor(QString text, QColor& color);

// The skin.xml name of a role, or nullptr for a role without one.
const char* skinColorName(int role);

// Start-up's part: load the skin, set the window icon and install the
// expanded style sheet.
void applySkin();

// Start-up's font: the configured family and size, falling back to a font
// with CJK glyphs for the characters the family lacks.
void applyApplicationFont();
