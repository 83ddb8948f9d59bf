/*
 * Keeps animation effects on slide items: an effect ties a name, a start type and times to a range
 * of items, and a list holds effects in order for one owner. Adding an effect also puts a button
 * on the slide, whose action names the effect by its NetID. A play brings the items to their
 * starting state, builds a schedule and waits in a nested event loop, so other calls can arrive
 * before it returns. A list and its clones share one play slot, through which a running play is
 * found and cut short. Both types store themselves as XML, and the owner must be set before
 * reading, because items are looked up on the owner's slide.
 */
#include "canvas/lesson/KpItemEffect.h"

#include "canvas/lesson/KpEffectPlayer.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/paint/KpSlideCache.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpActionSetting.h"
#include "interfaces/IKpActionSettings.h"
#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"

#include <QEventLoop>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>
#include <optional>

Q_LOGGING_CATEGORY(lcEffect, "kp.lesson.effect")

namespace {

// A stored 64-bit value: decimal, signed (all ones is "-1").
std::optional<int64_t> int64Of(const QString& text) {
    // Empty text, trailing letters and numbers beyond the signed range fail the conversion and
    // give nullopt. So " 42 " gives 42, while "18446744073709551615" is refused; the same bits
    // have to be written as "-1".
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return int64_t(v);
}

// Zero is stored as a missing attribute, and one left on the element by an earlier write is taken
// away. Larger unsigned values pass through the signed type, so all ones comes out as "-1".
void setOrRemove(const kp::xml::Element& e, const char* name, int64_t value) {
    if (value == 0) e.removeAttribute(name);
    else e.setAttribute(name, QString::number(qlonglong(value)));
}

// Reads a 64-bit attribute into value; absent leaves it, bad text is refused with a log line.
void readInt64(const kp::xml::Element& e, const char* name, uint64_t& value, bool allowNegativeOne) {
    const std::optional<QString> text = e.attribute(name);
    if (!text) return;
    const std::optional<int64_t> v = int64Of(*text);
    // A negative number is refused, except that -1 passes where the caller allows it.
    // FromXmlElement allows it for the two times and not for the duration or the NetID.
    if (!v || (*v < 0 && !(allowNegativeOne && *v == -1))) {
        qCWarning(lcEffect) << "stored effect" << name << "is no usable 64-bit value, kept as it was:" << *text;
        return;
    }
    // The cast turns an allowed -1 back into all ones, so a time of that value survives saving and
    // loading.
    value = uint64_t(*v);
}

// Shared by the effect and the list: makes a document with the given root, lets the object fill
// it, and returns the root's text. The result of ToXmlElement is not looked at, so an option
// without saveBaseInformation yields the bare root.
template <class T>
QString storageText(T* self, const char* root, SaveFileOption option) {
    kp::xml::Document document;
    kp::xml::Element e = document.createElement(root);
    document.setDocumentElement(e);
    e = document.documentElement();
    self->ToXmlElement(document, e, option);
    return e.xml();
}

} // namespace

// A linear search in which the first match wins. NetID 0 counts as "no item" and finds nothing, as
// does a null slide. The index runs over get_ItemsCount and belongs to ItemFromAll; Delete below
// uses the other pair, get_Count and Item, and the two should not be mixed.
kp::ComPtr<IKpPrimitiveItem> kp::lesson::FindSlideItem(IKpSlide* slide, uint64_t netId) {
    if (!slide || netId == 0) return {};
    kp::ComPtr<IKpPrimitiveItems> items;
    if (FAILED(slide->get_PrimitiveItems(items.put())) || !items) return {};
    ULONG count = 0;
    items->get_ItemsCount(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (FAILED(items->ItemFromAll(KpVariant(int32_t(i)), item.put())) || !item) continue;
        uint64_t id = 0;
        item->get_NetID(&id);
        if (id == netId) return item;
    }
    return {};
}

// --- CKpItemEffect -------------------------------------------------------------------

HRESULT CKpItemEffect::get_Name(QString* name) {
    if (!name) return E_POINTER;
    *name = m_name;
    return S_OK;
}

// Fails for every effect, whatever its range holds. The output is set to null first, so a caller
// that overlooks the result does not keep a stray pointer.
HRESULT CKpItemEffect::get_Item(IKpPrimitiveItem** item) {
    if (item) *item = nullptr;
    return E_FAIL;
}

HRESULT CKpItemEffect::get_EffectStratType(int32_t* type) {
    if (!type) return E_POINTER;
    *type = m_startType;
    return S_OK;
}

HRESULT CKpItemEffect::put_EffectStratType(int32_t type) {
    m_startType = type;
    return S_OK;
}

HRESULT CKpItemEffect::get_EffectUrationTime(uint64_t* duration) {
    if (!duration) return E_POINTER;
    *duration = m_duration;
    return S_OK;
}

