/*
 * Reads a slide's interactions from XML, keeps them as ordered records that hold ordered actions,
 * edits them and writes them back. Reader and writer are a pair: the values of an action are found
 * by position, so both must keep the same child order. GetInteractiveStore hands out one shared
 * store, whose edits go by index or by a key that is first turned into an index. Lookups by key
 * can tell pending actions from executed ones. The picture part lends hidden items to the slide
 * while a snapshot is made and takes them off again afterwards.
 */
#include "plugins/effects/education/KpInteractiveStore.h"

#include "helpers/KpHelperString.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlides.h"
#include "plugins/effects/education/KpEduManager.h"
#include "platform/xml/KpXml.h"

#include <algorithm>
#include <cstring>

namespace {

// Element children only: the writer never puts other nodes between them.
kp::xml::Element firstElement(const kp::xml::Element& e) {
    kp::xml::Element c = e.firstChild();
    while (!c.isNull() && !c.isElement()) c = c.nextSibling();
    return c;
}
kp::xml::Element nextElement(const kp::xml::Element& e) {
    kp::xml::Element c = e.nextSibling();
    while (!c.isNull() && !c.isElement()) c = c.nextSibling();
    return c;
}

// Plain digits read in place; anything else goes through ParseNetId.
void parseIdList(const char* text, QList<uint64_t>& ids) {
    // A missing attribute adds nothing to the list, as does an empty one, since the loop below
    // then has no character to read.
    if (!text) return;
    const char* p = text;
    std::string piece;
    while (*p) {
        const char* start = p;
        uint64_t value = 0;
        bool plain = true;
        for (; *p && *p != ';'; ++p) {
            // The limit allows for the largest digit, so it gives up slightly early:
            // 18446744073709551615 stops being plain at its last digit, although it fits.
            // ParseNetId then tests with the real digit and returns the exact value. The loop
            // still runs on to the separator, so that the whole piece is handed over.
            if (*p < '0' || *p > '9' || value > (UINT64_MAX - 9) / 10) plain = false;
            else if (plain) value = value * 10 + uint64_t(*p - '0');
        }
        // Empty pieces are dropped, so "1;;2" and "1;2;" both give the two ids 1 and 2, not an
        // extra 0.
        if (p != start) {
            if (plain) ids.append(value);
            else {
                piece.assign(start, size_t(p - start));
                ids.append(ParseNetId(piece.c_str()));
            }
        }
        if (*p == ';') ++p;
    }
}

// "0" is the only text that reads as false; a missing attribute is false.
bool flagOf(const char* text) { return text && std::strcmp(text, "0") != 0; }

// The kinds and modes of a slide repeat: texts read before are shared, not
// made again.
class TextCache {
public:
    // Looks the bytes up before converting, so a hit costs a comparison and hands out a QString
    // that shares its data with the cached one. Missing and empty texts leave early and never take
    // up an entry.
    QString get(const char* text) {
        if (!text || !*text) return QString();
        const size_t n = std::strlen(text);
        for (Entry& e : m_entries)
            if (e.utf8.size() == n && std::memcmp(e.utf8.data(), text, n) == 0) return e.text;
        // Entries are replaced in turn: once all eight are in use, the ninth new text overwrites
        // the first. Texts handed out earlier stay valid, because a QString keeps its own share of
        // the data.
        Entry& e = m_entries[m_next++ % m_entries.size()];
        e.utf8.assign(text, n);
        e.text = QString::fromUtf8(text, qsizetype(n));
        return e.text;
    }

private:
    struct Entry {
        std::string utf8;
        QString text;
    };
    std::array<Entry, 8> m_entries;
    size_t m_next = 0;
};

// Writes UTF-8 that can stand between double quotes in an attribute. A '>' may stay as it is
// there, so it isn't escaped.
void appendEscaped(std::string& out, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            // Anything beyond ASCII: the rest in one conversion.
            const QByteArray rest = QStringView(text).mid(i).toUtf8();
            // Testing single bytes is sound here: in UTF-8 each byte of a character beyond ASCII
            // is 0x80 or higher, so none of them can be mistaken for one of the characters below.
            // Converting the rest as a whole also keeps surrogate pairs together.
            for (const char b : rest) {
                switch (b) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '"': out += "&quot;"; break;
                case '\n': out += "&#10;"; break;
                case '\r': out += "&#13;"; break;
                case '\t': out += "&#9;"; break;
                default: out += b;
                }
            }
            return;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        // Line breaks and tabs would read back as blanks in an attribute.
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += char(c);
        }
    }
}

