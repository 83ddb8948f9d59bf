/*
 * Gives item commands their common steps: turning NetID lists into slides and items, uniting
 * bounds, filtering playback lists, and converting tracks to and from text. The ID lists of a
 * command share one layout, the slide at index 0 and items from index 1, which is why the loops
 * over them start at 1. Track text is a comma-terminated list holding the first value and then the
 * differences. When a track is read, readSteps has to run before readTicks, because readTicks only
 * fills steps that already exist. Nothing is kept between calls.
 */
#include "canvas/commands/KpCommandItemWalk.h"

#include <QSet>

#include <cmath>

using kp::ComPtr;

namespace kp::commands {

ComPtr<IKpSlide> commandSlide(IKpDocumentServices* services, const KpNetIDList& ids) {
    if (!services || ids.isEmpty()) return {};
    return findSlide(services, slideListVisible, ids[0]);
}

ItemList itemsOf(IKpDocumentServices* services, IKpSlide* slide, const KpNetIDList& list, KpItemList from) {
    ItemList out;
    if (!services || !slide) return out;
    // An empty list would make the size -1, which as size_t is a huge reservation, so it is held
    // at zero.
    out.reserve(size_t(std::max<qsizetype>(0, list.size() - 1)));
    for (qsizetype i = 1; i < list.size(); ++i)
        if (ComPtr<IKpPrimitiveItem> item = findItem(services, slide, from, list[i])) out.push_back(std::move(item));
    return out;
}

ComPtr<IKpPrimitiveItem> findCommandItem(IKpDocumentServices* services, IKpSlide* slide, uint64_t netId) {
    if (ComPtr<IKpPrimitiveItem> shown = findItem(services, slide, itemListShown, netId)) return shown;
    return findItem(services, slide, itemListWhole, netId);
}

QRectF boundsOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    if (item) item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

QRectF unionOf(const ItemList& items) {
    QRectF box;
    bool first = true;
    for (const ComPtr<IKpPrimitiveItem>& item : items) {
        const QRectF r = boundsOf(item.get());
        // A null item yields a box of zero size. QRectF::united ignores such a box, so it does not
        // stretch the union to the origin.
        box = first ? r : box.united(r);
        first = false;
    }
    return box;
}

void repaint(IKpDocumentServices* services, IKpSlide* slide, const QRectF& box) {
    if (!services || !slide) return;
    // Whole pixels, each edge truncated toward zero.
    const int left = int(box.x()), top = int(box.y());
    // The edges are truncated and the size is taken from them. With x 10.7 and width 5.6 the edges
    // are 10 and 16, so the width is 6, where truncating the width itself would give 5.
    const int right = int(box.x() + box.width()), bottom = int(box.y() + box.height());
    services->InvalidateSlideRect(slide, float(left), float(top), float(right - left), float(bottom - top),
                                  VARIANT_TRUE);
}

KpNetIDList memberIdsOf(IKpDocumentServices* services, IKpPrimitiveItem* item) {
    KpNetIDList members;
    if (services && isGroup(item)) services->CollectGroupNetIDs(item, &members);
    return members;
}

// Slide 7 with group 20 (members 21 and 22) and item 30 gives ids {7, 20, 30} and whole {7, 20,
// 21, 22, 30}. Both lists are appended to and not cleared, so they must come in empty for the
// slide to land at index 0.
bool appendSetUpIds(IKpPresentation* presentation, const ItemList& items, KpNetIDList& ids, KpNetIDList* whole) {
    ComPtr<IKpSlide> slide = activeSlide(presentation);
    if (!slide) return false;
    IKpDocumentServices* services = servicesOf(presentation);
    const uint64_t slideId = netIdOf(slide.get());
    ids.append(slideId);
    if (whole) whole->append(slideId);
    for (const ComPtr<IKpPrimitiveItem>& item : items) {
        const uint64_t id = netIdOf(item.get());
        ids.append(id);
        if (!whole) continue;
        whole->append(id);
        whole->append(memberIdsOf(services, item.get()));
    }
    return true;
}

// An item no longer found is left out together with its members. If the slide itself is not found,
// the result holds just its ID.
KpNetIDList rebuildWholeNetIds(IKpDocumentServices* services, const KpNetIDList& ids) {
    KpNetIDList whole;
    if (ids.isEmpty()) return whole;
    whole.append(ids[0]);
    ComPtr<IKpSlide> slide = commandSlide(services, ids);
    if (!slide) return whole;
    for (qsizetype i = 1; i < ids.size(); ++i) {
        ComPtr<IKpPrimitiveItem> item = findCommandItem(services, slide.get(), ids[i]);
        if (!item) continue;
        whole.append(ids[i]);
        whole.append(memberIdsOf(services, item.get()));
    }
    return whole;
}

// The player's list carries no slide entry, so the slide is put in front: ids {7, 20, 30} with
// player {30} gives {7, 30}.
KpNetIDList playbackRequest(const KpNetIDList& ids, const KpNetIDList& player) {
    if (player.isEmpty() || ids.isEmpty()) return ids;
    KpNetIDList request;
    request.reserve(player.size() + 1);
    request.append(ids[0]);
    request.append(player);
    return request;
}

namespace {
// Index 0 is left out so that a slide's ID can never match as an item.
QSet<uint64_t> fromOne(const KpNetIDList& list) {
    QSet<uint64_t> set;
    set.reserve(list.size());
    for (qsizetype i = 1; i < list.size(); ++i) set.insert(list[i]);
    return set;
}
} // namespace

// The request sets the order: request {7, 30, 20, 99} with allowed {7, 20, 21, 30} gives {7, 30,
// 20}. An ID the request repeats is repeated in the result.
KpNetIDList filterByRequest(const KpNetIDList& ids, const KpNetIDList& request, const KpNetIDList& allowed) {
    if (ids.isEmpty()) return {};
    const QSet<uint64_t> ok = fromOne(allowed);
    KpNetIDList out{ids[0]};
    for (qsizetype i = 1; i < request.size(); ++i)
        if (ok.contains(request[i])) out.append(request[i]);
    return out;
}

// The allowed list sets the order: the same request {7, 30, 20, 99} and allowed {7, 20, 21, 30}
// give {7, 20, 30}. Repeats in the request vanish in the set.
KpNetIDList filterByAllowed(const KpNetIDList& ids, const KpNetIDList& request, const KpNetIDList& allowed) {
    if (ids.isEmpty()) return {};
    const QSet<uint64_t> named = fromOne(request);
    KpNetIDList out{ids[0]};
    for (qsizetype i = 1; i < allowed.size(); ++i)
        if (named.contains(allowed[i])) out.append(allowed[i]);
    return out;
}

ItemList argumentItems(const KpCommandArguments& arguments) {
    // A range in first place wins, and any further objects are then ignored.
    if (ComPtr<IKpPrimitiveItemRange> range = arguments.object<IKpPrimitiveItemRange>(0)) return rangeItems(range.get());
    ItemList out;
    for (IUnknown* each : arguments.objects)
        if (ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(each)) out.push_back(std::move(item));
    return out;
}

KpTransformTrack trackOf(const QVariant& value) {
    return value.canConvert<KpTransformTrack>() ? value.value<KpTransformTrack>() : KpTransformTrack();
}

// --- track text ---------------------------------------------------------------------------------

namespace {
QString number(const char* format, double value) { return QString::asprintf(format, value) + QLatin1Char(','); }

// "1,2," splits into "1", "2" and an empty piece, which is dropped. Only trailing blanks go: an
// empty piece in the middle stays and makes the readers fail.
QStringList tokensOf(const QString& text) {
    QStringList tokens = text.split(QLatin1Char(','));
    // The list is comma-terminated: the empty piece after the last comma is not a number.
    while (!tokens.isEmpty() && tokens.back().trimmed().isEmpty()) tokens.removeLast();
    return tokens;
}
} // namespace

// The values 10, 15 and 12 become "10.000000,5.000000,-3.000000,".
QString writeSingleSteps(const KpTransformTrack& track) {
    QString out;
    for (qsizetype i = 0; i < track.size(); ++i)
        out += number("%f", i == 0 ? track[i].first : track[i].first - track[i - 1].first);
    return out;
}

// The two numbers of a step stand next to each other, each a difference from its own predecessor.
// "%4.0f" pads with spaces (5 becomes "   5,"), which readSteps trims away.
QString writePairedSteps(const KpTransformTrack& track, const char* format) {
    QString out;
    for (qsizetype i = 0; i < track.size(); ++i) {
        out += number(format, i == 0 ? track[i].first : track[i].first - track[i - 1].first);
        out += number(format, i == 0 ? track[i].second : track[i].second - track[i - 1].second);
    }
    return out;
}

QString writeTicks(const KpTransformTrack& track, bool unsignedFirst) {
    QString out;
    for (qsizetype i = 0; i < track.size(); ++i) {
        // A first tick of 4294967290 is written as it is when unsigned and as -6 when signed.
        // readTicks turns both back into the same 32-bit tick.
        if (i == 0) out += (unsignedFirst ? QString::number(track[0].tick) : QString::number(int32_t(track[0].tick)));
        else out += QString::number(int32_t(track[i].tick - track[i - 1].tick));
        out += QLatin1Char(',');
    }
    return out;
}

// Every token is parsed before the track is touched, which is what leaves it unchanged on failure.
// Empty text succeeds and adds no steps.
bool readSteps(const QString& text, int perStep, KpTransformTrack& track) {
    const QStringList tokens = tokensOf(text);
    if (perStep == 2 && tokens.size() % 2 != 0) return false;
    QList<float> values;
    values.reserve(tokens.size());
    for (const QString& token : tokens) {
        bool ok = false;
        const float v = token.trimmed().toFloat(&ok);  // C locale: '.' is the decimal point
        // toFloat accepts "inf" and "nan", and one such value would spoil every later sum, so they
        // are refused.
        if (!ok || !std::isfinite(v)) return false;
        values.append(v);
    }
    // Third value and tick carry over from the step before, even from one already in the track.
    // The first number of the text is absolute and is not added to that step: "10,20,1,2," read in
    // pairs appends (10,20) and (11,22).
    KpTransformStep last = track.isEmpty() ? KpTransformStep{} : track.back();
    for (qsizetype i = 0; i + perStep <= values.size(); i += perStep) {
        KpTransformStep step;
        step.third = last.third;
        step.tick = last.tick;
        const bool first = i == 0;
        step.first = first ? values[i] : last.first + values[i];
        if (perStep == 2) step.second = first ? values[i + 1] : last.second + values[i + 1];
        track.append(step);
        last = step;
    }
    return true;
}

// Sums the numbers into a separate list first, so a bad token leaves the track's ticks alone.
// "100,5,7," over four steps gives 100, 105, 112 and 112.
bool readTicks(const QString& text, KpTransformTrack& track, qsizetype from) {
    const QStringList tokens = tokensOf(text);
    QList<int64_t> ticks;
    int64_t running = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        bool ok = false;
        const qlonglong v = tokens[i].trimmed().toLongLong(&ok);
        // Only the first number may be negative, as a signed first tick can be. Later ones are
        // differences, and ticks must not run backwards.
        if (!ok || (i > 0 && v < 0)) return false;
        running = i == 0 ? v : running + v;
        ticks.append(running);
    }
    // Starting at zero means that empty text sets every step from `from` on to tick 0.
    uint32_t last = 0;
    for (qsizetype k = from, t = 0; k < track.size(); ++k, ++t) {
        if (t < ticks.size()) last = uint32_t(ticks[t]);
        track[k].tick = last;
    }
    return true;
}

} // namespace kp::commands
