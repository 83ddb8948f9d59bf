// CKpItemEffect: one item effect of a slide (the items of a range fly in,
// fly out, turn once about their centre or fade in) and CKpItemEffectInfos,
// the ordered effect list every slide owns, stored as "EffectInfos" after
// the slide's items.
//
// Kinds are the fixed names "飞入" (fly in), "飞出" (fly out), "旋转" (rotate)
// and "渐现" (fade in); any other name is kept and listed but does nothing.
// Start types: 1 starts a new step, 2 starts with the previous effect, 3
// starts when the previous one ends; other values are never played.
#pragma once

#include "interfaces/IKpItemEffect.h"
#include "interfaces/IKpStorage.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct IKpPresentation;
struct IKpSlide;

namespace kp::lesson {

class EffectPlay;

inline const QString kEffectFlyIn = QStringLiteral("飞入");
inline const QString kEffectFlyOut = QStringLiteral("飞出");
inline const QString kEffectRotate = QStringLiteral("旋转");
inline const QString kEffectFadeIn = QStringLiteral("渐现");

// The slide and presentation an effect list belongs to (neither referenced).
struct EffectOwner {
    IKpSlide* slide = nullptr;
    IKpPresentation* presentation = nullptr;
};

} // namespace kp::lesson

// The canvas server makes both by name ("Slatewell.KpItemEffect",
// "Slatewell.KpItemEffectInfos"); a list made so has no slide of its own.
inline constexpr CLSID CLSID_KpItemEffect = kp::guid("20D50A1A-C793-459B-B3F6-7050D45FD68D");
inline constexpr CLSID CLSID_KpItemEffectInfos = kp::guid("6467E172-A3D4-4A6D-B8FF-31A10575DFF9");

class CKpItemEffect : public kp::ComObject<CKpItemEffect, kp::DispatchImpl<CKpItemEffect, IKpItemEffect>,
                                           kp::Via<IDispatch, IKpItemEffect>, IKpStorage> {
public:
    static const kp::DispatchTable<CKpItemEffect>& dispatchTable();
    static constexpr uint64_t kUnset = ~uint64_t(0);

    // IKpItemEffect
    HRESULT get_Name(QString* name) override;
    HRESULT get_Item(IKpPrimitiveItem** item) override;
    HRESULT get_EffectStratType(int32_t* type) override;
    HRESULT put_EffectStratType(int32_t type) override;
    HRESULT get_EffectUrationTime(uint64_t* duration) override;
    HRESULT put_EffectUrationTime(uint64_t duration) override;
    HRESULT get_EffectVisible(VARIANT_BOOL* value) override;
    HRESULT put_EffectVisible(VARIANT_BOOL value) override;
    HRESULT Execute() override;
    HRESULT StopEffect() override;
    HRESULT StartExecute() override;
    HRESULT EndExecute() override;

    // IKpStorage: the "Effect" element (its own text form: "ItemEffect").
    HRESULT ToString(SaveFileOption option, QString* xml) override;
    HRESULT FromString(const QString& xml, LoadFileOption option) override;
    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    HRESULT GetStorageState(VARIANT_BOOL* value) override;

    // Shows (hide false) or hides the range's items.
    void SetRangeHidden(bool hide);
    // The union of the items' bounding boxes (empty range: the zero rectangle).
    QRectF RangeBoundingBox() const;
    // A copy with the same name, range, NetID, duration, times and
    // visibility and the given start type.
    kp::ComPtr<CKpItemEffect> CloneWith(int32_t startType) const;

    // --- the data (user-interface thread) ------------------------------------------
    QString m_name;
    int32_t m_startType = 2;
    uint64_t m_duration = 2'000'000'000ull;
    uint64_t m_startTime = kUnset;
    uint64_t m_endTime = kUnset;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> m_range;
    kp::lesson::EffectOwner m_owner;
    float m_flyInDistance = 0;
    float m_flyOutDistance = 0;
    uint64_t m_netId = 0;
    uint64_t m_buttonNetId = 0;
    bool m_visible = false;
    // Set while the player cuts the animation short.
    bool m_cutShort = false;
};

