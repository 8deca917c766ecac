/*
 * Loads the theme's colours and serves them in two forms: as raw texts that replace names in the
 * style sheet, and as parsed colours that skinColor looks up by role. Both live in one shared
 * state filled by loadSkin, which has to run first; before it the skin path is empty and every
 * colour is the default. applySkin keeps that order: load, set the icon, read the sheet, replace
 * the names, hand the sheet to the application.
 */
#include "Skin.h"

#include "CMainIni.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QMap>

#include <tinyxml2.h>

namespace {

// Ties a role to its name in skin.xml; the same name is what the style sheet uses as a
// placeholder.
struct RoleName
{
    int role;
    const char* name;
};

// In load order: a role whose text is missing takes the colour loaded
// just before it.
const RoleName kLoadOrder[] = {
    {StaticText, "#StaticText"},
    {ButtonText, "#ButtonText"},
    {TitleBackBegin, "#TitleBackBegin"},
    {TitleBackEnd, "#TitleBackEnd"},
    {MainTitleBackBegin, "#MainTitleBackBegin"},
    {MainTitleBackEnd, "#MainTitleBackEnd"},
    {LoginBack, "#LoginBack"},
    {VideoWidgetSelected, "#VideoWidgetSelected"},
    {VideoWidgetUnSelected, "#VideoWidgetUnSelected"},
    {Border, "#Border"},
    {DarkBorder, "#DarkBorder"},
    {TitleTextColor, "#TitleTextColor"},
    {RecordMannal, "#RecordMannal"},
    {RecordRegular, "#RecordRegular"},
    {RecordMotion, "#RecordMotion"},
    {RecordIOAlarm, "#RecordIOAlarm"},
    {LoginTitleBackBegin, "#LoginTitleBackBegin"},
    {LoginTitleBackEnd, "#LoginTitleBackEnd"},
    {LoginTitlePartBack, "#LoginTitlePartBack"},
    {RecordPanWeekDaytTimeBack, "#RecordPanWeekDaytTimeBack"},
    {WizardBack, "#WizardBack"},
    {MainBack, "#MainBack"},
    {BoxDialogTitleBackBegin, "#BoxDialogTitleBackBegin"},
    {BoxDialogTitleBackEnd, "#BoxDialogTitleBackEnd"},
    {BoxDialogTitlePartBack, "#BoxDialogTitlePartBack"},
    {BoxDialogBack, "#BoxDialogBack"},
    {BoxDialogTitleText, "#BoxDialogTitleText"},
    {MessageBoxBack, "#MessageBoxBack"},
    {TVWallSceneBack, "#TVWallSceneBack"},
    {PlayBackTimeBack, "#PlayBackTimeBack"},
    {MotionDetectAreaBack, "#MotionDetectAreaBack"},
    {FancyMessageBoxTitleTextColor, "#FancyMessageBoxTitleTextColor"},
    {FancyMessageBoxTitleBackBegin, "#FancyMessageBoxTitleBackBegin"},
    {FancyMessageBoxTitleBackEnd, "#FancyMessageBoxTitleBackEnd"},
};

struct SkinState
{
    QString folder;
    QMap<QString, QString> texts;  // ordered by name, character codes
    QMap<int, QColor> roles;
};

// Made on first use, so it doesn't depend on the order in which static objects are initialised.
// There is no lock around it.
SkinState& state()
{
    static SkinState s;
    return s;
}

const QColor kDefaultColor(0, 0, 128);

} // namespace

// Null for a role that is not in the table.
const char* skinColorName(int role)
{
    for (const RoleName& r : kLoadOrder)
        if (r.role == role)
            return r.name;
    return nullptr;
}

