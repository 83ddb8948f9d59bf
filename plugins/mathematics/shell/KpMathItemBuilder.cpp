#include "plugins/mathematics/shell/KpMathItemBuilder.h"

#include "interfaces/IKpDocumentServices.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/framework/KpMathLog.h"

namespace kp::numerion {

namespace {

// The builder's rows, read from the class table: the branch of each class
// a figure command draws, and every name a class is made by (its own type
// name, then the older names lessons store for it).
constexpr std::size_t kBranchCount = [] {
    std::size_t n = 0;
    for (const MathClassRow& row : kMathClassRows) n += row.branch != 0;
    return n;
}();
constexpr auto kBranches = [] {
    std::array<MathBranchRow, kBranchCount> rows{};
    std::size_t n = 0;
    for (const MathClassRow& row : kMathClassRows)
        if (row.branch != 0) rows[n++] = {row.branch, row.typeName};
    return rows;
}();
static_assert(std::size(kBranches) == 43);

constexpr std::size_t kTypeNameCount = [] {
    std::size_t n = 0;
    for (const MathClassRow& row : kMathClassRows) {
        ++n;
        for (const char16_t* name : row.olderNames) n += name != nullptr;
    }
    return n;
}();
constexpr auto kTypeNames = [] {
    std::array<MathTypeNameRow, kTypeNameCount> rows{};
    std::size_t n = 0;
    for (const MathClassRow& row : kMathClassRows) {
        rows[n++] = {row.typeName, row.typeName};
        for (const char16_t* name : row.olderNames)
            if (name) rows[n++] = {name, row.typeName};
    }
    return rows;
}();
static_assert(std::size(kTypeNames) == 82);

} // namespace

std::span<const MathBranchRow> MathBranchTable() { return kBranches; }
std::span<const MathTypeNameRow> MathTypeNameTable() { return kTypeNames; }

const char16_t* MathTypeOfBranch(uint32_t branch) {
    for (const MathBranchRow& row : kBranches)
        if (row.branch == branch) return row.typeName;
    return nullptr;
}

const char16_t* MathTypeOfName(QStringView name) {
    for (const MathTypeNameRow& row : kTypeNames)
        if (name == QStringView(row.name)) return row.typeName;
    return nullptr;
}

bool IsBranchAvailable(uint32_t branch) {
    const char16_t* type = MathTypeOfBranch(branch);
    return type && IsMathClassRegistered(QString::fromUtf16(type));
}

// An opened lesson's entries lie in the folder beside its file (the file's
// path and ".Directory"); a lesson never saved has its files in the
// presentation's data folder.
QString MathDocumentFolder(IKpPresentation* presentation) {
    if (!presentation) return {};
    QString pathName;
    if (SUCCEEDED(presentation->get_PathName(&pathName)) && !pathName.isEmpty())
        return pathName + QStringLiteral(".Directory/");
    QString folder;
    if (kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(presentation))
        services->GetDataFolder(&folder);
    return folder;
}

HRESULT MakeMathItem(const QString& typeName, IKpPresentation* presentation, IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    const char16_t* type = MathTypeOfName(typeName);
    if (!type) return E_FAIL;
    MathItemContext context;
    context.documentFolder = MathDocumentFolder(presentation);
    IKpPrimitiveItem* made = nullptr;
    const HRESULT hr =
        CreateMathItem(QString::fromUtf16(type), kp::iidOf<IKpPrimitiveItem>(), reinterpret_cast<void**>(&made), &context);
    if (FAILED(hr) || !made) return FAILED(hr) ? hr : E_FAIL;
    *item = made;
    return S_OK;
}

} // namespace kp::numerion