class CKpItemEffectInfos
    : public kp::ComObject<CKpItemEffectInfos, kp::DispatchImpl<CKpItemEffectInfos, IKpItemEffectInfos>,
                           kp::Via<IDispatch, IKpItemEffectInfos>, IKpStorage> {
public:
    // ExecutiveEffects takes two arrays there (NetIDs, execute types).
    static const kp::DispatchTable<CKpItemEffectInfos>& dispatchTable();
    static kp::ComPtr<CKpItemEffectInfos> Make(const kp::lesson::EffectOwner& owner);
    // The effect's button: a square of this side, this far right of the items, level with their bottom.
    static constexpr int kButtonSize = 30;
    static constexpr int kButtonGap = 30;

    // IKpItemEffectInfos
    HRESULT get_Count(ULONG* count) override;
    HRESULT Add(LONG index, const QString& name, IKpPrimitiveItemRange* range) override;
    HRESULT Delete(LONG index) override;
    HRESULT GetEffect(LONG index, uint64_t* netId, IKpItemEffect** effect) override;
    HRESULT ChangePos(LONG index, LONG target) override;
    HRESULT IsCanNext(VARIANT_BOOL* value) override;
    HRESULT Next() override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT ExecutiveEffects(const QList<uint64_t>* netIds, const QList<int32_t>* executeTypes) override;
    HRESULT GetEffectByNetID(uint64_t netId, IKpItemEffect** effect) override;
    HRESULT ChangeEffectsPosInAction(uint64_t, LONG, LONG) override { return S_OK; }
    HRESULT ClonedEffectInfos(IKpItemEffectInfos** effects) override;

    // IKpStorage: the "EffectInfos" element (its own text form: "ItemEffectInfos").
    HRESULT ToString(SaveFileOption option, QString* xml) override;
    HRESULT FromString(const QString& xml, LoadFileOption option) override;
    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    HRESULT GetStorageState(VARIANT_BOOL* value) override;

    // The slide is entered (items in their state before the animation) or left.
    void StartExecuteAll();
    void EndExecuteAll();
    // A copy of the list (each effect with its own start type) for one play.
    kp::ComPtr<CKpItemEffectInfos> Clone() const;
    void Append(kp::ComPtr<CKpItemEffect> effect) { m_effects.push_back(std::move(effect)); }

    const std::vector<kp::ComPtr<CKpItemEffect>>& effects() const { return m_effects; }
    const kp::lesson::EffectOwner& owner() const { return m_owner; }
    void SetOwner(const kp::lesson::EffectOwner& owner);
    // Ends a play of this list (or of a copy made from it) at once.
    void CutShortPlay();
    // The play running now (null between plays).
    std::shared_ptr<kp::lesson::EffectPlay> currentPlay() const { return m_playSlot->lock(); }

private:
    // Shared with the copies made for a play, so that the list reaches the play of its copy.
    std::shared_ptr<std::weak_ptr<kp::lesson::EffectPlay>> m_playSlot =
        std::make_shared<std::weak_ptr<kp::lesson::EffectPlay>>();
    std::vector<kp::ComPtr<CKpItemEffect>> m_effects;
    kp::lesson::EffectOwner m_owner;
    int32_t m_stepPosition = 0;
};

namespace kp::lesson {

// The item of the slide (shown or not) with the NetID, or null.
kp::ComPtr<IKpPrimitiveItem> FindSlideItem(IKpSlide* slide, uint64_t netId);

// While it lives, the items that the slide's effects keep hidden (a fly-in
// before it played, a fade-in, a fly-out that ran) are shown, so that a
// picture of the slide (export, thumbnails, printing) has every item in its
// place; they are hidden again when it goes. Nothing is stored or undone.
class EffectItemsShown {
public:
    explicit EffectItemsShown(CKpItemEffectInfos* effects);
    ~EffectItemsShown();
    EffectItemsShown(const EffectItemsShown&) = delete;
    EffectItemsShown& operator=(const EffectItemsShown&) = delete;
    bool any() const { return !m_shown.empty(); }

private:
    std::vector<kp::ComPtr<IKpPrimitiveItem>> m_shown;
};

} // namespace kp::lesson
