/*
 * Applies a template in one of two modes, chosen by m_itemsTemplate: it adds the template's items
 * to one slide, or gives the background read from a template archive to the active slide or to all
 * visible ones. SetParameters must run first, as it records the slide for the items or each
 * target's former colour, file and grid type. In items mode undo and redo hide and show the items
 * added by dropItems. In background mode undo writes the recorded values back, and redo uses the
 * values loadTemplate left in the members.
 */
#include "canvas/commands/KpCommandTemplateDataUpdate.h"

#include "canvas/commands/KpCommandItemsShow.h"
#include "canvas/storage/KpDocumentContainer.h"
#include "canvas/storage/KpHelperArchiveFiles.h"
#include "helpers/KpHelperString.h"
#include "helpers/KpHelperSystem.h"

#include <QDir>
#include <QTransform>

using kp::ComPtr;
using namespace kp::commands;

namespace {
// Whether a file name stored in a template leaves the template's folder.
bool leavesFolder(const QString& name) {
    // Both kinds of slash count as separators, so ..\a.png is split like ../a.png. A leading
    // slash, a colon as second character (C:\a.png) and a part equal to ".." count as leaving;
    // a..b.png does not, since parts are compared whole.
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n.startsWith(QLatin1Char('/')) || (n.size() > 1 && n[1] == QLatin1Char(':')) ||
           n.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}
} // namespace

HRESULT CKpCommandTemplateDataUpdate::SetParameters(int32_t screenHeight, IKpPrimitiveItemRange* templateItems,
                                                    const KpTemplateParameters& parameters) {
    m_screenWidth = parameters.screenWidth;
    m_screenHeight = screenHeight;
    m_onlyCurrentSlide = parameters.onlyCurrentSlide;
    m_itemsTemplate = parameters.itemsTemplate;
    m_templateFile = parameters.templateFile;
    m_backColor = KpHelperString::ParseColor(parameters.colorText);
    m_backFile = parameters.backFile;
    m_templateItems = ComPtr<IKpPrimitiveItemRange>(templateItems);
    // Stays empty without an active slide, which dropItems takes as nothing to do.
    m_ids.clear();
    ComPtr<IKpSlide> active = activeSlideOf(m_services);
    if (!active) return S_OK;  // nothing to snapshot, nothing to apply
    if (m_itemsTemplate) {
        // The slide's id comes first; dropItems adds the item ids behind it, and undo and redo
        // find the slide through index 0.
        m_ids = {netIdOf(active.get())};
        return S_OK;
    }
    for (const ComPtr<IKpSlide>& slide : targetSlides()) {
        const uint64_t id = netIdOf(slide.get());
        uint32_t color = 0;
        QString file;
        m_services->GetSlideLook(slide.get(), &color, &file, nullptr);
        BackgroundTextureLineType grid = BackgroundTextureLineType(0);
        slide->get_SlideBackgroundTextureLine(&grid);
        // The snapshot is keyed by NetID, so undo does not depend on the slides' order or on which
        // slide is active by then.
        m_oldColors[id] = color;
        m_oldFiles[id] = file;
        m_oldGridTypes[id] = int32_t(grid);
        m_ids << id;
    }
    return S_OK;
}

// Values: 0 screen height, 1 screen width, 2 template file, 3 items mode, 4 colour text, 5
// background file, 6 current slide only; object 0 is the range of template items. Modes 3 and 6
// count as true when their value is missing.
HRESULT CKpCommandTemplateDataUpdate::SetArguments(KpCommandArguments& arguments) {
    KpTemplateParameters p;
    p.screenWidth = arguments.value(1, 0).toInt();
    p.templateFile = arguments.value(2).toString();
    p.itemsTemplate = arguments.value(3, true).toBool();
    p.colorText = arguments.value(4).toString();
    p.backFile = arguments.value(5).toString();
    p.onlyCurrentSlide = arguments.value(6, true).toBool();
    return SetParameters(arguments.value(0, 0).toInt(), arguments.object<IKpPrimitiveItemRange>(0).get(), p);
}

// Lists the active slide first, then the other visible slides in order unless only the current one
// is wanted. Without an active slide the list is empty, even when all slides are meant.
std::vector<ComPtr<IKpSlide>> CKpCommandTemplateDataUpdate::targetSlides() const {
    std::vector<ComPtr<IKpSlide>> slides;
    ComPtr<IKpSlide> active = activeSlideOf(m_services);
    if (!active) return slides;
    slides.push_back(active);
    if (m_onlyCurrentSlide) return slides;
    for (int i = 0, n = visibleCount(m_services); i < n; ++i)
        if (ComPtr<IKpSlide> slide = visibleSlide(m_services, i); slide && slide.get() != active.get())
            slides.push_back(slide);
    return slides;
}

void CKpCommandTemplateDataUpdate::apply() {
    if (!m_services) return;
    if (m_itemsTemplate) {
        dropItems();
        notifySlideThumbnail(m_services);
        return;
    }
    if (!activeSlideOf(m_services)) return;
    // Has to precede putBackground: it replaces the colour, file and grid type that SetParameters
    // stored with those of the template.
    loadTemplate();  // a template that cannot be read leaves the values as set
    for (const ComPtr<IKpSlide>& slide : targetSlides()) putBackground(slide.get(), m_backColor, m_backFile, m_gridType);
    slideThumbnailsChanged();
    m_services->InvalidateCanvas(VARIANT_FALSE);
}

