// The stored text of a plane geometry item as a lesson gives it: any text is
// read by the segment and the geometric segment without a crash, the items
// paint with finite paths, and what they then store reads back to the same
// text.
#include "plugins/mathematics/plane/KpMath2DAngle.h"
#include "plugins/mathematics/plane/KpMath2DArcSector.h"
#include "plugins/mathematics/plane/KpMath2DGeoSegment.h"
#include "plugins/mathematics/plane/KpMath2DSegment.h"
#include "FuzzCheck.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace {

QString stored(IKpPrimitiveItem* item) {
    QString xml;
    kp::query<IKpStorage>(item)->ToString(SaveFileOption(saveBaseInformation), &xml);
    return xml.remove(QRegularExpression(QStringLiteral(" NetID=\"[^\"]*\"")));
}

template <class T>
void check(const QString& text) {
    kp::ComPtr<T> item = T::create();
    if (!item) return;
    kp::query<IKpStorage>(static_cast<IKpPrimitiveItem*>(item.get()))->FromString(text, loadBaseInformation);
    QImage image(64, 64, QImage::Format_ARGB32);
    {
        QPainter painter(&image);
        item->PerformItemPaint(&painter, 0, 0, 64, 64);
    }
    for (const FillRegion& r : item->m_fillRegions)
        for (const ArtVpath* p = r.m_shape; p && p->code != ART_END; ++p)
            KP_FUZZ_CHECK(std::isfinite(p->x) && std::isfinite(p->y));
    KP_FUZZ_CHECK(item->m_controlX.size() == item->getControlCount());
    const QString once = stored(item.get());
    kp::ComPtr<T> second = T::create();
    kp::query<IKpStorage>(static_cast<IKpPrimitiveItem*>(second.get()))->FromString(once, loadBaseInformation);
    KP_FUZZ_CHECK(stored(second.get()) == once);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 14) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    check<CKpMath2DSegment>(text);
    check<CKpMath2DGeoSegment>(text);
    check<CKpMath2DArcSector>(text);
    check<CKpMath2DAngle>(text);
    return 0;
}
