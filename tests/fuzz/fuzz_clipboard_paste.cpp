// Item texts pasted from the clipboard ("KpSelectionItemRange" XML): any
// text is offered to the paste. A refused text adds nothing to the slide; an
// accepted one adds exactly the items the paste answers, and those items
// copy to a text that pastes again and copies back to the same text (only
// the fresh identities and the pasted position differ).
#include "canvas/document/DocumentTestKit.h"
#include "FuzzCheck.h"

#include "canvas/input/KpClipboard.h"

#include <QGuiApplication>
#include <QRegularExpression>

namespace {

const QString kFolder = QStringLiteral("/lessons/doc");

struct PasteTarget : DocumentFixture {
    PasteTarget() {
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        presentation->SetDataFolder(kFolder);
    }
    LONG count() const { return slides()->activeSlide()->itemList()->GetItemCount(CKpPrimitiveItems::List::Shown); }
};

QString copied(const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items) {
    std::vector<IKpPrimitiveItem*> raw;
    for (const auto& item : items) raw.push_back(item.get());
    return kp::input::ItemRangeText(raw);
}

// The text without what a paste gives afresh: the identities, and the
// offset of each item (the paste moves the items to the slide's cascade).
QString withoutIds(QString text) {
    static const QRegularExpression id(QStringLiteral(" NetID=\"[^\"]*\""));
    static const QRegularExpression offset(QStringLiteral("( TransformMatrix=\"(?:[^,\"]*,){4})[^\"]*\""));
    return text.remove(id).replace(offset, QStringLiteral("\\1\""));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return kpfuzz::startApp<QGuiApplication>(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const bool refused = !kp::input::CheckPastedText(text, kFolder).isEmpty();
    QString first;
    size_t items = 0;
    {
        PasteTarget f;
        const LONG before = f.count();
        std::vector<kp::ComPtr<IKpPrimitiveItem>> pasted;
        const HRESULT hr = kp::input::PasteItemRange(f.presentation.get(), text, 0, 0, &pasted);
        KP_FUZZ_CHECK(f.count() == before + LONG(pasted.size()));
        if (refused) KP_FUZZ_CHECK(hr == E_INVALIDARG);
        // The document reader may refuse a text the check let through.
        if (hr == E_INVALIDARG) {
            KP_FUZZ_CHECK(pasted.empty());
            return 0;
        }
        KP_FUZZ_CHECK(SUCCEEDED(hr));
        KP_FUZZ_CHECK((hr == S_OK) == !pasted.empty());
        if (pasted.empty())
            return 0;
        first = copied(pasted);
        items = pasted.size();
    }
    KP_FUZZ_CHECK(kp::input::CheckPastedText(first, kFolder).isEmpty());
    PasteTarget g;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> again;
    KP_FUZZ_CHECK(kp::input::PasteItemRange(g.presentation.get(), first, 0, 0, &again) == S_OK);
    KP_FUZZ_CHECK(again.size() == items);
    KP_FUZZ_CHECK(withoutIds(copied(again)) == withoutIds(first));
    return 0;
}