HRESULT CKpItemEffect::put_EffectUrationTime(uint64_t duration) {
    m_duration = duration;
    return S_OK;
}

HRESULT CKpItemEffect::get_EffectVisible(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = m_visible ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Switching on shows the items at once. Switching off just records the flag; StartExecute reads it
// later, for a fly in, to decide whether the items begin hidden.
HRESULT CKpItemEffect::put_EffectVisible(VARIANT_BOOL value) {
    m_visible = value != VARIANT_FALSE;
    if (m_visible) SetRangeHidden(false);
    return S_OK;
}

// Blocks the caller but not the application: events are handled while the effect runs, so the list
// or the slide may have changed by the time this returns.
HRESULT CKpItemEffect::Execute() {
    // The animation's frames run from the event loop; the call returns when they are done.
    kp::lesson::EffectAnimation animation(this);
    QEventLoop loop;
    QObject::connect(&animation, &kp::lesson::EffectAnimation::done, &loop, &QEventLoop::quit);
    animation.start();
    // An animation that is already over after start() has sent its done signal before the loop
    // runs. Quitting a loop that is not running has no effect, so without this test exec() would
    // wait for a signal that does not come again.
    if (!animation.finished()) loop.exec();
    return S_OK;
}

HRESULT CKpItemEffect::StopEffect() { return S_FALSE; }

// Brings the items to the state they have before the effect moves them. It must run ahead of the
// animation, since the fly distances are worked out here. A rotation changes nothing, and an empty
// range gives S_FALSE.
HRESULT CKpItemEffect::StartExecute() {
    if (m_range.empty()) return S_FALSE;
    const QRectF box = RangeBoundingBox();
    if (m_name == kp::lesson::kEffectFlyIn) {
        // The distance is the right edge of the common box, not its width: a box at x 300 with
        // width 120 gives 420, the shift to the left that brings its right edge to x 0.
        m_flyInDistance = float(box.right());
        SetRangeHidden(!m_visible);
    } else if (m_name == kp::lesson::kEffectFlyOut) {
        m_flyOutDistance = float(box.right());
        SetRangeHidden(false);
    } else if (m_name == kp::lesson::kEffectFadeIn) {
        // Unlike a fly in, a fade in hides its items whatever m_visible says.
        SetRangeHidden(true);
    }
    return S_OK;
}

// Sets the state the items are left in: shown after a fly in, hidden after a fly out. A fade in is
// hidden here and in StartExecute alike, so neither of the two leaves its items on view. Delete
// undoes this hiding before it drops an effect.
HRESULT CKpItemEffect::EndExecute() {
    if (m_name == kp::lesson::kEffectFlyIn) SetRangeHidden(false);
    else if (m_name == kp::lesson::kEffectFlyOut || m_name == kp::lesson::kEffectFadeIn) SetRangeHidden(true);
    return S_OK;
}

// Sets the visibility first and tells the slide's cache second, so that the cache finds the new
// state when it reads the items again. Items without IKpItemProperties are passed over, and an
// owner slide that is no CKpSlide gets no cache calls.
void CKpItemEffect::SetRangeHidden(bool hide) {
    if (m_range.empty()) return;
    for (const kp::ComPtr<IKpPrimitiveItem>& item : m_range)
        if (kp::ComPtr<IKpItemProperties> properties = item.as<IKpItemProperties>())
            properties->put_Visible(hide ? VARIANT_FALSE : VARIANT_TRUE);
    // The slide's picture is rendered again where the items stand (they
    // paint a little beyond their boxes); a canvas showing the slide
    // repaints that part.
    if (auto* slide = dynamic_cast<CKpSlide*>(m_owner.slide)) {
        // The slide's index of its shown items keeps their visibility: it reads it again.
        slide->cache().ItemsMoved();
        // With the margin of 10, a box at (100, 50) sized 200 by 80 has the area from (90, 40),
        // sized 220 by 100, rendered again.
        slide->cache().InvalidateSlideRect(RangeBoundingBox().adjusted(-10, -10, 10, 10), true);
    }
}

// Joins the boxes of the items: (10, 10, 20, 20) and (50, 0, 10, 40) give (10, 0, 50, 40). An item
// that reports no box is left out. If none reports one, the result is a null rectangle, whose
// right and bottom are 0.
QRectF CKpItemEffect::RangeBoundingBox() const {
    QRectF box;
    for (const kp::ComPtr<IKpPrimitiveItem>& item : m_range) {
        float x = 0, y = 0, w = 0, h = 0;
        if (FAILED(item->GetBoundingBox(&x, &y, &w, &h))) continue;
        const QRectF r(x, y, w, h);
        box = box.isNull() ? r : box.united(r);
    }
    return box;
}

// The copy points to the same slide items and keeps the NetID and the button of the source, so
// playing it moves the very same items. The fly distances are not carried over; StartExecute works
// them out for the copy.
kp::ComPtr<CKpItemEffect> CKpItemEffect::CloneWith(int32_t startType) const {
    kp::ComPtr<CKpItemEffect> copy = CKpItemEffect::create();
    if (!copy) return {};
    copy->m_name = m_name;
    copy->m_range = m_range;
    copy->m_netId = m_netId;
    copy->m_duration = m_duration;
    copy->m_startTime = m_startTime;
    copy->m_endTime = m_endTime;
    copy->m_owner = m_owner;
    copy->m_visible = m_visible;
    copy->m_buttonNetId = m_buttonNetId;
    copy->m_startType = startType;
    return copy;
}

HRESULT CKpItemEffect::ToString(SaveFileOption option, QString* xml) {
    if (!xml) return E_POINTER;
    *xml = storageText(this, "ItemEffect", option);
    return S_OK;
}

// Text that does not parse leaves the effect untouched, since the fields are changed in
// FromXmlElement and that is not reached.
HRESULT CKpItemEffect::FromString(const QString& xml, LoadFileOption option) {
    kp::xml::Result result;
    kp::xml::Document document = kp::xml::Document::fromXml(xml, &result);
    if (!result || document.documentElement().isNull()) {
        qCWarning(lcEffect) << "effect text does not parse, nothing read";
        return E_FAIL;
    }
    return FromXmlElement(document, document.documentElement(), option);
}

// Without saveBaseInformation nothing is written and the call still succeeds. Empty values remove
// their attribute, so an element that already carries older values can be written over.
HRESULT CKpItemEffect::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& e, SaveFileOption option) {
    if (!(option & saveBaseInformation)) return S_OK;
    if (e.isNull()) return E_FAIL;
    if (m_name.isEmpty()) e.removeAttribute("EffectName");
    else e.setAttribute("EffectName", m_name);
    setOrRemove(e, "EffectType", m_startType);
    setOrRemove(e, "EffectStratTime", int64_t(m_startTime));
    setOrRemove(e, "EffectEndTime", int64_t(m_endTime));
    // The duration is always written: left out, it would read back as the
    // default two seconds, and an instant effect would play slowly. Readers
    // that take 0 for "absent" keep their default, as before.
    e.setAttribute("EffectUration", QString::number(qlonglong(m_duration)));
    setOrRemove(e, "EffectNetID", int64_t(m_netId));
    QString ids;
    // Items 12 and 15 become "12,15,"; the reader skips the empty part after the last comma. An
    // item that gives no NetID is written as 0, which the reader passes over with a log line.
    for (const kp::ComPtr<IKpPrimitiveItem>& item : m_range) {
        uint64_t id = 0;
        item->get_NetID(&id);
        ids += QString::number(qlonglong(id)) + QLatin1Char(',');
    }
    if (ids.isEmpty()) e.removeAttribute("EffectRangeNetIDs");
    else e.setAttribute("EffectRangeNetIDs", ids);
    return S_OK;
}

