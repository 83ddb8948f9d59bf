/*
 * Turns a whiteboard package into slides of the open lesson: it unpacks the archive into a folder
 * of its own, parses the XML drawing and adds a slide per page. Each child of a page goes by its
 * tag name to the shape, picture, media or text import. These share the scale, set once per file,
 * the offsets, set per page before its children, and an index of the iwb:element records by ref.
 * Linked files are first checked to lie inside the package and then copied to the keep folder,
 * because the extraction folder is deleted at the end. A bad element is skipped, while a page that
 * fails ends the import and leaves the slides already added.
 */
#include "plugins/import/iwb/KpIWBFileImport.h"

#include "plugins/import/office/KpOfficeImport.h"

#include "canvas/storage/KpHelperArchiveFiles.h"
#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperString.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpTransform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

Q_LOGGING_CATEGORY(tiberelLog, "kp.tiberel")

namespace kp::tiberel {

namespace {


double number(const kp::xml::Element& element, const char* name) {
    return Utf8::leadingNumber(element.attributeUtf8(name), 0);
}

// NaN and infinity fail like values beyond kMaxCoordinate; the limit itself passes. Callers test
// before they narrow to float.
bool inRange(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) return false;
    return true;
}

// Red in the low byte, then green and blue; the alpha dropped.
uint32_t oleColor(Argb argb) { return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16); }

} // namespace

// Writes each x,y pair as scale * value + offset with two decimals. With scale 2 and offsets 10
// and 20, "1,2 3,4" becomes "12.00,24.00 16.00,28.00". No numbers, an odd count, stray characters
// or a value out of range give false, and mapped is then left as it was.
bool MapPoints(std::string_view points, double scale, double offsetX, double offsetY, QString* mapped) {
    // Numbers separated by runs of blanks and commas, read in the C locale.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    // strtod reads up to a terminator.
    const std::string text(points);
    const char* p = text.c_str();
    const char* const end = p + text.size();
    auto separator = [](char ch) { return ch == ',' || ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    // The buffer keeps its capacity from call to call, so a drawing with many outlines does not
    // allocate for each one.
    thread_local std::string out;
    out.clear();
    int count = 0;
    double x = 0;
    while (true) {
        while (p < end && separator(*p)) ++p;
        if (p >= end) break;
        char* stop = nullptr;
        // strtod_l reads "." as the decimal point whatever locale the process has set; plain
        // strtod serves only when the C locale could not be made.
        const double v = c ? strtod_l(p, &stop, c) : std::strtod(p, &stop);
        // Stopping where it began means there was no number; stopping at anything but a separator
        // means joined text, so "3px" and "1-2" are both refused.
        if (stop == p || (stop < end && !separator(*stop))) return false;
        p = stop;
        if (count % 2 == 0) {
            x = v;
        } else {
            const double mx = scale * x + offsetX, my = scale * v + offsetY;
            if (!inRange({x, v, mx, my})) return false;
            // count is odd at this point: 1 for the first pair, 3 for the second, so the blank
            // goes between pairs and not before the first.
            if (count > 1) out += ' ';
            KpHelperString::Utf8::AppendCFixed(out, mx, 2);
            out += ',';
            KpHelperString::Utf8::AppendCFixed(out, my, 2);
        }
        ++count;
    }
    if (count == 0 || count % 2 != 0) return false;
    if (mapped) *mapped = QString::fromLatin1(out.data(), qsizetype(out.size()));
    return true;
}

CIWBFileImport::CIWBFileImport(IKpApplication* application) { setApplication(application); }

// m_tempRoot is set only when ImportFile gets as far as its folders, so an object that never did
// deletes nothing.
CIWBFileImport::~CIWBFileImport() {
    if (!m_tempRoot.isEmpty()) KpHelperPath::DeleteFolderContents(m_tempRoot, true);
}

void CIWBFileImport::setApplication(IKpApplication* application) { m_application = kp::ComPtr<IKpApplication>(application); }

// Gives false so that a caller can report and return in one statement; functions that answer an
// int write "return fail(...), 0", where the comma drops the bool.
bool CIWBFileImport::fail(const QString& why) {
    m_error = why;
    qCWarning(tiberelLog).noquote() << "import:" << why;
    return false;
}

// Scans the root's direct children on every call and takes the first match. It needs no import in
// progress, while record() answers the same question from an index.
kp::xml::Element CIWBFileImport::FindIwbElement(const kp::xml::Document& document, const QString& id) {
    if (id.isEmpty()) return {};
    const kp::xml::Element root = document.documentElement();
    for (kp::xml::Element e = root.firstChildElement("iwb:element"); !e.isNull(); e = e.nextSiblingElement("iwb:element"))
        if (AttrText(e, "ref") == id) return e;
    return {};
}

// posture is written only when the answer is true, so the caller's text survives an element that
// is no background.
bool CIWBFileImport::GetBackground(const kp::xml::Document& document, const QString& id, QString* posture) {
    const kp::xml::Element record = FindIwbElement(document, id);
    if (record.isNull() || !GetAttrFlag(record, "background", false)) return false;
    if (posture) *posture = AttrText(record, "background-posture");
    return true;
}

// Turns a link of the drawing into the real path of a file below the extraction folder, or an
// empty text. The link is first judged as text, then by where it really leads on disk, so a
// symbolic link that points out of the package is refused too.
QString CIWBFileImport::packageFile(const QString& href) const {
    QString name = href.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QUrl asUrl(name);
    const bool hasScheme = !asUrl.scheme().isEmpty() && asUrl.scheme().size() > 1; // "C:" is a drive
    // The test for ':' at the second place catches the drive letters that hasScheme lets through.
    if (name.isEmpty() || m_extraction.isEmpty() || name.startsWith(QLatin1Char('/')) || hasScheme ||
        (name.size() > 1 && name[1] == QLatin1Char(':')) || name.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        qCInfo(tiberelLog).noquote() << "import: the linked file" << href << "is not inside the package; left out";
        return {};
    }
    const QString root = QFileInfo(m_extraction).canonicalFilePath();
    const QFileInfo file(m_extraction + name);
    const QString real = file.canonicalFilePath();
    // The slash after root matters: without it a neighbouring folder whose name merely begins with
    // root's would match. A canonical path is empty when the file does not exist, so a missing
    // file ends here as well.
    if (root.isEmpty() || real.isEmpty() || !real.startsWith(root + QLatin1Char('/')) || !file.isFile()) {
        qCInfo(tiberelLog).noquote() << "import: the linked file" << href << "is not in the package; left out";
        return {};
    }
    return real;
}

// Gives the path that a slide item may refer to: the copy in the keep folder, or the extracted
// file itself when no keep folder is known.
QString CIWBFileImport::keptFile(const QString& href) {
    const QString file = packageFile(href);
    if (file.isEmpty() || m_keep.isEmpty()) return file;
    const QString root = QFileInfo(m_extraction).canonicalFilePath();
    // root ends without a slash, so one more character is cut: with root "/t/x", the file
    // "/t/x/images/a.png" leaves "images/a.png", and the subfolder is repeated below m_keep.
    const QString target = m_keep + file.mid(root.size() + 1);
    // A picture linked from several pages is copied once. QFile::copy does not overwrite, so
    // without this test the second use would fail and be left out.
    if (QFileInfo::exists(target)) return target;
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target)) {
        qCWarning(tiberelLog).noquote() << "import: the file" << href << "cannot be kept; left out";
        return {};
    }
    return target;
}

