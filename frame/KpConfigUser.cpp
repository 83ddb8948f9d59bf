/*
 * Keeps one user's settings as members and moves them between memory, an XML file and a
 * presentation. Keys are read and written through exchange, a single table pairing a key with its
 * member, which Load, TakeShippedSettings, Save and the one-key savers share. The file paths
 * derive from the user name; a name that isValidUserName refuses leaves them empty, and loading
 * and saving then return false. Writers start from the file on disk when it can be read, so
 * content outside the table survives. ApplySettings works from memory alone, so Load has to come
 * first if stored values are to count.
 */
#include "frame/KpConfigUser.h"

#include "frame/KpMainFrame.h"
#include "frame/ShellwardState.h"
#include "interfaces/KpToolModuleIds.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpDataOptions.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpRenderProperty.h"
#include "platform/xml/KpXml.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sodium.h>

#include <climits>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(frameLog)

namespace kp::frame {

namespace {
// Counted in UTF-16 units, as QString::size does, so a character outside the basic plane counts as
// two. The refusal text in isValidUserName spells the number out and has to change with it.
constexpr int kMaxUserNameLength = 64;

// sodium_init gives 0 on the first success, 1 when the library is already set up and -1 on
// failure, hence the test for >= 0. The static keeps the first answer, so a failure lasts for the
// whole run.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString boolText(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

// Only logs; the caller returns the fallback itself. The value is cut to 40 characters so that a
// damaged file cannot flood the log.
void tellGarbage(const QString& file, const char* key, const QString& value) {
    qCWarning(frameLog) << "user file" << file << ": key" << key << "holds no value of its kind (" << value.left(40)
                        << "); the setting stays";
}

// A missing attribute gives the fallback silently, an unknown text gives it with a log line. The
// text is not trimmed, so " 1" counts as unknown, unlike in readNumber.
bool readBool(const kp::xml::Element& e, const QString& name, bool fallback, const QString& file) {
    const auto v = e.attribute(name);
    if (!v) return fallback;
    if (*v == u"1" || v->compare(u"true", Qt::CaseInsensitive) == 0) return true;
    if (*v == u"0" || v->compare(u"false", Qt::CaseInsensitive) == 0) return false;
    tellGarbage(file, name.toLatin1().constData(), *v);
    return fallback;
}

// The type picks the parsing rule: float, uint32_t for colours, and the last branch for int.
// Callers pass the member's present value as fallback, which is how a missing or unreadable key
// leaves a setting alone.
template <typename T> T readNumber(const kp::xml::Element& e, const char* key, T fallback, const QString& file) {
    const auto v = e.attribute(QString::fromLatin1(key));
    if (!v) return fallback;
    const QString t = v->trimmed();
    bool ok = false;
    T value{};
    if constexpr (std::is_same_v<T, float>) {
        value = t.toFloat(&ok);
        // toFloat also accepts "inf" and "nan"; these would otherwise reach pen widths and scales.
        ok = ok && std::isfinite(value);
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        // A colour may be hexadecimal or decimal: "0xFF0000" and "16711680" give the same value. A
        // failed hexadecimal text is not tried again as a signed number.
        const bool hex = t.startsWith(u"0x", Qt::CaseInsensitive);
        value = hex ? t.mid(2).toUInt(&ok, 16) : t.toUInt(&ok, 10);
        if (!ok && !hex) {
            // A colour written as a signed number keeps its bits.
            const int asSigned = t.toInt(&ok, 10);
            // For example "-1" fails as unsigned, parses as int and becomes 0xFFFFFFFF. If this
            // parse fails too, ok is false and the fallback is returned below.
            value = uint32_t(asSigned);
        }
    } else {
        value = t.toInt(&ok, 10);
        if (!ok) {
            // Integers written as decimals by older setups.
            const double d = t.toDouble(&ok);
            // The range is tested before the cast because converting a double that does not fit
            // into an int is undefined. "10.7" becomes 10, while "3e9" is refused and logged.
            ok = ok && std::isfinite(d) && d >= double(INT_MIN) && d <= double(INT_MAX);
            value = ok ? int(d) : 0;
        }
    }
    if (!ok) {
        tellGarbage(file, key, *v);
        return fallback;
    }
    return value;
}

// The option that new users start with auto-saving on.
bool firstAutoSaveOption() {
    // Every link of the chain may be missing: without a main frame, an application or a stored
    // option the answer is false, so a new user starts with auto-saving off.
    CKpMainFrame* frame = state().mainFrame;
    IKpApplication* app = frame ? frame->application() : nullptr;
    QString value;
    return app && app->QueryFunFromConf(QStringLiteral("BO_Shellward_FirstAutoSaveIsTrue"), &value) == S_OK &&
           value.compare(u"1", Qt::CaseInsensitive) == 0;
}

// The pens of section "PenTube" (the tube is emptied first), then the palette.
void readPenTube(const kp::xml::Element& users, KpPenTube& tube, QString& palette) {
    // Without the section both the tube and the palette stay as they are. A section that holds no
    // "Pen" still empties the tube, since Clear runs before the loop.
    const kp::xml::Element section = users.firstChildElement(QStringLiteral("PenTube"));
    if (!section) return;
    tube.Clear();
    for (kp::xml::Element e = section.firstChildElement(QStringLiteral("Pen")); e;
         e = e.nextSiblingElement(QStringLiteral("Pen"))) {
        // The tube takes ownership through the move, so pen must not be used after AddPen. Pens
        // are added in file order, the order in which writePenTube wrote them.
        auto pen = std::make_unique<KpPen>();
        pen->SetRenderPropertyText(e.attributeOr(QStringLiteral("Property"), {}));
        pen->SetType(e.attributeOr(QStringLiteral("Type"), {}));
        tube.AddPen(std::move(pen));
    }
    palette = section.attributeOr(QStringLiteral("PaletteCustomColor"), palette);
}

void writePenTube(const kp::xml::Element& users, const KpPenTube& tube, const QString& palette) {
    kp::xml::Element old = users.firstChildElement(QStringLiteral("PenTube"));
    // The old section is dropped whole so that pens no longer in the tube do not linger in the
    // file. Anything else stored inside "PenTube" goes with it, which is why the palette has to be
    // written again at the end.
    if (old) users.removeChild(old);
    kp::xml::Element section = users.appendChildElement(QStringLiteral("PenTube"));
    for (int i = 0; i < tube.count(); ++i) {
        kp::xml::Element e = section.appendChildElement(QStringLiteral("Pen"));
        e.setAttribute(QStringLiteral("Property"), tube.GetPen(i)->GetRenderPropertyText());
        e.setAttribute(QStringLiteral("Type"), tube.GetPen(i)->GetType());
    }
    section.setAttribute(QStringLiteral("PaletteCustomColor"), palette);
}
} // namespace

// Two of the semicolons are followed by a space, so code that splits this text has to allow for
// blanks around an entry.
QString KpConfigUser::defaultPaletteCustomColor() {
    return QStringLiteral("0XCCCCCC;0XCCCCCC;0XCCCCCC; 0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC; "
                          "0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC");
}

// The checks run in order and the first that fails supplies the reason. On success reason is left
// untouched, so callers should look at it only after false.
bool isValidUserName(const QString& name, QString* reason) {
    auto refuse = [&](const char* why) {
        if (reason) *reason = QString::fromUtf8(why);
        return false;
    };
    if (name.isEmpty()) return refuse("the name is empty");
    if (name.size() > kMaxUserNameLength) return refuse("the name is longer than 64 characters");
    if (name.contains(u'/') || name.contains(u'\\')) return refuse("the name holds a path separator");
    // Refused anywhere in the name, so "a..b" fails as well, not just a leading pair of dots.
    if (name.contains(QStringLiteral(".."))) return refuse("the name holds \"..\"");
    if (name.startsWith(u'.')) return refuse("the name begins with a full stop");
    for (QChar c : name)
        if (c.category() == QChar::Other_Control || c.isNull()) return refuse("the name holds a control character");
    // Also catches a name made of blanks only: it is not empty, but its trimmed form is.
    if (name.trimmed() != name) return refuse("the name begins or ends with white space");
    return true;
}

// An empty result has two meanings: the password was empty, or hashing failed. A caller that must
// tell them apart checks the password too, as SetPassword does.
QString hashPassword(const QString& password) {
    if (password.isEmpty() || !sodiumReady()) return {};
    const QByteArray utf8 = password.toUtf8();
    // The library fills this buffer with a zero-terminated ASCII text that includes the salt and
    // the cost limits. The random salt makes two hashes of one password differ, so hashes must be
    // compared through verifyPassword and not as strings. Raising the limits later leaves stored
    // hashes verifiable.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        qCWarning(frameLog) << "a password could not be hashed (out of memory)";
        return {};
    }
    return QString::fromLatin1(out);
}

