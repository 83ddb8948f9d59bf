#include "canvas/document/KpSlides.h"
#include "canvas/office/KpOfficeDoc.h"

#include <QSet>

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlidePrepareLectures.h"
#include "canvas/document/KpSlideRange.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/paint/KpSlideLayout.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/document/KpTemplatesOperation.h"
#include "canvas/lesson/KpQuestionManager.h"
#include "helpers/KpHelperString.h"
#include "platform/com/KpCheck.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/KpToolModuleIds.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpTransform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <algorithm>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <mutex>

Q_LOGGING_CATEGORY(lcSlides, "kp.canvas.slides")

namespace {
// The slide text of the clipboard's "KpSlide" data: UTF-16 up to its
// terminating zero; an odd last byte is not read.
QString slideTextOf(const QByteArray& bytes) {
    const qsizetype units = bytes.size() / qsizetype(sizeof(char16_t));
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), units);
    const qsizetype end = text.indexOf(QChar(0));
    if (end >= 0) text.truncate(end);
    return text;
}
} // namespace

bool CKpSlides::isBuildOptionSet(const char* option) const {
    VARIANT_BOOL set = VARIANT_FALSE;
    if (m_presentation) m_presentation->IsBuildOptionSet(QString::fromLatin1(option), &set);
    return set != VARIANT_FALSE;
}

bool CKpSlides::isProjecting() const { return m_presentation && m_presentation->isProjecting(); }

uint32_t CKpSlides::ApplyWhiteSlideColorOption(uint32_t color) const {
    // A switch of the application's configuration turns white pages green.
    QString value;
    if (color == 0xFFFFFFFFu && m_presentation &&
        m_presentation->QueryConfigSwitch(QStringLiteral("BO_Slatewell_WhiteSlideColor_ChangeToGreen"), &value) == S_OK &&
        value.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0)
        return 0xFFCCE7CFu;
    return color;
}

// The slide list keeps the lesson's question manager for its lifetime.
CKpSlides::CKpSlides() : m_questionManager(CKpQuestionManager::create().get()) {}

void CKpSlides::SetPresentation(CKpPresentation* presentation) {
    m_presentation = presentation;
    if (auto* manager = dynamic_cast<CKpQuestionManager*>(m_questionManager.get())) manager->SetPresentation(presentation);
}

CKpSlides::~CKpSlides() { RemoveAllSlides(); }

HRESULT CKpSlides::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}
HRESULT CKpSlides::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
HRESULT CKpSlides::GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }
HRESULT CKpSlides::Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CKpSlides::get_ActiveSlide(IKpSlide** slide) {
    if (!slide) return E_POINTER;
    *slide = nullptr;
    if (m_activeSlide) {
        *slide = static_cast<IKpSlide*>(m_activeSlide);
        (*slide)->AddRef();
    }
    return S_OK;
}
HRESULT CKpSlides::get_ThumbnailHWND(LONG, LONG* wnd) {
    if (wnd) *wnd = 0;
    return E_NOTIMPL;
}
HRESULT CKpSlides::get_SlideCount(LONG* count) {
    if (!count) return E_POINTER;
    *count = LONG(m_visible.size());
    return S_OK;
}
HRESULT CKpSlides::get_Slide(LONG index, IKpSlide** slide) {
    if (!slide) return E_POINTER;
    *slide = nullptr;
    CKpSlide* s = GetSlideAt(index);
    if (!s) return E_FAIL;
    *slide = static_cast<IKpSlide*>(s);
    s->AddRef();
    return S_OK;
}
HRESULT CKpSlides::get_MultiSelectMode(LONG*) { return E_FAIL; }
HRESULT CKpSlides::get_ShowSlideID(int32_t* index) {
    if (!index) return E_POINTER;
    *index = m_activeIndex;
    return S_OK;
}
HRESULT CKpSlides::get_EffectsPlayModel(VARIANT_BOOL* mode) {
    if (!mode) return E_POINTER;
    *mode = m_effectsPlayMode;
    return S_OK;
}
HRESULT CKpSlides::put_EffectsPlayModel(VARIANT_BOOL mode) {
    m_effectsPlayMode = mode;
    return S_OK;
}
HRESULT CKpSlides::get_TemplatesOperation(IKpTemplatesOperation** operation) {
    if (!operation) return E_POINTER;
    *operation = nullptr;
    if (!m_templates) {
        kp::ComPtr<CKpTemplatesOperation> made = CKpTemplatesOperation::create();
        if (!made) return E_FAIL;
        made->SetPresentation(m_presentation);
        m_templates = kp::ComPtr<IKpTemplatesOperation>(made.get());
    }
    return m_templates.copyTo(operation);
}
HRESULT CKpSlides::get_SlidesParameter(const QString& type, KpVariant* value) {
    if (!value) return E_POINTER;
    if (type == QLatin1String("SlideSize"))
        *value = KpVariant(QList<KpVariant>{KpVariant(QString::asprintf("%f", double(m_slideWidth))),
                                            KpVariant(QString::asprintf("%f", double(m_slideHeight)))});
    return S_OK;
}
HRESULT CKpSlides::put_SlidesParameter(const QString& type, const KpVariant& value) {
    if (!value.isArray()) return S_OK;
    const QList<KpVariant> parts = value.arrayElements();
    if (parts.size() != 2) return S_OK;
    const double first = KpHelperString::StringToDouble(parts[0].toText().value_or(QString()));
    const double second = KpHelperString::StringToDouble(parts[1].toText().value_or(QString()));
    double w = 0, h = 0;
    if (type == QLatin1String("SlideSize")) {
        w = first;
        h = second;
    } else if (type == QLatin1String("FullSlideSize")) {
        // The page fits into the screen with its proportions kept.
        if (first != 0 && second != 0) {
            const QSize screen = CKpSlide::ScreenSize();
            const double sw = screen.width(), sh = screen.height();
            if (sh > 0 && sw / sh > first / second) {
                w = first / second * sh;
                h = sh;
            } else {
                w = sw;
                h = second / first * sw;
            }
        }
    } else {
        return S_OK;  // no page size to take: the page keeps its size
    }
    // A page of no or negative size is refused; the page keeps its size.
    if (!(w > 0) || !(h > 0)) return E_INVALIDARG;
    if (float(w) == m_slideWidth && float(h) == m_slideHeight) return S_OK;
    m_slideWidth = float(w);
    m_slideHeight = float(h);
    // The thumbnail board takes the page size and rebuilds itself; the
    // canvas repaints (both belong to the canvas window).
    for (CKpSlide* slide : m_visible) {
        slide->ResetForPageSize();
        slide->layOutPage();
    }
    if (m_activeSlide) m_activeSlide->put_NeedUpdateRect(VARIANT_TRUE);
    if (m_presentation) m_presentation->RepaintRect(0, 0, 0, 0, VARIANT_FALSE);
    return S_OK;
}

