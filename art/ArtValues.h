// Value classes of the art library: colour with fill description, point, size
// and font. Each has a type number, can be bound to an art object, and writes
// itself to XML attributes and to the archive.
#pragma once

#include "art/ArtTypes.h"
#include "art/KpArchive.h"
#include "interfaces/KpEnumerations.h"
#include "platform/com/KpTypes.h"
#include "platform/xml/KpXml.h"

#include <QString>

// A forward declaration is enough, as this header only keeps and passes pointers. Code that calls
// into the art object needs its full header.
class CArtInnerObj;

// Common base of the value classes: a type number, an optional link to an art object and the
// archive hook. The base versions of the virtual methods do nothing, and initObject reports
// success.
class KP_EXPORT IInnerObject {
public:
    enum TypeNumber : int32_t { TypePoint = 200, TypeColor = 201, TypeSize = 202, TypeFont = 203 };

    IInnerObject() = default;
    IInnerObject(const IInnerObject&) = default;
    IInnerObject& operator=(const IInnerObject&) = default;
    // Virtual, so that a value object can be deleted through a pointer to this base.
    virtual ~IInnerObject();
    virtual bool initObject();
    virtual void releaseObject();
    virtual void serialize(KpArchive& ar);

    // 0 until initObject has run, because the constructors don't set the type number.
    int32_t getType() const { return m_type; }
    // The art object whose transform a bound point follows (none by default);
    // the code that owns both sets it.
    void bindArtObject(CArtInnerObj* art) { m_artObject = art; }
    CArtInnerObj* boundArtObject() const { return m_artObject; }

protected:
    int32_t m_type = 0;
    // Not owned: no destructor here releases it. Copying a value object copies the link as well,
    // so the copy follows the same art object, which has to live as long as bound points are read
    // or set.
    CArtInnerObj* m_artObject = nullptr;
};

// Two colours and a fill description. The first colour is kept as four separate bytes, the second
// as one packed value with its alpha in the low byte.
class KP_EXPORT IColor : public IInnerObject {
public:
    IColor();
    IColor(const IColor&) = default;
    IColor& operator=(const IColor&) = default;
    ~IColor() override;
    bool initObject() override;
    void releaseObject() override;
    void serialize(KpArchive& ar) override;

    uint8_t getr() const { return m_r; }
    uint8_t getg() const { return m_g; }
    uint8_t getb() const { return m_b; }
    uint8_t geta() const { return m_a; }
    // The Fst accessors are second names for the first colour and work on the same bytes as the
    // plain ones. The Scd accessors work on m_scdRGBA.
    uint8_t getFstA() const { return m_a; }
    // The component setters keep the low 8 bits and don't clamp: 256 becomes 0 and -1 becomes 255.
    void setr(int v) { m_r = uint8_t(v); }
    void setg(int v) { m_g = uint8_t(v); }
    void setb(int v) { m_b = uint8_t(v); }
    void seta(int v) { m_a = uint8_t(v); }
    void setFstA(int v) { m_a = uint8_t(v); }

    // Colour reference: red in the low byte, then green, then blue.
    uint32_t getRGB() const;
    uint32_t getFstRGB() const { return getRGB(); }
    void setRGB(uint32_t colorRef);
    void setFstRGB(uint32_t colorRef) { setRGB(colorRef); }
    // Packed RGBA: blue, green, red, alpha from the high byte down.
    uint32_t getRGBA() const;
    uint32_t getFstRGBA() const { return getRGBA(); }
    void setRGBA(uint32_t packed);
    void setFstRGBA(uint32_t packed) { setRGBA(packed); }

    uint32_t getScdRGBA() const { return m_scdRGBA; }
    // Takes the value in the same layout as setRGBA, alpha in the low byte.
    void setScdRGBA(uint32_t packed) { m_scdRGBA = packed; }
    uint32_t getScdRGB() const;
    void setScdRGB(uint32_t colorRef);
    uint8_t getScdA() const { return uint8_t(m_scdRGBA & 0xFF); }
    // The cast to a byte keeps a large value from spilling into the colour: alpha 0x80 turns
    // 0x123456FF into 0x12345680.
    void setScdA(int a) { m_scdRGBA = (m_scdRGBA & 0xFFFFFF00u) | uint8_t(a); }

    int32_t getFillType() const { return m_fillType; }
    // The fill settings are stored as given, with no range check.
    void setFillType(int32_t v) { m_fillType = v; }
    int32_t getGradientType() const { return m_gradientType; }
    void setGradientType(int32_t v) { m_gradientType = v; }
    int32_t getBrushType() const { return m_brushType; }
    void setBrushType(int32_t v) { m_brushType = v; }
    QString getPicturePath() const { return m_picturePath; }
    void setPicturePath(const QString& v) { m_picturePath = v; }
    int32_t getPictureType() const { return m_pictureType; }
    void setPictureType(int32_t v) { m_pictureType = v; }

