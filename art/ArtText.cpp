// Glyph outlines of text as libart Bezier paths, from FreeType; the font file
// for a face name comes from fontconfig.
#include "art/Art2D.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <QLoggingCategory>
#include <QString>

#include <vector>

Q_LOGGING_CATEGORY(lcArtText, "kp.art.text")

namespace {

// Result of findFace. An empty path means that no file was found, and index picks the face within
// a file that holds several.
struct FaceFile {
    QByteArray path;
    int index = 0;
};

// Builds a fontconfig pattern from the face name, weight and slant, lets fontconfig complete it
// and takes the best match. The match is the nearest installed font, so the file can belong to
// another family than the one asked for.
FaceFile findFace(const KpLogFont& font) {
    FaceFile out;
    size_t n = 0;
    while (n < 31 && font.lfFaceName[n]) ++n;
    const QByteArray family = QString::fromUtf16(font.lfFaceName, qsizetype(n)).toUtf8();
    FcPattern* pat = FcPatternCreate();
    if (!family.isEmpty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    // Only two weights are asked for: 700 gives bold, while 400, 500 and the default 0 give
    // regular.
    FcPatternAddInteger(pat, FC_WEIGHT, font.lfWeight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, font.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch, which expects a completed pattern. With
    // an empty face name no family was added, so the configuration alone decides the family.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    if (match) {
        FcChar8* file = nullptr;
        // The string belongs to match, so it is copied into out.path before match is destroyed
        // below.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            out.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return out;
}

// Collects the path entries of all glyphs in page coordinates. Text sets penX for each glyph and
// baseY and signY once, before any point is converted.
struct Builder {
    std::vector<ArtBpath> path;
    double penX = 0;   // page x of the glyph origin
    double baseY = 0;  // added to the outline y
    double signY = -1; // outline y is negated (curved form) or kept (polygonal form)
    double cx = 0, cy = 0;       // current point
    double startX = 0, startY = 0;
    bool inContour = false;

    // The division is done on integers and drops the fraction toward zero: 100 gives 1 and -100
    // gives -1. The origin is added afterwards, so the rounding doesn't depend on where the glyph
    // stands.
    double px(FT_Pos v) const { return penX + double(v / 64); } // 26.6 to whole units, truncated
    double py(FT_Pos v) const { return baseY + signY * double(v / 64); }

    // Draws the line back to the contour's first point. The inContour flag makes a second call do
    // nothing, so moveTo can call it whether or not the previous contour was closed already.
    void closeContour() {
        if (inContour) path.push_back(ArtBpath{ART_LINETO, 0, 0, 0, 0, startX, startY});
        inContour = false;
    }
    void moveTo(double x, double y) {
        closeContour();
        path.push_back(ArtBpath{ART_MOVETO, 0, 0, 0, 0, x, y});
        cx = startX = x;
        cy = startY = y;
        inContour = true;
    }
    // The current point has to follow each segment, because cbConic takes it as the start of the
    // next quadratic piece.
    void lineTo(double x, double y) {
        path.push_back(ArtBpath{ART_LINETO, 0, 0, 0, 0, x, y});
        cx = x;
        cy = y;
    }
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
        path.push_back(ArtBpath{ART_CURVETO, x1, y1, x2, y2, x3, y3});
        cx = x3;
        cy = y3;
    }
};

// The four callbacks hand FreeType's outline segments to the Builder passed as user. They return 0
// because any other value would make FT_Outline_Decompose stop with an error.
int cbMove(const FT_Vector* to, void* user) {
    auto* b = static_cast<Builder*>(user);
    b->moveTo(b->px(to->x), b->py(to->y));
    return 0;
}
int cbLine(const FT_Vector* to, void* user) {
    auto* b = static_cast<Builder*>(user);
    b->lineTo(b->px(to->x), b->py(to->y));
    return 0;
}
// A quadratic piece P0 Q P2 becomes the cubic with controls (P0 + 2Q)/3 and (P2 + 2Q)/3.
int cbConic(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* b = static_cast<Builder*>(user);
    const double qx = b->px(control->x), qy = b->py(control->y);
    const double x2 = b->px(to->x), y2 = b->py(to->y);
    // Along one axis, P0 = 0, Q = 3 and P2 = 6 give the controls (0 + 6) / 3 = 2 and (6 + 6) / 3 =
    // 4. The arguments are evaluated before curveTo moves the current point, so cx and cy still
    // hold P0.
    b->curveTo((b->cx + 2 * qx) / 3, (b->cy + 2 * qy) / 3, (x2 + 2 * qx) / 3, (y2 + 2 * qy) / 3, x2, y2);
    return 0;
}
int cbCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* b = static_cast<Builder*>(user);
    b->curveTo(b->px(c1->x), b->py(c1->y), b->px(c2->x), b->py(c2->y), b->px(to->x), b->py(to->y));
    return 0;
}

} // namespace

