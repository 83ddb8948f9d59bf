// "Item_Rotate", "Item_Scale" and "Item_Translate": the undoable records of
// turning, scaling and moving items. One family: the same parameters (a
// centre or an offset, an angle or two factors), the same recorded track of
// the gesture that made them, the same execute, undo, playback and XML
// machinery; they differ in the transform, its inverse, the attribute names
// and a few details (see kp::commands::ItemsTransform).
//
// Execute, a peer's execute and redo apply the total transform at once; undo
// applies its inverse (the negated angle, the reciprocal factors about the
// same centre, the negated offset). The lesson player replays the track step
// by step with the recorded pauses.
//
// IDs: [0] the slide active at set-up, [1..] the range's items. Rotate and
// scale also fill WholeNetIDs (each group followed by its members); the move
// works on IDs alone.
#pragma once

#include "canvas/commands/KpCommandItemWalk.h"

namespace kp::commands {

enum class TransformKind { Rotate, Scale, Translate };

// The parameters of one transform command and what it does with them.
struct ItemsTransform {
    TransformKind kind = TransformKind::Rotate;
    float o = 0;  // rotate, scale: centre x; move: horizontal offset
    float p = 0;  // rotate, scale: centre y; move: vertical offset
    float q = 0;  // rotate: angle in radians
    float r = 1;  // scale: horizontal factor
    float s = 1;  // scale: vertical factor
    KpTransformTrack track;

    // Applies the whole transform (or its inverse) to the items list[1..]
    // names on the slide of own[0], then repaints what they swept.
    void apply(IKpDocumentServices* services, const KpNetIDList& own, const KpNetIDList& list, bool inverse) const;
    // Replays the track over list[1..], pausing between steps with the
    // player; false when the slide is gone.
    bool replay(IKpDocumentServices* services, const KpNetIDList& own, const KpNetIDList& list,
                IKpCommandsPlayer* player) const;
    // The box the items of box `b` cover after the transform with these totals.
    QRectF swept(const QRectF& b, float angle, float sx, float sy, float dx, float dy) const;

    void write(const kp::xml::Element& element) const;
    // Reads the parameters and the track; E_FAIL when a command of this kind
    // needs a track and the record has none, E_INVALIDARG for bad numbers.
    HRESULT read(const kp::xml::Element& element);
};

// The track of one step holding the whole transform, made now.
KpTransformTrack oneStepTrack(const ItemsTransform& transform);

} // namespace kp::commands

// The shared body of the three classes.
template <class T, kp::commands::TransformKind K>
class CKpCommandItemsTransformImpl : public IKpCommandImpl<T> {
public:
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery =
        K == kp::commands::TransformKind::Translate ? KpItemQuery::LaterIDs : KpItemQuery::LaterWholeNetIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::SlideAndShownItem;

    void DoExecute() override { m_transform.apply(this->m_services, this->m_ids, this->m_ids, false); }
    void DoNetExecute() override { DoExecute(); }
    void DoRedo() override { DoExecute(); }
    void DoUndo() override { m_transform.apply(this->m_services, this->m_ids, this->m_ids, true); }

    HRESULT LocalPlayBack(LONG* pVal, IKpCommandsPlayer* player) override {
        if (!pVal) return localFailure();
        const KpNetIDList list = targets(pVal);
        switch (this->m_executeType) {
        case cmdExecuteUndo: m_transform.apply(this->m_services, this->m_ids, list, true); return S_OK;
        case cmdExecuteRedo: m_transform.apply(this->m_services, this->m_ids, list, false); return S_OK;
        default: return m_transform.replay(this->m_services, this->m_ids, list, player) ? S_OK : localFailure();
        }
    }
    HRESULT PlayBackUndo(LONG* pVal) override { return playBack(pVal, true); }
    HRESULT PlayBackRedo(LONG* pVal) override { return playBack(pVal, false); }

    HRESULT ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element, SaveFileOption) override {
        const HRESULT hr = this->WriteCommonAttributes(element);
        if (FAILED(hr)) return hr;
        m_transform.write(element);
        // A move cannot be played back without its steps: the record is incomplete.
        if (K == kp::commands::TransformKind::Translate && m_transform.track.isEmpty()) return E_FAIL;
        return S_OK;
    }
    HRESULT FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element, LoadFileOption option) override {
        HRESULT hr = this->ReadCommonAttributes(element);
        if (FAILED(hr)) return hr;
        if (K != kp::commands::TransformKind::Rotate && (int32_t(option) & loadOldDpbInformation) &&
            !this->m_ids.isEmpty())
            this->m_ids.removeFirst();
        if (this->m_ids.isEmpty()) {
            qCWarning(lcKpCommands) << this->m_name << "refused: it names no slide";
            return E_INVALIDARG;
        }
        if (K != kp::commands::TransformKind::Translate && this->m_wholeNetIds.isEmpty())
            this->m_wholeNetIds = kp::commands::rebuildWholeNetIds(this->m_services, this->m_ids);
        return m_transform.read(element);
    }
    void CopyOwnTo(T& copy) const { copy.m_transform = m_transform; }

    const kp::commands::ItemsTransform& Transform() const { return m_transform; }

