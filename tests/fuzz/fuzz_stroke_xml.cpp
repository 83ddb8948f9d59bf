// The stroke items' XML (points, times, pressures, smoothed points, fill and
// pixel-erase records, nib paths) for every stroke kind: the first byte picks
// the kind, the rest is the element's text. A stroke that reads writes XML
// that reads again, and from then on every reading writes the very same XML.
#include "FuzzCheck.h"

#include "ink/strokes/KpBrushStroke.h"
#include "ink/strokes/KpBrushStrokeVelocity.h"
#include "ink/strokes/KpCombineStroke.h"
#include "ink/strokes/KpFluorescentStroke.h"
#include "ink/strokes/KpLaserStroke.h"
#include "ink/strokes/KpSelectStroke.h"
#include "ink/strokes/KpSmoothStroke.h"
#include "ink/strokes/KpStrokeTexture.h"

#include <QGuiApplication>

namespace {

template <class T> bool read(const QString& xml, QString* written) {
    kp::ComPtr<T> stroke = T::create();
    IKpStorage* storage = static_cast<IKpStorage*>(stroke.get());
    if (storage->FromString(xml, LoadFileOption(loadBaseInformation)) != S_OK) return false;
    KP_FUZZ_CHECK(SUCCEEDED(storage->ToString(SaveFileOption(saveBaseInformation), written)));
    return true;
}

template <class T> void roundTrip(const QString& text) {
    QString first;
    if (!read<T>(text, &first)) return;
    QString second;
    KP_FUZZ_CHECK(read<T>(first, &second));
    // From the second round on (when the stroke has its identity and every
    // child its stored form) nothing changes.
    QString third;
    KP_FUZZ_CHECK(read<T>(second, &third));
    KP_FUZZ_CHECK(third == second);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return kpfuzz::startApp<QGuiApplication>(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    kpfuzz::Input in(data, size);
    const uint8_t kind = in.u8();
    const std::string rest = in.rest();
    const QString text = QString::fromUtf8(rest.data(), int(rest.size()));
    switch (kind % 8) {
    case 0: roundTrip<CKpSmoothStroke>(text); break;
    case 1: roundTrip<CKpBrushStroke>(text); break;
    case 2: roundTrip<CKpBrushStrokeVelocity>(text); break;
    case 3: roundTrip<CKpCombineStroke>(text); break;
    case 4: roundTrip<CKpFluorescentStroke>(text); break;
    case 5: roundTrip<CKpLaserStroke>(text); break;
    case 6: roundTrip<CKpSelectStroke>(text); break;
    case 7: roundTrip<CKpStrokeTexture>(text); break;
    }
    return 0;
}
