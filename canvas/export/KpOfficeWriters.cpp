/*
 * Turns a list of slide pictures into a presentation, a document or a workbook. The first two are
 * OOXML packages put together here: each writer opens a Package, adds the pictures and the XML
 * parts that name them, and ends with finish(), which closes the archive or discards it. The parts
 * refer to one another by relationship ids, so an id in an XML text and its entry in the matching
 * ".rels" part must change together. The workbook goes through libxlsxwriter instead. In all three
 * the closing step runs in RunAside(), which keeps the calling thread's event loop turning.
 */
#include "canvas/export/KpOfficeWriters.h"

#include "platform/zip/KpZip.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

#include <xlsxwriter.h>

#include <atomic>
#include <thread>

// The one definition of this category; KpPdfPictureFiles.cpp only declares it, and a second
// definition would clash at link time.
Q_LOGGING_CATEGORY(lcExport, "kp.canvas.export")

namespace kp::exporting {
namespace {

constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char kRelsNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
// Used in two ways: as the "r" namespace of the parts, and as the stem of relationship types, to
// which relations() adds "/" and a short word such as "image".
constexpr char kOfficeRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kDrawingNs[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr char kPresentationNs[] = "http://schemas.openxmlformats.org/presentationml/2006/main";
constexpr char kWordNs[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A link from one part to another. `type` holds just the last word of the relationship type, and
// `target` is relative to the folder of the part that owns the list: "../media/image1.png" seen
// from ppt/slides/slide1.xml is ppt/media/image1.png.
struct Relation {
    QString id, type, target;
};

QByteArray relations(const std::vector<Relation>& list) {
    QString x = QString::fromLatin1(kXmlHead) + QStringLiteral("<Relationships xmlns=\"%1\">").arg(QLatin1String(kRelsNs));
    // The four values go in through a single arg() call, which does not look for markers in text
    // it has just inserted, so a percent sign in a target stays as it is.
    for (const Relation& r : list)
        x += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2/%3\" Target=\"%4\"/>")
                 .arg(r.id, QLatin1String(kOfficeRel), r.type, r.target.toHtmlEscaped());
    x += QStringLiteral("</Relationships>");
    return x.toUtf8();
}

QByteArray contentTypes(const QStringList& overrides /* "part|type" */) {
    QString x = QString::fromLatin1(kXmlHead) +
                QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                               "<Default Extension=\"png\" ContentType=\"image/png\"/>");
    // An entry needs its bar: without it the split gives one piece and p[1] is out of range.
    // Pictures need no entry because the "png" default covers them; the XML parts are listed
    // because the plain "xml" default does not tell a reader what they are.
    for (const QString& o : overrides) {
        const QStringList p = o.split(QLatin1Char('|'));
        x += QStringLiteral("<Override PartName=\"%1\" ContentType=\"%2\"/>").arg(p[0], p[1]);
    }
    x += QStringLiteral("</Types>");
    return x.toUtf8();
}

// A package being filled: entries in memory and picture files, written at finish().
class Package {
public:
    // A file already at `path` is removed first, so the archive starts afresh. A failed open is
    // not reported here: it is kept in m_ok and m_error and comes out at finish().
    explicit Package(const QString& path) {
        QFile::remove(path);
        m_ok = m_zip.open(path, kp::zip::Archive::Mode::Create);
        if (!m_ok) m_error = m_zip.errorString();
    }
    // After the first failure this and addFile() do nothing, so a writer can add part after part
    // without checking, and the first reason is the one finish() hands out.
    void add(const QString& name, const QByteArray& bytes) {
        if (m_ok && !m_zip.addBytes(bytes, name)) fail();
    }
    void addFile(const QString& file, const QString& name) {
        if (!m_ok) return;
        // A missing picture gets a message of its own with the file's name; the zip layer's error
        // text is not used for it.
        if (!QFileInfo(file).isFile()) {
            m_ok = false;
            m_error = QStringLiteral("the picture %1 is missing").arg(QFileInfo(file).fileName());
            return;
        }
        // Pictures are already compressed.
        if (!m_zip.addFile(file, name, QByteArray(), 1)) fail();
    }
    // Call it once, as the last step. close() runs on a worker thread, so nothing may touch the
    // package until this returns. When an earlier step failed, the close is skipped; after a
    // failure of either kind the archive is discarded. `error` may be null.
    bool finish(QString* error) {
        if (m_ok && !RunAside([this] { return m_zip.close(); })) fail();
        if (!m_ok) {
            m_zip.discard();
            if (error) *error = m_error;
        }
        return m_ok;
    }

private:
    void fail() {
        m_ok = false;
        m_error = m_zip.errorString();
    }
    kp::zip::Archive m_zip;
    // Set by a successful open alone; later steps can only clear it.
    bool m_ok = false;
    QString m_error;
};

QByteArray themePart() {
    QString colours;
    const char* names[] = {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
                           "hlink", "folHlink"};
    const char* values[] = {"000000", "FFFFFF", "1F497D", "EEECE1", "4F81BD", "C0504D",
                            "9BBB59", "8064A2", "4BACC6", "F79646", "0000FF", "800080"};
    // Names and values pair up by position, so dk1 is 000000 and lt1 is FFFFFF. The 12 is the
    // length of both arrays and must follow them.
    for (int i = 0; i < 12; ++i)
        colours += QStringLiteral("<a:%1><a:srgbClr val=\"%2\"/></a:%1>").arg(QLatin1String(names[i]), QLatin1String(values[i]));
    const QString fill = QStringLiteral("<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>");
    // 9525 EMU is 0.75 point (12700 to the point). "phClr" stands for the colour of whatever shape
    // uses the style.
    const QString line = QStringLiteral("<a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>");
    const QString effect = QStringLiteral("<a:effectStyle><a:effectLst/></a:effectStyle>");
    // Each style list repeats its one entry three times because the format demands at least three
    // entries per list.
    const QString x = QString::fromLatin1(kXmlHead) +
                      QStringLiteral("<a:theme xmlns:a=\"%1\" name=\"Board\"><a:themeElements>"
                                     "<a:clrScheme name=\"Board\">%2</a:clrScheme>"
                                     "<a:fontScheme name=\"Board\"><a:majorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
                                     "<a:minorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
                                     "<a:fmtScheme name=\"Board\"><a:fillStyleLst>%3%3%3</a:fillStyleLst><a:lnStyleLst>%4%4%4</a:lnStyleLst>"
                                     "<a:effectStyleLst>%5%5%5</a:effectStyleLst><a:bgFillStyleLst>%3%3%3</a:bgFillStyleLst></a:fmtScheme>"
                                     "</a:themeElements></a:theme>")
                          .arg(QLatin1String(kDrawingNs), colours, fill, line, effect);
    return x.toUtf8();
}

// The text still has its %1 open for the shapes, so a caller must fill it, with an empty string
// when there are none. The group itself takes shape id 1, which is why the picture of a slide has
// id 2.
QString emptyTree() {
    return QStringLiteral("<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                          "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
                          "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>%1</p:spTree>");
}

QString presentationNamespaces() {
    return QStringLiteral("xmlns:a=\"%1\" xmlns:r=\"%2\" xmlns:p=\"%3\"")
        .arg(QLatin1String(kDrawingNs), QLatin1String(kOfficeRel), QLatin1String(kPresentationNs));
}

// The picture is stretched from corner to corner, so one that is not 4 : 3 loses its proportions.
// "rId2" is the picture's id in the relationships that WritePresentationPackage() writes for the
// slide; the two must agree.
QByteArray slidePart(int number) {
    const QString picture =
        QStringLiteral("<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"Slide %1\"/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>"
                       "<p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
                       "<p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%2\" cy=\"%3\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>")
            .arg(number)
            .arg(kPresentationWidthEmu)
            .arg(kPresentationHeightEmu);
    const QString x = QString::fromLatin1(kXmlHead) +
                      QStringLiteral("<p:sld %1 showMasterSp=\"1\"><p:cSld>%2</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>")
                          .arg(presentationNamespaces(), emptyTree().arg(picture));
    return x.toUtf8();
}

// Width and height of a PNG in pixels (0 x 0 when it cannot be read).

} // namespace

// A reader starts at _rels/.rels and follows the relationships: presentation to master, theme and
// slides; slide to layout and picture; layout to master; master to layout and theme. A new XML
// part therefore needs an entry in a ".rels" part as well as one in the content types.
bool WritePresentationPackage(const QString& path, const QStringList& pictures, QString* error) {
    Package pkg(path);
    const QString pml = QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.");
    QStringList overrides{QStringLiteral("/ppt/presentation.xml|") + pml + QStringLiteral("presentation.main+xml"),
                          QStringLiteral("/ppt/slideMasters/slideMaster1.xml|") + pml + QStringLiteral("slideMaster+xml"),
                          QStringLiteral("/ppt/slideLayouts/slideLayout1.xml|") + pml + QStringLiteral("slideLayout+xml"),
                          QStringLiteral("/ppt/theme/theme1.xml|application/vnd.openxmlformats-officedocument.theme+xml")};
    QString slideIds;
    std::vector<Relation> presentationRels{{QStringLiteral("rId1"), QStringLiteral("slideMaster"), QStringLiteral("slideMasters/slideMaster1.xml")},
                                           {QStringLiteral("rId2"), QStringLiteral("theme"), QStringLiteral("theme/theme1.xml")}};
    for (int i = 0; i < pictures.size(); ++i) {
        const int n = i + 1;
        overrides << QStringLiteral("/ppt/slides/slide%1.xml|").arg(n) + pml + QStringLiteral("slide+xml");
        // rId1 and rId2 are taken by the master and the theme, so the first slide (n = 1) gets
        // rId3.
        const QString rid = QStringLiteral("rId%1").arg(n + 2);
        presentationRels.push_back({rid, QStringLiteral("slide"), QStringLiteral("slides/slide%1.xml").arg(n)});
        // The format wants slide ids of 256 or more, hence 255 + n: the first slide gets 256, the
        // second 257.
        slideIds += QStringLiteral("<p:sldId id=\"%1\" r:id=\"%2\"/>").arg(255 + n).arg(rid);
        pkg.add(QStringLiteral("ppt/slides/slide%1.xml").arg(n), slidePart(n));
        pkg.add(QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(n),
                relations({{QStringLiteral("rId1"), QStringLiteral("slideLayout"), QStringLiteral("../slideLayouts/slideLayout1.xml")},
                           {QStringLiteral("rId2"), QStringLiteral("image"), QStringLiteral("../media/image%1.png").arg(n)}}));
        pkg.addFile(pictures[i], QStringLiteral("ppt/media/image%1.png").arg(n));
    }
    // Can be written only after the loop, when the list holds an entry for each slide.
    pkg.add(QStringLiteral("[Content_Types].xml"), contentTypes(overrides));
    pkg.add(QStringLiteral("_rels/.rels"),
            relations({{QStringLiteral("rId1"), QStringLiteral("officeDocument"), QStringLiteral("ppt/presentation.xml")}}));
    // The notes size uses %3 and %4 the other way round, which gives upright pages of 7.5 x 10
    // inches. The two numbers are filled in by later arg() calls that scan the whole text again,
    // so what the first call inserts must not contain a percent sign followed by a digit; the
    // namespaces and slide ids have none.
    const QString presentation =
        QString::fromLatin1(kXmlHead) +
        QStringLiteral("<p:presentation %1><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
                       "%2<p:sldSz cx=\"%3\" cy=\"%4\"/><p:notesSz cx=\"%4\" cy=\"%3\"/></p:presentation>")
            .arg(presentationNamespaces(), slideIds.isEmpty() ? QString() : QStringLiteral("<p:sldIdLst>%1</p:sldIdLst>").arg(slideIds))
            .arg(kPresentationWidthEmu)
            .arg(kPresentationHeightEmu);
    pkg.add(QStringLiteral("ppt/presentation.xml"), presentation.toUtf8());
    pkg.add(QStringLiteral("ppt/_rels/presentation.xml.rels"), relations(presentationRels));
    // Ties the master's colour roles to the slots of themePart(): the background bg1 takes lt1
    // (FFFFFF), the text tx1 takes dk1 (000000).
    const QString clrMap = QStringLiteral("<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
                                          "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" "
                                          "hlink=\"hlink\" folHlink=\"folHlink\"/>");
    // Ids of masters and layouts start at 2147483648 (2 to the power 31) and share one number
    // space, so the layout takes the number after the master's.
    const QString master = QString::fromLatin1(kXmlHead) +
                           QStringLiteral("<p:sldMaster %1><p:cSld>%2</p:cSld>%3<p:sldLayoutIdLst>"
                                          "<p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst></p:sldMaster>")
                               .arg(presentationNamespaces(), emptyTree().arg(QString()), clrMap);
    pkg.add(QStringLiteral("ppt/slideMasters/slideMaster1.xml"), master.toUtf8());
    pkg.add(QStringLiteral("ppt/slideMasters/_rels/slideMaster1.xml.rels"),
            relations({{QStringLiteral("rId1"), QStringLiteral("slideLayout"), QStringLiteral("../slideLayouts/slideLayout1.xml")},
                       {QStringLiteral("rId2"), QStringLiteral("theme"), QStringLiteral("../theme/theme1.xml")}}));
    const QString layout = QString::fromLatin1(kXmlHead) +
                           QStringLiteral("<p:sldLayout %1 type=\"blank\" preserve=\"1\"><p:cSld name=\"Blank\">%2</p:cSld>"
                                          "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>")
                               .arg(presentationNamespaces(), emptyTree().arg(QString()));
    pkg.add(QStringLiteral("ppt/slideLayouts/slideLayout1.xml"), layout.toUtf8());
    pkg.add(QStringLiteral("ppt/slideLayouts/_rels/slideLayout1.xml.rels"),
            relations({{QStringLiteral("rId1"), QStringLiteral("slideMaster"), QStringLiteral("../slideMasters/slideMaster1.xml")}}));
    pkg.add(QStringLiteral("ppt/theme/theme1.xml"), themePart());
    return pkg.finish(error);
}

bool WriteDocumentPackage(const QString& path, const QStringList& pictures, const QSizeF& pagePoints, QString* error) {
    Package pkg(path);
    // Points times 12700: a page of 720 x 540 points gives 9144000 x 6858000. The same pair sets
    // both the anchor's extent and the picture's size, so the picture covers the page whatever its
    // own proportions are.
    const qint64 cx = qRound64(pagePoints.width() * kEmuPerPoint), cy = qRound64(pagePoints.height() * kEmuPerPoint);
    std::vector<Relation> rels;
    // Collects one paragraph per picture. The chained arg() calls each fill the lowest marker
    // left, at every place it occurs, so their order must follow the marker numbers: break,
    // stacking height, width, height, id, relationship.
    QString body;
    for (int i = 0; i < pictures.size(); ++i) {
        const int n = i + 1;
        // No fixed relationships come first here, unlike in the presentation, so picture 1 is
        // rId1. The same string goes into the body's r:embed.
        const QString rid = QStringLiteral("rId%1").arg(n);
        rels.push_back({rid, QStringLiteral("image"), QStringLiteral("media/image%1.png").arg(n)});
        pkg.addFile(pictures[i], QStringLiteral("word/media/image%1.png").arg(n));
        // Each picture is anchored at the page's corner behind the text and
        // covers the page; every page after the first starts with a break.
        body += QStringLiteral("<w:p><w:r>%1<w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" "
                               "relativeHeight=\"%2\" behindDoc=\"1\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
                               "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
                               "<wp:positionV relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
                               "<wp:extent cx=\"%3\" cy=\"%4\"/><wp:wrapNone/><wp:docPr id=\"%5\" name=\"Slide %5\"/>"
                               "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                               "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"%5\" name=\"image%5.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
                               "<pic:blipFill><a:blip r:embed=\"%6\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
                               "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%3\" cy=\"%4\"/></a:xfrm>"
                               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
                               "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>")
                    .arg(i == 0 ? QString() : QStringLiteral("<w:br w:type=\"page\"/>"))
                    .arg(n)
                    .arg(cx)
                    .arg(cy)
                    .arg(n)
                    .arg(rid);
    }
    // Page sizes are in twentieths of a point: 720 x 540 points become 14400 x 10800. This single
    // section, at the end of the body, sets one size for all pages.
    const QString section = QStringLiteral("<w:sectPr><w:pgSz w:w=\"%1\" w:h=\"%2\"/><w:pgMar w:top=\"0\" w:right=\"0\" w:bottom=\"0\" "
                                           "w:left=\"0\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>")
                                .arg(qRound(pagePoints.width() * 20))
                                .arg(qRound(pagePoints.height() * 20));
    const QString document =
        QString::fromLatin1(kXmlHead) +
        QStringLiteral("<w:document xmlns:w=\"%1\" xmlns:r=\"%2\" xmlns:a=\"%3\" "
                       "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                       "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>%4%5</w:body></w:document>")
            .arg(QLatin1String(kWordNs), QLatin1String(kOfficeRel), QLatin1String(kDrawingNs), body, section);
    pkg.add(QStringLiteral("word/document.xml"), document.toUtf8());
    pkg.add(QStringLiteral("word/_rels/document.xml.rels"), relations(rels));
    pkg.add(QStringLiteral("_rels/.rels"),
            relations({{QStringLiteral("rId1"), QStringLiteral("officeDocument"), QStringLiteral("word/document.xml")}}));
    pkg.add(QStringLiteral("[Content_Types].xml"),
            contentTypes({QStringLiteral("/word/document.xml|application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml")}));
    return pkg.finish(error);
}

bool WriteWorkbook(const QString& path, const QStringList& pictures, const QStringList& sheetNames, QString* error) {
    QFile::remove(path);
    // libxlsxwriter takes C strings: the paths go in the file system's encoding, the sheet names
    // as UTF-8.
    const QByteArray native = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(native.constData());
    if (!book) {
        if (error) *error = QStringLiteral("the workbook cannot be created");
        return false;
    }
    QString why;
    // Stops at the first failure, which `why` records. When `sheetNames` is shorter than
    // `pictures`, value(i) gives an empty name instead of reading past the end.
    for (int i = 0; i < pictures.size() && why.isEmpty(); ++i) {
        const QByteArray name = sheetNames.value(i).toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(book, name.constData());
        if (!sheet) {
            why = QStringLiteral("the sheet %1 cannot be added").arg(sheetNames.value(i));
            break;
        }
        if (!QFileInfo(pictures[i]).isFile()) {
            why = QStringLiteral("the picture %1 is missing").arg(QFileInfo(pictures[i]).fileName());
            break;
        }
        const QByteArray file = QFile::encodeName(pictures[i]);
        if (const lxw_error e = worksheet_insert_image(sheet, 0, 0, file.constData()); e != LXW_NO_ERROR)
            why = QStringLiteral("the picture cannot be placed: %1").arg(QString::fromUtf8(lxw_strerror(e)));
    }
    // A workbook needs one sheet; an empty range is refused before this.
    lxw_error closed = LXW_NO_ERROR;
    // Runs after a failure too, because workbook_close() also frees the workbook; skipping it
    // would leak the memory. `book` must not be used afterwards.
    const bool written = RunAside([&] {
        closed = workbook_close(book);
        return closed == LXW_NO_ERROR;
    });
    // A reason from the loop wins over an error of the close. `closed` was set on the worker and
    // may be read here because RunAside() has joined that thread.
    if (why.isEmpty() && !written) why = QStringLiteral("the workbook cannot be written: %1").arg(QString::fromUtf8(lxw_strerror(closed)));
    // The close may have written a file even though a sheet or picture failed, so it is removed
    // and a failed call leaves no partial workbook at `path`.
    if (!why.isEmpty()) {
        QFile::remove(path);
        if (error) *error = why;
        return false;
    }
    return true;
}

// Without an application object the work simply runs on the calling thread. Otherwise event
// handlers of the calling thread can run in the middle of this call, so a caller must not count on
// state that they change. `work` must not throw: an exception leaving a thread function ends the
// program.
bool RunAside(const std::function<bool()>& work) {
    if (!QCoreApplication::instance()) return work();
    // Atomic because the calling thread may read it while the worker sets it; `result` can be a
    // plain bool because it is read only after join().
    std::atomic<bool> done{false};
    bool result = false;
    QEventLoop loop;
    std::thread worker([&] {
        result = work();
        done = true;
        // Queued, so that quit() runs on the thread that owns the loop and not on the worker.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // The quit may be posted before exec() starts; exec() then still
    // returns at its first turn.
    if (!done) loop.exec();
    // Needed even when the loop was skipped: the worker holds references to `work`, `result` and
    // `loop`, which must outlive it.
    worker.join();
    return result;
}

} // namespace kp::exporting
