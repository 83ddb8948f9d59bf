/*
 * Answers every question about the tool bar's commands from one constant table: the row order, the
 * command texts, the row behind a text and the way a command id is run. A text is made by putting
 * the prefix before a row's name, and the lookup reverses this by checking the prefix, cutting it
 * off and comparing the rest with each name. Nothing here changes at run time, so there is no call
 * order to keep and returned rows stay valid for the life of the program.
 */
#include "plugins/mathematics/shell/KpMathCommands.h"

namespace kp::numerion {

namespace {
// Row order is visible outside, since subjectToolList writes the names in this order.
constexpr MathCommand kCommands[] = {
    {13052, "IDR_SUBJECT_MATH_TOOLBAR"},
    {39721, "ID_MATH_2D_DOT"},
    {39722, "ID_MATH_2D_SEGMENT"},
    {33911, "ID_MATH_2D_SEGMENT_WITH1ARROW"},
    {33912, "ID_MATH_2D_SEGMENT_WITH2ARROW"},
    {39723, "ID_MATH_2D_GEO_SEGMENT"},
    {39724, "ID_MATH_2D_ANGLE"},
    {39727, "ID_MATH_2D_ARC_SECTOR"},
    {39728, "ID_MATH_2D_CIRCLE"},
    {39729, "ID_MATH_2D_ELLIPSE"},
    {39730, "ID_MATH_2D_TRIANGLE"},
    {39731, "ID_MATH_2D_GEO_TRIANGLE"},
    {39732, "ID_MATH_2D_RECTANGLE"},
    {39733, "ID_MATH_2D_QUADRANGLE"},
    {39734, "ID_MATH_2D_PARALLELOGRAM"},
    {33909, "ID_MATH_2D_RHOMBUS"},
    {33910, "ID_MATH_2D_TRAPEZOID"},
    {39735, "ID_MATH_2D_PENTAGON"},
    {33913, "ID_MATH_2D_NormalTrilateral"},
    {33914, "ID_MATH_2D_NormalQuadrilateral"},
    {33915, "ID_MATH_2D_NormalPentagon"},
    {33916, "ID_MATH_2D_NormalHexagon"},
    {33917, "ID_MATH_2D_NormalHeptagon"},
    {33918, "ID_MATH_2D_NormalOctagon"},
    {39921, "ID_MATH_3D_SPHERE"},
    {39922, "ID_MATH_3D_HALF_SPHERE"},
    {39923, "ID_MATH_3D_CONE"},
    {39924, "ID_MATH_3D_PYRAMID"},
    {39925, "ID_MATH_3D_COLUMN"},
    {39926, "ID_MATH_3D_FRUSTUMOFCONE"},
    {39927, "ID_MATH_3D_PRISM"},
    {39928, "ID_MATH_3D_FRUSTUMOFPRISM"},
    {39929, "ID_MATH_3D_INTERSECTANTPLANE"},
    {33924, "ID_MATH_3D_MultiSurface_PYRAMID"},
    {33922, "ID_MATH_3D_MultiSurface_FrustumofPrism"},
    {33923, "ID_MATH_3D_MultiSurface_Prism"},
    {39930, "ID_MATH_3D_CUBE"},
    {33920, "ID_MATH_2D_PLANE"},
    {33921, "ID_MATH_3D_TETRAHEDRAL"},
    {40121, "ID_MATH_TOOL_EXPRESSIONS"},
    {40123, "ID_MATH_TOOL_COORDINATE_FUNCT"},
    {40124, "ID_MATH_TOOL_COORDINATE_POLAR"},
    {40125, "ID_MATH_TOOL_COORDINATE_PARAM"},
    {40122, "ID_MATH_TOOL_EXPRESSIONS_FREEHAND"},
    {37937, "ID_TOOL_PROTRACTOR"},
    {37938, "ID_TOOL_COMPASS"},
    {37939, "ID_TOOL_RULER"},
    {37941, "ID_TOOL_3060TRIANGLE"},
    {37942, "ID_TOOL_4545TRIANGLE"},
};
// A row added or removed has to change this count too, or the build stops.
static_assert(std::size(kCommands) == 49);

// The dot belongs to the prefix, so what follows it is the bare name.
constexpr QLatin1StringView kPrefix("MathematicsPlugIn.");
} // namespace

std::span<const MathCommand> mathCommands() { return kCommands; }

// Ids outside the table also come back as MathModule, so look the command up first.
MathCommandRun commandRun(int32_t id) {
    switch (id) {
    case 13052: return MathCommandRun::ToolBar;
    case 40122: return MathCommandRun::FormulaRecognition;
    case 37937:
    case 37938:
    case 37939:
    case 37941:
    case 37942: return MathCommandRun::Instrument;
    default: return MathCommandRun::MathModule;
    }
}

QString commandText(const MathCommand& command) { return kPrefix + QLatin1StringView(command.name); }

const MathCommand* findMathCommand(const QString& text) {
    if (!text.startsWith(kPrefix)) return nullptr;
    const QStringView name = QStringView(text).mid(kPrefix.size());
    for (const MathCommand& c : kCommands)
        if (name == QLatin1StringView(c.name)) return &c;
    return nullptr;
}

QString subjectToolList() {
    QString list;
    for (const MathCommand& c : kCommands) {
        list += QLatin1StringView(c.name);
        // The result reads "IDR_SUBJECT_MATH_TOOLBAR\ID_MATH_2D_DOT;ID_MATH_2D_SEGMENT;" and so
        // on, with a ";" after the last name as well.
        list += c.id == 13052 ? u'\\' : u';';
    }
    return list;
}

} // namespace kp::numerion
