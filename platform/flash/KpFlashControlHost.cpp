/*
 * Shows a movie file in a panel and links it to its owner through a callback. The constructor
 * registers the panel kinds before a movie can be opened; CreateFlashWindow then opens the panel,
 * gives it to the host window, installs the report function and starts playback. Later calls reach
 * the panel through the host window and fail while it holds none.
 */
#include "platform/flash/KpFlashControlHost.h"

#include "platform/flash/KpMovieHost.h"
#include "platform/flash/panels/KpLockScreenPanel.h"
#include "platform/flash/panels/KpMaterialPanel.h"
#include "platform/flash/panels/KpPalettePanel.h"
#include "platform/flash/panels/KpPenListPanel.h"
#include "platform/flash/panels/KpPenPreviewPanel.h"
#include "platform/flash/panels/KpPenTubePanel.h"
#include "platform/flash/panels/KpWindowPanel.h"

#include <QPointer>

#include <string>

CFlashControlHost::CFlashControlHost()
    : m_host(new kp::flash::CKpPanelHostWindow(), [](kp::flash::CKpPanelHostWindow* window) {
          // The host may go inside one of its own callbacks: it lets go of
          // the panel now and is deleted once that call has returned.
          window->Detach();
          window->deleteLater();
      }) {
    kp::flash::RegisterPalettePanel();
    kp::flash::RegisterWindowPanel();
    kp::flash::RegisterPenTubePanel();
    kp::flash::RegisterPenListPanel();
    kp::flash::RegisterPenPreviewPanel();
    kp::flash::RegisterMaterialPanel();
    kp::flash::RegisterLockScreenPanel();
}

CFlashControlHost::~CFlashControlHost() = default;

bool CFlashControlHost::CreateFlashWindow(QWidget* parent, const wchar_t* file, FlashCallback callback, void* userData,
                                          int, bool topmost, QRect rect) {
    const QString path = file ? QString::fromWCharArray(file) : QString();
    if (!kp::flash::KpMovieHost::MovieFileExists(path)) return false;
    kp::flash::CKpMoviePanel* panel = kp::flash::KpMovieHost::Open(path, parent);
    if (!panel) return false;
    panel->SetWindowForm(true, topmost);
    panel->setGeometry(rect);
    // A callback counts only together with user data; with either one null, the stored pair stays
    // as it was.
    if (callback && userData) {
        m_callback = callback;
        m_userData = userData;
    }
    m_host->SetPanel(panel, false);
    // The report captures copies and not this object, so it stays usable if a callback destroys
    // the control host.
    if (m_callback) {
        const FlashCallback cb = m_callback;
        void* const data = m_userData;
        QPointer<kp::flash::CKpMoviePanel> shown(panel);
        m_host->SetReport([cb, data, shown](int code, const QString* text, uint32_t packed) {
            // For button codes the pointer argument carries the packed number itself, so the
            // callback must not read it as text.
            if (code >= kp::flash::kPanelButtonDown && code <= kp::flash::kPanelButtonUp) {
                cb(code, reinterpret_cast<const wchar_t*>(uintptr_t(packed)), data);
                return;
            }
            // update() only queues the repaint, so it can come before the callback, which may
            // delete the panel.
            const std::wstring wide = text ? text->toStdWString() : std::wstring();
            // A menu click repaints the panel once afterwards.
            if (code == 4 && shown) shown->update();
            // The text lives only until the callback returns; a receiver that keeps it must copy
            // it.
            cb(code, text ? wide.c_str() : nullptr, data);
        });
    }
    panel->show();
    panel->Play();
    return true;
}

QWidget* CFlashControlHost::GetHwnd() const {
    return m_host->panel();
}

bool CFlashControlHost::CallFunction(const QString& request) {
    kp::flash::CKpMoviePanel* panel = m_host->panel();
    if (!panel) return false;
    panel->CallFunction(request.left(kp::flash::kMaxInvokeChars));
    return true;
}

bool CFlashControlHost::CallFunctionWithResult(const QString& request, QString& response) {
    kp::flash::CKpMoviePanel* panel = m_host->panel();
    if (!panel) return false;
    const QString answer = panel->CallFunction(request.left(kp::flash::kMaxInvokeChars));
    // An empty answer leaves response untouched, and the result is still true.
    if (!answer.isEmpty()) response = answer;
    return true;
}
