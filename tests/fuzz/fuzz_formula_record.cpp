// The stored record of a formula tree as items read it from a lesson: any
// bytes either load, and then store to bytes that load and store the same
// again and lay out, or fail and leave the tree that was there unchanged.
#include "art/KpArchive.h"
#include "plugins/mathematics/formula/model/BinTree.h"
#include "FuzzCheck.h"

using namespace kp::formula;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    CBinTree tree;
    tree.NewTree(QStringLiteral("NT_BEGIN"));
    tree.SetText(QStringLiteral("before"));
    const QByteArray before = tree.Store();
    if (!tree.Load(bytes)) {
        KP_FUZZ_CHECK(tree.Store() == before);
        return 0;
    }
    const QByteArray once = tree.Store();
    CBinTree second;
    KP_FUZZ_CHECK(second.Load(once));
    KP_FUZZ_CHECK(second.Store() == once);
    StubCanvas canvas;
    const FormulaRect r = second.GetTreeRect(canvas);
    if (second.GetRoot()) {
        KP_FUZZ_CHECK(second.Draw(canvas, r, true));
        FormulaRect box = r;
        // Only a range, which answers its limits alone, may find nothing.
        KP_FUZZ_CHECK(second.HitTest(canvas, box, r.left, r.top) != nullptr ||
                      second.GetRoot()->GetKindName() == QLatin1String("NT_RANGE"));
        (void)second.GetRoot()->ToFormulaText();
    }
    return 0;
}
