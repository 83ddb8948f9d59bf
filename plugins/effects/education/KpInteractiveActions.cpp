/*
 * Plays the interactions of the active slide out of the shared interactive store. TriggerItem,
 * StartEnterTargets and ContinueAfterEffect each choose a starting action and walk on through the
 * same record; runAt marks each action executed and runAction does the work its type asks for. A
 * walk stops where an "after" action follows an animation, and ContinueAfterEffect takes it up
 * again from the uuid of the ended effect. Items taken off the slide are held in the store's
 * hiddenItems, from which ShowItem and ShowItems put them back. Addresses, files and commands
 * named by a lesson are checked before they reach the desktop or the main frame.
 */
#include "plugins/effects/education/KpInteractiveActions.h"

#include "helpers/KpHelperString.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTags.h"
#include "plugins/effects/education/KpEduManager.h"
#include "plugins/effects/education/KpWorkspaceMessages.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QToolTip>

Q_LOGGING_CATEGORY(lcPlayer, "kp.effects.player")

namespace msg = KpWorkspaceMessages;

namespace {

// Matches the word anywhere in the type, so each type containing it is played through
// ShowItemEffect and holds back an "after" action that follows it.
bool isAnimation(const KpInteractiveAction& a) { return a.interactiveType.contains(QLatin1StringView("ANIMATION")); }
bool isGoto(const KpInteractiveAction& a) { return a.interactiveType == QLatin1StringView("ACTION_GOTOSLIDE"); }
// Compares with regard to case, unlike the mode test in FindTrigger.
bool modeIs(const KpInteractiveAction& a, const char* mode) { return a.activeMode == QLatin1StringView(mode); }

kp::ComPtr<IKpPresentation> presentationOf(IKpApplication* application) {
    kp::ComPtr<IKpPresentation> presentation;
    if (application) application->get_Presentation(presentation.put());
    return presentation;
}

// A null item gives 0, so the search loops need no null test of their own.
uint64_t netIdOf(IKpPrimitiveItem* item) {
    uint64_t id = 0;
    if (item) item->get_NetID(&id);
    return id;
}

// Effects draw a soft edge beyond the item's box.
constexpr float kEffectBorder = 20.0f;

} // namespace

CKpInteractiveActions::CKpInteractiveActions(IKpApplication* application, IKpEduRuntime* runtime)
    : m_application(application), m_runtime(runtime) {}

// --- lookups ---------------------------------------------------------------------

int CKpInteractiveActions::FindTrigger(uint64_t netId, const QString& mode, KpStorePosition& at) const {
    // The same item may trigger several records. A record whose actions in this mode have all run
    // is passed over, so the next click on the item can reach a later record. Returns 0 with the
    // position in `at`, or 1 with `at` untouched.
    const QList<KpInteractiveItem>& records = GetInteractiveStore().records;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!records[i].triggerIds.contains(netId)) continue;
        const QList<KpInteractiveAction>& actions = records[i].actions;
        for (qsizetype j = 0; j < actions.size(); ++j)
            if (!actions[j].executeState && actions[j].activeMode.compare(mode, Qt::CaseInsensitive) == 0) {
                at = {i, j};
                return 0;
            }
    }
    return 1;
}

// Returns uuids and not positions, because the actions run later and one of them may already have
// been executed by then. StartEnterTargets looks each uuid up again just before running it.
QList<uint64_t> CKpInteractiveActions::CollectEnterTargets(const KpInteractiveItem& record) {
    QList<uint64_t> keys;
    for (const KpInteractiveAction& a : record.actions)
        if (!a.executeState && modeIs(a, "enter")) keys.append(a.uuid);
    return keys;
}

// --- chains -----------------------------------------------------------------------

