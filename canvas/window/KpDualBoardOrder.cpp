/*
 * Turns a text of slide records into a new order for a slide list and rebuilds the visible list
 * from it. The text is parsed to records, the records are checked against the NetIDs of the slides
 * now shown, and the ordering yields positions in that list, which are mapped back to slide
 * pointers. All checks run before the list is touched, so a refused text leaves it as it was.
 * Moving a single slide takes a shorter path, but ends in the same rebuild.
 */
#include "canvas/window/KpDualBoardOrder.h"

#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "helpers/KpHelperXml.h"
#include "platform/xml/KpXml.h"

#include <QLoggingCategory>
#include <algorithm>
#include <set>

Q_LOGGING_CATEGORY(lcDualBoard, "kp.canvas.dualboard", QtWarningMsg)

namespace kp::dualboard {

// An empty vector means readable XML without records, while nullopt means the text could not be
// read; callers must keep the two apart.
std::optional<std::vector<Record>> Parse(const QString& text) {
    kp::xml::Result result;
    kp::xml::Document document = kp::xml::Document::fromXml(text, &result);
    if (!result) {
        qCWarning(lcDualBoard) << "dual-board information is not readable XML";
        return std::nullopt;
    }
    std::vector<Record> records;
    const kp::xml::Element list = document.documentElement().firstChildElement();
    for (kp::xml::Element e = list ? list.firstChildElement() : kp::xml::Element(); e; e = e.nextSiblingElement()) {
        Record r;
        int64_t v = 0;
        KpHelperXml::GetAttrInt64(e, "slideNetID", v);
        r.slideNetId = uint64_t(v);
        r.slideType = KpHelperXml::GetAttrInt(e, "slideType", 0);
        r.slideIndex = KpHelperXml::GetAttrInt(e, "slideIndex", 0);
        r.teachActivityIndex = KpHelperXml::GetAttrInt(e, "teachActivityIndex", 0);
        // Cleared before each read so that the previous attribute's number cannot carry over when
        // the read stores nothing.
        v = 0;
        KpHelperXml::GetAttrInt64(e, "teachActivityNetID", v);
        r.teachActivityNetId = uint64_t(v);
        v = 0;
        KpHelperXml::GetAttrInt64(e, "linkedSlideNetID", v);
        r.linkedSlideNetId = uint64_t(v);
        records.push_back(r);
    }
    return records;
}

bool Verify(const std::vector<Record>& records, const std::vector<uint64_t>& slideNetIds) {
    for (const Record& r : records) {
        auto found = std::find(slideNetIds.begin(), slideNetIds.end(), r.slideNetId);
        // The range test stands before the indexing below, so a negative or too large index never
        // reaches the vector.
        if (found == slideNetIds.end() || r.slideIndex < 0 || size_t(r.slideIndex) >= slideNetIds.size()) continue;
        if (slideNetIds[size_t(r.slideIndex)] != r.slideNetId) return false;
    }
    return true;
}

// Each position of the list appears exactly once in the result, whatever the records say. With
// NetIDs {10, 20, 30} and a record for 30 at index 2 in activity 0 and one for 10 at index 0 in
// activity 1, the result is {2, 0, 1}.
std::vector<int> Order(std::vector<Record> records, const std::vector<uint64_t>& slideNetIds) {
    // The lesser key is sorted first: the second stable sort keeps this order among records of
    // equal activity. The unsigned comparison puts negative slide types last.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return uint32_t(a.slideType) < uint32_t(b.slideType); });
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.teachActivityIndex < b.teachActivityIndex; });
    const int count = int(slideNetIds.size());
    std::vector<int> order;
    std::vector<bool> taken(size_t(count), false);
    std::set<uint64_t> named;
    for (const Record& r : records) {
        const bool known =
            r.slideNetId != 0 && std::find(slideNetIds.begin(), slideNetIds.end(), r.slideNetId) != slideNetIds.end();
        if (!known) {
            qCInfo(lcDualBoard) << "dual-board record ignored: no slide with NetID" << r.slideNetId;
            continue;
        }
        if (r.slideIndex < 0 || r.slideIndex >= count) {
            qCInfo(lcDualBoard) << "dual-board record ignored: slide index" << r.slideIndex << "outside" << count << "slides";
            continue;
        }
        // The NetID is entered even when the position turns out to be taken. With NetIDs {10, 20,
        // 30} and records 10 at 0, then 20 at 0, slide 20 is passed over by the next loop and
        // appended by the last one, giving {0, 2, 1}.
        if (!named.insert(r.slideNetId).second || taken[size_t(r.slideIndex)]) {
            qCInfo(lcDualBoard) << "dual-board record ignored: slide" << r.slideNetId << "or index" << r.slideIndex
                                << "named twice";
            continue;
        }
        taken[size_t(r.slideIndex)] = true;
        order.push_back(r.slideIndex);
    }
    // The slides no record placed follow in their order.
    for (int i = 0; i < count; ++i)
        if (!taken[size_t(i)] && !named.count(slideNetIds[size_t(i)])) order.push_back(i);
    // A record can name one slide's NetID and another's position: the slide
    // at that position is then shown and the named one must not be lost.
    for (int i = 0; i < count; ++i)
        if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    return order;
}

namespace {

// A null entry gets 0, which keeps the ids aligned with the slide positions; Order accepts no
// record with that id.
std::vector<uint64_t> netIdsOf(const std::vector<CKpSlide*>& slides) {
    std::vector<uint64_t> ids;
    for (CKpSlide* s : slides) ids.push_back(s ? s->netId() : 0);
    return ids;
}

// Empties the list from its end and refills it, so the order must be a separate vector, not the
// list itself.
void setVisible(CKpSlides* slides, const std::vector<CKpSlide*>& order) {
    while (!slides->visible().empty()) slides->RemoveVisibleAt(int(slides->visible().size()) - 1);
    for (CKpSlide* s : order) slides->InsertVisible(s, int(slides->visible().size()));
    // The active slide stays active at its new place.
    auto at = std::find(order.begin(), order.end(), slides->activeSlide());
    if (at != order.end()) slides->SetActiveIndex(int(at - order.begin()));
}

} // namespace

HRESULT ApplyToSlides(CKpSlides* slides, const QString& text) {
    if (!slides) return E_POINTER;
    if (text.trimmed().isEmpty() || text == QLatin1String(kEmptyInformation)) return S_FALSE;
    std::optional<std::vector<Record>> records = Parse(text);
    if (!records) return E_FAIL;
    const std::vector<CKpSlide*> shown = slides->visible();
    const std::vector<uint64_t> ids = netIdsOf(shown);
    if (!Verify(*records, ids)) {
        qCWarning(lcDualBoard) << "dual-board information does not match the slides; the order is kept";
        return E_FAIL;
    }
    std::vector<CKpSlide*> order;
    for (int i : Order(*records, ids)) order.push_back(shown[size_t(i)]);
    setVisible(slides, order);
    return S_OK;
}

// The move is made on a copy, and the list is rebuilt only if it succeeded and changed something.
// Moving 0 to 2 in {A, B, C, D} gives {B, C, A, D}.
HRESULT AdjustAidSlideSequence(CKpSlides* slides, long from, long to) {
    if (!slides) return E_POINTER;
    std::vector<CKpSlide*> order = slides->visible();
    const HRESULT hr = AdjustSequence(order, from, to);
    if (hr == S_OK && from != to) setVisible(slides, order);
    return hr;
}

} // namespace kp::dualboard
