// A presentation with slides and its module list (so the action pool is
// there), and an opener that records instead of starting programs.
#pragma once

#include "../input/InputTestKit.h"
#include "canvas/lesson/KpActionOpener.h"
#include "canvas/lesson/KpActionPool.h"
#include "canvas/lesson/KpActionSetting.h"
#include "tests/support/KpTestApp.h"

#include <QUrl>

#include <mutex>

namespace kptest {

// Every URL handed to the desktop, and the paths the user was asked about.
struct RecordingDesktop {
    QList<QUrl> opened;
    QStringList asked;
    bool agree = true;
    RecordingDesktop() {
        kp::lesson::SetUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        kp::lesson::SetOpenConsent([this](const QString& path) {
            asked << path;
            return agree;
        });
    }
    ~RecordingDesktop() {
        kp::lesson::SetUrlOpener({});
        kp::lesson::SetOpenConsent({});
    }
};

struct LessonFixture : InputFixture {
    explicit LessonFixture(int slideCount = 1) {
        ensureWidgetApp("kptest");
        for (int i = 1; i < slideCount; ++i)
            slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    }
    kp::ComPtr<IKpActionPool> pool() {
        kp::ComPtr<IKpActionPool> p;
        modules->GetActionPool(p.put());
        return p;
    }
    // A fresh setting of the kind, cloned from the pool's prototype.
    kp::ComPtr<CKpActionSetting> setting(const QString& kind) {
        kp::ComPtr<IKpActionSetting> prototype, clone;
        if (pool()->GetActionFromPoolByType(kind, prototype.put()) != S_OK) return {};
        prototype->Clone(clone.put());
        return kp::ComPtr<CKpActionSetting>(static_cast<CKpActionSetting*>(clone.get()));
    }
    uint64_t slideNetId(int index) {
        kp::ComPtr<IKpSlide> slide;
        slides()->get_Slide(index, slide.put());
        uint64_t id = 0;
        if (slide) slide->get_NetID(&id);
        return id;
    }
    int active() const { return slides()->activeIndex(); }
    // An action button of the given size placed on the active slide.
    kp::ComPtr<IKpPrimitiveItem> placeButton(float x, float y, float w = 40, float h = 20) {
        kp::ComPtr<IKpPrimitiveItem> item;
        presentation->CreateItemByName("KpActionButton", item.put());
        item->Initialization(x, y, w, h);
        slides()->activeSlide()->itemList()->AddPrimitiveItem(-1, item.get(), 1);
        return item;
    }
};

inline bool itemVisible(const kp::ComPtr<IKpPrimitiveItem>& item) {
    VARIANT_BOOL v = VARIANT_FALSE;
    kp::query<IKpItemProperties>(item.get())->get_Visible(&v);
    return v != VARIANT_FALSE;
}

} // namespace kptest
