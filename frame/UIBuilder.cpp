/*
 * Turns a product mode into the current interface builder, which holds the edition's folders,
 * Configure.xml settings, hidden commands and user profiles. The constructor lays out the folders;
 * LoadConfiguration then reads the file and leaves a result in configurationState that LoadUsers
 * checks, so it has to run first. LoadUsers fills the profile list, adds Restore and Default when
 * they are missing and switches to the launch user. Window, main frame and mode are reached
 * through the shared state, and work on the window is skipped while there is none. SaveOnClose
 * writes the current user, the window layout and the configuration back.
 */
#include "frame/UIBuilder.h"

#include "frame/EditionBuilders.h"
#include "frame/KpCommandNames.h"
#include "frame/KpFrameWindowSeam.h"
#include "frame/KpMainFrame.h"
#include "frame/ShellwardState.h"
#include "helpers/KpHelperString.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpPresentation.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpScreenInfo.h"
#include "platform/xml/KpXml.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <array>
#include <map>

Q_DECLARE_LOGGING_CATEGORY(frameLog)

using kp::frame::KpConfigUser;

// ---------------------------------------------------------------- CUIManager

const CUIManager::CmdUIState* CUIManager::GetCmdUIState(int32_t id) const {
    // constFind does not add an entry for an unknown id. The returned pointer refers into m_states
    // itself, so use it before the table changes again.
    auto it = m_states.constFind(id);
    return it == m_states.constEnd() ? nullptr : &it.value();
}
// The setters go through operator[], which adds a default entry for a new id. Setting one property
// therefore gives the command's other properties their struct defaults.
void CUIManager::Enable(int32_t id, bool enable) { m_states[id].enabled = enable; }
// A command without an entry counts as enabled, so commands nobody has touched stay usable. The
// matching answers of GetCheck and GetIconID are false and -1.
bool CUIManager::GetEnable(int32_t id) const { const auto* s = GetCmdUIState(id); return s ? s->enabled : true; }
void CUIManager::SetCheck(int32_t id, bool check) { m_states[id].checked = check; }
bool CUIManager::GetCheck(int32_t id) const { const auto* s = GetCmdUIState(id); return s && s->checked; }
void CUIManager::SetText(int32_t id, const QString& text) { m_states[id].text = text; }
void CUIManager::SetIconID(int32_t id, int32_t icon) { m_states[id].iconId = icon; }
int32_t CUIManager::GetIconID(int32_t id) const { const auto* s = GetCmdUIState(id); return s ? s->iconId : -1; }

// The extension lists mix entries with and without a leading star; GetFileType accepts both forms.
// Entries must be lower case, because the file's extension is lowered before the comparison.
const QList<CUIManager::FileTypeGroup>& CUIManager::fileTypes() {
    static const QList<FileTypeGroup> groups = {
        {256, QStringLiteral(".exe;")},
        {512, QStringLiteral(".swf;")},
        {768, QStringLiteral("*.gif;*.bmp;*.jpg;*.jpeg;*.png;*.ico;*.tif;*.tiff;*.tga;*.pcx;*.wbmp;*.wmf;*.emf;*.j2k;"
                             "*.jp2;*.jbg;*.j2c;*.jpc;*.pgx;*.pnm;*.pgm;*.ppm;*.ras;*.image;")},
        {1024, QStringLiteral("*.wmv;*.avi;*.mov;*.mpeg;*.mpg;*.rm;*.rmvb;*.asf;*.mp4;*.flv;*.mkv;*.vob;")},
        {1280, QStringLiteral("*.mp3;*.wav;*.wma;*.mid;*.ra;")},
    };
    return groups;
}

// Returns the type of the first group that lists the extension, or 0. "Photo.PNG" becomes ".png",
// the piece "*.png" loses its star, the two match and the answer is 768.
int32_t CUIManager::GetFileType(const QString& fileName) {
    const int dot = fileName.lastIndexOf(u'.');
    // A dot in front of the last slash belongs to a folder name: in "a.b/readme" the dot is at 1
    // and the slash at 3, so the file has no extension.
    if (dot < 0 || dot < fileName.lastIndexOf(u'/')) return 0;
    const QString extension = fileName.mid(dot).toLower(); // ".png"
    for (const FileTypeGroup& g : fileTypes()) {
        for (const QString& piece : g.extensions.split(u';', Qt::SkipEmptyParts)) {
            const QString e = piece.startsWith(u'*') ? piece.mid(1) : piece;
            if (e == extension) return g.type;
        }
    }
    return 0;
}

QString storedConfigValue(const QString& stored) { return stored; }

// ---------------------------------------------------------------- modes

