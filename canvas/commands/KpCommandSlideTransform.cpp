/*
 * Moves, scales, or moves and scales a slide together with its items, plays the gesture back step
 * by step, and reads and writes it as XML. Each command keeps a total transform and a track of
 * steps with running values and tick times. setUp fills both and the NetID list, whose first entry
 * is the slide and whose others are its items; findTarget turns such a list into objects. Going
 * back uses the inverse of the total with the order of operations reversed, while LocalPlayBack
 * walks the track and waits between steps.
 */
#include "canvas/commands/KpCommandSlideTransform.h"

#include "interfaces/IKpCommandsPlayer.h"
#include "interfaces/IKpTransform.h"
#include "platform/win/KpClock.h"

#include <QStringList>

#include <cmath>
#include <type_traits>
#include <vector>

using namespace kp::commands;

// --- numbers and track text ----------------------------------------------------------------------

bool SlideTransform::inverse(SlideTransform* back) const {
    // A rate near 0 has no usable inverse; the target of back is then left as it was.
    if (std::fabs(rx) < 1e-6f || std::fabs(ry) < 1e-6f) return false;
    // Holds only with the order of operations reversed. With dx 5, centre 0 and rate 2, x = 10
    // moves to 15 and scales to 30; on the way back 30 scales to 15 and moves to 10. Moving first
    // would give 12.5.
    if (back) *back = SlideTransform{-dx, -dy, cx, cy, 1.0f / rx, 1.0f / ry};
    return true;
}

// Writes the first pair as it is and later ones as differences: (3, 4) and (5, 9) in "%f" give
// "3.000000,4.000000,2.000000,5.000000,". The closing comma stays, as tokensOf drops the empty
// part after it.
QString kp::commands::WriteSlideSteps(const KpTransformTrack& track, const char* format) {
    QString text;
    float lastFirst = 0, lastSecond = 0;
    for (const KpTransformStep& step : track) {
        // QString::asprintf formats in the C locale whatever the user's locale.
        text += QString::asprintf(format, double(step.first - lastFirst));
        text += QLatin1Char(',');
        text += QString::asprintf(format, double(step.second - lastSecond));
        text += QLatin1Char(',');
        lastFirst = step.first;
        lastSecond = step.second;
    }
    return text;
}

// The first tick is written whole, later ones as differences: 1000, 1040, 1100 give "1000,40,60,".
// The 32-bit difference also holds where the tick counter wraps: from 4294967290 to 4 it is 10. A
// first tick of 4294967295 is written as -1 when signed.
QString kp::commands::WriteSlideTicks(const KpTransformTrack& track, bool unsignedFirst) {
    QString text;
    for (qsizetype k = 0; k < track.size(); ++k) {
        if (k == 0)
            text += unsignedFirst ? QString::number(quint64(track[0].tick)) : QString::number(qint32(track[0].tick));
        else
            text += QString::number(qint32(track[k].tick - track[k - 1].tick));
        text += QLatin1Char(',');
    }
    return text;
}

namespace {

QStringList tokensOf(const QString& text) {
    QStringList tokens = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& token : tokens) token = token.trimmed();
    tokens.removeAll(QString());
    return tokens;
}

} // namespace

// The reverse of WriteSlideSteps: "3,4,2,5," gives (3, 4) and (5, 9). An odd number of values, or
// one that is not a finite number, fails, and track then keeps its old steps, since the new ones
// gather in a local list.
bool kp::commands::ReadSlideSteps(const QString& text, KpTransformTrack& track) {
    const QStringList tokens = tokensOf(text);
    if (tokens.isEmpty() || tokens.size() % 2 != 0) return false;
    KpTransformTrack read;
    read.reserve(tokens.size() / 2);
    for (qsizetype i = 0; i < tokens.size(); i += 2) {
        bool ok1 = false, ok2 = false;
        const float a = tokens[i].toFloat(&ok1), b = tokens[i + 1].toFloat(&ok2);
        if (!ok1 || !ok2 || !std::isfinite(a) || !std::isfinite(b)) return false;
        KpTransformStep step = read.isEmpty() ? KpTransformStep{} : read.back();
        if (read.isEmpty()) {
            step.first = a;
            step.second = b;
        } else {
            step.first += a;
            step.second += b;
        }
        read.append(step);
    }
    track = std::move(read);
    return true;
}

