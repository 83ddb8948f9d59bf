// A lesson whose camera items capture from a test source with a chosen
// device list, a data folder in a temporary root, an application whose
// switches a test fills, a builder of stand-in text boxes, and the messages
// the items would show.
#pragma once

#include "../input/InputTestKit.h"
#include "canvas/camera/KpVisualizer.h"
#include "platform/capture/KpTestFrameSource.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpQuestionPartFakes.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

namespace kptest {

struct CameraFixture : InputFixture {
    TempRoot root;
    kp::ComPtr<FakeApplication> application = FakeApplication::create();
    QString devices = QStringLiteral("Desk camera:1280x720,1600x1200,1024x768");
    QStringList messages;

    CameraFixture() {
        ensureWidgetApp("kptest");
        presentation->put_Application(static_cast<IKpApplication*>(application.get()));
        presentation->SetDataFolder(root.path() + QStringLiteral("/Data/"));
        QDir().mkpath(root.path() + QStringLiteral("/Data/Config"));
        kp::ComPtr<QuestionPartBuilder> texts = QuestionPartBuilder::create();
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(texts.get()));
        kp::capture::SetFrameSourceFactory([this] {
            return std::make_unique<kp::capture::TestFrameSource>(kp::capture::TestFrameSource::ParseDevices(devices));
        });
        CKpVisualizer::SetMessageSink([this](const QString& text) { messages << text; });
    }
    ~CameraFixture() {
        kp::capture::SetFrameSourceFactory({});
        CKpVisualizer::SetMessageSink({});
    }
    QString configFile() const { return root.path() + QStringLiteral("/Data/Config/Default.Config.xml"); }
    void writeConfig(const QByteArray& text) const {
        QFile f(configFile());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    }
    QByteArray readConfig() const {
        QFile f(configFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A camera made by name (the lesson and the data folder bound).
    kp::ComPtr<CKpVisualizer> camera() {
        kp::ComPtr<IKpPrimitiveItem> item;
        presentation->CreateItemByName(QStringLiteral("KpVisualizer"), item.put());
        if (!item) return {};
        void* object = nullptr;
        item->GetCOMObj(&object);
        return kp::ComPtr<CKpVisualizer>(static_cast<CKpVisualizer*>(object));
    }
    // A camera dragged open from (x, y) to (x2, y2) and put on the active slide.
    kp::ComPtr<CKpVisualizer> dragged(float x, float y, float x2, float y2, HRESULT* result = nullptr) {
        kp::ComPtr<CKpVisualizer> c = camera();
        IKpCreator* creator = static_cast<IKpCreator*>(c.get());
        creator->CreateStart(x, y, 0, 0, 0);
        creator->CreateDrag((x + x2) / 2, (y + y2) / 2, 0, 0, 0);
        creator->CreateDrag(x2, y2, 0, 0, 0);
        const HRESULT hr = creator->CreateEnd(x2, y2, 0, 0, 0);
        if (result) *result = hr;
        return c;
    }
    static kp::capture::TestFrameSource* source(CKpVisualizer* c) {
        return static_cast<kp::capture::TestFrameSource*>(c->Source());
    }
    int shownItems() const { return items()->GetItemCount(CKpPrimitiveItems::List::Shown); }
    // Runs the event loop until the camera's recognition is done (bounded).
    static bool waitForRecognition(CKpVisualizer* c) {
        for (int i = 0; i < 6000 && c->Recognizing(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (c->Recognizing()) QThread::msleep(10);
        }
        QCoreApplication::processEvents();
        return !c->Recognizing();
    }
};

inline QString xmlOf(IKpPrimitiveItem* item) {
    QString xml;
    kp::query<IKpStorage>(item)->ToString(saveBaseInformation, &xml);
    return xml;
}

inline QRectF rectOf(CKpVisualizer* c) { return c->ItemRect(); }

} // namespace kptest