namespace {

// The position in this table is the mode number, so modePlentor is 6. kEditionFolders uses the
// same positions; an entry added or moved in one table has to be added or moved in the other.
constexpr std::array<const char16_t*, 17> kModeNames = {
    u"modeMultiSubjects", u"modePreschoolEducation", u"modeEngineeringConference", u"modeBrevBoard",
    u"modeBrevPanel", u"modeLummBoard", u"modePlentor", u"modeSparkDesk", u"modeTottSparkDesk",
    u"modeDualBoard", u"modeBrevBoardMS", u"modeBrevPanelMS", u"modeMovapWendimarProBoard",
    u"modeMovapWendimarProPanel", u"modeMovapWhiteBoardBoard", u"modeMovapWhiteBoardPanel", u"modeMovapTottBoard"};

// Modes 2, 13 and 15 have no folder of their own; the empty text makes the constructor take
// kDefaultEdition.
constexpr std::array<const char16_t*, 17> kEditionFolders = {
    u"Environment", u"EnvironmentPreSchool", u"", u"Nuvaroom/BrevBoardPro", u"Nuvaroom/BrevPanelPro",
    u"Nuvaroom/LummsBoard", u"Calveth/Plentor", u"Orvane/Spark!Desk", u"Orvane/Marmalo",
    u"Nuvaroom/BrevBoardDual", u"Nuvaroom/BrevBoard", u"Nuvaroom/BrevPanel", u"Movap/WendimarPro", u"",
    u"Movap/WhiteBoard", u"", u"Movap/TottBoard"};

const QString kDefaultEdition = QStringLiteral("Nuvaroom/BrevBoardPro");

// Folder names are appended by plain concatenation, so each folder must end in one known
// separator. "C:\Data" becomes "C:/Data/", and a folder already in that form comes back unchanged.
QString slashed(QString folder) {
    folder.replace(u'\\', u'/');
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

// Hands the path back so that the constructor can create a folder and store its name in one step.
// mkpath also creates missing parents and accepts a folder that exists.
QString makeFolder(const QString& folder) {
    QDir().mkpath(folder);
    return folder;
}

// Builders live until the process ends.
std::map<int, std::unique_ptr<CUIBuilder>>& modeBuilders() {
    // Keyed by mode: each young-pupil mode gets a builder of its own, while the other modes share
    // the single slot of multiSubjectBuilder.
    static std::map<int, std::unique_ptr<CUIBuilder>> m;
    return m;
}
std::unique_ptr<CUIBuilder>& multiSubjectBuilder() {
    static std::unique_ptr<CUIBuilder> b;
    return b;
}
std::unique_ptr<CUIBuilder>& namedMultiSubjectBuilder() {
    static std::unique_ptr<CUIBuilder> b;
    return b;
}
std::unique_ptr<CUIBuilder>& namedYoungPupilBuilder() {
    static std::unique_ptr<CUIBuilder> b;
    return b;
}

// A Configure.xml made from nothing (the product ran on its defaults, with
// no hidden commands): it says so with HideCommand "NULL", so that the next
// start reads the same state instead of an unusable hidden-command list.
kp::xml::Document newConfigureDocument() {
    return kp::xml::Document::fromXml(
        QStringLiteral("<Configuration><ParametersInfo HideCommand=\"NULL\"/></Configuration>"));
}

// With create false the result can be a null element, so loading never adds a section. With create
// true a missing section is appended, which the saving paths need before they can set attributes.
kp::xml::Element childSection(const kp::xml::Element& parent, const QString& name, bool create) {
    kp::xml::Element e = parent.firstChildElement(name);
    if (!e && create) e = parent.appendChildElement(name);
    return e;
}

} // namespace

// These are the positions of the four names that CreateForModeName tests, so a new young-pupil
// mode has to be added in both places.
bool CUIBuilder::isYoungPupilMode(int mode) { return mode == 1 || mode == 5 || mode == 8 || mode == 16; }

// The comparison is exact and case-sensitive: "modePlentor" gives 6, "modeplentor" gives -1.
int CUIBuilder::modeFromName(const QString& name) {
    for (size_t i = 0; i < kModeNames.size(); ++i)
        if (name == QStringView(kModeNames[i])) return static_cast<int>(i);
    return -1;
}

// The reverse of modeFromName. A number outside the table, such as the -1 of an unknown name,
// gives an empty string instead of reading past the array.
QString CUIBuilder::modeName(int mode) {
    if (mode < 0 || mode >= static_cast<int>(kModeNames.size())) return {};
    return QString::fromUtf16(kModeNames[static_cast<size_t>(mode)]);
}

QString CUIBuilder::editionFolderOf(int mode) {
    if (mode < 0 || mode >= static_cast<int>(kEditionFolders.size())) return {};
    return QString::fromUtf16(kEditionFolders[static_cast<size_t>(mode)]);
}

// Builders are made on first request and reused. For the modes that are not young-pupil modes, the
// first one asked for fixes the edition folders of the shared builder until ForgetBuilders runs.
CUIBuilder* CUIBuilder::CreateForMode(int mode) {
    // Refused before anything is stored, so the shared state keeps its earlier mode and builder.
    // The range matches the 17 table entries.
    if (mode < 0 || mode > 16) {
        qCWarning(frameLog) << "product mode" << mode << "refused: not in 0..16";
        return nullptr;
    }
    auto& s = kp::frame::state();
    s.mode = mode;
    CUIBuilder* builder = nullptr;
    if (isYoungPupilMode(mode)) {
        auto& slot = modeBuilders()[mode];
        if (!slot) slot = std::make_unique<CPreschoolEducationBuilder>(editionFolderOf(mode), mode);
        builder = slot.get();
        s.editionKind = kp::frame::editionYoungPupil;
    } else {
        auto& slot = multiSubjectBuilder();
        if (!slot) slot = std::make_unique<CMultiSubjectsBuilder>(editionFolderOf(mode), mode);
        builder = slot.get();
        s.editionKind = kp::frame::editionStandard;
    }
    s.builder = builder;
    return builder;
}

void CUIBuilder::ForgetBuilders() {
    auto& s = kp::frame::state();
    // An open frame window may still call into a builder, so nothing is destroyed while one
    // exists.
    if (s.frameWindow) {
        qCWarning(frameLog) << "the interface builders are kept: a frame window still uses them";
        return;
    }
    // Cleared before the owners below let go, so that the shared state does not point at a
    // destroyed builder.
    s.builder = nullptr;
    modeBuilders().clear();
    multiSubjectBuilder().reset();
    namedMultiSubjectBuilder().reset();
    namedYoungPupilBuilder().reset();
}

CUIBuilder* CUIBuilder::CreateForModeName(const QString& name, const QString& editionFolder) {
    auto& s = kp::frame::state();
    const int mode = modeFromName(name);
    // Set before a builder is made, because s.mode is what the constructors below receive. An
    // unknown name keeps the old mode and, as it matches none of the four names, gets the standard
    // kind.
    if (mode >= 0) s.mode = mode;
    else qCWarning(frameLog) << "mode name" << name << "is not known (names are compared with case); mode kept";
    const bool young = name == u"modePreschoolEducation" || name == u"modeLummBoard" ||
                       name == u"modeTottSparkDesk" || name == u"modeMovapTottBoard";
    // These slots are separate from those of CreateForMode because the edition folder comes from
    // the caller here and not from the table. It counts only when the slot is still empty; later
    // calls get the existing builder.
    auto& slot = young ? namedYoungPupilBuilder() : namedMultiSubjectBuilder();
    if (!slot) {
        if (young) slot = std::make_unique<CPreschoolEducationBuilder>(editionFolder, s.mode);
        else slot = std::make_unique<CMultiSubjectsBuilder>(editionFolder, s.mode);
    }
    s.editionKind = young ? kp::frame::editionYoungPupil : kp::frame::editionStandard;
    s.builder = slot.get();
    return slot.get();
}

// ---------------------------------------------------------------- construction

CUIBuilder::CUIBuilder(const QString& editionFolder, int mode) : m_mode(mode) {
    // An empty edition falls back to the default, so mode 2 ends up with the same data folder as
    // mode 3. Backslashes are turned here so that the joined path has one kind of separator.
    const QString edition = editionFolder.isEmpty() ? kDefaultEdition : QString(editionFolder).replace(u'\\', u'/');
    programFolder = kp::frame::programFolder();
    // modePlentor keeps its data beside the program; the other modes keep it under the common
    // application data folder, for example <common data>/Orvane/Spark!Desk/ for mode 7.
    if (mode == modePlentor) dataFolder = slashed(programFolder + edition);
    else dataFolder = slashed(kp::win::knownFolder(kp::win::KnownFolder::CommonAppData) + u'/' + edition);
    // From here on each folder is created as well as named. The order matters, since later paths
    // are built from earlier members: templateFolder, imageFolder, backgroundFolder and
    // configFolder must be set before the lines that use them.
    tempFolder = makeFolder(dataFolder + QStringLiteral("Temp/"));
    configFolder = makeFolder(dataFolder + QStringLiteral("Config/"));
    imageLibFolder = makeFolder(dataFolder + QStringLiteral("ImageLib/"));
    boutiqueFlashFolder = makeFolder(dataFolder + QStringLiteral("BoutiqueFlash/"));
    usersFolder = makeFolder(dataFolder + QStringLiteral("Users/"));
    templateFolder = makeFolder(dataFolder + QStringLiteral("Template/"));
    slideTemplateFolder = makeFolder(templateFolder + QStringLiteral("SlideTemplate/"));
    objectTemplateFolder = makeFolder(templateFolder + QStringLiteral("ObjectTemplate/"));
    iconSetName = QStringLiteral("Neutrality");
    imageFolder = makeFolder(programFolder + QStringLiteral("Image/"));
    interfaceFolder = makeFolder(imageFolder + QStringLiteral("Interface/"));
    textureFolder = makeFolder(imageFolder + QStringLiteral("Texture/"));
    backgroundFolder = makeFolder(imageFolder + QStringLiteral("Background/"));
    backgroundFlashFolder = makeFolder(backgroundFolder + QStringLiteral("Backgroundflash/"));
    portraitFolder = makeFolder(imageFolder + QStringLiteral("Portrait/"));
    configurePath = configFolder + QStringLiteral("Configure.xml");
}

CUIBuilder::~CUIBuilder() = default;

// ---------------------------------------------------------------- configuration

bool CUIBuilder::loadConfigureDocument(kp::xml::Document* doc) const {
    // False covers a missing path, a missing file, an unreadable one and a wrong root element.
    // AddUser and SetLaunchUser therefore test for the file again, to tell a first start from a
    // file they must not replace.
    if (configurePath.isEmpty() || !QFile::exists(configurePath)) return false;
    const kp::xml::Result r = doc->loadFile(configurePath);
    if (!r.ok()) {
        qCWarning(frameLog) << configurePath << "cannot be read:" << r.message;
        return false;
    }
    return doc->documentElement().tagName() == u"Configuration";
}

// A path given here replaces configurePath for good, so later saves go there too. A missing or
// unusable file still returns 0, which lets LoadUsers go on and create the built-in users; -1
// means no path or no usable hidden-command list.
int CUIBuilder::LoadConfiguration(const QString& path) {
    if (!path.isEmpty()) configurePath = path;
    if (configurePath.isEmpty()) return -1;
    // ExchangeSettings only ever sets -1, so the result of an earlier load has to be cleared
    // first.
    configurationState = 0;
    kp::xml::Document doc;
    if (loadConfigureDocument(&doc)) {
        kp::xml::Element root = doc.documentElement();
        ExchangeSettings(&root, true);
    } else {
        qCInfo(frameLog) << "no usable" << configurePath << "- the product runs with its defaults";
    }
    ReadDualBoardOption();
    return configurationState;
}

// Loading reads the whole set of settings, while saving writes LaunchUIState alone. The other
// attributes survive a save because SaveConfiguration hands in the document it has just read from
// disk.
void CUIBuilder::ExchangeSettings(kp::xml::Element* root, bool loading) {
    if (!root || !*root) return;
    kp::xml::Element params = childSection(*root, QStringLiteral("ParametersInfo"), !loading);
    if (!loading) {
        params.setAttributeInt32(QStringLiteral("LaunchUIState"), launchUIState);
        return;
    }
    const kp::xml::Element version = root->firstChildElement(QStringLiteral("VersionInfo"));
    const kp::xml::Element product = root->firstChildElement(QStringLiteral("ProductInfo"));
    // A missing element or attribute leaves the member as it is, so a partial file keeps the
    // defaults for whatever it does not name. The two readers below follow the same rule.
    auto text = [](const kp::xml::Element& e, const char16_t* key, QString& member, bool enciphered) {
        if (!e) return;
        if (const auto v = e.attribute(QString::fromUtf16(key))) member = enciphered ? storedConfigValue(*v) : *v;
    };
    // Blanks around the number are accepted: " 3 " gives 3. With "3x" the conversion fails, the
    // member keeps its value and a warning is logged.
    auto number = [](const kp::xml::Element& e, const char16_t* key, int& member) {
        if (!e) return;
        const auto v = e.attribute(QString::fromUtf16(key));
        if (!v) return;
        bool ok = false;
        const int n = v->trimmed().toInt(&ok);
        if (ok) member = n;
        else qCWarning(frameLog) << "Configure.xml:" << QString::fromUtf16(key) << "=" << *v << "is not a number; kept"
                                 << member;
    };
    // "1" and "true" in any case switch the flag on. Another value that is present, such as "0" or
    // "yes", switches it off, while a missing attribute changes nothing.
    auto flag = [](const kp::xml::Element& e, const char16_t* key, bool& member) {
        if (!e) return;
        if (const auto v = e.attribute(QString::fromUtf16(key)))
            member = *v == u"1" || v->compare(u"true", Qt::CaseInsensitive) == 0;
    };
    number(params, u"LaunchUIState", launchUIState);
    text(version, u"CurrentVersion", currentVersion, true);
    text(version, u"CurrentCopyright", currentCopyright, true);
    text(product, u"ProductNo", productNo, true);
    text(params, u"SoftwareName", softwareName, true);
    text(params, u"AboutLogo", aboutLogo, false);
    text(params, u"Wtfn", wtfn, false);
    number(params, u"Theme", theme);
    if (params) {
        if (const auto v = params.attribute(QStringLiteral("IconSets"))) {
            iconSetName = v->isEmpty() ? QStringLiteral("Neutrality") : *v;
            // The set has to be a plain name. A value such as "../Other" would lead out of the
            // icon folders, so the default set takes its place.
            if (iconSetName.contains(u'/') || iconSetName.contains(u'\\') || iconSetName.contains(QStringLiteral(".."))) {
                qCWarning(frameLog) << "Configure.xml: icon set" << iconSetName << "refused (a path); Neutrality used";
                iconSetName = QStringLiteral("Neutrality");
            }
        }
    }
    flag(params, u"SmoothPenWhenLaunch", smoothPenWhenLaunch);
    flag(params, u"ToggleMainToolbarStyle", toggleMainToolbarStyle);
    flag(params, u"OrvaneMode", orvaneMode);
    flag(params, u"FlashTrayDesktopMode", flashTrayDesktopMode);

    QString hide;
    text(params, u"HideCommand", hide, true);
    QStringList pieces;
    KpHelperString::Split(hide, QStringLiteral(";"), pieces);
    // No pieces means no usable list. The state becomes -1, LoadUsers will then return 0 without
    // loading anyone, and the hidden set keeps its earlier content because it is cleared only
    // further down.
    if (pieces.isEmpty()) {
        configurationState = -1;
        return;
    }
    configurationHidden.clear();
    // An explicit "NULL" means that nothing is hidden: the set stays empty and the state stays 0,
    // unlike a list that is missing.
    if (pieces.first() == u"NULL") return;
    for (const QString& piece : pieces) {
        const int32_t id = kp::frame::GetCommandIdByName(piece);
        if (id >= 0) configurationHidden.insert(id);
        else qCInfo(frameLog) << "Configure.xml: hidden command" << piece << "is not known";
    }
    // A list of which no name is known counts as unusable too. If one name out of several is
    // known, that one is hidden and the load succeeds.
    if (configurationHidden.isEmpty()) configurationState = -1;
}

void CUIBuilder::SaveConfiguration(const QString& path) {
    if (!path.isEmpty()) configurePath = path;
    if (configurePath.isEmpty()) return;
    kp::xml::Document doc;
    // The file is read again just before writing, so that UsersInfo and the settings that are not
    // written here stay in it.
    if (!loadConfigureDocument(&doc)) doc = newConfigureDocument();
    kp::xml::Element root = doc.documentElement();
    ExchangeSettings(&root, false);
    const kp::xml::Result r = doc.saveFile(configurePath);
    if (!r.ok()) qCWarning(frameLog) << configurePath << "cannot be written:" << r.message;
}

// The option can only switch dualBoard on. Without an application, or with an answer other than
// "1", the flag keeps its value.
void CUIBuilder::ReadDualBoardOption() {
    CKpMainFrame* frame = kp::frame::state().mainFrame;
    IKpApplication* app = frame ? frame->application() : nullptr;
    if (!app) return;
    QString value;
    if (app->QueryFunFromConf(QStringLiteral("BO_Twinpane"), &value) == S_OK &&
        value.compare(u"1", Qt::CaseInsensitive) == 0)
        dualBoard = true;
}

bool CUIBuilder::LoadUIState(const QString& file, const QString& section) {
    auto* w = kp::frame::state().frameWindow;
    return w && w->loadUIState(file, section);
}

bool CUIBuilder::SaveUIState(const QString& file, const QString& section) {
    auto* w = kp::frame::state().frameWindow;
    return w && w->saveUIState(file, section);
}

intptr_t CUIBuilder::FilterFrameMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The same number that SendFrameRequest sends, so the two must change together. The request
    // itself is answered on the spot, with 0 for wParam 25 and -1 otherwise.
    constexpr uint32_t kFrameRequest = 0x8000 + 1010;
    if (message == kFrameRequest) return wParam == 25 ? 0 : -1;
    return SendFrameRequest(wParam, lParam);
}

