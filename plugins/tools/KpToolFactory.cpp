// The tools this plug-in carries, by the command that opens them.
#include "plugins/tools/capture/KpToolsCaptureImg.h"
#include "plugins/tools/instruments/KpToolsMathInstruments.h"
#include "plugins/tools/panels/KpToolsNote.h"
#include "plugins/tools/panels/KpToolsViewer.h"
#include "plugins/tools/shades/KpToolsShades.h"
#include "plugins/tools/shell/KpGizmarkManager.h"

namespace kp::gizmark {

namespace {
// The lambda captures nothing and creates nothing until a table entry is called, and each call
// then makes a new tool. A creation that fails gives an empty pointer, so a caller has to test the
// result. The cast goes through IKpTools first because that names one path to IUnknown, even where
// a tool class inherits it along several.
template <class T>
ToolMaker maker() {
    return [] {
        kp::ComPtr<T> tool = T::create();
        return tool ? kp::query<IKpTools>(static_cast<IUnknown*>(static_cast<IKpTools*>(tool.get()))) : kp::ComPtr<IKpTools>();
    };
}
} // namespace

// Builds a new map on each call. The curtain and viewer, for example, are reachable by command
// here but have no entry in the module's object map.
QMap<QString, ToolMaker> carriedTools() {
    QMap<QString, ToolMaker> table;
    table.insert(QStringLiteral("ID_TOOL_RULER"), maker<CKpToolsMathRuler>());
    table.insert(QStringLiteral("ID_TOOL_3060TRIANGLE"), maker<CKpToolsMath3060Triangle>());
    table.insert(QStringLiteral("ID_TOOL_4545TRIANGLE"), maker<CKpToolsMath4545Triangle>());
    table.insert(QStringLiteral("ID_TOOL_COMPASS"), maker<CKpToolsMathCompasses>());
    table.insert(QStringLiteral("ID_TOOL_PROTRACTOR"), maker<CKpToolsMathProtractor>());
    table.insert(QStringLiteral("ID_TOOL_SCREENCAPTURER"), maker<CKpToolsCaptureImg>());
    table.insert(QStringLiteral("ID_TOOL_CURTAIN"), maker<CKpToolsCurtain>());
    table.insert(QStringLiteral("ID_TOOL_SPOTLIGHT"), maker<CKpToolsSpotLight>());
    table.insert(QStringLiteral("ID_TOOL_WRAPSCREEN"), maker<CKpToolsWrapScreen>());
    table.insert(QStringLiteral("ID_TOOL_WRITINGPANEL"), maker<CKpToolsNote>());
    table.insert(QStringLiteral("ID_TOOL_VIEWER"), maker<CKpToolsViewer>());
    return table;
}

} // namespace kp::gizmark