// An empty hash stands for "no password" and matches only an empty entry. If the library cannot
// start, a record with a hash refuses every entry.
bool verifyPassword(const QString& hash, const QString& typed) {
    if (hash.isEmpty()) return typed.isEmpty();
    if (!sodiumReady()) return false;
    const QByteArray h = hash.toLatin1();
    const QByteArray t = typed.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), t.constData(), static_cast<unsigned long long>(t.size())) == 0;
}

KpConfigUser::KpConfigUser(const QString& name, const QString& configFolder, const KpConfigUser* copyFrom)
    : m_name(name), m_configFolder(configFolder) {
    if (copyFrom) {
        // CopyTo also overwrites this record's name, folder and file paths with those of the
        // source. The assignments after the branch put the new user's own values back; without
        // them, saving the copy would write into the source user's file.
        copyFrom->CopyTo(*this);
    } else {
        autoSave = firstAutoSaveOption();
        portraitFolder = programFolder() + QStringLiteral("Image/Portrait/");
        backgroundFolder = programFolder() + QStringLiteral("Image/Background/");
        iconFile = portraitFolder + QStringLiteral("Smile.png");
    }
    m_configFolder = configFolder;
    canChangeConfig = true;
    m_name = name;
    // Has to come last, once name and folder are final. An invalid name does not stop the
    // construction; it leaves a record with empty paths that works in memory but cannot be loaded
    // or saved.
    makePaths();
}

