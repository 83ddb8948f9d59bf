// A lesson with a slide, its module list and the picture builder; a main
// frame that answers its data folder (in a temporary root), records what the
// camera asks of it and fires the frame's events; an application answering
// both; camera items capturing from a test source with a chosen device list;
// and the warnings the items would show.
#pragma once

#include "../../canvas/input/InputTestKit.h"
#include "interfaces/IKpMainFrame.h"
#include "platform/capture/KpTestFrameSource.h"
#include "platform/com/KpConnectionPoint.h"
#include "plugins/camera/KpModuleVisualizer.h"
#include "plugins/camera/KpVisualizerManager.h"
#include "plugins/camera/KpVisualizerNew.h"
#include "resources/media/KpModuleImage.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpMainFrameStub.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace kptest {

class CameraFrame : public kp::ComObject<CameraFrame, MainFrameStub, kp::ConnectionPointContainerImpl> {
public:
    kp::DispatchConnectionPoint events{this, kp::iidOf<_IMainFrameWindowEvents>()};
    QString dataFolder;
    QMap<LONG, QString> diverse; // the other information the frame answers
    QStringList requests;
    HRESULT GetDiverseInfo(LONG category, QString* text) override {
        if (!text) return E_POINTER;
        *text = category == 4 ? dataFolder : diverse.value(category);
        return S_OK;
    }
    HRESULT Require(const QString& request) override {
        requests << request;
        return S_OK;
    }
};

// Runs the event loop until a condition holds (bounded).
template <class F>
bool waitFor(F&& condition, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

struct CameraKit : InputFixture {
    TempRoot root;
    kp::ComPtr<FakeApplication> application = FakeApplication::create();
    kp::ComPtr<CameraFrame> frame = CameraFrame::create();
    QString devices = QStringLiteral("Desk camera:1280x720,1600x1200,1024x768");
    QStringList warnings;
    // The sources the items made, in order (owned by the items).
    QList<kp::capture::TestFrameSource*> sources;
    kp::ComPtr<CKpModuleVisualizer> module = CKpModuleVisualizer::create();

    CameraKit() {
        ensureWidgetApp("kptest");
        frame->dataFolder = root.path() + QStringLiteral("/Data/");
        QDir().mkpath(root.path() + QStringLiteral("/Data/Config"));
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        application->keepsPresentation = true;
        application->current = kp::ComPtr<IKpPresentation>(static_cast<IKpPresentation*>(presentation.get()));
        presentation->put_Application(static_cast<IKpApplication*>(application.get()));
        presentation->SetDataFolder(root.path() + QStringLiteral("/Data/"));
        kp::ComPtr<CKpModuleImage> pictures = CKpModuleImage::create();
        pictures->PutPresentation(static_cast<IKpPresentation*>(presentation.get()));
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(pictures.get()));
        kp::capture::SetFrameSourceFactory([this] {
            auto source = std::make_unique<kp::capture::TestFrameSource>(kp::capture::TestFrameSource::ParseDevices(devices));
            sources << source.get();
            return source;
        });
        kp::oculane::SetWarningSink([this](const QString& text, const QString& caption) { warnings << caption + QStringLiteral(": ") + text; });
    }
    ~CameraKit() {
        kp::capture::SetFrameSourceFactory({});
        kp::oculane::SetWarningSink({});
    }
    // The camera module registered with the module list (as the plug-in does).
    void registerModule() { modules->AddModule(static_cast<IKpModule*>(module.get())); }

    QString dataFolder() const { return frame->dataFolder; }
    QString configFile() const { return dataFolder() + QStringLiteral("Config/Default.Config.xml"); }
    void writeConfig(const QByteArray& text) const {
        QFile f(configFile());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    }
    QByteArray readConfig() const {
        QFile f(configFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList tempPictures() const {
        return QDir(dataFolder() + QStringLiteral("Temp")).entryList({QStringLiteral("*.bmp")}, QDir::Files);
    }

    static CKpVisualizerNew* cameraOf(IKpPrimitiveItem* item) {
        void* object = nullptr;
        if (item) item->GetCOMObj(&object);
        return static_cast<CKpVisualizerNew*>(object);
    }
    // A camera item made by the module for a type name.
    kp::ComPtr<CKpVisualizerNew> camera(const QString& type = QStringLiteral("KpVisualizerNew")) {
        registerOnce();
        kp::ComPtr<IKpPrimitiveItem> item;
        presentation->CreateItemByName(type, item.put());
        if (!item) return {};
        QString made;
        item->get_Type(&made);
        if (made != QLatin1String(CKpVisualizerNew::kTypeName)) return {};
        return kp::ComPtr<CKpVisualizerNew>(cameraOf(item.get()));
    }
    // A camera dragged open from (x, y) to (x2, y2) by the creator steps.
    kp::ComPtr<CKpVisualizerNew> dragged(float x, float y, float x2, float y2, HRESULT* result = nullptr) {
        kp::ComPtr<CKpVisualizerNew> c = camera();
        IKpCreator* creator = static_cast<IKpCreator*>(c.get());
        creator->CreateStart(x, y, 0, 0, 0);
        creator->CreateDrag((x + x2) / 2, (y + y2) / 2, 0, 0, 0);
        const HRESULT hr = creator->CreateEnd(x2, y2, 0, 0, 0);
        if (result) *result = hr;
        return c;
    }
    // Delivers one generated frame on the item's capture thread and waits for its repaint to be posted and run.
    static void deliver(CKpVisualizerNew* c) {
        c->RunOnCaptureThread([](kp::capture::FrameSource* s) {
            if (auto* t = dynamic_cast<kp::capture::TestFrameSource*>(s)) t->DeliverFrame();
        });
        QCoreApplication::processEvents();
    }
    // The shown items of every slide (an opened lesson brings its own slides).
    std::vector<IKpPrimitiveItem*> everyItem() const {
        std::vector<IKpPrimitiveItem*> all;
        for (int i = 0; CKpSlide* slide = slides()->GetSlideAt(i); ++i)
            for (IKpPrimitiveItem* item : slide->itemList()->items(CKpPrimitiveItems::List::Shown)) all.push_back(item);
        return all;
    }
    int shownItems() const { return items()->GetItemCount(CKpPrimitiveItems::List::Shown); }
    IKpPrimitiveItem* lastShown() const { return items()->items(CKpPrimitiveItems::List::Shown).back(); }

private:
    void registerOnce() {
        if (m_registered) return;
        m_registered = true;
        registerModule();
    }
    bool m_registered = false;
};

} // namespace kptest