int CKpInteractiveActions::TriggerItem(uint64_t netId, const QString& mode) {
    // Runs the first pending action for the item and mode, then goes on down the record. Example
    // with click A, simultaneity B, after C: A and B run at once, and C too unless B is an
    // animation; in that case the walk ends and C waits for the end of B. An empty store gives
    // E_FAIL, an item without a pending action 1, and a finished or waiting chain 0.
    CKpInteractiveStore& store = GetInteractiveStore();
    if (store.records.isEmpty()) return E_FAIL;
    KpStorePosition at;
    if (FindTrigger(netId, mode, at) != 0) return 1;
    for (;;) {
        // Read before the action runs, since a slide change can replace the records that `at`
        // points into.
        const bool leaves = isGoto(*store.ActionAt(at));
        // FAILED is true only for negative codes. A result of 1, such as an effect that could not
        // be shown, does not end the chain; E_FAIL, which runAction gives for an unknown type,
        // does.
        if (FAILED(runAt(at, true))) return E_FAIL;
        if (leaves) return 0;  // the slide and its records are gone
        // Looked up afresh after the run instead of keeping a pointer across it, because the
        // action may have changed the store.
        const KpInteractiveAction* done = store.ActionAt(at);
        KpStorePosition next{at.item, at.action + 1};
        const KpInteractiveAction* n = store.ActionAt(next);
        // An action that has already run ends the walk here, even when pending ones stand behind
        // it.
        if (!done || !n || n->executeState) return 0;
        if (modeIs(*n, "after")) {
            // "After" depends only on the action directly before it. Behind an action that is no
            // animation there is no effect end to wait for, so it runs straight away.
            if (isAnimation(*done)) return 0;  // goes on when the effect ends
        } else if (!modeIs(*n, "simultaneity")) {
            return 0;
        }
        at = next;
    }
}

// Runs the pending "enter" actions of every record, each with what is chained behind it. Example
// with enter A, enter B, after C in one record: the walk from A runs B as well, and C if B is no
// animation; the key of B then finds nothing pending and is skipped. Returns 1 for an empty store,
// otherwise 0 unless an action fails.
int CKpInteractiveActions::StartEnterTargets() {
    CKpInteractiveStore& store = GetInteractiveStore();
    if (store.records.isEmpty()) return 1;
    for (qsizetype i = 0; i < store.records.size(); ++i) {
        // The list is taken before anything in the record runs, while the executed marks still
        // tell which actions are due.
        const QList<uint64_t> keys = CollectEnterTargets(store.records[i]);
        for (const uint64_t key : keys) {
            // The pending action with the key in this record. One that ran in
            // the walk of an earlier key is passed over; the pass goes on.
            qsizetype j = 0;
            const QList<KpInteractiveAction>& actions = store.records[i].actions;
            while (j < actions.size() && !(actions[j].uuid == key && !actions[j].executeState)) ++j;
            if (j == actions.size()) continue;
            KpStorePosition at{i, j};
            // A slide change ends the whole pass, not just this record: the remaining keys and
            // records belong to the slide being left.
            if (isGoto(*store.ActionAt(at))) return FAILED(runAt(at, true)) ? E_FAIL : 0;
            if (FAILED(runAt(at, true))) return E_FAIL;
            // What follows it in the record.
            for (KpStorePosition k{i, j + 1};; ++k.action) {
                KpInteractiveAction* a = store.ActionAt(k);
                if (!a) break;
                // An action that has run is stepped over and the walk continues behind it, whereas
                // TriggerItem stops at such an action.
                if (a->executeState) continue;
                if (modeIs(*a, "after")) {
                    // The direct neighbour counts, even if it was only stepped over. When it is an
                    // animation, the "after" action is left to ContinueAfterEffect and the pass
                    // goes on with the next key.
                    const KpInteractiveAction* before = store.ActionAt({i, k.action - 1});
                    if (before && isAnimation(*before)) break;
                } else if (!modeIs(*a, "simultaneity") && !modeIs(*a, "enter")) {
                    // Another mode, such as a click, waits for its own trigger, so this chain ends
                    // here.
                    break;
                }
                const bool leaves = isGoto(*a);
                if (FAILED(runAt(k, true))) return E_FAIL;
                if (leaves) return 0;
            }
        }
    }
    return 0;
}