// Returns 0 when there is no window, so a 0 does not prove that a window handled the request.
intptr_t CUIBuilder::SendFrameRequest(uintptr_t wParam, intptr_t lParam) {
    auto* w = kp::frame::state().frameWindow;
    return w ? w->sendMessage(0x8000 + 1010, wParam, lParam) : 0;
}

// ---------------------------------------------------------------- answers

bool CUIBuilder::GetDiverseInfo(int category, QString* text) const {
    // Answers false for a null text, for a category without a case such as 18, and where the value
    // cannot be had, for example category 0 before a user is current.
    if (!text) return false;
    switch (category) {
    case 0:
        if (!m_current) return false;
        *text = m_current->configFile();
        return true;
    case 1: *text = configurePath; return true;
    case 2: *text = interfaceFolder; return true;
    case 3: *text = programFolder; return true;
    case 4: *text = dataFolder; return true;
    case 5: *text = tempFolder; return true;
    case 6: *text = configFolder; return true;
    case 7: *text = imageFolder; return true;
    // Follows the current user's folder and so changes with SwitchUser; category 15 gives the
    // slide templates shared by the whole edition.
    case 8: *text = GetSlideTemplateFolder(); return true;
    case 9: *text = backgroundFolder; return true;
    case 10: *text = textureFolder; return true;
    case 11: *text = portraitFolder; return true;
    case 12:
    case 13: *text = imageLibFolder; return true;
    case 14: *text = objectTemplateFolder; return true;
    case 15: *text = slideTemplateFolder; return true;
    case 16:
    case 17: {
        // The standard frame's local resource tree and object templates.
        const auto* w = kp::frame::state().frameWindow;
        return w && w->currentResourceFolder(category, text);
    }
    // Only the kind of builder is told here, with one of two names; category 22 gives the name of
    // the mode itself.
    case 19:
        *text = isYoungPupil() ? QStringLiteral("modePreschoolEducation") : QStringLiteral("modeMultiSubjects");
        return true;
    case 20: *text = iconSetName; return true;
    // The icon size depends on the mode and the primary screen. In mode 4 a width of 1366 gives
    // "32_32" and 1920 gives size 48; in mode 8 a width of 1920 gives 64. The remaining modes ask
    // the window, or take 32 without one. arg() fills both %1 markers with the same number.
    case 21: {
        const int mode = kp::frame::state().mode;
        const int width = kp::win::currentScreenInfo().primaryScreen().width();
        int size = 0;
        if (mode == 4 || mode == 11 || mode == 15) size = width < 1440 ? 32 : 48;
        else if (mode == 5 || mode == 8 || mode == 16) size = width < 1440 ? 48 : 64;
        else {
            auto* w = kp::frame::state().frameWindow;
            size = w ? w->normalIconSize() : 32;
        }
        *text = QStringLiteral("%1_%1").arg(size);
        // Large icons outside the young-pupil kind have folders of their own: size 48 gives
        // "48_48_L" there and "48_48" for young pupils.
        if ((size == 48 || size == 64) && !isYoungPupil()) *text += QStringLiteral("_L");
        return true;
    }
    // Modes 3, 4 and 5 have spellings here that differ from kModeNames, so the text cannot be
    // turned back with modeFromName: "modeLummsBoard" would give -1. Mode 2 has no answer.
    case 22: {
        const int mode = kp::frame::state().mode;
        if (mode == 2) return false;
        if (mode == 3) *text = QStringLiteral("modeBrevBoard Pro");
        else if (mode == 4) *text = QStringLiteral("modeBrevPanel Pro");
        else if (mode == 5) *text = QStringLiteral("modeLummsBoard");
        else *text = modeName(mode);
        return !text->isEmpty();
    }
    default: return false;
    }
}

