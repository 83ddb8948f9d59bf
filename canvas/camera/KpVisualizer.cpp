/*
 * Turns a dragged rectangle into a live camera picture and reads text out of that picture.
 * CreateStart, CreateDrag and CreateEnd shape the rectangle while m_creating is set; CreateEnd
 * then clears the flag and calls StartCapture, whose source feeds TakeFrame, which stores the
 * frame and asks for a repaint. Painting, saving and text recognition work from the stored
 * m_frame, so they still have the last picture after StopCapture. The rectangle is kept without
 * the item's transform, and m_matrix is applied on top of it for painting, picking and bounds.
 */
#include "canvas/camera/KpVisualizer.h"

#include "canvas/camera/KpCameraStrings.h"
#include "helpers/KpHelperCamera.h"
#include "helpers/modules/KpPenModuleRoutines.h"
#include "helpers/ocr/KpOcrHelper.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/ui/KpWindowRegistry.h"
#include "platform/xml/KpXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPainter>
#include <QThreadPool>

// Defined outside the unnamed namespace because the camera tool's file declares the same category
// and links to this one.
Q_LOGGING_CATEGORY(lcCamera, "kp.canvas.camera")

namespace {

// A function-local static, so the sink exists whenever it is first asked for, whatever the order
// of static initialisation.
CKpVisualizer::MessageSink& messageSink() {
    static CKpVisualizer::MessageSink sink;
    return sink;
}

} // namespace

// The message box runs its own event loop until it is closed, so queued events such as new frames
// can reach the item before this returns. Callers therefore settle their state first: RotateAngle,
// for one, has not yet set m_recognizing when it calls this.
void CKpVisualizer::TellUser(const QString& text) {
    if (messageSink()) {
        messageSink()(text);
        return;
    }
    // No window to own a box on the offscreen platform: the log line is all.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        // The box belongs to the window the teacher works in, so it comes above it.
        QMessageBox::warning(kp::ui::dialogOwner(0), kp::camera::CameraString(kp::camera::kStrCaption), text,
                             QMessageBox::Ok);
    }
}

// Setting an empty sink brings the message box back, as TellUser tests the sink before using it.
void CKpVisualizer::SetMessageSink(MessageSink sink) { messageSink() = std::move(sink); }

CKpVisualizer::CKpVisualizer() : m_ocr(std::make_unique<kp::ocr::COcrHelper>()) {
    m_typeName = QString::fromLatin1(kTypeName);
}

// Stops the source while all members still exist, because its signal handlers use this object.
CKpVisualizer::~CKpVisualizer() { StopCapture(); }

// --- configuration -------------------------------------------------------------------------

QString CKpVisualizer::ConfigFile() const { return KpHelperCamera::ConfigFile(m_dataFolder); }

// The index is taken as stored, without a check against the cameras present; StartCapture does
// that once it has the list.
void CKpVisualizer::SetDataFolder(const QString& folder) {
    m_dataFolder = folder;
    m_deviceIndex = KpHelperCamera::ReadDeviceIndex(ConfigFile());
}

void CKpVisualizer::SaveDeviceIndex() { KpHelperCamera::WriteDeviceIndex(ConfigFile(), m_deviceIndex); }

// A missing lesson, a missing application and a failed query all give an empty string, so callers
// need to handle only that one case.
QString CKpVisualizer::configSwitch(const char* name) const {
    if (!m_presentation) return QString();
    kp::ComPtr<IKpApplication> application;
    if (FAILED(m_presentation->get_Application(application.put())) || !application) return QString();
    QString value;
    if (FAILED(application->QueryFunFromConf(QString::fromLatin1(name), &value))) return QString();
    return value.trimmed();
}

// --- capture --------------------------------------------------------------------------------

