// The whiteboard-package (.iwb) import: unpacks the zip package into a
// hidden folder of its own below the data folder's "TempIWB/", reads its
// SVG drawing, adds one slide per page after the active slide and turns the
// page's elements into items: whiteboard shapes, pictures, media and text
// boxes. Everything it unpacked is removed when the import ends; the items
// have taken their files by then.
#pragma once

#include "plugins/import/iwb/KpIWBStyles.h"

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "platform/com/KpObject.h"
#include "platform/xml/KpXml.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct IKpPresentation;
struct IKpSlides;

namespace kp::tiberel {

// Nested groups deeper than this are left out (with a log line).
inline constexpr int kMaxGroupDepth = 64;
// Coordinates and lengths beyond this (in either unit) are refused.
inline constexpr double kMaxCoordinate = 1.0e7;
// The package's drawing is not read beyond this size.
inline constexpr qint64 kMaxDocumentBytes = 256ll << 20;

class CIWBFileImport {
public:
    explicit CIWBFileImport(IKpApplication* application = nullptr);
    virtual ~CIWBFileImport();  // removes the temporary root with all it holds
    CIWBFileImport(const CIWBFileImport&) = delete;
    CIWBFileImport& operator=(const CIWBFileImport&) = delete;

    void setApplication(IKpApplication* application);

    // 1 when the drawing was read and its pages handed to the element
    // importers, 0 when the import stopped early (lastError() says why;
    // slides added so far stay).
    int ImportFile(const QString& path);
    const QString& lastError() const { return m_error; }

    // The element record (iwb:element) whose "ref" is the id; null for an
    // empty id or none. The first of several counts.
    static kp::xml::Element FindIwbElement(const kp::xml::Document& document, const QString& id);
    // Whether the record of the id says "background" true; its posture.
    static bool GetBackground(const kp::xml::Document& document, const QString& id, QString* posture = nullptr);

    // One element of a page (or of a group) as an item of the list.
    virtual void ImportElement(const QString& name, const kp::xml::Document& document, const kp::xml::Element& element,
                               IKpPrimitiveItems* items, bool inGroup, const IWBGroupStyle& style, int depth = 0);

    // The page mapping: slide = scale * drawing + page offset. Set by the
    // import; tests of the element mapping set it themselves.
    void setMapping(float scale, int offsetX, int offsetY) {
        m_scale = scale;
        m_offsetX = offsetX;
        m_offsetY = offsetY;
    }
    void setExtractionFolder(const QString& folder) { m_extraction = folder; }
    float scale() const { return m_scale; }
    int offsetX() const { return m_offsetX; }
    int offsetY() const { return m_offsetY; }
    const QString& temporaryRoot() const { return m_tempRoot; }
    const QString& extractionFolder() const { return m_extraction; }

    // The package file's linked path (xlink:href) as a file inside the
    // extraction folder; empty (with a log line) for absolute paths, URLs,
    // paths that leave the folder and names of nothing there.
    QString packageFile(const QString& href) const;
    // The same file copied out of the package into the frame's temporary
    // folder, where it stays when the extraction folder goes (items name
    // their files and a later save takes them from there); the package's
    // own file when no such folder is set.
    QString keptFile(const QString& href);

protected:
    int ImportPages(const kp::xml::Document& document, const kp::xml::Element& svg, IKpSlides* slides);
    void ImportPageChildren(const kp::xml::Document& document, const kp::xml::Element& page, IKpPrimitiveItems* items,
                            IKpSlides* slides);

private:
    bool fail(const QString& why);
    double X(double x) const { return m_scale * x + m_offsetX; }
    double Y(double y) const { return m_scale * y + m_offsetY; }
    double L(double d) const { return m_scale * d; }

    void ImportShape(const QString& name, const kp::xml::Document& document, const kp::xml::Element& element,
                     IKpPrimitiveItems* items, bool inGroup, const IWBGroupStyle& style);
    void ImportImage(const kp::xml::Document& document, const kp::xml::Element& element, IKpPrimitiveItems* items);
    void ImportMedia(const kp::xml::Document& document, const kp::xml::Element& element, IKpPrimitiveItems* items);
    void ImportText(const kp::xml::Document& document, const kp::xml::Element& element, IKpPrimitiveItems* items,
                    bool area);
    void ApplyTextStyle(const kp::xml::Document& document, const kp::xml::Element& element, IKpPrimitiveItem* item);
    // The matrix text of a shape's transform (its own, UTF-8, after the
    // group's), carried into slide coordinates.
    QString ShapeMatrix(const char* transform, bool inGroup, const IWBGroupStyle& style);
    void lockWhenAsked(const kp::xml::Document& document, const kp::xml::Element& element, IKpPrimitiveItem* item);
    void lockWhenAsked(const kp::xml::Element& found, IKpPrimitiveItem* item);
    // The element record of the id, as FindIwbElement finds it, from an
    // index of the document's records made at the first question.
    kp::xml::Element record(const kp::xml::Document& document, std::string_view id);
    // A render property with the defaults for the next shape: the one the
    // last shape used, set back, unless the item list kept that one.
    IKpRenderProperty* shapeRender();

    kp::ComPtr<IKpApplication> m_application;
    QString m_tempRoot;
    QString m_extraction;
    QString m_keep;  // where used package files are copied to
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_slideWidth = 0;
    int m_slideHeight = 0;
    float m_scale = 0;
    QString m_error;
    // The shapes' render property and the defaults it is set back to.
    kp::ComPtr<IKpRenderProperty> m_shapeRender;
    kp::ComPtr<IKpRenderProperty> m_renderDefaults;
    QString m_identityMatrix;  // the text of an untransformed shape
    std::optional<kp::xml::Document> m_indexed;  // the document m_records are of
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, kp::xml::Element, TextHash, std::equal_to<>> m_records;
};

// The mapped "points" (UTF-8) of a polyline or polygon ("x,y x,y"): each
// pair through the mapping, written back in the same form. False (nothing
// written) for an odd count, a non-number or a coordinate out of range.
bool MapPoints(std::string_view points, double scale, double offsetX, double offsetY, QString* mapped);

} // namespace kp::tiberel