// Fills the ticks of steps that already exist, so ReadSlideSteps has to run first. Surplus values
// are ignored, and steps beyond the last value keep their tick. All values are parsed before the
// first one is stored, so a bad one changes nothing.
bool kp::commands::ReadSlideTicks(const QString& text, KpTransformTrack& track) {
    const QStringList tokens = tokensOf(text);
    if (tokens.isEmpty()) return false;
    std::vector<qint64> values;
    for (const QString& token : tokens) {
        bool ok = false;
        const qint64 v = token.toLongLong(&ok);
        if (!ok) return false;
        values.push_back(v);
    }
    qint64 tick = 0;
    for (qsizetype k = 0; k < track.size() && size_t(k) < values.size(); ++k) {
        tick = k == 0 ? values[0] : tick + values[size_t(k)];
        // The cut to 32 bits makes -1 and 4294967295 the same tick, so both spellings of
        // WriteSlideTicks read back alike.
        track[k].tick = uint32_t(tick);
    }
    return true;
}

// The player may name other items for the same slide: ids {1, 5, 6} with {7, 8} from the player
// give {1, 7, 8}. With nothing named the recorded list is used.
KpNetIDList kp::commands::SlideTargetList(const KpNetIDList& ids, const LONG* playerList) {
    const KpNetIDList named = KpPlayerNetIDs::read(playerList);
    if (named.isEmpty() || ids.isEmpty()) return ids;
    KpNetIDList list{ids[0]};
    list += named;
    return list;
}

// --- applying a transform ------------------------------------------------------------------------

namespace {

// The slide list[0] names, shown or held for undo, and the items list[1..]
// names on it that can be transformed.
struct Target {
    kp::ComPtr<IKpSlide> slide;
    std::vector<kp::ComPtr<IKpTransform>> items;