HRESULT CKpVisualizer::StartCapture() {
    StopCapture();
    // The source is made once and reused by later starts, which keeps each signal connected once.
    // It also means that the test source switch is read only on the first start.
    if (!m_source) {
        m_source = kp::capture::CreateFrameSource(configSwitch(kTestSourceSwitch));
        // The source is both sender and context, so the handler runs on the thread the source
        // lives in and the connection ends with the source. The captured pointer holds no
        // reference to the item; it stays valid because the item owns the source.
        QObject::connect(m_source.get(), &kp::capture::FrameSource::frameReady, m_source.get(),
                         [this](const QImage& frame) { TakeFrame(frame); });
        QObject::connect(m_source.get(), &kp::capture::FrameSource::deviceLost, m_source.get(),
                         [this](const QString& why) {
                             qCWarning(lcCamera) << "the document camera stopped:" << why << "; the last frame stays";
                             // Stops the source but does not destroy it, which matters here
                             // because the source is still emitting this signal.
                             StopCapture();
                         });
    }
    // The list is cut from its end, so an index into m_devices is also the source's own index, as
    // Start needs it.
    m_devices = m_source->Devices().mid(0, kp::capture::kMaxDevices);
    if (m_devices.isEmpty()) {
        qCInfo(lcCamera) << "no capture device is present";
        return E_FAIL;
    }
    if (m_deviceIndex >= m_devices.size()) {
        // A stored index can exceed the list when cameras have been unplugged. Index 4 with 3
        // cameras becomes 4 % 3 = 1, and the new value is saved so that the next start agrees.
        m_deviceIndex %= int(m_devices.size());
        SaveDeviceIndex();
    }
    const kp::capture::CaptureDevice& device = m_devices[m_deviceIndex];
    const int format = kp::capture::ChooseFormat(device.formats);
    if (!m_source->Start(m_deviceIndex, format)) {
        StopCapture();
        return E_FAIL;
    }
    // Taken at once because CreateEnd needs the aspect ratio straight after this call. TakeFrame
    // later replaces it with the size of the real frames.
    m_frameSize = m_source->FrameSize();
    return S_OK;
}

// Can be called at any time, also before the first start and twice in a row. With the device list
// cleared, DeviceCount is 0 and SwitchDevice does nothing until capture starts again.
void CKpVisualizer::StopCapture() {
    if (m_source) m_source->Stop();
    m_devices.clear();
}

void CKpVisualizer::TakeFrame(const QImage& frame) {
    // A null frame is ignored, so the last good picture stays on the slide.
    if (frame.isNull()) return;
    {
        // The frame and its size change together under the lock, and the block ends before the
        // repaint so that the lock is not held while the slide is redrawn.
        QMutexLocker<QRecursiveMutex> locker(&m_lock);
        m_frame = frame;
        m_frameSize = frame.size();
    }
    repaintFrame();
}

void CKpVisualizer::repaintFrame() {
    QRectF box;
    GetBoundRect(&box);
    kp::modules::RepaintOnActiveSlide(m_presentation, static_cast<IKpPrimitiveItem*>(this), box);
}

QImage CKpVisualizer::CurrentFrame() {
    QMutexLocker<QRecursiveMutex> locker(&m_lock);
    // QImage shares its pixels, so this copy is cheap, and it stays as it is when TakeFrame puts
    // another image into m_frame.
    return m_frame;
}

// Reports S_OK also when no camera starts; Capturing() tells whether one runs.
HRESULT CKpVisualizer::Play() {
    if (FAILED(StartCapture())) StopCapture();
    return S_OK;
}

HRESULT CKpVisualizer::Pause() {
    StopCapture();
    return S_OK;
}

HRESULT CKpVisualizer::SwitchDevice() {
    // The list is empty while capture is stopped, so a paused item does not switch.
    if (m_devices.size() < 2) return S_OK;
    // Wraps round after the last camera: with three of them, index 2 goes to 0. The choice is
    // saved before the start, so it is kept even if that camera does not start.
    m_deviceIndex = (m_deviceIndex + 1) % int(m_devices.size());
    SaveDeviceIndex();
    StopCapture();
    if (FAILED(StartCapture())) StopCapture();
    return S_OK;
}

HRESULT CKpVisualizer::put_StateType(StateType state) {
    m_state = state;
    // Only entering StateStatic touches capture. Leaving it starts nothing; that takes Play.
    if (state == StateStatic) StopCapture();
    return S_OK;
}

// --- the current frame as a file ---------------------------------------------------------