// NetIDs and uuids as signed decimal: the same bits read back either way.
void appendId(std::string& out, uint64_t value) {
    const bool negative = int64_t(value) < 0;
    // Negating in unsigned arithmetic also works for the lowest signed value, which has no
    // positive counterpart in int64_t. UINT64_MAX has the bits of -1, so its magnitude is 1 and
    // the text becomes "-1".
    uint64_t magnitude = negative ? ~value + 1 : value;
    char digits[24];
    // Digits come out lowest first, so the buffer is filled from its end. At most 19 digits and a
    // sign are needed, which fit in the 24 characters.
    char* end = digits + sizeof digits;
    char* p = end;
    do {
        *--p = char('0' + magnitude % 10);
        // The test comes after the division, so that an id of 0 still writes one "0" and not an
        // empty piece, which parseIdList would drop.
        magnitude /= 10;
    } while (magnitude);
    if (negative) *--p = '-';
    out.append(p, size_t(end - p));
}

void appendIds(std::string& out, const QList<uint64_t>& ids) {
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i) out += ';';
        appendId(out, ids[i]);
    }
}

// Zero, negative and tiny values write nothing, which leaves the attribute there but empty; others
// get six decimals.
void appendRatio(std::string& out, float value) {
    if (value > 0.00001f) KpHelperString::Utf8::AppendFixed(out, double(value), 6);
}

void appendValueChild(std::string& out, const char* name, const QString& value) {
    out += '<';
    out += name;
    out += " value=\"";
    appendEscaped(out, value);
    out += "\"/>";
}

} // namespace

// The suffix is compared with its case: a kind ending in "IN" counts, one ending in "in" doesn't.
// "ACTION_SHOW" lacks the suffix and has to be named.
bool IsEntranceKind(const QString& kind) {
    return kind.endsWith(QLatin1String("IN"), Qt::CaseSensitive) || kind == QLatin1String("ACTION_SHOW");
}

QString NetIdText(uint64_t id) { return QString::number(static_cast<qint64>(id)); }

// Reads the full unsigned range as well as signed text. Missing text gives 0, and reading stops at
// the first character that is no digit, so "12ab" gives 12.
uint64_t ParseNetId(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+') ++p;
    if (*p >= '0' && *p <= '9') {
        uint64_t value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            const uint64_t digit = uint64_t(*p - '0');
            // Tested before multiplying, so that the value can't wrap round: a number too large
            // for 64 bits gives UINT64_MAX, not some other item's id.
            if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
            value = value * 10 + digit;
        }
        return value;
    }
    // Text that doesn't start with a digit, such as the negative form written by appendId, is read
    // as signed and cast, which keeps the bits: -1 becomes UINT64_MAX. The call gets the whole
    // text, not p, so that the sign and the blanks are still in it.
    return static_cast<uint64_t>(KpHelperString::Utf8::StringToInt64(text));
}

uint64_t ParseNetId(const QString& text) { return ParseNetId(text.toUtf8().constData()); }