HRESULT CKpSlides::AddSlide(LONG index, const QString& slideType, uint32_t color, const QString& backFile,
                            IKpSlide** slide) {
    if (slide) *slide = nullptr;
    QString type = slideType;
    // Lectures are prepared on "Screen" pages; desktop annotation waits for
    // the projection.
    if (isBuildOptionSet("BO_Slatewell_UseSlideRangeSet") && !isProjecting() &&
        (type == QLatin1String("Transparent") || type == QLatin1String("Transparent_PPT")))
        type = QStringLiteral("Screen");
    CKpSlide* added = AddNewSlide(index, type, ApplyWhiteSlideColorOption(color), backFile);
    if (!added) return E_FAIL;
    added->UpdateUiState();
    if (slide) {
        *slide = static_cast<IKpSlide*>(added);
        added->AddRef();
    }
    return S_OK;
}

HRESULT CKpSlides::ToSlideRange(const KpVariant& which, IKpSlideRange** range) {
    if (!range) return E_POINTER;
    *range = nullptr;
    if (m_visible.empty() || !m_presentation) return E_FAIL;
    // An empty text: the active slide; any other: every shown slide in order.
    KpVariant text;
    const bool empty = which.vt() == VT_EMPTY ||
                       (SUCCEEDED(which.changeType(VT_BSTR, &text)) && text.bstr().isEmpty());
    kp::ComPtr<IKpSlideRange> made;
    if (FAILED(CreateSlideRange(m_presentation, made.put())) || !made) return E_FAIL;
    if (empty) {
        if (!m_activeSlide) return E_FAIL;
        made->Add(static_cast<IKpSlide*>(m_activeSlide));
    } else {
        for (CKpSlide* slide : m_visible) made->Add(static_cast<IKpSlide*>(slide));
    }
    *range = made.detach();
    return S_OK;
}

HRESULT CKpSlides::SlideChangeShow(LONG index, IKpSlide** slide) {
    if (slide) *slide = nullptr;
    if (index == m_activeIndex || !m_changeAllowed) return S_FALSE;
    if (index == -23) return S_OK;
    if (index < 0) return E_FAIL;
    CKpSlide* shown = ShowSlideByIndex(index);
    if (!shown) return E_FAIL;
    if (slide) {
        *slide = static_cast<IKpSlide*>(shown);
        shown->AddRef();
    }
    return S_OK;
}

HRESULT CKpSlides::TranslateActiveSlide(const QList<float>& offsets) {
    if (offsets.size() < 2) return E_INVALIDARG;
    if (!m_activeSlide || !m_presentation) return E_FAIL;
    return CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(m_presentation),
                                            QStringLiteral("Slide_Translate"), {.values = {offsets[0], offsets[1]}});
}