HRESULT CKpVisualizer::SaveToImageFile(const QString& fileName) {
    return KpHelperCamera::SavePicture(CurrentFrame(), fileName);
}

// --- the text of the current frame ---------------------------------------------------------

HRESULT CKpVisualizer::RotateAngle(float) {
    // The angle is not used: this method starts a text recognition of the current frame. S_OK
    // means that the work is queued, and the text box follows later.
    const QImage frame = CurrentFrame();
    if (frame.isNull()) return E_FAIL;
    if (m_recognizing) {
        qCInfo(lcCamera) << "a text recognition is still running";
        return E_FAIL;
    }
    // The item list is fetched now, so the text goes to the slide that was active at the request,
    // even if another slide is shown when the recognition ends.
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (!m_presentation || FAILED(m_presentation->get_Slides(slides.put())) || !slides ||
        FAILED(slides->get_ActiveSlide(slide.put())) || !slide || FAILED(slide->get_PrimitiveItems(items.put())) ||
        !items)
        return E_FAIL;
    QString languages = configSwitch(kLanguagesSwitch);
    if (languages.isEmpty()) languages = QString::fromLatin1(kp::ocr::kDefaultLanguages);
    std::shared_ptr<kp::ocr::Engine> engine;
    QString error;
    if (FAILED(m_ocr->Start(languages, QString(), &engine, &error))) {
        TellUser(kp::camera::CameraString(kp::camera::kStrNoLanguages).arg(languages));
        return E_FAIL;
    }
    QRectF box;
    GetBoundRect(&box);
    // Undoes the margin of 2 that GetBoundRect adds on each side, so that the text box is placed
    // and sized by the item itself.
    box = box.adjusted(2, 2, -2, -2); // the rectangle of the turned corners, without the repaint margin

    // The worker reads a copy of the frame; the box is added back on this thread.
    struct Job {
        // Keeps the item alive until its text is added, even if it is deleted from the slide
        // meanwhile.
        kp::ComPtr<CKpVisualizer> self;
        kp::ComPtr<IKpPrimitiveItems> items;
        std::shared_ptr<kp::ocr::Engine> engine;
        QImage frame;
        QRectF box;
        QString text;
    };
    auto job = std::make_shared<Job>(Job{kp::ComPtr<CKpVisualizer>(this), items, engine, frame, box, {}});
    // Set and cleared on the user-interface thread only, so the flag needs no lock. It allows one
    // recognition at a time for each item.
    m_recognizing = true;
    QObject* home = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([job, home] {
        // The worker writes the text before it posts the call below, and the receiving thread
        // reads it only in that call, so the job needs no lock of its own.
        job->text = job->engine->Recognize(job->frame);
        // Lets go of the picture here, as the queued call needs only the text and the box.
        job->frame = QImage();
        QMetaObject::invokeMethod(home, [job] {
            job->self->m_recognizing = false;
            job->self->addRecognizedText(job->items, job->text, job->box);
            // Both references are given up here on purpose. The worker's lambda shares the job and
            // may be destroyed later than this one, and the item or its list would then be
            // released on the pool thread.
            job->items = nullptr;
            job->self = nullptr;
        }, Qt::QueuedConnection);
    });
    return S_OK;
}

void CKpVisualizer::addRecognizedText(const kp::ComPtr<IKpPrimitiveItems>& items, const QString& text,
                                      const QRectF& box) {
    kp::ComPtr<IKpPrimitiveItem> added;
    const QString trimmed = text.trimmed();
    // The text box takes the item's top and size and starts kTextGap beyond its right edge: an
    // item at x = 100 with width 160 gives x = 100 + 160 + 23 = 283.
    const HRESULT hr = items->AddTextBoard(trimmed, float(box.x() + box.width()) + kTextGap, float(box.y()),
                                           float(box.width()), float(box.height()), -1, VARIANT_FALSE, added.put());
    if (FAILED(hr)) qCWarning(lcCamera) << "the recognised text cannot be put on the slide";
    else qCInfo(lcCamera) << "recognised" << trimmed.size() << "characters of text";
}

// --- rectangle, painting and picking ------------------------------------------------------

QRectF CKpVisualizer::bandRect() const { return QRectF(QPointF(m_rangeStart), QPointF(m_rangeEnd)).normalized(); }

