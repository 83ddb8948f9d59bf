/*
 * Reads and writes the XML settings behind the background pages and carries the background triple
 * between a page and the slide list. Both loaders go through readSection, which turns a file it
 * cannot use into empty cells. The savers go through sectionForWriting, which loads the present
 * file first so that only one section changes, and then through save. PageBackgroundSlides asks
 * the presentation for its slide list on each call and keeps only the last triple read. The
 * remaining functions list folders and supply the system choosers and tab captions.
 */
#include "frame/young/dialogs/PageBackgroundSettings.h"

#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "platform/xml/KpXml.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <dirent.h>
#include <sys/stat.h>

namespace kp::young {

// Stays outside the unnamed namespace because the picture page declares the same category and
// links to it.
Q_LOGGING_CATEGORY(pageBgLog, "kp.young.pagebackground")

namespace {

const QString kRoot = QStringLiteral("Configuration");

// Cells count from 0 and the stored names from 1: cell 0 is "Color1", cell 4 "Color5".
QString colorName(int i) { return QStringLiteral("Color%1").arg(i + 1); }
QString imageName(int i) { return QStringLiteral("Image%1").arg(i + 1); }

// The section of the file when it reads; a null element for a missing or
// unreadable file (logged).
kp::xml::Element readSection(kp::xml::Document& doc, const QString& path, const QString& name) {
    // A missing file is the normal first run, so it is not logged.
    if (!QFile::exists(path)) return {};
    const kp::xml::Result r = doc.loadFile(path);
    if (!r.ok()) {
        qCWarning(pageBgLog) << "background settings" << path << "not read:" << r.message;
        return {};
    }
    const kp::xml::Element root = doc.documentElement();
    // A file with another root is read as one without settings.
    if (!root || root.tagName() != kRoot) return {};
    return root.firstChildElement(name);
}

// Loads the file for a change of one section: an empty document for a
// missing file, nothing for a file that is there but not XML (it is never
// overwritten: it may be a user's file).
std::optional<kp::xml::Element> sectionForWriting(kp::xml::Document& doc, const QString& path, const QString& name) {
    // The document belongs to the caller, which saves that same document after changing the
    // section. An empty result means the caller must not save.
    if (QFile::exists(path)) {
        const kp::xml::Result r = doc.loadFile(path);
        if (!r.ok()) {
            qCWarning(pageBgLog) << "background settings" << path << "is not XML; it is left as it is:" << r.message;
            return std::nullopt;
        }
    }
    // No root here means a new document, so the root is created.
    kp::xml::Element root = doc.documentElement();
    if (!root) {
        root = doc.setDocumentElement(doc.createElement(kRoot));
    } else if (root.tagName() != kRoot) {
        qCWarning(pageBgLog) << "background settings" << path << "has root" << root.tagName() << "; it is left as it is";
        return std::nullopt;
    }
    // An existing section is reused with its old properties; callers must overwrite or remove what
    // they no longer want.
    kp::xml::Element section = root.firstChildElement(name);
    if (!section) section = root.appendChildElement(name);
    return section;
}

bool save(const kp::xml::Document& doc, const QString& path) {
    const kp::xml::Result r = doc.saveFile(path);
    if (!r.ok()) qCWarning(pageBgLog) << "background settings" << path << "not written:" << r.message;
    return r.ok();
}

} // namespace

// Uses readdir directly to keep the file system's order, on which the choice of the first presets
// depends. A folder that cannot be opened gives an empty list.
QStringList FolderEntries(const QString& folder, bool directories) {
    QStringList names;
    const QByteArray base = QFile::encodeName(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    DIR* d = opendir(base.constData());
    if (!d) return names;
    while (const dirent* e = readdir(d)) {
        const QByteArray raw(e->d_name);
        if (raw == "." || raw == "..") continue;
        // A new decoder for each name keeps one bad name from marking the next ones. Stateless
        // makes a sequence cut off at the end of the name an error instead of a wait for more
        // bytes.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString name = utf8(raw);
        if (utf8.hasError()) {
            qCWarning(pageBgLog) << "a name in" << folder << "is not UTF-8; it is passed over:" << raw.toPercentEncoding();
            continue;
        }
        // stat follows links: a link to a folder counts as a folder, and a link to nothing is
        // passed over. The raw bytes are used so that the path is exactly what the file system
        // returned.
        struct stat st;
        if (stat((base + raw).constData(), &st) != 0) continue;
        if (directories ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) names.append(name);
    }
    closedir(d);
    return names;
}

// The folder is joined without a separator, so configFolder must end in a slash. An existing
// default file wins even when a user is current.
QString PageBackgroundSettingsPath(const QString& configFolder, const QString& userName) {
    const QString fallback = configFolder + QStringLiteral("Default.Config.xml");
    if (QFile::exists(fallback) || userName.isEmpty()) return fallback;
    return configFolder + userName + QStringLiteral(".Config.xml");
}

// Pure blue, 0xFF0000 as a colour reference, becomes "16711680". Bits above the low 24 are
// dropped, so the text always passes ParseColorText's range test.
QString ColorText(uint32_t colorRef) { return QString::number(colorRef & 0xFFFFFFu); }

// Spaces at the ends are allowed. "16777215" is the highest value taken; "16777216" and "0xFF" are
// refused. The 64-bit type lets larger numbers reach the range test instead of wrapping into a
// valid colour.
std::optional<uint32_t> ParseColorText(const QString& text) {
    bool ok = false;
    const qulonglong v = text.trimmed().toULongLong(&ok, 10);
    if (!ok || v > 0xFFFFFFu) return std::nullopt;
    return uint32_t(v);
}

CustomColors LoadCustomColors(const QString& path) {
    CustomColors colors;
    kp::xml::Document doc;
    const kp::xml::Element section = readSection(doc, path, QStringLiteral("CustomColor"));
    if (!section) return colors;
    for (int i = 0; i < kCustomCells; ++i) {
        const std::optional<QString> text = section.attribute(colorName(i));
        // An absent or empty property is an ordinary empty cell; only text that does not parse is
        // logged.
        if (!text || text->isEmpty()) continue;
        colors[size_t(i)] = ParseColorText(*text);
        if (!colors[size_t(i)])
            qCWarning(pageBgLog) << "background settings" << path << colorName(i) << *text << "is no colour; the cell stays empty";
    }
    return colors;
}

// Paths are returned as stored, without a look at whether the files exist; the picture page's
// worker does that.
CustomPictures LoadCustomPictures(const QString& path) {
    CustomPictures pictures;
    kp::xml::Document doc;
    const kp::xml::Element section = readSection(doc, path, QStringLiteral("CustomImage"));
    if (!section) return pictures;
    for (int i = 0; i < kCustomCells; ++i) pictures[size_t(i)] = section.attributeOr(imageName(i), QString());
    return pictures;
}

bool SaveCustomColors(const QString& path, const CustomColors& colors) {
    kp::xml::Document doc;
    const std::optional<kp::xml::Element> section = sectionForWriting(doc, path, QStringLiteral("CustomColor"));
    if (!section) return false;
    // The reused section still holds the old colours, so an emptied cell has to be removed or it
    // would come back at the next load.
    for (int i = 0; i < kCustomCells; ++i) {
        // An empty cell is an absent property, so that a kept black reads back as black.
        if (colors[size_t(i)]) section->setAttribute(colorName(i), ColorText(*colors[size_t(i)]));
        else section->removeAttribute(colorName(i));
    }
    return save(doc, path);
}

// An empty cell is stored as an empty property, which reads back the same as an absent one.
bool SaveCustomPictures(const QString& path, const CustomPictures& pictures) {
    kp::xml::Document doc;
    const std::optional<kp::xml::Element> section = sectionForWriting(doc, path, QStringLiteral("CustomImage"));
    if (!section) return false;
    for (int i = 0; i < kCustomCells; ++i) section->setAttribute(imageName(i), pictures[size_t(i)]);
    return save(doc, path);
}

// This can be the very file that holds the custom cells, when the default file is missing and a
// user is current; changing one section at a time keeps both sets of values.
bool SaveSelectedFlashItem(const QString& userConfigFile, int index) {
    kp::xml::Document doc;
    const std::optional<kp::xml::Element> section = sectionForWriting(doc, userConfigFile, QStringLiteral("UsersInfo"));
    if (!section) return false;
    section->setAttributeInt32("SelectedFlashItem", index);
    return save(doc, userConfigFile);
}

// Has no fallback to the default file, unlike settingsPath(): without a user the path is empty.
QString PageBackgroundEnv::userConfigFile() const {
    return userName.isEmpty() ? QString() : configFolder + userName + QStringLiteral(".Config.xml");
}

std::optional<uint32_t> PageBackgroundEnv::systemColorDialog(QWidget* parent) {
    const QColor c = QColorDialog::getColor(QColor(), parent);
    if (!c.isValid()) return std::nullopt;
    // Red goes in the low byte: red 255, green 128, blue 0 gives 0x0080FF, or 33023.
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

QString PageBackgroundEnv::systemPictureDialog(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                        QStringLiteral("All Support Files (*.bmp *.jpg *.jpeg *.jpe *.png);;BMP Files (*.bmp);;"
                                                       "jpg Files (*.jpg *.jpeg *.jpe);;png Files (*.png)"));
}

// The tip is preferred and the command's text stands in when there is none. An unknown name gives
// an empty caption.
QString PageBackgroundEnv::commandCaption(const QString& folderName) {
    const int32_t id = kp::frame::GetCommandIdByName(folderName);
    if (id < 0) return QString();
    QString text, tip;
    if (!kp::frame::LoadCommandString(&text, &tip, id)) return QString();
    return tip.isEmpty() ? text : tip;
}

// The call's result is not tested; callers test the returned pointer instead.
kp::ComPtr<IKpSlides> PageBackgroundSlides::slides() const {
    kp::ComPtr<IKpSlides> s;
    if (m_env && m_env->presentation) m_env->presentation->get_Slides(s.put());
    return s;
}

// Without a slide list or an active slide the answer is false, so callers that need a slide list
// must test for one themselves.
bool PageBackgroundSlides::activeIsTransparent() const {
    const kp::ComPtr<IKpSlides> s = slides();
    if (!s) return false;
    kp::ComPtr<IKpSlide> active;
    if (FAILED(s->get_ActiveSlide(active.put())) || !active) return false;
    QString type;
    active->get_SlideType(&type);
    return type == u"Transparent";
}

void PageBackgroundSlides::ReadBackground() {
    const kp::ComPtr<IKpSlides> s = slides();
    if (!s || activeIsTransparent()) return;
    // Read into a local triple, so a call that fails halfway cannot leave the cache with mixed old
    // and new values.
    BackgroundTriple t;
    if (SUCCEEDED(s->GetSlidesProperty(&t.color, &t.picture, &t.animation))) cache = t;
}

// Replaces all three values at once and leaves the cache alone, so a page calls ReadBackground
// before building its next triple from it.
bool PageBackgroundSlides::write(uint32_t color, const QString& picture, const QString& animation) {
    const kp::ComPtr<IKpSlides> s = slides();
    if (!s) return false;
    if (FAILED(s->SetSlidesProperty(color & 0xFFFFFFu, picture, animation))) {
        qCWarning(pageBgLog) << "the slides did not take the background" << picture << animation;
        return false;
    }
    return true;
}

} // namespace kp::young
