/*
 * Resolves a command id to a family by scanning a fixed range table, then supplies what hangs on
 * that family: a log name, whether a presentation is needed, and the registered handler. An id
 * goes through commandRangeOf to a row, and the row's family goes to
 * FrameCommandRegistry::handler; an unknown id ends at family None and an unregistered family at
 * an empty handler. The close-all routine sits apart, in one slot shared by the whole process.
 * passesWhileWriting repeats some of the table's ranges as plain numbers, so the two have to be
 * changed together.
 */
#include "frame/window/KpCommandDispatch.h"

#include <QHash>

namespace kp::frame {

namespace {
using F = CommandFamily;

// Order does not matter here, as commandFamilyName compares the family itself. A new family needs
// a row, or log lines show it by number.
struct FamilyName {
    CommandFamily family;
    const char* name;
};
const FamilyName kNames[] = {
    {F::None, "None"}, {F::CustomizeUI, "CustomizeUI"}, {F::UserManager, "UserManager"}, {F::PenSetup, "PenSetup"},
    {F::StretchToolBar, "StretchToolBar"}, {F::System, "System"}, {F::UIState, "UIState"}, {F::Pane, "Pane"},
    {F::FrameBar, "FrameBar"}, {F::SubjectToolBar, "SubjectToolBar"}, {F::Subject, "Subject"},
    {F::RecycleBin, "RecycleBin"}, {F::PasteTool, "PasteTool"}, {F::PasteClear, "PasteClear"},
    {F::TextKeyboard, "TextKeyboard"}, {F::ItemTool, "ItemTool"}, {F::ItemEdit, "ItemEdit"},
    {F::ItemDelete, "ItemDelete"}, {F::Tool, "Tool"}, {F::Image, "Image"}, {F::Audio, "Audio"}, {F::Video, "Video"},
    {F::Flash, "Flash"}, {F::Text, "Text"}, {F::Table, "Table"}, {F::Cloud, "Cloud"}, {F::Geometry2D, "Geometry2D"},
    {F::NoEffect, "NoEffect"}, {F::MathExpression, "MathExpression"}, {F::ChemExpression, "ChemExpression"},
    {F::PluginCommand, "PluginCommand"}, {F::Record, "Record"}, {F::DocProcess, "DocProcess"},
    {F::SlideNew, "SlideNew"}, {F::SlideBackground, "SlideBackground"}, {F::Slide, "Slide"},
    {F::SlideShow, "SlideShow"}, {F::ThumbnailMultiSelect, "ThumbnailMultiSelect"},
    {F::RenderProperty, "RenderProperty"}, {F::BrushPen, "BrushPen"}, {F::DefaultPen, "DefaultPen"},
    {F::LaserPen, "LaserPen"}, {F::HighlighterPen, "HighlighterPen"}, {F::TexturePen, "TexturePen"},
    {F::BambooPen, "BambooPen"}, {F::ShapeRecognizer, "ShapeRecognizer"}, {F::GestureTool, "GestureTool"},
    {F::PresetPen, "PresetPen"}, {F::UndoRedo, "UndoRedo"}, {F::File, "File"}, {F::MediaStream, "MediaStream"},
    {F::DeviceSetup, "DeviceSetup"}, {F::PenSwitch, "PenSwitch"}, {F::Voting, "Voting"},
    {F::Visualizer, "Visualizer"}, {F::Popup, "Popup"}, {F::Language, "Language"},
    {F::PluginButton, "PluginButton"}, {F::TrayMouseMode, "TrayMouseMode"}, {F::RecentFile, "RecentFile"},
    {F::ElectromagneticPenStyle, "ElectromagneticPenStyle"}, {F::ActionButton, "ActionButton"},
};
} // namespace

const std::vector<CommandRange>& standardCommandRanges() {
    // Row order matters where ranges overlap. 38437, 38441 and 38451 stand above the Pane row
    // 38428-38457, 36834 and 36835 above ItemEdit, 37148 above Text, 40122 above the mathematics
    // block and 40777 above the chemistry block. Moving such a single id below its block would
    // hand it to the block's family.
    static const std::vector<CommandRange> rows = {
        {38441, 38441, F::CustomizeUI, nullptr},
        {38437, 38437, F::UserManager, nullptr},
        {38451, 38451, F::PenSetup, nullptr},
        {35542, 35542, F::StretchToolBar, nullptr},
        {35302, 35331, F::System, nullptr},
        {35332, 35351, F::UIState, nullptr},
        {38428, 38457, F::Pane, nullptr},
        {35524, 35541, F::FrameBar, nullptr},
        {13051, 13100, F::SubjectToolBar, nullptr},
        {12206, 12250, F::Subject, nullptr},
        {35543, 35543, F::RecycleBin, nullptr},
        {36834, 36834, F::PasteTool, nullptr},
        {36835, 36835, F::PasteClear, nullptr},
        {37148, 37148, F::TextKeyboard, nullptr},
        {37370, 37470, F::ItemTool, nullptr},
        {36803, 36903, F::ItemEdit, nullptr},
        {36925, 36945, F::ItemDelete, nullptr},
        {37926, 38426, F::Tool, nullptr},
        {37198, 37228, F::Image, nullptr},
        {42571, 42591, F::Audio, nullptr},
        {42592, 42612, F::Video, nullptr},
        {42660, 42680, F::Flash, nullptr},
        {37147, 37197, F::Text, nullptr},
        {42702, 42742, F::Table, nullptr},
        {43168, 43198, F::Cloud, nullptr},
        {38729, 38928, F::Geometry2D, nullptr},
        {38929, 39128, F::NoEffect, nullptr},
        {39129, 39228, F::NoEffect, nullptr},
        {40122, 40122, F::MathExpression, nullptr},
        {40777, 40777, F::ChemExpression, nullptr},
        {39720, 40220, F::PluginCommand, "MathematicsPlugIn."},
        // The maths tools numbered apart (the tetrahedron and the many-sided solids among them).
        {33909, 33924, F::PluginCommand, "MathematicsPlugIn."},
        {40221, 40721, F::PluginCommand, "PhysicsPlugIn."},
        {40722, 41222, F::PluginCommand, "ChemistryPlugIn."},
        {41223, 41723, F::PluginCommand, "LiteraturePlugIn."},
        {41724, 42224, F::PluginCommand, "CommonPlugIn."},
        {42225, 42325, F::PluginCommand, "VectorPlugIn."},
        {42326, 42426, F::PluginCommand, "ShapePlugIn."},
        {42427, 42527, F::PluginCommand, "MusicPlugIn."},
        {37724, 37824, F::Record, nullptr},
        {38618, 38647, F::DocProcess, nullptr},
        {36303, 36352, F::SlideNew, nullptr},
        {36353, 36502, F::SlideBackground, nullptr},
        {36503, 36622, F::Slide, nullptr},
        {36623, 36632, F::SlideShow, nullptr},
        {38461, 38461, F::ThumbnailMultiSelect, nullptr},
        {37492, 37692, F::RenderProperty, nullptr},
        {36947, 37006, F::NoEffect, nullptr},
        {37007, 37026, F::BrushPen, nullptr},
        {37027, 37046, F::DefaultPen, nullptr},
        {37047, 37066, F::LaserPen, nullptr},
        {37067, 37086, F::HighlighterPen, nullptr},
        {37087, 37106, F::TexturePen, nullptr},
        {37108, 37108, F::BambooPen, nullptr},
        {37109, 37109, F::ShapeRecognizer, nullptr},
        {37110, 37110, F::GestureTool, nullptr},
        {37117, 37126, F::PresetPen, nullptr},
        {35516, 35518, F::UndoRedo, nullptr},
        {35352, 35401, F::File, nullptr},
        {37693, 37723, F::MediaStream, nullptr},
        {35522, 35522, F::DeviceSetup, nullptr},
        {35549, 35549, F::PenSwitch, nullptr},
        {42743, 43043, F::Voting, nullptr},
        {43044, 43074, F::Visualizer, nullptr},
        {12001, 13000, F::Popup, nullptr},
        {43501, 43801, F::Language, nullptr},
        {43802, 57373, F::PluginButton, nullptr},
        {43137, 43167, F::TrayMouseMode, nullptr},
        {35602, 35613, F::RecentFile, nullptr},
        {38695, 38697, F::ElectromagneticPenStyle, nullptr},
        {37480, 37480, F::ActionButton, nullptr},
    };
    return rows;
}

const CommandRange& commandRangeOf(int32_t id) {
    // The answer for an id that no row holds. Its range is empty (0 to -1), and being static it
    // can be returned by reference like a table row.
    static const CommandRange none{0, -1, F::None, nullptr};
    // Both ends belong to a row. 38441 matches the first row and gives CustomizeUI, 38442 passes
    // the single ids and stops at Pane, and 35519 matches nothing.
    for (const CommandRange& row : standardCommandRanges())
        if (id >= row.first && id <= row.last) return row;
    return none;
}

QString commandFamilyName(CommandFamily family) {
    for (const FamilyName& n : kNames)
        if (n.family == family) return QString::fromLatin1(n.name);
    return QStringLiteral("Family%1").arg(int(family));
}

// BambooPen, ShapeRecognizer and GestureTool fall to the default although their ids lie among the
// pen blocks. A newly added family also answers false until it is listed.
bool familyNeedsPresentation(CommandFamily family) {
    switch (family) {
    case F::BrushPen: case F::DefaultPen: case F::LaserPen: case F::HighlighterPen: case F::TexturePen:
    case F::PresetPen: case F::Voting: case F::ElectromagneticPenStyle: case F::ActionButton: return true;
    default: return false;
    }
}

// Registering a family again replaces its earlier handler. An empty std::function is removed
// instead of stored, so a handler found in the hash is callable.
void FrameCommandRegistry::set(CommandFamily family, FrameCommandHandler handler) {
    if (handler) m_handlers.insert(int(family), std::move(handler));
    else m_handlers.remove(int(family));
}

// Test the result before calling it, since an empty std::function throws when called. The
// reference points into the hash, so a later set() can invalidate it.
const FrameCommandHandler& FrameCommandRegistry::handler(CommandFamily family) const {
    static const FrameCommandHandler none;
    const auto it = m_handlers.constFind(int(family));
    return it == m_handlers.cend() ? none : it.value();
}

namespace {
CloseAllDocumentsHandler& closeAllSlot() {
    // Built on first use, so it does not depend on the initialisation order of other statics. It
    // stays empty until setCloseAllDocumentsHandler is called.
    static CloseAllDocumentsHandler handler;
    return handler;
}
} // namespace

void setCloseAllDocumentsHandler(CloseAllDocumentsHandler handler) { closeAllSlot() = std::move(handler); }
const CloseAllDocumentsHandler& closeAllDocumentsHandler() { return closeAllSlot(); }

bool passesWhileWriting(int32_t id) {
    // The first range spans the plug-in rows from mathematics to music, including 40122 and 40777
    // inside them. The pen ranges leave a gap for the laser pen: 37046 passes, 37047 to 37066 do
    // not, and 37067 passes again. 36926 and 36929 are single ids of ItemDelete, 37371 of
    // ItemTool.
    return (id >= 39720 && id <= 42527) || (id >= 33909 && id <= 33924) || (id >= 37007 && id <= 37046) || (id >= 37067 && id <= 37106) ||
           id == 37108 || id == 37109 || id == 36926 || id == 36929 || id == 37371;
}

} // namespace kp::frame
