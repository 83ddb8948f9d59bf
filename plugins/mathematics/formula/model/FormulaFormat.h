// The format set of formulas: face, colour, bold, italic and character set per
// node kind (nine entries shared by the kinds) and the font size per nesting
// level. One process-wide default set (DefaultFormulaFormat) serves every node.
#pragma once

#include "plugins/mathematics/formula/model/FormulaCanvas.h"

#include <QHash>
#include <QString>
#include <array>
#include <cstdint>

class KpArchive;

namespace kp::formula {

class CFormatInfoOb {
public:
    CFormatInfoOb() = default;
    CFormatInfoOb(QString face, Colour colour, int32_t bold, int32_t italic, uint8_t charSet)
        : faceName(std::move(face)), colour(colour), bold(bold), italic(italic), charSet(charSet) {}

    // Stores or loads: face, colour, bold, italic (int32 each but the face), character set (byte).
    void Serialize(KpArchive& ar);

    QString faceName = QStringLiteral("Times New Roman");
    Colour colour = 0;
    int32_t bold = 0;
    int32_t italic = 0;
    uint8_t charSet = 0;
};

class CBinTreeFormat {
public:
    static constexpr int EntryCount = 9;
    static constexpr int LevelCount = 5;

    CBinTreeFormat();
    CBinTreeFormat(const CBinTreeFormat& other);
    CBinTreeFormat& operator=(const CBinTreeFormat& other);

    // The entry of the kind, or none for a name outside the kinds.
    const CFormatInfoOb* Lookup(const QString& kindName) const;
    // The entry index of the kind, -1 when the set has none.
    int EntryIndexOf(const QString& kindName) const;
    CFormatInfoOb& Entry(int index) { return m_entries[size_t(index)]; }
    const CFormatInfoOb& Entry(int index) const { return m_entries[size_t(index)]; }

    // Level size 0 to 4 (general, script, higher script, symbol, symbol script).
    int32_t GetLevelSize(int index) const;
    void SetLevelSize(int index, int32_t size);

    // Copies every entry's values and the five sizes; the entries stay this set's own.
    void CopyFrom(const CBinTreeFormat& other);

    // Entries 0 to 6 and 8, then the five sizes. Loading reads into a copy and
    // takes it only when the whole record reads and every size is from 1 to
    // 1000 points; otherwise the set is left as it was and false is answered.
    bool Serialize(KpArchive& ar);

    // Kinds the set knows (the 49 of the node factory).
    QStringList KindNames() const;

    // Every entry of the default window-text colour takes the given one (the
    // picture stand-ins that key pure black out use 0x010101).
    void SetWindowTextColour(Colour c);

private:
    std::array<CFormatInfoOb, EntryCount> m_entries;
    QHash<QString, int> m_map; // kind name -> entry index
    std::array<int32_t, LevelCount> m_sizes{18, 15, 12, 24, 18};
};

// The process-wide default set.
CBinTreeFormat& DefaultFormulaFormat();

} // namespace kp::formula
