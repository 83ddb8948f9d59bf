// Moving and zooming the view of a slide, undoable: "Slide_Translate" moves
// the slide and all its items by an offset, "Slide_Scale" zooms them about a
// centre, "Slide_Translate_And_Scale" does both in one step. One family: the
// same NetID list (IDs[0] the slide active when the command was filled,
// IDs[1..] every item it held then), the same recorded track of the gesture
// (executing, undoing and the network apply the total at once; the lesson
// player replays the track with its pauses) and the same text forms.
#pragma once

#include "canvas/commands/KpCommandImpl.h"
#include "canvas/commands/KpTransformStep.h"

#include <QString>

namespace kp::commands {

// The total transform of a slide command.
struct SlideTransform {
    float dx = 0, dy = 0;  // offset
    float cx = 0, cy = 0;  // zoom centre
    float rx = 1, ry = 1;  // zoom factors

    // The transform that takes this one back: negated offset, reciprocal
    // factors about the same centre. False when a factor is (nearly) 0 and
    // cannot be taken back.
    bool inverse(SlideTransform* back) const;
};

// Track text: the two values of step 0, then per later step the differences
// to the previous step's values, each pair with `format` ("%4.0f" or "%f")
// followed by ",". C-locale numbers.
QString WriteSlideSteps(const KpTransformTrack& track, const char* format);
// The tick of step 0 and the differences of the later ticks, each followed
// by ","; step 0 as unsigned 64-bit decimal when `unsignedFirst`, else as
// signed 32-bit.
QString WriteSlideTicks(const KpTransformTrack& track, bool unsignedFirst);
// Reads a written step list back (summed up again); false, with the track
// unchanged, for an empty text, a token that is not a finite number or an
// odd count of numbers.
bool ReadSlideSteps(const QString& text, KpTransformTrack& track);
// Fills the ticks of the steps there are, summed up again; numbers beyond
// the last step are ignored. False for an empty text or a token that is not
// a number.
bool ReadSlideTicks(const QString& text, KpTransformTrack& track);

// The slide's NetID (the active slide's when none is given) followed by the
// NetIDs of every item it holds; empty without such a slide.
KpNetIDList SlideContentIds(IKpPresentation* presentation, IKpSlide* slide = nullptr);
// Moves the slide ids[0] (shown or held for undo) and the items ids[1..]
// names on it: translated by (dx, dy) and then zoomed about the centre, or
// zoomed first when `scaleFirst`; then the canvas is repainted. What a
// translate-and-scale command does, and what a live gesture does before it
// hands the whole of it to one such command.
void TransformSlideContent(IKpPresentation* presentation, const KpNetIDList& ids, const SlideTransform& t,
                           bool scaleFirst);

// The NetIDs a command acts on when the player names items: IDs[0] followed
// by the player's list, or the ids themselves when the list is empty.
KpNetIDList SlideTargetList(const KpNetIDList& ids, const LONG* playerList);

} // namespace kp::commands

// What the three slide commands share; T is the concrete class.
template <class T>
class CKpCommandSlideTransform : public IKpCommandImpl<T> {
public:
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;

    const KpTransformTrack& track() const { return m_track; }
    const kp::commands::SlideTransform& total() const { return m_total; }

    void DoExecute() override { static_cast<T*>(this)->transform(this->m_ids, m_total); }
    void DoNetExecute() override { static_cast<T*>(this)->transform(this->m_ids, m_total); }
    void DoRedo() override { static_cast<T*>(this)->transform(this->m_ids, m_total); }
    void DoUndo() override {
        kp::commands::SlideTransform back;
        if (m_total.inverse(&back)) static_cast<T*>(this)->transform(this->m_ids, back, true);
        else qCWarning(lcKpCommands) << this->m_name << "with a zero factor cannot be undone";
    }

    void CopyOwnTo(T& copy) const {
        copy.m_total = m_total;
        copy.m_track = m_track;
    }

    // Stores the total and the track, then names the slide (the active one
    // when none is given) and every item it holds in IDs (nothing without
    // such a slide). A command made without a track (a move asked for by
    // numbers) gets one step holding its total, so that its record can be
    // read by a peer and replayed.
    void setUp(const kp::commands::SlideTransform& total, const KpTransformTrack& track, IKpSlide* slide = nullptr);

    kp::commands::SlideTransform m_total;
    KpTransformTrack m_track;
};

// "Slide_Translate": the slide and its items moved by (dx, dy). XML "O", "P",
// the track as "Offsets" and "Times".
class CKpCommandSlideTranslate : public CKpCommandSlideTransform<CKpCommandSlideTranslate> {
public:
    static constexpr const char16_t* kName = u"Slide_Translate";

    void SetParameters(const KpTransformTrack& track, float dx, float dy, IKpSlide* slide = nullptr);
    // Arguments: values {dx, dy[, track]}; objects {the slide} (else the active slide).
    HRESULT SetArguments(KpCommandArguments& arguments) override;
    void transform(const KpNetIDList& list, const kp::commands::SlideTransform& t, bool inverse = false);

    HRESULT LocalPlayBack(LONG* playerList, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* playerList) override { return playBack(playerList, true); }
    HRESULT PlayBackRedo(LONG* playerList) override { return playBack(playerList, false); }
    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;

private:
    HRESULT playBack(LONG* playerList, bool undo);
};

// "Slide_Scale": the slide and its items zoomed by (rx, ry) about (cx, cy).
// XML "O", "P", "R", "S", the track as "Rates" and "Times".
class CKpCommandSlideScale : public CKpCommandSlideTransform<CKpCommandSlideScale> {
public:
    static constexpr const char16_t* kName = u"Slide_Scale";

    void SetParameters(const KpTransformTrack& track, float cx, float cy, float rx, float ry,
                       IKpSlide* slide = nullptr);
    // Arguments: values {cx, cy, rx, ry[, track]}; objects {the slide} (else the active slide).
    HRESULT SetArguments(KpCommandArguments& arguments) override;
    void transform(const KpNetIDList& list, const kp::commands::SlideTransform& t, bool inverse = false);

    HRESULT LocalPlayBack(LONG* playerList, IKpCommandsPlayer* player) override;
    HRESULT PlayBackUndo(LONG* playerList) override { return playBack(playerList, true); }
    HRESULT PlayBackRedo(LONG* playerList) override { return playBack(playerList, false); }
    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;

private:
    HRESULT playBack(LONG* playerList, bool undo);
};

// "Slide_Translate_And_Scale": moved by (dx, dy), then zoomed by (rx, ry)
// about (cx, cy); undo zooms back first and then moves back. XML "M", "N",
// "O", "P", "R", "S", the track as "Rates" and "Times".
class CKpCommandSlideTranslateAndScale : public CKpCommandSlideTransform<CKpCommandSlideTranslateAndScale> {
public:
    static constexpr const char16_t* kName = u"Slide_Translate_And_Scale";

    void SetParameters(const KpTransformTrack& track, float dx, float dy, float cx, float cy, float rx, float ry,
                       IKpSlide* slide = nullptr);
    // Arguments: values {dx, dy, cx, cy, rx, ry[, track]}; objects {the slide} (else the active slide).
    HRESULT SetArguments(KpCommandArguments& arguments) override;
    // Forward: translating first; the inverse scales first.
    void transform(const KpNetIDList& list, const kp::commands::SlideTransform& t, bool inverse = false);

    HRESULT LocalPlayBack(LONG* playerList, IKpCommandsPlayer* player) override;
    HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                         SaveFileOption option) override;
    HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                           LoadFileOption option) override;
};
