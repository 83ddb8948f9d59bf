/*
 * Builds the default tray items, refreshes or replaces the stored items file, and maps the active
 * pen tool to an item name. The name tables are filtered through the command table; each name left
 * becomes one printed Item element, and defaultTrayXml joins these under one root.
 * UpdateTrayItemsFile then works on the finished file, either with a layout from the tray or to
 * renew captions and pictures. A name the command table lacks is dropped from the defaults but
 * left alone in an existing file.
 */
#include "frame/tray/KpTrayItems.h"

#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "platform/xml/KpXml.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(trayLog, "kp.frame.tray")

namespace kp::frame::tray {

namespace {

// A negative id marks an unknown name; 0 counts as known.
bool known(const QString& name) { return GetCommandIdByName(name) >= 0; }

// The command table spells every name in capitals ("ID_KP_EDIT_UNDO").
const char* const kStateGroup[] = {
    "ID_DOCPROCESS_MOUSE_MODE", "ID_SYSTEM_MOUSE_MODE", "ID_ITEM_SELECT", "ID_ITEM_STROKE_SMOOTH", "ID_ITEM_STROKE_PAI",
    "ID_ITEM_STROKE_BRUSH", "ID_ITEM_STROKE_LASER", "ID_ITEM_STROKE_TEXTURE", "ID_ITEM_STROKE_FLUORESCENT",
    "ID_ITEM_GEOMETRY_FREEHAND", "ID_ITEM_GEOMETRY_GESTURE", "ID_ITEM_TEXT_KEYBOARD", "ID_ITEM_IMAGE_FROMFILE",
    "ID_ITEM_SCREENWRAPPER", "ID_SLIDE_TRANSFORMER", "ID_SLIDE_TRANSFORMER_ROVE", "ID_SLIDE_TRANSFORMER_ZOOMOUT",
    "ID_SLIDE_TRANSFORMER_ZOOMIN", "ID_KP_ITEM_PASTE", "ID_MEDIASTREAM_START", "IDR_ERASE_TOOLS",
    "ID_MATH_TOOL_EXPRESSIONS_FREEHAND", "ID_CHEM_EXPRESSIONS_FREEHAND", "ID_ITEM_DELETE_ITEM", "IDR_PAINT_TOOLS",
    "ID_FLASH_TRAY_MOUSEMODE", "ID_TOOL_HANDWRITINGRECO", "ID_RENDERPROPERTY_TOTALBUCKETFILL"};

struct Group {
    const char* name;
    // Ten names are the limit here, since FormatTrayItem writes an index above 9 as -2. Desktop
    // stops at nine, 0 to 8, which leaves 9 for the proxy item that defaultTrayXml adds.
    QList<const char*> placed; // indexes 0, 1, 2, ...
    QList<const char*> more;   // index -2
};

const QList<Group>& defaultGroups() {
    // Built on the first call and shared afterwards. The order of the groups is the order of the
    // items in the file, and the panel lays its groups out in that order too.
    static const QList<Group> groups = {
        {"Common",
         {"ID_ITEM_SELECT", "IDR_ERASE_TOOLS", "ID_KP_EDIT_UNDO", "ID_SLIDE_PRE", "ID_SLIDE_NEXT", "ID_ITEM_GEOMETRY_FREEHAND",
          "ID_ITEM_STROKE_SMOOTH", "ID_RENDERPROPERTY_TOTALCOLOR", "ID_RENDERPROPERTY_TOTALPENWIDTH", "IDR_PAINT_TOOLS"},
         {"ID_KP_EDIT_REDO", "ID_KP_ITEM_EDIT_CUT", "ID_KP_ITEM_EDIT_COPY", "ID_KP_ITEM_EDIT_PASTE", "ID_KP_ITEM_EDIT_DELETE",
          "ID_KP_ITEM_CLONE", "ID_ITEM_STROKE_BRUSH", "ID_ITEM_STROKE_PAI", "ID_ITEM_STROKE_FLUORESCENT", "ID_ITEM_STROKE_LASER",
          "ID_ITEM_GEOMETRY_GESTURE", "ID_ITEM_STROKE_TEXTURE", "ID_RENDERPROPERTY_TOTALWNDPENTEXTURE",
          "ID_RENDERPROPERTY_TOTALWNDLINE_BODY", "ID_RENDERPROPERTY_TOTALWNDLINE_HEAD", "ID_RENDERPROPERTY_TOTALWNDLINE_TAIL",
          "IDR_MENU_VECTOR", "IDR_MENU_SHAPE", "ID_UTILITY_YISHUZI", "ID_ITEM_TEXT_KEYBOARD", "ID_ITEM_VISUALIZER",
          "ID_MEDIASTREAM_START"}},
        {"Slide",
         {"ID_SLIDE_NEW_WHITE", "ID_SLIDE_NEW_SCREEN", "ID_SLIDE_NEW_TRANSPARENT", "ID_SLIDE_TRANSFORMER_ROVE", "ID_SLIDE_PLAYBACK",
          "ID_ITEM_DELETE_ALL", "ID_SLIDE_DELETE", "ID_SLIDE_TRANSFORMER_ZOOMIN", "ID_SLIDE_TRANSFORMER_ZOOMOUT"},
         {"ID_SLIDE_NEW_BLACK", "ID_SLIDE_BACKCOLOR_CHANGE", "ID_SLIDE_BACKGROUND_CHANGE", "IDR_MENU_SLIDE_BACKTEXTURELINE",
          "ID_SLIDE_BACKGROUND_DELETE", "ID_SLIDE_SETTINGS", "ID_KP_FILE_SAVEAS"}},
        {"Tool",
         {"ID_TOOL_SPOTLIGHT", "ID_TOOL_CURTAIN", "ID_TOOL_SCREENCAPTURER", "ID_TOOL_SCREENRECORDER", "ID_TOOL_SCREENKEYBOARD",
          "ID_TOOL_VIEWER", "ID_TOOL_CLOCK_TIMER", "ID_TOOL_COMPUTER", "ID_TOOL_ZOOMIN", "ID_TOOL_HANDWRITINGRECO"},
         {"IDR_KP_OWNFILERECORD", "ID_TOOL_WRITINGPANEL", "ID_TOOL_LOCKSCREEN", "IDR_SHORTCUTS_BIN"}},
        {"Subject", {}, {}}, // by product mode, below
        {"Desktop",
         {"ID_ITEM_SELECT", "ID_ITEM_STROKE_SMOOTH", "ID_ITEM_STROKE_BRUSH", "ID_RENDERPROPERTY_TOTALCOLOR", "IDR_ERASE_TOOLS",
          "ID_KP_EDIT_UNDO", "IDR_SUBJECT_CHEM_TOOLBAR", "ID_TOOL_SPOTLIGHT", "ID_ITEM_VISUALIZER"},
         {}},
    };
    return groups;
}

// A subject's index depends on the mode: English is 1 in the short list for modes 12 to 15, but 2
// in the long one, where Chinese comes before it.
QStringList subjectsOf(int productMode) {
    if (productMode >= 12 && productMode <= 15)
        return {QStringLiteral("IDR_SUBJECT_MATH_TOOLBAR"), QStringLiteral("IDR_SUBJECT_ENGLISH_TOOLBAR"),
                QStringLiteral("IDR_SUBJECT_PHYS_TOOLBAR"), QStringLiteral("IDR_SUBJECT_CHEM_TOOLBAR")};
    return {QStringLiteral("IDR_SUBJECT_MATH_TOOLBAR"), QStringLiteral("IDR_SUBJECT_CHINESE_TOOLBAR"),
            QStringLiteral("IDR_SUBJECT_ENGLISH_TOOLBAR"), QStringLiteral("IDR_SUBJECT_PHYS_TOOLBAR"),
            QStringLiteral("IDR_SUBJECT_CHEM_TOOLBAR"), QStringLiteral("IDR_SUBJECT_BIOLOGY_TOOLBAR"),
            QStringLiteral("IDR_SUBJECT_GEOGRAPHY_TOOLBAR"), QStringLiteral("IDR_SUBJECT_MUSIC_TOOLBAR")};
}

// The item as the XML layer prints it (attributes in the file's order).
QString itemText(const QString& group, int index, const QString& name, const QString& caption, const QString& icon) {
    // Building the element through the document leaves the escaping of captions and paths to the
    // XML layer; joining strings by hand would break on a caption with a quote or "&".
    kp::xml::Document doc;
    const kp::xml::Element item = doc.setDocumentElement(doc.createElement("Item"));
    item.setAttribute(QStringLiteral("Group"), group);
    item.setAttribute(QStringLiteral("Default"), group);
    item.setAttributeInt32(QStringLiteral("Index"), index);
    item.setAttribute(QStringLiteral("ID"), name);
    item.setAttribute(QStringLiteral("Caption"), caption);
    item.setAttribute(QStringLiteral("Icon"), icon);
    // The declaration has to go because defaultTrayXml puts many of these texts inside one root,
    // where a second declaration would make the XML ill-formed.
    QString text = doc.toString();
    // The element alone: the printed declaration and line end go.
    if (text.startsWith(u"<?xml")) text = text.mid(text.indexOf(u"?>") + 2);
    return text.trimmed();
}

} // namespace

// With the folder "ui/" and the default set, "ID_ITEM_SELECT" gives
// "ui/Neutrality/32_32/ID_ITEM_SELECT.png". Whether the file exists is not checked.
QString TrayPictures::pathOf(const QString& name) const {
    return interfaceFolder + iconSet + QStringLiteral("/32_32/") + name + QStringLiteral(".png");
}

QStringList defaultStateGroup() {
    QStringList names;
    for (const char* name : kStateGroup)
        if (known(QString::fromLatin1(name))) names << QString::fromLatin1(name);
    return names;
}

QList<TrayItem> defaultTrayItems(int productMode) {
    QList<TrayItem> items;
    for (const Group& g : defaultGroups()) {
        const QString group = QString::fromLatin1(g.name);
        QStringList placed;
        for (const char* n : g.placed) placed << QString::fromLatin1(n);
        if (group == u"Subject") placed = subjectsOf(productMode);
        // The index is the place in the full list, so an unknown name leaves a hole instead of
        // moving the later ones up: if the name at 3 is unknown, the indexes run 2, 4. The panel
        // only sorts by index, so holes do no harm there.
        for (int i = 0; i < placed.size(); ++i)
            if (known(placed[i])) items.append({group, placed[i], i});
        for (const char* n : g.more)
            if (known(QString::fromLatin1(n))) items.append({group, QString::fromLatin1(n), -2});
    }
    return items;
}

// Prefers the tip and falls back to the text; a command whose string cannot be loaded gets an
// empty caption.
QString trayCaption(int32_t id) {
    QString text, tip;
    if (!LoadCommandString(&text, &tip, id)) return {};
    return tip.isEmpty() ? text : tip;
}

// The empty result for an unknown name lets callers append it without a check. An index of 12
// comes out as -2, an item without a place.
QString FormatTrayItem(const QString& name, const QString& group, int index, const TrayPictures& pictures) {
    const int32_t id = GetCommandIdByName(name);
    if (id < 0) return {};
    return itemText(group, index > 9 ? -2 : index, name, trayCaption(id), pictures.pathOf(name));
}

QString FormatTrayProxyItem(const QString& name, const QString& group, const QString& iconName, const QString& caption,
                            const TrayPictures& pictures) {
    if (GetCommandIdByName(name) < 0) return {};
    // Only the picture follows the icon name. The ID stays the command's name, because a click is
    // resolved to a command by that ID.
    return itemText(group, 9, name, caption, pictures.pathOf(iconName.isEmpty() ? name : iconName));
}

QString defaultTrayXml(int productMode, const TrayPictures& pictures) {
    QString text = QStringLiteral("<Items StateGroup=\"");
    // Each name is followed by ";", the last one included.
    for (const QString& name : defaultStateGroup()) text += name + u';'; // command names need no escape
    text += QStringLiteral("\">");
    for (const TrayItem& item : defaultTrayItems(productMode)) text += FormatTrayItem(item.id, item.group, item.index, pictures);
    // Added after the loop, so it closes the Desktop group. The same command is also an unplaced
    // item of the Tool group, so an ID alone does not identify one item of the file.
    text += FormatTrayProxyItem(QStringLiteral("IDR_KP_OWNFILERECORD"), QStringLiteral("Desktop"), QString(), QString(), pictures);
    text += QStringLiteral("</Items>");
    return text;
}

// Whether `text` is empty on entry picks the mode, so a caller that has a layout to store must
// rule out an empty one first.
bool UpdateTrayItemsFile(const QString& path, QString& text, const TrayPictures& pictures) {
    if (!text.isEmpty()) {
        kp::xml::Result parsed;
        const kp::xml::Document doc = kp::xml::Document::fromXml(text, &parsed);
        // Parsing alone is not enough: a well-formed document with another root would otherwise
        // replace the tray's file.
        if (!parsed.ok() || doc.documentElement().tagName() != u"Items") {
            qCInfo(trayLog) << "the tray's layout is not an items document; Tray.xml stays as it was";
            return false;
        }
        // What is saved is the parsed document, not the text as received; `text` itself keeps its
        // value in this mode.
        return doc.saveFile(path).ok();
    }
    kp::xml::Result read;
    const kp::xml::Document doc = kp::xml::Document::fromFile(path, &read);
    // Refresh needs a readable file: a missing or damaged one returns false and is not replaced by
    // the defaults.
    if (!read.ok() || doc.documentElement().tagName() != u"Items") return false;
    // The elements are handles into `doc`, so the attributes set here are in what is saved and
    // printed below.
    for (const kp::xml::Element& item : doc.documentElement().childElements(QStringLiteral("Item"))) {
        const QString name = item.attributeOr(QStringLiteral("ID"), QString());
        const int32_t id = GetCommandIdByName(name);
        if (id < 0) continue; // an item of a command this table does not know keeps its texts
        item.setAttribute(QStringLiteral("Caption"), trayCaption(id));
        item.setAttribute(QStringLiteral("Icon"), pictures.pathOf(name));
    }
    // Saving comes before the text is handed out, so on a failed save `text` stays empty and the
    // caller gets no layout that differs from the file.
    if (!doc.saveFile(path).ok()) return false;
    text = doc.toString();
    return !text.isEmpty();
}

// The branch matters only for modules 9 and 16. Module 16 with branch 2 gives the zoom-out item;
// with branch 0 it gives an empty name, for which the status poll sends no item.
QString trayItemOfTool(uint32_t module, uint32_t branch) {
    switch (module) {
    case 1: return QStringLiteral("ID_ITEM_STROKE_SMOOTH");
    // Six modules share the brush item, so a change between them sends the tray nothing new.
    case 2: case 8: case 10: case 11: case 12: case 13: return QStringLiteral("ID_ITEM_STROKE_BRUSH");
    case 3: return QStringLiteral("ID_ITEM_STROKE_LASER");
    case 4: return QStringLiteral("ID_ITEM_STROKE_PAI");
    case 5: return QStringLiteral("ID_ITEM_STROKE_FLUORESCENT");
    case 6: return QStringLiteral("ID_ITEM_SELECT");
    case 7: return QStringLiteral("IDR_ERASE_TOOLS");
    case 9: return branch == 0 ? QStringLiteral("ID_ITEM_TEXT_KEYBOARD") : branch == 1 ? QStringLiteral("ID_TOOL_HANDWRITINGRECO") : QString();
    case 15: return QStringLiteral("ID_ITEM_GEOMETRY_FREEHAND");
    case 16:
        return branch == 1 ? QStringLiteral("ID_SLIDE_TRANSFORMER_ROVE") : branch == 2 ? QStringLiteral("ID_SLIDE_TRANSFORMER_ZOOMOUT")
               : branch == 3                                                          ? QStringLiteral("ID_SLIDE_TRANSFORMER_ZOOMIN")
                                                                                      : QString();
    case 24: return QStringLiteral("ID_ITEM_GEOMETRY_GESTURE");
    case 25: return QStringLiteral("ID_ITEM_STROKE_TEXTURE");
    case 30: return QStringLiteral("IDR_PAINT_TOOLS");
    default: return {};
    }
}

} // namespace kp::frame::tray
