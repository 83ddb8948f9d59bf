// CKpVisualizer: the document-camera item ("KpVisualizer"). The teacher drags
// its rectangle open; when the drag ends the item starts capturing from a
// camera, fits its height to the camera's aspect ratio and paints every new
// frame into its rectangle. It can switch to the next camera, save the
// current frame as a JPEG or BMP file, and recognise the text of the
// current frame into a new text box beside it.
//
// Frames come from the capture layer (platform/capture) on the user-interface
// thread and replace the current frame under the item's lock. Text
// recognition runs on a worker thread with a copy of the frame; the text box
// is added on the user-interface thread (one undoable step). The item stores
// only the shared item attributes: no device, frame or capture state.
//
// The device index is kept in "<data folder>Config/Default.Config.xml",
// element "Visualizer", attribute "Index" (left out for 0).
#pragma once

#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/IKpVisualizer.h"
#include "interfaces/KpComItemControl.h"
#include "platform/capture/KpFrameSource.h"

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

struct IKpPresentation;
struct IKpPrimitiveItems;

namespace kp::ocr {
class COcrHelper;
}

class CKpVisualizer
    : public CKpComItemControl<CKpVisualizer, IKpVisualizer, IKpRenderPropertyImpl<CKpVisualizer, false>> {
public:
    static constexpr const char* kTypeName = "KpVisualizer";
    // Configuration switches read through the application: the recognition
    // languages, and a test source's device description (KpTestFrameSource.h).
    static constexpr const char* kLanguagesSwitch = "BO_Slatewell_Visualizer_Languages";
    static constexpr const char* kTestSourceSwitch = "BO_Slatewell_Visualizer_TestSource";
    // The smallest rectangle a drag gives.
    static constexpr int kMinWidth = 160;
    static constexpr int kMinHeight = 80;
    // The text box goes this far to the right of the item.
    static constexpr float kTextGap = 23.0f;

    CKpVisualizer();
    ~CKpVisualizer() override;

    // Made by the presentation's creation by name: the lesson (not
    // referenced; it owns the item) and the data folder.
    void SetPresentation(IKpPresentation* presentation) { m_presentation = presentation; }
    // Reads the device index from the data folder's configuration file.
    void SetDataFolder(const QString& folder);
    const QString& DataFolder() const { return m_dataFolder; }
    QString ConfigFile() const;

    // --- IKpVisualizer ------------------------------------------------------------------
    HRESULT Play() override;
    HRESULT Pause() override;
    HRESULT StartRecord() override { return S_OK; }
    HRESULT StopRecord(LONG, const QString&) override { return S_OK; }
    HRESULT SwitchDevice() override;
    HRESULT SaveToImageFile(const QString& fileName) override;
    HRESULT ZoomOut(float) override { return S_OK; }
    HRESULT ZoomIn(float) override { return S_OK; }
    HRESULT ZoomRestore() override { return S_OK; }
    HRESULT RotateAngle(float angle) override;

    // --- the item -------------------------------------------------------------------------
    HRESULT GetBoundRect(QRectF* result) override;
    HRESULT Initialization(float x, float y, float width, float height) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT put_StateType(StateType state) override;
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override;
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override;
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override;
    // Dragging the rectangle open: the origin, the rubber band's end, the end.
    HRESULT CreateStart(float x, float y, uint64_t time, float pressure, LONG flag) override;
    HRESULT CreateDrag(float x, float y, uint64_t time, float pressure, LONG flag) override;
    HRESULT CreateEnd(float x, float y, uint64_t time, float pressure, LONG flag) override;

    static const kp::DispatchTable<CKpVisualizer>& dispatchTable();

    // --- capture ----------------------------------------------------------------------------
    // Tears down, lists the devices (at most five), starts the selected one
    // in its chosen format. E_FAIL without a device or when it will not start.
    HRESULT StartCapture();
    // Stops capture and lets the devices go; the current frame stays.
    void StopCapture();
    void SaveDeviceIndex();
    bool Capturing() const { return m_source && m_source->Running(); }
    int DeviceIndex() const { return m_deviceIndex; }
    int DeviceCount() const { return int(m_devices.size()); }
    QSize FrameSize() const { return m_frameSize; }
    kp::capture::FrameSource* Source() const { return m_source.get(); }
    // Takes a frame as the source delivers it (the user-interface thread).
    void TakeFrame(const QImage& frame);
    // A copy of the current frame (null before the first).
    QImage CurrentFrame();
    bool Creating() const { return m_creating; }
    // The rectangle in item coordinates.
    QRectF ItemRect() const;

    // Whether a recognition is running (its text box not yet added).
    bool Recognizing() const { return m_recognizing; }
    // How the user is told that recognition cannot start (tests replace it).
    using MessageSink = std::function<void(const QString& text)>;
    static void SetMessageSink(MessageSink sink);
    static void TellUser(const QString& text);

private:
    QPainterPath placedRect() const;
    // The rectangle spanned by the rubber band's corners.
    QRectF bandRect() const;
    void setRect(const QRectF& rect);
    void repaintArea(const QRectF& area);
    void repaintFrame();
    HRESULT copyThroughXml(CKpVisualizer** copy);
    QString configSwitch(const char* name) const;
    void addRecognizedText(const kp::ComPtr<IKpPrimitiveItems>& items, const QString& text, const QRectF& box);

    IKpPresentation* m_presentation = nullptr;
    QString m_dataFolder;
    QImage m_frame; // guarded by m_lock
    int m_deviceIndex = 0;
    std::unique_ptr<kp::ocr::COcrHelper> m_ocr;
    std::unique_ptr<kp::capture::FrameSource> m_source;
    QList<kp::capture::CaptureDevice> m_devices;
    QSize m_frameSize;
    bool m_recognizing = false;

    // The rubber band while the rectangle is dragged open.
    bool m_creating = true;
    QPoint m_rangeStart;
    QPoint m_rangeEnd;
};