// The effect's owner must be set and the items must be on its slide before this runs, or the
// stored NetIDs find nothing and the range stays empty. That is no error: the call returns S_OK,
// and StartExecute then answers S_FALSE.
HRESULT CKpItemEffect::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& e, LoadFileOption option) {
    if (!(option & loadBaseInformation)) return S_OK;
    if (e.isNull()) return E_FAIL;
    m_name = e.attributeOr("EffectName", QString());
    // The start type is reset, unlike the times, the duration and the NetID below, which keep
    // their present values when their attributes are absent. A missing or unreadable type thus
    // ends as 0, outside the range 1 to 3.
    m_startType = 0;
    if (const std::optional<QString> text = e.attribute("EffectType")) {
        bool ok = false;
        const int v = text->trimmed().toInt(&ok, 10);
        if (ok) m_startType = v;
        else qCWarning(lcEffect) << "stored EffectType is no number, the effect is not played:" << *text;
    }
    if (m_startType < 1 || m_startType > 3)
        qCInfo(lcEffect) << "stored effect start type" << m_startType << "is never played";
    readInt64(e, "EffectStratTime", m_startTime, true);
    readInt64(e, "EffectEndTime", m_endTime, true);
    readInt64(e, "EffectUration", m_duration, false);
    readInt64(e, "EffectNetID", m_netId, false);
    // The stored range replaces the present one. From "12,15,12," with both items on the slide, 12
    // and 15 are kept in that order and the second 12 is dropped.
    m_range.clear();
    const QString ids = e.attributeOr("EffectRangeNetIDs", QString());
    for (const QString& part : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<int64_t> id = int64Of(part);
        if (!id || *id == 0) {
            qCWarning(lcEffect) << "stored effect range holds no NetID, skipped:" << part;
            continue;
        }
        kp::ComPtr<IKpPrimitiveItem> item = kp::lesson::FindSlideItem(m_owner.slide, uint64_t(*id));
        if (!item) {
            qCInfo(lcEffect) << "effect item" << qlonglong(*id) << "is no longer on its slide, dropped";
            continue;
        }
        bool repeated = false;
        // Compares the item objects, not the numbers, so one item found twice counts once however
        // its NetID was spelled. Kept twice, it would be handled twice in each pass over the
        // range.
        for (const kp::ComPtr<IKpPrimitiveItem>& held : m_range) repeated = repeated || held.get() == item.get();
        if (repeated) {
            qCInfo(lcEffect) << "effect item" << qlonglong(*id) << "named twice, kept once";
            continue;
        }
        m_range.push_back(item);
    }
    return S_OK;
}

