/*
 * Holds the state of one page and moves it between memory, XML text, the clipboard and the command
 * buffer. Set-up runs in steps: the constructor fixes the screen size, finalConstruct makes the
 * item and effect lists, and AttachPresentation passes the presentation on to both once it is set.
 * Colour and background-file changes through the interface are submitted as named commands, while
 * SetSlideColor and SetBackgroundFile change the fields directly and raise m_needUpdate for the
 * next paint. WriteXml and ReadXml mirror each other, and Copy builds its clipboard data from the
 * same XML.
 */
#include "canvas/document/KpSlide.h"
#include "helpers/KpHelperPath.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlides.h"
#include "canvas/document/KpTagTable.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpThreadFreeStorage.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/paint/KpSlideSetup.h"
#include "helpers/KpHelperString.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"
#include "platform/com/KpCheck.h"
#include "platform/win/KpScreenInfo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QScreen>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSlide, "kp.canvas.slide")

namespace {
// Shared by all slides. A default QSize is -1 x -1, which isValid() rejects, so ScreenSize works
// out a size itself until SetScreenSize has run. Zero counts as valid.
QSize g_screenSize;
// escapeTag replaces both characters of the separator inside names and values, so it can only
// occur between them.
constexpr auto kTagSep = "|$|";

// Swaps red and blue and drops the alpha: 0xFF112233 becomes 0x00332211.
uint32_t argbToColorRef(uint32_t argb) {
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}
// A colour reference (red in the low byte) with the given alpha as ARGB.
uint32_t colorRefToArgb(uint32_t colorRef, uint8_t alpha) {
    // The reverse of argbToColorRef with the alpha put on top: 0x00332211 with alpha 0x80 gives
    // 0x80112233.
    return (uint32_t(alpha) << 24) | ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF);
}
QString escapeTag(QString s) {
    // The percent sign has to go first. Done last, it would escape the codes just written, turning
    // "|" into "%257C" instead of "%7C".
    s.replace(QLatin1Char('%'), QLatin1String("%25"));
    s.replace(QLatin1Char('|'), QLatin1String("%7C"));
    s.replace(QLatin1Char('$'), QLatin1String("%24"));
    return s;
}
// Decodes in one pass from left to right, so a decoded character is not looked at again: "%257C"
// gives "%7C" and not "|". Three replace calls in the wrong order would decode it twice.
QString unescapeTag(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A code needs two characters after the percent sign. For "%7C" at i = 0 the test is 2 <
        // 3, which holds; a percent sign nearer the end is plain text.
        if (s[i] == QLatin1Char('%') && i + 2 < s.size()) {
            const QStringView code = QStringView(s).mid(i + 1, 2);
            if (code.compare(QLatin1String("7C"), Qt::CaseInsensitive) == 0) { out += QLatin1Char('|'); i += 2; continue; }
            if (code.compare(QLatin1String("24")) == 0) { out += QLatin1Char('$'); i += 2; continue; }
            if (code.compare(QLatin1String("25")) == 0) { out += QLatin1Char('%'); i += 2; continue; }
        }
        // Unknown codes and lone percent signs are copied as they are, so "100%" reads back
        // unchanged.
        out += s[i];
    }
    return out;
}
} // namespace

// Slides that already exist keep the size they copied in their constructor; only later calls of
// ScreenSize see the new one.
void CKpSlide::SetScreenSize(int width, int height) { g_screenSize = QSize(width, height); }

// Tries the size set by the program, then the platform's primary screen, then Qt's, and last a
// fixed size, so the constructor can count on a usable answer before any window exists.
QSize CKpSlide::ScreenSize() {
    if (g_screenSize.isValid()) return g_screenSize;
    const QRect primary = kp::win::currentScreenInfo().primaryScreen();
    if (!primary.isEmpty()) return primary.size();
    // The cast gives null when there is no application object or only a console one. Qt's screens
    // may be asked for only with a GUI application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = QGuiApplication::primaryScreen()) return s->size();
    return QSize(1024, 768);
}

// The line set is made here and not on demand, because WriteXml and ReadXml use m_lineSet without
// a null test.
CKpSlide::CKpSlide() {
    const QSize s = ScreenSize();
    m_screenWidth = s.width();
    m_screenHeight = s.height();
    m_lineSet = std::make_unique<KpSlideBackTextureLine>(float(s.width()), float(s.height()));
}

// finalRelease sets to null what it gives up, so a run before this one leaves nothing to release
// twice.
CKpSlide::~CKpSlide() { finalRelease(); }