// Loads each character's outline, appends it to one Builder and copies the finished path into a
// block from New. It is all or nothing: one glyph that fails to load or has no outline makes the
// whole result null. Empty text with a usable font gives a path with just the end entry, not null.
ArtBpath* CArt2D::Text(const char* text, int32_t x, int32_t y, const KpLogFont& font, int32_t spacing, int32_t mode) {
    if (!text) return nullptr;
    const FaceFile file = findFace(font);
    if (file.path.isEmpty()) {
        qCWarning(lcArtText) << "no font file for the face";
        return nullptr;
    }
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return nullptr;
    FT_Face face = nullptr;
    ArtBpath* result = nullptr;
    if (FT_New_Face(lib, file.path.constData(), file.index, &face) == 0) {
        // Negative heights are the character height, positive ones the cell height.
        FT_Error sized;
        if (font.lfHeight < 0) {
            // Widened to 64 bits before the sign change, since the smallest int32_t has no
            // positive counterpart. The width 0 means the same size as the height.
            sized = FT_Set_Pixel_Sizes(face, 0, FT_UInt(-int64_t(font.lfHeight)));
        } else {
            // The request is in 26.6 units, hence the factor 64: a height of 20 becomes 1280.
            // Height 0 falls back to 16.
            FT_Size_RequestRec req{FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, FT_Long(font.lfHeight ? font.lfHeight : 16) * 64, 0, 0};
            sized = FT_Request_Size(face, &req);
        }
        const double ascent = double(face->size->metrics.ascender / 64);
        Builder b;
        const bool polygonal = mode >= 1;
        // In the curved form y is the top of the text line: with y = 100 and ascent = 19 the
        // baseline is 119, and a point 10 above it lands at 109. The polygonal form keeps y
        // pointing up and leaves the ascent out, so the same point lands at -100 + 10 = -90.
        b.baseY = polygonal ? -double(y) : double(y) + ascent;
        b.signY = polygonal ? 1 : -1;
        double pen = 0;
        bool ok = sized == 0;
        const QString s = QString::fromUtf8(text);
        // The loop runs over whole code points, so a character outside the basic plane is one
        // glyph and not two surrogates.
        for (char32_t code : s.toUcs4()) {
            if (!ok) break;
            if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
                face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
                ok = false;
                break;
            }
            const FT_GlyphSlot g = face->glyph;
            pen += double(g->metrics.horiBearingX / 64);
            b.penX = x + pen;
            const FT_Outline& o = g->outline;
            if (polygonal) {
                int first = 0;
                for (int c = 0; c < o.n_contours; ++c) {
                    const int last = o.contours[c];
                    for (int k = first; k <= last; ++k) {
                        // The point tags are not looked at, so off-curve control points become
                        // corners of the polygon too.
                        const double px = b.px(o.points[k].x), py = b.py(o.points[k].y);
                        if (k == first) b.moveTo(px, py);
                        else b.lineTo(px, py);
                    }
                    b.closeContour();
                    // contours[c] is the index of the contour's last point, so the next contour
                    // starts one further.
                    first = last + 1;
                }
            } else {
                // The zeros are shift and delta: the callbacks get the outline's 26.6 coordinates
                // unchanged, as px and py expect.
                FT_Outline_Funcs funcs{cbMove, cbLine, cbConic, cbCubic, 0, 0};
                if (FT_Outline_Decompose(const_cast<FT_Outline*>(&o), &funcs, &b) != 0) {
                    ok = false;
                    break;
                }
                // moveTo closes only the contour before it, so the glyph's last contour is closed
                // here.
                b.closeContour();
            }
            // With the pen at 5, an advance of 704 (11 units) and a spacing of 1, the next glyph
            // starts from 17.
            pen = double(int64_t(pen + double(g->advance.x / 64) + spacing));
        }
        if (ok) {
            // libart paths carry no length, and readers stop at this entry.
            b.path.push_back(ArtBpath{ART_END, 0, 0, 0, 0, 0, 0});
            result = static_cast<ArtBpath*>(New(b.path.size() * sizeof(ArtBpath)));
            std::copy(b.path.begin(), b.path.end(), result);
        } else {
            qCDebug(lcArtText) << "glyph outline not readable";
        }
        // The glyph slot and its outline belong to the face. The path holds copies, so it outlives
        // both the face and the library.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return result;
}