// Text in neither form leaves color as it was, and loadSkin relies on that to carry a colour over
// to the next role.
void parseSkinColor(QString text, QColor& color)
{
    text = text.trimmed();
    if (text.size() == 7 && text.startsWith(QLatin1Char('#'))) {
        // "#1A2B3C" is read at 1, 3 and 5 and gives 26, 43 and 60; a pair that is not hex counts
        // as 0.
        auto pair = [&](int at) {
            bool ok = false;
            const int v = text.mid(at, 2).toInt(&ok, 16);
            return ok ? v : 0;
        };
        color = QColor(pair(1), pair(3), pair(5), 255);
        return;
    }
    if (text.left(3).compare(QLatin1String("rgb"), Qt::CaseInsensitive) == 0) {
        QString rest = text;
        // "rgb(10,20,30)" becomes "rgb10,20,30", and dropping the first three characters leaves
        // the numbers to split.
        rest.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        const QStringList parts = rest.mid(3).split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (parts.size() != 3)
            return;
        uint v[3];
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            v[i] = parts[i].toUInt(&ok);
            if (!ok)
                v[i] = 0;
        }
        // A number above 255 makes the colour invalid instead of keeping the previous one.
        // skinColor then answers the default, also for following roles without a text of their
        // own.
        if (v[0] > 255 || v[1] > 255 || v[2] > 255) {
            color = QColor();
            return;
        }
        color = QColor(int(v[0]), int(v[1]), int(v[2]), 255);
    }
}

void loadSkin()
{
    SkinState& s = state();
    s.folder = CMainIni::applicationFolder() + QStringLiteral("/skin/") + CMainIni::getTheme();
    tinyxml2::XMLDocument doc;
    const QByteArray file = QFile::encodeName(s.folder + QStringLiteral("/skin.xml"));
    // From here on a failure returns with the folder already set, while texts and roles keep what
    // an earlier load put there.
    if (doc.LoadFile(file.constData()) != tinyxml2::XML_SUCCESS)
        return;
    const tinyxml2::XMLElement* root = doc.FirstChildElement();
    if (!root)
        return;
    // The list is accepted inside the first element or as a later sibling of it.
    const tinyxml2::XMLElement* list = root->FirstChildElement("Color");
    if (!list)
        list = root->NextSiblingElement("Color");
    if (!list)
        return;
    for (const tinyxml2::XMLElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // The element's tag is not looked at; an entry lacking either attribute is skipped.
        const char* name = e->Attribute("name");
        const char* value = e->Attribute("value");
        if (name && value)
            s.texts.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    }
    QColor working;  // invalid until a role parses
    for (const RoleName& r : kLoadOrder) {
        // A missing name yields an empty text, which leaves working at the colour of the role
        // before.
        parseSkinColor(s.texts.value(QLatin1String(r.name)), working);
        s.roles.insert(r.role, working);
    }
}

// Falls back to the default for an unknown role, for an invalid colour and before any skin is
// loaded.
QColor skinColor(int role)
{
    const auto it = state().roles.constFind(role);
    if (it == state().roles.constEnd() || !it->isValid())
        return kDefaultColor;
    return *it;
}

QString skinPath()
{
    return state().folder;
}

void applySkinPath(QString& text)
{
    const SkinState& s = state();
    // This is plain text replacement in name order, so a name that begins a longer one also
    // matches inside it; keep that in mind when adding names to a skin.
    for (auto it = s.texts.constBegin(); it != s.texts.constEnd(); ++it)
        text.replace(it.key(), it.value(), Qt::CaseSensitive);
    // Comes last, so that "@skinpath" inside a colour text just inserted is resolved too.
    text.replace(QLatin1String("@skinpath"), s.folder, Qt::CaseSensitive);
}

void applySkin()
{
    loadSkin();
    qApp->setWindowIcon(QIcon(skinPath() + QStringLiteral("/icons/norla.png")));
    QString sheet;
    QFile file(skinPath() + QStringLiteral("/style.ss"));
    // If the sheet can't be opened the text stays empty, and setting it below removes any earlier
    // style sheet.
    if (file.open(QIODevice::ReadOnly))
        sheet = QString::fromLatin1(file.readAll());
    applySkinPath(sheet);
    qApp->setStyleSheet(sheet);
}

void applyApplicationFont()
{
    // Starts from the current font, so that attributes other than size and families are kept.
    QFont font = QApplication::font();
    font.setPointSize(CMainIni::getFontSize());
    // The configured family is often a Windows one that this machine lacks;
    // the fallbacks keep Chinese, Japanese and Korean names readable.
    font.setFamilies({CMainIni::getFont(), QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")});
    QApplication::setFont(font);
}
