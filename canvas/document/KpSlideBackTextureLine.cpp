#include "canvas/document/KpSlideBackTextureLine.h"

#include "helpers/KpHelperString.h"
#include "helpers/KpHelperXml.h"
#include "platform/xml/KpXml.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace {
// Each quotient is kept as a 32-bit float before the next step.
float q(float a, float b) { return b == 0.0f ? 0.0f : float(a / b); }

// The values of an entry the text shows, reals by their bits: equal values
// give the same text.
struct StoredValues {
    int32_t type, dash, horizontalCount, verticalCount;
    uint32_t color, width, horizonRange, verticalRange;
    bool operator==(const StoredValues&) const = default;
};
StoredValues storedValues(const KpBackTextureLineProperty& e) {
    return {e.Type,
            e.Dash,
            e.HorizontalCount,
            e.VerticalCount,
            e.Color,
            std::bit_cast<uint32_t>(e.Width),
            std::bit_cast<uint32_t>(e.HorizonRange),
            std::bit_cast<uint32_t>(e.VerticalRange)};
}
// The last text made on this thread and the values it shows: the slides of
// a document mostly carry the same set.
struct LastText {
    std::vector<StoredValues> values;
    std::string text;
};
} // namespace

KpBackTextureLineProperty::KpBackTextureLineProperty(int32_t type, float screenWidth, float screenHeight)
    : Type(type) {
    static const int32_t counts[11][2] = {{0, 0}, {9, 9}, {12, 12}, {8, 6}, {4, 4}, {4, 4},
                                          {5, 5}, {4, 4}, {4, 4},   {5, 5}, {8, 8}};
    if (type < 1 || type > 10) {
        Color = 0xFF000000u;
        Width = 0.0f;
        Dash = 0;
        HorizonRange = VerticalRange = 0.0f;
        HorizontalCount = VerticalCount = 0;
        return;
    }
    Width = 1.0f;
    Dash = 0;
    switch (type) {
    case 1: case 2: case 3: case 9: Color = 0xFF000000u; break;
    case 10: Color = 0xFFFF0000u; break;
    default: Color = 0xFF32CD32u; break;
    }
    ComputeRanges(counts[type][0], counts[type][1], screenWidth, screenHeight);
}

void KpBackTextureLineProperty::ComputeRanges(int32_t a, int32_t b, float ws, float hs) {
    if (Type < 1 || Type > 10) return;
    HorizontalCount = a;
    VerticalCount = b;
    const float fa = float(a), fb = float(b);
    switch (Type) {
    case 1: HorizonRange = q(hs, fa); VerticalRange = q(hs, fb); break;
    case 2: HorizonRange = q(ws, fa); VerticalRange = q(ws, fb); break;
    case 3: HorizonRange = q(ws, fa); VerticalRange = q(hs, fb); break;
    case 4: case 5: HorizonRange = q(ws, fa); VerticalRange = HorizonRange; break;
    case 6: case 9: {
        const float y = q(q(hs, fa), Type == 6 ? 5.0f : 6.0f);
        const float twoY = 2.0f * y;
        HorizonRange = float(twoY - q(twoY, fa + 1.0f));
        VerticalRange = y;
        break;
    }
    case 7: HorizonRange = q(ws, fa); VerticalRange = q(HorizonRange, 5.0f); break;
    case 8: HorizonRange = q(2.0f * q(ws, fa), 3.0f); VerticalRange = q(HorizonRange, 5.0f); break;
    case 10: HorizonRange = q(q(ws, fa), 3.0f); VerticalRange = q(ws, fa); break;
    default: break;
    }
}

KpSlideBackTextureLine::KpSlideBackTextureLine(float screenWidth, float screenHeight)
    : m_screenWidth(screenWidth), m_screenHeight(screenHeight) {
    ResetDefaults();
}

void KpSlideBackTextureLine::ResetDefaults() {
    m_entries.clear();
    m_entries.reserve(11);
    for (int32_t t = 0; t <= 10; ++t)
        m_entries.push_back(std::make_unique<KpBackTextureLineProperty>(t, m_screenWidth, m_screenHeight));
}

const KpBackTextureLineProperty* KpSlideBackTextureLine::FindProperty(int32_t type) const {
    if (type == 0) return nullptr;
    for (const auto& e : m_entries)
        if (e->Type == type) return e.get();
    return nullptr;
}