// Answers 0 with the reason in m_error when the import stops before its pages, and 1 once the
// pages were begun. A page that fails later still gives 1, but leaves its reason in m_error.
int CIWBFileImport::ImportFile(const QString& path) {
    m_error.clear();
    if (path.isEmpty() || !QFileInfo::exists(path)) return fail(QStringLiteral("%1 does not exist").arg(path)), 0;
    kp::ComPtr<IKpMainFrame> frame;
    kp::ComPtr<IKpPresentation> presentation;
    if (!m_application || FAILED(m_application->get_MainFrame(frame.put())) || !frame ||
        FAILED(m_application->get_Presentation(presentation.put())) || !presentation)
        return fail(QStringLiteral("no main frame or lesson to import into")), 0;
    if (QFileInfo(path).suffix().toLower() != u"iwb") return fail(QStringLiteral("%1 is no whiteboard file").arg(path)), 0;

    // Folders: the data folder's "TempIWB/", and in it a hidden folder of
    // this import's own, named by the clock.
    QString data;
    frame->GetDiverseInfo(4, &data);
    data = KpHelperPath::WithTrailingSlash(data);
    // With an empty data folder the path below would be relative and land in the working
    // directory.
    if (data.isEmpty()) return fail(QStringLiteral("the frame names no data folder")), 0;
    m_tempRoot = data + QStringLiteral("TempIWB/");
    if (!QDir().mkpath(m_tempRoot)) return fail(QStringLiteral("cannot make the folder %1").arg(m_tempRoot)), 0;
    // Only the low 32 bits of the clock are used, so the number can be negative and can repeat;
    // the loop below settles that.
    int32_t stamp = int32_t(uint32_t(KpHelperSystem::GetTimeNanoseconds() & 0xFFFFFFFFu));
    for (int tries = 0; tries < 1000; ++tries, ++stamp) {
        const QString candidate = m_tempRoot + QLatin1Char('.') + QString::number(stamp) + QStringLiteral(".Directory/");
        // mkdir fails when the folder exists already, so success means that the folder is new.
        // Otherwise the next number is tried, up to 1000 times.
        if (QDir().mkdir(candidate)) {
            m_extraction = candidate;
            break;
        }
    }
    if (m_extraction.isEmpty()) return fail(QStringLiteral("cannot make a folder below %1").arg(m_tempRoot)), 0;
    m_keep = ImportPictureFolder(m_application.get());

    // The work sits in a lambda so that each early return still passes through the clean-up after
    // it.
    const int result = [&]() -> int {
        KpHelperArchiveFiles archive{QByteArray()};
        // The limits bound what a small archive may unfold to: 20000 entries and 2 << 30 =
        // 2147483648 bytes in all.
        KpArchiveLimits limits;
        limits.maxEntries = 20000;
        limits.maxTotalBytes = 2ull << 30;
        archive.SetLimits(limits);
        if (!archive.ExtractTree(path, m_extraction))
            return fail(QStringLiteral("the package does not unpack: %1").arg(archive.lastError())), 0;
        // The drawing: the first file of the top folder named *.xml.
        const QFileInfoList xmls = QDir(m_extraction).entryInfoList({QStringLiteral("*.xml"), QStringLiteral("*.XML")},
                                                                    QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        QString xmlFile;
        // The list is sorted by name, so "a.xml" wins over "b.xml" whatever order the archive had.
        // Dot files and symbolic links do not count as the drawing.
        for (const QFileInfo& f : xmls)
            if (!f.fileName().startsWith(QLatin1Char('.')) && !f.isSymLink() && f.isFile()) {
                xmlFile = f.absoluteFilePath();
                break;
            }
        if (xmlFile.isEmpty()) return fail(QStringLiteral("the package holds no drawing (no .xml file at its top)")), 0;
        // Tested before the parse, which builds the whole document in memory.
        if (QFileInfo(xmlFile).size() > kMaxDocumentBytes)
            return fail(QStringLiteral("the drawing %1 is too large").arg(QFileInfo(xmlFile).fileName())), 0;
        kp::xml::Result parsed;
        const kp::xml::Document document = kp::xml::Document::fromFile(xmlFile, &parsed);
        if (!parsed || document.documentElement().isNull())
            return fail(QStringLiteral("the drawing does not read: %1").arg(parsed.message)), 0;
        const kp::xml::Element svg = document.documentElement().firstChildElement("svg:svg");
        if (svg.isNull()) return fail(QStringLiteral("the drawing has no svg:svg element")), 0;

        static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
        // A view box lists left, top, width and height. Only the last two are used: "0 0 800 600"
        // gives 800 and 600.
        const QStringList view = AttrText(svg, "viewbox").trimmed().split(separators, Qt::SkipEmptyParts);
        const double viewWidth = view.size() > 2 ? leadingNumber(view[2], 0) : 0;
        const double viewHeight = view.size() > 3 ? leadingNumber(view[3], 0) : 0;
        // Written as !(v > 0) rather than v <= 0 so that NaN is refused too; both values are
        // divisors below.
        if (!(viewWidth > 0) || !(viewHeight > 0) || !inRange({viewWidth, viewHeight}))
            return fail(QStringLiteral("the drawing's view box has no size")), 0;

        kp::ComPtr<IKpSlides> slides;
        if (FAILED(presentation->get_Slides(slides.put())) || !slides)
            return fail(QStringLiteral("the lesson has no slide list")), 0;
        KpVariant size;
        slides->get_SlidesParameter(QStringLiteral("SlideSize"), &size);
        const QList<double> slideSize = NumbersOfValue(size);
        if (slideSize.size() != 2 || slideSize[0] <= 0 || slideSize[1] <= 0)
            return fail(QStringLiteral("the lesson answers no slide size")), 0;
        m_slideWidth = int(slideSize[0]);
        m_slideHeight = int(slideSize[1]);
        // Takes the smaller of the two possible scales, so the whole view box fits the slide. For
        // a 1280 x 720 slide and an 800 x 600 view box, 1.78 > 1.33 picks 720 / 600 = 1.2, and the
        // 800 units become 960.
        double scale = double(m_slideWidth) / m_slideHeight > viewWidth / viewHeight ? m_slideHeight / viewHeight
                                                                                      : m_slideWidth / viewWidth;
        // The ratio is a percentage, with 100 standing in when the lesson gives no usable one. A
        // scale of 1.2 at a ratio of 50 becomes 0.6.
        float ratio = 100;
        if (FAILED(slides->get_SlideRatioSize(&ratio)) || !std::isfinite(ratio) || ratio <= 0) ratio = 100;
        m_scale = float(scale * (double(ratio) / 100.0));
        return ImportPages(document, svg, slides.get());
    }();
    KpHelperPath::DeleteFolderContents(m_extraction, true);
    // The index belongs to the drawing just read; clearing it keeps those elements from being held
    // until the next import.
    m_records.clear();
    m_indexed.reset();
    return result;
}

// Without an svg:pageset the svg element itself serves as the only page. The answer is 1 however
// many pages came through; false from importPage only stops the loop.
int CIWBFileImport::ImportPages(const kp::xml::Document& document, const kp::xml::Element& svg, IKpSlides* slides) {
    auto importPage = [&](const kp::xml::Element& page) -> bool {
        kp::ComPtr<IKpSlide> slide;
        if (FAILED(slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), slide.put())) || !slide)
            return fail(QStringLiteral("no slide could be added"));
        KpVariant edit;
        slide->get_SlideParameter(QStringLiteral("EditMode-SlideSize"), &edit);
        const QList<double> box = NumbersOfValue(edit);
        if (box.size() != 4) return fail(QStringLiteral("the new slide answers no page box; later pages left out"));
        // The first two numbers of the page box become the offsets that MapPoints and ShapeMatrix
        // add. They must be set before the children are imported, or this page would use the
        // offsets of the one before.
        m_offsetX = int(box[0]);
        m_offsetY = int(box[1]);
        kp::ComPtr<IKpPrimitiveItems> items;
        if (SUCCEEDED(slide->get_PrimitiveItems(items.put())) && items)
            ImportPageChildren(document, page, items.get(), slides);
        return true;
    };
    const kp::xml::Element pageSet = svg.firstChildElement("svg:pageset");
    if (pageSet.isNull()) {
        importPage(svg);
        return 1;
    }
    for (kp::xml::Element page = pageSet.firstChildElement("svg:page"); !page.isNull(); page = page.nextSiblingElement())
        if (!importPage(page)) break;
    return 1;
}

