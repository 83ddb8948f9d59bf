// The target slide of the instruments' tests: a presentation with a root
// and a canvas window, its slide list, an active slide of a chosen colour and
// an item list that records every segment, arc, circle and angle added, with
// its render property.
#pragma once

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/win/KpScreenInfo.h"
#include "plugins/tools/instruments/KpInstrumentWindow.h"
#include "plugins/tools/shell/KpGizmarkManager.h"
#include "tests/plugins/tools/ToolFakes.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPointF>
#include <QRectF>

namespace instrumenttest {

// A render property as the item list got it.
struct Property {
    // Tells a call without a render property from one whose property has colour 0 and width 0.
    bool given = false;
    ULONG colour = 0;
    float width = 0;
    // Copies the values during the call, so the record stays valid when the caller later changes
    // or releases its render property.
    static Property of(IKpRenderProperty* render) {
        Property p;
        if (!render) return p;
        p.given = true;
        render->GetDrawColor(&p.colour);
        render->GetWidth(&p.width);
        return p;
    }
};

struct Arc {
    QRectF rect;
    float start, sweep;
    LONG index;
    ArcType type;
    Property property;
};

// Keeps x, y and the side as they were passed and works out no centre from them.
struct Circle {
    QPointF corner;
    float side;
    LONG index;
    Property property;
};

struct Corner {
    QPointF first, vertex, third;
    LONG index;
    Property property;
};

// Holds its render property flat, unlike the other records: without one, property is false and
// both colour and width stay 0.
struct Segment {
    QPointF start, end;
    LONG index;
    SegmentType type;
    bool property;
    ULONG colour;
    float width;
};

// Appends to one public list per kind, in the order of the calls, and tests read the lists
// directly. The index is recorded but not obeyed: an item added with index 0 still goes to the end
// of its list.
class Items : public kp::ComObject<Items, kptest::PrimitiveItemsStub> {
public:
    QList<Segment> segments;
    QList<Arc> arcs;
    QList<Circle> circles;
    QList<Corner> corners;
    HRESULT AddArc(float x, float y, float w, float h, float start, float sweep, LONG index, ArcType type,
                   IKpRenderProperty* render, IKpPrimitiveItem** item) override {
        arcs.append({QRectF(x, y, w, h), start, sweep, index, type, Property::of(render)});
        // No item object is made. A caller that asks for one gets null together with S_OK.
        if (item) *item = nullptr;
        return S_OK;
    }
    HRESULT AddCircle(float x, float y, float side, LONG index, IKpRenderProperty* render, IKpPrimitiveItem** item) override {
        circles.append({QPointF(x, y), side, index, Property::of(render)});
        if (item) *item = nullptr;
        return S_OK;
    }
    HRESULT AddCorner(float x1, float y1, float x2, float y2, float x3, float y3, LONG index, IKpRenderProperty* render,
                      IKpPrimitiveItem** item) override {
        corners.append({QPointF(x1, y1), QPointF(x2, y2), QPointF(x3, y3), index, Property::of(render)});
        if (item) *item = nullptr;
        return S_OK;
    }
    // Sums the four lists, so one comparison can show that nothing of any kind was added. Two
    // segments and one arc give 3.
    int added() const { return int(segments.size() + arcs.size() + circles.size() + corners.size()); }
    HRESULT AddSegment(float x1, float y1, float x2, float y2, LONG index, SegmentType type, IKpRenderProperty* render,
                       IKpPrimitiveItem** item) override {
        Segment s{{x1, y1}, {x2, y2}, index, type, render != nullptr, 0, 0};
        if (render) {
            render->GetDrawColor(&s.colour);
            render->GetWidth(&s.width);
        }
        segments.append(s);
        if (item) *item = nullptr;
        return S_OK;
    }
};

class Slide : public kp::ComObject<Slide, kptest::SlideStub> {
public:
    kp::ComPtr<Items> items = Items::create();
    // White unless a test changes it; 0 makes the slide black.
    uint32_t colour = 0xFFFFFF;
    HRESULT get_PrimitiveItems(IKpPrimitiveItems** out) override {
        *out = items.get();
        // The getter hands out a reference that the caller has to release, while the ComPtr keeps
        // its own. Without the AddRef, the caller's release would destroy the list while the slide
        // still points to it.
        items->AddRef();
        return S_OK;
    }
    HRESULT get_SlideColor(uint32_t* out) override {
        *out = colour;
        return S_OK;
    }
};

class Slides : public kp::ComObject<Slides, kptest::SlidesStub> {
public:
    kp::ComPtr<Slide> active = Slide::create();
    HRESULT get_ActiveSlide(IKpSlide** out) override {
        // A test resets active to stand for a presentation without an active slide. The out
        // pointer is then left untouched.
        if (!active) return E_FAIL;
        *out = active.get();
        active->AddRef();
        return S_OK;
    }
};

class Lesson : public kp::ComObject<Lesson, kptest::PresentationStub> {
public:
    kp::ComPtr<Slides> slides = Slides::create();
    LONG root = 77, canvas = 5;
    HRESULT get_RootWnd(LONG* out) override {
        *out = root;
        return S_OK;
    }
    HRESULT get_Slides(IKpSlides** out) override {
        *out = slides.get();
        slides->AddRef();
        return S_OK;
    }
    HRESULT get_CanvasWnd(LONG* out) override {
        *out = canvas;
        // Canvas 0 stands for a presentation without a canvas window: the 0 is written and the
        // call fails.
        return canvas ? S_OK : E_FAIL;
    }
    // Both shortcuts go through the active slide without a check, so they must not be used after a
    // test has reset it. Keep a pointer to the slide itself for that, as the aid presentation's
    // test does.
    QList<Segment>& segments() { return slides->active->items->segments; }
    Items& items() { return *slides->active->items; }
};

// A 1920 x 1080 screen (work area 1920 x 1040), the application with this
// lesson as its presentation (root window 77, canvas window 5 at (100, 50)
// on the screen), the frame that may hold an aid presentation.
class InstrumentSlideFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        screens.setScreens({{QRect(0, 0, 1920, 1080), true, QRect(0, 0, 1920, 1040)}});
        // The screen info is given as a plain pointer to a member of this fixture, so TearDown has
        // to take it back before the fixture is destroyed.
        kp::win::setScreenInfo(&screens);
        app->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        app->keepsPresentation = true;
        app->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(lesson.get()));
        kp::gizmark::moduleApplication() = kp::ComPtr<IKpApplication>(app.get());
        // Windows 5 and 6 share one rectangle, so a second presentation can use canvas 6 with the
        // same origin. Any other number gives an empty rectangle.
        kp::gizmark::windowRectLookup() = [](LONG window) { return window == 5 || window == 6 ? QRect(100, 50, 1600, 900) : QRect(); };
    }
    void TearDown() override {
        // The application, the window lookup, the screen info and the rubber band outlive a single
        // test. Left as they are, they would carry this test's objects into the next one.
        kp::gizmark::moduleApplication().reset();
        kp::gizmark::windowRectLookup() = [](LONG) { return QRect(); };
        kp::win::setScreenInfo(nullptr);
        kp::gizmark::KpRubberBand::instance().clear();
    }
    kp::win::FixedScreenInfo screens;
    kp::ComPtr<tooltest::Frame> frame = tooltest::Frame::create();
    kp::ComPtr<Lesson> lesson = Lesson::create();
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
};

} // namespace instrumenttest
