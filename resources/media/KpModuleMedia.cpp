/*
 * Places videos, sounds and Flash movies with the pen, and makes the same items empty for readers
 * of documents. OnProcessCommand stores branch and file, a press lets newItem choose the class by
 * branch, and the release opens the file and ends the creation. Between those calls the item lives
 * in m_creatingItem and among the draw items, and dropCreatingItem takes it out of both. When
 * CreateEnd fails, the item is dropped and a message goes through a sink that all instances share.
 */
#include "resources/media/KpModuleMedia.h"

#include "helpers/modules/KpPenModuleRoutines.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpMainFrame.h"
#include "resources/KpStoweryHelpers.h"
#include "resources/KpStoweryStrings.h"
#include "resources/media/KpItemFlash.h"
#include "resources/media/KpItemVideo.h"
#include "resources/text/KpCanvasWidgetLookup.h"

#include <QMessageBox>

using namespace kp::modules;
using namespace kp::stowery;

namespace {

// Returns a reference to the one sink of the process, so SetMessageSink can assign through it. The
// default shows a modal warning box.
CKpModuleMedia::MessageSink& messageSink() {
    static CKpModuleMedia::MessageSink sink = [](QWidget* owner, const QString& text, const QString& caption) {
        QMessageBox::warning(owner, caption, text, QMessageBox::Ok);
    };
    return sink;
}

// Null when there is no presentation, no application or no frame; callers have to test for it.
kp::ComPtr<IKpMainFrame> mainFrameOf(IKpPresentation* presentation) {
    kp::ComPtr<IKpApplication> application;
    kp::ComPtr<IKpMainFrame> frame;
    if (presentation && SUCCEEDED(presentation->get_Application(application.put())) && application)
        application->get_MainFrame(frame.put());
    return frame;
}

// The frame's user interface stays disabled while a message is shown.
class MainFrameUiLock {
public:
    // The frame is looked up once and kept, so the destructor sends "enableUI" to the same frame
    // that got "disableUI", also when the scope is left by a return. Without a frame both steps do
    // nothing.
    explicit MainFrameUiLock(IKpPresentation* presentation) : m_frame(mainFrameOf(presentation)) {
        if (m_frame) m_frame->Require(QStringLiteral("disableUI"));
    }
    ~MainFrameUiLock() {
        if (m_frame) m_frame->Require(QStringLiteral("enableUI"));
    }

private:
    kp::ComPtr<IKpMainFrame> m_frame;
};

} // namespace

void CKpModuleMedia::SetMessageSink(MessageSink sink) {
    // An empty function restores the default box; calling an empty std::function would throw.
    if (sink) messageSink() = std::move(sink);
    else messageSink() = [](QWidget* owner, const QString& text, const QString& caption) {
        QMessageBox::warning(owner, caption, text, QMessageBox::Ok);
    };
}

CKpModuleMedia::CKpModuleMedia() {
    m_moduleId = 11;
    m_cursor = kMediaCursor;
    ImportFfdshowRegFile();
}

CKpModuleMedia::~CKpModuleMedia() = default;

// Any failing step on the way to the option counts as off, so the ordinary video item is used. A
// value such as "true" is off too.
bool CKpModuleMedia::UseNewVideoItem() const {
    kp::ComPtr<IKpApplication> application;
    if (!m_presentation || FAILED(m_presentation->get_Application(application.put())) || !application) return false;
    QString value;
    if (FAILED(application->QueryFunFromConf(QStringLiteral("BO_Stowery_UseNewVideoItem"), &value))) return false;
    return value.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0;
}

// Common to the pen and MakeItem. Null for an unknown branch or a failed creation; otherwise the
// item has its data folder, and a video or sound also its type and presentation.
kp::ComPtr<IKpPrimitiveItem> CKpModuleMedia::newItem(ULONG branch) {
    if (branch != kVideoBranch && branch != kAudioBranch && branch != kFlashBranch) {
        qCWarning(lcStowery) << "the media tool has no branch" << branch << "; nothing is placed";
        return {};
    }
    QString folder = DataFolder(m_presentation);
    if (folder.isEmpty())
        if (kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(m_presentation))
            services->GetDataFolder(&folder);
    if (branch == kFlashBranch) {
        kp::ComPtr<CKpItemFlash> flash = CKpItemFlash::create();
        if (!flash) return {};
        flash->SetDataFolder(folder);
        return kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(flash.get()));
    }
    // The branch is tested first, so the option is read for videos only; a sound is a plain
    // CKpItemVideo with the audio type.
    kp::ComPtr<CKpItemVideo> video =
        branch == kVideoBranch && UseNewVideoItem() ? CKpItemVideoNew::create() : CKpItemVideo::create();
    if (!video) return {};
    video->SetType(branch == kAudioBranch ? KpMediaType_Audio : KpMediaType_Video);
    video->SetDataFolder(folder);
    video->SetPresentation(m_presentation);
    return kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(video.get()));
}