HRESULT CKpItemEffect::GetStorageState(VARIANT_BOOL* value) {
    if (value) *value = VARIANT_TRUE;
    return S_OK;
}

const kp::DispatchTable<CKpItemEffect>& CKpItemEffect::dispatchTable() {
    using C = CKpItemEffect;
    // Built on the first call and shared by all effects. Late-bound callers go by these names and
    // ids, so the spellings are part of the interface and have to stay as they are.
    static const auto table = kp::DispatchTable<C>()
                                  .property(kp::DISPID_EffectName, u"Name", &C::get_Name)
                                  .property(kp::DISPID_EffectItem, u"Item", &C::get_Item)
                                  .property(kp::DISPID_EffectStratType, u"EffectStratType", &C::get_EffectStratType,
                                            &C::put_EffectStratType)
                                  .property(kp::DISPID_EffectUrationTime, u"EffectUrationTime",
                                            &C::get_EffectUrationTime, &C::put_EffectUrationTime)
                                  .property(kp::DISPID_EffectVisible, u"EffectVisible", &C::get_EffectVisible,
                                            &C::put_EffectVisible)
                                  .method(kp::DISPID_EffectExecute, u"Execute", &C::Execute)
                                  .method(kp::DISPID_EffectStopEffect, u"StopEffect", &C::StopEffect)
                                  .method(kp::DISPID_EffectStartExecute, u"StartExecute", &C::StartExecute)
                                  .method(kp::DISPID_EffectEndExecute, u"EndExecute", &C::EndExecute);
    return table;
}

// --- CKpItemEffectInfos --------------------------------------------------------------

namespace {
// The elements of an array argument (a single value is an array of one).
QList<KpVariant> elementsOf(const KpVariant& arg) {
    // An argument passed by reference is resolved first, so the type tests see the value itself.
    // The array flag is tested as a bit because it is combined with the element type. Empty and
    // null give no elements rather than one empty element.
    const KpVariant v = arg.dereferenced();
    if (v.vt() & VT_ARRAY) return v.arrayElements();
    if (v.vt() == VT_EMPTY || v.vt() == VT_NULL) return {};
    return {v};
}
} // namespace