QString KpConfigUser::displayNameOf(const QString& name) {
    static const struct { const char16_t* name; const char16_t* shown; } levels[] = {
        {u"Default", u"Default user"},
        {u"Beginner", u"na\u00efve user"},
        {u"Intermediate", u"Intermediate user"},
        {u"Advanced", u"Advanced user"},
    };
    for (const auto& l : levels)
        if (name == QStringView(l.name)) return QString::fromUtf16(l.shown);
    return name;
}

QString KpConfigUser::GetDisplayName() const { return displayNameOf(m_name); }

// Folder and name are joined without adding a separator, so the folder must end in one: "cfg/" and
// "Anna" give "cfg/Anna.Config.xml". Empty paths are the sign by which Load, Save and saveKey know
// that there is no file to touch.
void KpConfigUser::makePaths() {
    if (!isValidUserName(m_name)) {
        m_configFile.clear();
        m_interfaceFile.clear();
        return;
    }
    m_configFile = m_configFolder + m_name + QStringLiteral(".Config.xml");
    m_interfaceFile = m_configFolder + m_name + QStringLiteral(".Interface.xml");
}

// A refused name changes nothing. An accepted one moves the paths before saving, so with save the
// "Name" key goes into the new name's file; the files of the former name are left where they are.
bool KpConfigUser::SetName(const QString& name, bool save) {
    QString why;
    if (!isValidUserName(name, &why)) {
        qCWarning(frameLog) << "user name" << name << "refused:" << why;
        return false;
    }
    m_name = name;
    makePaths();
    // With save, false can also mean that only the writing failed; the record in memory already
    // bears the new name. The other setters behave alike.
    return !save || SaveName();
}

bool KpConfigUser::SetPassword(const QString& password, bool save) {
    m_passwordHash = hashPassword(password);
    // An empty hash is right for an empty password but means failure for any other, and nothing is
    // written to the file then.
    if (!password.isEmpty() && m_passwordHash.isEmpty()) return false;
    return !save || SavePassword();
}

// Looks at the disk on each call and may replace iconFile, which is why it is not const. The
// substitute itself is not checked for existence. The reference points at the member and follows
// later changes to it.
const QString& KpConfigUser::GetIconFile() {
    if (iconFile.isEmpty() || !QFileInfo(iconFile).isFile()) iconFile = portraitFolder + QStringLiteral("Smile.png");
    return iconFile;
}

// Memory keeps the full path given here, but the file receives only the bare name. After a reload
// the picture is therefore looked for in portraitFolder, so one from elsewhere has to be copied
// there first.
bool KpConfigUser::SetIconFile(const QString& path, bool save) {
    iconFile = path;
    return !save || SaveIconFile();
}

// The substitute replaces backName itself, so a later Save stores the Winter.jpg path in the user
// file.
const QString& KpConfigUser::GetBackName() {
    if (backName.isEmpty() || !QFileInfo(backName).isFile()) backName = backgroundFolder + QStringLiteral("Winter.jpg");
    return backName;
}

