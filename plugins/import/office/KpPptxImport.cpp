/*
 * Rebuilds a .pptx deck as slides with separate text, picture, media and drawn-shape items over a
 * background picture. The package is unpacked into a working folder and read into a PptxDeck.
 * LibreOffice then renders two derived packages to PDF: each drawn shape alone on black and on
 * white, and the slides emptied of shapes. The shape package has to be written first, because
 * writing the background package strips the unpacked slides for good. Both writers need the deck's
 * shape lists to match the slide files in order and count. The final loop maps points to item
 * coordinates and adds the items.
 */
#include "plugins/import/office/KpPptxImport.h"

#include "plugins/import/office/KpOfficeImport.h"

#include "canvas/storage/KpHelperArchiveFiles.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpPageEffectTag.h"
#include "helpers/office/KpLibreOffice.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTags.h"
#include "interfaces/IKpTransform.h"
#include "interfaces/IKpItemTextBox.h"
#include "platform/xml/KpXml.h"
#include "platform/zip/KpZip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QPdfDocument>
#include <QScreen>

#include <algorithm>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(tiberelLog)

namespace kp::tiberel {

namespace {

using kp::xml::Element;

// The format measures in EMU: a slide 9144000 wide is 9144000 / 12700 = 720 points, or ten inches.
constexpr double kEmuPerPoint = 12700;
constexpr int kConversionLimitMs = 180000;

// The element's name without its namespace prefix.
QString localName(const Element& e) {
    const QString name = e.tagName();
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// Looks at direct children and ignores prefixes, so files that bind other prefixes read the same.
// Gives a null element when none fits.
Element child(const Element& parent, QLatin1StringView name) {
    for (Element c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (localName(c) == name) return c;
    return {};
}

// Goes one level down per name. The first missing step makes the whole result null, so callers
// test once at the end.
Element path(Element e, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (e.isNull()) return {};
        e = child(e, QLatin1StringView(n));
    }
    return e;
}

// The first attribute of these names present (prefixes differ between writers).
QString attr(const Element& e, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (!e.isNull() && e.hasAttribute(n)) return e.attributeOr(n, QString());
    return {};
}

// An absent attribute arrives as empty text and counts as false.
bool isTrue(const QString& v) {
    return v == u"1" || v.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0;
}

// A part's relationships: id -> the target file inside the package, empty
// for targets that leave it.
class Relationships {
public:
    // For "ppt/slides/slide1.xml" the list is "ppt/slides/_rels/slide1.xml.rels", and relative
    // targets count from "ppt/slides".
    Relationships(const QString& root, const QString& partFile)
        : Relationships(root, QFileInfo(partFile).absolutePath(),
                        QFileInfo(partFile).absolutePath() + QStringLiteral("/_rels/") + QFileInfo(partFile).fileName() +
                            QStringLiteral(".rels")) {}
    // The package's own relationships ("_rels/.rels"), relative to its root.
    static Relationships ofPackage(const QString& root) {
        return Relationships(root, QDir::cleanPath(root), QDir::cleanPath(root) + QStringLiteral("/_rels/.rels"));
    }
    // An unknown id and a refused target both give an empty text, so callers need one test for
    // both.
    QString file(const QString& id) const { return m_targets.value(id); }
    QStringList idsOfType(QLatin1StringView typeEnd) const { return m_types.value(typeEnd); }

private:
    Relationships(const QString& root, const QString& base, const QString& relsFile)
        : m_root(QDir::cleanPath(root)), m_base(base) {
        const kp::xml::Document rels = kp::xml::Document::fromFile(relsFile);
        for (Element r = rels.documentElement().firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
            if (localName(r) != u"Relationship") continue;
            // A refused target is stored as empty rather than left out, so its id still appears
            // among those of its type.
            m_targets.insert(r.attributeOr("Id", QString()), resolve(r));
            const QString type = r.attributeOr("Type", QString());
            // Filed under what follows the last slash: ".../relationships/slideLayout" goes under
            // "slideLayout". The transitional and strict forms of the format differ in the stem
            // but share these endings.
            m_types[type.section(QLatin1Char('/'), -1)] << r.attributeOr("Id", QString());
        }
    }
    QString resolve(const Element& r) const {
        if (r.attributeOr("TargetMode", QString()).compare(QLatin1StringView("External"), Qt::CaseInsensitive) == 0) {
            qCInfo(tiberelLog).noquote() << "import: an outside link is not followed:" << r.attributeOr("Target", QString());
            return {};
        }
        QString target = r.attributeOr("Target", QString());
        target.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // A colon points to a web address or a drive, and neither is a part of the package.
        if (target.isEmpty() || target.contains(QLatin1Char(':'))) return {};
        // A leading slash counts from the package root, anything else from the part's folder:
        // "../media/image1.png" seen from ppt/slides becomes ppt/media/image1.png.
        const QString joined = target.startsWith(QLatin1Char('/')) ? m_root + target : m_base + QLatin1Char('/') + target;
        const QString clean = QDir::cleanPath(joined);
        // Tested after cleanPath has resolved the ".." steps. The slash added to the root matters:
        // without it a neighbour folder "package2" would pass as lying inside "package".
        if (!clean.startsWith(m_root + QLatin1Char('/'))) {
            qCInfo(tiberelLog).noquote() << "import: a relationship leaving the package is refused:" << target;
            return {};
        }
        return clean;
    }
    QString m_root, m_base;
    QHash<QString, QString> m_targets;
    QHash<QString, QStringList> m_types;  // by the last part of the type
};

// The result is in points. A missing element or an unreadable number counts as 0, so a shape
// without a position gets an empty box at the origin; x = 914400 gives 72.
QRectF boxOf(const Element& xfrm) {
    const Element off = child(xfrm, QLatin1StringView("off")), ext = child(xfrm, QLatin1StringView("ext"));
    const auto number = [](const Element& e, const char* name) {
        bool ok = false;
        const double v = e.attributeOr(name, QString()).toDouble(&ok);
        return ok && std::isfinite(v) ? v / kEmuPerPoint : 0.0;
    };
    return QRectF(number(off, "x"), number(off, "y"), number(ext, "cx"), number(ext, "cy"));
}

// The plain text of a text body, its first run's size in points and the
// first typeface a run names (a theme's font, "+mn-lt", is no family name).
QString bodyText(const Element& body, double* firstSize, QString* firstFamily) {
    QStringList paragraphs;
    *firstSize = 0;
    firstFamily->clear();
    for (Element p = body.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
        // A text body also holds its body and list properties, which are not paragraphs.
        if (localName(p) != u"p") continue;
        QString line;
        for (Element r = p.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
            const QString kind = localName(r);
            if (kind == u"br") {
                line += QLatin1Char('\n');
                continue;
            }
            // Runs and fields, such as a slide number, carry text; the paragraph's own properties
            // are passed over.
            if (kind != u"r" && kind != u"fld") continue;
            line += child(r, QLatin1StringView("t")).text();
            if (firstFamily->isEmpty()) {
                const QString face = path(r, {"rPr", "latin"}).attributeOr("typeface", QString()).trimmed();
                if (!face.isEmpty() && !face.startsWith(QLatin1Char('+'))) *firstFamily = face;
            }
            if (*firstSize == 0) {
                bool ok = false;
                const double sz = child(r, QLatin1StringView("rPr")).attributeOr("sz", QString()).toDouble(&ok);
                // Sizes come in hundredths of a point, so 1800 gives 18. A result of 0 goes on
                // meaning that no run named a usable size, and the import then does not set one.
                if (ok && sz > 0 && sz < 400000) *firstSize = sz / 100.0;
            }
        }
        // Empty paragraphs are added too, so blank lines between paragraphs survive.
        paragraphs << line;
    }
    return paragraphs.join(QLatin1Char('\n'));
}

// A placeholder's kind as layouts and masters are matched by it.
QString placeholderKind(const Element& ph) {
    // A placeholder without a type is an "obj" and so counts as body. The centred title and the
    // subtitle of title slides are folded into title and body, so that they find their
    // counterparts in a master.
    const QString type = ph.attributeOr("type", QStringLiteral("obj"));
    if (type == u"ctrTitle") return QStringLiteral("title");
    if (type == u"subTitle" || type == u"obj") return QStringLiteral("body");
    return type;
}

// Where a placeholder without a box of its own stands: the box of its
// layout's placeholder of the same index (else kind), else its master's of
// the same kind.
QRectF inheritedBox(const Element& ph, const QList<Element>& parents) {
    // `parents` holds the layout first, then the master. The index links a slide to its layout, so
    // it is compared at level 0 alone; the master is matched by kind.
    const QString idx = ph.attributeOr("idx", QString()), kind = placeholderKind(ph);
    for (int level = 0; level < parents.size(); ++level) {
        Element byKind;
        const Element tree = path(parents[level], {"cSld", "spTree"});
        for (Element e = tree.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const Element other = path(e, {"nvSpPr", "nvPr", "ph"});
            const Element xfrm = path(e, {"spPr", "xfrm"});
            // A parent placeholder without a box cannot answer, so the search goes on, up to the
            // master if need be.
            if (other.isNull() || xfrm.isNull()) continue;
            if (level == 0 && !idx.isEmpty() && other.attributeOr("idx", QString()) == idx) return boxOf(xfrm);
            // Remembered but not returned yet, because a later sibling may still match the index,
            // which is the stronger link. In a layout with two bodies, the second is found by its
            // index although the first is met earlier.
            if (byKind.isNull() && placeholderKind(other) == kind) byKind = xfrm;
        }
        if (!byKind.isNull()) return boxOf(byKind);
    }
    return {};
}

// One element of a slide's shape tree as a shape.
PptxShape shapeOf(const Element& e, const Relationships& rels, const QList<Element>& parents) {
    PptxShape s;
    const QString kind = localName(e);
    // Each kind of element wraps its common properties in a child of another name; the last choice
    // is for graphic frames.
    const Element nv = child(e, QLatin1StringView(kind == u"pic" ? "nvPicPr" : kind == u"sp" ? "nvSpPr" : kind == u"grpSp" ? "nvGrpSpPr" : kind == u"cxnSp" ? "nvCxnSpPr" : "nvGraphicFramePr"));
    s.hidden = isTrue(child(nv, QLatin1StringView("cNvPr")).attributeOr("hidden", QString()));
    // The position sits in spPr for shapes, pictures and connectors, in grpSpPr for groups and
    // directly in the element for graphic frames.
    Element xfrm = path(e, {"spPr", "xfrm"});
    if (xfrm.isNull()) xfrm = path(e, {"grpSpPr", "xfrm"});
    if (xfrm.isNull()) xfrm = child(e, QLatin1StringView("xfrm"));
    s.box = boxOf(xfrm);
    // A placeholder that has an xfrm of its own keeps it, even at 0, 0; the layout and master are
    // asked when there is none at all.
    if (xfrm.isNull())
        if (const Element ph = path(nv, {"nvPr", "ph"}); !ph.isNull()) s.box = inheritedBox(ph, parents);
    if (kind == u"sp") {
        const Element body = child(e, QLatin1StringView("txBody"));
        if (!body.isNull()) {
            s.text = bodyText(body, &s.fontPoints, &s.fontFamily);
            // A body of blanks makes no text item; the shape then keeps its initial kind, as
            // groups, connectors and graphic frames do.
            if (!s.text.trimmed().isEmpty()) s.kind = PptxShape::Kind::Text;
        }
        return s;
    }
    if (kind != u"pic") return s;
    // Movies and sounds name their own media part: the embedded one
    // (p14:media) before the linked one.
    const Element nvPr = child(nv, QLatin1StringView("nvPr"));
    const Element video = child(nvPr, QLatin1StringView("videoFile"));
    const Element audio = !child(nvPr, QLatin1StringView("audioFile")).isNull() ? child(nvPr, QLatin1StringView("audioFile"))
                                                                               : child(nvPr, QLatin1StringView("wavAudioFile"));
    if (!video.isNull() || !audio.isNull()) {
        // Video wins when both are named.
        s.kind = video.isNull() ? PptxShape::Kind::Audio : PptxShape::Kind::Video;
        QString embedded;
        for (Element ext = path(nvPr, {"extLst"}).firstChildElement(); !ext.isNull(); ext = ext.nextSiblingElement())
            if (const Element media = child(ext, QLatin1StringView("media")); !media.isNull())
                embedded = rels.file(attr(media, {"r:embed"}));
        // The first attribute present decides, so r:link goes before r:embed here. A link to
        // something outside the package resolves to an empty path.
        s.file = !embedded.isEmpty() ? embedded : rels.file(attr(video.isNull() ? audio : video, {"r:link", "r:embed"}));
    } else {
        s.kind = PptxShape::Kind::Picture;
        // A blip may carry both attributes; the embedded part goes first.
        s.file = rels.file(attr(path(e, {"blipFill", "blip"}), {"r:embed", "r:link"}));
    }
    // An empty path is how the import loop learns that there is nothing to place.
    if (!s.file.isEmpty() && !QFileInfo(s.file).isFile()) {
        qCInfo(tiberelLog).noquote() << "import: a media part is missing:" << s.file;
        s.file.clear();
    }
    return s;
}

// A slide's transition: the plain element, else the one inside the
// compatibility block's fallback (what every reader understands).
Element transitionOf(const Element& slide) {
    for (Element c = slide.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (localName(c) == u"transition") return c;
        if (localName(c) == u"AlternateContent")
            if (const Element t = path(c, {"Fallback", "transition"}); !t.isNull()) return t;
    }
    return {};
}

// The first child that is neither sound nor extension list names the effect, and its name and
// attributes become a number for PageEffectClipOf. 0 means no effect; ImportPptxFile then writes
// no tag.
int entryEffectOf(const Element& transition) {
    if (transition.isNull()) return 0;
    for (Element e = transition.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString k = localName(e);
        if (k == u"sndAc" || k == u"extLst") continue;
        const QString dir = e.attributeOr("dir", QString());
        const bool vert = dir == u"vert";
        const bool thru = isTrue(e.attributeOr("thruBlk", QString()));
        // The directions count up from `first`: cover with "ru" has index 5, so 1281 + 5 = 1286,
        // which is the clip "push_12_mc". A missing or unknown direction counts as left, index 0.
        const auto eight = [&](int first) {  // l u r d lu ru ld rd
            static const QStringList order{"l", "u", "r", "d", "lu", "ru", "ld", "rd"};
            const qsizetype i = order.indexOf(dir.isEmpty() ? QStringLiteral("l") : dir);
            return first + int(i < 0 ? 0 : i);
        };
        // The same with four directions: wipe with "d" gives 2817 + 3 = 2820.
        const auto four = [&](int first) {  // l u r d
            static const QStringList order{"l", "u", "r", "d"};
            const qsizetype i = order.indexOf(dir.isEmpty() ? QStringLiteral("l") : dir);
            return first + int(i < 0 ? 0 : i);
        };
        if (k == u"fade") return thru ? 1793 : 3849;
        if (k == u"cut") return thru ? 258 : 257;
        if (k == u"blinds") return vert ? 770 : 769;
        if (k == u"checker") return vert ? 1026 : 1025;
        if (k == u"cover") return eight(1281);
        if (k == u"dissolve") return 1537;
        if (k == u"pull") return eight(2049);
        if (k == u"randomBar") return vert ? 2306 : 2305;
        if (k == u"wipe") return four(2817);
        if (k == u"split") {
            const bool vertical = e.attributeOr("orient", QString()) == u"vert";
            const bool in = e.attributeOr("dir", QString()) == u"in";
            // Horizontal and outwards gives 3585, vertical and inwards 3588. The two inward
            // numbers have no row in the clip table and end in its default clip.
            return (vertical ? 3587 : 3585) + (in ? 1 : 0);
        }
        if (k == u"circle") return 3845;
        if (k == u"diamond") return 3846;
        if (k == u"comb") return vert ? 3848 : 3847;
        if (k == u"newsflash") return 3850;
        if (k == u"plus") return 3851;
        if (k == u"push") {
            // Push counts in an order of its own: "d" is 3852, "l" 3853, "r" 3854 and "u" 3855.
            // Left is therefore index 1, which an unknown direction gets as well.
            static const QStringList order{"d", "l", "r", "u"};
            const qsizetype i = order.indexOf(dir.isEmpty() ? QStringLiteral("l") : dir);
            return 3852 + int(i < 0 ? 1 : i);
        }
        if (k == u"wedge") return 3856;
        return 513;  // a transition without a clip of its own: the default clip
    }
    return 0;
}

PptxTransition transitionRecord(const Element& t, const Relationships& rels) {
    PptxTransition out;
    out.entryEffect = entryEffectOf(t);
    const QString speed = t.attributeOr("spd", QString());
    // Whatever is neither slow nor med counts as fast, a missing speed included.
    out.speed = speed == u"slow" ? 1 : speed == u"med" ? 2 : 3;
    const Element action = child(t, QLatin1StringView("sndAc"));
    // A start sound goes before a mark that ends one. If the sound has no name, the file name of
    // its part takes that place, as PageEffectSoundOf looks sounds up by file name.
    if (const Element start = child(action, QLatin1StringView("stSnd")); !start.isNull()) {
        const Element snd = child(start, QLatin1StringView("snd"));
        out.soundType = 2;
        out.soundName = snd.attributeOr("name", QString());
        if (out.soundName.isEmpty()) out.soundName = QFileInfo(rels.file(attr(snd, {"r:embed", "r:link"}))).fileName();
    } else if (!child(action, QLatin1StringView("endSnd")).isNull()) {
        out.soundType = 1;
    }
    return out;
}

// A visible shape that is neither text, picture nor media: drawn by
// LibreOffice into a picture of its own.
bool drawnAlone(const PptxShape& s) { return !s.hidden && s.kind == PptxShape::Kind::Drawn; }

// The shape elements of a slide's tree, in order.
QList<Element> shapeElements(const Element& slideRoot) {
    // The reader and both package writers take their shapes from here, which is what makes
    // shapes[k] of a PptxSlide belong to element k of its file. Changing which names are accepted
    // changes that numbering for all of them at once.
    QList<Element> out;
    const Element tree = path(slideRoot, {"cSld", "spTree"});
    for (Element e = tree.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString k = localName(e);
        if (k == u"sp" || k == u"pic" || k == u"grpSp" || k == u"graphicFrame" || k == u"cxnSp") out << e;
    }
    return out;
}

// The slide's hidden working folder below the data folder's "TempPPT/",
// removed with all it holds (and "TempPPT/" once empty).
class WorkFolder {
public:
    // An empty path() afterwards says that the folder could not be made, and the importer stops on
    // it. Without a data folder the system's temporary folder is used.
    explicit WorkFolder(const QString& dataFolder) {
        QString data = dataFolder;
        data.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (data.isEmpty()) data = QDir::tempPath();
        if (!data.endsWith(QLatin1Char('/'))) data += QLatin1Char('/');
        m_root = data + QStringLiteral("TempPPT");
        m_path = m_root + QStringLiteral("/.") + QString::number(KpHelperSystem::GetTimeNanoseconds()) +
                 QStringLiteral(".Directory");
        if (!QDir().mkpath(m_path)) m_path.clear();
    }
    // The unpacked parts go with it, so whatever the lesson goes on using must have been copied
    // out before.
    ~WorkFolder() {
        if (m_path.isEmpty()) return;
        QDir(m_path).removeRecursively();
        QDir().rmdir(m_root);  // only when nothing else is left in it
    }
    const QString& path() const { return m_path; }

private:
    QString m_root, m_path;
};

// Goes by the first eight bytes, so an old deck is recognised under a wrong suffix as well. A file
// that does not open or is shorter gives false.
bool looksLikeOldDeck(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return f.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

kp::ComPtr<IKpTags> tagsOf(IKpSlide* slide) {
    return slide ? kp::query<IKpTags>(slide) : kp::ComPtr<IKpTags>();
}

// Stores the transition as a tag on the slide, made from the slide's id and the clip, speed and
// sound texts. A slide that offers no tags stays without an effect.
void writePageEffect(IKpSlide* slide, const PptxTransition& t) {
    kp::ComPtr<IKpTags> tags = tagsOf(slide);
    if (!tags) return;
    uint64_t id = 0;
    slide->get_NetID(&id);
    const QString& key = PageEffectTagKey();
    QString old;
    tags->GetTag(key, &old);
    // `old` stays null unless GetTag fills it in. An earlier effect is removed first, so that the
    // new one replaces it.
    if (!old.isNull()) tags->RemoveTag(key);
    tags->SetTag(key, PageEffectTagXml(QString(), PageEffectClipOf(t.entryEffect), int64_t(id), PageEffectSpeedOf(t.speed),
                                       PageEffectSoundOf(t.soundType, t.soundName)));
}

// A copy of a part of the package where the import keeps its pictures (the
// package folder goes when the import ends).
QString keptCopy(const QString& file, const QString& keep, int n) {
    // The number keeps parts with the same file name apart and the suffix is carried over, as in
    // "PPTPart4.mp4". An empty path, as for a missing part, gives an empty answer.
    if (file.isEmpty()) return {};
    QDir().mkpath(keep);
    const QString target = keep + QStringLiteral("PPTPart%1.%2").arg(n).arg(QFileInfo(file).suffix());
    // QFile::copy does not overwrite, so a leftover of this name has to go first.
    QFile::remove(target);
    return QFile::copy(file, target) ? target : QString();
}

// The folder's files zipped as the package `target`.
bool zipFolder(const QString& folder, const QString& target, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    kp::zip::Archive archive;
    if (!archive.open(target, kp::zip::Archive::Mode::Create)) return fail(QStringLiteral("%1 cannot be made").arg(target));
    const QDir base(folder);
    // Hidden files have to be listed, because the package's main relationship file "_rels/.rels"
    // begins with a dot. `target` has to lie outside `folder`, or the walk could meet the archive
    // being written.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!archive.addFile(file, base.relativeFilePath(file), QByteArray(), 5))
            return fail(QStringLiteral("%1 cannot be added to the package").arg(file));
    }
    // The answer of close counts as well, since an archive that was not finished is no usable
    // package.
    return archive.close() || fail(QStringLiteral("%1 cannot be written").arg(target));
}

} // namespace

// Turns the deck's size into pixels and notes the extra factor used. 720 x 540 points at 96 dots
// per inch is 960 x 720, which lies within the limits and is taken as it is.
std::optional<PptxFit> FitSlideSize(QSizeF points, double dpiX, double dpiY) {
    double w = points.width() * dpiX / 72.0, h = points.height() * dpiY / 72.0;
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    const float aspect = float(w / h);
    // These bounds keep the scaled size within range: at 0.16 a width of 800 means a height of
    // 5000, and at 8.333333 a height of 600 means a width of 5000.
    if (aspect < 0.16f || aspect > 8.333333f) return std::nullopt;
    PptxFit fit;
    if (w >= 800 && w <= 5000 && h >= 600 && h <= 5000) {
        fit.pixels = QSizeF(w, h);
        return fit;
    }
    // Brings the shorter side to its minimum, whether the deck was too small or too large. 960 x
    // 540 gets the factor 600 / 540 = 1.111 and becomes 1066.67 x 600; 6000 x 4000 gets 0.15 and
    // becomes 900 x 600.
    if (w <= h) {
        fit.scale = 800.0 / w;
        fit.pixels = QSizeF(800, h * fit.scale);
    } else {
        fit.scale = 600.0 / h;
        fit.pixels = QSizeF(w * fit.scale, 600);
    }
    return fit;
}

QString PageEffectClipOf(int effect) {
    static const QHash<int, const char*> clips = {
        {257, "fade_3_mc"},    {258, "fade_4_mc"},    {769, "stripe_1_mc"},  {770, "stripe_2_mc"},
        {1025, "stripe_3_mc"}, {1026, "stripe_4_mc"}, {1281, "push_6_mc"},   {1282, "push_8_mc"},
        {1283, "push_7_mc"},   {1284, "push_5_mc"},   {1285, "push_10_mc"},  {1286, "push_12_mc"},
        {1287, "push_9_mc"},   {1288, "push_11_mc"},  {1537, "fade_5_mc"},   {1793, "fade_2_mc"},
        {2049, "erase_7_mc"},  {2050, "erase_9_mc"},  {2051, "erase_8_mc"},  {2052, "erase_6_mc"},
        {2053, "erase_11_mc"}, {2054, "erase_13_mc"}, {2055, "erase_10_mc"}, {2056, "erase_12_mc"},
        {2305, "stripe_5_mc"}, {2306, "stripe_6_mc"}, {2817, "erase_2_mc"},  {2818, "erase_4_mc"},
        {2819, "erase_3_mc"},  {2820, "erase_1_mc"},  {3585, "erase_22_mc"}, {3587, "erase_24_mc"},
        {3849, "fade_1_mc"},   {3850, "erase_32_mc"}, {3852, "push_1_mc"},   {3853, "push_2_mc"},
        {3854, "push_3_mc"},   {3855, "push_4_mc"}};
    // Numbers without a row, such as 513 or 3845, share one default clip.
    return QLatin1StringView(clips.value(effect, "erase_29_mc"));
}

QString PageEffectSoundOf(int soundType, const QString& fileName) {
    // Type 2 is a transition that starts a sound; the others have no sound to name.
    if (soundType != 2) return {};
    static const QHash<QString, QString> sounds = {
        {"explode.wav", "EXPLODE"}, {"suction.wav", "SUCTION"},   {"hammer.wav", "HAMMER"},     {"type.wav", "TYPE"},
        {"voltage.wav", "VOLTAGE"}, {"chimes.wav", "CHIMES"},     {"wind.wav", "WIND"},         {"drumroll.wav", "DRUMROLL"},
        {"applause.wav", "APPLAUSE"}, {"laser.wav", "LASER"}};
    // The match is by exact file name, letter case included; every other sound becomes CHIMES.
    return sounds.value(fileName, QStringLiteral("CHIMES"));
}

// The codes come from transitionRecord, where 1 is slow, 2 medium and 3 the rest. Another value
// gives a null text.
QString PageEffectSpeedOf(int speed) {
    switch (speed) {
    case 1: return QStringLiteral("5.0");
    case 2: return QStringLiteral("2.5");
    case 3: return QStringLiteral("1.0");
    default: return {};
    }
}

// Takes the XML of one transition element on its own; any other root element gives 0.
int EntryEffectOfTransition(const QString& xml) {
    const kp::xml::Document doc = kp::xml::Document::fromXml(xml);
    const Element root = doc.documentElement();
    return !root.isNull() && localName(root) == u"transition" ? entryEffectOf(root) : 0;
}

// Reads the unpacked files without changing them. A slide that cannot be read is skipped with a
// log line, while a missing main part or a deck left with no slide fails the whole read.
std::optional<PptxDeck> ReadPptxPackage(const QString& folder, QString* error) {
    const auto fail = [&](const QString& why) -> std::optional<PptxDeck> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Made absolute and cleaned, because Relationships compares resolved paths with it as a
    // prefix.
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The main part is the package relationship's "officeDocument" target.
    const Relationships package = Relationships::ofPackage(root);
    const QStringList mains = package.idsOfType(QLatin1StringView("officeDocument"));
    const QString main = mains.isEmpty() ? QString() : package.file(mains.first());
    if (main.isEmpty()) return fail(QStringLiteral("the file names no presentation inside it"));
    const kp::xml::Document presentation = kp::xml::Document::fromFile(main);
    const Element top = presentation.documentElement();
    if (top.isNull() || localName(top) != u"presentation") return fail(QStringLiteral("the file holds no presentation"));
    PptxDeck deck;
    const Element size = child(top, QLatin1StringView("sldSz"));
    deck.points = QSizeF(size.attributeOr("cx", QString()).toDouble() / kEmuPerPoint,
                         size.attributeOr("cy", QString()).toDouble() / kEmuPerPoint);
    // A missing or unusable size falls back to 10 by 7.5 inches.
    if (!(deck.points.width() > 0) || !(deck.points.height() > 0)) deck.points = QSizeF(720, 540);
    const Relationships rels(root, main);
    // This list gives the order of the show; the numbers in the slides' file names say nothing
    // about it.
    for (Element id = child(top, QLatin1StringView("sldIdLst")).firstChildElement(); !id.isNull(); id = id.nextSiblingElement()) {
        PptxSlide slide;
        slide.part = rels.file(attr(id, {"r:id"}));
        const kp::xml::Document doc = slide.part.isEmpty() ? kp::xml::Document() : kp::xml::Document::fromFile(slide.part);
        const Element s = doc.documentElement();
        if (s.isNull() || localName(s) != u"sld") {
            qCInfo(tiberelLog).noquote() << "import: a slide part is missing or unreadable:" << attr(id, {"r:id"});
            continue;
        }
        const Relationships own(root, slide.part);
        // The slide's layout and its master, for placeholders placed there.
        const auto partOfType = [&root](const Relationships& r, const char* type) {
            const QStringList ids = r.idsOfType(QLatin1StringView(type));
            const QString file = ids.isEmpty() ? QString() : r.file(ids.first());
            return file.isEmpty() ? kp::xml::Document() : kp::xml::Document::fromFile(file);
        };
        const QStringList layoutIds = own.idsOfType(QLatin1StringView("slideLayout"));
        const QString layoutFile = layoutIds.isEmpty() ? QString() : own.file(layoutIds.first());
        const kp::xml::Document layout = partOfType(own, "slideLayout");
        // A slide names its layout but not its master, so the master is looked up in the layout's
        // own relationships.
        const kp::xml::Document master =
            layoutFile.isEmpty() ? kp::xml::Document() : partOfType(Relationships(root, layoutFile), "slideMaster");
        const QList<Element> parents{layout.documentElement(), master.documentElement()};
        // One PptxShape is added per element, hidden and unusable ones included, so that the
        // indexes stay equal.
        for (const Element& e : shapeElements(s)) slide.shapes << shapeOf(e, own, parents);
        slide.transition = transitionRecord(transitionOf(s), own);
        deck.slides << slide;
    }
    if (deck.slides.isEmpty()) return fail(QStringLiteral("the presentation has no slides"));
    return deck;
}

bool WriteBackgroundPackage(const QString& folder, const PptxDeck& deck, const QString& target, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    for (const PptxSlide& slide : deck.slides) {
        kp::xml::Document doc = kp::xml::Document::fromFile(slide.part);
        const QList<Element> shapes = shapeElements(doc.documentElement());
        // The slide is read again from disk here; another count means that the deck no longer
        // describes the file.
        if (shapes.size() != slide.shapes.size()) return fail(QStringLiteral("the slide %1 changed").arg(slide.part));
        // Every shape is an item of its own (or, hidden, nowhere).
        for (const Element& shape : shapes) shape.parent().removeChild(shape);
        // A slide hidden from the show still is a slide here: without this
        // its page would be missing from the PDF and every later background
        // would land one slide early.
        doc.documentElement().removeAttribute("show");
        if (!doc.saveFile(slide.part)) return fail(QStringLiteral("the slide %1 cannot be written").arg(slide.part));
    }
    return zipFolder(folder, target, error);
}

namespace {

// The package's files this writer changes, as they were, put back when done.
class RestoredFiles {
public:
    // Has to be called before the file is changed, since it takes the bytes as they are at that
    // moment.
    void keep(const QString& file) {
        QFile f(file);
        m_kept.append({file, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()});
    }
    // Noted before the part is written, so that a half-written one is removed too.
    void added(const QString& file) { m_added << file; }
    // Runs on each way out of WriteShapesPackage, failures included. On success the archive is
    // complete by then, because the return value is worked out before locals are destroyed.
    ~RestoredFiles() {
        for (const auto& [file, bytes] : m_kept) {
            QFile f(file);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
        }
        for (const QString& file : m_added) QFile::remove(file);
    }

private:
    QList<QPair<QString, QByteArray>> m_kept;
    QStringList m_added;
};

// A slide's background element of one solid colour ("000000" or "FFFFFF").
void setSolidBackground(const kp::xml::Document& doc, const Element& cSld, const QString& prefix, const char* colour) {
    // Replaces the slide's own background. The new element goes in as the first child, since the
    // format wants the background before the shape tree.
    if (const Element old = child(cSld, QLatin1StringView("bg")); !old.isNull()) cSld.removeChild(old);
    const Element bg = doc.createElement(prefix + QStringLiteral("bg"));
    const Element pr = bg.appendChildElement(prefix + QStringLiteral("bgPr"));
    const Element fill = pr.appendChildElement("a:solidFill");
    fill.appendChildElement("a:srgbClr").setAttribute("val", colour);
    pr.appendChildElement("a:effectLst");
    cSld.insertBefore(bg, cSld.firstChildElement());
}

} // namespace

// Makes a package whose shown slides each hold one drawn shape, two in a row for each shape:
// black, then white. Counting drawn shapes from 0 in deck order, shape j ends up on pages 2j and
// 2j + 1, and the import loop reads them back by that rule.
bool WriteShapesPackage(const QString& folder, const PptxDeck& deck, const QString& target, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const Relationships package = Relationships::ofPackage(root);
    const QStringList mains = package.idsOfType(QLatin1StringView("officeDocument"));
    const QString main = mains.isEmpty() ? QString() : package.file(mains.first());
    if (main.isEmpty()) return fail(QStringLiteral("the file names no presentation inside it"));
    const QString mainRels = QFileInfo(main).absolutePath() + QStringLiteral("/_rels/") + QFileInfo(main).fileName() +
                             QStringLiteral(".rels");
    const QString types = root + QStringLiteral("/[Content_Types].xml");
    RestoredFiles restore;
    restore.keep(main);
    restore.keep(mainRels);
    restore.keep(types);
    kp::xml::Document presentation = kp::xml::Document::fromFile(main);
    kp::xml::Document relations = kp::xml::Document::fromFile(mainRels);
    kp::xml::Document contentTypes = kp::xml::Document::fromFile(types);
    const Element list = child(presentation.documentElement(), QLatin1StringView("sldIdLst"));
    const Element firstId = list.firstChildElement();
    if (list.isNull() || firstId.isNull() || relations.documentElement().isNull() || contentTypes.documentElement().isNull())
        return fail(QStringLiteral("the presentation's slide list cannot be read"));
    // The prefix of this attribute is the writer's choice, so its name is taken from the first
    // entry, with r:id as the usual form.
    QString idAttribute = QStringLiteral("r:id");
    for (const kp::xml::Attribute& a : firstId.attributes())
        if (a.name.endsWith(QLatin1String(":id"))) idAttribute = a.name;
    // Kept with its prefix for the new entries, since the list is emptied next. The old slide
    // parts stay in the package but are no longer listed, so they make no pages.
    const QString idTag = firstId.tagName();
    while (Element e = list.firstChildElement()) list.removeChild(e);
    int n = 0;
    for (const PptxSlide& slide : deck.slides) {
        for (qsizetype k = 0; k < slide.shapes.size(); ++k) {
            if (!drawnAlone(slide.shapes[k])) continue;
            for (const char* colour : {"000000", "FFFFFF"}) {
                // Loaded afresh for each colour, because the tree is cut down to one shape below.
                kp::xml::Document doc = kp::xml::Document::fromFile(slide.part);
                const Element top = doc.documentElement();
                const QList<Element> shapes = shapeElements(top);
                if (shapes.size() != slide.shapes.size()) return fail(QStringLiteral("the slide %1 changed").arg(slide.part));
                // Shape k stays where it stood, so its place on the rendered page is its place on
                // the slide.
                for (qsizetype i = 0; i < shapes.size(); ++i)
                    if (i != k) shapes[i].parent().removeChild(shapes[i]);
                const QString name = top.tagName();
                const QString prefix = name.contains(QLatin1Char(':')) ? name.section(QLatin1Char(':'), 0, 0) + u':' : QString();
                top.removeAttribute("show");
                // Otherwise the master's own shapes would be drawn along with this one and end up
                // in its picture.
                top.setAttribute("showMasterSp", "0");
                // The timing element would refer to shapes that have just been removed.
                for (const char* gone : {"transition", "timing"})
                    if (const Element e = child(top, QLatin1StringView(gone)); !e.isNull()) top.removeChild(e);
                setSolidBackground(doc, child(top, QLatin1StringView("cSld")), prefix, colour);
                // `n` runs on over the whole deck: the first drawn shape gives kpshape1.xml on
                // black and kpshape2.xml on white.
                const QString partName = QStringLiteral("kpshape%1.xml").arg(++n);
                const QString slideFolder = QFileInfo(slide.part).absolutePath();
                const QString part = slideFolder + u'/' + partName;
                restore.added(part);
                if (!doc.saveFile(part)) return fail(QStringLiteral("%1 cannot be written").arg(part));
                // Its relationships, without the notes (they belong to the slide).
                kp::xml::Document rels = kp::xml::Document::fromFile(
                    slideFolder + QStringLiteral("/_rels/") + QFileInfo(slide.part).fileName() + QStringLiteral(".rels"));
                if (!rels.documentElement().isNull()) {
                    for (Element r = rels.documentElement().firstChildElement(); !r.isNull();) {
                        // Taken before a possible removal, after which `r` no longer has a place
                        // among its siblings.
                        const Element next = r.nextSiblingElement();
                        if (r.attributeOr("Type", QString()).endsWith(QLatin1String("/notesSlide"))) rels.documentElement().removeChild(r);
                        r = next;
                    }
                    // The part lies in the same folder as the slide it came from, so relative
                    // targets still hold, and the ids used inside the shape are found under the
                    // new name.
                    const QString relsFile = slideFolder + QStringLiteral("/_rels/") + partName + QStringLiteral(".rels");
                    restore.added(relsFile);
                    if (!rels.saveFile(relsFile)) return fail(QStringLiteral("%1 cannot be written").arg(relsFile));
                }
                const QString inPackage = QDir(root).relativeFilePath(part);
                // A new slide has to be made known in three places: its content type here, a
                // relationship of the main part and an entry in the slide list.
                const Element override = contentTypes.documentElement().appendChildElement("Override");
                override.setAttribute("PartName", u'/' + inPackage);
                override.setAttribute("ContentType", "application/vnd.openxmlformats-officedocument.presentationml.slide+xml");
                const QString relId = QStringLiteral("kpShape%1").arg(n);
                const Element relation = relations.documentElement().appendChildElement("Relationship");
                relation.setAttribute("Id", relId);
                relation.setAttribute("Type", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide");
                relation.setAttribute("Target", QDir(QFileInfo(main).absolutePath()).relativeFilePath(part));
                const Element id = list.appendChildElement(idTag);
                // Slide ids start at 256 in this format, which is what the first `n` of 1 gives.
                id.setAttribute("id", QString::number(255 + n));
                id.setAttribute(idAttribute, relId);
            }
        }
    }
    if (n == 0) return fail(QStringLiteral("no slide has a drawn shape"));
    // Saved over the unpacked parts, because zipFolder packs what is on disk; `restore` brings the
    // earlier bytes back afterwards.
    if (!presentation.saveFile(main) || !relations.saveFile(mainRels) || !contentTypes.saveFile(types))
        return fail(QStringLiteral("the presentation's parts cannot be written"));
    return zipFolder(folder, target, error);
}

// Works out colour and opacity from two renderings of one shape and crops the result to what is
// visible. Gives nothing when the sizes differ or the shape left no mark.
std::optional<DrawnShape> DrawnShapeOf(const QImage& onBlack, const QImage& onWhite) {
    if (onBlack.isNull() || onBlack.size() != onWhite.size()) return std::nullopt;
    const QImage b = onBlack.convertToFormat(QImage::Format_RGB32), w = onWhite.convertToFormat(QImage::Format_RGB32);
    QImage out(b.size(), QImage::Format_ARGB32);
    // Starts as an inverted box: the first kept pixel sets all four sides, and a `right` still
    // below 0 says that there was none.
    int left = b.width(), top = b.height(), right = -1, bottom = -1;
    for (int y = 0; y < b.height(); ++y) {
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        const QRgb* pw = reinterpret_cast<const QRgb*>(w.constScanLine(y));
        QRgb* po = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < b.width(); ++x) {
            // Over black a pixel shows colour x alpha, over white that plus (1 - alpha).
            const int gap = (qRed(pw[x]) - qRed(pb[x]) + qGreen(pw[x]) - qGreen(pb[x]) + qBlue(pw[x]) - qBlue(pb[x])) / 3;
            // Half-covering red shows as (128, 0, 0) on black and (255, 127, 127) on white: the
            // mean gap is 127, alpha is 128, and unmixing gives 128 * 255 / 128 = 255 red. Pixels
            // equal in both have gap 0 and are opaque; black against white has gap 255 and is
            // empty.
            const int alpha = std::clamp(255 - gap, 0, 255);
            // Almost clear pixels are dropped: they would widen the box, and unmix divides by
            // alpha, which must not be 0.
            if (alpha < 8) {
                po[x] = 0;
                continue;
            }
            const auto unmix = [alpha](int c) { return std::clamp(c * 255 / alpha, 0, 255); };
            po[x] = qRgba(unmix(qRed(pb[x])), unmix(qGreen(pb[x])), unmix(qBlue(pb[x])), alpha);
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return std::nullopt;
    // A QRect made from two points includes both corners, so its width is right - left + 1.
    const QRect box(QPoint(left, top), QPoint(right, bottom));
    return DrawnShape{out.copy(box), box};
}

// Takes the wanted suffix as an argument: "pptx" to modernise an old deck, "pdf" for the two
// derived packages. The time limit of three minutes holds for each conversion, not for the whole
// import.
OfficeConverter& officeConverter() {
    static OfficeConverter converter = [](const QString& input, const QString& suffix, const QString& outFolder,
                                          QString* error) -> std::optional<QString> {
        QString out;
        if (!kp::office::ConvertWithLibreOffice(input, suffix, outFolder, &out, error, kConversionLimitMs)) return std::nullopt;
        return out;
    };
    return converter;
}

// Logical dots per inch across and down; 96 for both where there is no GUI application or no
// screen.
std::function<QSizeF()>& screenDpi() {
    static std::function<QSizeF()> dpi = []() -> QSizeF {
        const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                                             : nullptr;
        return screen ? QSizeF(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY()) : QSizeF(96, 96);
    };
    return dpi;
}

// Gives 0 when the deck cannot be prepared and 1 once the slide loop was reached, a cancel
// included; slides added before a cancel stay.
int ImportPptxFile(IKpApplication* application, const QString& file) {
    if (!QFileInfo(file).isFile() || !application) return 0;
    // Asked before anything is unpacked, since the backgrounds cannot be drawn without the
    // program.
    if (kp::office::LibreOfficeProgram().isEmpty()) {
        TellImport(importText(104));
        return 0;
    }
    kp::ComPtr<IKpPresentation> presentation;
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(application->get_Presentation(presentation.put())) || !presentation ||
        FAILED(presentation->get_Slides(slides.put())) || !slides)
        return 0;
    QString data;
    kp::ComPtr<IKpMainFrame> frame;
    if (SUCCEEDED(application->get_MainFrame(frame.put())) && frame) frame->GetDiverseInfo(4, &data);
    // Declared before the PDF documents below, so it is destroyed after them: they have let go of
    // their files when the folder is removed.
    const WorkFolder work(data);
    if (work.path().isEmpty()) return 0;
    const auto refuse = [&](const QString& why) {
        TellImport(importText(105) + QStringLiteral("\n") + why);
        return 0;
    };
    QString why;
    // An old binary deck (whatever its name says) is made a .pptx first.
    QString package = file;
    if (QFileInfo(file).suffix().toLower() == u"ppt" || looksLikeOldDeck(file)) {
        QDir().mkpath(work.path() + QStringLiteral("/old"));
        const std::optional<QString> made = officeConverter()(file, QStringLiteral("pptx"), work.path() + QStringLiteral("/old"), &why);
        if (!made) return refuse(why);
        package = *made;
    }
    const QString unpacked = work.path() + QStringLiteral("/package");
    QDir().mkpath(unpacked);
    KpHelperArchiveFiles archive{QByteArray()};
    if (!archive.ExtractTree(package, unpacked))
        return refuse(QStringLiteral("the file is no readable presentation (damaged, or protected by a password): ") +
                      archive.lastError());
    const std::optional<PptxDeck> deck = ReadPptxPackage(unpacked, &why);
    if (!deck) return refuse(why);
    const QSizeF dpi = screenDpi() ? screenDpi()() : QSizeF(96, 96);
    const std::optional<PptxFit> fit = FitSlideSize(deck->points, dpi.width(), dpi.height());
    if (!fit) {
        TellImport(importText(32769));
        return 0;
    }
    // The drawn shapes: each alone on a black and on a white slide, all in
    // one conversion made before the backgrounds take the shapes out.
    std::optional<QPdfDocument> shapePages;
    const QString shapesPackage = work.path() + QStringLiteral("/shapes.pptx");
    int drawnCount = 0;
    // Counted with the same test as in WriteShapesPackage, because the page check below needs
    // equal numbers.
    for (const PptxSlide& slide : deck->slides)
        for (const PptxShape& shape : slide.shapes) drawnCount += drawnAlone(shape) ? 1 : 0;
    if (drawnCount > 0) {
        QString shapesWhy;
        QDir().mkpath(work.path() + QStringLiteral("/shapes"));
        std::optional<QString> drawn;
        if (WriteShapesPackage(unpacked, *deck, shapesPackage, &shapesWhy))
            drawn = officeConverter()(shapesPackage, QStringLiteral("pdf"), work.path() + QStringLiteral("/shapes"), &shapesWhy);
        shapePages.emplace();
        // Shapes find their pages by position alone, so with another page count pictures would
        // land on the wrong shapes: 3 drawn shapes need exactly 6 pages. A failure here costs the
        // drawn shapes, not the import.
        if (!drawn || shapePages->load(*drawn) != QPdfDocument::Error::None || shapePages->pageCount() != 2 * drawnCount) {
            qCWarning(tiberelLog).noquote() << "import: the drawn shapes could not be drawn alone; they are left out:"
                                            << shapesWhy;
            shapePages.reset();
        }
    }
    // The backgrounds: every slide without its shapes, drawn in one conversion.
    const QString derived = work.path() + QStringLiteral("/background.pptx");
    if (!WriteBackgroundPackage(unpacked, *deck, derived, &why)) return refuse(why);
    QDir().mkpath(work.path() + QStringLiteral("/pdf"));
    const std::optional<QString> pdf = officeConverter()(derived, QStringLiteral("pdf"), work.path() + QStringLiteral("/pdf"), &why);
    if (!pdf) return refuse(why);
    QPdfDocument pages;
    if (pages.load(*pdf) != QPdfDocument::Error::None) return refuse(QStringLiteral("the slides could not be drawn"));

    // The slides' size, set through a slide added and deleted again when the
    // presentation has none.
    const KpVariant size(QList<KpVariant>{KpVariant(QString::asprintf("%f", fit->pixels.width())),
                                          KpVariant(QString::asprintf("%f", fit->pixels.height()))});
    LONG count = 0;
    slides->get_SlideCount(&count);
    if (count > 0) {
        slides->put_SlidesParameter(QStringLiteral("SlideSize"), size);
    } else {
        kp::ComPtr<IKpSlide> probe;
        slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), probe.put());
        slides->put_SlidesParameter(QStringLiteral("SlideSize"), size);
        if (probe) probe->Delete();
    }
    // Stays at 100 when the call does not fill it in.
    float percent = 100;
    slides->get_SlideRatioSize(&percent);
    const double ratio = percent / 100.0;
    // rx and ry turn points into pixels, and f adds the fit and the slides' ratio. At 96 dots per
    // inch, a fit of 1.111 and 100 percent, x = 72 points gives 72 * 1.333 * 1.111 = 106.67, to
    // which the page's offset is added.
    const double rx = dpi.width() / 72.0, ry = dpi.height() / 72.0, f = fit->scale * ratio;
    const QString keep = ImportPictureFolder(application);
    // Backgrounds and drawn shapes are rendered at this one size, so a box found in a shape's
    // picture is in the pixels of the page.
    const QSize pixels(int(fit->pixels.width()), int(fit->pixels.height()));

