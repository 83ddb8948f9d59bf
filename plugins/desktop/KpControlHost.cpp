/*
 * Shows a movie panel in a host window and turns the owner's requests into invoke texts for it.
 * OpenFlashFile has to come first: it finds the panel for the file, puts it into the host and
 * wires the owner's callback. After that the one-string requests and the workspace requests differ
 * only in the text they build, and both kinds leave through send(). The picture kept here is
 * separate from the movie and changes only through UpdateControlContent.
 */
#include "plugins/desktop/KpControlHost.h"

#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"
#include "platform/flash/panels/KpLockScreenPanel.h"

#include <string>

using kp::tramble::CKpControlHostWindow;

namespace {

// A null pointer becomes an empty text, and a longer text than kMaxInvokeChars is cut silently.
// Movie paths pass through here as well as requests.
QString fromWide(const wchar_t* text) {
    if (!text) return QString();
    return QString::fromWCharArray(text).left(kp::flash::kMaxInvokeChars);
}

// Six decimals, whatever the value: 12.5 becomes "12.500000".
QString floatText(float v) {
    return QString::asprintf("%f", double(v));
}

// Zero becomes "0", not an empty text; a caller that wants an empty field has to test for it
// first.
QString idText(uint64_t v) {
    return QString::number(v);
}

} // namespace

// Copies of a CControlHost share one window through the shared pointer, so this deleter runs only
// when the last copy lets go.
CControlHost::CControlHost()
    : m_host(new CKpControlHostWindow(), [](CKpControlHostWindow* window) {
          // The host may go inside one of the window's own calls: it lets go
          // of the panel now and is deleted once that call has returned.
          window->Detach();
          window->deleteLater();
      }) {
    kp::flash::RegisterLockScreenPanel();
}

CControlHost::~CControlHost() = default;

// A missing file or a file without a panel returns 0 before SetPanel, so the host keeps the panel
// it had.
int CControlHost::OpenFlashFile(const wchar_t* movieFile, QRect rect, RenderType renderType, EventType, QWidget* owner,
                                FlashHostCallback callback, uint64_t userValue, int scale, int topmost, int extra) {
    if (!m_host) return 0;
    const QString path = fromWide(movieFile);
    if (!kp::flash::KpMovieHost::MovieFileExists(path)) return 0;
    m_renderType = renderType;
    kp::flash::CKpMoviePanel* panel = kp::flash::KpMovieHost::Open(path, owner);
    if (!panel) return 0;
    // Both RenderLayered and RenderLockScreen ask for the layered form; only the value 1 gives an
    // opaque window.
    panel->SetWindowForm(renderType != RenderOpaque, topmost != 0);
    panel->setGeometry(rect);
    m_host->SetPanel(panel, true);
    // Reports need both a callback and a nonzero user value; with the value 0 this call sets up
    // none.
    if (callback && userValue != 0) {
        m_callback = callback;
        m_userValue = uint32_t(userValue);
        const uint32_t user = m_userValue;
        // Captures the callback and the number by value and not this object, because the window
        // may outlive this copy of the host.
        m_host->SetReport([callback, user](int code, const QString* text, uint32_t packed) {
            // This movie host has no codes 26 and 27.
            if (code > kp::tramble::kUnlockScreen) return;
            // For button codes the data pointer is itself the packed position and must not be
            // dereferenced: x 10, y 20 arrives as 20 * 65536 + 10 = 1310730.
            if (code >= kp::tramble::kButtonDown && code <= kp::tramble::kButtonUp) {
                callback(uint32_t(code), reinterpret_cast<void*>(uintptr_t(packed)), user);
                return;
            }
            // The text stays valid only during the call, like the movie's own.
            std::wstring wide = text ? text->toStdWString() : std::wstring();
            // No text arrives as null, while an empty text arrives as a pointer to a lone
            // terminator, so the callback can tell them apart.
            callback(uint32_t(code), text ? wide.data() : nullptr, user);
        });
    }
    m_host->extra = extra;
    (void)scale;  // the panels lay themselves out to their window
    // Shown and played last, so that anything the movie reports from its start already finds the
    // callback in place.
    panel->show();
    panel->Play();
    m_opened = 1;
    return 1;
}

// The result tells only that the window object exists: without a panel the request is dropped and
// the answer is still 1.
int CControlHost::send(const QString& request) {
    if (!m_host) return 0;
    if (kp::flash::CKpMoviePanel* panel = m_host->panel()) panel->CallFunction(request);
    return 1;
}

int CControlHost::CallFlashFunction(const wchar_t* request) {
    return send(fromWide(request));
}

QString CControlHost::OneStringRequest(const char* function, const QString& text) {
    return kp::flash::FormatInvoke(QLatin1StringView(function), text);
}

int CControlHost::OnDragSpript(const wchar_t* text) { return send(OneStringRequest("onDrag", fromWide(text))); }
int CControlHost::OnDragSpriptOver(const wchar_t* text) { return send(OneStringRequest("onDragOver", fromWide(text))); }
int CControlHost::OnRemoveSprites(const wchar_t* text) { return send(OneStringRequest("onRemoveSprites", fromWide(text))); }
int CControlHost::OnSelectedSprites(const wchar_t* text) {
    return send(OneStringRequest("onSelectedSprites", fromWide(text)));
}
int CControlHost::OnUpdateBGAnimation(const wchar_t* text) {
    return send(OneStringRequest("onUpdateBGAnimation", fromWide(text)));
}