int CUIBuilder::TotalHitTest(std::optional<QPoint>) const { return -1; }

// ---------------------------------------------------------------- hidden commands

bool CUIBuilder::IsCommandHidden(int32_t id) const { return configurationHidden.contains(id) || userHidden.contains(id); }

// Without a window nothing happens, but the hidden sets keep what is wanted, and
// ApplyHiddenCommands can bring a later window into line.
void CUIBuilder::setCommandsVisible(const QSet<int32_t>& ids, bool visible) {
    auto* w = kp::frame::state().frameWindow;
    if (!w) return;
    for (int32_t id : ids) w->setCommandVisible(id, visible);
}

void CUIBuilder::showAllCommands() {
    if (auto* w = kp::frame::state().frameWindow) w->setCommandVisible(-1, true);
}

// Does nothing while commandHiding is off; LoadUsers relies on that when it stores the layout of
// Restore.
void CUIBuilder::hideHiddenCommands() {
    if (!commandHiding) return;
    setCommandsVisible(configurationHidden, false);
    setCommandsVisible(userHidden, false);
}

// Everything is shown first, because a command that has left the hidden sets since the last call
// would otherwise stay hidden.
void CUIBuilder::ApplyHiddenCommands() {
    showAllCommands();
    hideHiddenCommands();
}

