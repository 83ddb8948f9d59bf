// A user record of the product: name, password, the options the user
// manager works with and the pen widths. Each user has two files in the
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
    // Without a record to copy the defaults apply (InsertList 1, CanChangeConfig 1).
    KpConfigUser(const QString& name, const QString& configFolder, const KpConfigUser* copyFrom = nullptr);

    const QString& GetName() const { return m_name; }
    // Also makes the two file paths from the name again; refused for invalid names.
    bool SetName(const QString& name, bool save);
    // Replaces the password (stored hashed).
    bool SetPassword(const QString& password, bool save);
    bool hasPassword() const { return !m_passwordHash.isEmpty(); }
    const QString& passwordHash() const { return m_passwordHash; }
    void setPasswordHash(const QString& hash) { m_passwordHash = hash; }

    const QString& configFile() const { return m_configFile; }
    const QString& interfaceFile() const { return m_interfaceFile; }

    bool Load();
    bool Save() const;
    bool SavePenWidth() const;
    void CopyTo(KpConfigUser& other) const;

    // 1 at once when NeedValidate is off; otherwise the prompt is asked for
    // the password (no answer: cancelled) and it must match.
    using PasswordPrompt = std::function<std::optional<QString>(const KpConfigUser&)>;
    bool CheckPassword(const PasswordPrompt& prompt) const;

    bool insertList = true;
    bool canChangeConfig = true;
    bool needValidate = false;
    float widthThin = 1.f;
    float widthMiddle = 3.f;
    float widthThick = 6.f;
    float penWidth = 3.f;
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
    // back inside portraitFolder (set by the owner before Load), so a user
    // file cannot point the avatar anywhere else.
    QString iconFile;
    QString portraitFolder;
    // The resource paths of the external-resource tools ("ExternalResource",
    // entries joined with "|;|").
    QStringList externalResource;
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
    };
    void ApplySettings(IKpPresentation* presentation, const ApplyOptions& options) const;

private:
    void makePaths();

    QString m_name;
    QString m_configFolder;
    QString m_passwordHash;
    QString m_configFile;
    QString m_interfaceFile;
};

} // namespace kp::frame
