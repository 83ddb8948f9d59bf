#include "frame/KpConfigUser.h"

#include "interfaces/IKpDataOptions.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpRenderProperty.h"
#include "platform/xml/KpXml.h"

#include <utility>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sodium.h>

Q_DECLARE_LOGGING_CATEGORY(frameLog)

namespace kp::frame {

namespace {
constexpr int kMaxUserNameLength = 64;

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString boolText(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
bool readBool(const kp::xml::Element& e, const QString& name, bool fallback) {
    const auto v = e.attribute(name);
    return v ? (*v == u"1" || v->compare(u"true", Qt::CaseInsensitive) == 0) : fallback;
}
float readFloat(const kp::xml::Element& e, const QString& name, float fallback) {
    const auto v = e.attribute(name);
    if (!v) return fallback;
    bool ok = false;
    const float f = v->toFloat(&ok);
    return ok ? f : fallback;
}

// The pens of section "PenTube" (the tube is emptied first), then the palette.
void readPenTube(const kp::xml::Element& users, KpPenTube& tube, QString& palette) {
    const kp::xml::Element section = users.firstChildElement(QStringLiteral("PenTube"));
    if (!section) return;
    tube.Clear();
    for (kp::xml::Element e = section.firstChildElement(QStringLiteral("Pen")); e;
         e = e.nextSiblingElement(QStringLiteral("Pen"))) {
        auto pen = std::make_unique<KpPen>();
        pen->SetRenderPropertyText(e.attributeOr(QStringLiteral("Property"), {}));
        pen->SetType(e.attributeOr(QStringLiteral("Type"), {}));
        tube.AddPen(std::move(pen));
    }
    palette = section.attributeOr(QStringLiteral("PaletteCustomColor"), palette);
}

void writePenTube(const kp::xml::Element& users, const KpPenTube& tube, const QString& palette) {
    kp::xml::Element old = users.firstChildElement(QStringLiteral("PenTube"));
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

QString KpConfigUser::defaultPaletteCustomColor() {
    return QStringLiteral("0XCCCCCC;0XCCCCCC;0XCCCCCC; 0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC; "
                          "0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC;0XCCCCCC");
}

bool isValidUserName(const QString& name, QString* reason) {
    auto refuse = [&](const char* why) {
        if (reason) *reason = QString::fromUtf8(why);
        return false;
    };
    if (name.isEmpty()) return refuse("the name is empty");
    if (name.size() > kMaxUserNameLength) return refuse("the name is longer than 64 characters");
    if (name.contains(u'/') || name.contains(u'\\')) return refuse("the name holds a path separator");
    if (name.contains(QStringLiteral(".."))) return refuse("the name holds \"..\"");
    if (name.startsWith(u'.')) return refuse("the name begins with a full stop");
    for (QChar c : name)
        if (c.category() == QChar::Other_Control || c.isNull()) return refuse("the name holds a control character");
    if (name.trimmed() != name) return refuse("the name begins or ends with white space");
    return true;
}

QString hashPassword(const QString& password) {
    if (password.isEmpty() || !sodiumReady()) return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        qCWarning(frameLog) << "a password could not be hashed (out of memory)";
        return {};
    }
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QString& typed) {
    if (hash.isEmpty()) return typed.isEmpty();
    if (!sodiumReady()) return false;
    const QByteArray h = hash.toLatin1();
    const QByteArray t = typed.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), t.constData(), static_cast<unsigned long long>(t.size())) == 0;
}

KpConfigUser::KpConfigUser(const QString& name, const QString& configFolder, const KpConfigUser* copyFrom)
    : m_name(name), m_configFolder(configFolder) {
    if (copyFrom) copyFrom->CopyTo(*this);
    m_name = name;
    makePaths();
}

void KpConfigUser::makePaths() {
    if (!isValidUserName(m_name)) {
        m_configFile.clear();
        m_interfaceFile.clear();
        return;
    }
    m_configFile = m_configFolder + m_name + QStringLiteral(".Config.xml");
    m_interfaceFile = m_configFolder + m_name + QStringLiteral(".Interface.xml");
}

bool KpConfigUser::SetName(const QString& name, bool save) {
    QString why;
    if (!isValidUserName(name, &why)) {
        qCWarning(frameLog) << "user name" << name << "refused:" << why;
        return false;
    }
    m_name = name;
    makePaths();
    return !save || Save();
}

bool KpConfigUser::SetPassword(const QString& password, bool save) {
    m_passwordHash = hashPassword(password);
    if (!password.isEmpty() && m_passwordHash.isEmpty()) return false;
    return !save || Save();
}

bool KpConfigUser::Load() {
    if (m_configFile.isEmpty() || !QFile::exists(m_configFile)) return false;
    kp::xml::Result result;
    const kp::xml::Document doc = kp::xml::Document::fromFile(m_configFile, &result);
    if (!result.ok()) {
        qCWarning(frameLog) << "user file" << m_configFile << "cannot be read:" << result.message;
        return false;
    }
    const kp::xml::Element section = doc.documentElement().firstChildElement(QStringLiteral("UsersInfo"));
    if (!section) return false;
    insertList = readBool(section, QStringLiteral("InsertList"), insertList);
    canChangeConfig = readBool(section, QStringLiteral("CanChangeConfig"), canChangeConfig);
    needValidate = readBool(section, QStringLiteral("NeedValidate"), needValidate);
    widthThin = readFloat(section, QStringLiteral("WidthThin"), widthThin);
    widthMiddle = readFloat(section, QStringLiteral("WidthMiddle"), widthMiddle);
    widthThick = readFloat(section, QStringLiteral("WidthThick"), widthThick);
    penWidth = readFloat(section, QStringLiteral("PenWidth"), penWidth);
    lineWidthRange = readFloat(section, QStringLiteral("LineWidthRange"), lineWidthRange);
    fluorescentScale = readFloat(section, QStringLiteral("FluorescentScale"), fluorescentScale);
    fluorescentTransparency = readFloat(section, QStringLiteral("FluorescentTransparency"), fluorescentTransparency);
    autoSave = readBool(section, QStringLiteral("AutoSave"), autoSave);
    autoSaveTime = int(readFloat(section, QStringLiteral("AutoSaveTime"), float(autoSaveTime)));
    showTime = readBool(section, QStringLiteral("ShowTime"), showTime);
    showPageNum = readBool(section, QStringLiteral("ShowPageNUM"), showPageNum);
    m_passwordHash = section.attributeOr(QStringLiteral("PasswordHash"), {});
    dotEraserScale = readFloat(section, QStringLiteral("DotEraserScale"), dotEraserScale);
    smoothness = readFloat(section, QStringLiteral("Smoothness"), smoothness);
    disLanguage = int(readFloat(section, QStringLiteral("DisLanguage"), float(disLanguage)));
    disTime = int(readFloat(section, QStringLiteral("DisTime"), float(disTime)));
    disFontSize = int(readFloat(section, QStringLiteral("DisFontSize"), float(disFontSize)));
    if (const auto icon = section.attribute(QStringLiteral("IconFile"))) {
        // Only the name counts: the picture is always one of the portrait folder's.
        const QString name = QFileInfo(*icon).fileName();
        iconFile = name.isEmpty() || portraitFolder.isEmpty() ? name : portraitFolder + name;
    }
    if (const auto list = section.attribute(QStringLiteral("ExternalResource")))
        externalResource = list->split(QString::fromUtf16(kListSeparator), Qt::SkipEmptyParts);
    readPenTube(section, penTube, paletteCustomColor);
    if (const auto clear = section.attribute(QStringLiteral("Password"))) {
        // A record from before passwords were hashed: take the clear text
        // once and write the record back without it.
        if (m_passwordHash.isEmpty()) m_passwordHash = hashPassword(*clear);
        qCInfo(frameLog) << "user" << m_name << ": clear-text password replaced by its hash";
        if (!Save()) qCWarning(frameLog) << "user" << m_name << ": the hashed record could not be written";
    }
    return true;
}

bool KpConfigUser::Save() const {
    if (m_configFile.isEmpty()) return false;
    kp::xml::Document doc;
    if (QFile::exists(m_configFile) && !doc.loadFile(m_configFile).ok()) doc = kp::xml::Document();
    kp::xml::Element root = doc.documentElement();
    if (!root || root.tagName() != u"Configuration") {
        doc = kp::xml::Document::fromXml(QStringLiteral("<Configuration/>"));
        root = doc.documentElement();
    }
    kp::xml::Element section = root.firstChildElement(QStringLiteral("UsersInfo"));
    if (!section) section = root.appendChildElement(QStringLiteral("UsersInfo"));
    section.setAttribute(QStringLiteral("Name"), m_name);
    section.removeAttribute(QStringLiteral("Password"));
    if (m_passwordHash.isEmpty()) section.removeAttribute(QStringLiteral("PasswordHash"));
    else section.setAttribute(QStringLiteral("PasswordHash"), m_passwordHash);
    section.setAttribute(QStringLiteral("InsertList"), boolText(insertList));
    section.setAttribute(QStringLiteral("CanChangeConfig"), boolText(canChangeConfig));
    section.setAttribute(QStringLiteral("NeedValidate"), boolText(needValidate));
    section.setAttributeFloat(QStringLiteral("WidthThin"), widthThin);
    section.setAttributeFloat(QStringLiteral("WidthMiddle"), widthMiddle);
    section.setAttributeFloat(QStringLiteral("WidthThick"), widthThick);
    section.setAttributeFloat(QStringLiteral("PenWidth"), penWidth);
    section.setAttributeFloat(QStringLiteral("LineWidthRange"), lineWidthRange);
    section.setAttributeFloat(QStringLiteral("FluorescentScale"), fluorescentScale);
    section.setAttributeFloat(QStringLiteral("FluorescentTransparency"), fluorescentTransparency);
    section.setAttribute(QStringLiteral("AutoSave"), boolText(autoSave));
    section.setAttribute(QStringLiteral("AutoSaveTime"), QString::number(autoSaveTime));
    section.setAttribute(QStringLiteral("ShowTime"), boolText(showTime));
    section.setAttribute(QStringLiteral("ShowPageNUM"), boolText(showPageNum));
    section.setAttributeFloat(QStringLiteral("DotEraserScale"), dotEraserScale);
    section.setAttributeFloat(QStringLiteral("Smoothness"), smoothness);
    section.setAttribute(QStringLiteral("DisLanguage"), QString::number(disLanguage));
    section.setAttribute(QStringLiteral("DisTime"), QString::number(disTime));
    section.setAttribute(QStringLiteral("DisFontSize"), QString::number(disFontSize));
    if (iconFile.isEmpty()) section.removeAttribute(QStringLiteral("IconFile"));
    else section.setAttribute(QStringLiteral("IconFile"), QFileInfo(iconFile).fileName());
    section.setAttribute(QStringLiteral("ExternalResource"), externalResource.join(QString::fromUtf16(kListSeparator)));
    writePenTube(section, penTube, paletteCustomColor);
    const kp::xml::Result r = doc.saveFile(m_configFile);
    if (!r.ok()) qCWarning(frameLog) << "user file" << m_configFile << "cannot be written:" << r.message;
    return r.ok();
}

bool KpConfigUser::SavePenWidth() const {
    if (m_configFile.isEmpty()) return false;
    kp::xml::Document doc;
    if (!doc.loadFile(m_configFile).ok()) return Save();
    kp::xml::Element section = doc.documentElement().firstChildElement(QStringLiteral("UsersInfo"));
    if (!section) return Save();
    section.setAttributeFloat(QStringLiteral("PenWidth"), penWidth);
    return doc.saveFile(m_configFile).ok();
}

void KpConfigUser::CopyTo(KpConfigUser& other) const {
    other.insertList = insertList;
    other.canChangeConfig = canChangeConfig;
    other.needValidate = needValidate;
    other.widthThin = widthThin;
    other.widthMiddle = widthMiddle;
    other.widthThick = widthThick;
    other.penWidth = penWidth;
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
    if (FAILED(presentation->get_Modules(modules.put())) || !modules) return;
    auto commandValue = [&](int32_t id, int value) {
        if (o.setCommandValue) o.setCommandValue(id, value);
    };
    if (o.resetPens) {
        kp::ComPtr<IKpRenderProperty> pen;
        if (SUCCEEDED(modules->GetPenRenderProperty(-1, pen.put())) && pen) {
            pen->SetDrawColorTransparency(255);
            commandValue(37533, 255);
            pen->SetWidth(5.f);
            commandValue(37553, 5);
            pen->SetFillColorTransparency(255);
            commandValue(37636, 255);
            pen->SetDrawColor(0xFF0000);
            pen->SetFillColor(0xFF0000);
            const QString drawTexture = o.textureFolder + QStringLiteral("TE01.bmp");
            const QString fillTexture = o.textureFolder + QStringLiteral("TE02.bmp");
            if (!QFileInfo::exists(drawTexture) || !QFileInfo::exists(fillTexture)) {
                // Optional: the pens draw without their textures. Told once a run.
                static bool told = false;
                if (!std::exchange(told, true))
                    qCInfo(frameLog) << "the pens' default textures are not installed in" << o.textureFolder
                                     << "- textured pens draw plain";
                return;
            }
            pen->SetDrawTexture(drawTexture);
            pen->SetFillTexture(fillTexture);
        }
    }
    if (o.switchPens && o.smoothPenWhenLaunch) modules->ProcessSwitchModule(1, 0, KpVariant(QString()), -1);
}

} // namespace kp::frame