// Takes a list such as "A;B" and changes only userHidden, never the configuration's set. Unknown
// names are skipped without a message.
void CUIBuilder::ShowUserCommands(const QString& names, bool show) {
    QStringList list;
    KpHelperString::Split(names, QStringLiteral(";"), list);
    for (const QString& name : list) {
        const int32_t id = kp::frame::GetCommandIdByName(name);
        if (id < 0) continue;
        // remove() is true only for an id that was in the user's set, so a command hidden by the
        // configuration alone is not shown by this call.
        if (show && userHidden.remove(id)) setCommandsVisible({id}, true);
        else if (!show && !userHidden.contains(id)) {
            userHidden.insert(id);
            setCommandsVisible({id}, false);
        }
    }
}

// Changes the window only. Neither hidden set records it, so the next ApplyHiddenCommands shows
// the command again.
void CUIBuilder::ShowTwoPenCommand(bool show) { setCommandsVisible({35549}, show); }

void CUIBuilder::EnableMainUI(bool enable) {
    // Leaving early on an unchanged state keeps plug-ins from being notified twice for the same
    // change.
    if (enable == mainUIEnabled) return;
    mainUIEnabled = enable;
    if (auto* w = kp::frame::state().frameWindow) w->setEnabled(enable);
    if (!isYoungPupil() && dualBoard) {
        if (CKpMainFrame* f = kp::frame::state().mainFrame)
            f->Fire_PluginNotify(pluginExecute,
                                 enable ? QStringLiteral("SetAidTrayEnableTrue") : QStringLiteral("SetAidTrayEnableFalse"));
    }
}