// Takes the children in the drawing's order, which is also the order in which they are added. A
// rectangle or picture whose record is flagged as background sets the slide's colour or back file
// instead of becoming an item.
void CIWBFileImport::ImportPageChildren(const kp::xml::Document& document, const kp::xml::Element& page,
                                        IKpPrimitiveItems* items, IKpSlides* slides) {
    for (kp::xml::Element child = page.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        if (name == u"svg:rect" || name == u"svg:image") {
            const char* id = child.attributeUtf8("id");
            const kp::xml::Element found = record(document, id ? id : "");
            if (!found.isNull() && GetAttrFlag(found, "background", false)) {
                kp::ComPtr<IKpSlide> active;
                // The background goes to the active slide, so this relies on the slide just added
                // being the active one.
                if (FAILED(slides->get_ActiveSlide(active.put())) || !active) continue;
                if (name == u"svg:rect") {
                    const QString fill = AttrText(child, "fill");
                    if (!fill.isEmpty() && !isNone(fill)) active->put_SlideColor(oleColor(ParseColor(fill)));
                } else if (const QString file = keptFile(AttrText(child, "xlink:href")); !file.isEmpty()) {
                    active->put_SlideBackFile(file);
                }
                // A background element is finished here even if its fill is "none" or its file was
                // left out; it never becomes an ordinary item as well.
                continue;
            }
        }
        ImportElement(name, document, child, items, false, IWBGroupStyle(), 0);
    }
}