const kp::DispatchTable<CKpItemEffectInfos>& CKpItemEffectInfos::dispatchTable() {
    using C = CKpItemEffectInfos;
    static const auto table =
        kp::DispatchTable<C>()
            .property(kp::DISPID_EffectsCount, u"Count", &C::get_Count)
            .method(kp::DISPID_EffectsAdd, u"Add", &C::Add)
            .method(kp::DISPID_EffectsDelete, u"Delete", &C::Delete)
            .method(kp::DISPID_EffectsGetEffect, u"GetEffect", &C::GetEffect)
            .method(kp::DISPID_EffectsChangePos, u"ChangePos", &C::ChangePos)
            .method(kp::DISPID_EffectsIsCanNext, u"IsCanNext", &C::IsCanNext)
            .method(kp::DISPID_EffectsNext, u"Next", &C::Next)
            .method(kp::DISPID_EffectsStop, u"Stop", &C::Stop)
            .custom(kp::DISPID_EffectsExecutiveEffects, u"ExecutiveEffects",
                    [](C& list, WORD flags, DISPPARAMS* params, KpVariant* result, EXCEPINFO*, UINT*) -> HRESULT {
                        // ExecutiveEffects takes two lists, so its arguments are unpacked by hand.
                        // The checks come before the arguments are touched: without the count
                        // check, rgvarg[1] could lie beyond the array.
                        if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
                        if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
                        if (params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
                        // Arguments come last first.
                        QList<uint64_t> ids;
                        // For a call with (7, 9) and (1, 2), rgvarg[1] holds the NetIDs 7 and 9
                        // and rgvarg[0] the types 1 and 2. One element that cannot be converted
                        // refuses the whole call before anything is played.
                        for (const KpVariant& v : elementsOf(params->rgvarg[1])) {
                            KpVariant id = v;
                            if (FAILED(id.changeTypeInPlace(VT_UI8))) return DISP_E_TYPEMISMATCH;
                            ids << id.ui8();
                        }
                        QList<int32_t> types;
                        for (const KpVariant& v : elementsOf(params->rgvarg[0])) {
                            KpVariant type = v;
                            if (FAILED(type.changeTypeInPlace(VT_I4))) return DISP_E_TYPEMISMATCH;
                            types << type.i4();
                        }
                        if (result) result->clear();
                        return list.ExecutiveEffects(&ids, &types);
                    })
            .method(kp::DISPID_EffectsGetEffectByNetID, u"GetEffectByNetID", &C::GetEffectByNetID)
            .method(kp::DISPID_EffectsChangeEffectsPosInAction, u"ChangeEffectsPosInAction",
                    &C::ChangeEffectsPosInAction)
            .method(kp::DISPID_EffectsClonedEffectInfos, u"ClonedEffectInfos", &C::ClonedEffectInfos);
    return table;
}

kp::ComPtr<CKpItemEffectInfos> CKpItemEffectInfos::Make(const kp::lesson::EffectOwner& owner) {
    kp::ComPtr<CKpItemEffectInfos> list = CKpItemEffectInfos::create();
    if (list) list->m_owner = owner;
    return list;
}

// Effects hold their own copy of the owner and use it to find items and to repaint, so a new owner
// must reach those already in the list. Their ranges are not looked up again and keep the items
// they had.
void CKpItemEffectInfos::SetOwner(const kp::lesson::EffectOwner& owner) {
    m_owner = owner;
    for (const kp::ComPtr<CKpItemEffect>& effect : m_effects) effect->m_owner = owner;
}

HRESULT CKpItemEffectInfos::get_Count(ULONG* count) {
    if (!count) return E_POINTER;
    *count = ULONG(m_effects.size());
    return S_OK;
}

// Makes the effect, its button and the button's action, and puts the effect in the list as the
// last step, so a refusal on the way leaves the list as it was. Refusals come back as S_FALSE,
// which SUCCEEDED accepts; callers have to compare with S_OK.
HRESULT CKpItemEffectInfos::Add(LONG index, const QString& name, IKpPrimitiveItemRange* range) {
    if (!range) return E_POINTER;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    ULONG count = 0;
    range->get_Count(&count);
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (SUCCEEDED(range->GetItem(KpVariant::fromInt(int32_t(i)), item.put())) && item) items.push_back(item);
    }
    if (items.empty()) {
        qCInfo(lcEffect) << "an effect needs items to animate; none given";
        return S_FALSE;
    }
    // The button goes on the list's own slide, beside the items, and only
    // where a canvas window shows the lesson.
    auto* presentation = dynamic_cast<CKpPresentation*>(m_owner.presentation);
    LONG canvasWnd = 0;
    kp::ComPtr<IKpPrimitiveItems> slideItems;
    if (!presentation || FAILED(presentation->get_CanvasWnd(&canvasWnd)) || !canvasWnd || !m_owner.slide ||
        FAILED(m_owner.slide->get_PrimitiveItems(slideItems.put())) || !slideItems) {
        qCInfo(lcEffect) << "no effect without a canvas window";
        return S_FALSE;
    }
    kp::ComPtr<CKpItemEffect> effect = CKpItemEffect::create();
    if (!effect) return E_OUTOFMEMORY;
    // The range goes into the effect before the button is made, because the button's place is
    // taken from the effect's own bounding box. The local vector is not to be used after the move.
    effect->m_range = std::move(items);
    const QRectF box = effect->RangeBoundingBox();

    kp::ComPtr<IKpPrimitiveItem> button;
    if (FAILED(presentation->CreateItemByName(QStringLiteral("KpActionButton"), button.put())) || !button) {
        qCWarning(lcEffect) << "the effect's button could not be made";
        return S_FALSE;
    }
    // Fractions are cut off: a box ending at 310.7 and 200.4 counts as 310 and 200. The button
    // then starts kButtonGap to the right of 310, and its lower edge lies at 200, level with the
    // items.
    const int right = int(box.right()), bottom = int(box.bottom());
    button->Initialization(float(right + kButtonGap), float(bottom - kButtonSize), float(kButtonSize),
                           float(kButtonSize));
    if (FAILED(slideItems->AddPrimitiveItem(-1, button.get(), 1))) {
        qCWarning(lcEffect) << "the effect's button could not be put on the slide";
        return S_FALSE;
    }
    // Kept so that Delete can find the button on the slide again.
    button->get_NetID(&effect->m_buttonNetId);

    effect->m_name = name;
    effect->m_owner = m_owner;
    // A new NetID from the clock, apart from those the list already has.
    effect->m_netId = KpHelperSystem::GetTimeNanoseconds();
    // Repeats until a full pass finds no clash, since a raised number may meet another effect
    // already checked. With 100 and 101 in the list, a new 100 becomes 101, then 102, and the
    // third pass ends the loop. Lookups need the number to be unique within the list.
    for (bool taken = true; taken;) {
        taken = false;
        for (const kp::ComPtr<CKpItemEffect>& e : m_effects) taken = taken || e->m_netId == effect->m_netId;
        if (taken) ++effect->m_netId;
    }

    // The button plays the effect: a copy of the pool's "actionEffect" naming it.
    kp::ComPtr<IKpActionPool> pool;
    if (presentation->modules()) presentation->modules()->GetActionPool(pool.put());
    kp::ComPtr<IKpActionSetting> prototype, action;
    kp::ComPtr<IKpActionSettings> settings = button.as<IKpActionSettings>();
    // The pool has to answer S_OK exactly; S_FALSE would pass a FAILED test. The prototype is
    // cloned because it stays in the pool: a parameter set on it directly would show up in later
    // copies.
    if (!pool || pool->GetActionFromPoolByType(QStringLiteral("actionEffect"), prototype.put()) != S_OK || !prototype ||
        FAILED(prototype->Clone(action.put())) || !action || !settings) {
        qCWarning(lcEffect) << "no effect action to give the button; the effect is not added";
        return S_FALSE;
    }
    // The parameter is the decimal NetID followed by a bar, such as "1234|". It can be filled in
    // only now, after the loop above has settled the number.
    action->put_Param(QString::number(qulonglong(effect->m_netId)) + QLatin1Char('|'));
    if (FAILED(settings->AddAction(0, action.get()))) {
        qCWarning(lcEffect) << "the button takes no action; the effect is not added";
        return S_FALSE;
    }

    // A negative index or one past the end appends. With three effects, -1 and 5 both give
    // position 3, while 1 puts the new effect before the second. The sign is tested first, as a
    // negative number cast to size_t would become huge.
    const size_t at = (index < 0 || size_t(index) > m_effects.size()) ? m_effects.size() : size_t(index);
    m_effects.insert(m_effects.begin() + ptrdiff_t(at), effect);
    return S_OK;
}

