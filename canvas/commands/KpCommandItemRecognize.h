// The command shape recognition records: it keeps the strokes the user drew
// before they became a recognised shape, so that a lesson keeps the ink as
// drawn and can show it being drawn. Performing, undoing and redoing it do
// nothing; its playback replays the strokes one after the other with the
// pauses between them as drawn.
#pragma once

#include "canvas/commands/KpCommandImpl.h"

#include <QRectF>
#include <vector>

class CKpCommandItemRecognize : public IKpCommandImpl<CKpCommandItemRecognize> {
public:
    static constexpr const char16_t* kName = u"Item_Recognize";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::SecondID;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;

    void DoExecute() override {}
    void DoNetExecute() override {}
    void DoUndo() override {}
    void DoRedo() override {}
    HRESULT PlayBackUndo(LONG*) override { return S_OK; }
    HRESULT PlayBackRedo(LONG*) override { return S_OK; }

    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
    HRESULT LocalPlayBack(LONG* value, IKpCommandsPlayer* player) override;
    void CopyOwnTo(CKpCommandItemRecognize& copy) const { copy.m_strokes = m_strokes; }

    // The recognised strokes, in drawing order (one reference each).
    void AddStroke(IKpPrimitiveItem* stroke);
    const std::vector<kp::ComPtr<IKpPrimitiveItem>>& Strokes() const { return m_strokes; }

private:
    std::vector<kp::ComPtr<IKpPrimitiveItem>> m_strokes;
};

namespace kp::commands {
// The union of the items' bounds; empty for no item.
QRectF UnionItemBounds(const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items);
// A new smooth stroke made through the presentation's item builders, with one
// reference for the caller; E_INVALIDARG for a null out value.
HRESULT CreateSmoothStrokeObject(IKpPresentation* presentation, IKpPrimitiveItem** item);
// The pen times of a stroke's first and last point, read from its stored
// form (the "Time" element's list: the first time, then the differences); false when
// the stroke has none.
bool StrokeTimeRange(IKpPrimitiveItem* stroke, int64_t* first, int64_t* last);
// The pause between two strokes as the player takes it: a negative or
// missing difference (times out of drawing order) is no pause.
ULONG PauseBetween(int64_t previousLast, int64_t nextFirst);
} // namespace kp::commands
