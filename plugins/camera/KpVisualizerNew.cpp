/*
 * Implements a live camera picture as a slide item. CreateStart, CreateDrag and CreateEnd draw its
 * rectangle, and CreateEnd then starts the capture. The frame source lives on a thread of its own,
 * entered through RunOnCaptureThread; takeFrame converts frames into m_live, which has its own
 * lock, and posts repaints back through m_uiContext. put_StateType ties selection, toolbar and
 * capture together. The picture leaves the item as a photo, as recognised text, as a saved image
 * or as the BMP file named in the item's XML, from which loading reads it back.
 */
#include "plugins/camera/KpVisualizerNew.h"

#include "helpers/KpHelperCamera.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"
#include "helpers/modules/KpPenModuleRoutines.h"
#include "helpers/ocr/KpOcrHelper.h"
#include "plugins/camera/KpToolBarDlg.h"
#include "plugins/camera/KpVisualizerApi.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/ui/KpWindowRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPainter>
#include <QApplication>
#include <QThread>
#include <QThreadPool>
#include <QWidget>

#include <cmath>

// The one definition of the category; the plug-in's other sources only declare it.
Q_LOGGING_CATEGORY(lcOculane, "kp.oculane")

namespace kp::oculane {

// Filled by the plug-in's OnConnection and emptied at disconnection, so it may be null when an
// item asks; application() then goes through the presentation.
kp::ComPtr<IKpApplication>& moduleApplication() {
    static kp::ComPtr<IKpApplication> application;
    return application;
}

namespace {
WarningSink& warningSink() {
    static WarningSink sink;
    return sink;
}
} // namespace

// While a sink is set, warnings go to it and no message box opens; an empty function brings the
// boxes back.
void SetWarningSink(WarningSink sink) { warningSink() = std::move(sink); }

// Answers an empty list for null or when a step on the way to the active slide fails, so callers
// need no check of their own. An item that cannot be fetched is left out and the others still
// count.
QList<kp::ComPtr<IKpPrimitiveItem>> CameraItemsOf(IKpPresentation* presentation) {
    QList<kp::ComPtr<IKpPrimitiveItem>> cameras;
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (!presentation || FAILED(presentation->get_Slides(slides.put())) || !slides ||
        FAILED(slides->get_ActiveSlide(slide.put())) || !slide || FAILED(slide->get_PrimitiveItems(items.put())) ||
        !items)
        return cameras;
    ULONG count = 0;
    if (FAILED(items->get_Count(&count))) return cameras;
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (FAILED(items->Item(KpVariant(int32_t(i)), item.put())) || !item) continue;
        QString type;
        if (SUCCEEDED(item->get_Type(&type)) && type == QLatin1String(CKpVisualizerNew::kTypeName))
            cameras.append(item);
    }
    return cameras;
}

void SetCameraItemsState(IKpPresentation* presentation, StateType state) {
    // The list holds references, so an item that leaves the slide during the loop stays valid
    // until the loop ends.
    for (const kp::ComPtr<IKpPrimitiveItem>& item : CameraItemsOf(presentation)) item->put_StateType(state);
}

} // namespace kp::oculane

using namespace kp::oculane;

namespace {
// Frames of this camera model come turned a quarter and mirrored.
constexpr const char* kTurnedVendor = "vid_2757";
constexpr const char* kTurnedProduct = "pid_1105";

// An empty folder stays empty: a slash alone would turn a missing folder into the root.
QString folderWithSlash(QString folder) {
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// Whether a stored picture file may be read: a regular file (no folder, no
// link to elsewhere) that holds a BMP picture.
bool isStoredBmp(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink()) return false;
    QImageReader reader(path);
    return reader.format() == "bmp";
}
} // namespace

CKpVisualizerNew::CKpVisualizerNew()
    : m_ocr(std::make_unique<kp::ocr::COcrHelper>()), m_uiContext(std::make_unique<QObject>()) {
    m_typeName = QString::fromLatin1(kTypeName);
}

CKpVisualizerNew::~CKpVisualizerNew() {
    m_toolbar.reset(); // the bar goes with its item
    StopCapture();
    if (m_thread) {
        // The source goes on the thread it was made on, then the thread.
        RunOnCaptureThread([this](kp::capture::FrameSource*) {
            // With the source gone, takeFrame is called no more and the members it uses may go.
            // The context is deleted here because it lives on this thread. The call blocks, so
            // quit comes after both.
            m_source.reset();
            delete m_threadContext;
            m_threadContext = nullptr;
        });
        m_thread->quit();
        m_thread->wait();
    }
}

void CKpVisualizerNew::SetPresentation(IKpPresentation* presentation) {
    // Stored before the index is read: DataFolder may need the presentation to find the folder
    // that holds the configuration.
    m_presentation = presentation;
    m_deviceIndex = KpHelperCamera::ReadDeviceIndex(KpHelperCamera::ConfigFile(DataFolder()));
}

kp::ComPtr<IKpApplication> CKpVisualizerNew::application() const {
    if (moduleApplication()) return moduleApplication();
    kp::ComPtr<IKpApplication> application;
    // Asked only when the plug-in holds no application, so that an item also works without a
    // connected plug-in.
    if (!m_presentation || FAILED(m_presentation->get_Application(application.put()))) application.reset();
    return application;
}

QWidget* CKpVisualizerNew::teacherWindow() const {
    LONG root = 0;
    kp::ComPtr<IKpPresentation> p;
    if (kp::ComPtr<IKpApplication> app = application(); app && SUCCEEDED(app->get_Presentation(p.put())) && p)
        p->get_RootWnd(&root);
    return kp::ui::dialogOwner(root);
}

kp::ComPtr<IKpMainFrame> CKpVisualizerNew::mainFrame() const {
    kp::ComPtr<IKpMainFrame> frame;
    kp::ComPtr<IKpApplication> app = application();
    if (!app || FAILED(app->get_MainFrame(frame.put()))) frame.reset();
    return frame;
}