// A group makes no item of its own: its children go into the same item list, and its attributes
// reach the shapes among them through style.
void CIWBFileImport::ImportElement(const QString& name, const kp::xml::Document& document,
                                   const kp::xml::Element& element, IKpPrimitiveItems* items, bool inGroup,
                                   const IWBGroupStyle& style, int depth) {
    if (!items || element.isNull()) return;
    if (name == u"svg:rect" || name == u"svg:circle" || name == u"svg:ellipse" || name == u"svg:line" ||
        name == u"svg:polyline" || name == u"svg:polygon") {
        ImportShape(name, document, element, items, inGroup, style);
    } else if (name == u"svg:image") {
        ImportImage(document, element, items);
    } else if (name == u"svg:video") {
        ImportMedia(document, element, items);
    } else if (name == u"svg:text") {
        ImportText(document, element, items, false);
    } else if (name == u"svg:textarea") {
        ImportText(document, element, items, true);
    } else if (name == u"svg:g") {
        // The nesting comes from the file, so the recursion needs a bound. Page children start at
        // depth 0; a group met at kMaxGroupDepth is dropped with all it holds.
        if (depth >= kMaxGroupDepth) {
            qCInfo(tiberelLog) << "import: groups nested deeper than" << kMaxGroupDepth << "left out";
            return;
        }
        // The inner style is a new value, so the siblings that follow this group still see the
        // outer one.
        const IWBGroupStyle inner = style.under(element);
        for (kp::xml::Element child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            ImportElement(child.tagName(), document, child, items, true, inner, depth + 1);
    }
    // "svg:a" and every other name: nothing
}

// Gives the matrix text for a shape whose coordinates are already in slide units. The group's
// transform is put in front of the shape's own, since SVG applies the last one in a list first:
// "translate(10 0)" and then "scale(2)" takes x = 3 to 6 and then to 16.
QString CIWBFileImport::ShapeMatrix(const char* transform, bool inGroup, const IWBGroupStyle& style) {
    QString text = transform ? QString::fromUtf8(transform) : QString();
    if (inGroup && !style.transform.isEmpty())
        text = text.isEmpty() ? style.transform : style.transform + QLatin1Char(' ') + text;
    if (text.trimmed().isEmpty()) {
        // The identity text is formatted once and then reused for shapes without a transform.
        if (m_identityMatrix.isEmpty()) m_identityMatrix = KpHelperString::FormatMatrix(QTransform());
        return m_identityMatrix;
    }
    const QTransform drawing = ParseTransform(text);
    // The shape's outline is already on the slide: the drawing's transform
    // is taken there (to the drawing, transformed, and back).
    const QTransform toSlide(m_scale, 0, 0, m_scale, m_offsetX, m_offsetY);
    bool invertible = false;
    const QTransform toDrawing = toSlide.inverted(&invertible);
    // QTransform products act from left to right. With scale 2, offset 10 and a drawing transform
    // that moves by 5, slide x = 30 goes to 10, to 15 and back to 40. A scale of 0 cannot be
    // inverted, and the drawing's transform is then used as it is.
    return KpHelperString::FormatMatrix(invertible ? toDrawing * drawing * toSlide : drawing);
}

// Finds the iwb:element record of an id, or a null element for an empty or unknown one, so callers
// test isNull().
kp::xml::Element CIWBFileImport::record(const kp::xml::Document& document, std::string_view id) {
    if (id.empty()) return {};
    // The index is built at the first question and again whenever another document is asked about.
    if (!m_indexed || !(*m_indexed == document)) {
        // One walk over the records; of several with one "ref" the first counts.
        m_records.clear();
        m_indexed = document;
        const kp::xml::Element root = document.documentElement();
        for (kp::xml::Element e = root.firstChildElement("iwb:element"); !e.isNull(); e.toNextSiblingElement("iwb:element"))
            if (const char* ref = e.attributeUtf8("ref"); ref && *ref) m_records.try_emplace(std::string(ref), e);
    }
    const auto it = m_records.find(id);
    return it == m_records.end() ? kp::xml::Element() : it->second;
}

void CIWBFileImport::lockWhenAsked(const kp::xml::Document& document, const kp::xml::Element& element,
                                   IKpPrimitiveItem* item) {
    const char* id = element.attributeUtf8("id");
    lockWhenAsked(record(document, id ? id : ""), item);
}

// An item that does not offer IKpItemProperties simply stays unlocked. The importers call this as
// their last step on an item.
void CIWBFileImport::lockWhenAsked(const kp::xml::Element& found, IKpPrimitiveItem* item) {
    if (!item || found.isNull() || !GetAttrFlag(found, "locked", false)) return;
    if (kp::ComPtr<IKpItemProperties> properties = kp::query<IKpItemProperties>(item))
        properties->put_LockIn(VARIANT_TRUE);
}

// Lends the render property for the next shape; m_shapeRender owns it, so the caller must not
// release it. A second object is kept untouched and copied over it before each reuse, otherwise
// the stroke and fill of one shape would show on the next. Null when either object cannot be made.
IKpRenderProperty* CIWBFileImport::shapeRender() {
    auto make = [] {
        IKpRenderProperty* raw = nullptr;
        if (FAILED(KpHelperSystem::CreateObjectFromModule(QStringLiteral("Bedrove.dll"),
                                                          QStringLiteral("Bedrove.KpRenderProperty"), &raw)))
            raw = nullptr;
        return kp::ComPtr<IKpRenderProperty>::adopt(raw);
    };
    if (!m_renderDefaults && !(m_renderDefaults = make())) return nullptr;
    if (m_shapeRender) {
        // The item took a copy: the same object serves the next shape.
        m_shapeRender->CopyFrom(m_renderDefaults.get());
        return m_shapeRender.get();
    }
    m_shapeRender = make();
    return m_shapeRender.get();
}

// Works out a type name and four numbers: corner and size for a rectangle or ellipse, corner and
// diameter for a circle, two end points for a line. Polylines and polygons leave the numbers at 0
// and pass their points as text. Matrix, stroke and fill follow, then the item is added.
void CIWBFileImport::ImportShape(const QString& name, const kp::xml::Document& document,
                                 const kp::xml::Element& element, IKpPrimitiveItems* items, bool inGroup,
                                 const IWBGroupStyle& style) {
    // The attributes any shape reads, in one pass over the element's.
    static constexpr const char* kNames[] = {"x",  "y",  "width", "height", "cx", "cy", "r",      "rx",  "ry",
                                             "x1", "y1", "x2",    "y2",     "id", "points", "transform"};
    // These values index a[], so they must stay in the order of kNames; a new attribute goes to
    // the same place in both lists.
    enum { Ax, Ay, Width, Height, Cx, Cy, R, Rx, Ry, X1, Y1, X2, Y2, Id, Points, Transform };
    static constexpr kp::xml::AttributeNames kSet(kNames);
    const char* a[std::size(kNames)];
    element.attributesUtf8(kSet, a);
    // Hides the number() above: the argument is a place in a[], not an attribute name.
    auto number = [&](int i) { return Utf8::leadingNumber(a[i], 0); };
    QString type, points;
    double f[4] = {0, 0, 0, 0};
    if (name == u"svg:rect") {
        type = QStringLiteral("KpMath2DIWBRectangle");
        f[0] = X(number(Ax));
        f[1] = Y(number(Ay));
        f[2] = L(number(Width));
        f[3] = L(number(Height));
    } else if (name == u"svg:circle") {
        type = QStringLiteral("KpMath2DIWBCircle");
        const double cx = number(Cx), cy = number(Cy), r = number(R);
        // The slide item wants the corner of the surrounding box: centre 50, 40 and radius 10 give
        // the corner 40, 30 and the size 20, before the mapping to the slide.
        f[0] = X(cx - r);
        f[1] = Y(cy - r);
        f[2] = L(2 * r);
    } else if (name == u"svg:ellipse") {
        type = QStringLiteral("KpMath2DIWBEllipse");
        const double cx = number(Cx), cy = number(Cy);
        const double rx = number(Rx), ry = number(Ry);
        f[0] = X(cx - rx);
        f[1] = Y(cy - ry);
        f[2] = L(2 * rx);
        f[3] = L(2 * ry);
    } else if (name == u"svg:line") {
        type = QStringLiteral("KpMath2DIWBSegment");
        f[0] = X(number(X1));
        f[1] = Y(number(Y1));
        f[2] = X(number(X2));
        f[3] = Y(number(Y2));
    } else {
        type = name == u"svg:polyline" ? QStringLiteral("KpMath2DIWBPolyline") : QStringLiteral("KpMath2DIWBPolygon");
        const std::string_view raw = a[Points] ? std::string_view(a[Points]) : std::string_view();
        // Missing or blank points mean that there is nothing to draw, so the shape goes without a
        // log entry; points that cannot be read are logged further down.
        if (std::all_of(raw.begin(), raw.end(), [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); })) return;
        // Only text with a byte outside ASCII is converted to a QString to look for other kinds of
        // blanks.
        if (!std::all_of(raw.begin(), raw.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }) &&
            QString::fromUtf8(raw.data(), qsizetype(raw.size())).trimmed().isEmpty())
            return;  // blanks beyond ASCII only
        if (!MapPoints(raw, m_scale, m_offsetX, m_offsetY, &points)) {
            qCInfo(tiberelLog).noquote() << "import:" << name << "with unreadable points left out";
            return;
        }
    }
    // Polylines and polygons pass with their four zeros; MapPoints has already checked their
    // points.
    if (!inRange({f[0], f[1], f[2], f[3]})) {
        qCInfo(tiberelLog).noquote() << "import:" << name << "with coordinates out of range left out";
        return;
    }
    IKpRenderProperty* render = shapeRender();
    if (!render) {
        qCWarning(tiberelLog) << "import: no render property can be made; the shape is left out";
        return;
    }
    const QString matrix = ShapeMatrix(a[Transform], inGroup, style);
    ApplyStrokeAndFill(element, render, inGroup, style);
    // The element record's own stroke and fill values come last.
    const kp::xml::Element found = record(document, a[Id] ? a[Id] : "");
    if (!found.isNull()) ApplyStrokeAndFill(found, render, false, IWBGroupStyle());
    kp::ComPtr<IKpPrimitiveItem> item;
    const HRESULT added =
        items->AddSpecialItem(type, float(f[0]), float(f[1]), float(f[2]), float(f[3]), points, matrix, render, item.put());
    // An item list that holds on to the render property keeps it: the next
    // shape gets one of its own.
    render->AddRef();
    // Release returns the count that is left, so the pair reads it without changing it. 1 means
    // that only m_shapeRender holds the object; 2 or more means that another holder kept it, and
    // changing it for the next shape would change this one as well.
    if (render->Release() > 1) m_shapeRender.reset();
    // Tested only now, so that a failed add still gives up a render property that someone held on
    // to.
    if (FAILED(added)) return;
    lockWhenAsked(found, item.get());
}

