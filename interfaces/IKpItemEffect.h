// IKpItemEffect and IKpItemEffectInfos: item effects (the items of a range
// fly in, fly out, turn once or fade in during a lesson) and the effect list
// every slide owns. Both are dual: script reaches their members by the
// dispatch ids below, numbered in member order.
#pragma once

#include "platform/com/KpDispatchTypes.h"
#include "platform/com/KpUnknown.h"

#include <QList>
#include <QString>
#include <cstdint>

struct IKpPrimitiveItem;
struct IKpPrimitiveItemRange;

namespace kp {
// IKpItemEffect
constexpr DISPID DISPID_EffectName = 1, DISPID_EffectItem = 2, DISPID_EffectStratType = 3,
                 DISPID_EffectUrationTime = 4, DISPID_EffectVisible = 5, DISPID_EffectExecute = 6,
                 DISPID_EffectStopEffect = 7, DISPID_EffectStartExecute = 8, DISPID_EffectEndExecute = 9;
// IKpItemEffectInfos
constexpr DISPID DISPID_EffectsCount = 1, DISPID_EffectsAdd = 2, DISPID_EffectsDelete = 3, DISPID_EffectsGetEffect = 4,
                 DISPID_EffectsChangePos = 5, DISPID_EffectsIsCanNext = 6, DISPID_EffectsNext = 7,
                 DISPID_EffectsStop = 8, DISPID_EffectsExecutiveEffects = 9, DISPID_EffectsGetEffectByNetID = 10,
                 DISPID_EffectsChangeEffectsPosInAction = 11, DISPID_EffectsClonedEffectInfos = 12;
} // namespace kp

struct IKpItemEffect : IDispatch {
    virtual HRESULT get_Name(QString* name) = 0;
    // Reserved: nothing sets it (a null result and E_FAIL).
    virtual HRESULT get_Item(IKpPrimitiveItem** item) = 0;
    // 1: a new step; 2: with the previous effect; 3: after the previous effect.
    virtual HRESULT get_EffectStratType(int32_t* type) = 0;
    virtual HRESULT put_EffectStratType(int32_t type) = 0;
    // Nanoseconds.
    virtual HRESULT get_EffectUrationTime(uint64_t* duration) = 0;
    virtual HRESULT put_EffectUrationTime(uint64_t duration) = 0;
    // Fly in: the items stay visible before the animation (true shows them at once).
    virtual HRESULT get_EffectVisible(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_EffectVisible(VARIANT_BOOL value) = 0;
    // Plays the animation of the effect's kind; unknown kinds do nothing.
    virtual HRESULT Execute() = 0;
    virtual HRESULT StopEffect() = 0;
    // The items' state before the animation (S_FALSE without a range) and after it.
    virtual HRESULT StartExecute() = 0;
    virtual HRESULT EndExecute() = 0;
};
KP_DECLARE_IID(IKpItemEffect, "F27602CF-3C94-4FC0-BADE-88000F1A9E57")

struct IKpItemEffectInfos : IDispatch {
    virtual HRESULT get_Count(ULONG* count) = 0;
    // index -1 appends; also places the effect's action button beside the items.
    virtual HRESULT Add(LONG index, const QString& name, IKpPrimitiveItemRange* range) = 0;
    virtual HRESULT Delete(LONG index) = 0;
    virtual HRESULT GetEffect(LONG index, uint64_t* netId, IKpItemEffect** effect) = 0;
    virtual HRESULT ChangePos(LONG index, LONG target) = 0;
    virtual HRESULT IsCanNext(VARIANT_BOOL* value) = 0;
    virtual HRESULT Next() = 0;
    virtual HRESULT Stop() = 0;
    // Plays the effects of the NetIDs, one execute type each; S_FALSE for
    // missing or unequal lists.
    virtual HRESULT ExecutiveEffects(const QList<uint64_t>* netIds, const QList<int32_t>* executeTypes) = 0;
    // Null and S_FALSE without a match.
    virtual HRESULT GetEffectByNetID(uint64_t netId, IKpItemEffect** effect) = 0;
    virtual HRESULT ChangeEffectsPosInAction(uint64_t netId, LONG index, LONG target) = 0;
    virtual HRESULT ClonedEffectInfos(IKpItemEffectInfos** effects) = 0;
};
KP_DECLARE_IID(IKpItemEffectInfos, "32991D9C-F3BE-427B-88FB-F235647B2466")
