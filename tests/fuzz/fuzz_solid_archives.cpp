// The solids' state copies as an item's stored archive hands them over: the
// first byte picks one of the ten solids, the rest is its archive. Any
// bytes read within them; a copy that loads stores bytes that load and store
// to the same bytes again; whatever was read builds paths of finite points
// that end, and an outline box with left <= right.
#include "plugins/mathematics/solids/KpSolidRound.h"
#include "plugins/mathematics/solids/KpSolidStraight.h"
#include "FuzzCheck.h"

#include <QLoggingCategory>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<KpSolidFrame> make(int kind) {
    using namespace kp::solids;
    std::unique_ptr<KpSolidFrame> s;
    switch (kind % 10) {
    case 0: s = std::make_unique<KpSolidPyramid<>>(); break;
    case 1: s = std::make_unique<KpSolidPrism<>>(); break;
    case 2: s = std::make_unique<KpSolidCube<>>(); break;
    case 3: s = std::make_unique<KpSolidFrustumOfPrism<>>(); break;
    case 4: s = std::make_unique<KpSolidCylinder<>>(); break;
    case 5: s = std::make_unique<KpSolidCone<>>(); break;
    case 6: s = std::make_unique<KpSolidFrustumOfCone<>>(); break;
    case 7: s = std::make_unique<KpSolidSphere<>>(); break;
    case 8: s = std::make_unique<KpSolidHalfSphere<>>(); break;
    default: s = std::make_unique<KpSolidIntersectingPlanes<>>(); break;
    }
    s->initObject();
    return s;
}

QByteArray stored(KpSolidFrame& s) {
    QByteArray bytes;
    KpArchive out(&bytes);
    s.serialize(out);
    return bytes;
}

void checkPaths(KpSolidFrame& s) {
    s.UpdateFillRegions();
    for (const FillRegion& r : s.m_fillRegions) {
        if (!r.m_shape) continue;
        int32_t n = 0;
        for (; r.m_shape[n].code != ART_END; ++n) {
            KP_FUZZ_CHECK(std::isfinite(r.m_shape[n].x) && std::isfinite(r.m_shape[n].y));
            KP_FUZZ_CHECK(n < 20000000);
        }
    }
    const KpArtRect box = s.getMinRect();
    KP_FUZZ_CHECK(box.left <= box.right);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 12) return 0;
    QLoggingCategory::setFilterRules(QStringLiteral("kp.numerion.warning=false"));
    const int kind = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    auto first = make(kind);
    KpArchive in(bytes);
    first->serialize(in);
    KP_FUZZ_CHECK(in.position() <= bytes.size());
    checkPaths(*first);
    if (!in.ok()) return 0;
    const QByteArray once = stored(*first);
    auto second = make(kind);
    KpArchive again(once);
    second->serialize(again);
    KP_FUZZ_CHECK(again.ok());
    KP_FUZZ_CHECK(again.remaining() == 0);
    KP_FUZZ_CHECK(stored(*second) == once);
    checkPaths(*second);
    return 0;
}
