// The base of the education-mode managers and what they use of the rest of
// the effects plug-in: the application, the active slide and its items, and
// the run-time services (the presenting flag, the interaction player, target
// snapshots and the workspace movie) reached through IKpEduRuntime, which the
// event router implements.
#pragma once

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSlide.h"
#include "helpers/KpHelperString.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/com/KpUnknown.h"

#include <QList>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

// The run-time services a manager calls.
class IKpEduRuntime {
public:
    virtual ~IKpEduRuntime() = default;
    // The router's presenting flag.
    virtual bool IsPresenting() const = 0;
    // Starts the actions that run when the slide is entered; 0 when it ran
    // through, 1 when the slide is being left, another value on a failure.
    virtual int PlaySlideStart() = 0;
    // Plays what the activation (e.g. "click") of the item triggers.
    virtual void PlayItemTrigger(uint64_t netId, const QString& activeMode) = 0;
    // Renders the target items of the active slide into a PNG named by the
    // stamp; writes its path and the union box (x, y, width, height). 0 on
    // success, 1 when a target is missing or there is none.
    virtual int MakeTargetsSnapshot(QString& path, std::array<float, 4>& rect, const QList<uint64_t>& targetIds,
                                    uint64_t stamp) = 0;
    // Sends a call text to the workspace movie; its answer.
    virtual QString CallWorkspace(const QString& callText) = 0;
    // Plays one action of the active slide's records as a preview (indices
    // outside the records are ignored).
    virtual void PreviewAction(int32_t /*itemIndex*/, int32_t /*actionIndex*/) {}
    // Plays the actions chained after the finished one; true when one ran.
    virtual bool PlayAfter(uint64_t /*uuid*/) { return false; }
    // Hands a call text straight to the workspace host (made when missing),
    // for the request whose answer comes back as a callback.
    virtual void CallHost(const QString& callText) { CallWorkspace(callText); }
    // The canvas window's screen rectangle; empty when it is not known.
    virtual QRect CanvasScreenRect() const { return {}; }
};

// The items of one slide that a manager took off the canvas (counted
// references, in the order they were taken), and the slide's NetID.
struct KpHiddenItemGroup {
    QList<kp::ComPtr<IKpPrimitiveItem>> items;
    uint64_t slideNetId = 0;
};

namespace KpEduHelper {
// The call text for a movie function with one text argument (neither is
// escaped): the movie layer's routine, which the frame's movies use too.
inline QString FormatFlashInvokeXml(const QString& function, const QString& argument) {
    return kp::flash::FormatInvoke(function, argument);
}
// The active slide of the application's presentation; false without
// application, presentation or slide list (the slide may still be none).
bool GetActiveSlide(IKpApplication* application, kp::ComPtr<IKpSlide>& slide);
// Position of the first item of the active slide with the NetID, and the
// item; -1 and none when it is absent.
int32_t FindActiveSlideItem(IKpApplication* application, uint64_t netId, kp::ComPtr<IKpPrimitiveItem>& item);
// The slide tag value (a null string when absent or the slide has no tags).
QString GetSlideTag(IKpSlide* slide, const QString& key);
} // namespace KpEduHelper

class CKpEduManager {
public:
    CKpEduManager(IKpApplication* application, IKpEduRuntime* runtime)
        : m_application(application), m_runtime(runtime) {}
    virtual ~CKpEduManager() = default;

    virtual bool HandleEvent(const QString& name, const QString& param, int32_t flag);
    virtual bool OnItemClick(IKpPrimitiveItem* item, void* extra);

    // The first slide of the presentation with the NetID.
    bool FindSlide(uint64_t netId, kp::ComPtr<IKpSlide>& slide) const;
    // Stores the text as the active slide's interaction text; false without
    // an active slide.
    bool SetActiveSlideInteractive(const QString& text);

    IKpApplication* application() const { return m_application.get(); }
    IKpEduRuntime* runtime() const { return m_runtime; }

    // "OnDeleteItems": the items named in the list (decimal NetIDs joined by
    // ";") that the active slide's group holds are deleted as one undoable
    // step; false without an active slide or its group.
    bool OnDeleteItems(const QString& list);
    // Position of the first group of the slide, or -1.
    int32_t FindSlideEntry(uint64_t slideNetId) const;

    QList<KpHiddenItemGroup> m_hiddenGroups;

protected:
    kp::ComPtr<IKpApplication> m_application;
    IKpEduRuntime* m_runtime = nullptr;  // not owned; the router outlives its manager
};