// Adds the picture first, then sets opacity, rotation and flips on the new item through its other
// interfaces; one that the item does not offer is skipped. Of the transform text only the first
// "rotate(" is read.
void CIWBFileImport::ImportImage(const kp::xml::Document& document, const kp::xml::Element& element,
                                 IKpPrimitiveItems* items) {
    const double x = X(number(element, "x")), y = Y(number(element, "y"));
    const double w = L(number(element, "width")), h = L(number(element, "height"));
    if (!inRange({x, y, w, h})) return;
    const QString path = keptFile(AttrText(element, "xlink:href"));
    if (path.isEmpty()) return;
    kp::ComPtr<IKpPrimitiveItem> item;
    // -1: after the items before it, so the page keeps the drawing's order.
    if (FAILED(items->AddImageAccordName(path, float(x), float(y), float(w), float(h), -1, item.put())) || !item) return;
    if (HasAttr(element, "fill-opacity")) {
        // A fraction 0..1 as SVG writes it; values above 1 as 0..255.
        const double v = leadingNumber(AttrText(element, "fill-opacity"), 1);
        // 0.5 gives 127 (127.5 cut off), 1 gives 255, 128 stays 128, 300 is held to 255 and a
        // negative value becomes 0.
        const int32_t byte = v <= 1 ? int32_t(std::max(0.0, v) * 255.0) : int32_t(std::min(v, 255.0));
        if (kp::ComPtr<IKpRenderProperty> render = kp::query<IKpRenderProperty>(item.get()))
            render->SetDrawColorTransparency(byte);
    }
    kp::ComPtr<IKpTransform> transform = kp::query<IKpTransform>(item.get());
    const QString t = AttrText(element, "transform");
    if (const qsizetype at = t.indexOf(QStringLiteral("rotate(")); transform && at >= 0) {
        const qsizetype end = t.indexOf(QLatin1Char(')'), at);
        static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
        // at + 7 steps over "rotate(", and without a closing bracket the rest of the text is
        // taken. "rotate(90 100 50)" gives the parts 90, 100 and 50.
        const QStringList parts = t.mid(at + 7, end < 0 ? -1 : end - at - 7).split(separators, Qt::SkipEmptyParts);
        const double a = parts.isEmpty() ? 0 : leadingNumber(parts[0], 0);
        // A centre counts only when exactly three numbers are given; "rotate(90)" turns about the
        // drawing's origin, as in SVG. The centre is mapped to the slide below, and 90 degrees
        // become about 1.571 radians.
        const double cx = parts.size() == 3 ? leadingNumber(parts[1], 0) : 0;
        const double cy = parts.size() == 3 ? leadingNumber(parts[2], 0) : 0;
        if (a != 0 && inRange({a, X(cx), Y(cy)})) transform->Rotate(float(X(cx)), float(Y(cy)), float(a * M_PI / 180.0), 1);
    }
    const char* id = element.attributeUtf8("id");
    const kp::xml::Element found = record(document, id ? id : "");
    const QString flip = found.isNull() ? QString() : AttrText(found, "flip").toLower();
    // "both" passes this test and the next, so the picture is flipped twice, once in each
    // direction; the first argument tells the directions apart.
    if (transform && (flip == u"horizontal" || flip == u"both")) transform->Flip(VARIANT_TRUE, VARIANT_TRUE, 0, 0, 1);
    if (transform && (flip == u"vertical" || flip == u"both")) transform->Flip(VARIANT_FALSE, VARIANT_TRUE, 0, 0, 1);
    lockWhenAsked(found, item.get());
}