// Every workspace request has the same skeleton. Fields left unset stay in it as empty values, the
// angle is always empty and the speed is always 171.
QString CControlHost::WorkspaceCommand(const WorkspaceValues& v) {
    return QStringLiteral("<invoke name=\"onInteractive\" returntype=\"xml\"><arguments><string><workspace>"
                          "<command value=\"onInteractive\"><action value=\"") +
           v.action + QStringLiteral("\"/><pages><page><pageId value=\"") + v.pageId +
           QStringLiteral("\"/><entities><entity>") + QStringLiteral("<entityId value=\"") + v.entityId +
           QStringLiteral("\"/><entityName value=\"") + v.entityName + QStringLiteral("\"/><registerX value=\"") +
           v.registerX + QStringLiteral("\"/><registerY value=\"") + v.registerY +
           QStringLiteral("\"/><width value=\"") + v.width + QStringLiteral("\"/><height value=\"") + v.height +
           QStringLiteral("\"/><angle value=\"\"/><effects><effect><id value=\"") + v.effectId +
           QStringLiteral("\"/><speed value=\"171\"/></effect></effects></entity></entities></page></pages>"
                          "</command></workspace></string></arguments></invoke>");
}

// Without an entity name the id, place, size and effect are dropped even if given: page 7 with a
// null name and entity 3 sends only the action and page 7.
int CControlHost::CreateScenario(uint64_t pageId, int open, const wchar_t* entityName, uint64_t entityId, float x,
                                 float y, float width, float height, const wchar_t* effectId) {
    WorkspaceValues v;
    v.action = open ? QStringLiteral("onOpenScenario") : QStringLiteral("onCreateScenario");
    v.pageId = idText(pageId);
    const QString name = fromWide(entityName);
    if (!name.isEmpty()) {
        v.entityId = idText(entityId);
        v.entityName = name;
        v.registerX = floatText(x);
        v.registerY = floatText(y);
        v.width = floatText(width);
        v.height = floatText(height);
        v.effectId = fromWide(effectId);
    }
    return send(WorkspaceCommand(v));
}

// The braces fill the fields in declaration order, so action and pageId must stay the first two
// members of WorkspaceValues.
int CControlHost::ChangeScenario(uint64_t pageId) {
    return send(WorkspaceCommand({QStringLiteral("onChangeScenario"), idText(pageId)}));
}

int CControlHost::DelScenario(uint64_t pageId) {
    return send(WorkspaceCommand({QStringLiteral("onDelScenario"), idText(pageId)}));
}

int CControlHost::GetSpriteInfo(uint64_t pageId) {
    return send(WorkspaceCommand({QStringLiteral("onGetSpriteInfo"), idText(pageId)}));
}

// Entity id 0 is sent as an empty value, and no page is named.
int CControlHost::OnAddEffect(const wchar_t* effectId, uint64_t entityId) {
    WorkspaceValues v;
    v.action = QStringLiteral("onAddEffect");
    v.entityId = entityId ? idText(entityId) : QString();
    v.effectId = fromWide(effectId);
    return send(WorkspaceCommand(v));
}

// Removing all effects names the page; otherwise only the action is sent and pageId is ignored.
int CControlHost::OnStopEffect(int all, uint64_t pageId) {
    if (all) return send(WorkspaceCommand({QStringLiteral("onRemoveAllEffect"), idText(pageId)}));
    return send(WorkspaceCommand({QStringLiteral("onRemoveEffect")}));
}

// The width comes as text and is sent as given, unlike the coordinates; height and effect stay
// empty.
int CControlHost::AddNewFlashItem(uint64_t pageId, const wchar_t* entityName, uint64_t entityId, float x, float y,
                                  const wchar_t* widthText) {
    WorkspaceValues v;
    v.action = QStringLiteral("onAddSprite");
    v.pageId = idText(pageId);
    v.entityId = idText(entityId);
    v.entityName = fromWide(entityName);
    v.registerX = floatText(x);
    v.registerY = floatText(y);
    v.width = fromWide(widthText);
    return send(WorkspaceCommand(v));
}

// Unusable input replaces the old picture by an empty one and still answers 1. The product is
// taken in 64 bits, since 65536 x 65536 would overflow an int; the limit of 268435456 pixels also
// keeps width * 4 within an int.
int CControlHost::UpdateControlContent(int width, int height, void* pixels) {
    if (width <= 0 || height <= 0 || !pixels || qint64(width) * height > qint64(16384) * 16384) {
        m_picture = std::make_shared<QImage>();
        return 1;
    }
    // This image only borrows the caller's memory; the deep copy below lets the caller free the
    // pixels after the call.
    const QImage view(static_cast<const uchar*>(pixels), width, height, width * 4, QImage::Format_ARGB32);
    m_picture = std::make_shared<QImage>(view.copy());
    return 1;
}

// The pointer is borrowed: the next UpdateControlContent or the end of this host invalidates it,
// unless a copy of the host still shares the picture.
int CControlHost::GetCurrentFlashmap(const QImage*& out) {
    out = m_picture.get();
    return 1;
}

// The opened mark belongs to each copy, so a copy made before OpenFlashFile answers null although
// it shares the window.
QWidget* CControlHost::GetSafeHwnd() const {
    if (!m_host || !m_opened) return nullptr;
    return m_host->panel();
}
