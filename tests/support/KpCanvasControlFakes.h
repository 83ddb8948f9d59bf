// A canvas window control for hosts of a canvas of their own (the note, the
// expanded screen): its presentation records the slides added, the tablet
// devices made and the module switches; the main frame records the writing
// panels it is handed.
#pragma once

#include "interfaces/IATLCanvasWindow.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpFakeModules.h"
#include "tests/support/KpMainFrameStub.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace kptest::canvas {

// Stands in for a canvas window and what hangs on it, so a host can be tested on what it asked
// for. The host gets the presentation from the control, and from that the slide list and the
// modules; each is handed out with a reference added for the caller. The window number the host
// puts on the control is stored in the presentation, which gives it back. Nothing is drawn, and
// the tests read the public fields.
class Slides : public kp::ComObject<Slides, SlidesStub> {
public:
    QStringList added;
    HRESULT AddSlide(LONG index, const QString& type, uint32_t colour, const QString& back, IKpSlide** slide) override {
        // The colour is written in hex: index 2, type Normal, colour 0xff00 and back a.png give "2
        // Normal ff00 'a.png'".
        added << QStringLiteral("%1 %2 %3 '%4'").arg(index).arg(type).arg(colour, 0, 16).arg(back);
        if (slide) *slide = nullptr;
        return S_OK;
    }
};

class Lesson : public kp::ComObject<Lesson, PresentationStub> {
public:
    kp::ComPtr<Slides> slides = Slides::create();
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    LONG canvasWnd = 0;
    bool hasApplication = false;
    int devices = 0;
    HRESULT put_Application(IKpApplication* application) override {
        hasApplication = application != nullptr;
        return S_OK;
    }
    HRESULT CreateTabletDevice(void** device) override {
        // Counts the requests; the caller gets S_OK with a null device.
        ++devices;
        *device = nullptr;
        return S_OK;
    }
    HRESULT get_CanvasWnd(LONG* out) override {
        *out = canvasWnd;
        return S_OK;
    }
    HRESULT get_Slides(IKpSlides** out) override {
        *out = slides.get();
        slides->AddRef();
        return S_OK;
    }
    HRESULT get_Modules(IKpModules** out) override {
        *out = modules.get();
        modules->AddRef();
        return S_OK;
    }
};

class Control : public kp::ComObject<Control, IATLCanvasWindow> {
public:
    kp::ComPtr<Lesson> lesson = Lesson::create();
    // QPointer does not own the widget: it turns null once the widget is deleted, and
    // get_CanvasWidget then answers E_FAIL.
    QPointer<QWidget> widget = new QWidget;
    HRESULT get_Presentation(IKpPresentation** out) override {
        *out = lesson.get();
        lesson->AddRef();
        return S_OK;
    }
    HRESULT get_CanvasWidget(QWidget** out) override {
        *out = widget.data();
        return widget ? S_OK : E_FAIL;
    }
    HRESULT put_CanvasWnd(LONG window) override {
        lesson->canvasWnd = window;
        return S_OK;
    }
    HRESULT get_ThumbnailWidget(QWidget** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
};

class PanelFrame : public kp::ComObject<PanelFrame, MainFrameStub> {
public:
    QList<IKpPresentation*> panels;
    HRESULT AddWritingPanel(IKpPresentation* p) override {
        // Kept without a reference, so the presentation must outlive any use of this entry beyond
        // comparing addresses.
        panels << p;
        return S_OK;
    }
};

} // namespace kptest::canvas