// The cache is made at first use. SetBackgroundFile and ResetForPageSize test m_cache instead of
// calling this, so a slide that was never painted does not build a cache just to drop a picture
// from it.
KpSlideCache& CKpSlide::cache() {
    if (!m_cache) m_cache = std::make_unique<KpSlideCache>(*this);
    return *m_cache;
}

// Does the part of the construction that can fail. The item list is kept as a raw pointer with the
// one reference that finalRelease gives back. The effect list starts with a null presentation in
// its owner pair; AttachPresentation fills that in.
HRESULT CKpSlide::finalConstruct() {
    CKpPrimitiveItems* items = nullptr;
    HRESULT hr = CKpPrimitiveItems::createObject(&items);
    if (FAILED(hr)) return hr;
    m_items = items;
    m_effects = CKpItemEffectInfos::Make({static_cast<IKpSlide*>(this), nullptr});
    return m_effects ? S_OK : E_OUTOFMEMORY;
}

void CKpSlide::finalRelease() {
    if (m_items) {
        CKpPrimitiveItems* items = m_items;
        // Cleared before Clearup runs, so whoever asks the slide for its items during the teardown
        // gets E_FAIL from get_PrimitiveItems and not a half-emptied list.
        m_items = nullptr;
        items->Clearup(VARIANT_TRUE);
        static_cast<IKpPrimitiveItems*>(items)->Release();
    }
    if (m_effects) {
        // Others may still hold the list through get_ItemEffectInfos. It is stopped and loses its
        // owner here, so that it does not point back to a slide that is gone.
        m_effects->CutShortPlay();
        m_effects->SetOwner({});
    }
    m_effects = nullptr;
}

// The version handed to the item list on writing and reading. A slide without a presentation or
// slide list uses 4.
int CKpSlide::documentVersion() const {
    return (m_presentation && m_presentation->slides()) ? m_presentation->slides()->documentVersion() : 4;
}

// IDispatch is here so that the slide can be passed as an object, as SlideClearUp does in its
// event. There is no type information, and calls by name or number are refused.
HRESULT CKpSlide::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}
HRESULT CKpSlide::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
HRESULT CKpSlide::GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }
HRESULT CKpSlide::Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}

// QueryInterface adds a reference that the caller must release. On failure the caller's pointer is
// null.
HRESULT CKpSlide::get_PrimitiveItems(IKpPrimitiveItems** items) {
    if (!items) return E_POINTER;
    *items = nullptr;
    if (!m_items) return E_FAIL;
    return m_items->QueryInterface(kp::iidOf<IKpPrimitiveItems>(), reinterpret_cast<void**>(items));
}
HRESULT CKpSlide::get_NeedUpdateRect(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = m_needUpdate;
    return S_OK;
}
HRESULT CKpSlide::put_NeedUpdateRect(VARIANT_BOOL value) {
    m_needUpdate = value;
    return S_OK;
}
HRESULT CKpSlide::get_SlideID(ULONG* id) {
    if (!id) return E_POINTER;
    *id = m_slideId;
    return S_OK;
}
// The alpha is lost on the way out. Reading the colour and putting it back through put_SlideColor
// makes the page opaque, since that passes 255.
HRESULT CKpSlide::get_SlideColor(uint32_t* color) {
    if (!color) return E_POINTER;
    *color = argbToColorRef(m_color);
    return S_OK;
}
HRESULT CKpSlide::put_SlideColor(uint32_t color) { return SetColorByCommand(color, 255); }
HRESULT CKpSlide::get_SlideBackFile(QString* file) {
    if (!file) return E_POINTER;
    *file = m_backgroundFile;
    return S_OK;
}
// The pens let go of their selections before the command is submitted. ChangeBackFile submits the
// same command without this step.
HRESULT CKpSlide::put_SlideBackFile(const QString& file) {
    if (m_presentation) {
        m_presentation->ClearAllPenSelections();
        m_presentation->ResetPenModules();
    }
    return ChangeBackFileByCommand(file);
}
HRESULT CKpSlide::get_SlideBackgroundTextureLine(BackgroundTextureLineType* type) {
    if (!type) return E_POINTER;
    // m_lineType is a plain integer that ReadXml takes from the file, so it may lie outside the
    // enumeration. In that case the caller's variable keeps its value, though the answer is still
    // S_OK.
    if (m_lineType >= 0 && m_lineType <= 10) *type = BackgroundTextureLineType(m_lineType);
    return S_OK;
}
// Sets the field at once and submits no command, unlike the colour and the background file.
HRESULT CKpSlide::put_SlideBackgroundTextureLine(BackgroundTextureLineType type) {
    m_lineType = type;
    m_needUpdate = VARIANT_TRUE;
    return S_OK;
}
HRESULT CKpSlide::get_NetID(uint64_t* netId) {
    if (!netId) return E_POINTER;
    *netId = m_netId;
    return S_OK;
}
HRESULT CKpSlide::get_BackFileDisplayType(ImageDisplayType* type) {
    if (!type) return E_POINTER;
    *type = m_displayType;
    return S_OK;
}
HRESULT CKpSlide::put_BackFileDisplayType(ImageDisplayType type) {
    // The two bounds are the first and last accepted values, so this test depends on the order of
    // the enumerators.
    if (type < DisplayCenter || type > DisplayBySlideRange) return E_INVALIDARG;
    m_displayType = type;
    // The picture is placed again by the new rule at the next paint.
    cache().DropBackgroundPicture();
    m_needUpdate = VARIANT_TRUE;
    return S_OK;
}
HRESULT CKpSlide::get_SlideType(QString* type) {
    if (!type) return E_POINTER;
    *type = m_type;
    return S_OK;
}
// Hands out the live list with a reference for the caller; changes made to it change the slide.
// ClonedEffectInfos gives an independent list.
HRESULT CKpSlide::get_ItemEffectInfos(IKpItemEffectInfos** effects) {
    if (!effects) return E_POINTER;
    *effects = nullptr;
    if (!m_effects) return E_FAIL;
    *effects = m_effects.get();
    (*effects)->AddRef();
    return S_OK;
}
HRESULT CKpSlide::get_SlideParameter(const QString& name, KpVariant* value) {
    kp::paint::SlideParameter(*this, name, value);
    return S_OK;
}
namespace {
// The clipboard of the application, or null when there is none to open.
QClipboard* openClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}
} // namespace