// The rectangle before m_matrix is applied, so a turned item still gives its upright rectangle.
// Without bound points it is empty.
QRectF CKpVisualizer::ItemRect() const {
    if (m_boundPoints.isEmpty()) return {};
    return QPolygonF(QList<QPointF>(m_boundPoints)).boundingRect();
}

// The rectangle where it really lies on the slide. It is a path and not a box, so on a turned item
// the empty corners of the surrounding box do not count as hits.
QPainterPath CKpVisualizer::placedRect() const {
    QPainterPath path;
    path.addRect(ItemRect());
    return m_matrix.map(path);
}

void CKpVisualizer::setRect(const QRectF& rect) {
    // The base is named explicitly because this class's own Initialization calls setRect: an
    // unqualified call would recurse without end. The outline is built afterwards, from the points
    // that this call leaves.
    IKpPrimitiveItemImpl<CKpVisualizer>::Initialization(float(rect.x()), float(rect.y()), float(rect.width()),
                                                        float(rect.height()));
    auto outline = std::make_unique<QPainterPath>();
    outline->addRect(ItemRect());
    m_outlinePath = std::move(outline);
}

HRESULT CKpVisualizer::GetBoundRect(QRectF* result) {
    if (!result) return E_POINTER;
    if (m_boundPoints.isEmpty()) {
        *result = QRectF();
        return S_OK;
    }
    QRectF r = m_matrix.map(QPolygonF(QList<QPointF>(m_boundPoints))).boundingRect();
    // A flat rectangle is widened to 2 before the margin is added, so the result is at least 6 by
    // 6. An item of 160 by 90 at (100, 100) without a transform gives (98, 98) with 164 by 94.
    r.setWidth(std::max(r.width(), 2.0));
    r.setHeight(std::max(r.height(), 2.0));
    *result = r.adjusted(-2, -2, 2, 2);
    return S_OK;
}

HRESULT CKpVisualizer::Initialization(float x, float y, float width, float height) {
    setRect(QRectF(x, y, width, height));
    // From here on the item counts as placed: it paints frames and no longer the rubber band, and
    // CreateStart and CreateDrag do nothing.
    m_creating = false;
    return S_OK;
}

HRESULT CKpVisualizer::ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                          LoadFileOption option) {
    const HRESULT hr = LoadItemAttributes(document, element, option);
    if (FAILED(hr)) return hr;
    const QRectF r = ItemRect();
    // The finite tests are needed beside the limits, because a comparison with NaN is false and
    // would let it through.
    if (!std::isfinite(r.width()) || !std::isfinite(r.height()) || r.width() > 1e6 || r.height() > 1e6) {
        qCWarning(lcCamera) << "the stored camera rectangle is refused:" << r;
        return E_INVALIDARG;
    }
    setRect(r);
    m_creating = false;
    return S_OK;
}

HRESULT CKpVisualizer::PerformItemPaint(QPainter* painter, float, float, float, float) {
    if (!painter) return E_POINTER;
    // Held for the whole painting, so neither the frame nor the dragged rectangle changes halfway
    // through.
    QMutexLocker<QRecursiveMutex> locker(&m_lock);
    painter->save();
    if (m_creating) {
        // The rubber band while the rectangle is dragged open: grey, 1 pixel.
        QPen pen(QColor(0x80, 0x80, 0x80));
        pen.setWidth(1);
        // A cosmetic pen keeps its width of one pixel at any zoom.
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->setRenderHint(QPainter::Antialiasing, false); // whole pixels, not two half-grey ones
        painter->drawRect(bandRect());
    } else if (!m_frame.isNull()) {
        // Combined with the painter's present transform, not put in its place, so the view's own
        // zoom and offset still apply. The whole frame is then stretched to the rectangle,
        // whatever its size in pixels.
        painter->setWorldTransform(m_matrix, true);
        painter->drawImage(ItemRect(), m_frame, QRectF(m_frame.rect()));
    }
    painter->restore();
    return S_OK;
}