void CKpCommandTemplateDataUpdate::slideThumbnailsChanged() {
    if (m_onlyCurrentSlide) notifySlideThumbnail(m_services);
    else refreshThumbnails(m_services);
}

void CKpCommandTemplateDataUpdate::dropItems() {
    if (!m_templateItems || m_ids.isEmpty()) return;
    ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, m_ids[0]);
    if (!slide) return;
    // Cuts the list back to the slide, so that another run does not keep the item ids of the one
    // before. For slide 7 and new items 20 and 21, both lists end as 7, 20, 21.
    m_ids = {m_ids[0]};
    m_wholeNetIds = m_ids;
    LONG canvas = 0;
    m_presentation->get_CanvasWnd(&canvas);
    ComPtr<IKpCreatingPainter> painter;
    m_presentation->GetDefaultCreatingPainter(painter.put());
    for (const ComPtr<IKpPrimitiveItem>& item : rangeItems(m_templateItems.get())) {
        // The items come from the template, so they get this presentation's canvas and painter
        // before they join the slide.
        item->put_CanvasWnd(canvas);
        if (painter) item->put_DefaultCreatingPainter(painter.get());
        const uint64_t netId = stampNewItem(m_services, item.get());
        m_ids << netId;
        m_wholeNetIds << netId;
        addNewItem(m_services, slide.get(), item.get(), true);
    }
}

// Unpacks the archive, checks its XML and takes the background values from it. Every refusal comes
// before the first member is written, so a false result leaves the values from SetParameters
// untouched.
bool CKpCommandTemplateDataUpdate::loadTemplate() {
    QString dataFolder;
    m_services->GetDataFolder(&dataFolder);
    if (dataFolder.isEmpty() || m_templateFile.isEmpty()) {
        qCWarning(lcKpCommands) << "slide template not read: no data folder or no template file";
        return false;
    }
    // The time in the name gives each run a folder of its own; files of an earlier template would
    // disturb the search for the XML file below.
    QDir folder(QDir(dataFolder).filePath(QStringLiteral("Temp/%1.Directory").arg(KpHelperSystem::GetTimeNanoseconds())));
    if (!QDir().mkpath(folder.path())) {
        qCWarning(lcKpCommands) << "slide template not read: cannot make" << folder.path();
        return false;
    }
    // Used for each failure after the folder exists, so that no half-read template stays on disk.
    // On success the folder is kept, because m_backFile may name a picture in it.
    auto refuse = [&](const QString& why) {
        qCWarning(lcKpCommands) << "slide template" << m_templateFile << "refused:" << why;
        folder.removeRecursively();
        return false;
    };
    KpHelperArchiveFiles archive;
    if (!archive.ExtractAll(m_templateFile, folder.path())) return refuse(archive.lastError());
    // Sorted by name, so that an archive with several XML files gives the same one each time:
    // a.xml before b.xml.
    const QStringList xmlFiles = folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    if (xmlFiles.isEmpty()) return refuse(QStringLiteral("it holds no XML file"));
    kp::xml::Result result;
    kp::xml::Document document = kp::xml::Document::fromFile(folder.filePath(xmlFiles.first()), &result);
    if (!result) return refuse(result.message);
    kp::xml::Element root = document.documentElement();
    // The DataManager element may be the root itself or a child of it.
    kp::xml::Element manager = root.tagName() == QLatin1String("DataManager") ? root : root.firstChildElement("DataManager");
    kp::xml::Element first = manager.firstChildElement("Slides").firstChildElement("Slide");
    if (first.isNull()) return refuse(QStringLiteral("no \"Slide\" element"));
    // The attribute may hold several names, as in a.png|b.png, and one that leaves the folder
    // refuses the whole template. The check needs the names as stored, so it runs before the paths
    // are resolved against the folder.
    for (kp::xml::Element s = first; !s.isNull(); s = s.nextSiblingElement())
        for (const QString& name : s.attributeOr("MultiMediaFile", QString()).split(QLatin1Char('|')))
            if (leavesFolder(name)) return refuse(QStringLiteral("the file name %1 leaves the template").arg(name));
    kp::storage::ResolveAttachmentPaths(root, folder.path());
    // Not null here, since apply returns before loading when no slide is active.
    ComPtr<IKpSlide> active = activeSlideOf(m_services);
    using namespace KpHelperXml;
    // Each element overwrites the members, so with several slides the values of the last one
    // remain.
    for (kp::xml::Element s = first; !s.isNull(); s = s.nextSiblingElement()) {
        // A slide template of a transparent slide says -1: no colour of its own.
        if (s.attributeOr("BackColor", QString()).trimmed() == QLatin1String("-1")) m_backColor = 0xFFFFFFFFu;
        else GetAttrColor(s, "BackColor", m_backColor, 0xFFFFFFFFu);
        // Splitting an empty string still yields one empty part, so first() is valid and a missing
        // attribute means no picture.
        m_backFile = s.attributeOr("MultiMediaFile", QString()).split(QLatin1Char('|')).first();
        GetAttrInt(s, "TextureLineType", m_gridType, 0);
        if (const std::optional<QString> lines = s.attribute("TextureLine"))
            m_services->SetSlideTextureLines(active.get(), *lines);
        GetAttrInt(s, "CXscreen", m_screenWidth, 0);
        GetAttrInt(s, "CYscreen", m_screenHeight, 0);
    }
    return true;
}

