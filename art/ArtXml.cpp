// XML attribute forms of the value classes and of the figure placement.
#include "art/ArtInnerObj.h"
#include "art/ArtValues.h"

#include "helpers/KpHelperXml.h"

using namespace KpHelperXml;

// ---- IColor ----------------------------------------------------------------

HRESULT IColor::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& e, SaveFileOption) const {
    // The last argument is the default for the attribute. It has to match the one in
    // FromXmlElement, or an element without the attribute would load as another value than the one
    // saved.
    SetAttrInt(e, QStringLiteral("r"), m_r, 0);
    SetAttrInt(e, QStringLiteral("g"), m_g, 0);
    SetAttrInt(e, QStringLiteral("b"), m_b, 0);
    // Alpha is the one component whose default isn't 0: a colour without the attribute is opaque.
    SetAttrInt(e, QStringLiteral("a"), m_a, 255);
    SetAttrInt(e, QStringLiteral("FillType"), m_fillType, 0);
    // Goes out as a 64-bit number because the packed value can exceed the int32_t range:
    // 0xFF0000FF is 4278190335, which would turn negative in 32 signed bits.
    SetAttrInt64(e, QStringLiteral("ScdRGBA"), int64_t(m_scdRGBA));
    SetAttrInt(e, QStringLiteral("GradientType"), m_gradientType, 0);
    SetAttrInt(e, QStringLiteral("BrushType"), m_brushType, 0);
    SetAttrString(e, QStringLiteral("PicturePath"), m_picturePath, QString());
    SetAttrInt(e, QStringLiteral("PictureType"), m_pictureType, 0);
    return S_OK;
}

HRESULT IColor::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& e, LoadFileOption) {
    // The components are cut to a byte, not clamped: an attribute of 300 gives 44.
    m_r = uint8_t(GetAttrInt(e, QStringLiteral("r"), 0));
    m_g = uint8_t(GetAttrInt(e, QStringLiteral("g"), 0));
    m_b = uint8_t(GetAttrInt(e, QStringLiteral("b"), 0));
    m_a = uint8_t(GetAttrInt(e, QStringLiteral("a"), 255));
    m_fillType = GetAttrInt(e, QStringLiteral("FillType"), 0);
    // GetAttrInt64 takes no default, so the variable starts at 0 to have a defined value even if
    // the call stores nothing.
    int64_t scd = 0;
    GetAttrInt64(e, QStringLiteral("ScdRGBA"), scd);
    // Takes the low 32 bits and so undoes the widening on the way out: 4278190335 becomes
    // 0xFF0000FF again.
    m_scdRGBA = uint32_t(scd);
    m_gradientType = GetAttrInt(e, QStringLiteral("GradientType"), 0);
    m_brushType = GetAttrInt(e, QStringLiteral("BrushType"), 0);
    m_picturePath = GetAttrString(e, QStringLiteral("PicturePath"), QString());
    m_pictureType = GetAttrInt(e, QStringLiteral("PictureType"), 0);
    return S_OK;
}

// ---- IPoint, ISize -----------------------------------------------------------

HRESULT IPoint::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& e, SaveFileOption) const {
    // Takes the members directly, not getx and gety. For a bound point these are its own
    // coordinates, so the saved values don't change when the art object is moved or rotated.
    SetAttrInt(e, QStringLiteral("x"), m_x, 0);
    SetAttrInt(e, QStringLiteral("y"), m_y, 0);
    return S_OK;
}

HRESULT IPoint::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& e, LoadFileOption) {
    // Stored without conversion, matching ToXmlElement. Calling setx here would treat the number
    // as a page position on a bound point.
    m_x = GetAttrInt(e, QStringLiteral("x"), 0);
    m_y = GetAttrInt(e, QStringLiteral("y"), 0);
    return S_OK;
}

HRESULT ISize::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& e, SaveFileOption) const {
    // Both extents default to 0, so a size element without attributes loads as an empty size.
    SetAttrInt(e, QStringLiteral("cx"), m_cx, 0);
    SetAttrInt(e, QStringLiteral("cy"), m_cy, 0);
    return S_OK;
}

HRESULT ISize::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& e, LoadFileOption) {
    // Negative numbers are taken as they stand; no range is enforced.
    m_cx = GetAttrInt(e, QStringLiteral("cx"), 0);
    m_cy = GetAttrInt(e, QStringLiteral("cy"), 0);
    return S_OK;
}