// Returns 0, or -1 when the text doesn't load or hasn't exactly one root element. Records are
// added behind those already in the list; a caller who wants to replace them must clear it first.
int ReadInteractiveXml(const QString& text, QList<KpInteractiveItem>& list) {
    kp::xml::Document doc;
    if (!doc.loadXml(text)) return -1;
    const kp::xml::Element root = doc.documentElement();
    // One root element only: a second one is no XML document.
    if (root.isNull() || !nextElement(root).isNull()) return -1;
    // Records are collected apart and appended at the end, so the caller's list stays untouched on
    // failure.
    QList<KpInteractiveItem> read;
    TextCache texts;
    for (kp::xml::Element a = firstElement(root); !a.isNull(); a = nextElement(a)) {
        KpInteractiveItem item;
        parseIdList(a.attributeUtf8("value"), item.triggerIds);
        item.loop = flagOf(a.attributeUtf8("loopState"));
        item.uuid = ParseNetId(a.attributeUtf8("uuid"));
        for (kp::xml::Element t = firstElement(a); !t.isNull(); t = nextElement(t)) {
            KpInteractiveAction action;
            action.uuid = ParseNetId(t.attributeUtf8("uuid"));
            int position = 0;
            // Children past the sixth carry nothing of the record.
            for (kp::xml::Element c = firstElement(t); !c.isNull() && position < 6; c = nextElement(c), ++position) {
                const char* value = c.attributeUtf8("value");
                switch (position) {
                // Only the position of a child decides its field; its element name isn't looked
                // at. Moving, adding or leaving out a child in AppendInteractiveXml would
                // therefore shift the fields after it.
                case 0: action.activeMode = texts.get(value); break;
                case 1: action.interactiveType = texts.get(value); break;
                case 2: action.reservation = texts.get(value); break;
                case 3: action.executeState = flagOf(value); break;
                case 4: action.speed = value ? KpHelperString::Utf8::StringToFloat(value) : 0.0f; break;
                case 5: action.scale = value ? KpHelperString::Utf8::StringToFloat(value) : 0.0f; break;
                }
            }
            parseIdList(t.attributeUtf8("value"), action.targetIds);
            item.actions.append(std::move(action));
        }
        read.append(std::move(item));
    }
    list.append(std::move(read));
    return 0;
}

// Appends to out and keeps what it already holds, so the caller can build a larger document around
// the records.
void AppendInteractiveXml(const QList<KpInteractiveItem>& records, std::string& out) {
    out.reserve(out.size() + 32 + size_t(records.size()) * 96);
    out += "<interactive>";
    for (const KpInteractiveItem& item : records) {
        out += "<activeItem value=\"";
        appendIds(out, item.triggerIds);
        out += item.loop ? "\" loopState=\"-1\" uuid=\"" : "\" loopState=\"0\" uuid=\"";
        appendId(out, item.uuid);
        out += "\">";
        for (const KpInteractiveAction& a : item.actions) {
            out += "<targetItem value=\"";
            appendIds(out, a.targetIds);
            out += "\" uuid=\"";
            appendId(out, a.uuid);
            out += "\">";
            // These six children must stay in the order in which ReadInteractiveXml counts them,
            // from 0 for activeMode to 5 for scale. Empty values are written too, since a left-out
            // child would move the later ones up.
            appendValueChild(out, "activeMode", a.activeMode);
            appendValueChild(out, "interactiveType", a.interactiveType);
            appendValueChild(out, "reservation", a.reservation);
            out += a.executeState ? "<executeState value=\"-1\"/>" : "<executeState value=\"0\"/>";
            out += "<speed value=\"";
            appendRatio(out, a.speed);
            out += "\"/><scale value=\"";
            appendRatio(out, a.scale);
            out += "\"/></targetItem>";
        }
        out += "</activeItem>";
    }
    out += "</interactive>";
}