void CIWBFileImport::ImportMedia(const kp::xml::Document& document, const kp::xml::Element& element,
                                 IKpPrimitiveItems* items) {
    const QString href = AttrText(element, "xlink:href");
    const double x = X(number(element, "x")), y = Y(number(element, "y"));
    const double w = L(number(element, "width")), h = L(number(element, "height"));
    if (!inRange({x, y, w, h})) return;
    // The kind is read from the start of the link, not from the file's ending: "video/a.mp4" is a
    // video, while "media/a.mp4" is left out. The comparison is case-sensitive.
    const bool video = href.startsWith(u"video"), audio = href.startsWith(u"audio"), flash = href.startsWith(u"flash");
    if (!video && !audio && !flash) return;
    const QString path = keptFile(href);
    if (path.isEmpty()) return;
    kp::ComPtr<IKpPrimitiveItem> item;
    HRESULT hr = E_FAIL;
    if (video) hr = items->AddVideo(path, float(x), float(y), float(w), float(h), -1, item.put());
    else if (audio) hr = items->AddAudio(path, float(x), float(y), float(w), float(h), -1, 0, item.put());
    else hr = items->AddFlash(path, float(x), float(y), float(w), float(h), -1, item.put());
    if (FAILED(hr) || !item) return;
    lockWhenAsked(document, element, item.get());
}