bool KpConfigUser::SetPaletteCustomColor(const QString& text, bool save) {
    paletteCustomColor = text;
    return !save || SavePaletteCustomColor();
}

bool KpConfigUser::SetExternalResource(const QStringList& list, bool save) {
    externalResource = list;
    return !save || SaveExternalResource();
}

// With loading the members are filled from the section, otherwise the section from the members;
// only limits the work to a single key, and null means all. A new setting needs a line here to be
// stored at all, and another in CopyTo to reach copied users.
void KpConfigUser::exchange(const kp::xml::Element& s, bool loading, const char* only) {
    // The comparison is exact and case-sensitive. A key that matches no line below changes
    // nothing, yet saveKey would still write the file and report success.
    auto wanted = [&](const char* key) { return !only || qstrcmp(only, key) == 0; };
    auto flag = [&](const char* key, bool& v) {
        if (!wanted(key)) return;
        if (loading) v = readBool(s, QString::fromLatin1(key), v, m_configFile);
        else s.setAttribute(QString::fromLatin1(key), boolText(v));
    };
    auto real = [&](const char* key, float& v) {
        if (!wanted(key)) return;
        if (loading) v = readNumber<float>(s, key, v, m_configFile);
        else s.setAttributeFloat(QString::fromLatin1(key), v);
    };
    auto integer = [&](const char* key, int& v) {
        if (!wanted(key)) return;
        if (loading) v = readNumber<int>(s, key, v, m_configFile);
        else s.setAttribute(QString::fromLatin1(key), QString::number(v));
    };
    // Written in decimal, so the default backColor 0xFFFFFFFF is stored as "4294967295".
    // readNumber takes that form back without loss.
    auto colour = [&](const char* key, uint32_t& v) {
        if (!wanted(key)) return;
        if (loading) v = readNumber<uint32_t>(s, key, v, m_configFile);
        else s.setAttribute(QString::fromLatin1(key), QString::number(v));
    };
    auto text = [&](const char* key, QString& v) {
        if (!wanted(key)) return;
        if (loading) v = s.attributeOr(QString::fromLatin1(key), v);
        else s.setAttribute(QString::fromLatin1(key), v);
    };
    // A missing attribute keeps the present list, while an empty one clears it. Empty entries
    // vanish on reading: "a|;||;|b" gives two entries. An entry must not contain the separator
    // itself, or it comes back as several.
    auto list = [&](const char* key, QStringList& v) {
        if (!wanted(key)) return;
        const QString name = QString::fromLatin1(key);
        if (loading) {
            if (const auto stored = s.attribute(name)) v = stored->split(QString::fromUtf16(kListSeparator), Qt::SkipEmptyParts);
        } else {
            s.setAttribute(name, v.join(QString::fromUtf16(kListSeparator)));
        }
    };

    // Written but not read back: the file path is built from the name, so a differing name in the
    // file must not replace the one the record was opened with.
    if (wanted("Name") && !loading) s.setAttribute(QStringLiteral("Name"), m_name);
    if (wanted("Password")) {
        // Only the salted hash is ever written; a clear "Password" of an
        // older record is taken once by Load and dropped here.
        if (loading) {
            m_passwordHash = s.attributeOr(QStringLiteral("PasswordHash"), m_passwordHash);
        } else {
            s.removeAttribute(QStringLiteral("Password"));
            if (m_passwordHash.isEmpty()) s.removeAttribute(QStringLiteral("PasswordHash"));
            else s.setAttribute(QStringLiteral("PasswordHash"), m_passwordHash);
        }
    }
    if (wanted("IconFile")) {
        if (loading) {
            if (const auto icon = s.attribute(QStringLiteral("IconFile"))) {
                // Only the name counts: the picture is always one of the portrait folder's.
                const QString name = QFileInfo(QString(*icon).replace(u'\\', u'/')).fileName();
                // Backslashes are turned into slashes above so that a Windows path is also split
                // on other platforms: "C:\pics\Cat.png" leaves "Cat.png". portraitFolder must be
                // set before loading and end in a slash; when it is empty the bare name is kept.
                iconFile = name.isEmpty() || portraitFolder.isEmpty() ? name : portraitFolder + name;
            }
        } else if (iconFile.isEmpty()) {
            s.removeAttribute(QStringLiteral("IconFile"));
        } else {
            s.setAttribute(QStringLiteral("IconFile"), QFileInfo(iconFile).fileName());
        }
    }
    flag("InsertList", insertList);
    flag("CanChangeConfig", canChangeConfig);
    flag("NeedValidate", needValidate);
    flag("BackUseColor", backUseColor);
    colour("BackColor", backColor);
    flag("AutoSave", autoSave);
    integer("AutoSaveTime", autoSaveTime);
    text("BackName", backName);
    list("ExternalResource", externalResource);
    list("FavoriteResource", favoriteResource);
    flag("ShowTime", showTime);
    flag("ShowPageNUM", showPageNum);
    real("LineWidthRange", lineWidthRange);
    real("WidthThick", widthThick);
    real("WidthMiddle", widthMiddle);
    real("WidthThin", widthThin);
    real("DotEraserScale", dotEraserScale);
    real("FluorescentScale", fluorescentScale);
    real("FluorescentTransparency", fluorescentTransparency);
    real("Smoothness", smoothness);
    colour("PenColor", penColor);
    integer("PenColorTransparency", penColorTransparency);
    colour("FillColor", fillColor);
    integer("FillColorTransparency", fillColorTransparency);
    real("PenWidth", penWidth);
    text("Texture", texture);
    text("FillTexture", fillTexture);
    if (!only) {
        // Pens are read and written only in a full exchange, so no one-key saver can store a
        // changed tube; that takes Save.
        if (loading) readPenTube(s, penTube, paletteCustomColor);
        else writePenTube(s, penTube, paletteCustomColor);
    } else if (wanted("PaletteCustomColor") && !loading) {
        // Sets just the attribute on the existing section, so the stored pens stay. Calling
        // writePenTube here would replace them with the pens in memory.
        kp::xml::Element tube = s.firstChildElement(QStringLiteral("PenTube"));
        if (!tube) tube = s.appendChildElement(QStringLiteral("PenTube"));
        tube.setAttribute(QStringLiteral("PaletteCustomColor"), paletteCustomColor);
    }
    integer("SelectedFlashItem", selectedFlashItem);
    integer("Row_Table", rowTable);
    integer("Col_Table", colTable);
    integer("Linewidth_Table", linewidthTable);
    integer("DisLanguage", disLanguage);
    integer("DisTime", disTime);
    integer("DisFontSize", disFontSize);
}