// For a user named Anna this gives usersFolder followed by "Anna/Template/SlideTemplate/"; before
// a user is current, "Default" stands in for the name. The path is only composed, not created.
QString CUIBuilder::GetSlideTemplateFolder() const {
    return usersFolder + (m_current ? m_current->GetName() : QStringLiteral("Default")) +
           QStringLiteral("/Template/SlideTemplate/");
}

QString CUIBuilder::GetObjectTemplateFolder() const {
    return usersFolder + (m_current ? m_current->GetName() : QStringLiteral("Default")) +
           QStringLiteral("/Template/ObjectTemplate/");
}

// ---------------------------------------------------------------- users

KpConfigUser* CUIBuilder::FindUser(const QString& name) const {
    // Names are compared with case. m_users stays the owner, so the pointer is good only until
    // DeleteUser removes that user.
    for (const auto& u : m_users)
        if (u->GetName() == name) return u.get();
    return nullptr;
}

// Appends zeros until the name is free: Temp, then Temp0, then Temp00.
QString CUIBuilder::NewUserName() const {
    QString name = QStringLiteral("Temp");
    while (FindUser(name)) name += u'0';
    return name;
}

// Works in a fixed order: listed users, Restore, Default, launch user. The built-in users are
// looked up first and made only if the file did not list them.
int CUIBuilder::LoadUsers() {
    if (configurationState == -1) return 0;
    kp::xml::Document doc;
    if (loadConfigureDocument(&doc)) {
        const kp::xml::Element info = doc.documentElement().firstChildElement(QStringLiteral("UsersInfo"));
        launchUserName = info ? info.attributeOr(QStringLiteral("LaunchUser"), {}) : QString();
        for (const kp::xml::Element& e : info ? info.childElements(QStringLiteral("User")) : QList<kp::xml::Element>{}) {
            const QString name = e.attributeOr(QStringLiteral("Name"), {});
            if (name.isEmpty()) continue;
            QString why;
            if (!kp::frame::isValidUserName(name, &why)) {
                qCWarning(frameLog) << "Configure.xml: user" << name << "refused:" << why;
                continue;
            }
            // FindUser returns the first match, so a second user of the same name could never be
            // reached by name.
            if (FindUser(name)) {
                qCWarning(frameLog) << "Configure.xml: user" << name << "listed twice; the second entry is skipped";
                continue;
            }
            // Listed users go straight into m_users and not through AddUser, which would write a
            // second User record to the file. The folders are set before Load because loading uses
            // them.
            auto user = std::make_unique<KpConfigUser>(name, configFolder);
            user->portraitFolder = portraitFolder; // the avatar is read back inside it
            user->backgroundFolder = backgroundFolder;
            user->iconFile = portraitFolder + QStringLiteral("Smile.png");
            user->Load();
            m_users.push_back(std::move(user));
        }
    }
    // With no current user, the first SwitchUser below has nobody to save and cannot return early.
    m_current = nullptr;
    // The pens a fresh install's users start with; a
    // Default or Restore user of an older install with an empty pen tube
    // gets the shipped pens.
    const QString shipped = programFolder + QStringLiteral("Config/Default.Config.xml");
    const auto shippedPens = [&](KpConfigUser* user) {
        if (!user || user->penTube.count() > 0) return;
        // The shipped settings are read into a temporary user so that only the pens are taken
        // over; the real user's other settings stay as they are.
        KpConfigUser fresh(user->GetName(), configFolder);
        if (!fresh.TakeShippedSettings(shipped, programFolder) || fresh.penTube.count() == 0) return;
        user->penTube.CopyFrom(&fresh.penTube);
        // A user without a settings file is not saved here; the checks below write the missing
        // files of Restore and Default.
        if (QFile::exists(user->configFile())) user->Save();
    };
    // A user the configuration does not list yet (Default and Restore on a
    // first start) takes the settings its file holds when the file is there
    // (adding the user writes the record, which must not put the defaults
    // over them), else the shipped ones.
    const auto startingSettings = [&](KpConfigUser& user) {
        if (QFile::exists(user.configFile())) user.Load();
        else user.TakeShippedSettings(shipped, programFolder);
    };
    m_restore = FindUser(QStringLiteral("Restore"));
    if (!m_restore) {
        auto* r = new KpConfigUser(QStringLiteral("Restore"), configFolder);
        r->insertList = false; // the template of new users is never listed
        startingSettings(*r);
        // On refusal AddUser has already destroyed the object, so r must not be used again and the
        // user is looked up by name.
        if (AddUser(r)) m_restore = r;
        else m_restore = FindUser(QStringLiteral("Restore"));
    }
    shippedPens(m_restore);
    if (m_restore) {
        if (!QFile::exists(m_restore->interfaceFile())) {
            // Hiding is switched off while the layout of the template user is stored, then put
            // back to its earlier value.
            const bool hiding = commandHiding;
            commandHiding = false;
            SwitchUser(m_restore);
            SaveUIState(m_restore->interfaceFile(), {});
            commandHiding = hiding;
            // Otherwise the SwitchUser at the end would save over the files of Restore, or return
            // early if Restore is the launch user.
            m_current = nullptr;
        }
        if (!QFile::exists(m_restore->configFile())) m_restore->Save();
    }
    KpConfigUser* def = FindUser(QStringLiteral("Default"));
    if (!def) {
        auto* d = new KpConfigUser(QStringLiteral("Default"), configFolder);
        startingSettings(*d);
        d->canChangeConfig = false; // always there: neither configured nor removed
        AddUser(d);
        def = FindUser(QStringLiteral("Default"));
    }
    shippedPens(def);
    if (def) {
        if (!QFile::exists(def->interfaceFile())) SaveUIState(def->interfaceFile(), {});
        if (!QFile::exists(def->configFile())) def->Save();
    }
    KpConfigUser* launch = FindUser(launchUserName);
    if (!launch) {
        if (!launchUserName.isEmpty())
            qCInfo(frameLog) << "launch user" << launchUserName << "is not listed; Default is launched";
        // Also writes the choice to the file, so the next start finds a launch user that is
        // listed.
        SetLaunchUser(def);
        launch = def;
    }
    SwitchUser(launch);
    return 1;
}