void CKpCommandTemplateDataUpdate::putBackground(IKpSlide* slide, uint32_t color, const QString& file,
                                                 int32_t gridType) {
    if (!slide) return;
    // The identity matrix keeps the new picture from taking over the placement of the former one.
    m_services->SetSlideMatrix(slide, QTransform());
    m_services->SetSlideBackFile(slide, file);
    m_services->SetSlideColor(slide, color);
    slide->put_SlideBackgroundTextureLine(BackgroundTextureLineType(gridType));
}

void CKpCommandTemplateDataUpdate::DoUndo() {
    if (!m_services) return;
    if (m_itemsTemplate) {
        // Empty if dropItems added nothing for want of a slide or a range; index 0 must not be
        // read then.
        if (!m_wholeNetIds.isEmpty())
            hideItems(m_services, findSlide(m_services, slideListVisible, m_wholeNetIds[0]).get(), m_wholeNetIds, 1);
        notifySlideThumbnail(m_services);
        return;
    }
    if (m_oldColors.size() != m_oldFiles.size()) return;
    // The three maps are walked separately, and a slide that is no longer shown is skipped in
    // each.
    for (const auto& [id, file] : m_oldFiles)
        if (ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, id)) m_services->SetSlideBackFile(slide.get(), file);
    for (const auto& [id, color] : m_oldColors)
        if (ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, id)) m_services->SetSlideColor(slide.get(), color);
    for (const auto& [id, grid] : m_oldGridTypes)
        if (ComPtr<IKpSlide> slide = findSlide(m_services, slideListVisible, id))
            slide->put_SlideBackgroundTextureLine(BackgroundTextureLineType(grid));
    slideThumbnailsChanged();
    m_services->InvalidateCanvas(VARIANT_FALSE);
}

void CKpCommandTemplateDataUpdate::DoRedo() {
    if (!m_services) return;
    if (m_itemsTemplate) {
        // The items are still on the slide, only hidden, so redo shows them again and their NetIDs
        // stay the same.
        if (!m_wholeNetIds.isEmpty())
            showItems(m_services, findSlide(m_services, slideListVisible, m_wholeNetIds[0]).get(), m_wholeNetIds, 1);
        notifySlideThumbnail(m_services);
        return;
    }
    // The archive is not read again: the members still hold what apply used.
    for (const ComPtr<IKpSlide>& slide : targetSlides()) putBackground(slide.get(), m_backColor, m_backFile, m_gridType);
    slideThumbnailsChanged();
    m_services->InvalidateCanvas(VARIANT_FALSE);
}

HRESULT CKpCommandTemplateDataUpdate::ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                                   SaveFileOption option) {
    const HRESULT hr = IKpCommandImpl::ToXmlElement(document, element, option);
    if (FAILED(hr)) return hr;
    // Of this class's own members only the two mode flags are written here, not the snapshot for
    // undo.
    KpHelperXml::SetAttrBool(element, "OnlyCurrentSlide", m_onlyCurrentSlide);
    KpHelperXml::SetAttrBool(element, "ItemsTemplate", m_itemsTemplate);
    return S_OK;
}

HRESULT CKpCommandTemplateDataUpdate::FromXmlElement(const kp::xml::Document& document,
                                                     const kp::xml::Element& element, LoadFileOption option) {
    const HRESULT hr = IKpCommandImpl::FromXmlElement(document, element, option);
    if (FAILED(hr)) return hr;
    KpHelperXml::GetAttrBool(element, "OnlyCurrentSlide", m_onlyCurrentSlide);
    KpHelperXml::GetAttrBool(element, "ItemsTemplate", m_itemsTemplate);
    return S_OK;
}

// Serves all three playback entry points, which differ only in direction. Only items mode has
// something to play; in background mode the list is left as it is and the call still succeeds,
// while a null list fails in both modes.
HRESULT CKpCommandTemplateDataUpdate::play(LONG* list, bool backward) {
    if (!list) return E_FAIL;
    if (m_itemsTemplate) playHideShow(m_services, slideListVisible, m_ids, m_wholeNetIds, list, m_executeType, backward);
    return S_OK;
}

HRESULT CKpCommandTemplateDataUpdate::LocalPlayBack(LONG* list, IKpCommandsPlayer*) { return play(list, false); }
HRESULT CKpCommandTemplateDataUpdate::PlayBackUndo(LONG* list) { return play(list, true); }
HRESULT CKpCommandTemplateDataUpdate::PlayBackRedo(LONG* list) { return play(list, false); }