    HRESULT ToXmlElement(const kp::xml::Document& doc, const kp::xml::Element& element, SaveFileOption option) const;
    // Replaces the whole colour, fill settings included, and doesn't merge with the old values: an
    // absent attribute with a default gives that default.
    HRESULT FromXmlElement(const kp::xml::Document& doc, const kp::xml::Element& element, LoadFileOption option);

private:
    // Restores the values but not the type number or the binding. initObject adds the type number.
    void reset();

    uint8_t m_r = 0, m_g = 0, m_b = 0, m_a = 255;
    int32_t m_fillType = 0;
    // Opaque red in the packed layout: alpha 0xFF in the low byte, red 0xFF above it.
    uint32_t m_scdRGBA = 0x0000FFFFu;
    int32_t m_gradientType = 0;
    int32_t m_brushType = 0;
    QString m_picturePath;
    int32_t m_pictureType = 0;
};

// A point that is either plain or tied to an art object. Binding it changes what the accessors
// return, while the stored pair stays the same until a setter runs.
class KP_EXPORT IPoint : public IInnerObject {
public:
    IPoint() = default;
    IPoint(const IPoint&) = default;
    IPoint& operator=(const IPoint&) = default;
    ~IPoint() override;
    bool initObject() override;
    void releaseObject() override;
    void serialize(KpArchive& ar) override;

    // Unbound: the stored values. Bound to an art object: page positions, the
    // stored point being in the art object's own coordinates.
    int32_t getx() const;
    int32_t gety() const;
    // On a bound point each setter also reads the other page coordinate, so it calls into the art
    // object several times.
    void setx(int32_t v);
    void sety(int32_t v);

    HRESULT ToXmlElement(const kp::xml::Document& doc, const kp::xml::Element& element, SaveFileOption option) const;
    HRESULT FromXmlElement(const kp::xml::Document& doc, const kp::xml::Element& element, LoadFileOption option);

private:
    // Page values while unbound, otherwise an offset from the art object's centre before its
    // transform.
    int32_t m_x = 0, m_y = 0;
};

// Width and height as plain numbers. Unlike IPoint, its accessors ignore a bound art object.
class KP_EXPORT ISize : public IInnerObject {
public:
    ISize() = default;
    ISize(const ISize&) = default;
    ISize& operator=(const ISize&) = default;
    ~ISize() override;
    bool initObject() override;
    void releaseObject() override;
    void serialize(KpArchive& ar) override;

    int32_t getcx() const { return m_cx; }
    int32_t getcy() const { return m_cy; }
    void setcx(int32_t v) { m_cx = v; }
    void setcy(int32_t v) { m_cy = v; }

    HRESULT ToXmlElement(const kp::xml::Document& doc, const kp::xml::Element& element, SaveFileOption option) const;
    HRESULT FromXmlElement(const kp::xml::Document& doc, const kp::xml::Element& element, LoadFileOption option);

private:
    int32_t m_cx = 0, m_cy = 0;
};

// Wraps a KpLogFont. The short accessors cover the commonly used fields, and logFont gives the
// whole record.
class KP_EXPORT IFont1 : public IInnerObject {
public:
    IFont1();
    IFont1(const IFont1&) = default;
    IFont1& operator=(const IFont1&) = default;
    ~IFont1() override;
    bool initObject() override;
    void releaseObject() override;
    void serialize(KpArchive& ar) override;

    // The sign has a meaning in CArt2D::Text: negative is the character height, positive the cell
    // height, and 0 falls back to 16.
    int32_t geth() const { return m_font.lfHeight; }
    void seth(int32_t v) { m_font.lfHeight = v; }
    int32_t getw() const { return m_font.lfWidth; }
    void setw(int32_t v) { m_font.lfWidth = v; }
    // The weight on the LOGFONT scale. CArt2D::Text asks for a bold face from 600 up.
    int32_t getb() const { return m_font.lfWeight; }
    void setb(int32_t v) { m_font.lfWeight = v; }
    // Only the stored value 1 counts as set, which is what seti writes.
    bool geti() const { return m_font.lfItalic == 1; }
    void seti(bool v) { m_font.lfItalic = v ? 1 : 0; }
    bool getu() const { return m_font.lfUnderline == 1; }
    void setu(bool v) { m_font.lfUnderline = v ? 1 : 0; }
    QString getfn() const;
    // Sets the face name, cut to 31 characters.
    void setfn(const QString& name);

    const KpLogFont& logFont() const { return m_font; }
    // Writes through this reference go past setfn, so the caller has to keep lfFaceName
    // zero-terminated.
    KpLogFont& logFont() { return m_font; }

    // The record of the 1.6-point "System" font at 96 dots per inch.
    static KpLogFont defaultLogFont();

    HRESULT ToXmlElement(const kp::xml::Document& doc, const kp::xml::Element& element, SaveFileOption option) const;
    HRESULT FromXmlElement(const kp::xml::Document& doc, const kp::xml::Element& element, LoadFileOption option);

private:
    // Set by the constructor to the default font, not to the all-zero record of KpLogFont.
    KpLogFont m_font;
};