// Resumes a chain when the effect with this uuid has ended. Only an executed action is looked for,
// since an effect that has ended must have been started through a marking run. Returns 1 when
// nothing pending is chained to it and E_FAIL when the uuid is unknown.
int CKpInteractiveActions::ContinueAfterEffect(uint64_t key) {
    CKpInteractiveStore& store = GetInteractiveStore();
    KpStorePosition at;
    if (store.FindExecutedTarget(key, at) != 0) return E_FAIL;
    if (at.action < 0) return 1;  // the key of a trigger record, not of an effect
    KpStorePosition n{at.item, at.action + 1};
    const KpInteractiveAction* next = store.ActionAt(n);
    // Here "after" is accepted without the animation test used further down: the animation it
    // waited for is the one that has just ended.
    if (!next || next->executeState || (!modeIs(*next, "simultaneity") && !modeIs(*next, "after"))) return 1;
    bool leaves = isGoto(*next);
    if (FAILED(runAt(n, true))) return E_FAIL;
    if (leaves) return 0;
    // From the second action on, the waiting rule of TriggerItem applies again. If the action just
    // started is itself an animation, an "after" behind it has to wait for the next call.
    for (;;) {
        KpStorePosition m{n.item, n.action + 1};
        const KpInteractiveAction* before = store.ActionAt(n);
        const KpInteractiveAction* a = store.ActionAt(m);
        if (!before || !a || a->executeState) return 0;
        if (modeIs(*a, "after")) {
            if (isAnimation(*before)) return 0;
        } else if (!modeIs(*a, "simultaneity")) {
            return 0;
        }
        leaves = isGoto(*a);
        if (FAILED(runAt(m, true))) return E_FAIL;
        if (leaves) return 0;
        n = m;
    }
}

// Runs this one pending action and nothing chained behind it. A negative action index means the
// key belongs to a trigger record, which has nothing to run.
int CKpInteractiveActions::RunTarget(uint64_t key) {
    KpStorePosition at;
    if (GetInteractiveStore().FindUnexecutedTarget(key, at) != 0 || at.action < 0) return 1;
    return runAt(at, true);
}

// Runs the action without setting its executed mark, so it can be previewed repeatedly and still
// plays when it is triggered.
int CKpInteractiveActions::PreviewTarget(qsizetype i, qsizetype j) {
    if (!GetInteractiveStore().ActionAt({i, j})) return 1;
    return runAt({i, j}, false);
}

int CKpInteractiveActions::runAt(const KpStorePosition& at, bool mark) {
    KpInteractiveAction* action = GetInteractiveStore().ActionAt(at);
    if (!action) return 1;
    // Marked before it runs, so that a lookup made while the action is running does not find it
    // pending and start it twice. The mark stays when the action fails.
    if (mark) action->executeState = true;
    return runAction(*action, !mark);
}

// The results of opening, moving, showing and commanding are dropped and 0 is returned, so a
// refused file does not stop the actions chained behind it. Only an unknown type gives E_FAIL.
int CKpInteractiveActions::runAction(KpInteractiveAction& action, bool preview) {
    const QString& type = action.interactiveType;
    // Each failure of the effect is turned into 1, which the walks do not treat as a failure;
    // actions set to run at the same time still start.
    if (isAnimation(action)) return ShowItemEffect(action) == 0 ? 0 : 1;
    if (type == QLatin1StringView("ACTION_OPENFILE")) {
        OpenFile(action);
    } else if (type == QLatin1StringView("ACTION_OPENWEB")) {
        OpenWithShell(action.reservation);
    } else if (type == QLatin1StringView("ACTION_GOTOSLIDE")) {
        // Signed decimal; texts of 2^63 and more keep their bits too.
        GotoSlide(ParseNetId(action.reservation));
    } else if (type == QLatin1StringView("ACTION_SHOW") || type == QLatin1StringView("ACTION_HIDE")) {
        if (preview) return 0;  // a preview shows and hides nothing
        const bool show = type == QLatin1StringView("ACTION_SHOW");
        // The loop walks its own copy of the list, so a change to the stored action during the
        // host calls cannot disturb it.
        for (const uint64_t id : QList<uint64_t>(action.targetIds)) ShowItem(id, show);
    } else if (type == QLatin1StringView("ACTION_COMMAND")) {
        RunFrameCommand(action.reservation);
    } else {
        return E_FAIL;
    }
    return 0;
}

// --- items --------------------------------------------------------------------------

