// CKpActionPool: the presentation's catalogue of action kinds, one prototype
// setting per kind, from which every real setting is cloned. The module list
// makes one per presentation (MakeFor) and closes it when the lesson goes.
#pragma once

#include "canvas/lesson/KpActionSetting.h"
#include "interfaces/IKpActionSetting.h"
#include "platform/com/KpObject.h"

#include <memory>
#include <vector>

class CKpActionPool : public kp::ComObject<CKpActionPool, IKpActionPool> {
public:
    // The pool with the four prototypes "actionOpen", "actionGotoSlide",
    // "actionHyperlink", "actionEffect", owned by the presentation.
    static kp::ComPtr<CKpActionPool> MakeFor(IKpPresentation* presentation);

    void finalRelease();

    HRESULT get_Count(LONG* count) override;
    HRESULT Add2ActionPool(IKpActionSetting* setting) override;
    HRESULT GetActionFromPoolByIndex(const KpVariant& index, IKpActionSetting** setting) override;
    HRESULT GetActionFromPoolByType(const QString& type, IKpActionSetting** setting) override;

    // The lesson closes: its settings reach it no more, and a worker that
    // still waits for its turn gives up.
    void Close();
    const std::shared_ptr<kp::lesson::ActionOwnerLink>& link() const { return m_link; }

private:
    std::vector<IKpActionSetting*> m_entries;  // one reference each
    std::shared_ptr<kp::lesson::ActionOwnerLink> m_link = std::make_shared<kp::lesson::ActionOwnerLink>();
};
