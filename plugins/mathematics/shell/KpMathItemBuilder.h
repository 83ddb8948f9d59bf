// The maths item builder's two tables: the class each pen branch (command
// id) draws, and the type names the builder accepts, older names included,
// each with the class it makes, both read from the class table. A kind takes
// part once its class is declared (KindInterface, or KP_MATH_KIND on a base
// of its own, and so registered under its own type name); the builder makes nothing for a kind not registered.
#pragma once

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>

namespace kp::numerion {

// The branch id the maths pen starts with (draws nothing).
inline constexpr uint32_t kNoFigureBranch = 52;

struct MathBranchRow {
    uint32_t branch;
    const char16_t* typeName; // the type name of the class the branch draws
};
struct MathTypeNameRow {
    const char16_t* name;     // a type name as stored (the class's own or an older one)
    const char16_t* typeName; // the type name of the class it makes
};

std::span<const MathBranchRow> MathBranchTable();
std::span<const MathTypeNameRow> MathTypeNameTable();

// The type name of the class a branch draws; null for a branch that draws
// nothing.
const char16_t* MathTypeOfBranch(uint32_t branch);
// The type name of the class a stored name makes (first equal name of the
// table, letter case counts); null for any other name.
const char16_t* MathTypeOfName(QStringView name);
// True when the branch draws a class that is registered.
bool IsBranchAvailable(uint32_t branch);

// The folder a maths item made for the presentation reads its texture
// pictures from: the opened lesson's extraction folder, else the
// presentation's data folder ("" without either).
QString MathDocumentFolder(IKpPresentation* presentation);

// A new maths item of the class named (one reference for the caller), told
// the presentation's document folder. E_FAIL for a name of no class, or a
// class that is not registered (a log line); E_POINTER without an out.
HRESULT MakeMathItem(const QString& typeName, IKpPresentation* presentation, IKpPrimitiveItem** item);

} // namespace kp::numerion