// An index outside the list does nothing and still returns S_OK. Otherwise the button goes first,
// then the items are shown again, and the list entry is dropped last.
HRESULT CKpItemEffectInfos::Delete(LONG index) {
    if (index < 0 || size_t(index) >= m_effects.size()) return S_OK;
    const kp::ComPtr<CKpItemEffect> effect = m_effects[size_t(index)];
    // The button lives on the list's own slide (the current slide may be
    // another one); a button the user already deleted is not shown any more.
    kp::ComPtr<IKpPrimitiveItems> items;
    if (effect->m_buttonNetId && m_owner.slide && SUCCEEDED(m_owner.slide->get_PrimitiveItems(items.put())) && items) {
        ULONG count = 0;
        items->get_Count(&count);
        for (ULONG i = 0; i < count; ++i) {
            kp::ComPtr<IKpPrimitiveItem> item;
            uint64_t id = 0;
            if (FAILED(items->Item(KpVariant(int32_t(i)), item.put())) || !item) continue;
            item->get_NetID(&id);
            if (id != effect->m_buttonNetId) continue;
            float x = 0, y = 0, w = 0, h = 0;
            // The box is read while the button is still on the slide, since the area to render
            // again is needed after the erase. The index passed to the erase is the one Item uses.
            item->GetBoundingBox(&x, &y, &w, &h);
            items->ShowVectorItemsErase(int32_t(i));
            if (auto* slide = dynamic_cast<CKpSlide*>(m_owner.slide))
                slide->cache().InvalidateSlideRect(QRectF(x, y, w, h).adjusted(-10, -10, 10, 10), true);
            break;
        }
    }
    // Nothing but this effect would show items it keeps hidden (a fade in
    // after its slide was entered, a fly out after it was left): they are
    // shown again, or they would be lost from the slide.
    if (effect->m_name == kp::lesson::kEffectFadeIn || effect->m_name == kp::lesson::kEffectFlyIn ||
        effect->m_name == kp::lesson::kEffectFlyOut)
        effect->SetRangeHidden(false);
    m_effects.erase(m_effects.begin() + index);
    return S_OK;
}

// Both outputs are optional. The effect is handed out with a reference the caller must release. A
// bad index gives S_FALSE and leaves netId unwritten, so test for S_OK before using it.
HRESULT CKpItemEffectInfos::GetEffect(LONG index, uint64_t* netId, IKpItemEffect** effect) {
    if (effect) *effect = nullptr;
    if (index < 0 || size_t(index) >= m_effects.size()) return S_FALSE;
    const kp::ComPtr<CKpItemEffect>& e = m_effects[size_t(index)];
    if (netId) *netId = e->m_netId;
    if (effect) {
        *effect = e.get();
        e->AddRef();
    }
    return S_OK;
}

