// Commands of the frame's own bars that belong to plug-ins: the subject tools
// (mathematics, physics, chemistry, literature, common, vector, shape and
// music blocks), the cloud commands and the paint bucket. Each is turned into
// a plug-in command text, a plug-in prefix followed by the command name, and
// broadcast to every plug-in with PluginNotify(pluginExecute, text).
#pragma once

#include "interfaces/IKpMainFrame.h"  // PluginNotifyCode: pluginUpdateUI 0, pluginExecute 1

#include <QString>

#include <cstdint>

namespace kp::frame {

class FrameCommandHost;

// The prefix of the subject block holding an id ("MathematicsPlugIn.", ...),
// empty outside the blocks 39720..42527.
QString subjectPrefixOfId(int32_t id);
// The name of the plug-in a subject or cloud command goes to
// ("MathematicsPlugIn", "cloudPlugin"); empty for other ids.
QString pluginNameOfCommand(int32_t id);
// The name a mathematics command is sent under (four renames; any other
// name unchanged).
QString renamedMathematicsCommand(const QString& name);
// The text a subject command sends: prefix and (renamed) name; empty when the
// id has no name, lies outside the blocks or is the numbered-musical-notation
// handwriting command (42428), which goes to the tool commands instead.
QString subjectCommandText(int32_t id);
// The text of a cloud command 43169..43173; an index outside 1..4 gives the
// home page text.
QString cloudCommandText(int32_t id);
// The text of a paint-bucket command 37644/37645 by the aid-target flag;
// empty for any other id.
QString paintBucketCommandText(int32_t id, bool aidTarget);

// What a routed command did.
enum class RouteResult { Sent, Nothing, PenStateRefreshed, NotRouted };

// Routes a command of the subject blocks (39720..42527) or the cloud block
// (43168..43198; only 43169..43173 send anything). NotRouted for other ids
// and for 42428.
RouteResult RoutePluginCommand(int32_t id, FrameCommandHost& host);
// The paint-bucket commands: sends the text chosen by the aid-target flag
// and, when the flag was raised, lowers it.
RouteResult RoutePaintBucketCommand(int32_t id, FrameCommandHost& host);

} // namespace kp::frame
