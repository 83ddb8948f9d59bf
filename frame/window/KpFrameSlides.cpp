// The frame's slide operations on the current presentation and the placing
// of media files with the pens.
#include "frame/window/KpFrameWnd.h"
#include "interfaces/KpToolModuleIds.h"
#include "interfaces/IKpDocumentServices.h"

#include "frame/UIBuilder.h"
#include "frame/commands/CommandAccess.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlideRange.h"
#include "interfaces/IKpSlides.h"
#include "platform/flash/KpFlashInvoke.h"
#include "interfaces/IKpTemplatesOperation.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {
// Null when there are no slides or the call gives no range, which is why the callers test the
// result in their if.
kp::ComPtr<IKpSlideRange> allSlides(IKpSlides* slides) {
    kp::ComPtr<IKpSlideRange> range;
    if (slides) slides->ToSlideRange(KpVariant(QString()), range.put());
    return range;
}
} // namespace

// The English folder wins when it exists; the Chinese name is returned without a check, so the
// result may be no real folder. The names are simply joined, so the library folder must end in a
// separator: "lib/" gives "lib/Annotation", while "lib" would give "libAnnotation".
QString GetAnnotationFolder(const QString& imageLibFolder) {
    const QString folder = imageLibFolder + QStringLiteral("Annotation");
    if (QFileInfo(folder).isDir()) return folder;
    return imageLibFolder + QString::fromUtf8("\xE6\x89\xB9\xE6\xB3\xA8"); // the Chinese word for annotation
}

// Writes module and branch when it answers true and leaves both untouched otherwise. Flash, videos
// and sounds share module 11, so the branch alone tells them apart.
bool mediaModuleOf(int32_t fileType, ULONG* module, ULONG* branch) {
    switch (fileType) {
    case 512: *module = 11; *branch = 38; return true;  // Flash
    case 768: *module = 10; *branch = 0; return true;   // pictures
    case 1024: *module = 11; *branch = 39; return true; // videos
    case 1280: *module = 11; *branch = 40; return true; // sounds
    default: return false;
    }
}

void CKpFrameWnd::ShowSlide(int32_t showId) {
    kp::ComPtr<IKpSlides> slides = slidesOf(currentPresentation());
    if (!slides) return;
    kp::ComPtr<IKpSlide> shown;
    slides->SlideChangeShow(showId, shown.put());
    kp::ComPtr<IKpSlide> active;
    // The active slide is asked for after the change, so the tray and the canvas follow the slide
    // that is active now. Without one, neither is told.
    if (FAILED(slides->get_ActiveSlide(active.put())) || !active) return;
    QString type;
    active->get_SlideType(&type);
    // The tray's call text carries an id for a transparent slide and an empty argument for other
    // types, including a type that could not be read.
    if (m_tray)
        m_tray->callFunction(kp::flash::FormatInvoke(QStringLiteral("AddSlide"),
                                              type == u"Transparent" ? QStringLiteral("ID_SLIDE_NEW_TRANSPARENT") : QString()));
    if (QWidget* canvas = currentCanvasWidget()) canvas->update();
}

void CKpFrameWnd::MoveSlide(int32_t current, int32_t target) {
    if (kp::ComPtr<IKpSlideRange> range = allSlides(slidesOf(currentPresentation()).get())) {
        kp::ComPtr<IKpSlide> moved;
        range->ChangePos(current, target, moved.put());
    }
}

void CKpFrameWnd::DeleteSlides() {
    kp::ComPtr<IKpSlides> slides = slidesOf(currentPresentation());
    if (!slides) return;
    // Starts at 0 so that a failed query counts as single selection and the active slide is
    // deleted instead.
    LONG multi = 0;
    slides->get_MultiSelectMode(&multi);
    if (multi != 0) {
        slides->DeleteMultiSelectSlides();
        return;
    }
    kp::ComPtr<IKpSlide> active;
    if (SUCCEEDED(slides->get_ActiveSlide(active.put())) && active) active->Delete();
}

