// IKpClickToChangeProperty: the property brush. A click with the brush asks
// the item under the pen whether it takes a property of that brush kind
// there, applies a property to it, or copies the item's property into the
// brush (ink strokes answer it).
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>

class QBrush;

struct IKpClickToChangeProperty : IUnknown {
    // S_OK with the property's category when the point lies on the item and
    // it takes the brush kind; S_FALSE for another kind; E_FAIL otherwise.
    virtual HRESULT QueryPropertyAt(float x, float y, const QString& brushKind, QString* category) = 0;
    virtual HRESULT ApplyProperty(const QString& category, const QString& brushKind, const QString& textureName,
                                  const QBrush* brush) = 0;
    virtual HRESULT CopyProperty(const QString& category, QString* outCategory, QString* brushKind,
                                 QString* textureName, QBrush* brush) = 0;
};
KP_DECLARE_IID(IKpClickToChangeProperty, "9F51003E-9FDD-4A8D-A2FF-6F458F049F80")
