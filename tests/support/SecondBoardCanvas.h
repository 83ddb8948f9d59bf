// A second board as the dual-board plug-in makes it: a canvas of the canvas
// server on a window of its own (with its own lesson, one "Normal" page and
// the smooth pen), found by the frame through its canvas window, its lesson
// handed to the frame as the aid presentation. Used in the frame's tests and
// by the end-to-end runs' plug-in.
#pragma once

#include "helpers/KpHelperSystem.h"
#include "interfaces/IATLCanvasWindow.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/ui/KpWindowRegistry.h"
#include "platform/win/KpWindowMessages.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

namespace kptest {

// The items (strokes among them) on a lesson's active slide; 0 without one.
inline ULONG activeSlideItemCount(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    ULONG n = 0;
    if (p && SUCCEEDED(p->get_Slides(slides.put())) && slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) && slide &&
        SUCCEEDED(slide->get_PrimitiveItems(items.put())) && items)
        items->get_Count(&n);
    return n;
}

class SecondBoardCanvas {
public:
    ~SecondBoardCanvas() { close(nullptr); }
    // The board's window at `place` with `flags`; false when the canvas or its lesson cannot be had.
    bool open(IKpMainFrame* frame, IKpApplication* application, QRect place, Qt::WindowFlags flags = Qt::Window) {
        kp::ComPtr<IUnknown> object;
        if (KpHelperSystem::CreateObjectFromModule(QStringLiteral("Slatewell.dll"), QStringLiteral("Slatewell.ATLCanvasWindow"),
                                                   object.put()) != S_OK)
            return false;
        m_control = kp::query<IATLCanvasWindow>(object.get());
        if (!m_control || FAILED(m_control->get_Presentation(m_lesson.put())) || !m_lesson) return false;
        QWidget* canvas = nullptr;
        if (FAILED(m_control->get_CanvasWidget(&canvas)) || !canvas) return false;
        m_board = std::make_unique<QWidget>(nullptr, flags);
        m_board->setWindowTitle(QStringLiteral("Second board"));
        m_board->setGeometry(place);
        canvas->setParent(m_board.get());
        canvas->setGeometry(m_board->rect());
        m_canvas = canvas;
        m_window = kp::win::CreateMessageWindow(QStringLiteral("KpCanvasWindow"), QString(),
                                                [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
        if (m_window) m_control->put_CanvasWnd(LONG(reinterpret_cast<uintptr_t>(m_window) & 0x7FFFFFFFu));
        m_lesson->put_Application(application);
        void* device = nullptr;
        m_lesson->CreateTabletDevice(&device);
        LONG wnd = 0;
        m_lesson->get_CanvasWnd(&wnd);
        m_wnd = intptr_t(wnd);
        kp::ui::registerWindow(m_wnd, canvas);
        kp::ComPtr<IKpSlides> slides;
        kp::ComPtr<IKpSlide> slide;
        if (FAILED(m_lesson->get_Slides(slides.put())) || !slides) return false;
        slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), slide.put());
        kp::ComPtr<IKpModules> modules;
        if (SUCCEEDED(m_lesson->get_Modules(modules.put())) && modules) modules->ProcessSwitchModule(1, 0, KpVariant(QString()), -1);
        m_board->show();
        canvas->show();
        return frame && frame->SetAidPresentation(m_lesson.get()) == S_OK;
    }
    void close(IKpMainFrame* frame) {
        if (frame && m_lesson) frame->SetAidPresentation(nullptr);
        if (m_canvas) kp::ui::unregisterWindow(m_wnd, m_canvas);
        if (m_control) m_control->put_CanvasWnd(0);
        if (m_window) kp::win::DestroyWindow(m_window);
        m_window = nullptr;
        m_lesson.reset();
        m_control.reset();
        m_board.reset();
    }
    IKpPresentation* lesson() const { return m_lesson.get(); }
    QWidget* canvas() const { return m_canvas; }

private:
    kp::ComPtr<IATLCanvasWindow> m_control;
    kp::ComPtr<IKpPresentation> m_lesson;
    std::unique_ptr<QWidget> m_board;
    QPointer<QWidget> m_canvas;
    HWND m_window = nullptr;
    intptr_t m_wnd = 0;
};

} // namespace kptest