int CKpInteractiveActions::ShowItem(uint64_t netId, bool show) {
    CKpInteractiveStore& store = GetInteractiveStore();
    if (show) {
        if (store.hiddenItems.isEmpty()) return 1;
        // Fetched before an item is taken out of hiddenItems. Taking it out first would lose the
        // item whenever the slide has no item list to receive it.
        kp::ComPtr<IKpPrimitiveItems> items = ActiveSlideItems(m_application);
        if (!items) return 1;
        for (qsizetype h = 0; h < store.hiddenItems.size(); ++h) {
            if (netIdOf(store.hiddenItems[h].get()) != netId) continue;
            kp::ComPtr<IKpPrimitiveItem> item = store.hiddenItems.takeAt(h);
            // The item's former position is not kept in hiddenItems, so it cannot be put back in
            // its old place from here.
            items->ShowVectorItemsInsert(item.get(), -1);
            RepaintItemBox(m_application, item.get());
            break;
        }
        // Also reached when no hidden item has the id; 1 is returned only when nothing at all is
        // hidden or the slide has no item list.
        return 0;
    }
    kp::ComPtr<IKpPrimitiveItem> item;
    const int32_t position = KpEduHelper::FindActiveSlideItem(m_application, netId, item);
    if (position < 0 || !item) return 1;
    kp::ComPtr<IKpPrimitiveItems> items = ActiveSlideItems(m_application);
    if (!items) return E_FAIL;
    // The hidden list holds the reference from which a later show brings the item back; erasing it
    // without this entry would leave nothing to restore.
    store.hiddenItems.append(item);
    items->ShowVectorItemsErase(position);
    RepaintItemBox(m_application, item.get());
    return 0;
}

// Unlike ShowItem, which stops at the first match, this brings back every hidden item with a given
// id. An id listed twice does no harm, as the second pass finds nothing left.
int CKpInteractiveActions::ShowItems(const QList<uint64_t>& ids) {
    CKpInteractiveStore& store = GetInteractiveStore();
    kp::ComPtr<IKpPrimitiveItems> items = ActiveSlideItems(m_application);
    if (!items) return 1;
    for (const uint64_t id : ids) {
        for (qsizetype h = 0; h < store.hiddenItems.size();) {
            if (netIdOf(store.hiddenItems[h].get()) != id) {
                // The index moves only past an item that stays. After takeAt the next item has
                // slipped into slot h, so advancing there would skip it.
                ++h;
                continue;
            }
            kp::ComPtr<IKpPrimitiveItem> item = store.hiddenItems.takeAt(h);
            items->ShowVectorItemsInsert(item.get(), -1);
            RepaintItemBox(m_application, item.get());
        }
    }
    return 0;
}

// --- item effects -----------------------------------------------------------------

QString CKpInteractiveActions::ItemEffectCommand(const KpInteractiveAction& a, const QString& pageId, float x, float y) {
    // Writes one element with a single value attribute. The value is escaped because paths and
    // types come from the lesson and may hold quotes or angle brackets that would break the
    // message.
    const auto leaf = [](const char* name, const QString& value) {
        return QLatin1Char('<') + QLatin1StringView(name) + QStringLiteral(" value=\"") + msg::Escaped(value) +
               QStringLiteral("\"/>");
    };
    return QStringLiteral("<workspace><command value=\"onInteractive\"><action value=\"onShowItemEffect\"/><pages><page>") +
           leaf("pageId", pageId) + QStringLiteral("<effects><effect>") + leaf("uuid", NetIdText(a.uuid)) +
           leaf("type", a.interactiveType) + leaf("snapshot", a.snapshotPath) +
           leaf("width", msg::Fixed(a.snapshotRect[2])) + leaf("height", msg::Fixed(a.snapshotRect[3])) +
           leaf("x", msg::Fixed(x)) + leaf("y", msg::Fixed(y)) + leaf("speed", msg::Fixed(a.speed)) +
           leaf("scale", msg::Fixed(a.scale)) + leaf("loops", QStringLiteral("1")) +
           QStringLiteral("</effect></effects></page></pages></command></workspace>");
}