HRESULT CKpVisualizer::HitTest(float x, float y, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = placedRect().contains(QPointF(x, y)) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CKpVisualizer::PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) {
    if (!picked) return E_POINTER;
    *picked = VARIANT_FALSE;
    if (!region) return E_POINTER;
    QRectF box;
    GetBoundRect(&box);
    // The bounding box is tried first as a cheap test; only regions that touch it are compared
    // with the exact, possibly turned, rectangle.
    if (!region->intersects(box)) return S_OK;
    *picked = region->intersects(placedRect()) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

void CKpVisualizer::repaintArea(const QRectF& area) {
    if (!m_defaultCreatingPainter) return;
    // The margin covers the pen's width, which reaches outside the rectangle.
    const QRectF a = area.adjusted(-2, -2, 2, 2);
    // Drawn at once among the items being drawn; a painter without them
    // redraws the area with the slide.
    if (m_defaultCreatingPainter->PaintScreen(static_cast<IKpPrimitiveItem*>(this), m_canvasWnd, float(a.x()),
                                              float(a.y()), float(a.width()), float(a.height())) == E_FAIL)
        m_defaultCreatingPainter->UpdateScreen(m_canvasWnd, float(a.x()), float(a.y()), float(a.width()),
                                               float(a.height()));
}

HRESULT CKpVisualizer::CreateStart(float x, float y, uint64_t, float, LONG) {
    if (!m_creating) return S_OK;
    m_createTime = KpHelperSystem::GetTimeNanoseconds();
    m_rangeStart = m_rangeEnd = QPoint(int(x), int(y));
    setRect(QRectF(m_rangeStart, QSizeF(0, 0)));
    return S_OK;
}

HRESULT CKpVisualizer::CreateDrag(float x, float y, uint64_t, float, LONG) {
    if (!m_creating) return S_OK;
    // The old band is taken before the end point moves. Repainting old and new together wipes the
    // former outline when the band shrinks.
    const QRectF before = bandRect();
    {
        QMutexLocker<QRecursiveMutex> locker(&m_lock);
        m_rangeEnd = QPoint(int(x), int(y));
        setRect(bandRect());
    }
    repaintArea(before.united(bandRect()));
    return S_OK;
}

HRESULT CKpVisualizer::CreateEnd(float x, float y, uint64_t, float, LONG) {
    if (m_creating) {
        // This is the band as last drawn by CreateDrag. The release point is not stored in
        // m_rangeEnd, so it cannot enlarge the area to wipe.
        const QRectF band = bandRect();
        // The left and top edges come from the smaller coordinates, and the minimum size grows to
        // the right and down. A press at (100, 100) and a release at (50, 300) give left 50, top
        // 100, width 50 raised to 160, and height 200.
        const int left = std::min(int(x), m_rangeStart.x()), top = std::min(int(y), m_rangeStart.y());
        int w = std::abs(int(x) - m_rangeStart.x()), h = std::abs(int(y) - m_rangeStart.y());
        if (w <= kMinWidth) w = kMinWidth;
        if (h <= kMinHeight) h = kMinHeight;
        {
            QMutexLocker<QRecursiveMutex> locker(&m_lock);
            setRect(QRectF(left, top, w, h));
            m_creating = false;
        }
        repaintArea(band); // the rubber band goes
    }
    if (FAILED(StartCapture())) {
        StopCapture();
        return E_FAIL;
    }
    // The height follows the camera's aspect ratio; an unknown frame size keeps it.
    const QRectF r = ItemRect();
    if (m_frameSize.width() > 0 && m_frameSize.height() > 0) {
        // The width stays and the height follows: a width of 160 with frames of 1920 by 1080 gives
        // 160 * 1080 / 1920 = 90. This may go below kMinHeight, which limits only the drag.
        const double height = r.width() * m_frameSize.height() / m_frameSize.width();
        setRect(QRectF(r.x(), r.y(), r.width(), height));
    }
    return S_OK;
}

// --- copies ------------------------------------------------------------------------------------

HRESULT CKpVisualizer::copyThroughXml(CKpVisualizer** copy) {
    *copy = nullptr;
    QString xml;
    if (FAILED(static_cast<IKpStorage*>(this)->ToString(SaveFileOption(saveBaseInformation | savePasteInformation), &xml)))
        return E_FAIL;
    kp::ComPtr<CKpVisualizer> camera = CKpVisualizer::create();
    if (!camera) return E_OUTOFMEMORY;
    // The stored item attributes carry no camera settings or surroundings, so these are copied by
    // hand, before the attributes are loaded. The frame and the running capture are not copied; a
    // copy is empty until it is played.
    camera->m_canvasWnd = m_canvasWnd;
    camera->m_defaultCreatingPainter = m_defaultCreatingPainter;
    camera->m_presentation = m_presentation;
    camera->m_dataFolder = m_dataFolder;
    camera->m_deviceIndex = m_deviceIndex;
    if (m_actionPool) static_cast<IKpActionSettings*>(camera.get())->SetActionPool(m_actionPool.get());
    if (FAILED(static_cast<IKpStorage*>(camera.get())->FromString(xml, loadBaseInformation))) return E_FAIL;
    *copy = camera.detach();
    return S_OK;
}

HRESULT CKpVisualizer::Clone(float dx, float dy, IKpPrimitiveItem** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    CKpVisualizer* made = nullptr;
    if (HRESULT hr = copyThroughXml(&made); FAILED(hr)) return hr;
    // copyThroughXml hands over one reference, so it is adopted and not counted again. Every early
    // return then releases the copy.
    kp::ComPtr<CKpVisualizer> camera = kp::ComPtr<CKpVisualizer>::adopt(made);
    IKpTransform* transform = static_cast<IKpTransform*>(camera.get());
    transform->BeginTransform(translateTransform, 0);
    transform->Translate(dx, dy, 0);
    transform->EndTransform(translateTransform, 0);
    // Set directly and not through put_StateType, as a new copy has no capture to stop.
    camera->m_state = StateStatic;
    *copy = static_cast<IKpPrimitiveItem*>(camera.detach());
    return S_OK;
}

HRESULT CKpVisualizer::Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    CKpVisualizer* made = nullptr;
    if (HRESULT hr = copyThroughXml(&made); FAILED(hr)) return hr;
    kp::ComPtr<CKpVisualizer> camera = kp::ComPtr<CKpVisualizer>::adopt(made);
    IKpTransform* transform = static_cast<IKpTransform*>(camera.get());
    // Left and Right flip about xRef, Top and Bottom about yRef. Any other direction returns the
    // copy unflipped.
    if (direction == Left || direction == Right) transform->Flip(VARIANT_TRUE, VARIANT_FALSE, xRef, 0, 0);
    else if (direction == Top || direction == Bottom) transform->Flip(VARIANT_FALSE, VARIANT_FALSE, 0, yRef, 0);
    *copy = static_cast<IKpPrimitiveItem*>(camera.detach());
    return S_OK;
}