// The target is the position the effect has afterwards, because it is taken out before it is put
// in. In A, B, C, D, moving 0 to 2 gives B, C, A, D, and moving 3 to 1 gives A, D, B, C. The local
// reference keeps the effect alive in between.
HRESULT CKpItemEffectInfos::ChangePos(LONG index, LONG target) {
    const LONG count = LONG(m_effects.size());
    if (index < 0 || target < 0 || index >= count || target >= count) return S_OK;
    kp::ComPtr<CKpItemEffect> effect = m_effects[size_t(index)];
    m_effects.erase(m_effects.begin() + index);
    m_effects.insert(m_effects.begin() + target, effect);
    return S_OK;
}

// More than a question: once the steps are used up it goes back to the first one and cuts short a
// running play. With three effects, positions 0 to 2 answer true; position 3 answers false and
// resets to 0, so the next call answers true again. An empty list answers false.
HRESULT CKpItemEffectInfos::IsCanNext(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    if (!m_effects.empty() && m_stepPosition < int32_t(m_effects.size())) {
        *value = VARIANT_TRUE;
        return S_OK;
    }
    m_stepPosition = 0;
    CutShortPlay();
    *value = VARIANT_FALSE;
    return S_OK;
}

HRESULT CKpItemEffectInfos::ExecutiveEffects(const QList<uint64_t>* netIds, const QList<int32_t>* executeTypes) {
    if (!netIds || !executeTypes || netIds->size() != executeTypes->size()) {
        qCWarning(lcEffect) << "effects to play need one execute type each; nothing played";
        return S_FALSE;
    }
    // One play at a time. The event loop below can deliver a second call while the first still
    // waits, and that call is turned away here.
    if (currentPlay()) return S_FALSE;
    std::vector<CKpItemEffect*> playList;
    for (uint64_t id : *netIds) {
        kp::ComPtr<IKpItemEffect> found;
        if (GetEffectByNetID(id, found.put()) != S_OK || !found) {
            qCInfo(lcEffect) << "effect" << qulonglong(id) << "is not on the slide; left out of the play";
            continue;
        }
        // The cast holds because GetEffectByNetID hands out entries of m_effects, which are
        // CKpItemEffect objects. StartExecute runs before the schedule is built, so hidden items
        // and fly distances are in place when the play begins.
        auto* effect = static_cast<CKpItemEffect*>(found.get());
        playList.push_back(effect);
        effect->StartExecute();
    }
    // The schedule holds the effects by ComPtr, not by the bare pointers of playList, because a
    // Delete may arrive while the loop runs and drop them from the list.
    std::vector<kp::ComPtr<CKpItemEffect>> schedule;
    for (CKpItemEffect* effect : kp::lesson::BuildSchedule(playList, kp::lesson::EffectClockNow()))
        schedule.emplace_back(effect);
    if (schedule.empty()) return S_OK;
    // The play goes into the shared slot before it starts, so that CutShortPlay, called from an
    // event or from a clone of this list, can reach it.
    auto play = std::make_shared<kp::lesson::EffectPlay>(std::move(schedule));
    *m_playSlot = play;
    QEventLoop loop;
    QObject::connect(play.get(), &kp::lesson::EffectPlay::finished, &loop, &QEventLoop::quit);
    play->start();
    // As in Execute, a play that is over before the loop runs must not be waited for.
    if (!play->ended()) loop.exec();
    // Emptying the slot lets the next play begin; left filled, it would have later calls turned
    // away as if this one were still running.
    m_playSlot->reset();
    return S_OK;
}

// Searches from the end, so among effects with the same NetID the last in the list wins. Add keeps
// the numbers apart, but reading from XML does not check them. The caller releases the effect it
// gets.
HRESULT CKpItemEffectInfos::GetEffectByNetID(uint64_t netId, IKpItemEffect** effect) {
    if (!effect) return E_POINTER;
    *effect = nullptr;
    for (auto it = m_effects.rbegin(); it != m_effects.rend(); ++it)
        if ((*it)->m_netId == netId) {
            *effect = it->get();
            (*effect)->AddRef();
            return S_OK;
        }
    return S_FALSE;
}

HRESULT CKpItemEffectInfos::ClonedEffectInfos(IKpItemEffectInfos** effects) {
    if (effects) *effects = nullptr;
    return S_OK;
}

// Copies the effects but not their items, which both lists then animate. The step position is not
// carried over, and an effect that could not be copied is left out.
kp::ComPtr<CKpItemEffectInfos> CKpItemEffectInfos::Clone() const {
    kp::ComPtr<CKpItemEffectInfos> copy = Make(m_owner);
    if (!copy) return {};
    // With the slot shared, the copy sees a play started by this list: it refuses to start a
    // second one over it and can cut it short.
    copy->m_playSlot = m_playSlot;
    for (const kp::ComPtr<CKpItemEffect>& effect : m_effects)
        if (kp::ComPtr<CKpItemEffect> e = effect->CloneWith(effect->m_startType)) copy->Append(e);
    return copy;
}