// A missing file is an ordinary case and returns false without a log line; an unreadable or
// foreign one is logged. In all these cases no member has been touched yet.
bool KpConfigUser::Load() {
    if (m_configFile.isEmpty() || !QFile::exists(m_configFile)) return false;
    kp::xml::Result result;
    const kp::xml::Document doc = kp::xml::Document::fromFile(m_configFile, &result);
    if (!result.ok()) {
        qCWarning(frameLog) << "user file" << m_configFile << "cannot be read:" << result.message;
        return false;
    }
    const kp::xml::Element root = doc.documentElement();
    const kp::xml::Element section = root && root.tagName() == u"Configuration"
                                         ? root.firstChildElement(QStringLiteral("UsersInfo"))
                                         : kp::xml::Element();
    if (!section) {
        qCWarning(frameLog) << "user file" << m_configFile << "is no user file (root" << (root ? root.tagName() : QString())
                            << "); the user keeps the settings it has";
        return false;
    }
    exchange(section, true, nullptr);
    // Runs after exchange on purpose: a hash found in the file is already in m_passwordHash then
    // and wins over the clear text. Save removes the "Password" attribute, so after a successful
    // write this branch is not entered again.
    if (const auto clear = section.attribute(QStringLiteral("Password"))) {
        // A record from before passwords were hashed: take the clear text
        // once and write the record back without it.
        if (m_passwordHash.isEmpty()) m_passwordHash = hashPassword(*clear);
        qCInfo(frameLog) << "user" << m_name << ": clear-text password replaced by its hash";
        // A failed write does not fail the load, as the settings are already in memory; the next
        // Load meets the attribute again and repeats the step.
        if (!Save()) qCWarning(frameLog) << "user" << m_name << ": the hashed record could not be written";
    }
    return true;
}

