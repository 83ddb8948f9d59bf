// A presentation whose office link talks to a deck in memory and sees a
// desktop of listed windows; the screen is 1024 x 768 and one colour.
#pragma once

#include "canvas/document/DocumentTestKit.h"
#include "canvas/office/KpOfficeBridge.h"
#include "canvas/office/KpOfficeDoc.h"
#include "canvas/office/KpOfficeWindows.h"
#include "platform/win/KpScreenCapture.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include <QImage>
#include <algorithm>

// The desktop as a list of windows, topmost first.
class ListedWindows : public kp::office::KpOfficeWindows {
public:
    // Overlaps are settled by list order: the first listed window containing the point wins. A
    // point outside the listed windows gives a default-made DesktopWindow.
    kp::office::DesktopWindow windowAt(const QPoint& p) override {
        for (const auto& w : list)
            if (w.rect.contains(p)) return w;
        return {};
    }
    std::vector<kp::office::DesktopWindow> topDown() override { return list; }
    bool isWindow(uint64_t id) override {
        return std::any_of(list.begin(), list.end(), [id](const auto& w) { return w.id == id; });
    }
    // Each request is logged before the lookup, so unknown ids appear in `raised` too:
    // raiseBelow(7001, 7004) adds "7001<7004". The anchor is only logged; a known window goes to
    // the very front of the list.
    void raiseBelow(uint64_t id, uint64_t anchor) override {
        raised << QStringLiteral("%1<%2").arg(id).arg(anchor);
        auto it = std::find_if(list.begin(), list.end(), [id](const auto& w) { return w.id == id; });
        if (it == list.end()) return;
        // Copied first, because erase invalidates the iterator.
        const auto w = *it;
        list.erase(it);
        list.insert(list.begin(), w);
    }
    std::vector<kp::office::DesktopWindow> list;
    QStringList raised;
};

class OneColourScreen : public kp::win::ScreenCapture {
public:
    // The picture is filled before the object registers itself as the process-wide capture. There
    // is one such slot, and the destructor empties it, so two of these must not overlap in
    // lifetime.
    OneColourScreen() {
        picture = QImage(1024, 768, QImage::Format_ARGB32);
        picture.fill(qRgb(30, 60, 90));
        kp::win::setScreenCapture(this);
    }
    ~OneColourScreen() override { kp::win::setScreenCapture(nullptr); }
    void waitForHiddenWindows() override {}
    QImage grabPrimaryScreen() override { return picture; }
    QImage picture;
};

constexpr uint64_t kShow = 7001, kWriter = 7002, kCalc = 7003, kOther = 7004, kImpressEdit = 7005;

// Members are destroyed in reverse order, so the folder and the screen, declared before `doc`, are
// still there while the document is torn down.
struct OfficeFixture {
    kptest::TempRoot root;
    OneColourScreen screen;
    DocumentFixture doc;
    std::shared_ptr<kp::office::KpFakeOfficeBridge> deck = std::make_shared<kp::office::KpFakeOfficeBridge>(5);
    ListedWindows desktop;
    CKpOfficeDoc* office = nullptr;

    // With showWindow false the desktop starts empty and windowAt finds nothing until the test
    // lists windows itself.
    explicit OfficeFixture(bool showWindow = true) {
        kptest::ensureGuiApp();
        doc.presentation->SetDataFolder(root.path());
        office = doc.presentation->officeDoc();
        office->SetBridge(deck);
        office->SetWindows(&desktop);
        office->endWaitMs = 0;
        office->positionWaitMs = 0;
        if (showWindow) desktop.list.push_back({kShow, QStringLiteral("libreoffice-impress"), QRect(0, 0, 1024, 768)});
    }
    CKpSlides* slides() const { return doc.slides(); }
    CKpSlide* active() const { return doc.slides()->activeSlide(); }
    // A see-through slide made active, its show window found.
    void startAnnotating() {
        // The slide comes first, so that it is the active one when the toolbar call runs. The two
        // results of that call are dropped.
        slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
        int32_t type = 0;
        LONG show = 0;
        office->OfficeToolbarShow(&type, &show);
    }
    // One entry for each visible slide, looked up by its net id, so reordering slides reorders the
    // result. Values are passed on unfiltered.
    std::vector<int> boundPositionsInSlideOrder() const {
        std::vector<int> out;
        for (CKpSlide* s : slides()->visible()) out.push_back(office->PositionOfSlide(s->netId()));
        return out;
    }
};