QString CKpVisualizerNew::DataFolder() {
    // Only a folder that was found is remembered. An item that asks too early gets an empty text
    // and looks again at the next call.
    if (!m_dataFolderKnown) {
        QString folder;
        if (kp::ComPtr<IKpMainFrame> frame = mainFrame()) {
            if (FAILED(frame->GetDiverseInfo(4, &folder))) folder.clear();
        }
        // Without a frame (a lesson on its own), the lesson's data folder.
        if (folder.isEmpty())
            if (kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(m_presentation))
                if (FAILED(services->GetDataFolder(&folder))) folder.clear();
        if (!folder.isEmpty()) {
            m_dataFolder = folderWithSlash(folder);
            m_dataFolderKnown = true;
        }
    }
    return m_dataFolder;
}

void CKpVisualizerNew::SetDataFolder(const QString& folder) {
    m_dataFolder = folderWithSlash(folder);
    // An empty folder clears the mark, so that the next DataFolder looks the folder up again.
    m_dataFolderKnown = !m_dataFolder.isEmpty();
    m_deviceIndex = KpHelperCamera::ReadDeviceIndex(KpHelperCamera::ConfigFile(m_dataFolder));
}

QString CKpVisualizerNew::tempPictureName() {
    // The name comes from the nanosecond clock, so pictures stored one after another get files of
    // their own. Empty without a data folder; callers then store nothing.
    const QString folder = DataFolder();
    if (folder.isEmpty()) return QString();
    QDir().mkpath(folder + QStringLiteral("Temp"));
    return folder + QStringLiteral("Temp/") + QString::number(KpHelperSystem::GetTimeNanoseconds()) +
           QStringLiteral(".bmp");
}

kp::ComPtr<IKpPrimitiveItems> CKpVisualizerNew::activeItems() const {
    kp::ComPtr<IKpPresentation> presentation(m_presentation);
    if (!presentation) {
        if (kp::ComPtr<IKpApplication> app = application())
            if (FAILED(app->get_Presentation(presentation.put()))) presentation.reset();
    }
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (!presentation || FAILED(presentation->get_Slides(slides.put())) || !slides ||
        FAILED(slides->get_ActiveSlide(slide.put())) || !slide || FAILED(slide->get_PrimitiveItems(items.put())))
        items.reset();
    return items;
}

HRESULT CKpVisualizerNew::ChangeLanguage() {
    // Without a bar there is nothing to do: one made later is built in the language then current.
    if (!m_toolbar) return S_OK;
    const bool shown = m_toolbar->isVisible();
    // Noted before the rebuild, so that a visible bar comes back where it was.
    const QPoint place = m_toolbar->pos();
    m_toolbar->Rebuild();
    if (shown) m_toolbar->ShowAt(place);
    return S_OK;
}

// --- capture --------------------------------------------------------------------------------

void CKpVisualizerNew::ensureCaptureThread() {
    if (m_thread) return;
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("camera capture"));
    // Calls are posted to this object because it lives on the new thread; the QThread object
    // itself belongs to the thread that made it, and calls posted to that would run there.
    m_threadContext = new QObject;
    m_threadContext->moveToThread(m_thread.get());
    m_thread->start();
}

void CKpVisualizerNew::RunOnCaptureThread(const std::function<void(kp::capture::FrameSource*)>& call) {
    ensureCaptureThread();
    if (!m_threadContext) return;
    // A blocking call from the capture thread to itself would wait forever, so it is made
    // directly.
    if (QThread::currentThread() == m_thread.get()) {
        call(m_source.get());
        return;
    }
    // The caller waits until the call has run, which is why call and whatever it captures may be
    // held by reference. A caller must not hold the picture's lock: a frame being converted on the
    // other thread would wait for that lock, and the caller for the frame.
    QMetaObject::invokeMethod(m_threadContext, [this, &call] { call(m_source.get()); }, Qt::BlockingQueuedConnection);
}

bool CKpVisualizerNew::takeFrame(const kp::capture::FrameBuffer& frame) {
    // On the capture thread.
    if (m_turnedFrames) {
        // m_turning is moved in here and filled again from upright below, so that its memory can
        // serve the next frame.
        QImage upright = kp::capture::FrameImage(frame, std::move(m_turning));
        if (upright.isNull()) return false;
        // rotate(270) is a quarter turn counterclockwise, and the mirroring then swaps left and
        // right. A 1920 x 1080 frame becomes 1080 x 1920; its pixel (0, 0) goes first to (0, 1919)
        // and ends at (1079, 1919).
        m_live.Put(upright.transformed(QTransform().rotate(270)).mirrored(true, false));
        m_turning = std::move(upright);
    } else if (!m_live.Take(frame)) {
        return false;
    }
    // Tells ItemToXmlElement that the stored file is older than the picture; writePictureFile
    // clears it.
    m_pictureChanged = true;
    // One repaint waits at a time; frames arriving meanwhile are painted by it.
    if (!m_repaintPosted.exchange(true))
        QMetaObject::invokeMethod(m_uiContext.get(), [this] {
            // Cleared before the painting, so that a frame arriving during it posts a repaint of
            // its own and is not left unpainted.
            m_repaintPosted = false;
            repaintPicture();
        }, Qt::QueuedConnection);
    return true;
}

void CKpVisualizerNew::repaintPicture() {
    QRectF box;
    GetBoundRect(&box);
    kp::modules::RepaintOnActiveSlide(m_presentation, static_cast<IKpPrimitiveItem*>(this), box);
}

void CKpVisualizerNew::warnNoDevice() {
    const QString text = QStringLiteral("Please connect visualizer device!");
    const QString caption = QStringLiteral("Warning");
    kp::ComPtr<IKpMainFrame> frame = mainFrame();
    // The main frame's controls are locked while the message is up. The two Require calls are a
    // pair: a return between them would leave the controls locked.
    if (frame) frame->Require(QStringLiteral("disableUI"));
    if (warningSink()) {
        warningSink()(text, caption);
    } else if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QMessageBox::warning(teacherWindow(), caption, text, QMessageBox::Ok);
    }
    qCInfo(lcOculane) << "no video input device is present";
    if (frame) frame->Require(QStringLiteral("enableUI"));
}

