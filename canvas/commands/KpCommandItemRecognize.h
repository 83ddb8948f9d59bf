// The command shape recognition records: it keeps the strokes the user drew
// before they became a recognised shape, so that a lesson keeps the ink as
// drawn and can show it being drawn. Performing, undoing and redoing it do
// nothing; its playback replays the strokes one after the other with the
// pauses between them as drawn.
//
// It is not in the built-in factory table: every presentation registers its
// builder (CKpCommandsBuffer::MakeRecognizeCommandBuilder), so command files
// and lessons read it back, while a peer's record, made from the table alone,
// never makes one; it has no copy, so it is never published.
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "interfaces/IKpItemBuilder.h"
#include "interfaces/IKpRecognizeCommand.h"

#include <QRectF>
#include <vector>

class CKpCommandItemRecognize : public IKpCommandImpl<CKpCommandItemRecognize, IKpRecognizeCommand> {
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
    // No copy: the record stays in this history and is never sent to a peer
    // (its strokes are already on the peer's board as the shape).
    HRESULT GetCopyCommand(IKpCommand** copy) override {
        if (!copy) return E_POINTER;
        *copy = nullptr;
        return E_NOTIMPL;
    }

    // IKpRecognizeCommand
    HRESULT AddRecognizedStroke(IKpPrimitiveItem* stroke) override {
        if (!stroke) return E_INVALIDARG;
        AddStroke(stroke);
        return S_OK;
    }
    HRESULT get_RecognizedStrokeCount(LONG* count) override {
        if (!count) return E_POINTER;
        *count = LONG(m_strokes.size());
        return S_OK;
    }

    // The recognised strokes, in drawing order (one reference each).
    void AddStroke(IKpPrimitiveItem* stroke);
    const std::vector<kp::ComPtr<IKpPrimitiveItem>>& Strokes() const { return m_strokes; }

private:
    std::vector<kp::ComPtr<IKpPrimitiveItem>> m_strokes;
};

// Makes the recognition command by its name "Item_Recognize" for a
// presentation: the presentation asks it after the built-in factory, so that
// command files and lessons holding recognitions read back.
class CKpRecognizeCommandBuilder : public kp::ComObject<CKpRecognizeCommandBuilder, IKpCommandBuilder> {
public:
    void SetPresentation(IKpPresentation* presentation) { m_presentation = presentation; }
    // A new command bound to the presentation (one reference); E_FAIL for
    // every other name (compared exactly).
    HRESULT GetSupportCommand(const QString& name, IKpCommand** command) override;

private:
    IKpPresentation* m_presentation = nullptr;  // not referenced: the presentation owns the builder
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
