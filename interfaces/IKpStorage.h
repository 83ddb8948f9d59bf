// IKpStorage: an item stores itself as one XML element named after its type.
#pragma once

#include "interfaces/KpEnumerations.h"
#include "platform/com/KpUnknown.h"
#include "platform/xml/KpXml.h"

#include <QString>

struct IKpStorage : IUnknown {
    // The item's element as XML text.
    virtual HRESULT ToString(SaveFileOption option, QString* xml) = 0;
    // Replaces the item's state by such a text.
    virtual HRESULT FromString(const QString& xml, LoadFileOption option) = 0;
    virtual HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                 SaveFileOption option) = 0;
    virtual HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                   LoadFileOption option) = 0;
    virtual HRESULT GetStorageState(VARIANT_BOOL* value) = 0;
};
KP_DECLARE_IID(IKpStorage, "B47D7131-6162-4247-A362-2F8C45159831")