QString WriteInteractiveXml(const QList<KpInteractiveItem>& records) {
    std::string out;
    AppendInteractiveXml(records, out);
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

// Hands back a copy of the first match in list order, whatever its executeState. Returns 1 when
// there is none and then leaves action as it was.
int FindActionByUuid(const QList<KpInteractiveItem>& items, uint64_t uuid, KpInteractiveAction& action) {
    for (const KpInteractiveItem& item : items)
        for (const KpInteractiveAction& a : item.actions)
            if (a.uuid == uuid) {
                action = a;
                return 0;
            }
    return 1;
}

// Points into records, so that the caller can change the action in place. The pointer holds only
// until the lists are next edited, since inserting or removing may move the elements.
KpInteractiveAction* CKpInteractiveStore::GetActionByUuid(uint64_t uuid) {
    for (KpInteractiveItem& item : records)
        for (KpInteractiveAction& a : item.actions)
            if (a.uuid == uuid) return &a;
    return nullptr;
}

CKpInteractiveStore& GetInteractiveStore() {
    // Made at the first call and kept until the program ends, so every caller works on the same
    // records and hidden items.
    static CKpInteractiveStore store;
    return store;
}

CKpInteractiveStore& CKpInteractiveStore::Instance() { return GetInteractiveStore(); }

// --- editing ---------------------------------------------------------------------

namespace {

template <typename T>
bool isIndex(const QList<T>& list, qsizetype i) {
    return i >= 0 && i < list.size();
}

template <typename T>
int insertAt(QList<T>& list, const T& value, qsizetype p) {
    // A position outside the list, negative or past the end, means append; InsertTargetByKey
    // relies on this by passing -1.
    if (p < 0 || p >= list.size()) list.append(value);
    else list.insert(p, value);
    return 0;
}

// To before position p: the element is taken out and put in again, one place
// lower when it came from before p.
template <typename T>
int moveTo(QList<T>& list, qsizetype i, qsizetype p) {
    if (!isIndex(list, i) || p < 0) return 1;
    // A position past the end means behind the last element. With A, B, C, D, moving 0 to 9 clamps
    // p to 4, takes A out and inserts it at 3, giving B, C, D, A. Moving 0 to 2 gives B, A, C, D.
    p = std::min(p, list.size());
    if (i == p) return 0;
    T moved = list.takeAt(i);
    list.insert(i < p ? p - 1 : p, std::move(moved));
    return 0;
}

template <typename T>
int swapWith(QList<T>& list, qsizetype i, qsizetype other) {
    // Both ends are checked, so moving the first element up or the last one down changes nothing
    // and returns 1.
    if (!isIndex(list, i) || !isIndex(list, other)) return 1;
    list.swapItemsAt(i, other);
    return 0;
}

} // namespace

int CKpInteractiveStore::InsertActiveItem(const KpInteractiveItem& record, qsizetype p) {
    return insertAt(records, record, p);
}

int CKpInteractiveStore::EraseActiveItem(qsizetype p) {
    if (records.isEmpty() || p < 0) return 1;
    // A position past the end removes the last record: with three records, 7 removes number 2.
    // EraseTarget differs here and refuses such an index.
    records.removeAt(std::min(p, records.size() - 1));
    return 0;
}

int CKpInteractiveStore::MoveActiveItem(qsizetype i, qsizetype p) { return moveTo(records, i, p); }
int CKpInteractiveStore::MoveActiveItemUp(qsizetype i) { return swapWith(records, i, i - 1); }
int CKpInteractiveStore::MoveActiveItemDown(qsizetype i) { return swapWith(records, i, i + 1); }

int CKpInteractiveStore::SetActiveItemIds(qsizetype i, const QList<uint64_t>& ids) {
    if (!isIndex(records, i)) return 1;
    records[i].triggerIds = ids;
    return 0;
}

int CKpInteractiveStore::InsertTarget(qsizetype i, const KpInteractiveAction& action, qsizetype p) {
    if (!isIndex(records, i)) return 1;
    return insertAt(records[i].actions, action, p);
}

int CKpInteractiveStore::EraseTarget(qsizetype i, qsizetype j) {
    if (!isIndex(records, i) || !isIndex(records[i].actions, j)) return 1;
    records[i].actions.removeAt(j);
    return 0;
}

int CKpInteractiveStore::MoveTarget(qsizetype i, qsizetype j, qsizetype p) {
    if (!isIndex(records, i)) return 1;
    return moveTo(records[i].actions, j, p);
}

int CKpInteractiveStore::MoveTargetUp(qsizetype i, qsizetype j) {
    if (!isIndex(records, i)) return 1;
    return swapWith(records[i].actions, j, j - 1);
}

int CKpInteractiveStore::MoveTargetDown(qsizetype i, qsizetype j) {
    if (!isIndex(records, i)) return 1;
    return swapWith(records[i].actions, j, j + 1);
}

int CKpInteractiveStore::SetTargetIds(qsizetype i, qsizetype j, const QList<uint64_t>& ids) {
    if (!isIndex(records, i) || !isIndex(records[i].actions, j)) return 1;
    records[i].actions[j].targetIds = ids;
    return 0;
}

// The key forms look the key up once and then act by index, so that records
// or actions sharing a key never make one operation touch two places.
namespace {
// Leaves i at the first match in list order. After a false result i equals the size of the list
// and must not be used as an index.
bool findRecord(const QList<KpInteractiveItem>& records, uint64_t key, qsizetype& i) {
    for (i = 0; i < records.size(); ++i)
        if (records[i].uuid == key) return true;
    return false;
}
bool findAction(const QList<KpInteractiveItem>& records, uint64_t key, qsizetype& i, qsizetype& j) {
    for (i = 0; i < records.size(); ++i)
        for (j = 0; j < records[i].actions.size(); ++j)
            if (records[i].actions[j].uuid == key) return true;
    return false;
}
} // namespace

int CKpInteractiveStore::InsertTargetByKey(qsizetype i, const KpInteractiveAction& action, uint64_t beforeKey) {
    if (!isIndex(records, i)) return 1;
    QList<KpInteractiveAction>& actions = records[i].actions;
    // Tested before the search, so kAppendKey always means the end, even if an action should carry
    // that value as its key.
    if (beforeKey == kAppendKey) return insertAt(actions, action, -1);
    for (qsizetype j = 0; j < actions.size(); ++j)
        if (actions[j].uuid == beforeKey) return insertAt(actions, action, j);
    // The key is looked for only in record i. An unknown one, or one that belongs to another
    // record, inserts nothing.
    return 1;
}

int CKpInteractiveStore::EraseTargetByKey(uint64_t key) {
    qsizetype i = 0, j = 0;
    return findAction(records, key, i, j) ? EraseTarget(i, j) : 1;
}

int CKpInteractiveStore::MoveActiveItemUpByKey(uint64_t key) {
    qsizetype i = 0;
    return findRecord(records, key, i) ? MoveActiveItemUp(i) : 1;
}

int CKpInteractiveStore::MoveActiveItemDownByKey(uint64_t key) {
    qsizetype i = 0;
    return findRecord(records, key, i) ? MoveActiveItemDown(i) : 1;
}

int CKpInteractiveStore::MoveTargetUpByKey(uint64_t key) {
    qsizetype i = 0, j = 0;
    return findAction(records, key, i, j) ? MoveTargetUp(i, j) : 1;
}

int CKpInteractiveStore::MoveTargetDownByKey(uint64_t key) {
    qsizetype i = 0, j = 0;
    return findAction(records, key, i, j) ? MoveTargetDown(i, j) : 1;
}

// --- lookups ---------------------------------------------------------------------

int CKpInteractiveStore::findTarget(uint64_t key, bool executed, KpStorePosition& at) const {
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Records and actions are searched by the same key. A record matches whatever executed
        // says, and action -1 marks that the record itself was found; ActionAt returns null for
        // such a position. An action in an earlier record still wins over a later record.
        if (records[i].uuid == key) {
            at = {i, -1};
            return 0;
        }
        const QList<KpInteractiveAction>& actions = records[i].actions;
        // An action with the right key but the other state is passed over, so of two actions
        // sharing a key the first one in the wanted state is found.
        for (qsizetype j = 0; j < actions.size(); ++j)
            if (actions[j].uuid == key && actions[j].executeState == executed) {
                at = {i, j};
                return 0;
            }
    }
    return 1;
}

