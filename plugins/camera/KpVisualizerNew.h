// CKpVisualizerNew: the camera plug-in's camera item ("KpVisualizerNew"). The
// teacher drags its rectangle open; the release starts capture from a video
// input device and fits the height to the camera picture's proportions.
// Every new frame becomes the item's picture and is painted stretched into
// its rectangle; when capture stops the last frame stays as a still picture.
//
// The frame source lives on the item's own capture thread: frames arrive
// there as bytes and are converted into the item's one picture in place,
// under the picture's lock (painting takes the same lock), and the repaint
// is posted to the user-interface thread. Everything else (start, stop, switch,
// photos, storage) runs on the user-interface thread and talks to the source
// on the capture thread, waiting for its answer.
//
// The item is stored with its picture as a BMP attachment ("MultiMediaFile"
// naming a file in the data folder's "Temp" folder, a new one at every save
// whose picture changed since the last, the one before removed); a read item
// shows its stored picture and
// captures only once the teacher presses Play. Photos put copies of the
// picture on the slide as picture items beside the item, each one undoable
// step, stepping 20 pixels right and down until the item is moved.
#pragma once

#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/IKpVisualizerNew.h"
#include "interfaces/KpComItemControl.h"
#include "interfaces/KpItemFacetsImpl.h"
#include "platform/capture/KpFrameSource.h"
#include "platform/capture/KpLivePicture.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class QWidget;
namespace kp::ocr {
class COcrHelper;
}
namespace kp::oculane {
class CKpToolBarDlg;
}
struct IKpApplication;
struct IKpMainFrame;
struct IKpPresentation;
struct IKpPrimitiveItems;

namespace kp::oculane {

// The application the plug-in was connected to (null while not connected).
kp::ComPtr<IKpApplication>& moduleApplication();

// How the no-device warning reaches the user (tests replace it): the text
// and the caption of the box.
using WarningSink = std::function<void(const QString& text, const QString& caption)>;
void SetWarningSink(WarningSink sink);

// The camera items of the active slide of a presentation ("KpVisualizerNew",
// exact), in the slide's order; none when any link is missing.
QList<kp::ComPtr<IKpPrimitiveItem>> CameraItemsOf(IKpPresentation* presentation);
// Puts each of them into a state.
void SetCameraItemsState(IKpPresentation* presentation, StateType state);

} // namespace kp::oculane

class CKpVisualizerNew
    : public CKpComItemControl<CKpVisualizerNew, IKpVisualizerNew, IKpRenderPropertyImpl<CKpVisualizerNew, false>,
                               IKpAttachFileInfoImpl<CKpVisualizerNew>> {
public:
    static constexpr const char* kTypeName = "KpVisualizerNew";
    // Photos go this far to the right of the item, each further one this
    // much more to the right and down.
    static constexpr float kPhotoGap = 23.0f;
    static constexpr float kPhotoStep = 20.0f;

    CKpVisualizerNew();
    ~CKpVisualizerNew() override;

    // Made by the camera module: the lesson the item lives in (not referenced).
    void SetPresentation(IKpPresentation* presentation);
    IKpPresentation* Presentation() const { return m_presentation; }
    // The application data folder (the main frame's information 4 unless set).
    QString DataFolder();
    void SetDataFolder(const QString& folder);

    // --- IKpVisualizerNew ---------------------------------------------------------------
    HRESULT ChangeLanguage() override;

    // --- the item -------------------------------------------------------------------------
    HRESULT GetBoundRect(QRectF* result) override;
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT put_StateType(StateType state) override;
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override;
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override;
    // Copies share the picture in memory and store their own file at their first save.
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override;
    HRESULT CreateStart(float x, float y, uint64_t time, float pressure, LONG flag) override;
    HRESULT CreateDrag(float x, float y, uint64_t time, float pressure, LONG flag) override;
    HRESULT CreateEnd(float x, float y, uint64_t time, float pressure, LONG flag) override;
    // Moving, scaling and turning the item start the photos' row again.
    HRESULT Translate(float dx, float dy, int32_t update) override;
    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) override;
    HRESULT Rotate(float cx, float cy, float angle, int32_t update) override;

    static const kp::DispatchTable<CKpVisualizerNew>& dispatchTable();

    // The attached file: the picture file, the item's only one.
    int32_t AttachFileCount() const { return 1; }
    HRESULT AttachFile(int32_t index, QString* path);
    HRESULT SetAttachFileLocation(int32_t index, const QString& folder, const QString& fileName);

    // --- capture ----------------------------------------------------------------------------
    // Lists the devices (five at most); without one the user is warned and
    // the answer is E_FAIL; otherwise starts the device at the device index
    // (wrapped into the list) in the chosen format.
    HRESULT StartCapture();
    // Stops capture; the picture stays. Nothing while stopped.
    void StopCapture();
    // The next device when there are two or more; the index is written to
    // the configuration only when it wraps round to the first.
    void SwitchDevice();
    // The vendor and product of the device in use, and whether its frames come turned.
    void IdentifyCamera();
    // Whether the camera in use is the one the camera-control library drives.
    bool Controllable() const { return m_controllable; }
    // Lists the devices again (five at most): their count.
    int RefreshDevices();
    // The resolution the teacher chose by its width (the next start uses it).
    void ChooseResolution(int width);
    bool Capturing() const { return m_capturing; }
    int DeviceIndex() const { return m_deviceIndex; }
    int DeviceCount() const { return int(m_devices.size()); }
    const QList<kp::capture::CaptureDevice>& Devices() const { return m_devices; }
    // "W x H" of the formats of the device in use, each size once.
    const QStringList& Resolutions() const { return m_resolutions; }
    QString VendorId() const { return m_vendorId; }
    QString ProductId() const { return m_productId; }
    bool TurnedFrames() const { return m_turnedFrames; }
    QSize FrameSize();
    // Runs a call on the capture thread with the frame source (tests feed frames).
    void RunOnCaptureThread(const std::function<void(kp::capture::FrameSource*)>& call);
    // The thread frames are handled on (null before the first start).
    QThread* CaptureThread() const { return m_thread.get(); }

    // --- the picture --------------------------------------------------------------------
    QImage Picture();
    QString PictureFile() const { return m_pictureFile; }
    int PhotoCount() const { return m_photoCount; }
    // Puts every camera item of the active slide into the static state.
    void FreezeCameraItems();
    // A copy of the picture as a picture item beside the item (one step).
    void TakePhoto();
    // Reads the text of the picture on a worker thread (a busy cursor
    // meanwhile) and puts it, trimmed, in a text box beside the item (one
    // step); no text: no box; missing language data: the user is told.
    void RecognizeText();
    bool Recognizing() const { return m_recognizing; }

    // --- the toolbar ----------------------------------------------------------------------
    // Made once, hidden; shown below the item in the edit state.
    void CreateToolBar();
    kp::oculane::CKpToolBarDlg* ToolBar() const { return m_toolbar.get(); }
    // Where the toolbar goes: 2 pixels below the item's bottom-left corner, on the screen.
    QPoint ToolBarPlace() const;
    // The picture as a JPEG (".jpg", ".jpeg") or BMP (".bmp") file; false otherwise.
    bool SaveImageAs(const QString& path);

    QRectF ItemRect() const;
    // The item's rectangle through its transform (at least 2 x 2).
    QRectF PlacedBox() const;

