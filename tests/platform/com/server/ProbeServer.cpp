// A small server module built from the com layer, loaded by the tests at run
// time to show what a real module's exports do.
#include "platform/com/KpModule.h"

#include <stdexcept>

struct IKpProbe : IUnknown {
    virtual HRESULT get_Answer(int32_t* value) = 0;
};
KP_DECLARE_IID(IKpProbe, "6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E40")

namespace {

class CKpProbe : public kp::ComObject<CKpProbe, IKpProbe> {
public:
    HRESULT get_Answer(int32_t* value) override {
        if (!value) return E_POINTER;
        *value = 42;
        return S_OK;
    }
};

// Construction throws: the exports must turn that into an error result.
class CKpBroken : public kp::ComObject<CKpBroken, IKpProbe> {
public:
    CKpBroken() { throw std::runtime_error("cannot construct"); }
    HRESULT get_Answer(int32_t*) override { return E_FAIL; }
};

const kp::ObjectMap& probeObjects() {
    static const kp::ObjectMap map(u"Probewell", {
        kp::classEntry<CKpProbe>(kp::guid("6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E41"), u"KpProbe"),
        kp::classEntry<CKpBroken>(kp::guid("6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E42"), u"KpBroken"),
    });
    return map;
}

} // namespace

KP_COM_SERVER_EXPORTS(probeObjects)
