/*
 * Maps between command ids, command names, kind bits and module ids of pens by linear search of
 * one constant table. Names are not in the table: they are turned into command ids, and back, by
 * the frame's command name table.
 */
#include "frame/young/dialogs/PenKinds.h"

#include "frame/KpCommandNames.h"

#include <QStringList>

namespace kp::young {

namespace {
// Module ids do not follow from kind bits (the highlighter has bit 4 but module 5), so convert
// only by lookup. Each column's values are distinct and not 0, which leaves 0 free to mean no
// kind.
constexpr PenKind kKinds[] = {
    {37028, 1, 1, u"Smooth pen"},      // ID_ITEM_STROKE_SMOOTH
    {37008, 2, 2, u"Brush"},           // ID_ITEM_STROKE_BRUSH
    {37068, 4, 5, u"Highlight Pen"},   // ID_ITEM_STROKE_FLUORESCENT
    {37048, 8, 3, u"Laser pen"},       // ID_ITEM_STROKE_LASER
    {37088, 16, 25, u"Texture pen"},   // ID_ITEM_STROKE_TEXTURE
};

// A name that the command table knows but that belongs to no pen still gives null, through
// PenKindOfCommand().
const PenKind* kindOfName(const QString& name) {
    int32_t id = 0;
    if (name.isEmpty() || !kp::frame::GetCommandNameTable().GetValue(name, &id)) return nullptr;
    return PenKindOfCommand(id);
}
} // namespace

std::span<const PenKind> PenKindTable() {
    return kKinds;
}

const PenKind* PenKindOfCommand(int32_t commandId) {
    for (const PenKind& k : kKinds)
        if (k.commandId == commandId) return &k;
    return nullptr;
}

uint32_t PenKindFromModuleId(uint32_t moduleId) {
    for (const PenKind& k : kKinds)
        if (k.moduleId == moduleId) return k.kindBit;
    return 0;
}

QString PenCommandNameFromKind(uint32_t kindBit) {
    for (const PenKind& k : kKinds)
        if (k.kindBit == kindBit) return PenCommandNameFromId(k.commandId);
    return QString();
}

QString PenCommandNameFromId(int32_t commandId) {
    QString name;
    if (!kp::frame::GetCommandNameTable().GetKey(commandId, &name)) return QString();
    return name;
}

uint32_t PenKindFromTypeName(const QString& name) {
    const PenKind* k = kindOfName(name);
    return k ? k->kindBit : 0;
}

uint32_t PenModuleIdFromTypeName(const QString& name) {
    const PenKind* k = kindOfName(name);
    return k ? k->moduleId : 0;
}

QString PenKindCaption(int32_t commandId) {
    // The button text is the second line: "Tip\nBrush" gives "Brush". A missing or blank second
    // line falls back to the row.
    const QStringList parts = kp::frame::GetCommandNameTable().commandString(commandId).split(u'\n');
    if (parts.size() > 1 && !parts[1].trimmed().isEmpty()) return parts[1].trimmed();
    const PenKind* k = PenKindOfCommand(commandId);
    return k ? QString::fromUtf16(k->caption) : QString();
}

} // namespace kp::young