// Takes ownership at once, whatever the result. The user must come from new, and after a return of
// 0 the caller's pointer is dead.
int CUIBuilder::AddUser(KpConfigUser* user) {
    std::unique_ptr<KpConfigUser> owned(user);
    if (!user) return 0;
    QString why;
    if (!kp::frame::isValidUserName(user->GetName(), &why)) {
        qCWarning(frameLog) << "user" << user->GetName() << "refused:" << why;
        return 0;
    }
    if (FindUser(user->GetName())) {
        qCWarning(frameLog) << "user" << user->GetName() << "refused: a user of that name exists";
        return 0;
    }
    if (!portraitFolder.isEmpty()) user->portraitFolder = portraitFolder;
    if (!backgroundFolder.isEmpty()) user->backgroundFolder = backgroundFolder;
    kp::xml::Document doc;
    if (!loadConfigureDocument(&doc)) {
        // Only a missing file is replaced by a new document. One that exists but cannot be used is
        // left alone and the user is refused.
        if (QFile::exists(configurePath) || configurePath.isEmpty()) return 0;
        doc = newConfigureDocument();
    }
    // The object itself does not move, only its owner does, so the raw pointer stays usable below.
    m_users.push_back(std::move(owned));
    user->Save();
    kp::xml::Element info = childSection(doc.documentElement(), QStringLiteral("UsersInfo"), true);
    info.appendChildElement(QStringLiteral("User")).setAttribute(QStringLiteral("Name"), user->GetName());
    if (!doc.saveFile(configurePath).ok()) qCWarning(frameLog) << configurePath << "cannot be written";
    return 1;
}

int CUIBuilder::SetLaunchUser(KpConfigUser* user) {
    if (!user || configurePath.isEmpty()) return 0;
    kp::xml::Document doc;
    if (!loadConfigureDocument(&doc)) {
        if (QFile::exists(configurePath)) return 0;
        doc = newConfigureDocument();
    }
    childSection(doc.documentElement(), QStringLiteral("UsersInfo"), true)
        .setAttribute(QStringLiteral("LaunchUser"), user->GetName());
    if (!doc.saveFile(configurePath).ok()) return 0;
    // Changed only after the file was written, so the name in memory agrees with the one on disk.
    launchUserName = user->GetName();
    return 1;
}

// Returns 1 when the user is current afterwards, also if that was so before; only a null user
// gives 0.
int CUIBuilder::SwitchUser(KpConfigUser* user) {
    if (!user) return 0;
    if (user == m_current) return 1;
    if (m_current) {
        // The outgoing user is saved while the window still shows that user's layout. Loading the
        // new layout first would put it into the old user's file.
        m_current->Save();
        SaveUIState(m_current->interfaceFile(), {});
    }
    // Set before the layout is loaded and the event is fired, so that a handler asking for the
    // current user gets the new one.
    m_current = user;
    qCInfo(frameLog) << "user" << user->GetName() << "is current";
    LoadUIState(user->interfaceFile(), {});
    CKpMainFrame* f = kp::frame::state().mainFrame;
    if (f) {
        f->Fire_Execute(executeChangeParameter, f);
        f->userSwitched = 1;
    }
    // The new user's settings reach the open lesson; a user who becomes
    // current starts with the default pens.
    KpConfigUser::ApplyOptions apply = applyOptions(!f || f->userSwitched != 0);
    kp::ComPtr<IKpPresentation> lesson = openPresentation();
    user->ApplySettings(lesson.get(), apply);
    return 1;
}