QString KpSlideBackTextureLine::GetXml() const {
    std::string text;
    GetXmlUtf8(text);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void KpSlideBackTextureLine::GetXmlUtf8(std::string& out) const {
    thread_local LastText last;
    bool same = !last.text.empty() && last.values.size() == m_entries.size();
    for (size_t i = 0; same && i < m_entries.size(); ++i) same = storedValues(*m_entries[i]) == last.values[i];
    if (same) {
        out = last.text;
        return;
    }
    writeXmlUtf8(out);
    last.values.clear();
    for (const auto& e : m_entries) last.values.push_back(storedValues(*e));
    last.text = out;
}

// Written as text directly: one element per entry, each attribute left out
// at its default, in the form the XML layer prints (no spaces, "/>" closing
// empty elements). Every value is a number, so nothing needs escaping.
void KpSlideBackTextureLine::writeXmlUtf8(std::string& out) const {
    out.assign("<BackTextureLine");
    if (m_entries.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    auto integer = [&](const char* name, int32_t value, int32_t fallback) {
        if (value == fallback) return;
        out += name;
        kp::xml::appendNumberText(out, value);
        out += '"';
    };
    auto real = [&](const char* name, float value, float fallback) {
        if (std::fabs(double(value) - double(fallback)) <= 1e-6) return;
        out += name;
        kp::xml::appendNumberText(out, value);
        out += '"';
    };
    for (const auto& e : m_entries) {
        out += "<LineProperty";
        integer(" Type=\"", e->Type, 1);
        if (e->Color != 0xFF000000u) {
            char color[KpHelperString::Utf8::kColorSize];
            KpHelperString::Utf8::FormatColor(e->Color, color);
            out += " color=\"";
            out += color;
            out += '"';
        }
        real(" Width=\"", e->Width, 1.0f);
        integer(" Dash=\"", e->Dash, 0);
        real(" HorizonRange=\"", e->HorizonRange, 30.0f);
        real(" VerticalRange=\"", e->VerticalRange, 30.0f);
        integer(" HorizontalCount=\"", e->HorizontalCount, 4);
        integer(" VerticalCount=\"", e->VerticalCount, 3);
        out += "/>";
    }
    out += "</BackTextureLine>";
}

void KpSlideBackTextureLine::LoadXml(const QString& text, int32_t flags) {
    m_entries.clear();
    kp::xml::Document doc;
    const bool parsed = !text.isEmpty() && doc.loadXml(text).ok();
    if (!(flags & 1)) return;
    if (parsed) {
        const kp::xml::Element root = doc.documentElement();
        for (kp::xml::Element c = root.firstChildElement(); c; c = c.nextSiblingElement()) {
            auto e = std::make_unique<KpBackTextureLineProperty>(1, m_screenWidth, m_screenHeight);
            using namespace KpHelperXml;
            GetAttrInt(c, "Type", e->Type, 1);
            GetAttrColor(c, "color", e->Color, 0xFF000000u);
            GetAttrFloat(c, "Width", e->Width, 1.0f);
            GetAttrInt(c, "Dash", e->Dash, 0);
            GetAttrFloat(c, "HorizonRange", e->HorizonRange, 30.0f);
            GetAttrFloat(c, "VerticalRange", e->VerticalRange, 30.0f);
            GetAttrInt(c, "HorizontalCount", e->HorizontalCount, 4);
            GetAttrInt(c, "VerticalCount", e->VerticalCount, 3);
            m_entries.push_back(std::move(e));
        }
    }
    if (m_entries.size() < 11) ResetDefaults();
}

// Slides of one document nearly always hold the same text: the entries the
// last text gave (for the same screen) are copied, not read again.
void KpSlideBackTextureLine::LoadXmlUtf8(const char* text, int32_t flags) {
    if (!(flags & 1)) {
        m_entries.clear();
        return;
    }
    struct LastRead {
        bool valid = false;
        std::string text;
        float screenWidth = 0.0f;
        float screenHeight = 0.0f;
        std::vector<KpBackTextureLineProperty> entries;
    };
    thread_local LastRead last;
    const char* utf8 = text ? text : "";
    // The screen size is compared bit for bit, so that any size (-0 and NaN
    // too) gives exactly what reading the text would.
    if (last.valid && last.text == utf8 && std::memcmp(&last.screenWidth, &m_screenWidth, sizeof(float)) == 0 &&
        std::memcmp(&last.screenHeight, &m_screenHeight, sizeof(float)) == 0) {
        // The entries held (the defaults of a new slide) take the values in
        // place when there are as many; none of them is shared.
        if (m_entries.size() == last.entries.size()) {
            for (size_t i = 0; i < m_entries.size(); ++i) *m_entries[i] = last.entries[i];
            return;
        }
        m_entries.clear();
        m_entries.reserve(last.entries.size());
        for (const KpBackTextureLineProperty& e : last.entries)
            m_entries.push_back(std::make_unique<KpBackTextureLineProperty>(e));
        return;
    }
    LoadXml(QString::fromUtf8(utf8), flags);
    last.valid = false;
    last.text = utf8;
    last.screenWidth = m_screenWidth;
    last.screenHeight = m_screenHeight;
    last.entries.clear();
    for (const auto& e : m_entries) last.entries.push_back(*e);
    last.valid = true;
}
