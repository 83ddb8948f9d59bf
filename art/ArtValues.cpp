/*
 * Holds the state changes, colour packing, coordinate conversion and archive form of the value
 * classes. initObject puts an object back to its default values and gives it its type number, but
 * leaves any binding to an art object alone. Each serialize works in both directions, so the order
 * of its writes and the order of its reads have to stay the same. Loading goes through local
 * variables that are stored only if the archive is still ok at the end, so a failed read leaves
 * the object as it was. Only IPoint uses the bound art object here, converting between its own and
 * page coordinates on each get and set.
 */
#include "art/ArtValues.h"

#include "art/ArtInnerObj.h"

#include <cmath>
#include <limits>

// The tests come before the cast because casting NaN or a value outside the range is undefined
// behaviour. NaN goes first, since it compares false with both limits and would otherwise reach
// the cast. Example: -2.9 gives -2 and 3e9 gives 2147483647.
int32_t kp::art::truncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// ---- IInnerObject ----------------------------------------------------------

IInnerObject::~IInnerObject() = default;
bool IInnerObject::initObject() { return true; }
void IInnerObject::releaseObject() {}
void IInnerObject::serialize(KpArchive&) {}

// ---- IColor ----------------------------------------------------------------

IColor::IColor() = default;
IColor::~IColor() = default;

// Gives opaque black with an opaque red second colour: 0x0000FFFF holds the colour reference
// 0x0000FF above the alpha 0xFF. The values repeat the member initialisers in the header, so the
// two have to be changed together.
void IColor::reset() {
    m_r = m_g = m_b = 0;
    m_a = 255;
    m_fillType = 0;
    m_scdRGBA = 0x0000FFFFu;
    m_gradientType = 0;
    m_brushType = 0;
    m_picturePath.clear();
    m_pictureType = 0;
}

bool IColor::initObject() {
    reset();
    m_type = TypeColor;
    return true;
}

void IColor::releaseObject() {}

// The archive holds only the four bytes of the first colour. The fill settings, the second colour
// and the picture are not part of it, and loading leaves them unchanged.
void IColor::serialize(KpArchive& ar) {
    if (ar.IsStoring()) {
        ar.writeU8(m_r);
        ar.writeU8(m_g);
        ar.writeU8(m_b);
        ar.writeU8(m_a);
        return;
    }
    const uint8_t r = ar.readU8(), g = ar.readU8(), b = ar.readU8(), a = ar.readU8();
    if (!ar.ok()) return;
    m_r = r;
    m_g = g;
    m_b = b;
    m_a = a;
}

// Red 0x11, green 0x22 and blue 0x33 give 0x332211. The bytes are widened before the shift so that
// it is done on unsigned values.
uint32_t IColor::getRGB() const { return uint32_t(m_r) | (uint32_t(m_g) << 8) | (uint32_t(m_b) << 16); }

// The top byte of ref is ignored and the alpha stays as it is.
void IColor::setRGB(uint32_t ref) {
    m_r = uint8_t(ref);
    m_g = uint8_t(ref >> 8);
    m_b = uint8_t(ref >> 16);
}

// Continuing with alpha 0x44, the reference 0x332211 gives 0x33221144. setRGBA takes the same
// value apart again.
uint32_t IColor::getRGBA() const { return (getRGB() << 8) | m_a; }

void IColor::setRGBA(uint32_t packed) {
    m_a = uint8_t(packed);
    setRGB(packed >> 8);
}

uint32_t IColor::getScdRGB() const { return (m_scdRGBA >> 8) & 0xFFFFFFu; }

// Masking ref keeps its top byte from being shifted into the result, and the old alpha is put
// back: 0x123456 over a stored 0x0000FFFF gives 0x123456FF.
void IColor::setScdRGB(uint32_t ref) { m_scdRGBA = ((ref & 0xFFFFFFu) << 8) | (m_scdRGBA & 0xFF); }

// ---- IPoint ----------------------------------------------------------------

IPoint::~IPoint() = default;

bool IPoint::initObject() {
    m_x = m_y = 0;
    m_type = TypePoint;
    return true;
}

void IPoint::releaseObject() {}

// Writes the stored coordinates, not the page positions of getx and gety, so the archive form
// doesn't depend on the binding.
void IPoint::serialize(KpArchive& ar) {
    if (ar.IsStoring()) {
        ar.writeI32(m_x);
        ar.writeI32(m_y);
        return;
    }
    const int32_t x = ar.readI32(), y = ar.readI32();
    if (!ar.ok()) return;
    m_x = x;
    m_y = y;
}

namespace {
// The centre in page coordinates. It starts at (0, 0), which stands if the call fills in nothing.
KpArtPoint artCentre(CArtInnerObj* art) {
    KpArtPoint c;
    art->getControlEvent(CArtInnerObj::HandleCenter, &c.x, &c.y);
    return c;
}
} // namespace

// The stored point is an offset from the art object's centre. Both coordinates go through
// Transform, since a rotation mixes them, and the centre is added last: a centre x of 100 and a
// transformed x of 10 give 110.
int32_t IPoint::getx() const {
    if (!m_artObject) return m_x;
    KpArtPoint p{m_x, m_y};
    m_artObject->Transform(&p, 1);
    return artCentre(m_artObject).x + p.x;
}