int CKpInteractiveActions::ShowItemEffect(KpInteractiveAction& action) {
    // The picture shows every item of the action, hidden ones included.
    ShowItems(action.targetIds);
    // The targets have been put back on the slide by now, so each early return from here on leaves
    // them visible.
    if (!m_runtime) return 1;
    QString path;
    std::array<float, 4> rect{0, 0, 0, 0};
    // The picture must be taken while the targets are still on the slide; they are taken off only
    // after the command has been built.
    if (m_runtime->MakeTargetsSnapshot(path, rect, action.targetIds, action.uuid) != 0) return 1;
    action.snapshotPath = path;
    action.snapshotRect = rect;

    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items = ActiveSlideItems(m_application, &slide);
    uint64_t slideId = 0;
    if (slide) slide->get_NetID(&slideId);
    float x = rect[0], y = rect[1];
    if (m_runtime->IsPresenting()) {
        // In a slide show the movie stands over the area the slide is shown
        // in; without that area the effect cannot be placed and is dropped.
        KpVariant area;
        // Returns 0, not an error: a chain goes on as if the effect had been started, and the
        // items stay on the slide.
        if (!slide || FAILED(slide->get_SlideParameter(QStringLiteral("ShowMode-SlideSize"), &area)) || !area.isArray())
            return 0;
        const QList<KpVariant> values = area.arrayElements();
        if (values.size() != 4) return 0;
        // Moves the picture from its own coordinates to those of the shown area. With an area
        // starting at 100, 50 and a snapshot at 300, 200, the movie gets 200, 150.
        x -= KpHelperString::StringToFloat(values[0].toText().value_or(QString()));
        y -= KpHelperString::StringToFloat(values[1].toText().value_or(QString()));
    }
    const QString command = ItemEffectCommand(action, msg::IdText(slideId), x, y);

    if (!items) return E_FAIL;
    // Every item is found before any leaves the slide: a missing one sends
    // nothing and hides nothing.
    QList<kp::ComPtr<IKpPrimitiveItem>> found;
    // Only the items are collected, not their positions, because each erase below shifts the items
    // behind it.
    for (const uint64_t id : action.targetIds) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (KpEduHelper::FindActiveSlideItem(m_application, id, item) < 0 || !item) {
            qCInfo(lcPlayer) << "an item of the effect is not on the slide; nothing is played:" << NetIdText(id);
            return E_FAIL;
        }
        found.append(item);
    }
    CKpInteractiveStore& store = GetInteractiveStore();
    for (const kp::ComPtr<IKpPrimitiveItem>& item : found) {
        // Asked again for each item. With targets at 2 and 5, erasing the first moves the second
        // to 4, so a position remembered from the search would hit the wrong item.
        const int32_t position = ShownPositionOf(items.get(), item.get());
        if (position < 0) continue;  // named twice: already taken off
        item->put_StateType(StateStatic);
        store.hiddenItems.append(item);
        items->ShowVectorItemsErase(position);
        // The wider box also clears the soft edge, which reaches 20 units past the item and would
        // otherwise stay on screen.
        RepaintItemBox(m_application, item.get(), kEffectBorder);
    }
    // Sent last, when the real items have left the slide; otherwise the moving picture would play
    // over the items it shows.
    m_runtime->CallWorkspace(msg::InvokeText(command));
    return 0;
}

// --- lesson and frame -----------------------------------------------------------------

int CKpInteractiveActions::GotoSlide(uint64_t slideNetId) {
    // Searches by NetID because a slide's index changes when slides are moved or inserted. An id
    // that no slide has changes nothing and still returns 0; a slide that cannot be fetched ends
    // the search with E_FAIL.
    kp::ComPtr<IKpPresentation> presentation = presentationOf(m_application);
    kp::ComPtr<IKpSlides> slides;
    if (!presentation || FAILED(presentation->get_Slides(slides.put())) || !slides) return E_FAIL;
    LONG count = 0;
    slides->get_SlideCount(&count);
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpSlide> slide;
        if (FAILED(slides->get_Slide(i, slide.put())) || !slide) return E_FAIL;
        uint64_t id = 0;
        slide->get_NetID(&id);
        if (id != slideNetId) continue;
        slides->SlideChangeShow(i, nullptr);
        break;
    }
    return 0;
}