    void begin(TransformType kind) const {
        for (const auto& item : items) item->BeginTransform(kind, 0);
    }
    void end(TransformType kind) const {
        for (const auto& item : items) item->EndTransform(kind, 0);
    }
};

constexpr TransformType kTranslateAndScale = TransformType(scaleTransform | translateTransform);

// Needs only the slide and its item list to succeed; items that are gone or offer no IKpTransform
// are passed over. Items are appended, so the caller hands in a fresh Target.
bool findTarget(IKpDocumentServices* services, const KpNetIDList& list, Target& target) {
    if (list.isEmpty() || !hasSlideList(services)) return false;
    target.slide = findSlide(services, slideListPool, list[0]);
    if (!target.slide) return false;
    QList<IKpPrimitiveItem*> all;
    if (FAILED(services->GetItems(target.slide.get(), itemListWhole, &all))) return false;
    for (qsizetype i = 1; i < list.size(); ++i)
        if (kp::ComPtr<IKpPrimitiveItem> item = findItem(services, target.slide.get(), itemListWhole, list[i]))
            if (kp::ComPtr<IKpTransform> transform = kp::query<IKpTransform>(item.get()))
                target.items.push_back(transform);
    return true;
}

void invalidateCanvas(IKpPresentation* presentation, IKpDocumentServices* services) {
    LONG width = 0, height = 0;
    services->GetCanvasScreenSize(&width, &height);
    if (presentation) presentation->RepaintRect(0, 0, float(width), float(height), VARIANT_FALSE);
}

void invalidateSlide(IKpDocumentServices* services, IKpSlide* slide) {
    LONG width = 0, height = 0;
    services->GetCanvasScreenSize(&width, &height);
    // The page's items moved: its picture is rendered again from them.
    if (slide) services->InvalidateSlideRect(slide, 0, 0, float(width), float(height), VARIANT_TRUE);
}

// Items and slide go through the same order, so that they stay together. scaleFirst is for the
// inverse, whose move must come after the scaling.
void translateAndScale(const Target& target, const SlideTransform& t, bool scaleFirst) {
    target.begin(kTranslateAndScale);
    for (const auto& item : target.items) {
        if (scaleFirst) item->Scale(t.cx, t.cy, t.rx, t.ry, 1);
        item->Translate(t.dx, t.dy, 1);
        if (!scaleFirst) item->Scale(t.cx, t.cy, t.rx, t.ry, 1);
    }
    target.end(kTranslateAndScale);
    if (scaleFirst) target.slide->Scale(t.cx, t.cy, t.rx, t.ry, VARIANT_TRUE);
    target.slide->Translate(t.dx, t.dy, VARIANT_TRUE);
    if (!scaleFirst) target.slide->Scale(t.cx, t.cy, t.rx, t.ry, VARIANT_TRUE);
}

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// A number attribute left out within 1e-6 of its default.
void writeNumber(const kp::xml::Element& element, const char* name, float value, float fallback) {
    if (std::fabs(value - fallback) <= 1e-6f) return;
    KpHelperXml::SetAttrFloat(element, name, value, fallback);
}
float readNumber(const kp::xml::Element& element, const char* name, float fallback) {
    return finiteOr(KpHelperXml::GetAttrFloat(element, name, fallback), fallback);
}

// The pause the player is asked for between step k and step k + 1.
ULONG pauseAfter(const KpTransformTrack& track, qsizetype k) {
    // Computed in 64 bits, so that a later tick smaller than the earlier one gives a negative gap
    // and no pause instead of a huge one: 1000 and 1040 give 40, 4294967290 and 4 give 0. Step k +
    // 1 must exist; the callers test that.
    const int64_t gap = int64_t(track[k + 1].tick) - int64_t(track[k].tick);
    return gap > 0 ? ULONG(gap) : 0;
}

// Reads the track's two lists; false when either is missing, empty or bad.
bool readTrack(const kp::xml::Element& element, const char* values, KpTransformTrack& track) {
    // The steps come first, as the ticks are stored into them. Only a full success replaces the
    // caller's track.
    KpTransformTrack read;
    if (!ReadSlideSteps(element.attributeOr(values, QString()), read)) return false;
    if (!ReadSlideTicks(element.attributeOr("Times", QString()), read)) return false;
    track = std::move(read);
    return true;
}

// The value of an argument as a float (NaN when it is not a number).
float argumentNumber(const KpCommandArguments& arguments, qsizetype index, float fallback) {
    // NaN lets the callers refuse a wrong value with the same isfinite test that catches
    // infinities.
    bool ok = false;
    const float v = arguments.value(index, fallback).toFloat(&ok);
    return ok ? v : std::nanf("");
}
KpTransformTrack argumentTrack(const KpCommandArguments& arguments, qsizetype index) {
    // A value of another type gives an empty track, which setUp then fills with one step.
    const QVariant value = arguments.value(index);
    return value.canConvert<KpTransformTrack>() ? value.value<KpTransformTrack>() : KpTransformTrack{};
}
// The playback direction for the command's execute type: +1 forward, -1
// back, 0 nothing.
int playDirection(CommandExecuteType type, bool undo) {
    // Undoing a record of type undo runs forward (+1), as two reversals cancel out; playing it
    // without undo gives -1.
    if (type == cmdExecuteYes || type == cmdExecuteRedo) return undo ? -1 : 1;
    if (type == cmdExecuteUndo) return undo ? 1 : -1;
    return 0;
}

} // namespace

// Builds the list layout findTarget expects: the slide's NetID first, then those of its items. A
// null slide means the active one.
KpNetIDList kp::commands::SlideContentIds(IKpPresentation* presentation, IKpSlide* slide) {
    IKpDocumentServices* services = servicesOf(presentation);
    kp::ComPtr<IKpSlide> active = slide ? kp::ComPtr<IKpSlide>(slide) : activeSlideOf(services);
    if (!active || !services) return {};
    KpNetIDList ids{netIdOf(active.get())};
    QList<IKpPrimitiveItem*> items;
    services->GetItems(active.get(), itemListWhole, &items);
    for (IKpPrimitiveItem* item : items) ids.append(netIdOf(item));
    return ids;
}

