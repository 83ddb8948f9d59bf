/*
 * Translates command ids into the texts plug-ins act on and sends them through the host. A block
 * table supplies the prefix and the command-name lookup the rest; the text functions only build
 * strings, so they can be called without sending anything. The two Route functions do the sending,
 * and their result separates an id that was recognised but sent nothing from one that was not
 * routed at all.
 */
#include "frame/commands/PluginRouting.h"

#include "frame/KpCommandNames.h"
#include "frame/commands/FrameCommandHost.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(routingLog, "kp.frame.routing")

namespace kp::frame {

namespace {

struct SubjectBlock {
    int32_t first, last;
    const char* prefix;
};

// Both ends are inclusive and no blocks overlap, so the order of the rows does not matter.
// Mathematics has two blocks. isMathematics and isVectorOrShape repeat some of these limits and
// must be changed together with the table.
constexpr SubjectBlock kBlocks[] = {
    {39720, 40220, "MathematicsPlugIn."}, {33909, 33924, "MathematicsPlugIn."}, {40221, 40721, "PhysicsPlugIn."},
    {40722, 41222, "ChemistryPlugIn."},   {41223, 41723, "LiteraturePlugIn."},
    {41724, 42224, "CommonPlugIn."},      {42225, 42325, "VectorPlugIn."},
    {42326, 42426, "ShapePlugIn."},       {42427, 42527, "MusicPlugIn."},
};

constexpr int32_t kMusicHandwriting = 42428;
constexpr int32_t kFirstCloud = 43169;
// The block begins one id before the first cloud command, so 43168 is recognised as a cloud id but
// sends nothing.
constexpr int32_t kCloudBlockFirst = 43168;
constexpr int32_t kCloudBlockLast = 43198;
constexpr int32_t kBucketFill = 37644;
constexpr int32_t kBucketFillSetting = 37645;

bool isVectorOrShape(int32_t id) { return id >= 42225 && id <= 42426; }
bool isMathematics(int32_t id) { return (id >= 39720 && id <= 40220) || (id >= 33909 && id <= 33924); }

} // namespace

QString subjectPrefixOfId(int32_t id) {
    for (const SubjectBlock& b : kBlocks)
        if (id >= b.first && id <= b.last) return QString::fromLatin1(b.prefix);
    return {};
}

// 42428 still answers "MusicPlugIn" here, although subjectCommandText gives no text for it.
QString pluginNameOfCommand(int32_t id) {
    if (id >= kCloudBlockFirst && id <= kCloudBlockLast) return QStringLiteral("cloudPlugin");
    QString prefix = subjectPrefixOfId(id);
    if (!prefix.isEmpty()) prefix.chop(1); // the full stop
    return prefix;
}

QString renamedMathematicsCommand(const QString& name) {
    static const std::pair<const char16_t*, const char16_t*> renames[] = {
        {u"ID_MATH_2D_ARC", u"ID_MATH_2D_ARC_SECTOR"},
        {u"ID_MATH_2D_EQUILATERAL_TRIANGLE", u"ID_MATH_2D_NormalTrilateral"},
        {u"ID_MATH_2D_REGULAR_PENTAGON", u"ID_MATH_2D_NormalPentagon"},
        {u"ID_MATH_2D_REGULAR_HEXAGON", u"ID_MATH_2D_NormalHexagon"},
    };
    // Compares whole names with case, so a name that merely starts like an entry passes through
    // unchanged.
    for (const auto& [from, to] : renames)
        if (name == QStringView(from)) return QString::fromUtf16(to);
    return name;
}

QString subjectCommandText(int32_t id) {
    const QString prefix = subjectPrefixOfId(id);
    if (prefix.isEmpty() || id == kMusicHandwriting) return {};
    const QString name = GetCommandNameById(id);
    if (name.isEmpty()) return {};
    // Only mathematics ids are renamed: ID_MATH_2D_ARC goes out as
    // "MathematicsPlugIn.ID_MATH_2D_ARC_SECTOR".
    return prefix + (isMathematics(id) ? renamedMathematicsCommand(name) : name);
}

QString cloudCommandText(int32_t id) {
    static const char* texts[] = {"cloudPlugin.cloudHome", "cloudPlugin.cloudUp", "cloudPlugin.cloudDown",
                                  "cloudPlugin.cloudLogin", "cloudPlugin.cloudLogout"};
    // For example, 43171 has index 2 and gives "cloudPlugin.cloudDown".
    const int32_t index = id - kFirstCloud;
    return QString::fromLatin1(index >= 1 && index <= 4 ? texts[index] : texts[0]);
}

QString paintBucketCommandText(int32_t id, bool aid) {
    if (id == kBucketFill)
        return aid ? QStringLiteral("PlugInPaintBucket.UIBtnSetParamAid") : QStringLiteral("PlugInPaintBucket.UIBtnSetParam");
    if (id == kBucketFillSetting)
        return aid ? QStringLiteral("PlugInPaintBucket.UIBtnSetParam.SETTINGAID")
                   : QStringLiteral("PlugInPaintBucket.UIBtnSetParam.SETTING");
    return {};
}

RouteResult RoutePluginCommand(int32_t id, FrameCommandHost& host) {
    // Handled first because cloud ids have no subject prefix and would otherwise leave as
    // NotRouted.
    if (id >= kCloudBlockFirst && id <= kCloudBlockLast) {
        if (id < kFirstCloud || id > kFirstCloud + 4) return RouteResult::Nothing;
        host.firePluginNotify(pluginExecute, cloudCommandText(id));
        return RouteResult::Sent;
    }
    // Must come before the text is built: subjectCommandText is empty both for these ids and for a
    // nameless one, and only the nameless one counts as recognised.
    if (subjectPrefixOfId(id).isEmpty() || id == kMusicHandwriting) return RouteResult::NotRouted;
    const QString text = subjectCommandText(id);
    if (text.isEmpty()) {
        qCDebug(routingLog) << "plug-in command" << id << "has no name: nothing sent";
        if (isVectorOrShape(id) && host.refreshPenState()) return RouteResult::PenStateRefreshed;
        return RouteResult::Nothing;
    }
    host.firePluginNotify(pluginExecute, text);
    return RouteResult::Sent;
}

RouteResult RoutePaintBucketCommand(int32_t id, FrameCommandHost& host) {
    const bool aid = host.aidTargetFlag();
    const QString text = paintBucketCommandText(id, aid);
    if (text.isEmpty()) return RouteResult::NotRouted;
    host.firePluginNotify(pluginExecute, text);
    // Lowered after the send, so the request covers one command. An id with no text returns
    // earlier and leaves the flag raised.
    if (aid) host.setAidTargetFlag(false);
    return RouteResult::Sent;
}

} // namespace kp::frame