protected:
    CKpCommandItemsTransformImpl() { m_transform.kind = K; }

    // Set-up: the parameters, the track and the NetID lists of the items.
    // A caller that records no track (a property put, a range call) makes
    // the whole transform its one step.
    void setUp(const kp::commands::ItemList& items, const KpTransformTrack& track) {
        m_transform.track = track.isEmpty() ? kp::commands::oneStepTrack(m_transform) : track;
        kp::commands::appendSetUpIds(this->m_presentation, items, this->m_ids,
                                     K == kp::commands::TransformKind::Translate ? nullptr : &this->m_wholeNetIds);
    }

    kp::commands::ItemsTransform m_transform;

private:
    // The rotate command answers E_FAIL where the others answer S_FALSE.
    static HRESULT localFailure() { return K == kp::commands::TransformKind::Rotate ? E_FAIL : S_FALSE; }
    static HRESULT playFailure() { return K == kp::commands::TransformKind::Translate ? S_FALSE : E_FAIL; }

    KpNetIDList targets(const LONG* pVal) const {
        const KpNetIDList request =
            kp::commands::playbackRequest(this->m_ids, kp::commands::KpPlayerNetIDs::read(pVal));
        return kp::commands::filterByRequest(
            this->m_ids, request, K == kp::commands::TransformKind::Translate ? this->m_ids : this->m_wholeNetIds);
    }
    HRESULT playBack(LONG* pVal, bool undo) {
        if (!pVal) return playFailure();
        const KpNetIDList list = targets(pVal);
        switch (this->m_executeType) {
        case cmdExecuteYes:
        case cmdExecuteRedo: m_transform.apply(this->m_services, this->m_ids, list, undo); break;
        case cmdExecuteUndo: m_transform.apply(this->m_services, this->m_ids, list, !undo); break;
        default: break;
        }
        return S_OK;
    }
};

class CKpCommandItemsRotate
    : public CKpCommandItemsTransformImpl<CKpCommandItemsRotate, kp::commands::TransformKind::Rotate> {
public:
    static constexpr const char16_t* kName = u"Item_Rotate";
    // Turns the range's items by angle (radians) about (cx, cy).
    void SetParameters(const KpTransformTrack& track, IKpPrimitiveItemRange* range, float cx, float cy, float angle);
    void SetParameters(const KpTransformTrack& track, const kp::commands::ItemList& items, float cx, float cy,
                       float angle);
    // Arguments: the items (or a range as the first object); values {angle,
    // centre (QPointF), track (optional)}.
    HRESULT SetArguments(KpCommandArguments& arguments) override;
};

class CKpCommandItemsScale
    : public CKpCommandItemsTransformImpl<CKpCommandItemsScale, kp::commands::TransformKind::Scale> {
public:
    static constexpr const char16_t* kName = u"Item_Scale";
    void SetParameters(const KpTransformTrack& track, IKpPrimitiveItemRange* range, float cx, float cy, float sx,
                       float sy);
    void SetParameters(const KpTransformTrack& track, const kp::commands::ItemList& items, float cx, float cy,
                       float sx, float sy);
    // Arguments: the items; values {sx, sy, centre (QPointF), track (optional)}.
    // A factor of 0 is refused: the step could never be undone.
    HRESULT SetArguments(KpCommandArguments& arguments) override;
};

class CKpCommandItemsTranslate
    : public CKpCommandItemsTransformImpl<CKpCommandItemsTranslate, kp::commands::TransformKind::Translate> {
public:
    static constexpr const char16_t* kName = u"Item_Translate";
    // A null range leaves the command unchanged.
    void SetParameters(const KpTransformTrack& track, IKpPrimitiveItemRange* range, float dx, float dy);
    void SetParameters(const KpTransformTrack& track, const kp::commands::ItemList& items, float dx, float dy);
    // Arguments: the items; values {dx, dy, track (optional)}.
    HRESULT SetArguments(KpCommandArguments& arguments) override;
};