void kp::commands::TransformSlideContent(IKpPresentation* presentation, const KpNetIDList& ids,
                                         const SlideTransform& t, bool scaleFirst) {
    IKpDocumentServices* services = servicesOf(presentation);
    Target target;
    if (!findTarget(services, ids, target)) return;
    translateAndScale(target, t, scaleFirst);
    if (kp::ComPtr<IKpSlide> active = activeSlideOf(services)) active->put_NeedUpdateRect(VARIANT_TRUE);
    invalidateCanvas(presentation, services);
}

// Appends to m_ids, so that list has to be empty beforehand for the slide's NetID to land in
// m_ids[0], where findTarget looks for it.
template <class T>
void CKpCommandSlideTransform<T>::setUp(const SlideTransform& total, const KpTransformTrack& track, IKpSlide* slide) {
    m_total = total;
    m_track = track;
    // At least one step is needed, since ToXmlElement writes no track from an empty one. The step
    // holds the offsets for the move command and the rates for the other two.
    if (m_track.isEmpty()) {
        const bool moves = std::is_same_v<T, CKpCommandSlideTranslate>;
        m_track.append(KpTransformStep{moves ? total.dx : total.rx, moves ? total.dy : total.ry, 0,
                                       kp::win::GetTickCount()});
    }
    this->m_ids += SlideContentIds(this->m_presentation, slide);
}

// The body of setUp is in this source file, so other sources can link only against the instances
// made here.
template class CKpCommandSlideTransform<CKpCommandSlideTranslate>;
template class CKpCommandSlideTransform<CKpCommandSlideScale>;
template class CKpCommandSlideTransform<CKpCommandSlideTranslateAndScale>;

// --- translate -----------------------------------------------------------------------------------

void CKpCommandSlideTranslate::SetParameters(const KpTransformTrack& track, float dx, float dy, IKpSlide* slide) {
    SlideTransform total;
    total.dx = dx;
    total.dy = dy;
    setUp(total, track, slide);
}

// Values are dx, dy and the track; object 0 is the slide. The track may be left out, as setUp
// supplies one step, and a null slide stands for the active one.
HRESULT CKpCommandSlideTranslate::SetArguments(KpCommandArguments& arguments) {
    const float dx = argumentNumber(arguments, 0, 0), dy = argumentNumber(arguments, 1, 0);
    if (arguments.values.size() < 2 || !std::isfinite(dx) || !std::isfinite(dy)) return E_INVALIDARG;
    SetParameters(argumentTrack(arguments, 2), dx, dy, arguments.object<IKpSlide>(0).get());
    return S_OK;
}

// The unnamed flag asks for the inverse order, which makes no difference to a move alone.
void CKpCommandSlideTranslate::transform(const KpNetIDList& list, const SlideTransform& t, bool) {
    Target target;
    if (!findTarget(m_services, list, target)) return;
    target.begin(translateTransform);
    for (const auto& item : target.items) item->Translate(t.dx, t.dy, 1);
    target.end(translateTransform);
    target.slide->Translate(t.dx, t.dy, VARIANT_TRUE);
    target.slide->put_NeedUpdateRect(VARIANT_TRUE);
    invalidateCanvas(m_presentation, m_services);
}

// A total that cannot be inverted is left unplayed and still answers S_OK; a null list answers
// S_FALSE.
HRESULT CKpCommandSlideTranslate::playBack(LONG* playerList, bool undo) {
    if (!playerList) return S_FALSE;
    const int direction = playDirection(m_executeType, undo);
    SlideTransform t = m_total;
    if (direction == 0 || (direction < 0 && !m_total.inverse(&t))) return S_OK;
    transform(SlideTargetList(m_ids, playerList), t, direction < 0);
    return S_OK;
}