// Makes two trips to the capture thread: the first creates the source if there is none and lists
// the devices, the second starts the chosen one. Index, resolution texts and format are settled in
// between on the caller's thread. Answers E_FAIL when no device is present or the chosen one does
// not start; m_capturing becomes true only after a successful start.
HRESULT CKpVisualizerNew::StartCapture() {
    ensureCaptureThread();
    QList<kp::capture::CaptureDevice> devices;
    RunOnCaptureThread([this, &devices](kp::capture::FrameSource*) {
        if (!m_source) {
            m_source = kp::capture::CreateFrameSource();
            // Frames arrive on this thread and are converted into the item's picture here.
            m_source->SetFrameSink([this](const kp::capture::FrameBuffer& frame) { return takeFrame(frame); });
            // The handler runs directly on the thread that reports the loss. deviceGone touches
            // the toolbar and blocks on the capture thread, so it is queued to the item's thread;
            // m_uiContext as receiver also drops the call when the item has gone by then.
            QObject::connect(m_source.get(), &kp::capture::FrameSource::deviceLost, m_source.get(),
                             [this](const QString& why) {
                                 qCWarning(lcOculane) << "the camera stopped:" << why << "; the last frame stays";
                                 QMetaObject::invokeMethod(m_uiContext.get(), [this] { deviceGone(); },
                                                           Qt::QueuedConnection);
                             }, Qt::DirectConnection);
        }
        devices = m_source->Devices().mid(0, kp::capture::kMaxDevices);
    });
    m_devices = devices;
    if (m_devices.isEmpty()) {
        warnNoDevice();
        return E_FAIL;
    }
    // The index must be in range from here on, since m_devices is read with it. A stored 5 with
    // two devices gives 5 % 2 = 1, and a stored -3 gives 3 % 2 = 1.
    if (m_deviceIndex >= m_devices.size() || m_deviceIndex < 0) {
        // A stored index past the devices found (a camera unplugged since):
        // the device it comes to is used and remembered in its place.
        m_deviceIndex = std::abs(m_deviceIndex) % int(m_devices.size());
        KpHelperCamera::WriteDeviceIndex(KpHelperCamera::ConfigFile(DataFolder()), m_deviceIndex);
    }
    const kp::capture::CaptureDevice& device = m_devices[m_deviceIndex];
    m_resolutions.clear();
    for (const kp::capture::VideoFormat& f : device.formats) {
        if (!kp::capture::UsableSize(f.size)) continue;
        const QString text = QStringLiteral("%1 x %2").arg(f.size.width()).arg(f.size.height());
        // Formats that share a size but differ otherwise give one entry.
        if (!m_resolutions.contains(text, Qt::CaseInsensitive)) m_resolutions.append(text);
    }
    int format = -1;
    if (m_userResolution) {
        // The first usable format of the chosen width wins: with widths 640, 1280 and 1280 and
        // 1280 chosen, format becomes 1. Without a match it stays -1 and is passed to Start like
        // that.
        for (qsizetype i = 0; i < device.formats.size() && format < 0; ++i)
            if (device.formats[i].size.width() == m_userWidth && kp::capture::UsableSize(device.formats[i].size))
                format = int(i);
    } else {
        format = kp::capture::ChooseFormat(device.formats);
    }
    bool started = false;
    QSize size;
    const int index = m_deviceIndex;
    RunOnCaptureThread([&](kp::capture::FrameSource* source) {
        started = source && source->Start(index, format);
        if (source) size = source->FrameSize();
    });
    if (!started) {
        qCInfo(lcOculane) << "the camera" << device.name << "does not start";
        return E_FAIL;
    }
    // Set from the source's own answer, so that CreateEnd has the proportions before the first
    // frame arrives.
    if (size.isValid() && !size.isEmpty()) m_live.SetSize(size);
    m_capturing = true;
    return S_OK;
}

void CKpVisualizerNew::StopCapture() {
    // This test also keeps a stop from creating the capture thread, which RunOnCaptureThread would
    // otherwise do.
    if (!m_capturing) return;
    RunOnCaptureThread([](kp::capture::FrameSource* source) {
        if (source) source->Stop();
    });
    m_capturing = false;
}

void CKpVisualizerNew::SwitchDevice() {
    // The list is the one StartCapture filled last, so before a first start there is nothing to
    // switch to. With three devices, index 2 goes on to 3 % 3 = 0.
    const int n = int(m_devices.size());
    if (n <= 1) return;
    ++m_deviceIndex;
    if (m_deviceIndex >= n) {
        m_deviceIndex %= n;
        KpHelperCamera::WriteDeviceIndex(KpHelperCamera::ConfigFile(DataFolder()), m_deviceIndex);
    }
    StopCapture();
    // Both marks belong to the camera being left. IdentifyCamera sets the turning again when the
    // next camera needs it, and the next camera may not offer the width chosen before.
    m_turnedFrames = false;
    m_userResolution = false;
    StartCapture();
    IdentifyCamera();
}

void CKpVisualizerNew::ChooseResolution(int width) {
    // The choice outlives this restart: StartCapture goes on using the width until SwitchDevice
    // clears the mark.
    m_userResolution = true;
    m_userWidth = width;
    StopCapture();
    StartCapture();
}

void CKpVisualizerNew::deviceGone() {
    // The camera in use went away: the picture stays still, only Play is left.
    StopCapture();
    m_controllable = false;
    put_StateType(StateStatic);
    // Told separately, because put_StateType returns at once for an item that is already static,
    // now that the capture has stopped.
    if (m_toolbar) m_toolbar->SetStopped(true);
}

// Counts the devices without changing m_devices or the chosen index. The answer is 0 as long as no
// StartCapture has made the source.
int CKpVisualizerNew::RefreshDevices() {
    int count = 0;
    RunOnCaptureThread([&count](kp::capture::FrameSource* source) {
        if (source) count = int(std::min<qsizetype>(source->Devices().size(), kp::capture::kMaxDevices));
    });
    return count;
}