HRESULT CKpSlides::Paste(LONG, IKpSlideRange** range) {
    // Without an out pointer nothing is pasted.
    if (!range) return E_FAIL;
    *range = nullptr;
    if (!m_presentation) return E_FAIL;
    QString text;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasFormat(QStringLiteral("KpSlide"))) return E_FAIL;
        text = slideTextOf(data->data(QStringLiteral("KpSlide")));
    }
    // No clipboard to open: the paste goes on with an empty text, which adds nothing.
    if (FAILED(CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(m_presentation),
                                                QStringLiteral("Slide_Paste"), {.values = {text}})))
        return E_FAIL;
    // The range of the pasted slides belongs to the slide range, which this
    // build does not hold: the out value stays null.
    return m_activeSlide ? S_OK : E_FAIL;
}
HRESULT CKpSlides::ChangeMultiSelectMode(VARIANT_BOOL) { return E_FAIL; }
HRESULT CKpSlides::DeleteMultiSelectSlides() {
    KpNetIDList netIds;
    for (int32_t index : m_selectedThumbnails) {
        // One index past the slides and nothing is deleted.
        if (index < 0 || size_t(index) >= m_visible.size()) return E_FAIL;
        netIds.append(m_visible[size_t(index)]->netId());
    }
    if (netIds.isEmpty() || !m_presentation) return S_OK;
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(m_presentation),
                                                        QStringLiteral("Slides_Delete"), {.netIds = netIds});
    return FAILED(hr) ? E_FAIL : S_OK;
}
HRESULT CKpSlides::SlidesPlayback(LONG firstSlide, LONG lastSlide) {
    CKpCommandsBuffer* buffer = m_presentation ? m_presentation->commandBuffer() : nullptr;
    if (!buffer) return E_FAIL;
    m_presentation->ClearAllPenSelections();
    m_presentation->ResetPenModules();
    for (LONG index = firstSlide; index <= lastSlide; ++index) {
        CKpSlide* slide = GetSlideAt(index);
        if (!slide || !slide->itemList()) continue;
        for (IKpPrimitiveItem* item : slide->itemList()->items(CKpPrimitiveItems::List::All)) {
            StateType state = StateType(0);
            if (SUCCEEDED(item->get_StateType(&state)) && state != 0) item->put_StateType(StateType(0));
        }
    }
    QList<QList<IKpCommand*>> lists;
    buffer->CollectSlideCommands(firstSlide, lastSlide, false, lists);
    if (!lists.isEmpty() && !lists.first().isEmpty()) {
        QString name;
        lists.first().first()->get_Name(&name);
        // The slide itself stays: only its own creation is not replayed.
        if (name.compare(QLatin1String("Slide_Create"), Qt::CaseInsensitive) == 0) lists.first().removeFirst();
    }
    qsizetype count = 0;
    for (const QList<IKpCommand*>& list : lists) count += list.size();
    if (count == 0) {
        buffer->SetPlaybackState(2);
        return S_OK;
    }
    for (qsizetype s = lists.size() - 1; s >= 0; --s)
        for (qsizetype c = lists[s].size() - 1; c >= 0; --c) {
            LONG value = 0;
            lists[s][c]->PlayBackUndo(&value);
        }
    buffer->ResetPlayback();
    buffer->SetPlaybackTotal(int32_t(count));
    // Slide by slide, the commands of each batch number in ascending order.
    QList<QList<KpCommandBatch>> groups;
    for (const QList<IKpCommand*>& list : lists) groups.append(CKpCommandsBuffer::SplitByBatch(list));
    buffer->StartGroupPlayback(groups);
    return S_OK;
}
HRESULT CKpSlides::GetQuestionManager(IKpQuestionManager** manager) {
    if (!manager) return E_POINTER;
    *manager = nullptr;
    if (!m_questionManager) return S_FALSE;
    return m_questionManager.copyTo(manager);
}
HRESULT CKpSlides::GetSlidesProperty(uint32_t* color, QString* backFile, QString* backFlash) {
    // The background of the page on show: a lesson read back from its file
    // answers the colour, picture and animation its pages were given, not
    // the defaults of a new slide list.
    uint32_t argb = m_slidesColor;
    QString file = m_slidesBackFile, flash = m_slidesBackFlash;
    if (m_activeSlide) {
        argb = m_activeSlide->color();
        file = m_activeSlide->backgroundFile();
        flash = m_activeSlide->flashFile();
    }
    if (color) *color = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
    if (backFile) *backFile = file;
    if (backFlash) *backFlash = flash;
    return S_OK;
}
HRESULT CKpSlides::SetSlidesProperty(uint32_t color, const QString& backFile, const QString& backFlash) {
    if (!m_presentation) return E_FAIL;
    IKpPresentation* presentation = static_cast<IKpPresentation*>(m_presentation);
    m_presentation->ClearAllPenSelections();
    m_presentation->ResetPenModules();
    // A colour reference (red in the low byte) made opaque ARGB; system
    // colours (high byte set) are taken by their low three bytes.
    const uint32_t argb = 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    // The command takes the former values first, then the defaults change.
    KpCommandArguments arguments{.values = {KpHelperString::FormatColor(argb), backFile, backFlash}};
    kp::ComPtr<IKpCommand> command;
    if (FAILED(CKpCommandsBuffer::MakeCommand(presentation, QStringLiteral("SlidesProperty_Change"), arguments,
                                              command.put())))
        return E_FAIL;
    SetSlidesDefaults(argb, backFile, backFlash);
    return FAILED(presentation->AddCommand(command.get())) ? E_FAIL : S_OK;
}
HRESULT CKpSlides::SaveSlideTemplate(const QString&) { return S_OK; }
HRESULT CKpSlides::ApplySlideTemplate(const QString&) { return S_OK; }
HRESULT CKpSlides::RenderSlideTemplate(const QString&, QImage*) { return S_OK; }
HRESULT CKpSlides::get_SlideRatioSize(float* percent) {
    if (!percent) return E_POINTER;
    *percent = m_zoomPercent;
    return S_OK;
}
HRESULT CKpSlides::put_SlideRatioSize(float percent) {
    if (percent == m_zoomPercent || percent == 0.0f) return S_OK;
    // -10000 fits the page into the canvas, -10001 fits it again when it was
    // last fitted; any other value below 0 would turn the pages inside out.
    if (percent == -10000.0f) return FitZoomToSlideSize();
    if (percent == -10001.0f) return m_fitted ? FitZoomToSlideSize() : S_OK;
    if (percent < 0) return S_OK;
    const float r = percent / m_zoomPercent;
    m_zoomPercent = percent;
    m_viewRate *= r;
    if (!m_activeSlide || !m_activeSlide->itemList()) return S_OK;
    // About the centre of the canvas window's client area (the screen).
    const QSize client = CKpSlide::ScreenSize();
    const float cx = float(client.width()) / 2, cy = float(client.height()) / 2;
    if (isBuildOptionSet("BO_Slatewell_UseSlideRangeSet") && m_presentation && m_presentation->modules()) {
        IKpModules* modules = m_presentation->modules();
        int32_t pens = 0;
        modules->GetDevicePenCount(&pens);
        for (int32_t pen = 0; pen < pens; ++pen) {
            kp::ComPtr<IKpSelection> selection;
            LONG count = 0;
            if (SUCCEEDED(modules->get_Selection(pen, selection.put())) && selection &&
                SUCCEEDED(selection->Count(&count)) && count > 0)
                selection->ClearItems();
        }
        modules->ProcessSwitchModule(kp::modules::kModuleSelection, 0, KpVariant(QString()), -1);
    }
    for (CKpSlide* slide : m_visible) {
        if (!slide->itemList()) continue;
        // Groups pass a transform on to their members, which the list holds
        // too, and templates place themselves: both are left out.
        for (IKpPrimitiveItem* item : slide->itemList()->items(CKpPrimitiveItems::List::All)) {
            QString type;
            item->get_Type(&type);
            if (type == QLatin1String("KpGroupItem") || type == QLatin1String("KpItemsTemplates")) continue;
            if (kp::ComPtr<IKpTransform> transform = kp::query<IKpTransform>(item)) transform->Scale(cx, cy, r, r, 1);
        }
    }
    m_fitted = false;
    m_activeSlide->put_NeedUpdateRect(VARIANT_TRUE);
    return S_OK;
}
QRectF CKpSlides::fittedSlideRect(CKpSlide& slide) const {
    const QSizeF page(double(m_slideWidth) * m_viewRate, double(m_slideHeight) * m_viewRate);
    return kp::paint::LayoutSlideRect(page, QSizeF(slide.cache().clientSize()));
}

