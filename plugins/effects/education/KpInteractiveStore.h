// Lesson interactions of a slide: a trigger item starts an ordered list of
// actions on other items (show, hide, entrance and exit effects) or on the
// lesson (go to a slide, open a file or an address, run a command).
//
// All interactions of one slide are one XML text, kept in the slide's tag
// "EDU_ITEM_INTERACTIVE":
//   <interactive><activeItem value="1;2" loopState="0" uuid="7">
//     <targetItem value="3" uuid="8"><activeMode value="click"/>
//       <interactiveType value="ACTION_SHOW"/><reservation value=""/>
//       <executeState value="0"/><speed value=""/><scale value=""/>
//     </targetItem></activeItem></interactive>
// (written without any white space between elements). The six children of
// a targetItem are read by position, not by name. Items and slides are named
// by NetID, never by position.
//
// The active slide's records live in the one process-wide store
// (GetInteractiveStore), which also holds the items taken off the slide
// while their entrance is pending.
#pragma once

#include "interfaces/IKpPrimitiveItem.h"
#include "platform/com/KpUnknown.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <string>

// The slide tag holding the interaction text.
inline constexpr const char* kEduInteractiveTag = "EDU_ITEM_INTERACTIVE";
// The text of a slide without interactions.
inline constexpr const char* kEmptyInteractiveText = "<interactive></interactive>";

// One action of a trigger (a targetItem).
struct KpInteractiveAction {
    QList<uint64_t> targetIds;
    QString interactiveType;
    QString activeMode;
    QString reservation;
    QString snapshotPath;                        // run time only, never written
    std::array<float, 4> snapshotRect{0, 0, 0, 0};  // x, y, width, height; run time only
    bool executeState = false;                   // true once played
    float speed = 0.0f;
    float scale = 0.0f;
    uint64_t uuid = 0;

    bool operator==(const KpInteractiveAction&) const = default;
};

// One trigger with its actions (an activeItem).
struct KpInteractiveItem {
    QList<uint64_t> triggerIds;
    QList<KpInteractiveAction> actions;
    bool loop = false;
    uint64_t uuid = 0;

    bool operator==(const KpInteractiveItem&) const = default;
};

// True for the kinds whose targets stay off the slide until played: every
// kind ending in "IN" and "ACTION_SHOW".
bool IsEntranceKind(const QString& interactiveType);

// Parses an interaction text and appends one record per child element of the
// root. 0, or -1 (nothing appended) when the text is not XML. Missing
// attributes and children leave their fields at the initial values; empty
// parts of NetID lists are dropped.
int ReadInteractiveXml(const QString& text, QList<KpInteractiveItem>& list);

// The interaction text of the records ("<interactive></interactive>" for
// none).
QString WriteInteractiveXml(const QList<KpInteractiveItem>& records);
void AppendInteractiveXml(const QList<KpInteractiveItem>& records, std::string& out);  // UTF-8

// The first action (items in order, actions in order) with the uuid, copied
// into `action`: 0, or 1 with `action` untouched when none has it.
int FindActionByUuid(const QList<KpInteractiveItem>& items, uint64_t uuid, KpInteractiveAction& action);

// A NetID or uuid as the text stores it (signed decimal, as the suite writes
// every NetID), and back: a signed text gives the same 64 bits, plain digits
// are read as the full unsigned 64-bit value (so texts of 2^63 and more, as
// older writers made them, keep their bits; clamped at the largest), other
// text as the stored forms' signed reader does (digits up to the first other
// character, none gives 0).
QString NetIdText(uint64_t id);
uint64_t ParseNetId(const char* text);
uint64_t ParseNetId(const QString& text);

struct IKpApplication;
class IKpEduRuntime;

// Where a key lookup found its match: a record (action -1: the record's own
// uuid) or one of its actions.
struct KpStorePosition {
    qsizetype item = -1;
    qsizetype action = -1;
    bool operator==(const KpStorePosition&) const = default;
};

// The key with every bit set: "after the last" for the key forms of insert.
inline constexpr uint64_t kAppendKey = ~uint64_t(0);

class CKpInteractiveStore {
public:
    QList<KpInteractiveItem> records;                    // the active slide's, in order
    QList<kp::ComPtr<IKpPrimitiveItem>> hiddenItems;     // taken off the active slide, in that order