int32_t IPoint::gety() const {
    if (!m_artObject) return m_y;
    KpArtPoint p{m_x, m_y};
    m_artObject->Transform(&p, 1);
    return artCentre(m_artObject).y + p.y;
}

// Goes the other way from getx: the centre is subtracted first and the offset is then transformed
// back. With a centre x of 100, v = 130 enters AntiTransform as 30. The current page y completes
// the point, and only m_x is stored.
void IPoint::setx(int32_t v) {
    if (!m_artObject) {
        m_x = v;
        return;
    }
    const KpArtPoint c = artCentre(m_artObject);
    KpArtPoint p{v - c.x, gety() - c.y};
    m_artObject->AntiTransform(&p, 1);
    m_x = p.x;
}

void IPoint::sety(int32_t v) {
    if (!m_artObject) {
        m_y = v;
        return;
    }
    const KpArtPoint c = artCentre(m_artObject);
    // The current page x is needed beside the new y, because AntiTransform works on a whole point.
    KpArtPoint p{getx() - c.x, v - c.y};
    m_artObject->AntiTransform(&p, 1);
    m_y = p.y;
}

// ---- ISize -----------------------------------------------------------------

ISize::~ISize() = default;

bool ISize::initObject() {
    m_cx = m_cy = 0;
    m_type = TypeSize;
    return true;
}

void ISize::releaseObject() {}

void ISize::serialize(KpArchive& ar) {
    if (ar.IsStoring()) {
        ar.writeI32(m_cx);
        ar.writeI32(m_cy);
        return;
    }
    const int32_t cx = ar.readI32(), cy = ar.readI32();
    if (!ar.ok()) return;
    m_cx = cx;
    m_cy = cy;
}

// ---- IFont1 ----------------------------------------------------------------

KpLogFont IFont1::defaultLogFont() {
    // A 1.6-point font at 96 dots per inch is 2 pixels high; the point-font
    // creation leaves every other field 0 but the default character set (1).
    KpLogFont f;
    // 1.6 points are 1.6 / 72 * 96 = 2.13 pixels, cut to 2. The minus sign marks a character
    // height, as CArt2D::Text reads it.
    f.lfHeight = -2;
    f.lfCharSet = 1;
    const char16_t name[] = u"System";
    // The count includes the terminating zero of the literal.
    for (size_t i = 0; i < sizeof(name) / sizeof(name[0]); ++i) f.lfFaceName[i] = name[i];
    return f;
}

IFont1::IFont1() : m_font(defaultLogFont()) {}
IFont1::~IFont1() = default;

bool IFont1::initObject() {
    m_font = defaultLogFont();
    m_type = TypeFont;
    return true;
}

void IFont1::releaseObject() {}

// The search stops after 31 units, so a name that fills the record without a zero is not read past
// its end.
QString IFont1::getfn() const {
    size_t n = 0;
    while (n < 31 && m_font.lfFaceName[n]) ++n;
    // Copied as they stand: fromUtf16 would take a leading U+FEFF for a byte
    // order mark and drop it, so a name would lose it on every round.
    return QString(reinterpret_cast<const QChar*>(m_font.lfFaceName), qsizetype(n));
}

// All 32 units are written: the rest of a longer old name is cleared, and the last unit is always
// zero.
void IFont1::setfn(const QString& name) {
    const qsizetype n = std::min<qsizetype>(name.size(), 31);
    for (qsizetype i = 0; i < 32; ++i) m_font.lfFaceName[i] = i < n ? char16_t(name.at(i).unicode()) : u'\0';
}

// The fields go in alphabetical order of their names, not in the order of KpLogFont, and the face
// name is a string between lfEscapement and lfHeight.
void IFont1::serialize(KpArchive& ar) {
    KpLogFont& f = m_font;
    if (ar.IsStoring()) {
        ar.writeU8(f.lfCharSet);
        ar.writeU8(f.lfClipPrecision);
        ar.writeI32(f.lfEscapement);
        ar.writeString(getfn());
        ar.writeI32(f.lfHeight);
        ar.writeU8(f.lfItalic);
        ar.writeI32(f.lfOrientation);
        ar.writeU8(f.lfOutPrecision);
        ar.writeU8(f.lfPitchAndFamily);
        ar.writeU8(f.lfQuality);
        ar.writeU8(f.lfStrikeOut);
        ar.writeU8(f.lfUnderline);
        ar.writeI32(f.lfWeight);
        ar.writeI32(f.lfWidth);
        return;
    }
    KpLogFont g;
    g.lfCharSet = ar.readU8();
    g.lfClipPrecision = ar.readU8();
    g.lfEscapement = ar.readI32();
    const QString face = ar.readString();
    g.lfHeight = ar.readI32();
    g.lfItalic = ar.readU8();
    g.lfOrientation = ar.readI32();
    g.lfOutPrecision = ar.readU8();
    g.lfPitchAndFamily = ar.readU8();
    g.lfQuality = ar.readU8();
    g.lfStrikeOut = ar.readU8();
    g.lfUnderline = ar.readU8();
    g.lfWeight = ar.readI32();
    g.lfWidth = ar.readI32();
    if (!ar.ok()) return;
    m_font = g;
    // This has to follow the assignment, because g has an empty face name that would overwrite the
    // one set here.
    setfn(face);
}