// A record of type undo or redo is applied in one go through playBack. Others run the track: the
// canvas is repainted after each step, while the slide itself moves once at the end, by the total.
HRESULT CKpCommandSlideTranslate::LocalPlayBack(LONG* playerList, IKpCommandsPlayer* player) {
    Target check;
    if (!playerList || m_ids.isEmpty() || !findTarget(m_services, {m_ids[0]}, check)) return S_FALSE;
    const KpNetIDList list = SlideTargetList(m_ids, playerList);
    if (m_executeType == cmdExecuteUndo || m_executeType == cmdExecuteRedo)
        return playBack(playerList, false); // the type itself says which way
    Target target;
    findTarget(m_services, list, target);
    // One BeginTransform spans the whole track, and each step passes its running value since the
    // start, not the difference from the step before.
    target.begin(translateTransform);
    for (qsizetype k = 0; k < m_track.size(); ++k) {
        for (const auto& item : target.items) item->Translate(m_track[k].first, m_track[k].second, 1);
        invalidateCanvas(m_presentation, m_services);
        // No pause follows the last step, and without a player the steps run on without pauses.
        if (k + 1 < m_track.size() && player) player->WaitTime(pauseAfter(m_track, k));
    }
    target.end(translateTransform);
    target.slide->Translate(m_total.dx, m_total.dy, VARIANT_TRUE);
    invalidateSlide(m_services, target.slide.get());
    return S_OK;
}

// O and P hold the offset here; in the two scaling commands the same names hold the centre.
HRESULT CKpCommandSlideTranslate::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                               SaveFileOption) {
    const HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    writeNumber(element, "O", m_total.dx, 0);
    writeNumber(element, "P", m_total.dy, 0);
    if (m_track.isEmpty()) return E_FAIL;
    element.setAttribute("Offsets", WriteSlideSteps(m_track, "%4.0f"));
    element.setAttribute("Times", WriteSlideTicks(m_track, false));
    return S_OK;
}

HRESULT CKpCommandSlideTranslate::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                 LoadFileOption option) {
    const HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    // With this flag the first entry is dropped, so that the one after it becomes m_ids[0], which
    // the rest of the code reads as the slide. The other two commands do the same.
    if ((int32_t(option) & loadOldDpbInformation) && !m_ids.isEmpty()) m_ids.removeFirst();
    m_total.dx = readNumber(element, "O", 0);
    m_total.dy = readNumber(element, "P", 0);
    return readTrack(element, "Offsets", m_track) ? S_OK : E_FAIL;
}

// --- scale ---------------------------------------------------------------------------------------

void CKpCommandSlideScale::SetParameters(const KpTransformTrack& track, float cx, float cy, float rx, float ry,
                                         IKpSlide* slide) {
    SlideTransform total;
    total.cx = cx;
    total.cy = cy;
    total.rx = rx;
    total.ry = ry;
    setUp(total, track, slide);
}

// Values are cx, cy, rx, ry and the track. A number left out would read as 0 for the centre and 1
// for the rates, yet fewer than four values are refused.
HRESULT CKpCommandSlideScale::SetArguments(KpCommandArguments& arguments) {
    float v[4];
    for (int i = 0; i < 4; ++i) v[i] = argumentNumber(arguments, i, i < 2 ? 0 : 1);
    if (arguments.values.size() < 4) return E_INVALIDARG;
    for (float each : v)
        if (!std::isfinite(each)) return E_INVALIDARG;
    SetParameters(argumentTrack(arguments, 4), v[0], v[1], v[2], v[3], arguments.object<IKpSlide>(0).get());
    return S_OK;
}

void CKpCommandSlideScale::transform(const KpNetIDList& list, const SlideTransform& t, bool) {
    Target target;
    if (!findTarget(m_services, list, target)) return;
    for (const auto& item : target.items) {
        item->BeginTransform(scaleTransform, 0);
        item->Scale(t.cx, t.cy, t.rx, t.ry, 1);
        item->EndTransform(scaleTransform, 0);
    }
    target.slide->Scale(t.cx, t.cy, t.rx, t.ry, VARIANT_TRUE);
    invalidateSlide(m_services, target.slide.get());
}