// The local shared pointer keeps the play alive through cutShort(), even if the slot is emptied
// meanwhile. Without a running play this does nothing.
void CKpItemEffectInfos::CutShortPlay() {
    if (std::shared_ptr<kp::lesson::EffectPlay> play = currentPlay()) play->cutShort();
}

// Runs in list order, so for an item in several effects the last one decides. An item with a fade
// in followed by a fly out is hidden by the first and shown again by the second.
void CKpItemEffectInfos::StartExecuteAll() {
    for (const kp::ComPtr<CKpItemEffect>& effect : m_effects) effect->StartExecute();
}

// The play is cut short first, so that it does not go on changing the items after their end state
// is set.
void CKpItemEffectInfos::EndExecuteAll() {
    CutShortPlay();
    for (const kp::ComPtr<CKpItemEffect>& effect : m_effects) effect->EndExecute();
}

HRESULT CKpItemEffectInfos::ToString(SaveFileOption option, QString* xml) {
    if (!xml) return E_POINTER;
    *xml = storageText(this, "ItemEffectInfos", option);
    return S_OK;
}

HRESULT CKpItemEffectInfos::FromString(const QString& xml, LoadFileOption option) {
    kp::xml::Result result;
    kp::xml::Document document = kp::xml::Document::fromXml(xml, &result);
    if (!result || document.documentElement().isNull()) {
        qCWarning(lcEffect) << "effect list text does not parse, nothing read";
        return E_FAIL;
    }
    return FromXmlElement(document, document.documentElement(), option);
}

// The list element is written even when there are no effects. The effects follow in list order,
// which is the order they have after reading.
HRESULT CKpItemEffectInfos::ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                         SaveFileOption option) {
    if (!(option & saveBaseInformation)) return S_OK;
    if (element.isNull()) return E_FAIL;
    kp::xml::Element list = element.appendChildElement("EffectInfos");
    for (const kp::ComPtr<CKpItemEffect>& effect : m_effects)
        effect->ToXmlElement(document, list.appendChildElement("Effect"), option);
    return S_OK;
}

// Adds to the effects already held, so a list meant to match the stored one must be empty
// beforehand. An element without a stored list is not an error and adds nothing.
HRESULT CKpItemEffectInfos::FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                           LoadFileOption option) {
    if (!(option & loadBaseInformation)) return S_OK;
    if (element.isNull()) return E_FAIL;
    const kp::xml::Element list = element.firstChildElement("EffectInfos");
    if (list.isNull()) return S_OK;
    for (kp::xml::Element e = list.firstChildElement("Effect"); e; e = e.nextSiblingElement()) {
        kp::ComPtr<CKpItemEffect> effect = CKpItemEffect::create();
        if (!effect) return E_OUTOFMEMORY;
        // The owner comes before the reading, because the effect looks up its items on the owner's
        // slide.
        effect->m_owner = m_owner;
        effect->FromXmlElement(document, e, option);
        m_effects.push_back(effect);
    }
    return S_OK;
}

HRESULT CKpItemEffectInfos::GetStorageState(VARIANT_BOOL* value) {
    if (value) *value = VARIANT_TRUE;
    return S_OK;
}

namespace kp::lesson {

// Shows the hidden items of the effects for as long as this object lives. It sets the property
// directly, without the cache calls SetRangeHidden makes. A null list leaves nothing to show or to
// hide again.
EffectItemsShown::EffectItemsShown(CKpItemEffectInfos* effects) {
    if (!effects) return;
    for (const kp::ComPtr<CKpItemEffect>& effect : effects->effects())
        for (const kp::ComPtr<IKpPrimitiveItem>& item : effect->m_range) {
            kp::ComPtr<IKpItemProperties> properties = item.as<IKpItemProperties>();
            VARIANT_BOOL visible = VARIANT_TRUE;
            // Items already visible are passed over and not recorded, or the destructor would hide
            // items that were on view before.
            if (!properties || FAILED(properties->get_Visible(&visible)) || visible) continue;
            if (std::find(m_shown.begin(), m_shown.end(), item) != m_shown.end()) continue;
            // Recorded only when the change succeeded. An item shared by two effects is recorded
            // once, as the second time it is already visible or found in m_shown.
            if (properties->put_Visible(VARIANT_TRUE) == S_OK) m_shown.push_back(item);
        }
}

// Hides again exactly the items the constructor showed. A visibility set on them in the meantime
// is overwritten.
EffectItemsShown::~EffectItemsShown() {
    for (const kp::ComPtr<IKpPrimitiveItem>& item : m_shown)
        if (kp::ComPtr<IKpItemProperties> properties = item.as<IKpItemProperties>()) properties->put_Visible(VARIANT_FALSE);
}

} // namespace kp::lesson