// Names are matched whole and with regard to case. A name added here can be run by any lesson's
// interaction, without a question to the user.
const QStringList& CKpInteractiveActions::AllowedFrameCommands() {
    // Moving through the lesson, choosing a pen or an eraser, and the
    // on-screen teaching tools. Nothing that writes, sends, prints or
    // closes, and nothing that starts another program.
    static const QStringList names = {
        QStringLiteral("ID_SLIDE_PRE"), QStringLiteral("ID_SLIDE_NEXT"), QStringLiteral("ID_SLIDE_FITIN"),
        QStringLiteral("ID_SLIDE_TRANSFORMER_ZOOMIN"), QStringLiteral("ID_SLIDE_TRANSFORMER_ZOOMOUT"),
        QStringLiteral("ID_SLIDE_TRANSFORMER_ROVE"), QStringLiteral("ID_SLIDE_THUMBNAIL_BIRDEYE"),
        QStringLiteral("ID_ITEM_SELECT"), QStringLiteral("ID_ITEM_STROKE_NORMAL"), QStringLiteral("ID_ITEM_STROKE_PENCIL"),
        QStringLiteral("ID_ITEM_STROKE_BRUSH"), QStringLiteral("ID_ITEM_STROKE_FLUORESCENT"),
        QStringLiteral("ID_ITEM_STROKE_FOUNTAIN"), QStringLiteral("ID_ITEM_STROKE_LASER"),
        QStringLiteral("ID_ITEM_STROKE_SMOOTH"), QStringLiteral("ID_ITEM_STROKE_TEXTURE"), QStringLiteral("ID_ITEM_STROKE_PAI"),
        QStringLiteral("ID_ITEM_DELETE_ITEM"), QStringLiteral("ID_ITEM_DELETE_PART"), QStringLiteral("ID_ITEM_DELETE_PIXEL"),
        QStringLiteral("ID_ITEM_DELETE_PIXEL_CIRCLE_UNCHANGE"), QStringLiteral("ID_ITEM_DELETE_PIXEL_RECTANGLE"),
        QStringLiteral("ID_TOOL_SPOTLIGHT"), QStringLiteral("ID_TOOL_CURTAIN"), QStringLiteral("ID_TOOL_RULER"),
        QStringLiteral("ID_TOOL_PROTRACTOR"), QStringLiteral("ID_TOOL_COMPASS"), QStringLiteral("ID_TOOL_3060TRIANGLE"),
        QStringLiteral("ID_TOOL_4545TRIANGLE"), QStringLiteral("ID_TOOL_SCREENKEYBOARD"),
        QStringLiteral("ID_TOOL_WRITINGPANEL"),
    };
    return names;
}

int CKpInteractiveActions::RunFrameCommand(const QString& name) {
    kp::ComPtr<IKpMainFrame> frame;
    // Without a main frame the call fails silently; the notice to the user appears only for a
    // command that is not on the list.
    if (!m_application || FAILED(m_application->get_MainFrame(frame.put())) || !frame) return E_FAIL;
    if (!AllowedFrameCommands().contains(name)) {
        refuse(QStringLiteral("This interaction's command is not run: an interaction may only move through the "
                              "lesson or choose a pen, an eraser or a tool."),
               name);
        return E_FAIL;
    }
    frame->ExecuteCommand(name, VARIANT_TRUE);
    return 0;
}

// Returns a reference to the stored function, so a caller can put another opener in its place.
// OpenWithShell and OpenFile both go through it, and an empty function makes them return E_FAIL.
std::function<bool(const QUrl&)>& CKpInteractiveActions::UrlOpener() {
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

std::function<void(const QString&)>& CKpInteractiveActions::RefusalNotice() {
    static std::function<void(const QString&)> notice = [](const QString& text) {
        // Tooltips need the widgets application. Under a plain core or GUI application the cast
        // gives null and the notice does nothing, leaving only the log line.
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) QToolTip::showText(QCursor::pos(), text);
    };
    return notice;
}

void CKpInteractiveActions::refuse(const QString& message, const QString& what) {
    // The text from the lesson goes only to the log, cut to 200 characters as it can be of any
    // length; the user sees just the fixed message.
    qCWarning(lcPlayer).noquote() << message << "(" << what.left(200) << ")";
    if (RefusalNotice()) RefusalNotice()(message);
}

int CKpInteractiveActions::OpenWithShell(const QString& text) {
    // Strict mode rejects malformed text instead of repairing it. Blanks around the address are
    // removed first, since they would make an otherwise good address invalid.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A bare host name without a scheme is refused because its scheme is empty, and so are local
    // file addresses. The host test catches text that has the right scheme but names no server.
    if (!url.isValid() || (scheme != QLatin1StringView("http") && scheme != QLatin1StringView("https")) ||
        url.host().isEmpty()) {
        refuse(QStringLiteral("This interaction's address is not opened: only web addresses (http, https) open."), text);
        return E_FAIL;
    }
    return UrlOpener() && UrlOpener()(url) ? 0 : E_FAIL;
}