float CKpSlides::contentZoom() const {
    if (!m_activeSlide) return 1.0f;
    const QRectF fitted = fittedSlideRect(*m_activeSlide), now = m_activeSlide->slideRect();
    if (!(fitted.width() > 0) || !(now.width() > 0)) return 1.0f;
    return float(now.width() / fitted.width());
}

HRESULT CKpSlides::FitZoomToSlideSize() {
    if (!m_activeSlide || !m_activeSlide->itemList() || !m_presentation) return S_OK;
    const QRectF fitted = fittedSlideRect(*m_activeSlide), now = m_activeSlide->slideRect();
    if (!(fitted.width() > 0) || !(now.width() > 0)) return S_OK;
    m_fitted = true;
    const QPointF offset = fitted.center() - now.center();
    const float k = float(fitted.width() / now.width());
    // Only content the zoom tools zoomed goes back: a page at its own size is
    // left where it is (a lesson just opened is not laid out in the canvas
    // yet, and its items must not move with the fit that follows the open).
    if (std::abs(k - 1.0f) < 1e-3f || m_activeSlide->cache().clientSize().isEmpty()) return S_OK;
    // The content moves and zooms with its frame, about the fitted place's
    // centre, as the zoom tools' own commands do: Undo takes it back.
    return CKpCommandsBuffer::SubmitCommand(
        static_cast<IKpPresentation*>(m_presentation),
        QStringLiteral("Slide_Translate_And_Scale"),
        {.objects = {static_cast<IKpSlide*>(m_activeSlide)},
         .values = {float(offset.x()), float(offset.y()), float(fitted.center().x()), float(fitted.center().y()), k, k}});
}

HRESULT CKpSlides::SetShowActiveSlide(LONG, VARIANT_BOOL, LONG, LONG) { return S_OK; }
HRESULT CKpSlides::RetainSlideConsistentAsMain(IKpSlides*, VARIANT_BOOL, uint64_t*, LONG*) { return S_OK; }
HRESULT CKpSlides::AdjustAidSlideSequence(LONG, LONG) { return S_OK; }
HRESULT CKpSlides::GetSlideGraphic(LONG, void**) { return S_OK; }
HRESULT CKpSlides::AdaptiveSlideAsTeachLesson(LONG) { return S_OK; }