void CKpFrameWnd::CopySlides() {
    if (kp::ComPtr<IKpSlideRange> range = allSlides(slidesOf(currentPresentation()).get())) range->Copy();
}

void CKpFrameWnd::CutSlides() {
    if (kp::ComPtr<IKpSlideRange> range = allSlides(slidesOf(currentPresentation()).get())) range->Cut();
}

void CKpFrameWnd::PasteSlides() {
    if (kp::ComPtr<IKpSlides> slides = slidesOf(currentPresentation())) {
        kp::ComPtr<IKpSlideRange> pasted;
        slides->Paste(-1, pasted.put());
    }
}

void CKpFrameWnd::ChooseSlideColor() {
    kp::ComPtr<IKpSlides> slides = slidesOf(currentPresentation());
    kp::ComPtr<IKpSlide> active;
    if (!slides || FAILED(slides->get_ActiveSlide(active.put())) || !active) return;
    // Costs nothing when the frame was given dialogs of its own: a dialog opens when a method is
    // called, not on construction. Cancelling leaves the slide's colour untouched.
    SystemFrameDialogs system(m_window);
    const std::optional<uint32_t> chosen = (m_dialogs ? *m_dialogs : system).chooseColor(0x0000FF); // red first
    if (chosen) active->put_SlideColor(*chosen);
}

void CKpFrameWnd::InsertMediaFile(const QString& path) {
    IKpPresentation* p = currentPresentation();
    kp::ComPtr<IKpModules> modules;
    ULONG module = 0, branch = 0;
    // The kind is settled before the modules are fetched, so a file with no matching tool is
    // logged and the current pen stays.
    if (!p || !mediaModuleOf(CUIManager::GetFileType(path), &module, &branch)) {
        qCInfo(frameWindowLog).noquote() << "no tool places" << path;
        return;
    }
    if (FAILED(p->get_Modules(modules.put())) || !modules) return;
    // The file is not put on the page here: its path goes to the tool along with the switch. For a
    // video that is module 11, branch 39.
    modules->ProcessSwitchModule(module, branch, KpVariant(path), -1);
    RefreshPenState();
}

QString InsertMediaFilter() {
    // One filter per kind the insert places, from the frame's own file types,
    // and one for all of them first.
    const struct {
        int32_t type;
        const char* name;
    } kinds[] = {{768, "Pictures"}, {1024, "Videos"}, {1280, "Sounds"}};
    QStringList entries, all;
    for (const auto& kind : kinds)
        for (const CUIManager::FileTypeGroup& group : CUIManager::fileTypes()) {
            if (group.type != kind.type) continue;
            QStringList patterns = group.extensions.split(u';', Qt::SkipEmptyParts);
            // File dialogs need wildcard patterns: ".png" becomes "*.png", and an entry that
            // already starts with a star stays as it is. A kind with several groups gets one
            // filter for each.
            for (QString& p : patterns)
                if (!p.startsWith(u'*')) p.prepend(u'*');
            entries << QStringLiteral("%1 (%2)").arg(QLatin1String(kind.name), patterns.join(u' '));
            all << patterns;
        }
    // Put in front last, because the combined pattern list is complete only after the loop. File
    // dialogs start on the first filter, so all kinds are visible at the outset.
    entries.prepend(QStringLiteral("Pictures, videos and sounds (%1)").arg(all.join(u' ')));
    return entries.join(QStringLiteral(";;"));
}

void CKpFrameWnd::InsertPictureFromFile() {
    SystemFrameDialogs system(m_window);
    const QString path = (m_dialogs ? *m_dialogs : system).choosePictureFile();
    if (!path.isEmpty()) InsertMediaFile(path);
}