// ---- IFont1 ----------------------------------------------------------------

HRESULT IFont1::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& e, SaveFileOption) const {
    const KpLogFont& f = m_font;
    // The defaults in this method are 0 or an empty name, not the values of defaultLogFont. A
    // default font therefore differs from them in its character set (1), height (-2) and face
    // name.
    SetAttrInt(e, QStringLiteral("lfCharSet"), f.lfCharSet, 0);
    SetAttrInt(e, QStringLiteral("lfClipPrecision"), f.lfClipPrecision, 0);
    SetAttrInt(e, QStringLiteral("lfEscapement"), f.lfEscapement, 0);
    // getfn stops at 31 units, so the record's buffer is never read past its end.
    SetAttrString(e, QStringLiteral("lfFaceName"), getfn(), QString());
    // The sign is kept, since it tells character height from cell height.
    SetAttrInt(e, QStringLiteral("lfHeight"), f.lfHeight, 0);
    // Writes the raw byte and not geti(), so a value other than 0 and 1 also survives saving and
    // loading.
    SetAttrInt(e, QStringLiteral("lfItalic"), f.lfItalic, 0);
    SetAttrInt(e, QStringLiteral("lfOrientation"), f.lfOrientation, 0);
    SetAttrInt(e, QStringLiteral("lfOutPrecision"), f.lfOutPrecision, 0);
    SetAttrInt(e, QStringLiteral("lfPitchAndFamily"), f.lfPitchAndFamily, 0);
    SetAttrInt(e, QStringLiteral("lfQuality"), f.lfQuality, 0);
    SetAttrInt(e, QStringLiteral("lfStrikeOut"), f.lfStrikeOut, 0);
    SetAttrInt(e, QStringLiteral("lfUnderline"), f.lfUnderline, 0);
    SetAttrInt(e, QStringLiteral("lfWeight"), f.lfWeight, 0);
    SetAttrInt(e, QStringLiteral("lfWidth"), f.lfWidth, 0);
    return S_OK;
}

HRESULT IFont1::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& e, LoadFileOption) {
    // A reference to the member, so each line below changes the font at once. An element without
    // attributes leaves an all-zero record with an empty name, not the "System" default.
    KpLogFont& f = m_font;
    // The byte-sized fields keep the low 8 bits of the number read, so 256 would load as 0.
    f.lfCharSet = uint8_t(GetAttrInt(e, QStringLiteral("lfCharSet"), 0));
    f.lfClipPrecision = uint8_t(GetAttrInt(e, QStringLiteral("lfClipPrecision"), 0));
    f.lfEscapement = GetAttrInt(e, QStringLiteral("lfEscapement"), 0);
    // Unlike in serialize, the position of this call among the others doesn't matter, because no
    // whole-record assignment follows that could overwrite the name.
    setfn(GetAttrString(e, QStringLiteral("lfFaceName"), QString())); // cut to 31 characters
    f.lfHeight = GetAttrInt(e, QStringLiteral("lfHeight"), 0);
    f.lfItalic = uint8_t(GetAttrInt(e, QStringLiteral("lfItalic"), 0));
    f.lfOrientation = GetAttrInt(e, QStringLiteral("lfOrientation"), 0);
    f.lfOutPrecision = uint8_t(GetAttrInt(e, QStringLiteral("lfOutPrecision"), 0));
    f.lfPitchAndFamily = uint8_t(GetAttrInt(e, QStringLiteral("lfPitchAndFamily"), 0));
    f.lfQuality = uint8_t(GetAttrInt(e, QStringLiteral("lfQuality"), 0));
    f.lfStrikeOut = uint8_t(GetAttrInt(e, QStringLiteral("lfStrikeOut"), 0));
    f.lfUnderline = uint8_t(GetAttrInt(e, QStringLiteral("lfUnderline"), 0));
    f.lfWeight = GetAttrInt(e, QStringLiteral("lfWeight"), 0);
    f.lfWidth = GetAttrInt(e, QStringLiteral("lfWidth"), 0);
    return S_OK;
}

// ---- CArtInnerObj ------------------------------------------------------------