void CKpVisualizerNew::IdentifyCamera() {
    // Starts from false, so that each early way out leaves the camera marked as one the library
    // does not control.
    m_controllable = false;
    // The camera the control library drives, named in its information record.
    std::vector<char> record(size_t(kp::oculane::CVisualizerApi::kCamInfoSize), 0);
    // The call also empties the binding's table of known controls, so that Drives asks the library
    // anew for this camera.
    const int answer = kp::oculane::VisualizerApi().Tev_GetCamInfo(1, record.data());
    qCDebug(lcOculane) << "camera information:" << answer << kp::oculane::CVisualizerApi::CamInfoText(record.data());
    // The device list comes from StartCapture, which therefore has to run first.
    if (m_deviceIndex < 0 || m_deviceIndex >= m_devices.size()) return;
    const kp::capture::CaptureDevice& device = m_devices[m_deviceIndex];
    m_vendorId = device.vendorId;
    m_productId = device.productId;
    // Decided from the device's ids alone, so frames are turned upright even when the control
    // library is missing.
    if (m_vendorId == QLatin1String(kTurnedVendor) && m_productId == QLatin1String(kTurnedProduct)) m_turnedFrames = true;
    if (answer >= 0) m_controllable = kp::oculane::CVisualizerApi::NamesCamera(record.data(), m_vendorId, m_productId);
}

QSize CKpVisualizerNew::FrameSize() { return m_live.Size(); }

// --- states ---------------------------------------------------------------------------------

HRESULT CKpVisualizerNew::put_StateType(StateType state) {
    // Play freezes every camera of the slide, its own too, and then starts
    // it again: a camera capturing in the static state is stopped by the
    // next freeze, so that only the camera last started captures.
    if (state == m_state && !(state == StateStatic && m_capturing)) return S_OK;
    m_state = state;
    switch (state) {
    case StateStatic:
        // The bar is made when the item is selected: a frozen item needs none yet.
        StopCapture();
        if (m_toolbar) m_toolbar->SetStopped(true);
        break;
    case StateUnselect:
        if (m_toolbar) m_toolbar->HideBar();
        break;
    case StateSelect:
        CreateToolBar();
        // A bar kept from an earlier freeze may still be marked stopped although the item captures
        // again.
        if (m_toolbar && m_capturing) m_toolbar->SetStopped(false);
        break;
    case StateEdit:
        // Selected alone: the bar shows below the item (made now when the item is new).
        CreateToolBar();
        if (m_toolbar) m_toolbar->ShowAt(ToolBarPlace());
        break;
    default: break;
    }
    return S_OK;
}

void CKpVisualizerNew::CreateToolBar() {
    // Widgets need a QApplication. Under a plain core application the item goes without a bar,
    // which is why m_toolbar is tested before its uses elsewhere.
    if (m_toolbar || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QString interfaceFolder, iconSet, sizeText;
    if (kp::ComPtr<IKpMainFrame> frame = mainFrame()) {
        if (FAILED(frame->GetDiverseInfo(2, &interfaceFolder))) interfaceFolder.clear();
        if (FAILED(frame->GetDiverseInfo(20, &iconSet))) iconSet.clear();
        if (FAILED(frame->GetDiverseInfo(21, &sizeText))) sizeText.clear();
    }
    // "<interface folder><icon set>/<size>/": the icons of the current look at the frame's size.
    QString folder = folderWithSlash(interfaceFolder);
    // "ui", "blue" and "48_48" give "ui/blue/48_48/"; an empty part is left out and adds no slash.
    if (!iconSet.isEmpty()) folder += folderWithSlash(iconSet);
    if (!sizeText.isEmpty()) folder += folderWithSlash(sizeText);
    bool withOcr = true;
    if (kp::ComPtr<IKpApplication> app = application()) {
        QString value;
        // Only a successful answer of "0", spaces aside, takes the button out; an option that is
        // not there keeps it.
        if (app->QueryFunFromConf(QStringLiteral("BO_Shellward_Visualizer_OCR"), &value) == S_OK &&
            value.trimmed().compare(QLatin1String("0"), Qt::CaseInsensitive) == 0)
            withOcr = false;
    }
    m_toolbar = std::make_unique<kp::oculane::CKpToolBarDlg>(this, folder, kp::oculane::CKpToolBarDlg::IconSizeOf(sizeText),
                                                             withOcr);
    // The capture may be older than the bar: CreateEnd starts it for a new item before the item is
    // selected.
    m_toolbar->SetStopped(!m_capturing);
}

QPoint CKpVisualizerNew::ToolBarPlace() const {
    // The box after the item's matrix, so the bar follows a moved, scaled or turned item. Without
    // a registered canvas window the page corner is used as it stands: (100, 300) gives (100,
    // 302).
    const QRectF box = PlacedBox();
    QPointF corner(box.left(), box.bottom());
    // Page coordinates through the canvas's view, then onto the screen.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && m_canvasWnd) {
        if (QWidget* w = kp::ui::registeredWindow(intptr_t(m_canvasWnd))) {
            const QVariant view = w->property("kpPageTransform");
            // A canvas without this property is taken to show the page unchanged, and the corner
            // goes to mapToGlobal as it is.
            if (view.canConvert<QTransform>()) corner = view.value<QTransform>().map(corner);
            return w->mapToGlobal(corner.toPoint()) + QPoint(0, kp::oculane::CKpToolBarDlg::kGap);
        }
    }
    return corner.toPoint() + QPoint(0, kp::oculane::CKpToolBarDlg::kGap);
}

void CKpVisualizerNew::FreezeCameraItems() {
    kp::ComPtr<IKpPresentation> presentation(m_presentation);
    if (!presentation) {
        if (kp::ComPtr<IKpApplication> app = application())
            if (FAILED(app->get_Presentation(presentation.put()))) presentation.reset();
    }
    SetCameraItemsState(presentation.get(), StateStatic);
}

// --- the picture ------------------------------------------------------------------------------

QImage CKpVisualizerNew::Picture() { return m_live.Picture(); }

