// Shared pieces of the painting tests: an item's box, and a presentation
// with an application whose main frame reports a settable UI state.
#pragma once

#include "canvas/document/DocumentTestKit.h"
#include "support/KpFakeApplication.h"
#include "support/KpMainFrameStub.h"
#include "support/KpTestApp.h"

namespace kptest {

inline QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

class UiFrame : public kp::ComObject<UiFrame, MainFrameStub> {
public:
    LONG uiState = 0;
    HRESULT get_UIState(LONG* state) override {
        if (state) *state = uiState;
        return S_OK;
    }
};

// One slide with its page at (100, 50, 1024, 768) on a screen of the given size.
struct ProjectionFixture : DocumentFixture {
    kp::ComPtr<FakeApplication> application = FakeApplication::create();
    kp::ComPtr<UiFrame> frame = UiFrame::create();
    CKpSlide* slide = nullptr;

    explicit ProjectionFixture(QSize screen) {
        ensureGuiApp();
        CKpSlide::SetScreenSize(screen.width(), screen.height());
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        ip()->put_Application(application.get());
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, nullptr);
        slide = slides()->activeSlide();
        slide->SetSlideRect(QRectF(100, 50, 1024, 768));
    }
    ~ProjectionFixture() { CKpSlide::SetScreenSize(1024, 768); }
    QRectF box(const kp::ComPtr<IKpPrimitiveItem>& item) { return boxOf(item.get()); }
};

} // namespace kptest