HRESULT CArtInnerObj::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& e, SaveFileOption) {
    // Refreshes the member before saving, so the element carries the number getVersion returns now
    // and not one loaded earlier. This assignment is why the method isn't const, unlike those of
    // the value classes.
    m_version = getVersion();
    SetAttrBoolDefault(e, QStringLiteral("ArtInner_Visible"), m_visible, true);
    SetAttrInt(e, QStringLiteral("ArtInner_Version"), m_version, 1);
    // The centre is written from the members, while loading hands it to setControlEvent.
    SetAttrInt(e, QStringLiteral("ArtInner_CenterPointX"), m_cx, 0);
    SetAttrInt(e, QStringLiteral("ArtInner_CenterPointY"), m_cy, 0);
    SetAttrInt(e, QStringLiteral("ArtInner_RpX"), m_rx, 0);
    SetAttrInt(e, QStringLiteral("ArtInner_RpY"), m_ry, 0);
    SetAttrInt(e, QStringLiteral("ArtInner_Rotate"), m_angle, 0);
    // Offsets and zoom factors are written as doubles, whereas the centre, the Rp pair and the
    // angle are whole numbers.
    SetAttrDouble(e, QStringLiteral("ArtInner_OfpX"), m_ox, 0.0);
    SetAttrDouble(e, QStringLiteral("ArtInner_OfpY"), m_oy, 0.0);
    // The attribute without a suffix holds the x factor m_zx, and the one ending in _Y holds m_zy.
    // Both default to 1.0, which leaves the size unchanged, where 0 would collapse the figure.
    SetAttrDouble(e, QStringLiteral("ArtInner_Zoom"), m_zx, 1.0);
    SetAttrDouble(e, QStringLiteral("ArtInner_Zoom_Y"), m_zy, 1.0);
    // The flags' default is "set": a figure without flips writes "0" for both.
    SetAttrBoolDefault(e, QStringLiteral("ArtInner_HorzFlip"), m_hflip, true);
    SetAttrBoolDefault(e, QStringLiteral("ArtInner_VertFlip"), m_vflip, true);
    return S_OK;
}

HRESULT CArtInnerObj::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& e, LoadFileOption) {
    // A figure is visible unless the attribute says otherwise.
    m_visible = GetAttrBoolDefault(e, QStringLiteral("ArtInner_Visible"), true);
    // Replaces the member with the number from the element, or 1 without one. It stays until the
    // next save sets it from getVersion again.
    m_version = GetAttrInt(e, QStringLiteral("ArtInner_Version"), 1);
    // Kept in locals because the centre isn't assigned to m_cx and m_cy here but applied at the
    // end.
    const int32_t cx = GetAttrInt(e, QStringLiteral("ArtInner_CenterPointX"), 0);
    const int32_t cy = GetAttrInt(e, QStringLiteral("ArtInner_CenterPointY"), 0);
    m_rx = GetAttrInt(e, QStringLiteral("ArtInner_RpX"), 0);
    m_ry = GetAttrInt(e, QStringLiteral("ArtInner_RpY"), 0);
    m_angle = GetAttrInt(e, QStringLiteral("ArtInner_Rotate"), 0);
    m_ox = GetAttrDouble(e, QStringLiteral("ArtInner_OfpX"), 0.0);
    m_oy = GetAttrDouble(e, QStringLiteral("ArtInner_OfpY"), 0.0);
    // The fallback has to stay 1.0, as in ToXmlElement: an element without the zoom attributes
    // then loads at its natural size.
    m_zx = GetAttrDouble(e, QStringLiteral("ArtInner_Zoom"), 1.0);
    m_zy = GetAttrDouble(e, QStringLiteral("ArtInner_Zoom_Y"), 1.0);
    // An absent flag reads as set, so an element with neither attribute loads flipped both ways.
    // Changing this default to false would turn around figures saved without the attributes.
    m_hflip = GetAttrBoolDefault(e, QStringLiteral("ArtInner_HorzFlip"), true);
    m_vflip = GetAttrBoolDefault(e, QStringLiteral("ArtInner_VertFlip"), true);
    // Called last, so that the call finds the angle, offsets, zoom and flips of the loaded figure
    // in place and not those from before.
    setControlEvent(HandleCenter, cx, cy);
    return S_OK;
}
