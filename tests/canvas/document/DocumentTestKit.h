// A presentation with a builder for the framework's probe item, and a sink
// that records the document events.
#pragma once

#include "tests/support/KpNetworkSink.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpGroupItem.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "tests/interfaces/ProbeItem.h"

#include <QStringList>

// Gives document tests a live presentation that can make probe items and whose events end up as
// strings in a list. The fixture's constructor registers the builder and connects the recorder, so
// both are in place before a test body runs, and its destructor disconnects the recorder before it
// finalizes the presentation. The fixture adds no slide: a test adds one itself before it puts
// probes on the active slide.
class CKpProbeBuilder : public kp::ComObject<CKpProbeBuilder, IKpItemBuilder> {
public:
    HRESULT GetSupportItem(const QString& typeName, IKpPrimitiveItem** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        if (typeName != QLatin1String("KpProbeItem")) return E_FAIL;
        // The reference moves to the caller through detach, so the probe outlives this local
        // pointer.
        kp::ComPtr<CKpProbeItem> probe = CKpProbeItem::create();
        *item = static_cast<IKpPrimitiveItem*>(probe.detach());
        return S_OK;
    }
    // Success here comes with a null item, so a caller has to test the pointer and not just the
    // result.
    HRESULT GetSupportPPTShapeItem(IUnknown*, IKpPrimitiveItem** item) override {
        if (item) *item = nullptr;
        return S_OK;
    }
};

// Records "ActivateSlide:<-1|0>" and "SlideChanged:<type>" as they arrive.
class CKpEventRecorder : public kptest::DispatchSink<CKpEventRecorder, _IPresentationEvents> {
public:
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) override {
        // Arguments travel reversed: the first argument is the last entry.
        const UINT n = params ? params->cArgs : 0;
        // With two arguments, arg(0) reads rgvarg[1] and arg(1) reads rgvarg[0]. The index must be
        // below n, hence the n >= 1 tests before each use.
        auto arg = [&](UINT i) { return params->rgvarg[n - 1 - i]; };
        if (id == kp::presentation_events::ActivateSlide && n >= 1)
            events << QStringLiteral("ActivateSlide:%1").arg(arg(0).toInt32().value_or(99));
        else if (id == kp::presentation_events::SlideChanged && n >= 1)
            events << QStringLiteral("SlideChanged:%1").arg(arg(0).toText().value_or(QString()));
        else
            events << QStringLiteral("Event:%1").arg(id);
        return S_OK;
    }
    QStringList events;
};

struct DocumentFixture {
    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    kp::ComPtr<CKpEventRecorder> recorder = CKpEventRecorder::create();
    DWORD cookie = 0;

    DocumentFixture() {
        CKpSlide::SetScreenSize(1024, 768);
        kp::ComPtr<CKpProbeBuilder> builder = CKpProbeBuilder::create();
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
        presentation->m_events.Advise(static_cast<IDispatch*>(recorder.get()), &cookie);
    }
    ~DocumentFixture() {
        presentation->m_events.Unadvise(cookie);
        presentation->finalRelease();
    }
    CKpSlides* slides() const { return presentation->slides(); }
    IKpPresentation* ip() const { return static_cast<IKpPresentation*>(presentation.get()); }

    // A probe item at (x, y) put on the active slide through a command.
    kp::ComPtr<IKpPrimitiveItem> addProbe(float x, float y) {
        // A slide must be active already. A failed creation shows as a null item and gives the
        // caller a null pointer.
        kp::ComPtr<IKpPrimitiveItem> item;
        presentation->CreateItemByName(QStringLiteral("KpProbeItem"), item.put());
        if (!item) return {};
        item->Initialization(x, y, 20, 10);
        slides()->activeSlide()->itemList()->AddPrimitiveItem(-1, item.get(), 1);
        return item;
    }
};
