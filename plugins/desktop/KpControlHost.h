// CControlHost: shows a movie in a window of its own above the desktop and
// lets its owner drive it. The movie is the native panel registered for the
// file (platform/flash); requests go to it as invoke texts, and what it sends
// and what the user does with the left button on it come back as numbered
// calls of the owner's callback.
#pragma once

#include "platform/flash/KpMoviePanel.h"
#include "platform/flash/KpPanelHostWindow.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

// code, data (the command's argument as a null-terminated wide text, a
// packed mouse position x | y << 16 in window coordinates, or null), user.
using FlashHostCallback = int (*)(uint32_t code, void* data, uint32_t user);

// 1 asks for an opaque window, every other value for a layered one.
enum RenderType { RenderLayered = 0, RenderOpaque = 1, RenderLockScreen = 2 };
// Accepted and without effect.
enum EventType { EventNone = 0 };

namespace kp::tramble {

// Callback codes.
enum FlashHostCode : uint32_t {
    kAppendEffect = 1, kRemoveAllEffect = 2, kRemoveEffect = 3, kMenuItemClick = 4, kSelectPen = 5,
    kCustomPen = 6, kPentubeClose = 7, kCustomColor = 8, kSaveCustomColor = 9, kSelectColor = 10,
    kClosePalette = 11, kHideEffectSprite = 12, kGetSpriteInfoCallback = 20, kRemoveEffectCallback = 21,
    kButtonDown = 22, kButtonDrag = 23, kButtonUp = 24, kUnlockScreen = 25,
};

// The host's window object: the movie layer's panel host.
using CKpControlHostWindow = kp::flash::CKpPanelHostWindow;

} // namespace kp::tramble

class __attribute__((visibility("default"))) CControlHost {
public:
    CControlHost();
    CControlHost(const CControlHost& other) = default;
    CControlHost& operator=(const CControlHost& other) = default;
    virtual ~CControlHost();

    // Shows the movie at the rectangle (screen coordinates) above the owner;
    // 0 when the file does not exist (and no window is made).
    int OpenFlashFile(const wchar_t* movieFile, QRect rect, RenderType renderType, EventType eventType, QWidget* owner,
                      FlashHostCallback callback, uint64_t userValue, int scale, int topmost, int extra);
    // Hands the request unchanged to the movie; its answer is dropped.
    int CallFlashFunction(const wchar_t* request);

    int OnDragSpript(const wchar_t* text);
    int OnDragSpriptOver(const wchar_t* text);
    int OnRemoveSprites(const wchar_t* text);
    int OnSelectedSprites(const wchar_t* text);
    int OnUpdateBGAnimation(const wchar_t* text);

    int CreateScenario(uint64_t pageId, int open, const wchar_t* entityName, uint64_t entityId, float x, float y,
                       float width, float height, const wchar_t* effectId);
    int ChangeScenario(uint64_t pageId);
    int DelScenario(uint64_t pageId);
    int GetSpriteInfo(uint64_t pageId);
    int OnAddEffect(const wchar_t* effectId, uint64_t entityId);
    int OnStopEffect(int all, uint64_t pageId);
    int AddNewFlashItem(uint64_t pageId, const wchar_t* entityName, uint64_t entityId, float x, float y,
                        const wchar_t* widthText);

    // Replaces the picture by a copy of the caller's 32-bit ARGB pixels
    // (rows of width * 4 bytes, top row first).
    int UpdateControlContent(int width, int height, void* pixels);
    // The picture as it stands (null before the first update); the host keeps it.
    int GetCurrentFlashmap(const QImage*& out);
    // The movie's window; null before OpenFlashFile or without window object.
    QWidget* GetSafeHwnd() const;

    // The request texts, as they are sent.
    static QString OneStringRequest(const char* function, const QString& text);
    struct WorkspaceValues {
        QString action, pageId, entityId, entityName, registerX, registerY, width, height, effectId;
    };
    static QString WorkspaceCommand(const WorkspaceValues& v);

    kp::tramble::CKpControlHostWindow* hostWindow() const { return m_host.get(); }
    int opened() const { return m_opened; }
    int renderType() const { return m_renderType; }

private:
    int send(const QString& request);

    std::shared_ptr<kp::tramble::CKpControlHostWindow> m_host;
    int m_opened = 0;
    int m_renderType = 0;
    uint32_t m_userValue = 0;
    FlashHostCallback m_callback = nullptr;
    std::shared_ptr<QImage> m_picture;
};