// A text area brings its own width and height; a plain text has none, so its box is measured from
// the text.
void CIWBFileImport::ImportText(const kp::xml::Document& document, const kp::xml::Element& element,
                                IKpPrimitiveItems* items, bool area) {
    const QString text = element.text();
    const double x = X(leadingInteger(AttrText(element, "x"))), y = Y(leadingInteger(AttrText(element, "y")));
    double w = 0, h = 0;
    if (area) {
        w = L(leadingInteger(AttrText(element, "width")));
        h = L(leadingInteger(AttrText(element, "height")));
    } else {
        // Sized to the text, as the drawing's font measures it.
        const int size = std::clamp(leadingInteger(AttrText(element, "font-size"), 20), 1, 1000);
        QFont font(AttrText(element, "font-family"));
        // QFont does not accept a pixel size of 0 or less, hence the lower bound of 1 above; a
        // missing size counts as 20.
        font.setPixelSize(size);
        const QSizeF measured = QFontMetricsF(font).size(0, text);
        // The margins of 6 and 4 are added in drawing units, so they grow with the scale like the
        // text. A measured width of 100.7 gives 106 before L().
        w = L(int(measured.width()) + 6);
        h = L(int(measured.height()) + 4);
    }
    if (!inRange({x, y, w, h})) return;
    kp::ComPtr<IKpPrimitiveItem> item;
    if (FAILED(items->AddTextBoard(text, float(x), float(y), float(w), float(h), -1, VARIANT_FALSE, item.put())) || !item)
        return;
    ApplyTextStyle(document, element, item.get());
    lockWhenAsked(document, element, item.get());
}

