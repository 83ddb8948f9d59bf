// The effects plug-in's two elements of the main frame and the callback
// objects the frame asks about them: the "Effects interactive panel" (its
// content the effect editor frame) and the "Slide effects" tab of the slide
// pane (its content the slide effect frame). Each proxy makes its frame and
// ends it when its last reference goes.
#pragma once

#include "interfaces/IKpUIElmentProxy.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"
#include "plugins/effects/ui/KpMainFrame.h"
#include "plugins/effects/ui/KpSlideEffectFrame.h"

#include <QImage>
#include <QPointer>

namespace kp::glamorel {

inline constexpr const char* kTabElementId = "PlugInEffectBTN_Slide.UIBtnSetParam";

// What both proxies share: the pictures 384 and 385 and the answers.
template <class Derived>
class CEffectElementProxy
    : public kp::ComObject<Derived, kp::DispatchImpl<Derived, IKpUIElmentProxy>, kp::Via<IDispatch, IKpUIElmentProxy>> {
public:
    static const kp::DispatchTable<Derived>& dispatchTable() {
        static const kp::DispatchTable<Derived> table;
        return table;
    }
    HRESULT GetParameter(const QString& index, const QString& subindex, intptr_t* value) override;
    // The frame's window handle (0 without frame).
    intptr_t frameWindow() const;
    const QImage& smallPicture() const { return m_small; }

protected:
    CEffectElementProxy();
    virtual QString elementId() const = 0;
    virtual QString caption() const = 0;
    virtual QWidget* frameWidget() const = 0;

    QImage m_small;
    QImage m_large;
};

class CUIPanelSetParam : public CEffectElementProxy<CUIPanelSetParam> {
public:
    ~CUIPanelSetParam() override;
    // Makes the effect editor frame; false (no frame kept) when it cannot be made.
    bool CreateFrameWindow();
    KpMainFrame* frame() const { return m_frame.data(); }

protected:
    QString elementId() const override;
    QString caption() const override;
    QWidget* frameWidget() const override { return m_frame.data(); }

private:
    QPointer<KpMainFrame> m_frame;
};

class CUIBtnSetParam : public CEffectElementProxy<CUIBtnSetParam> {
public:
    ~CUIBtnSetParam() override;
    bool CreateFrameWindow();
    KpSlideEffectFrame* frame() const { return m_frame.data(); }

protected:
    QString elementId() const override;
    QString caption() const override;
    QWidget* frameWidget() const override { return m_frame.data(); }

private:
    QPointer<KpSlideEffectFrame> m_frame;
};

} // namespace kp::glamorel