void CKpFrameWnd::UseTemplateFromFile() {
    SystemFrameDialogs system(m_window);
    const QString path = (m_dialogs ? *m_dialogs : system).chooseTemplateFile();
    if (path.isEmpty()) return;
    // Lower case makes "A.KST" count as a slide template. Any other suffix leaves the kind empty,
    // which ends in the notice below.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString kind = suffix == u"kst"   ? QStringLiteral("KpSlideTemplates")
                         : suffix == u"kit" ? QStringLiteral("KpItemsTemplates")
                                            : QString();
    QWidget* canvas = currentCanvasWidget();
    // InsertResourceItem expects screen coordinates, so the point an eighth into the canvas is
    // mapped to the screen: on an 800 by 600 canvas it is 100 right and 75 down from the corner.
    const QPoint at = canvas ? canvas->mapToGlobal(QPoint(canvas->width() / 8, canvas->height() / 8)) : QPoint();
    // An empty kind or a missing canvas ends the test before the insert is tried; those cases and
    // a failed insert share one notice.
    if (kind.isEmpty() || !canvas || !InsertResourceItem(path, kind, float(at.x()), float(at.y()), 0, 0))
        ShowNotice(QStringLiteral("%1 could not be used as a template.").arg(QFileInfo(path).fileName()));
}

// Puts a file on the active slide according to its item type and returns 1, or 0 when nothing was
// placed. The position and size are screen pixels and are cut to whole numbers before the mapping
// to the page.
int CKpFrameWnd::InsertResourceItem(const QString& path, const QString& itemType, float x, float y, float width,
                                    float height) {
    IKpPresentation* p = currentPresentation();
    QWidget* canvas = currentCanvasWidget();
    kp::ComPtr<IKpSlides> slides = slidesOf(p);
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    if (!canvas || !slides || FAILED(slides->get_ActiveSlide(slide.put())) || !slide ||
        FAILED(slide->get_PrimitiveItems(items.put())) || !items)
        return 0;
    // Screen to the page of the canvas, through whole pixels.
    const QRectF onPage = canvasPageRect(canvas, QRect{int(x), int(y), int(width), int(height)});
    const float cx = float(onPage.x()), cy = float(onPage.y()), cw = float(onPage.width()), ch = float(onPage.height());
    if (itemType == u"KpItemsTemplates" || itemType == u"KpSlideTemplates") {
        kp::ComPtr<IKpTemplatesOperation> templates;
        if (FAILED(slides->get_TemplatesOperation(templates.put())) || !templates) {
            qCInfo(frameWindowLog).noquote() << "no template operation places" << itemType << path;
            return 0;
        }
        // A slide template uses no position: the flag set by the template library decides whether
        // it goes to the current slide alone. Both template kinds return here, without the
        // selecting and repainting that follow for single items.
        if (itemType == u"KpSlideTemplates")
            return SUCCEEDED(templates->ApplySlideTemplate(path, slideTemplateCurrentOnly ? VARIANT_TRUE : VARIANT_FALSE,
                                                            ApplyTemplateVertical)) ? 1 : 0;
        kp::ComPtr<IKpPrimitiveItem> dropped;
        // A call that succeeds but hands back no item still counts as not placed.
        return SUCCEEDED(templates->ApplyItemsTemplate(path, cx, cy, cw, ch, -1, dropped.put())) && dropped ? 1 : 0;
    }
    kp::ComPtr<IKpPrimitiveItem> item;
    if (itemType == u"KpImagePic") items->AddImageAccordName(path, cx, cy, cw, ch, -1, item.put());
    else if (itemType == u"KpMediaFlash") items->AddFlash(path, cx, cy, cw, ch, -1, item.put());
    else if (itemType == u"KpMediaVideo") items->AddVideo(path, cx, cy, cw, ch, -1, item.put());
    else if (itemType == u"KpMediaAudio") items->AddAudio(path, cx, cy, cw, ch, -1, 1, item.put());
    else {
        qCInfo(frameWindowLog).noquote() << "no item kind" << itemType << "for" << path;
        return 0;
    }
    // The results of the add calls are not looked at; a missing item is the sign that nothing was
    // added.
    if (!item) return 0;
    // A picture or media tool still in the pens goes back to the select tool.
    selectPlacedItem(p, item.get(), [](ULONG module) { return module == kp::modules::kModulePicture || module == kp::modules::kModuleMedia; });
    canvas->update();
    return 1;
}