void CKpVisualizerNew::TakePhoto() {
    if (!m_canvasWnd) return;
    const QString path = tempPictureName();
    if (path.isEmpty()) return;
    // Written to the file under the picture's lock, so that no frame replaces it halfway.
    if (!m_live.With([&](const QImage& picture) {
            return !picture.isNull() && SUCCEEDED(KpHelperCamera::SavePicture(picture, path));
        }))
        return;
    const QRectF box = PlacedBox();
    // The first photo has k = 0 and stands kPhotoGap to the right of the item. Each further one
    // lies kPhotoStep more to the right and down, so that they do not hide one another completely.
    const int k = m_photoCount++;
    kp::ComPtr<IKpPrimitiveItems> items = activeItems();
    if (!items) return;
    // The fraction is cut off, not rounded: 412.8 becomes 412.
    const float x = std::trunc(float(box.x() + box.width()) + kPhotoGap + kPhotoStep * float(k));
    const float y = std::trunc(float(box.y()) + kPhotoStep * float(k));
    kp::ComPtr<IKpPrimitiveItem> photo;
    if (FAILED(items->AddImageAccordName(path, x, y, std::trunc(float(box.width())), std::trunc(float(box.height())), -1,
                                         photo.put())))
        qCWarning(lcOculane) << "the photo" << path << "cannot be put on the slide";
}

void CKpVisualizerNew::RecognizeText() {
    // One recognition at a time: a press during a running one is dropped, not queued.
    if (m_recognizing) return;
    // The worker reads this image while the capture goes on putting new frames into m_live.
    QImage picture = Picture();
    if (picture.isNull()) return;
    if (picture.width() < 8 || picture.height() < 8) return; // nothing to read
    // Very large pictures are read at a bounded size.
    constexpr int kLongestSide = 4096;
    // The longer side comes down to the limit and the other follows: 8192 x 6144 is read as 4096 x
    // 3072.
    if (picture.width() > kLongestSide || picture.height() > kLongestSide)
        picture = picture.scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QString languages;
    if (kp::ComPtr<IKpApplication> app = application())
        if (app->QueryFunFromConf(QStringLiteral("BO_Shellward_Visualizer_Languages"), &languages) != S_OK) languages.clear();
    languages = languages.trimmed();
    if (languages.isEmpty()) languages = QString::fromLatin1(kp::ocr::kDefaultLanguages);
    std::shared_ptr<kp::ocr::Engine> engine;
    QString error;
    // Tested before m_recognizing and the busy cursor are set, so this way out has nothing to
    // undo.
    if (FAILED(m_ocr->Start(languages, QString(), &engine, &error)) || !engine) {
        qCWarning(lcOculane) << "no text recognition:" << error;
        if (warningSink()) warningSink()(error, QStringLiteral("Warning"));
        else if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QMessageBox::warning(teacherWindow(), QStringLiteral("Warning"), error, QMessageBox::Ok);
        return;
    }
    // The place at the time of the press: the text goes there even when the item is moved before
    // the recognition ends.
    const QRectF box = PlacedBox();
    m_recognizing = true;
    // Qt stacks override cursors, so this one needs exactly one restore; the same test guards both
    // calls.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setOverrideCursor(Qt::BusyCursor);
    // The worker keeps the item alive; the box is added back on this thread.
    struct Job {
        kp::ComPtr<CKpVisualizerNew> self;
        std::shared_ptr<kp::ocr::Engine> engine;
        QImage picture;
        QString text;
    };
    auto job = std::make_shared<Job>(Job{kp::ComPtr<CKpVisualizerNew>(this), engine, std::move(picture), {}});
    QObject* home = m_uiContext.get();
    QThreadPool::globalInstance()->start([job, home, box] {
        // On a pool thread: only the job is touched here, and the item itself not before the
        // queued call below.
        job->text = job->engine->Recognize(job->picture);
        // Frees the image now instead of keeping it until the item's thread gets to the queued
        // call.
        job->picture = QImage();
        QMetaObject::invokeMethod(home, [job, box] {
            CKpVisualizerNew* self = job->self.get();
            self->m_recognizing = false;
            if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::restoreOverrideCursor();
            self->addRecognizedText(job->text, box);
            // Released here, on the item's thread, because this may be the last reference: the
            // destructor takes the toolbar widget with it and must not run on the pool thread.
            job->self = nullptr;
        }, Qt::QueuedConnection);
    });
}

void CKpVisualizerNew::addRecognizedText(const QString& text, const QRectF& box) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    // An item taken off the slide meanwhile gets no text box.
    bool onSlide = false;
    // CameraItemsOf looks at the active slide, so text that arrives after a change of slide is
    // dropped as well. The cast gives the same base pointer the list holds, as the plain
    // comparison needs.
    for (const kp::ComPtr<IKpPrimitiveItem>& item : CameraItemsOf(m_presentation))
        onSlide |= item.get() == static_cast<IKpPrimitiveItem*>(this);
    kp::ComPtr<IKpPrimitiveItems> items = activeItems();
    if (!onSlide || !items) return;
    kp::ComPtr<IKpPrimitiveItem> added;
    if (FAILED(items->AddTextBoard(trimmed, float(box.x() + box.width()) + kPhotoGap, float(box.y()), float(box.width()),
                                   float(box.height()), -1, VARIANT_FALSE, added.put())))
        qCWarning(lcOculane) << "the recognised text cannot be put on the slide";
}

bool CKpVisualizerNew::SaveImageAs(const QString& path) {
    // A path whose picture format is not known is refused before the picture is locked or a file
    // touched.
    if (KpHelperCamera::PictureFormatOf(path).isEmpty()) return false;
    return m_live.With([&](const QImage& picture) {
        return !picture.isNull() && SUCCEEDED(KpHelperCamera::SavePicture(picture, path));
    });
}

// --- files and storage -----------------------------------------------------------------------

HRESULT CKpVisualizerNew::AttachFile(int32_t index, QString* path) {
    // The item has one attachment, index 0. For other indexes the answer is S_OK and path is left
    // as it was.
    if (index != 0) return S_OK;
    // A peer's copy or a save asks for the file: it is written when there is none yet
    // (a save writes a newer picture with the item's XML and asks again then).
    if (m_pictureFile.isEmpty() || !QFileInfo::exists(m_pictureFile)) writePictureFile();
    *path = m_pictureFile;
    return S_OK;
}