// Unlike in the move command, a null list is an error here, E_FAIL and not S_FALSE.
HRESULT CKpCommandSlideScale::playBack(LONG* playerList, bool undo) {
    if (!playerList) return E_FAIL;
    const int direction = playDirection(m_executeType, undo);
    SlideTransform t = m_total;
    if (direction == 0 || (direction < 0 && !m_total.inverse(&t))) return S_OK;
    transform(SlideTargetList(m_ids, playerList), t, direction < 0);
    return S_OK;
}

// The centre comes from the total and stays fixed through the track; only the rates change from
// step to step. The slide is scaled once, after the items have run through all the steps.
HRESULT CKpCommandSlideScale::LocalPlayBack(LONG* playerList, IKpCommandsPlayer* player) {
    Target check;
    if (!playerList || m_ids.isEmpty() || !findTarget(m_services, {m_ids[0]}, check)) return S_FALSE;
    if (m_executeType == cmdExecuteUndo || m_executeType == cmdExecuteRedo)
        return playBack(playerList, false); // the type itself says which way
    Target target;
    findTarget(m_services, SlideTargetList(m_ids, playerList), target);
    for (qsizetype k = 0; k < m_track.size(); ++k) {
        for (const auto& item : target.items) {
            item->BeginTransform(scaleTransform, 0);
            item->Scale(m_total.cx, m_total.cy, m_track[k].first, m_track[k].second, 1);
            item->EndTransform(scaleTransform, 0);
        }
        invalidateCanvas(m_presentation, m_services);
        if (k + 1 < m_track.size() && player) player->WaitTime(pauseAfter(m_track, k));
    }
    target.slide->Scale(m_total.cx, m_total.cy, m_total.rx, m_total.ry, VARIANT_TRUE);
    invalidateSlide(m_services, target.slide.get());
    return S_OK;
}

HRESULT CKpCommandSlideScale::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element, SaveFileOption) {
    const HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    writeNumber(element, "O", m_total.cx, 0);
    writeNumber(element, "P", m_total.cy, 0);
    writeNumber(element, "R", m_total.rx, 1);
    writeNumber(element, "S", m_total.ry, 1);
    if (m_track.isEmpty()) return E_FAIL;
    element.setAttribute("Rates", WriteSlideSteps(m_track, "%f"));
    // The first tick is written unsigned here and signed by the other two commands; ReadSlideTicks
    // takes either.
    element.setAttribute("Times", WriteSlideTicks(m_track, true));
    return S_OK;
}

HRESULT CKpCommandSlideScale::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                             LoadFileOption option) {
    const HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    if ((int32_t(option) & loadOldDpbInformation) && !m_ids.isEmpty()) m_ids.removeFirst();
    // The defaults must match those in ToXmlElement, since writeNumber leaves such values out: no
    // "R" means a rate of 1.
    m_total.cx = readNumber(element, "O", 0);
    m_total.cy = readNumber(element, "P", 0);
    m_total.rx = readNumber(element, "R", 1);
    m_total.ry = readNumber(element, "S", 1);
    return readTrack(element, "Rates", m_track) ? S_OK : E_FAIL;
}

// --- translate and scale -------------------------------------------------------------------------

void CKpCommandSlideTranslateAndScale::SetParameters(const KpTransformTrack& track, float dx, float dy, float cx,
                                                     float cy, float rx, float ry, IKpSlide* slide) {
    setUp(SlideTransform{dx, dy, cx, cy, rx, ry}, track, slide);
}

// Values are dx, dy, cx, cy, rx, ry and the track. All six numbers must be given and finite, and
// they are tested before SetParameters runs, so a refused call leaves the command as it was.
HRESULT CKpCommandSlideTranslateAndScale::SetArguments(KpCommandArguments& arguments) {
    float v[6];
    for (int i = 0; i < 6; ++i) v[i] = argumentNumber(arguments, i, i < 4 ? 0 : 1);
    if (arguments.values.size() < 6) return E_INVALIDARG;
    for (float each : v)
        if (!std::isfinite(each)) return E_INVALIDARG;
    SetParameters(argumentTrack(arguments, 6), v[0], v[1], v[2], v[3], v[4], v[5],
                  arguments.object<IKpSlide>(0).get());
    return S_OK;
}

