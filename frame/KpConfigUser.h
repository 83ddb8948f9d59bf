// A user record of the product: name, password, picture, the options the
// user manager works with and the user's own settings (pens, colours,
// backgrounds, resources, auto-save, display). Each user has two files in the
// configuration folder: "<name>.Config.xml" (section Configuration/UsersInfo)
// and "<name>.Interface.xml" (the user's interface layout).
//
// Passwords are kept only as a salted slow hash (libsodium crypto_pwhash_str,
// attribute "PasswordHash") and checked in constant time. A record that still
// holds a clear-text "Password" attribute is read once and rewritten hashed.
// User names become file names, so only names that pass isValidUserName are
// accepted.
#pragma once

#include "frame/KpPenTube.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

struct IKpPresentation;
namespace kp::xml { class Element; }

namespace kp::frame {

// No path separators, no "..", no leading full stop, no control characters,
// 1..64 characters.
bool isValidUserName(const QString& name, QString* reason = nullptr);

// The salted hash of a password (empty text: empty hash, "no password").
QString hashPassword(const QString& password);
// Constant-time check of a typed password against a stored hash.
bool verifyPassword(const QString& hash, const QString& typed);

class KpConfigUser {
public:
    // Without a record to copy the new-user defaults apply (AutoSave from the
    // option "BO_Shellward_FirstAutoSaveIsTrue"); CanChangeConfig is 1 either way.
    KpConfigUser(const QString& name, const QString& configFolder, const KpConfigUser* copyFrom = nullptr);
    virtual ~KpConfigUser() = default;

    const QString& GetName() const { return m_name; }
    // "Default", "Beginner", "Intermediate" and "Advanced" (exact case) have
    // names of their own on screen; every other name is shown as it is.
    QString GetDisplayName() const;
    static QString displayNameOf(const QString& name);
    // Also makes the two file paths from the name again; refused for invalid names.
    bool SetName(const QString& name, bool save);
    // Replaces the password (stored hashed).
    bool SetPassword(const QString& password, bool save);
    bool hasPassword() const { return !m_passwordHash.isEmpty(); }
    const QString& passwordHash() const { return m_passwordHash; }
    void setPasswordHash(const QString& hash) { m_passwordHash = hash; }

    const QString& configFile() const { return m_configFile; }
    const QString& interfaceFile() const { return m_interfaceFile; }

    // Reads the user file; a key it lacks (or holds no number of its kind)
    // leaves the value. False when the file is missing or no user file.
    bool Load();
    // Takes the settings a fresh install gives its users from the shipped
    // file (the program's "Config/Default.Config.xml", section "UsersInfo":
    // the pen tube); a pen texture given relative to the
    // program folder becomes a full path there. False when the file is
    // missing or no user file.
    bool TakeShippedSettings(const QString& shippedFile, const QString& programFolder);
    // Writes every key; the file's other sections and keys stay.
    bool Save() const;
    // Each writes its one key into the file and nothing else ("PaletteCustomColor"
    // inside "PenTube"); a missing file then holds that key alone.
    bool SaveName() const;
    bool SavePassword() const;
    bool SaveIconFile() const;
    bool SaveNeedValidate() const;
    bool SavePaletteCustomColor() const;
    bool SaveExternalResource() const;
    bool SaveFavoriteResource() const;
    bool SaveLineWidthRange() const;
    bool SaveWidthThick() const;
    bool SaveWidthMiddle() const;
    bool SaveWidthThin() const;
    bool SaveFluorescentScale() const;
    bool SaveFluorescentTransparency() const;
    bool SaveShowTime() const;
    bool SaveShowPageNUM() const;
    bool SaveAutoSave() const;
    bool SaveAutoSaveTime() const;
    bool SavePenWidth() const;
    bool SaveSelectedFlashItem() const;
    bool SaveDisLanguage() const;
    bool SaveDisTime() const;
    bool SaveDisFontSize() const;
    void CopyTo(KpConfigUser& other) const;

    // The picture: IconFile, or Smile.png of the portrait folder when it is
    // empty or names no file (IconFile becomes that).
    const QString& GetIconFile();
    bool SetIconFile(const QString& path, bool save);
    // The background picture of new slides, Winter.jpg of the background
    // folder when BackName is empty or names no file.
    const QString& GetBackName();
    const QString& GetPaletteCustomColor() const { return paletteCustomColor; }
    bool SetPaletteCustomColor(const QString& text, bool save);
    bool SetExternalResource(const QStringList& list, bool save);