HRESULT CKpSlide::Copy() {
    QClipboard* clipboard = openClipboard();
    if (!clipboard) return S_OK;
    // UTF-16 text with its terminating zero under the slide format, which
    // the slide list's paste reads.
    const QString xml = GetXml(kp::slide_xml::WriteBase | kp::slide_xml::WriteNetID);
    // The size counts the terminating zero, which utf16() guarantees: 10 characters make 11 units,
    // or 22 bytes.
    QByteArray bytes(reinterpret_cast<const char*>(xml.utf16()), (xml.size() + 1) * qsizetype(sizeof(char16_t)));
    // Not deleted here, because the clipboard takes ownership in setMimeData.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("KpSlide"), bytes);
    clipboard->clear();
    clipboard->setMimeData(data);
    return S_OK;
}
HRESULT CKpSlide::Cut() {
    // Copy answers S_OK even when there is no clipboard, so its result cannot tell whether a copy
    // exists. Without this test the slide would be deleted with nothing to paste.
    if (!openClipboard()) return S_OK;
    Copy();
    return Delete();
}
HRESULT CKpSlide::Delete() {
    // A page over a slide show is not deleted, and the caller is not told of an error.
    if (m_pptPage) return S_OK;
    if (!m_presentation) return E_FAIL;
    // The slide leaves the visible list through "Slides_Delete" (it stays in
    // the pool for undo).
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(m_presentation),
                                                        QStringLiteral("Slides_Delete"), {.netIds = {m_netId}});
    return FAILED(hr) ? E_FAIL : S_OK;
}
// Translate, Scale, TranslateAndScale and SlideAllItemsVisible: canvas/paint/KpSlideMove.cpp;
// the pictures (ContentImage, SpecifiedImage, GetBackgroundImage, PrintSlide,
// DrawPrintViewThumbnail): canvas/paint/KpSlidePictures.cpp.
HRESULT CKpSlide::ChangeBackFile(const QString& path) { return ChangeBackFileByCommand(path); }
// Every item of the page goes in one deletion (one undo brings them back);
// the pens let go of what they held first.
HRESULT CKpSlide::SlideClearUp() {
    // S_FALSE means that nothing was deleted; the same answer is given when no command range can
    // be had.
    if (!m_presentation || !m_items) return S_FALSE;
    m_presentation->ClearAllPenSelections();
    m_presentation->ResetPenModules();
    kp::ComPtr<IKpPrimitiveItemRange> range;
    if (FAILED(m_presentation->GetCommandItemRange(range.put())) || !range) return S_FALSE;
    ULONG count = 0;
    m_items->get_Count(&count);
    // Items are only gathered in this loop and deleted together after it, so the count and the
    // indexes stay valid throughout. An item that cannot be fetched is left out.
    for (ULONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        if (SUCCEEDED(m_items->Item(KpVariant(int32_t(i)), item.put())) && item)
            range->AddPrimitiveItem(VARIANT_TRUE, item.get());
    }
    // An empty page submits no deletion, but the event below is still fired.
    if (count) range->Delete();
    m_presentation->Fire(kp::presentation_events::ActivateSlide,
                         {KpVariant(int32_t(-1)), KpVariant(static_cast<IDispatch*>(static_cast<IKpSlide*>(this)))});
    return S_OK;
}
// The annotation flag outweighs the page flag: with both set the answer is false.
HRESULT CKpSlide::SlideTypeIsPPT(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = (m_pptPage && !m_annotation) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
HRESULT CKpSlide::ClonedEffectInfos(IKpItemEffectInfos** effects) {
    if (!effects) return E_POINTER;
    *effects = nullptr;
    // The copy's reference passes to the caller through detach.
    kp::ComPtr<CKpItemEffectInfos> copy = m_effects ? m_effects->Clone() : nullptr;
    if (!copy) return E_FAIL;
    *effects = copy.detach();
    return S_OK;
}
// Plays a copy of the effect list, so that the list may change while it
// plays; the slide does not start a second play while one runs.
HRESULT CKpSlide::EffectsPlayer(const KpVariant& netIds, const KpVariant& executeTypes) {
    // S_FALSE covers both a missing list and a play that is still running.
    if (!m_effects || m_playingEffects) return S_FALSE;
    QList<uint64_t> ids;
    // The ids may arrive as unsigned or signed 64-bit values. The cast keeps the bits, so both
    // forms name the same item.
    for (const KpVariant& v : netIds.arrayElements()) ids << (v.vt() == VT_UI8 ? v.ui8() : uint64_t(v.i8()));
    QList<int32_t> types;
    for (const KpVariant& v : executeTypes.arrayElements()) types << (v.vt() == VT_INT ? v.intVal() : v.i4());
    kp::ComPtr<CKpItemEffectInfos> copy = m_effects->Clone();
    if (!copy) return E_FAIL;
    // The slide stays while its play runs, even when the lesson closes meanwhile.
    kp::ComPtr<IKpSlide> self(static_cast<IKpSlide*>(this));
    // A call that comes in while ExecutiveEffects has not yet returned is turned away by the test
    // at the top.
    m_playingEffects = true;
    const HRESULT hr = copy->ExecutiveEffects(&ids, &types);
    // This writes to a member after the play, so self has to live until here.
    m_playingEffects = false;
    return hr;
}
HRESULT CKpSlide::GetFlashEffectInterface(IUnknown** flash) {
    if (flash) *flash = nullptr;
    return S_OK;
}
// The transparency value is used as the alpha, so 0 is fully clear and 255 opaque. Clamping comes
// before the cast: 300 becomes 255, where the bare cast would give 44.
HRESULT CKpSlide::PutTransparentColor(uint32_t color, LONG transparency) {
    return SetColorByCommand(color, uint8_t(std::clamp<LONG>(transparency, 0, 255)));
}

// Does not store the colour itself; it travels to the command as text next to the slide. Red,
// 0x0000FF as a colour reference, with alpha 255 is formatted from 0xFFFF0000.
HRESULT CKpSlide::SetColorByCommand(uint32_t oleColor, uint8_t alpha) {
    if (!m_presentation) return E_FAIL;
    m_presentation->ClearAllPenSelections();
    m_presentation->ResetPenModules();
    // System colours (high byte set) have no translation here: their low
    // three bytes are taken as the colour.
    const QString color = KpHelperString::FormatColor(colorRefToArgb(oleColor & 0xFFFFFFu, alpha));
    // Any failure of the command reaches the caller as a plain E_FAIL.
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(
        static_cast<IKpPresentation*>(m_presentation), QStringLiteral("Slides_Change_Color"),
        {.objects = {static_cast<IKpSlide*>(this)}, .values = {color}});
    return FAILED(hr) ? E_FAIL : S_OK;
}

// m_backgroundFile is not touched here; the slide and the path go to the command as they are. A
// slide without a presentation cannot be changed this way.
HRESULT CKpSlide::ChangeBackFileByCommand(const QString& path) {
    if (!m_presentation) return E_FAIL;
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(
        static_cast<IKpPresentation*>(m_presentation), QStringLiteral("Slide_Change_BackFile"),
        {.objects = {static_cast<IKpSlide*>(this)}, .values = {path}});
    return FAILED(hr) ? E_FAIL : S_OK;
}

// The tag methods work straight on m_tags, without a command and without asking for a repaint.
// WriteXml stores the table as "SlideTagsInfo".
HRESULT CKpSlide::GetTagCount(LONG* count) { return kp::doc::tagCount(m_tags, count); }
HRESULT CKpSlide::GetTag(const QString& key, QString* value) { return kp::doc::tagGet(m_tags, key, value); }
HRESULT CKpSlide::SetTag(const QString& key, const QString& value) { return kp::doc::tagSet(m_tags, key, value); }
HRESULT CKpSlide::RemoveTag(const QString& key) { return kp::doc::tagRemove(m_tags, key); }

// SetPresentation only stores the pointer, so it must be called first; this then passes the
// pointer to the item list and the effects and lays out the page.
void CKpSlide::AttachPresentation() {
    if (m_items) m_items->SetPresentation(m_presentation);
    if (m_effects) m_effects->SetOwner({static_cast<IKpSlide*>(this), static_cast<IKpPresentation*>(m_presentation)});
    layOutPage();
}

void CKpSlide::layOutPage() {
    // Every page stands in the canvas window at the slide list's page size,
    // so the page's area ("EditMode-SlideSize") is known from the start.
    if (m_presentation) kp::paint::LayoutSlideRect(*this);
}

// The type decides the rest. See-through pages get a fixed colour, "Screen" pages get a captured
// or stretched picture, and other types keep the colour and file as given.
void CKpSlide::InitializeSlide(ULONG id, const QString& type, uint32_t argb, const QString& backgroundFile,
                               bool capture) {
    m_slideId = id;
    m_type = type;
    if (type == QLatin1String("Transparent_PPT")) {
        m_pptPage = true;
    } else if (type == QLatin1String("OfficePluginAnnotation")) {
        // Stored as an ordinary "Transparent" page, so seeThrough() holds for it; only the flag
        // tells it apart and keeps the desktop from being captured below.
        m_type = QStringLiteral("Transparent");
        m_annotation = true;
    }
    m_color = argb;
    m_backgroundFile = backgroundFile;
    // Tests m_type and not the parameter, so it has to follow the mapping above.
    if (seeThrough()) {
        // The colour passed in is replaced by m_transparentColor made opaque: the default 0x656565
        // gives 0xFF656565.
        m_color = 0xFF000000u | (m_transparentColor & 0xFFFFFFu);
        m_displayType = DisplayUnChanged;
        // A new desktop-annotation page shows the desktop under it.
        if (!m_annotation && !m_pptPage && m_backgroundFile.isEmpty())
            kp::paint::CaptureScreenAsBackground(*this, QStringLiteral("png"), QString(), false);
    } else if (m_type == QLatin1String("Screen")) {
        if (capture) {
            // A screen page made here shows the screen as it is now, at its
            // own size; a picture handed over (one given or a peer's) stays.
            m_displayType = DisplayUnChanged;
            if (!m_annotation && m_backgroundFile.isEmpty())
                kp::paint::CaptureScreenAsBackground(*this, QStringLiteral("png"), QString(), false);
        } else {
            m_displayType = DisplayStretchWhole;
            const QSize screen = ScreenSize();
            // Without a capture the picture's place is fixed here to the whole screen, starting at
            // its top left corner.
            cache().SetPlacement(QRectF(0, 0, screen.width(), screen.height()));
        }
    }
    layOutPage();
}

void CKpSlide::SetSlideColor(uint32_t argb) {
    m_color = argb;
    m_needUpdate = VARIANT_TRUE;
}

void CKpSlide::SetFlashFile(const QString& path) {
    if (path == m_flashFile) return;
    m_flashFile = path;
    // The page shows its background animation (a still frame in its pictures).
    m_needUpdate = VARIANT_TRUE;
}

void CKpSlide::SetBackgroundFile(const QString& path) {
    if (seeThrough() || path == m_backgroundFile) return;
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Leaves the bare file name: "a\b\PPT_3.png" gives "PPT_3.png". Without a slash lastIndexOf
    // gives -1, so the name is taken from 0, which is all of it.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    // These are the two display types InitializeSlide gives to screen pages. An empty path passes
    // the name test as well, so taking the picture away also makes the page "Normal".
    if ((m_displayType == DisplayUnChanged || m_displayType == DisplayStretchWhole) &&
        !name.startsWith(QLatin1String("PPT_"))) {
        m_type = QStringLiteral("Normal");
        m_displayType = DisplayCenter;
    }
    if (m_cache) m_cache->DropBackgroundPicture();
    m_backgroundFile = path;
    // A new picture must not be cut by the source rectangle of the old one. With an empty path the
    // rectangle stays as it was.
    if (!path.isEmpty()) m_backgroundSource = QRectF();
    // The picture is loaded and placed when the slide is next painted.
    m_needUpdate = VARIANT_TRUE;
}

void CKpSlide::ResetForPageSize() {
    // layOutPage leaves a rectangle that is already set, so it has to be emptied for the page to
    // be laid out anew.
    m_slideRect = QRectF();
    m_backgroundSource = QRectF();
    m_refit = true;
    m_slideMatrix.reset();
    m_needUpdate = VARIANT_TRUE;
    // A picture shown over the page is placed again over the new page when
    // it is next painted (it is read again from its file).
    if (m_cache && m_displayType == DisplayBySlideRange && !m_backgroundFile.isEmpty())
        m_cache->DropBackgroundPicture();
}

void CKpSlide::InheritPasteMemory(CKpSlide* newSlide) {
    if (!newSlide || !newSlide->m_items || !newSlide->m_items->pasteRem()) return;
    float* to = newSlide->m_items->pasteRem()->values;
    // 15 in the first value marks a paste memory that has not been used. Once the offsets are
    // written below, a later call normally stops here and the memory is not overwritten.
    if (to[0] != 15.0f) return;
    const CKpItemsPasteRem* from = m_items ? m_items->pasteRem() : nullptr;
    // The first two values come from the new slide and the last two from this one: offsets 0, 0
    // and a base of 40, 60 here give 0, 0, 40, 60. Without a memory on this slide the base is 0,
    // 0.
    to[0] = newSlide->m_xOffset;
    to[1] = newSlide->m_yOffset;
    to[2] = from ? from->values[2] : 0.0f;
    to[3] = from ? from->values[3] : 0.0f;
}

// The tags a = "1|2" and b = "" give "a|$|1%7C2|$|b|$||$|". The separator after the last value is
// written too, and ParseTags expects it.
QString CKpSlide::FormatTags(const std::map<QString, QString>& tags) {
    QString text;
    for (const auto& [k, v] : tags)
        text += escapeTag(k) + QLatin1String(kTagSep) + escapeTag(v) + QLatin1String(kTagSep);
    return text;
}

std::map<QString, QString> CKpSlide::ParseTags(const QString& text) {
    // Names and values stand between "|$|" separators; empty values keep
    // their place, so the pairing survives them.
    std::map<QString, QString> tags;
    if (text.isEmpty()) return tags;  // most slides carry no tags
    QStringList pieces = text.split(QLatin1String(kTagSep));
    // The closing separator leaves one empty piece too many. "a|$|1%7C2|$|b|$||$|" splits into
    // five pieces, and dropping the last leaves two pairs. Only one is dropped, so the empty value
    // of b stays.
    if (!pieces.isEmpty() && pieces.last().isEmpty()) pieces.removeLast();
    for (qsizetype i = 0; i < pieces.size(); i += 2) {
        const QString name = unescapeTag(pieces[i]);
        const QString value = i + 1 < pieces.size() ? unescapeTag(pieces[i + 1]) : QString();
        // emplace does not replace an entry that exists, so the old one is removed first and the
        // last of several equal names wins.
        tags.erase(name);
        tags.emplace(name, value);
    }
    return tags;
}

HRESULT CKpSlide::WriteXml(const kp::xml::Document& document, const kp::xml::Element& e, int32_t flags) {
    using namespace KpHelperXml;
    KP_CHECK(!e.isNull(), E_FAIL);  // the caller makes the element
    if (flags & kp::slide_xml::WriteBase) {
        // A see-through page is stored as a white "Screen" page, since the desktop or show under
        // it is not there when the file is read. The slide in memory keeps its own type and
        // colour.
        const bool transparent = seeThrough();
        // The defaults passed here are repeated in ReadXml. Both places must change together, or
        // an attribute that is absent would read back as another value.
        SetAttrInt(e, "ID", int32_t(m_slideId), 0);
        if (m_netId) SetAttrInt64(e, "NetID", m_netId);
        SetAttrFloat(e, "XOffset", m_xOffset, 0.0f);
        SetAttrFloat(e, "YOffset", m_yOffset, 0.0f);
        SetAttrFloat(e, "XRate", m_xRate, 1.0f);
        SetAttrFloat(e, "YRate", m_yRate, 1.0f);
        // Despite its name this attribute carries the line scale, and ReadXml puts it back into
        // m_lineScale.
        SetAttrFloat(e, "ThumbnailRate", m_lineScale, 1.0f);
        SetAttrFloat(e, "ActiveSlideRateOfChange", m_activeSlideRateOfChange, 1.0f);
        SetAttrInt(e, "CXscreen", m_screenWidth, 0);
        SetAttrInt(e, "CYscreen", m_screenHeight, 0);
        SetAttrRectF(e, "SlideSourceRect", m_slideRect);
        SetAttrRectF(e, "SlideBackgroundSource", m_backgroundSource);
        if (!m_tags.empty()) e.setAttribute("SlideTagsInfo", FormatTags(m_tags));
        SetAttrString(e, "Type", transparent ? QStringLiteral("Screen") : m_type,
                      QStringLiteral("Normal"));
        SetAttrColor(e, "BackColor", transparent ? 0xFFFFFFFFu : m_color, 0xFFFFFFFFu);
        SetAttrMatrix(e, "Transform", m_slideMatrix);
        if (!m_backgroundFile.isEmpty()) SetAttrStringList(e, "MultiMediaFile", {m_backgroundFile});
        if (!m_flashFile.isEmpty()) SetAttrStringList(e, "MultiFlashFile", {m_flashFile});
        if (m_items) m_items->WriteXml(document, e, saveBaseInformation, m_slideMatrix, documentVersion());
        if (m_effects && !m_effects->effects().empty()) m_effects->ToXmlElement(document, e, saveBaseInformation);
        SetAttrInt(e, "TextureLineType", m_lineType, 0);
        SetAttrMatrix(e, "TextureLineTransform", m_lineMatrix);
        // Pages may be written on several threads at once (see WritesOnAnyThread), so each thread
        // has its own buffer, which is kept between pages.
        thread_local std::string lines;
        m_lineSet->GetXmlUtf8(lines);
        e.setAttribute("TextureLine", lines.c_str());
    }
    // With this flag alone the element carries nothing but the net id. Together with WriteBase it
    // sets the same value again.
    if ((flags & kp::slide_xml::WriteNetID) && m_netId) SetAttrInt64(e, "NetID", m_netId);
    return S_OK;
}

// Answers yes only when it is certain: a null item, one without the interface, a failed query or a
// plain no each make the whole page stay on the lesson's thread.
bool CKpSlide::WritesOnAnyThread() const {
    if (m_effects && !m_effects->effects().empty()) return false;
    if (!m_items) return true;
    for (IKpPrimitiveItem* item : m_items->items(CKpPrimitiveItems::List::All)) {
        kp::ComPtr<IKpThreadFreeStorage> free = item ? kp::query<IKpThreadFreeStorage>(item) : nullptr;
        VARIANT_BOOL yes = VARIANT_FALSE;
        if (!free || FAILED(free->GetWritesOnAnyThread(&yes)) || !yes) return false;
    }
    return true;
}

HRESULT CKpSlide::ReadXml(const kp::xml::Element& e, const kp::xml::Document& document, int32_t flags) {
    using namespace KpHelperXml;
    // Runs even when nothing is read afterwards. It also lays out the page, whose size is the
    // fallback for a missing rectangle below.
    AttachPresentation();
    if (!(flags & loadBaseInformation) || e.isNull()) return S_OK;
    int32_t id = int32_t(m_slideId);
    GetAttrInt(e, "ID", id, 0);
    // The id is stored unsigned, so a negative number would turn into a huge one.
    if (id < 0) {
        qCWarning(lcSlide) << "slide id" << id << "refused; 0 taken";
        id = 0;
    }
    m_slideId = ULONG(id);
    if (e.hasAttribute("NetID")) {
        uint64_t netId = 0;
        GetAttrInt64(e, "NetID", netId);
        // A missing or zero net id leaves the slide the one it has.
        if (netId) m_netId = netId;
    }
    GetAttrString(e, "Type", m_type, QStringLiteral("Normal"));
    GetAttrColor(e, "BackColor", m_color, 0xFFFFFFFFu);
    GetAttrInt(e, "CXscreen", m_screenWidth, 0);
    GetAttrInt(e, "CYscreen", m_screenHeight, 0);
    // A slide stored without its page rectangle takes the size of the page
    // laid out for it.
    const QRectF laid = m_slideRect;
    GetAttrRectF(e, "SlideSourceRect", m_slideRect);
    // Written as "not greater" so that a NaN fails the test too, like an empty or negative size.
    // The page then starts at 0, 0 with the laid-out size.
    if (!(m_slideRect.width() > 1.1920929e-7) || !(m_slideRect.height() > 1.1920929e-7))
        m_slideRect = QRectF(QPointF(0, 0), laid.size());
    GetAttrRectF(e, "SlideBackgroundSource", m_backgroundSource);
    QStringList files;
    GetAttrStringList(e, "MultiMediaFile", files, QStringLiteral("|"));
    // Only the first file of the list is used; value(0) gives an empty path for an empty list.
    m_backgroundFile = files.value(0);
    m_tags = ParseTags(e.attributeOr("SlideTagsInfo", QString()));
    GetAttrFloat(e, "XOffset", m_xOffset, 0.0f);
    GetAttrFloat(e, "YOffset", m_yOffset, 0.0f);
    GetAttrFloat(e, "XRate", m_xRate, 1.0f);
    GetAttrFloat(e, "YRate", m_yRate, 1.0f);
    GetAttrFloat(e, "ThumbnailRate", m_lineScale, 1.0f);
    GetAttrFloat(e, "ActiveSlideRateOfChange", m_activeSlideRateOfChange, 1.0f);
    // GetAttrMatrix is given no default, so the matrix is reset first; otherwise one left from
    // before could survive a missing attribute.
    m_slideMatrix.reset();
    GetAttrMatrix(e, "Transform", m_slideMatrix);
    const kp::xml::Element layers = e.firstChildElement("Layers");
    if (layers && m_items) {
        for (kp::xml::Element layer = layers.firstChildElement(); layer; layer = layer.nextSiblingElement()) {
            // A slide with layers but no net id gets one from the clock before its items are read.
            if (m_netId == 0) m_netId = KpHelperSystem::GetTimeNanoseconds();
            // A layer holds items directly: read it as an "Items" element.
            kp::xml::Element itemsEl = document.createElement("Items");
            // Copies are appended and not the nodes themselves, so nextSiblingElement goes on
            // walking the original layer.
            for (kp::xml::Element it = layer.firstChildElement(); it; it = it.nextSiblingElement())
                itemsEl.appendChild(it.cloneNode(true));
            kp::xml::Element holder = document.createElement("Slide");
            holder.appendChild(itemsEl);
            m_items->ReadXml(document, holder, LoadFileOption(flags), documentVersion());
        }
    }
    // Runs with or without layers, for the items that stand directly under the slide.
    if (m_items) m_items->ReadXml(document, e, LoadFileOption(flags), documentVersion());
    // The effects name items of this slide, so they are read after them.
    m_effects = CKpItemEffectInfos::Make({static_cast<IKpSlide*>(this), static_cast<IKpPresentation*>(m_presentation)});
    if (m_effects) m_effects->FromXmlElement(document, e, LoadFileOption(flags));
    QStringList flash;
    GetAttrStringList(e, "MultiFlashFile", flash, QStringLiteral("|"));
    // Goes through the setter, so a changed path also asks for a repaint.
    SetFlashFile(flash.value(0));
    GetAttrInt(e, "TextureLineType", m_lineType, 0);
    m_lineMatrix.reset();
    GetAttrMatrix(e, "TextureLineTransform", m_lineMatrix);
    m_lineSet->LoadXmlUtf8(e.attributeUtf8("TextureLine"), 1);
    return S_OK;
}

// The flags are those of WriteXml; with none set the result is a bare "Slide" element.
QString CKpSlide::GetXml(int32_t flags) {
    kp::xml::Document document;
    kp::xml::Element e = document.createElement("Slide");
    document.setDocumentElement(e);
    e = document.documentElement();
    WriteXml(document, e, flags);
    return e.xml();
}

HRESULT CKpSlide::LoadXml(const QString& text, int32_t flags) {
    kp::xml::Result result;
    kp::xml::Document document = kp::xml::Document::fromXml(text, &result);
    // The text is parsed in full before the slide is touched, so text that does not parse leaves
    // the slide as it was.
    if (!result || document.documentElement().isNull()) return E_FAIL;
    return ReadXml(document.documentElement(), document, flags);
}

// --- attached files ----------------------------------------------------------

void CKpSlide::CollectFiles(const QString& baseFolder, int32_t flags, QStringList& inside, QStringList& outside) {
    KpHelperPath::SortByBaseFolder(m_backgroundFile, baseFolder, inside, outside);
    // The flags are passed on whole, so the item list sees the other bits as well.
    if ((flags & 1) && m_items) m_items->CollectFiles(baseFolder, flags, false, inside, outside);
}
