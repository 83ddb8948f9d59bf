// The tools this plug-in carries, by the command that opens them.
#include "plugins/tools/shell/KpGizmarkManager.h"

namespace kp::gizmark {

QMap<QString, ToolMaker> carriedTools() {
    QMap<QString, ToolMaker> table;
    return table;
}

} // namespace kp::gizmark