    static CKpInteractiveStore& Instance();

    // As ReadInteractiveXml, appending to `records` (not emptied first).
    int AppendFromXml(const QString& text) { return ReadInteractiveXml(text, records); }
    int FromXml(const QString& text) { return AppendFromXml(text); }
    QString ToXml() const { return WriteInteractiveXml(records); }
    // The first action with the uuid, or null.
    KpInteractiveAction* GetActionByUuid(uint64_t uuid);

    // --- editing by index (the effect list's operations) ---------------------
    // 0 when done, 1 when nothing was done (a bad index or key).
    // A copy before position p; -1 or any position outside the list appends.
    int InsertActiveItem(const KpInteractiveItem& record, qsizetype p);
    // Record p; a p past the last erases the last one.
    int EraseActiveItem(qsizetype p);
    // Record i to before position p (p lowered to the count): to i or i + 1
    // changes nothing, to the count makes it the last.
    int MoveActiveItem(qsizetype i, qsizetype p);
    int MoveActiveItemUp(qsizetype i);
    int MoveActiveItemDown(qsizetype i);
    int SetActiveItemIds(qsizetype i, const QList<uint64_t>& ids);
    // A copy before action p of record i; a p that names no action appends.
    int InsertTarget(qsizetype i, const KpInteractiveAction& action, qsizetype p);
    int EraseTarget(qsizetype i, qsizetype j);
    int MoveTarget(qsizetype i, qsizetype j, qsizetype p);
    int MoveTargetUp(qsizetype i, qsizetype j);
    int MoveTargetDown(qsizetype i, qsizetype j);
    int SetTargetIds(qsizetype i, qsizetype j, const QList<uint64_t>& ids);

    // --- editing by key ---------------------------------------------------------
    // Before the action with the key in record i (kAppendKey appends).
    int InsertTargetByKey(qsizetype i, const KpInteractiveAction& action, uint64_t beforeKey);
    int EraseTargetByKey(uint64_t key);
    int MoveActiveItemUpByKey(uint64_t key);
    int MoveActiveItemDownByKey(uint64_t key);
    int MoveTargetUpByKey(uint64_t key);
    int MoveTargetDownByKey(uint64_t key);

    // --- lookups ----------------------------------------------------------------
    // Records in order: a record whose own uuid is the key is found itself,
    // else its first action with that uuid that has not run (has run); 1 when
    // none.
    int FindUnexecutedTarget(uint64_t key, KpStorePosition& at) const;
    int FindExecutedTarget(uint64_t key, KpStorePosition& at) const;
    // The action at a position, or null (also for a record's own position).
    KpInteractiveAction* ActionAt(const KpStorePosition& at);

    // A PNG picture of the listed items of the active slide (through the
    // run-time's snapshot routine, named by a fresh time stamp): hidden items
    // named in the list are put back for the picture and taken off again.
    // The routine's result; 1 without an active slide or its items, E_FAIL
    // when an item put back cannot be found again.
    int SnapshotItems(IKpApplication* application, IKpEduRuntime* runtime, const QList<uint64_t>& ids, QString& path,
                      std::array<float, 4>* rect = nullptr);

private:
    int findTarget(uint64_t key, bool executed, KpStorePosition& at) const;
};

// Draws the area of the active slide again from its items (its cached
// picture is marked out of date first), after items were taken off or put
// back.
void RepaintSlideArea(IKpApplication* application, float x, float y, float width, float height);
// The same for the item's bounding box grown by `border` on every side (a
// selection frame or an effect's edge lies outside the box itself).
void RepaintItemBox(IKpApplication* application, IKpPrimitiveItem* item, float border = 10.0f);

// The active slide's item list (and the slide); none without them.
struct IKpPrimitiveItems;
struct IKpSlide;
kp::ComPtr<IKpPrimitiveItems> ActiveSlideItems(IKpApplication* application, kp::ComPtr<IKpSlide>* slide = nullptr);

// Position of the very item (not only its NetID) in the shown items, or -1.
int32_t ShownPositionOf(IKpPrimitiveItems* items, IKpPrimitiveItem* item);

// The one store of the process.
CKpInteractiveStore& GetInteractiveStore();
