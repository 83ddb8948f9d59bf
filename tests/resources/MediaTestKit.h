// Shared parts of the media tests: a scripted player that stands in for Qt
// Multimedia while a test checks the item's arithmetic, a canvas widget
// that media items find by their canvas handle, a builder that makes video
// items for a presentation, and clips made with the ffmpeg program.
#pragma once

#include "canvas/items/ATLCanvasWindow.h"
#include "canvas/window/KpCanvasWidget.h"
#include "interfaces/IKpItemBuilder.h"
#include "resources/media/KpItemVideo.h"
#include "resources/media/KpMediaBackend.h"
#include "tests/resources/MediaClip.h"
#include "tests/support/KpTestApp.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace kpmedia {

// What a scripted player does and what was done to it.
struct FakeScript {
    bool opens = true;
    double length = 60.0;
    QSize size{320, 240};
    QColor color{40, 160, 220};
    QStringList calls;  // "run", "pause", "stop", "seek:<s>", "rate:<r>"
    QStringList opened; // the files players opened, in order
};

class FakeMediaBackend : public kp::stowery::IKpMediaBackend {
public:
    FakeMediaBackend(std::shared_ptr<FakeScript> script, kp::stowery::MediaKind kind)
        : m_script(std::move(script)), m_kind(kind) {}
    bool open(const QString& path) override {
        m_path = path;
        m_script->opened << path;
        m_open = m_script->opens && QFileInfo(path).isFile();
        return m_open;
    }
    bool isOpen() const override { return m_open; }
    State state() const override { return m_state; }
    void run() override {
        setState(Running);
        m_script->calls << QStringLiteral("run");
        if (m_kind == kp::stowery::MediaKind::Video && m_frame.isNull()) {
            m_frame = QImage(m_script->size, QImage::Format_RGB32);
            m_frame.fill(m_script->color);
        }
    }
    void pause() override {
        setState(Paused);
        m_script->calls << QStringLiteral("pause");
    }
    void stop() override {
        setState(Stopped);
        m_script->calls << QStringLiteral("stop");
    }
    double position() const override { return m_position; }
    void setPosition(double s) override {
        m_position = s;
        m_script->calls << QStringLiteral("seek:%1").arg(s);
    }
    double length() const override { return m_open ? m_script->length : 0.0; }
    double rate() const override { return m_rate; }
    void setRate(double r) override {
        m_rate = r;
        m_script->calls << QStringLiteral("rate:%1").arg(r);
    }
    void setLinearVolume(double v) override { m_linear = v; }
    QImage lastFrame() const override { return m_frame; }
    QSize videoSize() const override { return m_kind == kp::stowery::MediaKind::Video ? m_script->size : QSize(); }
    bool waitForFrame() override { return !m_frame.isNull(); }
    bool waitForState(State s) override { return m_state == s; }
    QWidget* createView(QWidget* parent) override {
        if (m_kind != kp::stowery::MediaKind::Video) return nullptr;
        if (!m_view) m_view = new QWidget(parent);
        return m_view;
    }
    void setStateListener(std::function<void()> listener) override { m_listener = std::move(listener); }
    // The media plays to its end: the player stops by itself, as Qt's does.
    void reachEnd() {
        m_position = m_script->length;
        setState(Stopped);
    }
    double linearVolume() const { return m_linear; }
    void setPositionQuietly(double s) { m_position = s; }
    void setStateQuietly(State s) { m_state = s; }

private:
    void setState(State s) {
        const bool changed = s != m_state;
        m_state = s;
        if (changed && m_listener) m_listener();
    }
    std::shared_ptr<FakeScript> m_script;
    kp::stowery::MediaKind m_kind;
    QString m_path;
    bool m_open = false;
    State m_state = Stopped;
    double m_position = 0.0;
    double m_rate = 1.0;
    double m_linear = 1.0;
    QImage m_frame;
    QPointer<QWidget> m_view;
    std::function<void()> m_listener;
};

// Installs scripted players for the test's lifetime.
struct FakePlayers {
    std::shared_ptr<FakeScript> script = std::make_shared<FakeScript>();
    FakePlayers() {
        kp::stowery::SetMediaBackendFactory([s = script](kp::stowery::MediaKind kind) {
            return std::make_unique<FakeMediaBackend>(s, kind);
        });
    }
    ~FakePlayers() { kp::stowery::SetMediaBackendFactory({}); }
};

inline FakeMediaBackend* fake(CKpItemVideo* item) { return static_cast<FakeMediaBackend*>(item->Backend()); }

// A canvas widget with a canvas handle, as the canvas control makes it.
struct Canvas {
    kp::ComPtr<CATLCanvasWindow> control;
    CKpCanvasWidget* widget = nullptr;
    LONG handle;
    explicit Canvas(LONG h = 0x6A01, QSize size = {800, 600}) : handle(h) {
        kptest::ensureWidgetApp();
        control = CATLCanvasWindow::create();
        control->put_CanvasWnd(handle);
        widget = control->canvas();
        widget->resize(size);
        // The page in its own pixels from the widget's corner.
        widget->setZoom(100);
        for (QScrollBar* bar : widget->findChildren<QScrollBar*>()) bar->setValue(0);
    }
    ~Canvas() {
        if (control) control->put_CanvasWnd(0);
    }
};

// A video item of that type on the canvas handle, placed at the rectangle.
inline kp::ComPtr<CKpItemVideo> makeItem(KpMediaType type, LONG canvas, const QRectF& box = {10, 10, 400, 300},
                                         const QString& dataFolder = {}) {
    kp::ComPtr<CKpItemVideo> item = CKpItemVideo::create();
    item->SetDataFolder(dataFolder);
    item->put_CanvasWnd(canvas);
    item->Initialization(float(box.x()), float(box.y()), float(box.width()), float(box.height()));
    item->SetType(type);
    return item;
}

inline QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}
inline QRectF boxOf(CKpItemVideo* item) { return boxOf(static_cast<IKpPrimitiveItem*>(item)); }

// Makes video items for the presentation that reads a lesson.
class VideoBuilder : public kp::ComObject<VideoBuilder, IKpItemBuilder> {
public:
    QString dataFolder;
    HRESULT GetSupportItem(const QString& typeName, IKpPrimitiveItem** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        if (typeName != u"KpMediaVideo" && typeName != u"KpMediaAudio" && typeName != u"KpMediaFile") return E_FAIL;
        kp::ComPtr<CKpItemVideo> made = CKpItemVideo::create();
        made->SetDataFolder(dataFolder);
        made->SetType(typeName == u"KpMediaAudio" ? KpMediaType_Audio : KpMediaType_Video);
        *item = static_cast<IKpPrimitiveItem*>(made.detach());
        return S_OK;
    }
    HRESULT GetSupportPPTShapeItem(IUnknown*, IKpPrimitiveItem** item) override {
        if (item) *item = nullptr;
        return S_OK;
    }
};

// Whether the picture has detail (not one flat colour, not black).
inline bool hasDetail(const QImage& image) {
    if (image.isNull()) return false;
    QSet<QRgb> colours;
    long bright = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb p = image.pixel(x, y);
            colours.insert(p);
            bright += qGray(p) > 40;
        }
    return colours.size() > 8 && bright > 10;
}

// The largest difference of one colour channel between two pictures of one size.
inline int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

} // namespace kpmedia

// Readable texts in the failures of these tests (the canvas test kits have
// their own for QString).
#ifndef KP_MEDIA_TEXTS_PRINTED
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
#endif
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << list.join(QLatin1Char(' ')).toStdString(); }
