// A real lesson (document model) with an application that answers it, a
// recording stand-in for the run-time services, and the manager over both.
#pragma once

#include "plugins/effects/education/KpGeneralEduManager.h"
#include "plugins/effects/education/KpInteractiveActions.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <optional>

// Builds a lesson that tests can drive: slides in a document fixture, a fake application that
// answers with that document, and a manager wired to the application and to a runtime that logs
// its calls. The interaction store is reached through a global function and is not part of a
// lesson, so lessons share it and clear it when they start and end. Free helpers below make action
// and trigger records, reopen a saved lesson and write files.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class RecordingRuntime : public IKpEduRuntime {
public:
    bool presenting = false;
    int slideStartResult = 0;
    QStringList snapshotKinds;  // filled by the test through `kindOf`
    QList<QList<uint64_t>> snapshotTargets;
    QStringList workspaceCalls;
    QList<uint64_t> clicked;
    QList<std::pair<int32_t, int32_t>> previews;
    QList<uint64_t> chainedAfter;
    std::function<void()> onSnapshot;  // while the picture is made

    bool IsPresenting() const override { return presenting; }
    int PlaySlideStart() override { return slideStartResult; }
    void PlayItemTrigger(uint64_t netId, const QString&) override { clicked.append(netId); }
    // Logs the targets first, then runs the hook, so a test can change the lesson while a picture
    // is being made. An empty list returns 1 and leaves path and rect as they were. Otherwise the
    // path comes from the stamp, 42 giving "42.png", but no file is written.
    int MakeTargetsSnapshot(QString& path, std::array<float, 4>& rect, const QList<uint64_t>& ids, uint64_t stamp) override {
        snapshotTargets.append(ids);
        if (onSnapshot) onSnapshot();
        if (ids.isEmpty()) return 1;
        path = QString::number(stamp) + ".png";
        rect = {1, 2, 3, 4};
        return 0;
    }
    QString CallWorkspace(const QString& text) override {
        workspaceCalls.append(text);
        return {};
    }
    void PreviewAction(int32_t item, int32_t action) override { previews.append({item, action}); }
    bool PlayAfter(uint64_t uuid) override {
        chainedAfter.append(uuid);
        return true;
    }
};

struct Lesson {
    // Tests with a folder of their own for several lessons keep it set.
    std::optional<kptest::TempRoot> root;
    // Declared after root, so on destruction the document goes before the folder does.
    std::unique_ptr<DocumentFixture> doc = std::make_unique<DocumentFixture>();
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    RecordingRuntime runtime;
    // Declared last so that it is destroyed first, while the application and the runtime it was
    // given still exist.
    std::unique_ptr<CKpGeneralEduManager> manager;

    explicit Lesson(int slideCount = 1, bool ownRoot = true) {
        if (ownRoot) root.emplace();
        for (int i = 0; i < slideCount; ++i) doc->slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
        show(0);
        attach();
        // Cleared only after the slides are shown and the manager is built, so a case starts
        // without records left by this setup or by another lesson.
        clearStore();
    }
    ~Lesson() { clearStore(); }

    void attach() {
        app->keepsPresentation = true;
        app->current = doc->ip();
        // On a second call the new manager is constructed before the old one is destroyed.
        manager = std::make_unique<CKpGeneralEduManager>(static_cast<IKpApplication*>(app.get()), &runtime);
    }
    static void clearStore() {
        GetInteractiveStore().records.clear();
        GetInteractiveStore().hiddenItems.clear();
    }
    void show(int index) { doc->slides()->SlideChangeShow(index, nullptr); }
    // The index counts visible slides only, from 0.
    CKpSlide* slide(int index) const { return doc->slides()->visible().at(size_t(index)); }
    CKpSlide* active() const { return doc->slides()->activeSlide(); }
    static uint64_t netId(IKpPrimitiveItem* item) {
        uint64_t id = 0;
        item->get_NetID(&id);
        return id;
    }
    static uint64_t netId(CKpSlide* slide) {
        uint64_t id = 0;
        static_cast<IKpSlide*>(slide)->get_NetID(&id);
        return id;
    }
    static QString id(uint64_t value) { return QString::number(value); }
    // The string starts out null and stays null for a slide without the tag, so a test can tell a
    // missing tag from a stored text with isNull.
    static QString tag(CKpSlide* slide) {
        QString value;
        static_cast<IKpTags*>(slide)->GetTag(kEduInteractiveTag, &value);
        return value;
    }
    static void setTag(CKpSlide* slide, const QString& text) { static_cast<IKpTags*>(slide)->SetTag(kEduInteractiveTag, text); }
    // The NetIDs of the active slide's shown items, in drawing order.
    QList<uint64_t> shown() const {
        QList<uint64_t> ids;
        for (IKpPrimitiveItem* item : active()->itemList()->items(CKpPrimitiveItems::List::Shown)) ids.append(netId(item));
        return ids;
    }
};

inline KpInteractiveAction makeAction(const QString& kind, QList<uint64_t> targets, uint64_t uuid = 0,
                                      bool played = false) {
    KpInteractiveAction a;
    a.activeMode = "click";
    a.interactiveType = kind;
    a.targetIds = targets;
    a.uuid = uuid;
    a.executeState = played;
    return a;
}

inline KpInteractiveItem makeTrigger(QList<uint64_t> triggers, QList<KpInteractiveAction> actions, uint64_t uuid = 0) {
    KpInteractiveItem t;
    t.triggerIds = triggers;
    t.actions = actions;
    t.uuid = uuid;
    return t;
}

// A lesson saved into `container` and opened again, so that it has the
// extraction folder its files are unpacked into; null when either fails.
inline std::unique_ptr<Lesson> ReopenedLesson(const QString& container) {
    QDir().mkpath(QFileInfo(container).absolutePath());
    {
        // The braces end this lesson before the next one is made; its destructor also empties the
        // shared store.
        Lesson saved(1, false);
        if (saved.doc->ip()->FileSaveAs(container) != S_OK) return nullptr;
    }
    // Starts with no slides, since they come from the container. Neither lesson makes a folder of
    // its own, so the caller keeps one set for both.
    auto opened = std::make_unique<Lesson>(0, false);
    if (opened->doc->ip()->FileOpen(container) != S_OK) return nullptr;
    // Repeated after the opening, so the application's current presentation and the manager are
    // set up against the opened document.
    opened->attach();
    return opened;
}

// Writes a file (and its folder) for a test; `executable` sets the owner's
// execute bit.
inline void WriteTestFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT returns from this helper only; the calling test goes on without the file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}