bool CKpVisualizerNew::writePictureFile() {
    // The result is false only when a picture exists and could not be stored; an item without a
    // picture counts as success.
    const QString path = tempPictureName();
    // No frame is converted into the picture while it is written; one after it marks it changed again.
    enum { Nothing, Written, Failed };
    const int done = m_live.With([&](const QImage& picture) {
        if (picture.isNull()) return Nothing;
        if (path.isEmpty() || FAILED(KpHelperCamera::SavePicture(picture, path))) return Failed;
        m_pictureChanged = false;
        return Written;
    });
    if (done == Nothing) return true; // nothing to store
    if (done == Failed) {
        qCWarning(lcOculane) << "the camera picture cannot be stored in" << path;
        return false;
    }
    // Taken only now that the picture's lock is free again. PerformItemPaint takes m_lock first
    // and the picture's lock inside it; the opposite order here could leave two threads waiting
    // for each other.
    QMutexLocker<QRecursiveMutex> locker(&m_lock);
    // The picture this item wrote before is no longer named by it.
    if (!m_ownPictureFile.isEmpty() && m_ownPictureFile != path) QFile::remove(m_ownPictureFile);
    m_ownPictureFile = path;
    m_pictureFile = path;
    return true;
}

HRESULT CKpVisualizerNew::SetAttachFileLocation(int32_t index, const QString& folder, const QString& fileName) {
    // Kept for the records sent to peers, where it is named in place of the local file.
    if (index == 0) m_networkFile = folder + fileName;
    return S_OK;
}

HRESULT CKpVisualizerNew::ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                           SaveFileOption option) {
    HRESULT hr = SaveItemAttributes(document, element, option);
    if (FAILED(hr)) return hr;
    using namespace KpHelperXml;
    // Three cases follow. A plain save writes a picture file or names the existing one again, a
    // record for peers names the file already sent, and a copy made by copy() names none.
    const bool network = int32_t(option) & saveNetworkInformation;
    // A record for the peers names the file already sent to them: no new file then.
    if ((int32_t(option) & saveBaseInformation) && !m_copying && !network) {
        const QImage picture = Picture();
        if (picture.isNull()) {
            // Never had a picture: no file to store; the file stored before stays named.
            if (!m_pictureFile.isEmpty()) SetAttrStringList(element, "MultiMediaFile", QStringList{m_pictureFile});
            return S_OK;
        }
        // A new file when the picture changed since the last one was written.
        const bool changed = m_pictureChanged;
        // The old file is named again only when no frame came since and it still exists. A failed
        // write fails the whole record, so that no outdated picture is saved as the current one.
        if ((changed || m_pictureFile.isEmpty() || !QFileInfo::exists(m_pictureFile)) && !writePictureFile())
            return E_FAIL;
        SetAttrStringList(element, "MultiMediaFile", QStringList{m_pictureFile});
    }
    if (network) {
        const QString sent = m_networkFile.isEmpty() ? m_pictureFile : m_networkFile;
        if (!sent.isEmpty()) SetAttrStringList(element, "MultiMediaFile", QStringList{sent});
    }
    return S_OK;
}

HRESULT CKpVisualizerNew::ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                             LoadFileOption option) {
    const HRESULT hr = LoadItemAttributes(document, element, option);
    if (FAILED(hr)) return hr;
    const QRectF r = ItemRect();
    // NaN, infinite and oversized sides are stopped before setRect, as they would reach each later
    // box and painting. A width of 1000000 still passes, 1000001 does not.
    if (!std::isfinite(r.width()) || !std::isfinite(r.height()) || r.width() > 1e6 || r.height() > 1e6) {
        qCWarning(lcOculane) << "the stored camera rectangle is refused:" << r;
        return E_INVALIDARG;
    }
    setRect(r);
    // A loaded item is finished. Were this left true, it would be painted as a grey frame and
    // CreateStart would reshape it.
    m_creating = false;
    const bool base = int32_t(option) & loadBaseInformation;
    const bool network = int32_t(option) & loadNetworkInformation;
    // With neither bit set, attributes and rectangle have been read by now, yet the answer is
    // E_FAIL.
    if (!base && !network) return E_FAIL;
    QStringList list;
    KpHelperXml::GetAttrStringList(element, "MultiMediaFile", list, QStringLiteral("|"));
    // A camera that never stored a picture (also the canvas's own camera
    // items) is read without one; the lesson keeps it.
    if (list.isEmpty() || list.front().isEmpty()) return S_OK;
    QString file = QDir::fromNativeSeparators(list.front());
    if (network) {
        // A peer names its picture by its file name; it arrives in the data folder's "Temp".
        const QString name = QFileInfo(file).fileName();
        // Only the last part of a peer's path counts: "/home/t/Temp/12.bmp" is looked for as
        // "Temp/12.bmp" in this side's data folder.
        file = name.isEmpty() || name == QLatin1String("..") || DataFolder().isEmpty()
                   ? QString()
                   : DataFolder() + QStringLiteral("Temp/") + name;
    }
    // Only a BMP file directly in one of the document's folders is read.
    if (file.isEmpty() || QDir::isRelativePath(file) || file.split(QLatin1Char('/')).contains(QStringLiteral("..")) ||
        !inDocumentFolder(file) || !isStoredBmp(file)) {
        qCWarning(lcOculane) << "the stored camera picture" << file << "is refused or missing";
        m_live.Put(QImage());
        return E_FAIL;
    }
    QImage picture;
    // The format is fixed, so the file is decoded as BMP whatever its suffix says.
    QImageReader reader(file, "bmp");
    if (!reader.read(&picture) || picture.isNull()) {
        qCWarning(lcOculane) << "the stored camera picture" << file << "does not read:" << reader.errorString();
        return E_FAIL;
    }
    // Named only after the picture has been read, so that a failed load does not leave the item
    // pointing at an unreadable file.
    m_pictureFile = file;
    m_live.Put(picture.convertToFormat(QImage::Format_RGB32));
    return S_OK;
}

