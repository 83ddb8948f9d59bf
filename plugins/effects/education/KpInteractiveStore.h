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

// A NetID or uuid as the text stores it (unsigned decimal), and back: plain
// digits are read as the full unsigned 64-bit value (clamped at its
// largest), other text as the stored forms' signed reader does.
QString NetIdText(uint64_t id);
uint64_t ParseNetId(const char* text);
uint64_t ParseNetId(const QString& text);

class CKpInteractiveStore {
public:
    QList<KpInteractiveItem> records;                    // the active slide's, in order
    QList<kp::ComPtr<IKpPrimitiveItem>> hiddenItems;     // taken off the active slide, in that order

    // As ReadInteractiveXml, appending to `records` (not emptied first).
    int AppendFromXml(const QString& text) { return ReadInteractiveXml(text, records); }
    QString ToXml() const { return WriteInteractiveXml(records); }
    // The first action with the uuid, or null.
    KpInteractiveAction* GetActionByUuid(uint64_t uuid);
};

// The one store of the process.
CKpInteractiveStore& GetInteractiveStore();