// Makes a newly placed item the selection. The caller's predicate receives the current pen's
// module and decides whether the select tool replaces it; if the module cannot be read, the tool
// stays and the item is still selected.
void CKpFrameWnd::selectPlacedItem(IKpPresentation* p, IKpPrimitiveItem* item, const std::function<bool(ULONG)>& toSelectTool) {
    kp::ComPtr<IKpModules> modules;
    if (!p || FAILED(p->get_Modules(modules.put())) || !modules) return;
    ULONG module = 0, branch = 0;
    if (SUCCEEDED(modules->GetPenModuleID(-1, &module, &branch)) && toSelectTool(module)) {
        modules->ProcessSwitchModule(kp::modules::kModuleSelection, 0, KpVariant(QString()), -1);
        RefreshPenState();
    }
    kp::ComPtr<IKpSelection> selection;
    // Clearing first leaves the new item as the sole selection; E_FAIL from the clearing skips the
    // add.
    if (SUCCEEDED(modules->get_Selection(-1, selection.put())) && selection && selection->ClearItems() != E_FAIL)
        selection->AddPrimitiveItem(VARIANT_TRUE, item, 1);
}

// Checks the canvas and the active slide as PlaceActionButton does, but not the document services
// or the slide's items, so placing can still fail after a true here.
bool CKpFrameWnd::CanPlaceActionButton() {
    kp::ComPtr<IKpSlides> slides = slidesOf(currentPresentation());
    kp::ComPtr<IKpSlide> slide;
    return currentCanvasWidget() && slides && SUCCEEDED(slides->get_ActiveSlide(slide.put())) && slide;
}

bool CKpFrameWnd::PlaceActionButton() {
    IKpPresentation* p = currentPresentation();
    QWidget* canvas = currentCanvasWidget();
    kp::ComPtr<IKpSlides> slides = slidesOf(p);
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    kp::ComPtr<IKpPrimitiveItem> button;
    kp::ComPtr<IKpDocumentServices> document = kp::query<IKpDocumentServices>(p);
    if (!canvas || !slides || !document || FAILED(slides->get_ActiveSlide(slide.put())) || !slide ||
        FAILED(slide->get_PrimitiveItems(items.put())) || !items ||
        FAILED(document->CreateItemByName(QStringLiteral("KpActionButton"), button.put())) || !button) {
        qCInfo(frameWindowLog) << "no action button without a page on the canvas";
        return false;
    }
    // A square of the lesson's action-button size in the middle of the page
    // the canvas shows; the addition is one undo step.
    constexpr int kSize = 30;
    const QRect screen(canvas->mapToGlobal(canvas->rect().center()) - QPoint(kSize / 2, kSize / 2), QSize(kSize, kSize));
    // Only the centre of the mapped square is used, so the zoom does not change the button's size:
    // a centre of (100, 80) on the page puts it at (85, 65), 30 by 30 page units.
    const QRectF onPage = canvasPageRect(canvas, screen);
    button->Initialization(float(onPage.center().x() - kSize / 2.0), float(onPage.center().y() - kSize / 2.0), float(kSize),
                           float(kSize));
    if (FAILED(items->AddPrimitiveItem(-1, button.get(), 1))) {
        qCWarning(frameWindowLog) << "the action button could not be put on the page";
        return false;
    }
    // Selected with the select tool: the action panel gives it its actions.
    selectPlacedItem(p, button.get(), [](ULONG module) { return module != 6; });
    canvas->update();
    return true;
}

} // namespace kp::frame