// Ends the tool's hold on the item: off the draw items first, while the reference still keeps it
// alive, then released. It does not touch the slide, so it serves success and failure alike, and
// it does nothing when no item is held.
void CKpModuleMedia::dropCreatingItem() {
    if (!m_creatingItem) return;
    RemoveDrawItem(m_presentation, m_creatingItem.get());
    m_creatingItem = nullptr;
}

HRESULT CKpModuleMedia::PerformLButtonDown(int32_t, float x, float y, ULONG time, float pressure) {
    // An item of an earlier press that never reached the slide is dropped.
    dropCreatingItem();
    kp::ComPtr<IKpPrimitiveItem> item = newItem(m_branchId);
    // The press still succeeds, but m_creatingItem stays null, so the drag and release that follow
    // return E_FAIL.
    if (!item) return S_OK;
    m_creatingItem = item;
    InitCreatingItem(m_presentation, this, item.get());
    kp::query<IKpCreator>(item.get())->CreateStart(x, y, time, pressure, 1);
    AddDrawItem(m_presentation, item.get());
    return S_OK;
}

HRESULT CKpModuleMedia::PerformDrag(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_creatingItem) return E_FAIL;
    kp::query<IKpCreator>(m_creatingItem.get())->CreateDrag(x, y, time, pressure, 1);
    return S_OK;
}

HRESULT CKpModuleMedia::PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) {
    if (!m_creatingItem) return E_FAIL;
    kp::ComPtr<IKpPrimitiveItem> item = m_creatingItem;
    // The media opens in the rectangle at the end of the creation.
    if (kp::ComPtr<IKpItemVideo> video = kp::query<IKpItemVideo>(item.get())) video->OpenFileName(m_mediaFile);
    else if (kp::ComPtr<IKpItemFlash> flash = kp::query<IKpItemFlash>(item.get())) flash->OpenFileName(m_mediaFile);
    // This result decides the outcome: a failure leads to the message, a success to the slide.
    const HRESULT hr = kp::query<IKpCreator>(item.get())->CreateEnd(x, y, time, pressure, 1);
    if (FAILED(hr)) {
        // Dropped before the message, because a modal box runs its own event loop: while it is
        // open, the canvas no longer has the failed item to draw.
        dropCreatingItem();
        // Lives to the end of this block, so the interface comes back only after the sink has
        // returned.
        MainFrameUiLock lock(m_presentation);
        LONG canvas = 0;
        if (m_presentation) m_presentation->get_CanvasWnd(&canvas);
        messageSink()(FindCanvasWidget(canvas), StoweryString(104), StoweryString(105));
        return hr;
    }
    AddItemToActiveSlide(m_presentation, item.get());
    SelectCreatedItem(m_presentation, penId, item.get());
    dropCreatingItem();
    return S_OK;
}

HRESULT CKpModuleMedia::Revert(int32_t, float x, float y, ULONG time, float pressure, const KpVariant&) {
    if (!m_creatingItem) return E_FAIL;
    // A second reference, since dropCreatingItem clears the member and Refresh is still called on
    // the item afterwards.
    kp::ComPtr<IKpPrimitiveItem> item = m_creatingItem;
    kp::query<IKpCreator>(item.get())->CreateEnd(x, y, time, pressure, 1);
    dropCreatingItem();
    item->Refresh();
    return S_OK;
}

HRESULT CKpModuleMedia::OnProcessCommand(ULONG commandId, const KpVariant& param) {
    // The branch is stored unchecked; newItem rejects an unknown one at the next press.
    m_branchId = commandId;
    m_mediaFile = param.vt() == VT_BSTR ? param.bstr() : QString();
    return S_OK;
}

HRESULT CKpModuleMedia::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    // "KpMediaFile" goes the way of a video. An unlisted name returns E_FAIL and leaves *item as
    // it was.
    ULONG branch = 0;
    if (typeName == u"KpMediaVideo" || typeName == u"KpMediaFile") branch = kVideoBranch;
    else if (typeName == u"KpMediaAudio") branch = kAudioBranch;
    else if (typeName == u"KpMediaFlash") branch = kFlashBranch;
    else return E_FAIL;
    kp::ComPtr<IKpPrimitiveItem> made = newItem(branch);
    if (!made) return E_FAIL;
    // Flash items leave here, because the cast to CKpItemVideo below holds only for what newItem
    // makes on the video and audio branches.
    if (branch == kFlashBranch) {
        *item = made.detach();
        return S_OK;
    }
    // The type comes from the stored element when the item is read.
    static_cast<CKpItemVideo*>(kp::query<IKpItemVideo>(made.get()).get())->SetType(KpMediaType_Unknown);
    *item = made.detach();
    return S_OK;
}
