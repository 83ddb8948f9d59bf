// Background line patterns of a slide: one entry per pattern type with its
// colour, pen and spacings, and the set's XML text form ("BackTextureLine").
#pragma once

#include "interfaces/IKpSlide.h"

#include <QRectF>
#include <QString>
#include <QTransform>
#include <memory>
#include <string>
#include <vector>

class QPainter;

class KpBackTextureLineProperty {
public:
    // The default entry of a type for a screen of that size (pixels).
    KpBackTextureLineProperty(int32_t type, float screenWidth, float screenHeight);
    virtual ~KpBackTextureLineProperty() = default;

    // Sets both counts and both spacings from the type and the screen size;
    // types 0 and above 10 change nothing.
    void ComputeRanges(int32_t a, int32_t b, float screenWidth, float screenHeight);

    int32_t Type = 1;
    uint32_t Color = 0xFF000000u;
    float Width = 1.0f;
    int32_t Dash = 0;
    float HorizonRange = 30.0f;
    float VerticalRange = 30.0f;
    int32_t HorizontalCount = 4;
    int32_t VerticalCount = 3;
};

class KpSlideBackTextureLine {
public:
    // The eleven defaults (types 0 to 10) for a screen of that size.
    KpSlideBackTextureLine(float screenWidth, float screenHeight);
    virtual ~KpSlideBackTextureLine() = default;

    // First entry of that type; null for type 0 or when none matches.
    const KpBackTextureLineProperty* FindProperty(int32_t type) const;
    const std::vector<std::unique_ptr<KpBackTextureLineProperty>>& entries() const { return m_entries; }

    // The set as the XML text of one element "BackTextureLine".
    QString GetXml() const;
    // The same text as UTF-8, into `out` (replaced).
    void GetXmlUtf8(std::string& out) const;
    // Replaces the entries from such a text; only with flag bit 0. Fewer than
    // eleven entries read (or unreadable text) give the eleven defaults.
    void LoadXml(const QString& text, int32_t flags);
    // The same from the text as UTF-8 (null reads as the empty text).
    void LoadXmlUtf8(const char* text, int32_t flags);

    void ResetDefaults();

    // Draws the pattern of the type over the area into the painter, with the
    // page colour deciding the line colour and the scales the spacings. The
    // caller's anti-aliasing, clip and world transform stay as they are.
    void Draw(const QTransform& lineMatrix, int32_t type, uint32_t pageColor, float xScale, float yScale,
              QPainter* painter, const QRectF& area) const;

private:
    // GetXmlUtf8 without the text kept from the last call.
    void writeXmlUtf8(std::string& out) const;

    float m_screenWidth;
    float m_screenHeight;
    std::vector<std::unique_ptr<KpBackTextureLineProperty>> m_entries;
};