CKpSlide* CKpSlides::CreateSlideObject() { return createSlideObject(makesLecturePages()); }

// The lecture-preparing build makes lecture pages.
bool CKpSlides::makesLecturePages() const { return isBuildOptionSet("BO_Slatewell_UseSlideRangeSet"); }

CKpSlide* CKpSlides::createSlideObject(bool lecturePages) {
    CKpSlide* slide = nullptr;
    if (lecturePages) slide = CKpSlidePrepareLectures::Make();
    else if (FAILED(CKpSlide::createObject(&slide))) slide = nullptr;
    if (!slide) return nullptr;
    slide->SetPresentation(m_presentation);
    return slide;
}

void CKpSlides::SetActiveSlide(CKpSlide* slide) {
    if (slide == m_activeSlide) return;
    if (m_presentation) {
        m_presentation->ClearAllPenSelections();
        m_presentation->ResetPenModules();
    }
    CKpSlide* old = m_activeSlide;
    if (old && slide) old->InheritPasteMemory(slide);
    // A desktop-annotation page that is left keeps the desktop it annotated
    // as its picture (its items stay where they were on the screen).
    // Item effects: the slide left shows its items as after their effects,
    // the slide entered as before them.
    if (old && old->effectList()) old->effectList()->EndExecuteAll();
    if (old) old->FreezeTransparentSlide(slide, m_presentation ? m_presentation->canvasOrigin() : QPoint());
    if (old && m_presentation)
        m_presentation->Fire(kp::presentation_events::ActivateSlide,
                             {KpVariant(int32_t(0)), KpVariant(static_cast<IDispatch*>(static_cast<IKpSlide*>(old)))});
    m_activeSlide = slide;
    if (slide && slide->effectList()) slide->effectList()->StartExecuteAll();
    if (slide && m_presentation)
        m_presentation->Fire(kp::presentation_events::ActivateSlide,
                             {KpVariant(int32_t(-1)),
                              KpVariant(static_cast<IDispatch*>(static_cast<IKpSlide*>(slide)))});
    // The office link: a see-through slide is followed against a running
    // show, a slide bound to a show position turns the show to it, and an
    // add-in annotation slide looks for the show window anew.
    if (slide && m_presentation)
        if (CKpOfficeDoc* office = m_presentation->officeDoc()) {
            if (slide->seeThrough()) office->StartFollowTimer();
            if (const int position = office->PositionOfSlide(slide->netId())) office->GotoShowPosition(position);
            if (slide->annotation()) office->FindShowWindow();
        }
    // Only the active slide keeps its pictures.
    for (CKpSlide* other : m_owned)
        if (other != slide) other->FreeCacheBitmaps();
    // The selection facade and the desktop-annotation mode belong to the
    // canvas window; the window shows the new slide at once.
    if (m_presentation) m_presentation->RepaintRect(0, 0, 0, 0, VARIANT_FALSE);
}

uint64_t CKpSlides::slideNetIdOf(CKpSlide* slide) { return slide->netId(); }

CKpSlide* CKpSlides::FindSlideByNetID(uint64_t netId, int* index) const {
    const std::ptrdiff_t at = m_visibleIndex.find(m_visible, netId);
    if (index) *index = at < 0 ? 0 : int(at);
    return at < 0 ? nullptr : m_visible[size_t(at)];
}

CKpSlide* CKpSlides::FindOwnedSlideByNetID(uint64_t netId) const {
    if (CKpSlide* s = FindSlideByNetID(netId)) return s;
    for (CKpSlide* s : m_owned)
        if (s->netId() == netId) return s;
    return nullptr;
}

CKpSlide* CKpSlides::GetSlideAt(int index) const {
    if (index < 0 || size_t(index) >= m_visible.size()) return nullptr;
    return m_visible[size_t(index)];
}

CKpSlide* CKpSlides::ShowSlideByIndex(int index) {
    CKpSlide* target = GetSlideAt(index);
    if (!target || !m_activeSlide || !m_presentation) return nullptr;
    CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(m_presentation), QStringLiteral("Slide_Change_Show"),
                                     {.netIds = {m_activeSlide->netId(), target->netId()}});
    return m_activeSlide;
}

CKpSlide* CKpSlides::AddNewSlide(int index, const QString& type, uint32_t color, const QString& backgroundFile) {
    color = ApplyWhiteSlideColorOption(color);
    if (index == -1) index = m_activeIndex + 1;
    if (index < 0 || size_t(index) > m_visible.size() || !m_presentation) return nullptr;
    // Insert index, type, ARGB colour, background file, background flash.
    QVariantList values{index, type, color, backgroundFile, QString()};
    if (type == QLatin1String("DesktopTransparent")) {
        // A page over the desktop; following a running Office show page by
        // page is the Office link's, which the canvas holds.
        values[1] = QStringLiteral("Transparent");
    } else if (type == QLatin1String("EarlyChildhoodEducationSlide")) {
        // The command takes the slides colour itself.
        values = {index, type, 0xFFFFFFFFu, m_slidesBackFile, m_slidesBackFlash};
    }
    const size_t before = m_visible.size();
    CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(m_presentation), QStringLiteral("Slide_Create"),
                                     {.values = values});
    if (m_visible.size() == before) return nullptr;
    return m_activeSlide;
}