KpConfigUser::ApplyOptions CUIBuilder::applyOptions(bool resetPens) const {
    KpConfigUser::ApplyOptions apply;
    apply.resetPens = resetPens;
    apply.switchPens = true;
    apply.smoothPenWhenLaunch = smoothPenWhenLaunch;
    apply.textureFolder = textureFolder;
    // The callbacks look the window up when they are called instead of capturing it, so they cope
    // with a window that has been closed or replaced since.
    apply.currentDeviceName = [] {
        kp::frame::KpFrameWindow* w = kp::frame::state().frameWindow;
        return w ? w->deviceKindName() : QString();
    };
    apply.reloadDeviceSolutions = [] {
        if (kp::frame::KpFrameWindow* w = kp::frame::state().frameWindow) w->reloadDeviceSolutions();
    };
    if (!isYoungPupil())
        apply.setFavouritesMenu = [](const QStringList& favourites) {
            if (kp::frame::KpFrameWindow* w = kp::frame::state().frameWindow) w->setFavouritesMenu(favourites);
        };
    return apply;
}

// Asks the application first and falls back to the frame window. The result is null when neither
// has a lesson open.
kp::ComPtr<IKpPresentation> CUIBuilder::openPresentation() const {
    kp::ComPtr<IKpPresentation> lesson;
    CKpMainFrame* f = kp::frame::state().mainFrame;
    if (IKpApplication* app = f ? f->application() : nullptr) app->get_Presentation(lesson.put());
    if (!lesson) {
        if (kp::frame::KpFrameWindow* w = kp::frame::state().frameWindow) {
            lesson = w->currentPresentation();
        }
    }
    return lesson;
}

int CUIBuilder::DeleteUser(KpConfigUser* user) {
    // Users whose canChangeConfig is false cannot be deleted; LoadUsers marks the Default user it
    // creates that way.
    if (!user || configurePath.isEmpty() || !user->canChangeConfig) return 0;
    if (!user->CheckPassword(passwordPrompt)) return 0;
    kp::xml::Document doc;
    if (!loadConfigureDocument(&doc)) return 0;
    KpConfigUser* def = FindUser(QStringLiteral("Default"));
    kp::xml::Element info = childSection(doc.documentElement(), QStringLiteral("UsersInfo"), true);
    // Without this the next start would look for a launch user who no longer exists.
    if (info.attributeOr(QStringLiteral("LaunchUser"), {}) == user->GetName()) {
        info.setAttribute(QStringLiteral("LaunchUser"), QStringLiteral("Default"));
        launchUserName = QStringLiteral("Default");
    }
    for (const kp::xml::Element& e : info.childElements(QStringLiteral("User"))) {
        if (e.attributeOr(QStringLiteral("Name"), {}) == user->GetName()) {
            info.removeChild(e);
            break;
        }
    }
    // The record has to be gone from disk before the user's files are touched. A failed write
    // returns here with the files and the list entry still in place.
    if (!doc.saveFile(configurePath).ok()) return 0;
    QFile::remove(user->configFile());
    QFile::remove(user->interfaceFile());
    if (user == m_current) {
        // Cleared before the switch: SwitchUser saves the current user, which would bring the two
        // files just removed back.
        m_current = nullptr;
        if (def && def != user) SwitchUser(def);
    }
    // Erasing destroys the user, so it comes after the last use of the pointer. m_restore is
    // cleared first so that it does not point at a destroyed object.
    for (auto it = m_users.begin(); it != m_users.end(); ++it) {
        if (it->get() == user) {
            if (m_restore == user) m_restore = nullptr;
            m_users.erase(it);
            break;
        }
    }
    return 1;
}

// Copies the template user Restore over the given user, or over the current one for null. Name,
// password and the two permission flags are kept aside first, because the copy may overwrite them.
int CUIBuilder::ResetUser(KpConfigUser* user) {
    if (!user) user = m_current;
    if (!user || !m_restore) return 0;
    if (!user->CheckPassword(passwordPrompt)) return 0;
    const bool canChange = user->canChangeConfig;
    const bool validate = user->needValidate;
    const QString name = user->GetName();
    const QString hash = user->passwordHash();
    m_restore->CopyTo(*user);
    user->canChangeConfig = canChange;
    user->needValidate = validate;
    // Restore is created with insertList false, and a reset user must still appear in lists.
    user->insertList = true;
    user->SetName(name, false);
    user->setPasswordHash(hash); // the password stays the user's own
    user->Save();
    if (QFile::exists(m_restore->interfaceFile())) {
        // QFile::copy does not overwrite an existing file, so the old layout is removed first.
        QFile::remove(user->interfaceFile());
        QFile::copy(m_restore->interfaceFile(), user->interfaceFile());
    }
    // With the user still current, SwitchUser would return at once. Clearing it makes the copied
    // layout load and keeps the old one from being saved over it.
    m_current = nullptr;
    SwitchUser(user);
    return 1;
}

int CUIBuilder::EditUser(KpConfigUser*) { return 0; }

// Call this while the frame window still exists; without it SaveUIState returns false and the
// layout is not stored.
int CUIBuilder::SaveOnClose() {
    if (m_current) {
        m_current->Save();
        SaveUIState(m_current->interfaceFile(), {});
    }
    SaveConfiguration();
    return 1;
}