    std::unique_ptr<ImportProgress> progress = importProgress() ? importProgress()() : nullptr;
    // Shared by copied parts and drawn shapes. It rises even when a copy fails, so a number is not
    // used twice.
    int copies = 0;
    int drawnPage = 0;  // the next drawn shape's first page
    for (qsizetype i = 0; i < deck->slides.size(); ++i) {
        const PptxSlide& source = deck->slides[i];
        if (progress) {
            progress->setText(QStringLiteral("%1/%2").arg(i + 1).arg(deck->slides.size()));
            if (progress->cancelled()) {
                qCInfo(tiberelLog) << "import: cancelled after" << i << "slides";
                break;
            }
        }
        QString background;
        // When the PDF has no such page, or the picture cannot be drawn or saved, the path stays
        // empty and the slide is added without it.
        if (i < pages.pageCount()) {
            const QImage drawn = pages.render(int(i), pixels);
            if (!drawn.isNull()) {
                QImage page(drawn.size(), QImage::Format_RGB32);
                page.fill(Qt::white);
                // The unnamed painter ends with this statement, so the page is finished when it is
                // saved.
                QPainter(&page).drawImage(0, 0, drawn);
                QDir().mkpath(keep);
                background = keep + QStringLiteral("PPTImage%1.png").arg(i);
                if (!page.save(background, "PNG")) background.clear();
            }
        }
        kp::ComPtr<IKpSlide> slide;
        if (FAILED(slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, background, slide.put())) || !slide) continue;
        slide->put_BackFileDisplayType(DisplayBySlideRange);
        if (source.transition.entryEffect != 0) writePageEffect(slide.get(), source.transition);
        KpVariant box;
        slide->get_SlideParameter(QStringLiteral("EditMode-SlideSize"), &box);
        const QList<double> offset = NumbersOfValue(box);
        kp::ComPtr<IKpPrimitiveItems> items;
        // A slide without a readable page box keeps its background but gets no items, as they
        // could not be placed.
        if (FAILED(slide->get_PrimitiveItems(items.put())) || !items || offset.size() != 4) continue;
        qCDebug(tiberelLog).noquote() << "import: slide" << i + 1 << "of" << fit->pixels << "scale" << fit->scale << "ratio"
                                      << ratio << "page" << offset;
        for (const PptxShape& shape : source.shapes) {
            if (shape.hidden) continue;
            if (shape.kind == PptxShape::Kind::Drawn) {
                // Its picture where it was drawn on the page, in the page's pixels.
                const int page = drawnPage;
                // Moved on before the tests that may drop this shape, so that an empty picture
                // does not shift the pages of the shapes after it.
                drawnPage += 2;
                if (!shapePages) continue;
                const std::optional<DrawnShape> drawn = DrawnShapeOf(shapePages->render(page, pixels),
                                                                     shapePages->render(page + 1, pixels));
                if (!drawn) continue;
                QDir().mkpath(keep);
                const QString picture = keep + QStringLiteral("PPTShape%1.png").arg(copies++);
                if (!drawn->picture.save(picture, "PNG")) continue;
                // Goes from rendered pixels back to points, so that the factors used for the other
                // shapes apply here too: with 720 points on 1066 pixels, 533 pixels are 360
                // points.
                const double sx = deck->points.width() / double(pixels.width());
                const double sy = deck->points.height() / double(pixels.height());
                const QRectF at(drawn->box.x() * sx, drawn->box.y() * sy, drawn->box.width() * sx, drawn->box.height() * sy);
                kp::ComPtr<IKpPrimitiveItem> item;
                items->AddImageAccordName(picture, float(at.x() * rx * f + offset[0]), float(at.y() * ry * f + offset[1]),
                                          float(at.width() * rx * f), float(at.height() * ry * f), -1, item.put());
                continue;
            }
            const double x = shape.box.x() * rx * f + offset[0], y = shape.box.y() * ry * f + offset[1];
            const double w = shape.box.width() * rx * f, h = shape.box.height() * ry * f;
            kp::ComPtr<IKpPrimitiveItem> item;
            switch (shape.kind) {
            case PptxShape::Kind::Text: {
                // The size goes in without f, because the Scale below enlarges box and letters
                // together; with w and h the factor would count twice.
                if (FAILED(items->AddTextBoard(shape.text, float(x), float(y), float(shape.box.width() * rx),
                                               float(shape.box.height() * ry), -1, VARIANT_FALSE, item.put())) ||
                    !item)
                    break;
                // The deck's typeface and size; the family goes by its name, so
                // the system's substitution gives its metric twin where the
                // font itself is missing (Liberation Sans for Arial).
                if (kp::ComPtr<IKpItemTextBox> text = kp::query<IKpItemTextBox>(item.get());
                    text && (shape.fontPoints > 0 || !shape.fontFamily.isEmpty())) {
                    // Font and size are set between selecting all text and resetting the
                    // selection, while the item is in its editing state; keep this order when
                    // adding more text settings.
                    item->put_StateType(StateEdit);
                    text->SetSelectAll();
                    if (!shape.fontFamily.isEmpty()) text->PutFont(shape.fontFamily);
                    // The text box lays its text out at 96 dots per inch, as the
                    // shape's box was mapped: its size goes in as the deck's points.
                    if (shape.fontPoints > 0) text->PutSize(LONG(std::lround(shape.fontPoints)));
                    text->SetSelect(-1, 0);
                    item->put_StateType(StateStatic);
                }
                if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item.get())) {
                    t->BeginTransform(scaleTransform, VARIANT_TRUE);
                    // Scales about the item's own top left corner, which is already in its final
                    // place and so does not move.
                    t->Scale(float(x), float(y), float(f), float(f), 1);
                    t->EndTransform(scaleTransform, VARIANT_FALSE);
                }
                break;
            }
            case PptxShape::Kind::Picture:
                // A shape whose part is missing has an empty path, gets no copy and therefore no
                // item.
                if (const QString copy = keptCopy(shape.file, keep, copies++); !copy.isEmpty())
                    items->AddImageAccordName(copy, float(x), float(y), float(w), float(h), -1, item.put());
                break;
            case PptxShape::Kind::Video:
                if (const QString copy = keptCopy(shape.file, keep, copies++); !copy.isEmpty())
                    items->AddVideo(copy, float(x), float(y), float(w), float(h), 0, item.put());
                break;
            case PptxShape::Kind::Audio:
                if (const QString copy = keptCopy(shape.file, keep, copies++); !copy.isEmpty())
                    items->AddAudio(copy, float(x), float(y), float(w), float(h), 0, 0, item.put());
                break;
            // Dealt with before the switch.
            case PptxShape::Kind::Drawn: break;
            }
        }
    }
    slides->put_SlideRatioSize(-10000.0f);
    return 1;
}

} // namespace kp::tiberel