// Texture paths are changed only in the parsed copy of the shipped file, which is never saved. The
// user's own file changes only when the caller saves afterwards.
bool KpConfigUser::TakeShippedSettings(const QString& shippedFile, const QString& programFolder) {
    if (shippedFile.isEmpty() || !QFile::exists(shippedFile)) return false;
    kp::xml::Result result;
    const kp::xml::Document doc = kp::xml::Document::fromFile(shippedFile, &result);
    const kp::xml::Element root = result.ok() ? doc.documentElement() : kp::xml::Element();
    const kp::xml::Element section =
        root && root.tagName() == u"Configuration" ? root.firstChildElement(QStringLiteral("UsersInfo")) : kp::xml::Element();
    if (!section) {
        qCWarning(frameLog) << "the shipped user settings" << shippedFile << "cannot be read";
        return false;
    }
    // The shipped pens name their textures beside the program: the paths
    // are made whole before the pens are made, so each pen reads its
    // texture once, from where it is.
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    // "Property" holds an XML text inside an attribute, so it is parsed, altered and put back as
    // text. A pen whose property does not parse is skipped here and keeps its attribute as
    // shipped.
    for (kp::xml::Element pen : section.firstChildElement(QStringLiteral("PenTube")).childElements(QStringLiteral("Pen"))) {
        const kp::xml::Document property = kp::xml::Document::fromXml(pen.attributeOr(QStringLiteral("Property"), {}));
        const kp::xml::Element values = property.documentElement();
        if (!values) continue;
        for (const char* key : {"DrawTexture", "FillTexture"}) {
            QString texture = values.attributeOr(QString::fromLatin1(key), {});
            texture.replace(u'\\', u'/');
            // With the folder "/opt/app/", "Image\a.bmp" becomes "/opt/app/Image/a.bmp". Absolute
            // paths and paths with ".." are left exactly as shipped, since the slash conversion
            // touches only the local copy.
            if (!texture.isEmpty() && QFileInfo(texture).isRelative() && !texture.contains(QStringLiteral("..")))
                values.setAttribute(QString::fromLatin1(key), folder + texture);
        }
        pen.setAttribute(QStringLiteral("Property"), values.xml());
    }
    // Only what a fresh user starts with: no name, password or portrait.
    const QString hash = m_passwordHash, icon = iconFile;
    exchange(section, true, nullptr);
    // The exchange may have taken both values from the shipped file, so the user's own are put
    // back. The name needs no such step because exchange does not read it.
    m_passwordHash = hash;
    iconFile = icon;
    return true;
}

namespace {
// The user file's document for a change: the file as it is, a new one when
// it is missing; none (with a log line) when it is there but no user file,
// so a change never writes over what it cannot read.
std::optional<kp::xml::Document> documentForChange(const QString& path, bool replaceBroken) {
    kp::xml::Document doc;
    if (QFile::exists(path)) {
        const kp::xml::Result r = doc.loadFile(path);
        const kp::xml::Element root = r.ok() ? doc.documentElement() : kp::xml::Element();
        if (!root || root.tagName() != u"Configuration") {
            qCWarning(frameLog) << "user file" << path << "is no user file"
                                << (replaceBroken ? "; it is written anew" : "; the setting is not written");
            // Save passes true because it writes every key again. saveKey passes false: with a
            // single key at hand, starting anew would lose all the other settings.
            if (!replaceBroken) return std::nullopt;
            doc = kp::xml::Document();
        }
    }
    // Catches the missing file and the discarded one alike, so callers can rely on a
    // "Configuration" root.
    if (!doc.documentElement() || doc.documentElement().tagName() != u"Configuration")
        doc = kp::xml::Document::fromXml(QStringLiteral("<Configuration/>"));
    return doc;
}

bool writeDocument(const kp::xml::Document& doc, const QString& path) {
    const kp::xml::Result r = doc.saveFile(path);
    if (!r.ok()) qCWarning(frameLog) << "user file" << path << "cannot be written:" << r.message;
    return r.ok();
}
} // namespace

bool KpConfigUser::Save() const {
    if (m_configFile.isEmpty()) return false;
    // Used without a test below: with replaceBroken set, documentForChange does not return an
    // empty optional.
    std::optional<kp::xml::Document> doc = documentForChange(m_configFile, true);
    kp::xml::Element root = doc->documentElement();
    kp::xml::Element section = root.firstChildElement(QStringLiteral("UsersInfo"));
    if (!section) section = root.appendChildElement(QStringLiteral("UsersInfo"));
    // Writing changes nothing of the record.
    const_cast<KpConfigUser*>(this)->exchange(section, false, nullptr);
    return writeDocument(*doc, m_configFile);
}