// An inverse has to scale before it moves, so the flag goes on as scaleFirst.
void CKpCommandSlideTranslateAndScale::transform(const KpNetIDList& list, const SlideTransform& t, bool inverse) {
    TransformSlideContent(m_presentation, list, t, inverse);
}

HRESULT CKpCommandSlideTranslateAndScale::LocalPlayBack(LONG* playerList, IKpCommandsPlayer* player) {
    Target check;
    if (!playerList || m_ids.isEmpty() || !findTarget(m_services, {m_ids[0]}, check)) return S_FALSE;
    const KpNetIDList list = SlideTargetList(m_ids, playerList);
    // Undo and redo are resolved here and not through playBack: redo takes the total as it is,
    // undo its inverse with the scaling first. A total that cannot be inverted leaves the slide
    // alone, with S_OK.
    if (m_executeType == cmdExecuteUndo || m_executeType == cmdExecuteRedo) {
        SlideTransform t = m_total;
        const bool back = m_executeType == cmdExecuteUndo;
        if (!back || m_total.inverse(&t)) transform(list, t, back);
        return S_OK;
    }
    Target target;
    findTarget(m_services, list, target);
    if (!m_track.isEmpty()) target.begin(kTranslateAndScale);
    // Each step passes the totals, so the track sets only the number of frames and the pauses
    // between them.
    for (qsizetype k = 0; k < m_track.size(); ++k) {
        for (const auto& item : target.items) {
            item->Translate(m_total.dx, m_total.dy, 1);
            item->Scale(m_total.cx, m_total.cy, m_total.rx, m_total.ry, 1);
        }
        invalidateCanvas(m_presentation, m_services);
        if (k + 1 < m_track.size() && player) player->WaitTime(pauseAfter(m_track, k));
    }
    if (!m_track.isEmpty()) target.end(kTranslateAndScale);
    target.slide->Translate(m_total.dx, m_total.dy, VARIANT_TRUE);
    target.slide->Scale(m_total.cx, m_total.cy, m_total.rx, m_total.ry, VARIANT_TRUE);
    invalidateSlide(m_services, activeSlideOf(m_services).get());
    return S_OK;
}

HRESULT CKpCommandSlideTranslateAndScale::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                       SaveFileOption) {
    const HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    writeNumber(element, "M", m_total.dx, 0);
    writeNumber(element, "N", m_total.dy, 0);
    writeNumber(element, "O", m_total.cx, 0);
    writeNumber(element, "P", m_total.cy, 0);
    writeNumber(element, "R", m_total.rx, 1);
    writeNumber(element, "S", m_total.ry, 1);
    // S_FALSE is a success code, so a caller that tests with FAILED goes on with the attributes
    // set so far; the other two commands answer E_FAIL.
    if (m_track.isEmpty()) return S_FALSE;
    element.setAttribute("Rates", WriteSlideSteps(m_track, "%f"));
    element.setAttribute("Times", WriteSlideTicks(m_track, false));
    return S_OK;
}

HRESULT CKpCommandSlideTranslateAndScale::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                                         LoadFileOption option) {
    const HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    if ((int32_t(option) & loadOldDpbInformation) && !m_ids.isEmpty()) m_ids.removeFirst();
    m_total.dx = readNumber(element, "M", 0);
    m_total.dy = readNumber(element, "N", 0);
    m_total.cx = readNumber(element, "O", 0);
    m_total.cy = readNumber(element, "P", 0);
    m_total.rx = readNumber(element, "R", 1);
    m_total.ry = readNumber(element, "S", 1);
    // A missing or bad track is S_FALSE here too, not a failure, and the totals read above stand.
    return readTrack(element, "Rates", m_track) ? S_OK : S_FALSE;
}
