// The two layouts of a lecture page: prepare (the teacher edits the page in
// the canvas window) and teach (the page fitted to the whole screen while the
// presentation projects). A small state machine per slide moves and scales the
// page and its items from one layout to the other and remembers the way back.
#pragma once

#include <QRectF>
#include <memory>

class CKpSlide;

class CKpPrepareTeachState {
public:
    virtual ~CKpPrepareTeachState() = default;
    virtual void Enter(CKpSlide&) {}
    virtual void SaveView(CKpSlide&) {}
    virtual void RestoreView(CKpSlide&) {}
    CKpPrepareTeachState* CopyRectangles(const CKpPrepareTeachState& other) {
        prepareRect = other.prepareRect;
        teachRect = other.teachRect;
        return this;
    }

    QRectF prepareRect; // the slide rectangle to return to in the prepare layout
    QRectF teachRect;   // the page on the screen in the teach layout; empty when not laid out
    float view[4] = {0, 0, 1, 1}; // XOffset, YOffset, XRate, YRate

protected:
    void saveView(CKpSlide& slide);
    void restoreView(CKpSlide& slide);
};

class CKpSlidePrepareLecturesState final : public CKpPrepareTeachState {
public:
    void Enter(CKpSlide& slide) override;
    void SaveView(CKpSlide& slide) override { saveView(slide); }
    void RestoreView(CKpSlide& slide) override { restoreView(slide); }
};

class CKpSlideTeachLecturesState final : public CKpPrepareTeachState {
public:
    void Enter(CKpSlide& slide) override;
    void SaveView(CKpSlide& slide) override { saveView(slide); }
    void RestoreView(CKpSlide& slide) override { restoreView(slide); }
};

class CKpSlideStateMachine {
public:
    CKpSlideStateMachine() : m_state(std::make_unique<CKpSlidePrepareLecturesState>()) {}
    virtual ~CKpSlideStateMachine() = default;

    // Switches to the layout of the projection state (0 prepare, else teach).
    void SwitchState(CKpSlide& slide, int mode);
    // Reads the frame's user-interface state; when it changed, the layout
    // follows the presentation's projection state.
    void UpdateUiState(CKpSlide& slide);
    int mode() const { return m_mode; }
    const CKpPrepareTeachState& state() const { return *m_state; }

private:
    std::unique_ptr<CKpPrepareTeachState> m_state;
    int m_mode = 0;
    long m_lastUiState = -1;
};