int CKpInteractiveStore::FindUnexecutedTarget(uint64_t key, KpStorePosition& at) const {
    return findTarget(key, false, at);
}

int CKpInteractiveStore::FindExecutedTarget(uint64_t key, KpStorePosition& at) const {
    return findTarget(key, true, at);
}

// Null for a position out of range, so a stale one can be passed. As with GetActionByUuid, the
// pointer must not be kept across edits of the lists.
KpInteractiveAction* CKpInteractiveStore::ActionAt(const KpStorePosition& at) {
    if (!isIndex(records, at.item) || !isIndex(records[at.item].actions, at.action)) return nullptr;
    return &records[at.item].actions[at.action];
}

// --- pictures ----------------------------------------------------------------------

void RepaintSlideArea(IKpApplication* application, float x, float y, float width, float height) {
    if (!application) return;
    kp::ComPtr<IKpPresentation> presentation;
    if (FAILED(application->get_Presentation(presentation.put())) || !presentation) return;
    kp::ComPtr<IKpSlide> slide;
    // Without an active slide only this flag is left out; the rectangle is still repainted.
    if (KpEduHelper::GetActiveSlide(application, slide) && slide) slide->put_NeedUpdateRect(VARIANT_TRUE);
    presentation->RepaintRect(x, y, width, height, VARIANT_TRUE);
}

