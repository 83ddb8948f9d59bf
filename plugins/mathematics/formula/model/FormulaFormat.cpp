/*
 * Fills a format set with defaults, resolves kind names to entries and moves the set to and from
 * an archive. The map from name to entry is built by the default constructor and is the same in
 * every set, so copying transfers only entries and sizes. Loading fills a temporary set first and
 * ends in CopyFrom, so a refused record changes nothing. DefaultFormulaFormat hands out one shared
 * object, so a change made through it reaches all its users.
 */
#include "plugins/mathematics/formula/model/FormulaFormat.h"

#include "art/KpArchive.h"
#include "plugins/mathematics/formula/model/FormulaLog.h"

#include <QStringList>

namespace kp::formula {

namespace {
struct KindEntry {
    const char* kind;
    int entry;
};
// Which entry each kind uses.
constexpr KindEntry kKindEntries[] = {
    {"NT_STANDARD", 0}, {"NT_PLACEHOLDER", 0}, {"NT_DERIVE", 0}, {"NT_INTEGRAND", 0}, {"NT_INDEX", 0},
    {"NT_MATRIX", 0}, {"NT_LINE", 0}, {"NT_ELEMENT", 0}, {"NT_LABEL", 0},
    {"NT_VARIABLE", 1},
    {"NT_CONSTANT", 2},
    {"NT_NUMBER", 3},
    {"NT_FUNC", 4}, {"NT_USERFUNC", 4}, {"NT_EXTFUNC", 4}, {"NT_LIMES", 4}, {"NT_BINOMIAL", 4},
    {"NT_DIVISION", 5}, {"NT_POWERTO", 5}, {"NT_BEGIN", 5}, {"NT_PLUS", 5}, {"NT_MINUS", 5}, {"NT_TIMES", 5},
    {"NT_EQUATION", 5}, {"NT_PARTDERIVE", 5}, {"NT_RANGE", 5}, {"NT_OPERATOR", 5}, {"NT_CROSS", 5},
    {"NT_NTHROOT", 6}, {"NT_ROOT", 6}, {"NT_CHUHAO", 6}, {"NT_CHUHAO1", 6}, {"NT_BRACE", 6}, {"NT_SUM", 6},
    {"NT_INTEGRAL", 6}, {"NT_POISON", 6}, {"NT_VECTOR", 6}, {"NT_NABLA", 6}, {"NT_LAPLACE", 6},
    {"NT_ARROWS", 6}, {"NT_INFINITY", 6},
    {"NT_PLANCK", 7}, {"NT_LAMBDA", 7},
    {"NT_PROD", 8}, {"NT_PROD1", 8}, {"NT_PROD2", 8}, {"NT_PROD3", 8}, {"NT_SXDB", 8}, {"NT_PI", 8},
};
// Catches a kind added or dropped by accident, though not a name listed twice.
static_assert(std::size(kKindEntries) == 49);

// Entry 7, used by NT_PLANCK and NT_LAMBDA, is not part of the record. Storing and loading both
// walk this list, so its order is the record's order.
constexpr int kStoredEntries[] = {0, 1, 2, 3, 4, 5, 6, 8};
} // namespace

// Both branches must keep the same order and widths, since the record carries no field names.
void CFormatInfoOb::Serialize(KpArchive& ar) {
    if (ar.IsStoring()) {
        ar.writeString(faceName);
        ar.writeU32(colour);
        ar.writeI32(bold);
        ar.writeI32(italic);
        ar.writeU8(charSet);
    } else {
        faceName = ar.readString();
        colour = ar.readU32();
        bold = ar.readI32();
        italic = ar.readI32();
        charSet = ar.readU8();
    }
}

CBinTreeFormat::CBinTreeFormat() {
    const Colour text = FormulaSystemColours::WindowText;
    const QString times = QStringLiteral("Times New Roman");
    const QString symbol = QStringLiteral("Symbol");
    // The position in this list is the index used by kKindEntries. Colours hold red in the lowest
    // byte, so entry 3 for numbers (0x0000FF) is red and entry 4 for functions (0xFF0000) is blue.
    m_entries = {CFormatInfoOb(times, text, 0, 0, 0),
                 CFormatInfoOb(times, 0x800000, 0, 1, 0),
                 CFormatInfoOb(times, 0x000080, 0, 0, 0),
                 CFormatInfoOb(times, 0x0000FF, 0, 0, 0),
                 CFormatInfoOb(times, 0xFF0000, 1, 0, 0),
                 CFormatInfoOb(symbol, text, 0, 0, 2),
                 CFormatInfoOb(symbol, text, 0, 0, 2),
                 CFormatInfoOb(QStringLiteral("MT Extra"), text, 0, 0, 2),
                 CFormatInfoOb(QStringLiteral("宋体"), text, 0, 0, 1)};
    for (const auto& k : kKindEntries) m_map.insert(QString::fromLatin1(k.kind), k.entry);
}

// Runs the default constructor first because CopyFrom does not copy the kind map.
CBinTreeFormat::CBinTreeFormat(const CBinTreeFormat& other) : CBinTreeFormat() { CopyFrom(other); }

CBinTreeFormat& CBinTreeFormat::operator=(const CBinTreeFormat& other) {
    CopyFrom(other);
    return *this;
}

// The pointer leads into this set's own array, so it lives as long as the set and shows later
// changes to the entry.
const CFormatInfoOb* CBinTreeFormat::Lookup(const QString& kindName) const {
    const int i = EntryIndexOf(kindName);
    return i < 0 ? nullptr : &m_entries[size_t(i)];
}

int CBinTreeFormat::EntryIndexOf(const QString& kindName) const { return m_map.value(kindName, -1); }

// An index outside 0 to 4 answers the general size, whereas SetLevelSize ignores such an index.
int32_t CBinTreeFormat::GetLevelSize(int index) const {
    return index >= 0 && index < LevelCount ? m_sizes[size_t(index)] : m_sizes[0];
}

void CBinTreeFormat::SetLevelSize(int index, int32_t size) {
    if (index >= 0 && index < LevelCount) m_sizes[size_t(index)] = size;
}

void CBinTreeFormat::CopyFrom(const CBinTreeFormat& other) {
    if (&other == this) return;
    for (int i = 0; i < EntryCount; ++i) m_entries[size_t(i)] = other.m_entries[size_t(i)];
    m_sizes = other.m_sizes;
}

bool CBinTreeFormat::Serialize(KpArchive& ar) {
    if (ar.IsStoring()) {
        for (int i : kStoredEntries) m_entries[size_t(i)].Serialize(ar);
        for (int32_t s : m_sizes) ar.writeI32(s);
        return true;
    }
    // Starting from a copy of this set keeps the present entry 7, which the record does not hold,
    // when the result is copied back.
    CBinTreeFormat read(*this);
    for (int i : kStoredEntries) read.m_entries[size_t(i)].Serialize(ar);
    for (auto& s : read.m_sizes) s = ar.readI32();
    if (!ar.ok()) {
        qCWarning(formulaLog) << "formula format record ends early; format kept";
        return false;
    }
    // One size out of range refuses the whole record, including its entries.
    for (int32_t s : read.m_sizes) {
        if (s < 1 || s > 1000) {
            qCWarning(formulaLog) << "formula format record holds level size" << s << "; format kept";
            return false;
        }
    }
    CopyFrom(read);
    return true;
}

QStringList CBinTreeFormat::KindNames() const {
    QStringList names;
    for (const auto& k : kKindEntries) names << QString::fromLatin1(k.kind);
    return names;
}

void CBinTreeFormat::SetWindowTextColour(Colour c) {
    // These are the entries built with the window-text colour. They are overwritten even if their
    // colour has been changed since.
    for (int i : {0, 5, 6, 7, 8}) m_entries[size_t(i)].colour = c;
}

Q_LOGGING_CATEGORY(formulaLog, "kp.numerion.formula")

CBinTreeFormat& DefaultFormulaFormat() {
    // Built on the first call and kept until the program ends.
    static CBinTreeFormat set;
    return set;
}

} // namespace kp::formula