// Reads the file afresh for each call and changes one key in it. Other settings altered in memory
// but not yet saved therefore do not slip into the file.
bool KpConfigUser::saveKey(const char* key) const {
    if (m_configFile.isEmpty()) return false;
    std::optional<kp::xml::Document> doc = documentForChange(m_configFile, false);
    if (!doc) return false;
    kp::xml::Element root = doc->documentElement();
    kp::xml::Element section = root.firstChildElement(QStringLiteral("UsersInfo"));
    if (!section) section = root.appendChildElement(QStringLiteral("UsersInfo"));
    const_cast<KpConfigUser*>(this)->exchange(section, false, key);
    return writeDocument(*doc, m_configFile);
}

// The strings from here on must match the keys in exchange letter for letter, including odd
// spellings such as "ShowPageNUM".
bool KpConfigUser::SaveName() const { return saveKey("Name"); }
bool KpConfigUser::SavePassword() const { return saveKey("Password"); }
bool KpConfigUser::SaveIconFile() const { return saveKey("IconFile"); }
bool KpConfigUser::SaveNeedValidate() const { return saveKey("NeedValidate"); }
bool KpConfigUser::SavePaletteCustomColor() const { return saveKey("PaletteCustomColor"); }
bool KpConfigUser::SaveExternalResource() const { return saveKey("ExternalResource"); }
bool KpConfigUser::SaveFavoriteResource() const { return saveKey("FavoriteResource"); }
bool KpConfigUser::SaveLineWidthRange() const { return saveKey("LineWidthRange"); }
bool KpConfigUser::SaveWidthThick() const { return saveKey("WidthThick"); }
bool KpConfigUser::SaveWidthMiddle() const { return saveKey("WidthMiddle"); }
bool KpConfigUser::SaveWidthThin() const { return saveKey("WidthThin"); }
bool KpConfigUser::SaveFluorescentScale() const { return saveKey("FluorescentScale"); }
bool KpConfigUser::SaveFluorescentTransparency() const { return saveKey("FluorescentTransparency"); }
bool KpConfigUser::SaveShowTime() const { return saveKey("ShowTime"); }
bool KpConfigUser::SaveShowPageNUM() const { return saveKey("ShowPageNUM"); }
bool KpConfigUser::SaveAutoSave() const { return saveKey("AutoSave"); }
bool KpConfigUser::SaveAutoSaveTime() const { return saveKey("AutoSaveTime"); }
bool KpConfigUser::SavePenWidth() const { return saveKey("PenWidth"); }
bool KpConfigUser::SaveSelectedFlashItem() const { return saveKey("SelectedFlashItem"); }
bool KpConfigUser::SaveDisLanguage() const { return saveKey("DisLanguage"); }
bool KpConfigUser::SaveDisTime() const { return saveKey("DisTime"); }
bool KpConfigUser::SaveDisFontSize() const { return saveKey("DisFontSize"); }

// Copies member by member, so a field added to the class stays at its old value in the target
// until it is listed here. Identity is copied too: afterwards the target has the source's name and
// paths, and its Save writes the source's file.
void KpConfigUser::CopyTo(KpConfigUser& other) const {
    if (&other == this) return;
    other.insertList = insertList;
    other.canChangeConfig = canChangeConfig;
    other.needValidate = needValidate;
    other.widthThin = widthThin;
    other.widthMiddle = widthMiddle;
    other.widthThick = widthThick;
    other.penWidth = penWidth;
    other.backUseColor = backUseColor;
    other.backColor = backColor;
    other.backName = backName;
    other.backgroundFolder = backgroundFolder;
    other.penColor = penColor;
    other.penColorTransparency = penColorTransparency;
    other.fillColor = fillColor;
    other.fillColorTransparency = fillColorTransparency;
    other.texture = texture;
    other.fillTexture = fillTexture;
    other.selectedFlashItem = selectedFlashItem;
    other.rowTable = rowTable;
    other.colTable = colTable;
    other.linewidthTable = linewidthTable;
    other.penTube.CopyFrom(&penTube);
    other.lineWidthRange = lineWidthRange;
    other.fluorescentScale = fluorescentScale;
    other.fluorescentTransparency = fluorescentTransparency;
    other.autoSave = autoSave;
    other.autoSaveTime = autoSaveTime;
    other.showTime = showTime;
    other.showPageNum = showPageNum;
    other.paletteCustomColor = paletteCustomColor;
    other.iconFile = iconFile;
    other.portraitFolder = portraitFolder;
    other.externalResource = externalResource;
    other.favoriteResource = favoriteResource;
    other.dotEraserScale = dotEraserScale;
    other.smoothness = smoothness;
    other.disLanguage = disLanguage;
    other.disTime = disTime;
    other.disFontSize = disFontSize;
    other.m_passwordHash = m_passwordHash;
    other.m_configFolder = m_configFolder;
    other.m_name = m_name;
    other.m_configFile = m_configFile;
    other.m_interfaceFile = m_interfaceFile;
}