private:
    friend class CKpVisualizerFrameSink;
    bool takeFrame(const kp::capture::FrameBuffer& frame);
    void repaintPicture();
    void setRect(const QRectF& rect);
    void ensureCaptureThread();
    void warnNoDevice();
    void deviceGone();
    void addRecognizedText(const QString& text, const QRectF& box);
    kp::ComPtr<IKpApplication> application() const;
    kp::ComPtr<IKpMainFrame> mainFrame() const;
    // The frame's main window, which the plug-in's message boxes belong to.
    QWidget* teacherWindow() const;
    kp::ComPtr<IKpPrimitiveItems> activeItems() const;
    QString tempPictureName();
    bool inDocumentFolder(const QString& file);
    // Writes the picture to a new file in Temp (the one before removed); false when it cannot be written.
    bool writePictureFile();
    HRESULT copy(kp::ComPtr<CKpVisualizerNew>* made);

    IKpPresentation* m_presentation = nullptr;
    QString m_dataFolder;
    bool m_dataFolderKnown = false;

    // The picture and the frame size, filled on the capture thread.
    kp::capture::LivePicture m_live;
    QImage m_turning; // capture thread only: a turned camera's frame before it is turned
    QString m_pictureFile;
    QString m_ownPictureFile; // the last picture file this item wrote into Temp
    QString m_networkFile;
    std::atomic<bool> m_pictureChanged{false}; // a frame came after the file was written

    int m_deviceIndex = 0;
    QList<kp::capture::CaptureDevice> m_devices;
    QStringList m_resolutions;
    bool m_userResolution = false;
    int m_userWidth = 0;
    bool m_capturing = false;
    QString m_vendorId;
    QString m_productId;
    std::atomic<bool> m_turnedFrames{false};
    bool m_controllable = false;
    std::unique_ptr<kp::oculane::CKpToolBarDlg> m_toolbar;
    std::unique_ptr<kp::ocr::COcrHelper> m_ocr;
    bool m_recognizing = false;
    int m_photoCount = 0;

    std::unique_ptr<QThread> m_thread;
    QObject* m_threadContext = nullptr; // lives on m_thread
    std::unique_ptr<QObject> m_uiContext; // lives on the user-interface thread
    std::unique_ptr<kp::capture::FrameSource> m_source; // made, used and destroyed on m_thread
    std::atomic<bool> m_repaintPosted{false};

    bool m_creating = true;
    bool m_copying = false; // a copy's XML is written: no picture file
    QPointF m_rangeStart;
};
