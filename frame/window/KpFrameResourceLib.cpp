// The standard frame's resource strip: the resource library window along the
// bottom of the canvas, made on first use (Insert > Resource Library, the
// main-frame object's ShowResourceLib, a favourite of the resource bar).
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/library/frames/PaneSubject.h"
#include "frame/library/frames/ResourceLibFrame.h"
#include "frame/library/thumbnails/LocalResourceViewFrame.h"
#include "frame/window/KpMFCMainFrame.h"

namespace kp::frame {

void CKpMFCMainFrame::showResourceLibrary(bool show, const QString& path) { ShowResourceLibrary(show ? 1 : 0, path); }

void CKpMFCMainFrame::ShowResourceLibrary(int mode, const QString& path) {
    if (!m_window) return;
    CUIBuilder* builder = state().builder;
    const QString imageLib = builder ? builder->imageLibFolder : QString();
    QRect parent(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
    if (QWidget* canvas = currentCanvasWidget(); canvas && canvas->isVisible())
        parent = QRect(canvas->mapToGlobal(QPoint(0, 0)), canvas->size());
    auto create = [this, builder, imageLib]() {
        const bool large =
            QueryFunFromConf(QStringLiteral("BO_Shellward_SUPPORT_LARGE_ICON")).compare(u"1", Qt::CaseInsensitive) == 0;
        auto strip = MakeResourceLibraryStrip(m_window, imageLib, builder ? builder->configurePath : QString(), large,
                                              [this](CLocalResourceView& view) { BindResourceViewToFrame(view, this); });
        // Put away from its own Exit, the strip's folder is the one shown next time.
        if (CResourceLibFrame* frame = ResourceLibFrameOf(strip.get()))
            frame->folderHandedBack = [this](const QString& folder) { m_resourceStrip.folder = folder; };
        return strip;
    };
    ShowResourceLibraryStrip(m_resourceStrip, mode, path, parent, create,
                             imageLib.isEmpty() ? QString() : GetAnnotationFolder(imageLib));
}

CResourceLibFrame* CKpMFCMainFrame::resourceLibFrame() const { return ResourceLibFrameOf(m_resourceStrip.strip.get()); }

namespace {
bool shownAt(const QWidget* w, QPoint screen) {
    return w && w->isVisible() && QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(screen);
}
} // namespace

bool CKpMFCMainFrame::canvasUnderPoint(QPoint screen) const {
    if (shownAt(resourceLibFrame(), screen)) return false; // the strip floats above the canvas
    return CKpFrameWnd::canvasUnderPoint(screen);
}

int32_t CKpMFCMainFrame::controlAt(QPoint screen) const {
    if (shownAt(resourceLibFrame(), screen)) return IDR_RESOURCE_FOLDERS;
    if (m_subjectPane && shownAt(m_subjectPane->material(), screen)) return IDR_RESOURCE_FOLDERS;
    return CKpFrameWnd::controlAt(screen);
}

} // namespace kp::frame