void CKpSlides::RemoveAllSlides() {
    SetActiveSlide(nullptr);
    m_slideBase = 0;
    m_activeIndex = -1;
    const std::vector<CKpSlide*> shown = m_visible;
    for (CKpSlide* slide : shown) {
        if (slide->itemList()) slide->itemList()->Clearup(VARIANT_TRUE);
        if (m_presentation)
            m_presentation->Fire(kp::presentation_events::ActivateSlide,
                                 {KpVariant(int32_t(-1)),
                                  KpVariant(static_cast<IDispatch*>(static_cast<IKpSlide*>(slide)))});
    }
    std::vector<CKpSlide*> owned;
    owned.swap(m_owned);
    m_visible.clear();
    m_visibleIndex.cleared();
    for (CKpSlide* slide : owned) {
        slide->finalRelease();
        static_cast<IKpSlide*>(slide)->Release();
    }
}

void CKpSlides::AppendOwned(CKpSlide* slide) {
    if (!slide || std::find(m_owned.begin(), m_owned.end(), slide) != m_owned.end()) return;
    slide->AddRef();
    m_owned.push_back(slide);
}

void CKpSlides::InsertVisible(CKpSlide* slide, int index) {
    if (!slide) return;
    if (index < 0 || size_t(index) > m_visible.size()) index = int(m_visible.size());
    m_visible.insert(m_visible.begin() + index, slide);
    m_visibleIndex.inserted(m_visible, size_t(index));
}

void CKpSlides::RemoveVisibleAt(int index) {
    if (index < 0 || size_t(index) >= m_visible.size()) return;
    CKpSlide* gone = m_visible[size_t(index)];
    m_visible.erase(m_visible.begin() + index);
    m_visibleIndex.erased(m_visible, gone, size_t(index));
}

