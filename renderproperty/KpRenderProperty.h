// CKpRenderProperty: the stand-alone render property object of the Bedrove
// server, for pen descriptions that belong to no item (the frame's pens, the
// module list, the plug-ins).
#pragma once

#include "interfaces/IKpRenderPropertyImpl.h"
#include "platform/com/KpObject.h"

// {D256F4DE-0BCB-4E71-95DF-F3F532E2BB0D}
constexpr CLSID CLSID_KpRenderProperty = kp::guid("D256F4DE-0BCB-4E71-95DF-F3F532E2BB0D");

class CKpRenderProperty : public kp::ComObject<CKpRenderProperty, IKpRenderPropertyImpl<CKpRenderProperty>> {
public:
    static constexpr bool aggregatable = true;
};