bool CKpInteractiveActions::IsInsideFolder(const QString& path, const QString& folder) {
    // Canonical paths have links and ".." steps resolved, so a path that only looks as if it lay
    // in the folder is judged by where it really leads. A file that does not exist gives an empty
    // path and counts as outside.
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || root.isEmpty()) return false;
    // The slash makes the match end at a folder name. Without it, a file in /l/ab would pass as
    // being inside /l/a.
    return file.startsWith(root + QLatin1Char('/'));
}

// Any one of three tests is enough: the execute permission, the suffix, or the detected file type.
// A plain document with the execute permission set is therefore refused too.
bool CKpInteractiveActions::IsRunnableFile(const QString& path) {
    const QFileInfo info(path);
    if (info.isExecutable()) return true;
    static const QStringList suffixes = {
        QStringLiteral("desktop"), QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("zsh"),
        QStringLiteral("csh"),     QStringLiteral("ksh"), QStringLiteral("fish"), QStringLiteral("py"),
        QStringLiteral("pl"),      QStringLiteral("rb"),  QStringLiteral("php"),  QStringLiteral("lua"),
        QStringLiteral("tcl"),     QStringLiteral("js"),  QStringLiteral("jar"),  QStringLiteral("exe"),
        QStringLiteral("com"),     QStringLiteral("bat"), QStringLiteral("cmd"),  QStringLiteral("msi"),
        QStringLiteral("vbs"),     QStringLiteral("ps1"), QStringLiteral("so"),   QStringLiteral("run"),
        QStringLiteral("bin"),     QStringLiteral("appimage"), QStringLiteral("deb"), QStringLiteral("rpm"),
        QStringLiteral("command"),
    };
    // Only the last suffix counts, in lower case: "notes.pdf.SH" is judged as "sh".
    if (suffixes.contains(info.suffix().toLower())) return true;
    static const char* const kinds[] = {"application/x-executable", "application/x-sharedlib",
                                        "application/x-shellscript", "application/x-desktop",
                                        "application/x-ms-dos-executable", "application/x-msdownload",
                                        "application/x-elf", "text/x-python", "text/x-perl"};
    // Catches programs and scripts whose name gives nothing away, as the type is found from the
    // content as well. inherits also covers types derived from the listed ones.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    for (const char* kind : kinds)
        if (type.inherits(QLatin1StringView(kind))) return true;
    return false;
}

QString CKpInteractiveActions::extractionFolder() const {
    kp::ComPtr<IKpPresentation> presentation = presentationOf(m_application);
    QString pathName;
    if (presentation) presentation->get_PathName(&pathName);
    // The folder stands beside the lesson and is named after it: /l/a gives /l/a.Directory/. A
    // presentation without a path has no such folder, and OpenFile then goes straight to the file
    // kept under the uuid.
    return pathName.isEmpty() ? QString() : pathName + QStringLiteral(".Directory/");
}

int CKpInteractiveActions::OpenFile(const KpInteractiveAction& action) {
    const auto acceptable = [](const QString& path) {
        const QFileInfo info(path);
        return info.exists() && info.isFile() && !IsRunnableFile(path);
    };
    // Stored paths may use backslashes, which are ordinary characters in a file name outside
    // Windows; without the change the file would not be found there.
    const QString stored = QString(action.reservation).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = extractionFolder();
    QString chosen;
    // The stored path is used only if it is an existing, non-runnable file inside the lesson's
    // folder. Failing any of these is not yet a refusal: the file kept under the action's uuid is
    // tried next.
    if (!stored.isEmpty() && !folder.isEmpty() && acceptable(stored) && IsInsideFolder(stored, folder)) chosen = stored;
    if (chosen.isEmpty()) {
        // The file the lesson keeps under the action's key.
        kp::ComPtr<IKpAttachTags> attach = kp::query<IKpAttachTags>(presentationOf(m_application).get());
        QString kept;
        if (attach) attach->GetTag(NetIdText(action.uuid), &kept);
        kept.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!kept.isEmpty() && acceptable(kept)) chosen = kept;
    }
    if (chosen.isEmpty()) {
        refuse(QStringLiteral("This interaction's file is not opened: only documents that belong to the lesson open, "
                              "never programs or scripts."),
               action.reservation);
        return E_FAIL;
    }
    // Made absolute first, because a relative path would give a relative URL, which names no file
    // by itself.
    return UrlOpener() && UrlOpener()(QUrl::fromLocalFile(QFileInfo(chosen).absoluteFilePath())) ? 0 : E_FAIL;
}