namespace {
// Pages are written side by side once the list holds this many items in
// all: fewer are written sooner than helper threads start.
constexpr size_t kItemsWorthHelpers = 256;
constexpr unsigned kMostHelpers = 7;
thread_local size_t t_pagesWrittenAside = 0;

// The helper threads of the saves, kept a while between saves (a thread
// takes longer to start than a page to write).
QThreadPool& pageWriters() {
    struct PageWriters : QThreadPool {
        PageWriters() {
            setMaxThreadCount(int(kMostHelpers));
            setExpiryTimeout(30000);
        }
    };
    static PageWriters pool;
    return pool;
}

// How many helper threads may write the pages of a save: none for a few
// items in all, else one fewer than the processors this process may run on
// (fewer than the machine's where it is bound to some), within a bound.
size_t pageHelpersFor(const std::vector<CKpSlide*>& pages) {
    size_t items = 0;
    for (CKpSlide* slide : pages)
        if (slide->itemList()) items += size_t(slide->itemList()->GetItemCount(CKpPrimitiveItems::List::All));
    if (items < kItemsWorthHelpers || pages.size() < 2) return 0;
    const size_t cores = size_t(std::max(1, QThread::idealThreadCount()));
    return std::min<size_t>(cores - 1, kMostHelpers);
}

// One page as the text of a print-only document of its own.
void printSlide(CKpSlide* slide, const char* slideName, KpStrokeOutlineMaker& outlines, size_t outlineList,
                std::string& text) {
    outlines.WaitFor(outlineList);
    const CKpPrimitiveItems::OutlinesMadeAhead madeAhead;
    kp::xml::Document own;
    own.setPrintOnly();
    kp::xml::Element e = own.createElement(slideName);
    slide->WriteXml(own, e, kp::slide_xml::WriteBase);
    e.writeTo(text);
}

// Each page of `list` is printed on its own and handed to `take` in order.
// Helper threads write the pages whose items write only themselves
// (CKpSlide::WritesOnAnyThread); this thread writes every other page, hands
// the texts over as they are done, and writes pages no helper has taken
// while it waits for the next one.
template <typename Take>
void writeSlideTexts(const std::vector<CKpSlide*>& list, const char* slideName, KpStrokeOutlineMaker& outlines,
                     size_t firstOutlineList, size_t mostHelpers, Take&& take) {
    const size_t n = list.size();
    const size_t helpers = n >= 2 ? std::min(mostHelpers, n - 1) : 0;
    enum : int { Open, Done, ForThisThread };
    struct Page {
        std::atomic<int> state{Open};
        std::string text;
    };
    const std::unique_ptr<Page[]> pages(new Page[n]);
    std::atomic<size_t> next{0};
    std::atomic<size_t> aside{0};
    // Takes the next page nobody took and writes it (a helper only when the
    // page allows); false when none is left.
    auto writeNext = [&](bool helper) {
        const size_t i = next.fetch_add(1, std::memory_order_relaxed);
        if (i >= n) return false;
        Page& page = pages[i];
        if (helper && !list[i]->WritesOnAnyThread()) {
            page.state.store(ForThisThread, std::memory_order_release);
        } else {
            printSlide(list[i], slideName, outlines, firstOutlineList + i, page.text);
            if (helper) aside.fetch_add(1, std::memory_order_relaxed);
            page.state.store(Done, std::memory_order_release);
        }
        page.state.notify_all();
        return true;
    };
    // Helpers start only where a thread is free at once (a save running
    // beside this one may hold them): this thread writes what they leave.
    std::mutex helping;
    std::condition_variable helpersDone;
    size_t running = 0;
    for (size_t t = 0; t < helpers; ++t) {
        {
            const std::lock_guard<std::mutex> lock(helping);
            ++running;
        }
        const bool started = pageWriters().tryStart([&] {
            while (writeNext(true)) {
            }
            const std::lock_guard<std::mutex> lock(helping);
            if (--running == 0) helpersDone.notify_all();
        });
        if (!started) {
            const std::lock_guard<std::mutex> lock(helping);
            --running;
            break;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        Page& page = pages[i];
        while (page.state.load(std::memory_order_acquire) == Open && writeNext(false)) {
        }
        int state;
        while ((state = page.state.load(std::memory_order_acquire)) == Open) page.state.wait(Open, std::memory_order_acquire);
        if (state == ForThisThread) printSlide(list[i], slideName, outlines, firstOutlineList + i, page.text);
        take(std::move(page.text));
        std::string().swap(page.text);  // a taker that copies leaves the text here: it goes now
    }
    {
        std::unique_lock<std::mutex> lock(helping);
        helpersDone.wait(lock, [&] { return running == 0; });
    }
    t_pagesWrittenAside += aside.load();
    qCDebug(lcSlides) << n << "pages written," << aside.load() << "of them on" << helpers << "helper threads";
}
} // namespace

size_t CKpSlides::PagesWrittenAsideInLastSave() { return t_pagesWrittenAside; }

std::vector<CKpSlide*> CKpSlides::pagesToWrite(int32_t flags, std::vector<CKpSlide*>& held) const {
    // The slides kept for undo (not shown) follow the shown ones.
    held.clear();
    if (flags & loadDPBInformation) {
        QSet<uint64_t> shownIds;
        for (CKpSlide* slide : m_visible) shownIds.insert(slide->netId());
        for (CKpSlide* slide : m_owned)
            if (!shownIds.contains(slide->netId())) held.push_back(slide);
    }
    std::vector<CKpSlide*> order;
    if (flags & loadBaseInformation) order = m_visible;
    order.insert(order.end(), held.begin(), held.end());
    return order;
}

bool CKpSlides::WritesPagesSideBySide(int32_t flags) const {
    std::vector<CKpSlide*> held;
    return pageHelpersFor(pagesToWrite(flags, held)) > 0;
}

HRESULT CKpSlides::SaveToXml(const kp::xml::Document& document, const kp::xml::Element& root, int32_t flags) {
    return SaveToXml(document, root, flags, nullptr);
}

HRESULT CKpSlides::SaveToXml(const kp::xml::Document& document, const kp::xml::Element& root, int32_t flags,
                             SlideTextStream* stream) {
    using namespace KpHelperXml;
    KP_CHECK(!root.isNull(), E_FAIL);  // the caller makes the root
    std::vector<CKpSlide*> held;
    const std::vector<CKpSlide*> order = pagesToWrite(flags, held);
    // Pages written apart may be written side by side (writeSlideTexts);
    // otherwise the strokes read from the lesson and never shown fit their
    // curves (for their stored bounds) on helper threads, slide after slide,
    // while the slides before are written. Pages written side by side fit
    // their strokes as they are written.
    t_pagesWrittenAside = 0;
    const size_t helpers = stream ? pageHelpersFor(order) : 0;
    std::vector<CKpPrimitiveItems::ItemVector> lists;
    if (helpers == 0) {
        lists.reserve(order.size());
        for (CKpSlide* slide : order)
            lists.push_back(slide->itemList() ? slide->itemList()->items(CKpPrimitiveItems::List::All)
                                              : CKpPrimitiveItems::ItemVector());
    }
    KpStrokeOutlineMaker outlines(lists);
    const CKpPrimitiveItems::OutlinesMadeAhead madeAhead;
    size_t written = 0;
    // One list of slides: in the document, or each slide in a document of
    // its own whose text goes to the stream.
    auto writeList = [&](const char* slideName, const std::vector<CKpSlide*>& list,
                         const kp::xml::Element& element) {
        if (stream) {
            root.appendChild(element);
            stream->listBegins(element);
            const size_t first = written;
            written += list.size();
            writeSlideTexts(list, slideName, outlines, first, helpers,
                            [&](std::string&& text) { stream->slideText(std::move(text)); });
            return;
        }
        for (CKpSlide* slide : list) {
            outlines.WaitFor(written++);
            kp::xml::Element e = document.createElement(slideName);
            slide->WriteXml(document, e, kp::slide_xml::WriteBase);
            element.appendChild(e);
        }
        root.appendChild(element);
    };
    if (flags & loadBaseInformation) {
        kp::xml::Element slides = document.createElement("Slides");
        SetAttrInt(slides, "SlideBase", m_slideBase, 0);
        SetAttrInt(slides, "ShowSlideID", m_activeIndex, 0);
        SetAttrFloat(slides, "SlideWidth", m_slideWidth, 1024.0f);
        SetAttrFloat(slides, "SlideHeight", m_slideHeight, 768.0f);
        SetAttrFloat(root, "SlideRateOfChange", m_rateOfChange, 1.0f);
        SetAttrFloat(root, "SlideChangeRateByView", m_viewRate, 1.0f);
        SetAttrFloat(root, "SlideChangeRate", m_zoomPercent, 100.0f);
        writeList("Slide", m_visible, slides);
    }
    if (!held.empty()) writeList("DeleteSlide", held, document.createElement("DeleteSlides"));
    return S_OK;
}

HRESULT CKpSlides::LoadFromXml(const kp::xml::Document& document, const kp::xml::Element& root, int32_t flags,
                               bool dropReadSlides) {
    using namespace KpHelperXml;
    if (root.isNull()) return E_FAIL;
    if (flags & loadBaseInformation) {
        const kp::xml::Element slides = root.firstChildElement("Slides");
        if (slides.isNull()) {
            // A document without its slides is refused rather than read as empty.
            qCWarning(lcSlides) << "document without \"Slides\" refused";
            m_merge = false;
            return E_FAIL;
        }
        GetAttrFloat(slides, "SlideWidth", m_slideWidth, 1024.0f);
        GetAttrFloat(slides, "SlideHeight", m_slideHeight, 768.0f);
        if (!(m_slideWidth > 0)) m_slideWidth = 1024.0f;
        if (!(m_slideHeight > 0)) m_slideHeight = 768.0f;
        GetAttrFloat(root, "SlideRateOfChange", m_rateOfChange, 1.0f);
        GetAttrFloat(root, "SlideChangeRateByView", m_viewRate, 1.0f);
        GetAttrFloat(root, "SlideChangeRate", m_zoomPercent, 100.0f);
        // Zero or negative rates would divide by zero or turn pages inside out.
        if (!(m_rateOfChange > 0)) m_rateOfChange = 1.0f;
        if (!(m_viewRate > 0)) m_viewRate = 1.0f;
        if (!(m_zoomPercent > 0)) m_zoomPercent = 100.0f;
        int32_t shown = 0;
        if (!m_merge) {
            GetAttrInt(slides, "SlideBase", m_slideBase, 0);
            if (m_slideBase < 0) m_slideBase = 0;
            GetAttrInt(slides, "ShowSlideID", shown, 0);
        }
        CKpSlide* first = nullptr;
        // The build's options stay as they are while a document is read.
        const bool lecturePages = makesLecturePages();
        kp::xml::Element next;
        for (kp::xml::Element e = slides.firstChildElement("Slide"); e; e = next) {
            next = e.nextSiblingElement("Slide");
            CKpSlide* slide = createSlideObject(lecturePages);
            if (!slide) continue;
            if (!first) first = slide;
            m_owned.push_back(slide); // the creation reference
            m_visible.push_back(slide);
            m_visibleIndex.inserted(m_visible, m_visible.size() - 1);
            m_activeSlide = m_activeSlide ? m_activeSlide : slide;
            slide->ReadXml(e, document, flags);
            if (dropReadSlides) slides.discardChild(e);
        }
        m_activeSlide = nullptr;
        m_activeIndex = m_visible.empty() ? -1 : (m_restoreShownSlide ? shown : 0);
        if (m_activeIndex < 0 || size_t(m_activeIndex) >= m_visible.size()) m_activeIndex = m_visible.empty() ? -1 : 0;
        if (m_activeIndex >= 0) SetActiveSlide(m_visible[size_t(m_activeIndex)]);
        m_merge = false;
    }
    if (flags & loadDPBInformation) {
        const kp::xml::Element deleted = root.firstChildElement("DeleteSlides");
        for (kp::xml::Element e = deleted.firstChildElement("DeleteSlide"); e;
             e = e.nextSiblingElement("DeleteSlide")) {
            CKpSlide* slide = CreateSlideObject();
            if (!slide) continue;
            m_owned.push_back(slide);
            slide->ReadXml(e, document, flags);
        }
    }
    return S_OK;
}

// --- dual-board pairing ---

void CKpSlides::ForgetSlides() {
    SetActiveSlide(nullptr);
    m_activeIndex = -1;
    m_visible.clear();
    m_visibleIndex.cleared();
    std::vector<CKpSlide*> owned;
    owned.swap(m_owned);
    for (CKpSlide* slide : owned) static_cast<IKpSlide*>(slide)->Release();
}

void CKpSlides::CopyPageFrom(const CKpSlides& main) {
    m_slideWidth = main.m_slideWidth;
    m_slideHeight = main.m_slideHeight;
    m_viewRate = main.m_viewRate;
}

void CKpSlides::ForEachSlideCollectFiles(const QString& baseFolder, int32_t flags, QStringList& inside,
                                         QStringList& outside) {
    if (!(flags & loadBaseInformation)) return;
    for (CKpSlide* slide : m_visible) slide->CollectFiles(baseFolder, flags, inside, outside);
}
