// The maths plug-in's command table: the 49 commands of its subject tool bar
// in tool-bar order, their command texts ("MathematicsPlugIn." and the name)
// and what running each one does.
#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace kp::numerion {

struct MathCommand {
    int32_t id;
    const char* name;
};

// What running a command does.
enum class MathCommandRun {
    ToolBar,            // the subject tool bar itself
    MathModule,         // switches the current pen to the maths pen (module 17), branch = id
    FormulaRecognition, // switches the current pen to formula recognition (module 26), branch 0
    Instrument,         // posted to the frame window as a window command
};

inline constexpr uint32_t kMathModuleId = 17;
inline constexpr uint32_t kFormulaRecognitionModuleId = 26;
inline constexpr int32_t kFormulaCommandId = 40121;

std::span<const MathCommand> mathCommands();
MathCommandRun commandRun(int32_t id);
// "MathematicsPlugIn." followed by the name.
QString commandText(const MathCommand& command);
// The row whose command text equals text exactly (letter case counts);
// null for any other text.
const MathCommand* findMathCommand(const QString& text);
// The subject tool list for the frame: every name in row order, the tool
// bar's own followed by "\", every other by ";".
QString subjectToolList();

} // namespace kp::numerion
