// CFlashControlHost: the owner-side host of the young-pupil panels and the
// tray: it opens the movie's panel as a layered tool window above its parent,
// reports the panel's commands and the left button through the owner's
// callback, and calls the movie's functions.
#pragma once

#include "platform/flash/KpPanelHostWindow.h"

#include <QRect>
#include <QString>

#include <memory>

// code, text (the command's argument; for codes 22-24 the packed position
// y << 16 | x instead of a text), the owner's data.
using FlashCallback = int (*)(int code, const wchar_t* text, void* userData);

class CFlashControlHost {
public:
    CFlashControlHost();
    virtual ~CFlashControlHost();
    CFlashControlHost(const CFlashControlHost&) = delete;
    CFlashControlHost& operator=(const CFlashControlHost&) = delete;

    // Opens the movie's panel at the rectangle (screen coordinates); false
    // when the file does not exist (nothing is made then). The callback and
    // data are kept only when both are given.
    bool CreateFlashWindow(QWidget* parent, const wchar_t* file, FlashCallback callback, void* userData, int scaleMode,
                           bool topmost, QRect rect);
    // The panel's window; null before CreateFlashWindow.
    QWidget* GetHwnd() const;
    // Hands the request to the movie; false without one.
    bool CallFunction(const QString& request);
    // The same, keeping the movie's answer when it gives one.
    bool CallFunctionWithResult(const QString& request, QString& response);

    kp::flash::CKpPanelHostWindow* hostWindow() const { return m_host.get(); }

private:
    std::shared_ptr<kp::flash::CKpPanelHostWindow> m_host;
    FlashCallback m_callback = nullptr;
    void* m_userData = nullptr;
};
