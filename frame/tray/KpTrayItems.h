// The tool tray's items file, Tray.xml in the configuration folder: root
// "Items" with the "StateGroup" list of the tool commands, one "Item" per
// tray item in tray order (Group, Default, Index, ID, Caption, Icon). The
// frame writes the default file, refreshes captions and pictures in the
// current language, and stores the layout the tray hands back. Every text
// goes through the XML layer, so captions with "&", "<" or quotes stay whole.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace kp::frame::tray {

// Where the item pictures are: "<interface folder><icon set>/32_32/<name>.png".
struct TrayPictures {
    QString interfaceFolder; // ends with a separator
    QString iconSet = QStringLiteral("Neutrality");
    QString pathOf(const QString& name) const;
};

// The tool commands of "StateGroup", in order (names the command table knows).
QStringList defaultStateGroup();
// One default item: the group, the command name and the place in the group (-2: none).
struct TrayItem {
    QString group, id;
    int index = -2;
};
// The default items by group (Common, Slide, Tool, Subject, Desktop), those
// the command table knows; the product modes 12 to 15 have four subjects.
QList<TrayItem> defaultTrayItems(int productMode);
// The caption of a command in the current language: the third part of its
// string, else the second, else the whole string.
QString trayCaption(int32_t id);
// One item line; empty for a name the command table does not know. An index
// above 9 is written as -2.
QString FormatTrayItem(const QString& name, const QString& group, int index, const TrayPictures& pictures);
// The Desktop group's last item: index 9, the caption a plug-in's proxy gives
// (empty without one), the picture of the icon name (the command name when empty).
QString FormatTrayProxyItem(const QString& name, const QString& group, const QString& iconName, const QString& caption,
                            const TrayPictures& pictures);
// The whole default file.
QString defaultTrayXml(int productMode, const TrayPictures& pictures);
// Write mode (text not empty): the text is parsed (root "Items") and saved;
// false and the file untouched when it does not parse. Refresh mode (empty
// text): the file is read, every known item takes its caption and picture
// again (unknown ones stay as they are), it is saved and its text handed back.
bool UpdateTrayItemsFile(const QString& path, QString& text, const TrayPictures& pictures);
// The tray item of the active pen tool (module, branch); empty for none.
QString trayItemOfTool(uint32_t module, uint32_t branch);

} // namespace kp::frame::tray
