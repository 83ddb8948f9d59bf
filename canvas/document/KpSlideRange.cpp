/*
 * Collects slides through Add and runs one operation over all of them. Copy and Cut call each
 * slide directly, while Delete and the Change methods send a named command to the command buffer
 * of the presentation that CreateSlideRange sets. Delete identifies the slides by net id; the
 * Change methods share submit, which passes the slide pointers themselves.
 */
#include "canvas/document/KpSlideRange.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"

#include <QGuiApplication>

#include <algorithm>
#include <utility>

HRESULT CKpSlideRange::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}
HRESULT CKpSlideRange::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
HRESULT CKpSlideRange::GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }
HRESULT CKpSlideRange::Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}

// Takes no reference and does not look for duplicates, so a slide must outlive its place in the
// range. The order of adding is the order in which Copy and Cut work.
HRESULT CKpSlideRange::Add(IKpSlide* slide) {
    if (!slide) return E_FAIL;
    m_slides.push_back(slide);
    return S_OK;
}

// Compares counts only, not which slides they are: three in the range against two shown gives
// true. Without a presentation or slide list the limit is 0, so only an empty range passes.
bool CKpSlideRange::moreSlidesThanThePresentation() const {
    CKpSlides* list = m_presentation ? m_presentation->slides() : nullptr;
    return m_slides.size() > (list ? list->visible().size() : 0);
}

HRESULT CKpSlideRange::Copy() {
    if (moreSlidesThanThePresentation()) return E_FAIL;
    if (m_presentation) m_presentation->FireSlideChanged(QStringLiteral("PreSlidesCopy"), QString());
    // Each slide replaces the clipboard: the last slide of the range stays there.
    for (IKpSlide* slide : m_slides) slide->Copy();
    return S_OK;
}

HRESULT CKpSlideRange::Cut() {
    if (moreSlidesThanThePresentation()) return E_FAIL;
    // Without a clipboard to open nothing is copied, and so nothing is deleted.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return S_OK;
    // The loop runs over a copy, so a change to m_slides during a slide's Delete cannot disturb
    // the iteration.
    const std::vector<IKpSlide*> slides = m_slides;
    for (IKpSlide* slide : slides) {
        slide->Copy();
        slide->Delete();
    }
    return S_OK;
}

HRESULT CKpSlideRange::Delete() {
    // An empty range succeeds even without a presentation, because this test comes first.
    if (m_slides.empty()) return S_OK;
    if (!m_presentation) return E_FAIL;
    KpCommandArguments arguments;
    // One command carries the ids of the whole range, unlike Cut, which deletes slide by slide.
    for (IKpSlide* slide : m_slides) {
        uint64_t id = 0;
        slide->get_NetID(&id);
        arguments.netIds.push_back(id);
    }
    const HRESULT hr = CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(m_presentation),
                                                        QStringLiteral("Slides_Delete"), arguments);
    return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT CKpSlideRange::GetSlideFromRange(LONG index, IKpSlide** slide) {
    if (!slide) return E_POINTER;
    *slide = nullptr;
    // The index counts from 0: with three slides, 0 to 2 are valid and 3 fails with the out value
    // null. The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || size_t(index) >= m_slides.size()) return E_FAIL;
    *slide = m_slides[size_t(index)];
    (*slide)->AddRef();
    return S_OK;
}

HRESULT CKpSlideRange::submit(const QString& name, const QVariantList& values) {
    if (!m_presentation) return E_FAIL;
    KpCommandArguments arguments;
    for (IKpSlide* slide : m_slides) arguments.objects.push_back(slide);
    arguments.values = values;
    return CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(m_presentation), name, arguments);
}

HRESULT CKpSlideRange::ChangeBackFile(const QString& path) {
    submit(QStringLiteral("Slide_Change_BackFile"), {path});
    return S_OK;
}

HRESULT CKpSlideRange::ChangeColor(const QString& color) {
    submit(QStringLiteral("Slides_Change_Color"), {color});
    return S_OK;
}

HRESULT CKpSlideRange::ChangePos(LONG currentPos, LONG targetPos, IKpSlide** slide) {
    if (slide) *slide = nullptr;
    // The slide shown at the current position moves when the range holds it
    // (a range of every slide moves that one alone); otherwise the range's slides move.
    CKpSlides* list = m_presentation ? m_presentation->slides() : nullptr;
    IKpSlide* named = nullptr;
    // With A, B, C shown and all in the range, position 2 names C, and C alone moves. A position
    // outside the shown slides names none, so the whole range is sent.
    if (list && currentPos >= 0 && size_t(currentPos) < list->visible().size())
        named = static_cast<IKpSlide*>(list->visible()[size_t(currentPos)]);
    if (named && std::find(m_slides.begin(), m_slides.end(), named) != m_slides.end() && m_slides.size() > 1) {
        // submit reads its slides from m_slides, so the list is narrowed to the named slide for
        // this call and put back afterwards.
        const std::vector<IKpSlide*> all = std::exchange(m_slides, {named});
        submit(QStringLiteral("Slide_Change_Pos"), {int(targetPos)});
        m_slides = all;
    } else {
        submit(QStringLiteral("Slide_Change_Pos"), {int(targetPos)});
    }
    if (m_presentation) {
        LONG wnd = 0;
        if (SUCCEEDED(m_presentation->get_CanvasWnd(&wnd)) && wnd) {
            const QSize screen = CKpSlide::ScreenSize();
            m_presentation->RepaintRect(0, 0, float(screen.width()), float(screen.height()), VARIANT_TRUE);
        }
    }
    return S_OK;
}

HRESULT CKpSlideRange::Count(LONG* count) {
    if (!count) return E_POINTER;
    *count = LONG(m_slides.size());
    return S_OK;
}

HRESULT CreateSlideRange(CKpPresentation* presentation, IKpSlideRange** range) {
    if (!range) return E_POINTER;
    *range = nullptr;
    CKpSlideRange* made = nullptr;
    const HRESULT hr = CKpSlideRange::createObject(&made);
    if (FAILED(hr) || !made) return FAILED(hr) ? hr : E_OUTOFMEMORY;
    // The reference from createObject passes to the caller, hence no AddRef here.
    made->SetPresentation(presentation);
    *range = static_cast<IKpSlideRange*>(made);
    return S_OK;
}