bool CKpVisualizerNew::inDocumentFolder(const QString& file) {
    // The folders a picture of this lesson lies in: the data folder's
    // "Temp" (the item's own and a peer's pictures) and the folder the
    // opened lesson file was unpacked into.
    QStringList folders;
    if (!DataFolder().isEmpty()) folders << DataFolder() + QStringLiteral("Temp");
    QString lesson;
    if (m_presentation && SUCCEEDED(m_presentation->get_PathName(&lesson)) && !lesson.isEmpty())
        folders << QDir::fromNativeSeparators(lesson) + QStringLiteral(".Directory");
    // The parent folder, with links resolved, must be one of the allowed folders itself:
    // "Temp/a.bmp" passes, while "Temp/sub/a.bmp" has the parent "Temp/sub" and does not. An
    // unresolved parent is refused first, because a missing allowed folder also resolves to an
    // empty text and the two would match.
    const QString parent = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    if (parent.isEmpty()) return false;
    for (const QString& folder : folders)
        if (QFileInfo(folder).canonicalFilePath() == parent) return true;
    return false;
}

// --- rectangle, painting and picking ------------------------------------------------------

QRectF CKpVisualizerNew::ItemRect() const {
    // In the item's own coordinates, before m_matrix; PlacedBox gives the box on the page.
    if (m_boundPoints.isEmpty()) return {};
    return QPolygonF(QList<QPointF>(m_boundPoints)).boundingRect();
}

QRectF CKpVisualizerNew::PlacedBox() const {
    if (m_boundPoints.isEmpty()) return {};
    QRectF r = m_matrix.map(QPolygonF(QList<QPointF>(m_boundPoints))).boundingRect();
    // At least 2 x 2, so that an item drawn as a point or a line still has an area to work with.
    r.setWidth(std::max(r.width(), 2.0));
    r.setHeight(std::max(r.height(), 2.0));
    return r;
}

void CKpVisualizerNew::setRect(const QRectF& rect) {
    IKpPrimitiveItemImpl<CKpVisualizerNew>::Initialization(float(rect.x()), float(rect.y()), float(rect.width()),
                                                           float(rect.height()));
    auto outline = std::make_unique<QPainterPath>();
    // Read back after Initialization, so that the outline matches the points the item now has.
    outline->addRect(ItemRect());
    m_outlinePath = std::move(outline);
}

HRESULT CKpVisualizerNew::GetBoundRect(QRectF* result) {
    // The box is widened by 2 on each side, so that a repaint also covers the item's edge: a box
    // at (10, 20) of 100 x 50 gives (8, 18) and 104 x 54.
    if (!result) return E_POINTER;
    *result = m_boundPoints.isEmpty() ? QRectF() : PlacedBox().adjusted(-2, -2, 2, 2);
    return S_OK;
}

HRESULT CKpVisualizerNew::PerformItemPaint(QPainter* painter, float, float, float, float) {
    if (!painter) return E_POINTER;
    QMutexLocker<QRecursiveMutex> locker(&m_lock);
    painter->save();
    // While it is being drawn the item is only a grey frame. The cosmetic pen keeps its width at
    // whatever zoom the painter has.
    if (m_creating) {
        QPen pen(QColor(0x80, 0x80, 0x80));
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->drawRect(ItemRect());
    } else {
        // Under the picture's lock: no frame is converted into it while it is drawn.
        m_live.With([&](const QImage& picture) {
            if (picture.isNull()) return;
            // true adds the item's matrix to the transform the painter came with; replacing that
            // one would lose the canvas's zoom and scroll. The restore below takes it off again.
            painter->setWorldTransform(m_matrix, true);
            painter->drawImage(ItemRect(), picture, QRectF(picture.rect()));
        });
    }
    painter->restore();
    return S_OK;
}