// --- dispatch --------------------------------------------------------------------------------

const kp::DispatchTable<CKpVisualizer>& CKpVisualizer::dispatchTable() {
    // Built once, on the first call, and shared by all camera items.
    static const kp::DispatchTable<CKpVisualizer> table = [] {
        kp::DispatchTable<CKpVisualizer> t;
        // The item properties come after the camera's members: the text
        // recognition member shares its name with the rotation property, and
        // by name the property is meant (the member is called by its DISPID).
        t.method(0x64, u"Play", &CKpVisualizer::Play)
            .method(0x65, u"Pause", &CKpVisualizer::Pause)
            .method(0x66, u"StartRecord", &CKpVisualizer::StartRecord)
            .method(0x67, u"StopRecord", &CKpVisualizer::StopRecord)
            .method(0x68, u"SwitchDevice", &CKpVisualizer::SwitchDevice)
            .method(0x69, u"SaveToImageFile", &CKpVisualizer::SaveToImageFile)
            .method(0x6a, u"ZoomOut", &CKpVisualizer::ZoomOut)
            .method(0x6b, u"ZoomIn", &CKpVisualizer::ZoomIn)
            .method(0x6c, u"ZoomRestore", &CKpVisualizer::ZoomRestore)
            .method(0x6d, u"RotateAngle", &CKpVisualizer::RotateAngle);
        AddItemProperties(t);
        return t;
    }();
    return table;
}