void RepaintItemBox(IKpApplication* application, IKpPrimitiveItem* item, float border) {
    if (!application || !item) return;
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    // The border is added on all four sides, hence twice in the size: x 10 and width 20 with
    // border 2 repaint from 8 with width 24.
    RepaintSlideArea(application, x - border, y - border, w + 2 * border, h + 2 * border);
}

kp::ComPtr<IKpPrimitiveItems> ActiveSlideItems(IKpApplication* application, kp::ComPtr<IKpSlide>* slideOut) {
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (KpEduHelper::GetActiveSlide(application, slide) && slide) slide->get_PrimitiveItems(items.put());
    // Written in every case, so without an active slide the caller gets a null slide along with
    // the null result.
    if (slideOut) *slideOut = slide;
    return items;
}

int32_t ShownPositionOf(IKpPrimitiveItems* items, IKpPrimitiveItem* item) {
    if (!items || !item) return -1;
    ULONG count = 0;
    items->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> candidate;
        // Compares the objects, not their NetIDs, so of two items sharing an id the right one is
        // found. A position that can't be read is skipped.
        if (SUCCEEDED(items->Item(KpVariant(int32_t(i)), candidate.put())) && candidate.get() == item) return int32_t(i);
    }
    return -1;
}

int CKpInteractiveStore::SnapshotItems(IKpApplication* application, IKpEduRuntime* runtime, const QList<uint64_t>& ids,
                                       QString& path, std::array<float, 4>* rectOut) {
    kp::ComPtr<IKpPrimitiveItems> items = ActiveSlideItems(application);
    if (!items) return 1;
    // The picture routine draws only shown items: hidden ones of the list
    // come back for the moment of the picture (the very items, so that the
    // same ones leave again, also when two share a NetID).
    QList<kp::ComPtr<IKpPrimitiveItem>> lent;
    for (const uint64_t id : ids) {
        // No step forward after taking an item, because takeAt moves the next one to h. The search
        // goes on after a match, so that all hidden items with this NetID are lent. An id listed
        // twice finds nothing left the second time.
        for (qsizetype h = 0; h < hiddenItems.size();) {
            uint64_t itemId = 0;
            hiddenItems[h]->get_NetID(&itemId);
            if (itemId != id) {
                ++h;
                continue;
            }
            // Once taken from the list, the item is kept by this pointer and then by lent, until
            // it goes back to hiddenItems.
            kp::ComPtr<IKpPrimitiveItem> item = hiddenItems.takeAt(h);
            items->ShowVectorItemsInsert(item.get(), -1);
            RepaintItemBox(application, item.get());
            lent.append(item);
        }
    }
    std::array<float, 4> rect{0, 0, 0, 0};
    // Must run between the two loops, while the lent items are shown. The result is kept and
    // returned only after they have been taken off again, so a failed picture doesn't leave them
    // on the slide. Without a runtime the result is 1 and the rectangle stays zero.
    const int result = runtime ? runtime->MakeTargetsSnapshot(path, rect, ids, KpHelperSystem::GetTimeNanoseconds()) : 1;
    if (rectOut) *rectOut = rect;
    for (const kp::ComPtr<IKpPrimitiveItem>& item : lent) {
        // Looked up anew for each item, since every erase moves the items behind it one place down
        // and positions noted beforehand would no longer fit.
        const int32_t position = ShownPositionOf(items.get(), item.get());
        if (position < 0) return E_FAIL;
        hiddenItems.append(item);
        items->ShowVectorItemsErase(position);
        RepaintItemBox(application, item.get());
    }
    return result;
}
