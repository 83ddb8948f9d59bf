// The interaction player: carries out the active slide's interactions while
// a lesson is shown. A click on a trigger item starts its first pending click
// action, the slide's "enter" actions start when its interactions are
// loaded, and a chain goes on with the actions that run together with an
// action ("simultaneity") or after it ("after"; after an item effect only
// once the workspace reports the effect's end).
//
// The player keeps nothing between calls: the manager makes one per request.
// All progress is in the store (each action's executeState, the hidden
// items). Item effects are drawn by the workspace movie: the player pictures
// the items, takes them off the canvas and sends the effect command.
//
// What an interaction of a lesson may open is limited: web addresses only
// over http or https, files only when they are existing regular files inside
// the lesson's extraction folder (or the file the lesson keeps under the
// action's key), never programs, scripts or desktop entries; frame commands
// only from the table of navigation, pen, eraser and on-screen tool
// commands. Anything else is refused, logged and shown briefly.
#pragma once

#include "plugins/effects/education/KpInteractiveStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>

struct IKpApplication;
class IKpEduRuntime;

class CKpInteractiveActions {
public:
    // Both may be null; the operations then find nothing to act on.
    CKpInteractiveActions(IKpApplication* application, IKpEduRuntime* runtime);

    // Results: 0 success, 1 nothing to do, E_FAIL failure.
    // A click (mode "click") on the item with the NetID.
    int TriggerItem(uint64_t netId, const QString& mode);
    // The slide's pending "enter" actions with what runs along with them.
    int StartEnterTargets();
    // The workspace reported the end of the effect of the action.
    int ContinueAfterEffect(uint64_t key);
    // Runs the pending action with the key and marks it as run.
    int RunTarget(uint64_t key);
    // Runs action j of record i for the effect list, without marking it.
    int PreviewTarget(qsizetype i, qsizetype j);
    // The item effect of the action, sent to the workspace movie.
    int ShowItemEffect(KpInteractiveAction& action);
    // show: puts the first hidden item with the NetID back; else takes the
    // item off the slide.
    int ShowItem(uint64_t netId, bool show);
    // Puts back every hidden item whose NetID is listed.
    int ShowItems(const QList<uint64_t>& ids);
    // The record and action that the activation of the item starts.
    int FindTrigger(uint64_t netId, const QString& mode, KpStorePosition& at) const;
    // Keys of the record's pending "enter" actions, in order.
    static QList<uint64_t> CollectEnterTargets(const KpInteractiveItem& record);
    // Opens a web address (http and https only).
    int OpenWithShell(const QString& text);
    // Opens the file of an "ACTION_OPENFILE" action (see above).
    int OpenFile(const KpInteractiveAction& action);
    int GotoSlide(uint64_t slideNetId);
    int RunFrameCommand(const QString& name);

    // The same operations under the names the managers use.
    void PlayItemTrigger(uint64_t netId, const QString& mode) { TriggerItem(netId, mode); }
    int PlaySlideStart() { return StartEnterTargets(); }
    bool PlayAfter(uint64_t key) { return ContinueAfterEffect(key) == 0; }
    void PreviewAction(qsizetype i, qsizetype j) { PreviewTarget(i, j); }
    int ShowActionTargets(const KpInteractiveAction& action) { return ShowItems(action.targetIds); }

    // The effect command for the workspace (the argument of "onInteractive").
    static QString ItemEffectCommand(const KpInteractiveAction& action, const QString& pageId, float x, float y);

    // The frame commands an interaction may run.
    static const QStringList& AllowedFrameCommands();
    // True for a file an interaction must never open: a program (any
    // execute bit), a script, a desktop entry or a library.
    static bool IsRunnableFile(const QString& path);
    // True when the file lies inside the folder (both resolved, links too).
    static bool IsInsideFolder(const QString& path, const QString& folder);

    // What opens an accepted address or file (the desktop's handler; tests
    // record instead), and what shows a refusal briefly (a tip at the
    // pointer).
    static std::function<bool(const QUrl&)>& UrlOpener();
    static std::function<void(const QString&)>& RefusalNotice();

private:
    int runAt(const KpStorePosition& at, bool mark);
    int runAction(KpInteractiveAction& action, bool preview);
    void refuse(const QString& message, const QString& what);
    QString extractionFolder() const;

    IKpApplication* m_application;
    IKpEduRuntime* m_runtime;
};

// The name the managers know the player by.
using KpInteractionPlayer = CKpInteractiveActions;