    // 1 at once when NeedValidate is off; otherwise the prompt is asked for
    // the password (no answer: cancelled) and it must match.
    using PasswordPrompt = std::function<std::optional<QString>(const KpConfigUser&)>;
    bool CheckPassword(const PasswordPrompt& prompt) const;

    bool insertList = true;
    bool canChangeConfig = true;
    bool needValidate = false;
    float widthThin = 3.f;
    float widthMiddle = 10.f;
    float widthThick = 18.f;
    float penWidth = 5.f;
    // New slides of the user: the colour BackColor (BackUseColor 1) or the picture BackName.
    bool backUseColor = false;
    uint32_t backColor = 0xFFFFFFFF;
    QString backName;
    QString backgroundFolder;
    // The pens' colours (colour references) and transparencies 0..255, textures.
    uint32_t penColor = 255;
    int penColorTransparency = 255;
    uint32_t fillColor = 255;
    int fillColorTransparency = 255;
    QString texture;
    QString fillTexture;
    // The young-pupil pages' background animation item; what table items keep.
    int selectedFlashItem = 0;
    int rowTable = 2;
    int colTable = 2;
    int linewidthTable = 2;
    // The setup sheet's settings: the largest pen width offered, the
    // highlighter's width ratio and transparency (percent), auto-save and
    // what the page shows.
    float lineWidthRange = 20.f;
    float fluorescentScale = 3.f;
    float fluorescentTransparency = 35.f;
    bool autoSave = false;
    int autoSaveTime = 10;
    bool showTime = false;
    bool showPageNum = true;
    // The user's predefined pens (section "PenTube": one "Pen" a pen with
    // "Type" and "Property") and the palette's custom colours kept beside them.
    KpPenTube penTube;
    QString paletteCustomColor = defaultPaletteCustomColor();
    static QString defaultPaletteCustomColor();
    // The avatar picture. Stored as its bare file name ("IconFile") and read
    // back inside portraitFolder (the program's Image/Portrait/ unless the
    // owner sets another before Load), so a user file cannot point the
    // avatar anywhere else.
    QString iconFile;
    QString portraitFolder;
    // The resource paths of the external-resource tools ("ExternalResource",
    // entries joined with "|;|").
    QStringList externalResource;
    // The favourites menu's entries ("FavoriteResource", the same joining).
    QStringList favoriteResource;
    static constexpr const char16_t* kListSeparator = u"|;|";
    // The eraser's dot scale and the ink's fit error handed to the document.
    float dotEraserScale = 1.f;
    float smoothness = 2.f;
    // The handwriting recognition's language id, interval (ms) and font
    // size of recognised text (-1 automatic); 0: not chosen.
    int disLanguage = 0;
    int disTime = 0;
    int disFontSize = 0;

    // Hands the user's settings to a lesson: the eraser, highlighter and
    // smoothing options; with resetPens the pens' colour, width,
    // transparencies and textures go back to the defaults (the textures from
    // textureFolder; a missing texture ends the defaults there); with
    // switchPens and smoothPenWhenLaunch every pen takes the smooth pen.
    struct ApplyOptions {
        bool resetPens = false;
        bool switchPens = false;
        bool smoothPenWhenLaunch = false;
        QString textureFolder;
        // The value a bar control of a command shows (37533, 37553, 37636).
        std::function<void(int32_t id, int value)> setCommandValue;
        // The name of the frame's current input device; its function keys
        // and pen buttons are read again when it is "UnifiedDevice".
        std::function<QString()> currentDeviceName;
        std::function<void()> reloadDeviceSolutions;
        // The standard frame's favourites menu of every 12282 control, from the user's favourites.
        std::function<void(const QStringList&)> setFavouritesMenu;
    };
    void ApplySettings(IKpPresentation* presentation, const ApplyOptions& options) const;

private:
    void makePaths();
    // Reads (loading) or writes the keys of "UsersInfo" in their order;
    // with `only` just that key.
    void exchange(const kp::xml::Element& section, bool loading, const char* only);
    bool saveKey(const char* key) const;

    QString m_name;
    QString m_configFolder;
    QString m_passwordHash;
    QString m_configFile;
    QString m_interfaceFile;
};

} // namespace kp::frame
