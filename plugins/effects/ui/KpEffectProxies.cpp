#include "plugins/effects/ui/KpEffectProxies.h"

#include "platform/ui/KpUiWidgets.h"
#include "plugins/effects/ui/KpEffectPictures.h"
#include "plugins/effects/ui/KpEffectStrings.h"

#include <QLoggingCategory>

#include <new>

Q_DECLARE_LOGGING_CATEGORY(glamorelLog)

namespace kp::glamorel {

template <class Derived>
CEffectElementProxy<Derived>::CEffectElementProxy() : m_small(LoadEffectPicture(384)), m_large(LoadEffectPicture(385)) {}

template <class Derived>
HRESULT CEffectElementProxy<Derived>::GetParameter(const QString& index, const QString&, intptr_t* value) {
    if (!value) return E_POINTER;
    // Names compared exactly, case included; an unknown one leaves the answer.
    if (index == u"ID" || index == u"Caption") {
        auto* text = new (std::nothrow) QString(index == u"ID" ? elementId() : caption());
        if (!text) return E_OUTOFMEMORY;
        *value = reinterpret_cast<intptr_t>(text);
    } else if (index == u"UIEState") {
        // Never kept disabled, never shown checked: the caller's value stays.
    } else if (index == u"Image_Small") {
        *value = m_small.isNull() ? 0 : reinterpret_cast<intptr_t>(&m_small);
    } else if (index == u"Image_Large") {
        *value = m_large.isNull() ? 0 : reinterpret_cast<intptr_t>(&m_large);
    }
    return S_OK;
}

template <class Derived>
intptr_t CEffectElementProxy<Derived>::frameWindow() const {
    return kp::ui::windowHandleOf(frameWidget());
}

template class CEffectElementProxy<CUIPanelSetParam>;
template class CEffectElementProxy<CUIBtnSetParam>;

namespace {
// Made without parent and hidden; the main frame makes it the element's content.
template <class Frame>
Frame* makeFrame(const char* what) {
    auto* frame = new Frame;
    frame->resize(300, 600);
    if (!frame->Create()) {
        qCWarning(glamorelLog) << "effects plug-in: the" << what << "cannot be made";
        delete frame;
        return nullptr;
    }
    return frame;
}
} // namespace

CUIPanelSetParam::~CUIPanelSetParam() {
    // The panel ends with its proxy; a frame the main frame destroyed is gone already.
    if (KpMainFrame* frame = m_frame.data()) frame->CloseWindow();
}

bool CUIPanelSetParam::CreateFrameWindow() {
    if (m_frame) return true;
    KpMainFrame* frame = makeFrame<KpMainFrame>("effect editor");
    if (!frame) return false;
    frame->slideShowRunning = [] { return Services().slideShowRunning && Services().slideShowRunning(); };
    m_frame = frame;
    return true;
}

QString CUIPanelSetParam::elementId() const { return EffectString(1010); }
QString CUIPanelSetParam::caption() const { return EffectString(102); }

CUIBtnSetParam::~CUIBtnSetParam() {
    if (KpSlideEffectFrame* frame = m_frame.data()) frame->CloseWindow();
}

bool CUIBtnSetParam::CreateFrameWindow() {
    if (m_frame) return true;
    KpSlideEffectFrame* frame = makeFrame<KpSlideEffectFrame>("slide effect frame");
    if (!frame) return false;
    frame->pageEffect = []() -> IKpPageEffectAccess* { return Services().pageEffect ? Services().pageEffect() : nullptr; };
    m_frame = frame;
    return true;
}

QString CUIBtnSetParam::elementId() const { return QString::fromLatin1(kTabElementId); }
QString CUIBtnSetParam::caption() const { return EffectString(101); }

} // namespace kp::glamorel