bool KpConfigUser::CheckPassword(const PasswordPrompt& prompt) const {
    if (!needValidate) return true;
    if (!prompt) return false;
    // No answer and an empty answer differ: the first is a cancelled prompt and fails without a
    // log line, the second is checked and passes when no password is set.
    const std::optional<QString> typed = prompt(*this);
    if (!typed) return false;
    if (!verifyPassword(m_passwordHash, *typed)) {
        qCInfo(frameLog) << "user" << m_name << ": wrong password";
        return false;
    }
    return true;
}

void KpConfigUser::ApplySettings(IKpPresentation* presentation, const ApplyOptions& o) const {
    if (!presentation) return;
    kp::ComPtr<IKpDataOptions> options;
    if (SUCCEEDED(presentation->get_DataOptions(options.put())) && options) {
        options->PutProperty(dataOptionsPixelWidthRatio, QString::asprintf("%f", double(dotEraserScale)));
        options->PutProperty(dataOptionsFlurescentWidthRatio, QString::asprintf("%f", double(fluorescentScale)));
        // The highlighter's opacity from its transparency in percent (35 % gives 165).
        options->PutProperty(dataOptionsFlurescentInitTrans,
                             QString::number(int(255.0 - double(fluorescentTransparency) * 2.55)));
        options->PutProperty(dataOptionsFitError, QString::asprintf("%f", double(smoothness)));
    }
    kp::ComPtr<IKpModules> modules;
    // Without modules the pen defaults and the switch to the smooth pen are skipped, but the
    // device and favourites steps still run.
    if (FAILED(presentation->get_Modules(modules.put()))) modules = nullptr;
    // The callbacks in ApplyOptions are optional, and calling an empty std::function throws, hence
    // the test here and before the others.
    auto commandValue = [&](int32_t id, int value) {
        if (o.setCommandValue) o.setCommandValue(id, value);
    };
    kp::ComPtr<IKpRenderProperty> pen;
    if (modules && o.resetPens && SUCCEEDED(modules->GetPenRenderProperty(-1, pen.put())) && pen) {
        pen->SetDrawColorTransparency(255);
        // Each number set on the pen is passed on as well, so that the bar controls show what the
        // pen now has. Change both together.
        commandValue(37533, 255);
        pen->SetWidth(5.f);
        commandValue(37553, 5);
        pen->SetFillColorTransparency(255);
        commandValue(37636, 255);
        pen->SetDrawColor(0xFF0000);
        pen->SetFillColor(0xFF0000);
        const QString drawTexture = o.textureFolder + QStringLiteral("TE01.bmp");
        const QString fillTexture = o.textureFolder + QStringLiteral("TE02.bmp");
        // Both files are tested before either is set, so the pen does not end up with one default
        // texture and one old one. Colours, widths and transparencies have been reset by then.
        if (!QFileInfo::exists(drawTexture) || !QFileInfo::exists(fillTexture)) {
            // The textures are part of the program: without them the rest
            // of the settings waits for a complete installation.
            static bool told = false;
            // std::exchange returns the old flag while setting it, so the warning appears once per
            // run, however many presentations are opened.
            if (!std::exchange(told, true))
                qCWarning(frameLog) << "the pens' default textures are not installed in" << o.textureFolder
                                    << "- the device and favourites settings of the user are not applied";
            return;
        }
        pen->SetDrawTexture(drawTexture);
        pen->SetFillTexture(fillTexture);
    }
    // The board's function keys and pen buttons follow the user.
    if (o.currentDeviceName && o.reloadDeviceSolutions && o.currentDeviceName() == u"UnifiedDevice")
        o.reloadDeviceSolutions();
    // The list is handed over even when it is empty, so the menu does not keep the entries of the
    // previous user.
    if (o.setFavouritesMenu) o.setFavouritesMenu(favoriteResource);
    if (modules && o.switchPens && o.smoothPenWhenLaunch) modules->ProcessSwitchModule(kp::modules::kModuleSmoothPen, 0, KpVariant(QString()), -1);
}

} // namespace kp::frame