// Formats the whole text of a new text item. An item without a text box is left before its state
// is touched.
void CIWBFileImport::ApplyTextStyle(const kp::xml::Document& document, const kp::xml::Element& element,
                                    IKpPrimitiveItem* item) {
    const int given = std::clamp(leadingInteger(AttrText(element, "font-size"), 0), 0, 1000);
    // A given size is cut to 70 percent: 40 becomes 28, and at a scale of 1.5 the box gets 42. The
    // default of 20 is not cut.
    const int size = given == 0 ? 20 : int(given - 0.3 * given);
    const QString family = AttrText(element, "font-family"), align = AttrText(element, "text-align");
    const QString fill = AttrText(element, "fill");
    kp::ComPtr<IKpItemTextBox> box = kp::query<IKpItemTextBox>(item);
    if (!box) return;
    const char* id = element.attributeUtf8("id");
    const kp::xml::Element found = record(document, id ? id : "");
    // The format calls below run in the edit state with all text selected. Nothing between here
    // and the end returns early, so the selection is dropped and the item goes back to its static
    // state in every case.
    item->put_StateType(StateEdit);
    box->SetSelectAll();
    if (!family.isEmpty()) box->PutFont(family);
    if (align == u"center") box->PutCenter(VARIANT_TRUE);
    else if (align == u"end") box->PutRight(VARIANT_TRUE);
    if (!fill.isEmpty() && !isNone(fill)) {
        const uint32_t color = oleColor(ParseColor(fill));
        box->PutFrontColor(&color);
    }
    // The background colour is applied only to a text that also has an iwb:element record.
    const QString background = AttrText(element, "background-fill");
    if (!found.isNull() && !background.isEmpty() && !isNone(background))
        box->put_BackColor(oleColor(ParseColor(background)));
    box->PutSize(LONG(int(size * m_scale)));
    box->SetSelect(-1, 0);
    item->put_StateType(StateStatic);
}

} // namespace kp::tiberel