HRESULT CKpVisualizerNew::HitTest(float x, float y, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    // The rectangle itself is mapped, not its bounding box: on an item turned by 45 degrees, a
    // click in an empty corner of the bounding box misses.
    QPainterPath path;
    path.addRect(ItemRect());
    *result = m_matrix.map(path).contains(QPointF(x, y)) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CKpVisualizerNew::PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) {
    if (!picked) return E_POINTER;
    *picked = VARIANT_FALSE;
    // The result is already false here, so the caller has a defined value along with the error.
    if (!region) return E_POINTER;
    QPainterPath path;
    path.addRect(ItemRect());
    *picked = region->intersects(m_matrix.map(path)) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CKpVisualizerNew::CreateStart(float x, float y, uint64_t, float, LONG) {
    // Once the item is finished, further creation calls must not reset its rectangle.
    if (!m_creating) return S_OK;
    m_createTime = KpHelperSystem::GetTimeNanoseconds();
    m_rangeStart = QPointF(x, y);
    setRect(QRectF(m_rangeStart, QSizeF(0, 0)));
    return S_OK;
}

HRESULT CKpVisualizerNew::CreateDrag(float x, float y, uint64_t, float, LONG) {
    if (!m_creating) return S_OK;
    // The box is taken before and after the change and both are repainted together; otherwise a
    // shrinking frame would leave its old lines on the screen.
    QRectF before;
    GetBoundRect(&before);
    {
        QMutexLocker<QRecursiveMutex> locker(&m_lock);
        // normalized allows a drag in any direction: from (200, 150) to (120, 90) the rectangle
        // starts at (120, 90) and is 80 x 60.
        setRect(QRectF(m_rangeStart, QPointF(x, y)).normalized());
    }
    QRectF after;
    GetBoundRect(&after);
    if (m_defaultCreatingPainter) {
        const QRectF a = before.united(after);
        // Only E_FAIL leads to UpdateScreen; other results count as painted.
        if (m_defaultCreatingPainter->PaintScreen(static_cast<IKpPrimitiveItem*>(this), m_canvasWnd, float(a.x()),
                                                  float(a.y()), float(a.width()), float(a.height())) == E_FAIL)
            m_defaultCreatingPainter->UpdateScreen(m_canvasWnd, float(a.x()), float(a.y()), float(a.width()),
                                                   float(a.height()));
    }
    return S_OK;
}

HRESULT CKpVisualizerNew::CreateEnd(float x, float y, uint64_t, float, LONG) {
    if (m_creating) {
        QMutexLocker<QRecursiveMutex> locker(&m_lock);
        setRect(QRectF(m_rangeStart, QPointF(x, y)).normalized());
        // Cleared before the capture starts, since a creating item paints no picture. If the start
        // fails, the item stays finished, with the rectangle as drawn.
        m_creating = false;
    }
    if (FAILED(StartCapture())) return E_FAIL;
    // Must follow StartCapture, which fills the device list this looks into.
    IdentifyCamera();
    // The height follows the picture's proportions; the corner and width stay.
    QRectF r = ItemRect();
    r.setWidth(std::max(r.width(), 2.0));
    r.setHeight(std::max(r.height(), 2.0));
    const QSize frame = FrameSize();
    // A width of 400 with frames of 1920 x 1080 gives the height 400 * 1080 / 1920 = 225. While
    // the frame size is unknown, the drawn height stays.
    if (frame.width() > 0 && frame.height() > 0) r.setHeight(r.width() * frame.height() / frame.width());
    setRect(r);
    return S_OK;
}

HRESULT CKpVisualizerNew::copy(kp::ComPtr<CKpVisualizerNew>* made) {
    QString xml;
    // Keeps ItemToXmlElement from writing or naming a picture file: the attributes travel as XML,
    // the picture is handed over in memory below.
    m_copying = true;
    const HRESULT hr =
        static_cast<IKpStorage*>(this)->ToString(SaveFileOption(saveBaseInformation | savePasteInformation), &xml);
    m_copying = false;
    if (FAILED(hr)) return hr;
    kp::ComPtr<CKpVisualizerNew> camera = CKpVisualizerNew::create();
    if (!camera) return E_OUTOFMEMORY;
    camera->m_canvasWnd = m_canvasWnd;
    camera->m_defaultCreatingPainter = m_defaultCreatingPainter;
    camera->m_presentation = m_presentation;
    camera->m_dataFolder = m_dataFolder;
    camera->m_dataFolderKnown = m_dataFolderKnown;
    camera->m_deviceIndex = m_deviceIndex;
    if (m_actionPool) static_cast<IKpActionSettings*>(camera.get())->SetActionPool(m_actionPool.get());
    // No picture file named: the reading answers E_FAIL, the rest is read.
    static_cast<IKpStorage*>(camera.get())->FromString(xml, loadBaseInformation);
    // The reading's own answer is not looked at. The rectangle shows whether the attributes
    // arrived: a copy without one, of an item that has one, is a failure.
    if (camera->ItemRect().isNull() && !ItemRect().isNull()) return E_FAIL;
    camera->m_live.Put(m_live.Picture());
    camera->m_live.SetSize(m_live.Size());
    // The copy shows the picture of this moment and does not capture, so two items do not compete
    // for the camera.
    camera->m_state = StateStatic;
    *made = camera;
    return S_OK;
}

HRESULT CKpVisualizerNew::Clone(float dx, float dy, IKpPrimitiveItem** copyOut) {
    if (!copyOut) return E_POINTER;
    *copyOut = nullptr;
    kp::ComPtr<CKpVisualizerNew> camera;
    // On failure the caller keeps the null set above. On success detach hands over the reference,
    // which the caller then has to release.
    if (HRESULT hr = copy(&camera); FAILED(hr)) return hr;
    IKpTransform* transform = static_cast<IKpTransform*>(camera.get());
    transform->BeginTransform(translateTransform, 0);
    transform->Translate(dx, dy, 0);
    transform->EndTransform(translateTransform, 0);
    *copyOut = static_cast<IKpPrimitiveItem*>(camera.detach());
    return S_OK;
}

HRESULT CKpVisualizerNew::Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copyOut) {
    if (!copyOut) return E_POINTER;
    *copyOut = nullptr;
    kp::ComPtr<CKpVisualizerNew> camera;
    if (HRESULT hr = copy(&camera); FAILED(hr)) return hr;
    IKpTransform* transform = static_cast<IKpTransform*>(camera.get());
    // A direction that is none of the four gives a copy that is not flipped.
    if (direction == Left || direction == Right) transform->Flip(VARIANT_TRUE, VARIANT_FALSE, xRef, 0, 0);
    else if (direction == Top || direction == Bottom) transform->Flip(VARIANT_FALSE, VARIANT_FALSE, 0, yRef, 0);
    *copyOut = static_cast<IKpPrimitiveItem*>(camera.detach());
    return S_OK;
}

HRESULT CKpVisualizerNew::Translate(float dx, float dy, int32_t update) {
    // After a move, as after scaling or turning, the next photo starts beside the item's new place
    // again, with k = 0.
    m_photoCount = 0;
    return CKpComItemBase<CKpVisualizerNew>::Translate(dx, dy, update);
}

HRESULT CKpVisualizerNew::Scale(float cx, float cy, float sx, float sy, int32_t update) {
    m_photoCount = 0;
    return CKpComItemBase<CKpVisualizerNew>::Scale(cx, cy, sx, sy, update);
}

HRESULT CKpVisualizerNew::Rotate(float cx, float cy, float angle, int32_t update) {
    m_photoCount = 0;
    return CKpComItemBase<CKpVisualizerNew>::Rotate(cx, cy, angle, update);
}

const kp::DispatchTable<CKpVisualizerNew>& CKpVisualizerNew::dispatchTable() {
    // Built once, on the first call, and shared by all camera items; the common item properties
    // are added after the item's own method.
    static const kp::DispatchTable<CKpVisualizerNew> table = [] {
        kp::DispatchTable<CKpVisualizerNew> t;
        t.method(1, u"ChangeLanguage", &CKpVisualizerNew::ChangeLanguage);
        AddItemProperties(t);
        return t;
    }();
    return table;
}
