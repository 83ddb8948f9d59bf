// The every-item lesson going in and out of the application through the
// standard frame's own menus: a lesson file written by the test (ink, a text
// box, a picture, a maths figure and an item of a type no server knows)
// opened by a start with the file and saved again, exported to the office
// formats and to page pictures, imported from a whiteboard package, a
// PowerPoint deck and a PDF written by LibreOffice, and opened damaged in
// each way the item readers refuse.
//
// Like the every-item lesson it needs Xvfb, openbox, dbus-daemon and the
// accessibility bus, and fails without them. On failure (or with
// KP_E2E_KEEP set) the screenshots and both programs' logs go to
// "EveryItemExchange" in the test output folder.
#include "e2e/EveryItemLessonFile.h"
#include "e2e/EveryItemLessonKit.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace {

using namespace e2e;

// Each slide element of a document XML as text, with the paths of the files
// it names cut to their file names (a lesson saved elsewhere names its
// pictures in another folder).
QStringList comparableSlides(const QByteArray& xml) {
    QStringList out;
    kp::xml::Document d;
    if (!d.loadBytes(xml)) return out;
    const kp::xml::Element slides = d.documentElement().firstChildElement("DataManager").firstChildElement("Slides");
    for (kp::xml::Element slide = slides.firstChildElement("Slide"); !slide.isNull(); slide = slide.nextSiblingElement("Slide")) {
        QList<kp::xml::Element> all = slide.elementsByTagName(QStringLiteral("*"));
        all << slide;
        for (const kp::xml::Element& e : all)
            if (const std::optional<QString> v = e.attribute("MultiMediaFile")) {
                QStringList parts = v->split(u'|');
                for (QString& p : parts) p = QFileInfo(p).fileName();
                e.setAttribute("MultiMediaFile", parts.join(u'|'));
            }
        out << slide.xml();
    }
    return out;
}

class EveryItemExchange : public LessonRun {
protected:
    // A file dialog of the frame answered by typing the path.
    // The page count the status bar's "Page n / N" label shows; -1 when none shows.
    int pagesShown() {
        static const QRegularExpression pageLabel(QStringLiteral("^Page (\\d+) / (\\d+)$"));
        std::function<int(const AccessibleRef&, int)> walk = [&](const AccessibleRef& at, int depth) -> int {
            const QRegularExpressionMatch m = pageLabel.match(m_access.name(at));
            if (m.hasMatch()) return m.captured(2).toInt();
            if (depth <= 0) return -1;
            for (const AccessibleRef& child : m_access.children(at))
                if (const int n = walk(child, depth - 1); n >= 0) return n;
            return -1;
        };
        return walk(*m_program, 12);
    }
};

// Every entry of a zip package with its bytes.
std::map<QString, QByteArray> packageEntries(const QString& path) {
    std::map<QString, QByteArray> out;
    kp::zip::Archive archive;
    if (!archive.open(path, kp::zip::Archive::Mode::ReadOnly)) return out;
    for (int64_t i = 0; i < archive.count(); ++i) {
        QByteArray bytes;
        if (archive.read(i, QByteArray(), &bytes, 256u << 20)) out[archive.entry(i).name] = bytes;
    }
    return out;
}
QStringList namesMatching(const std::map<QString, QByteArray>& entries, const QString& pattern) {
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    QStringList out;
    for (const auto& [name, bytes] : entries)
        if (re.match(name).hasMatch()) out << name;
    return out;
}
// The share of a picture's pixels that are not white.
double inkShare(const QImage& picture) {
    if (picture.isNull()) return 0;
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) n += (p.pixel(x, y) & 0xffffff) != 0xffffff;
    return double(n) / double(qint64(p.width()) * p.height());
}
// Pixels of the lesson picture's yellow stripes.
int yellowOf(const QImage& picture) {
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const QRgb c = p.pixel(x, y);
            n += qRed(c) > 230 && qGreen(c) > 190 && qBlue(c) < 60;
        }
    return n;
}
int count(const QByteArray& text, const char* what) { return int(text.count(what)); }

} // namespace

TEST_F(EveryItemExchange, ALessonWithAnItemOfUnknownTypeIsSavedAgainAsItWasRead) {
    const QString lesson = m_root.file(QStringLiteral("lessons/every-item.tev"));
    ASSERT_TRUE(writeEveryItemLesson(lesson));
    const QByteArray written = lessonXml(lesson);
    ASSERT_FALSE(written.isEmpty());

    ASSERT_TRUE(startApplication({lesson})) << m_appLog.toStdString();
    const QImage shown = grab(QStringLiteral("roundtrip-1-opened"));
    // The picture's stripes are on the page.
    EXPECT_GT(yellowOf(shown.copy(slideArea())), 2000) << "the lesson's picture is not on the page";

    const QString again = m_root.file(QStringLiteral("copies/again.tev"));
    ASSERT_TRUE(saveAs(again)) << "the lesson was not saved";
    ASSERT_TRUE(exitProgram()) << "File > Exit did not end the program";

    const QByteArray saved = lessonXml(again);
    ASSERT_FALSE(saved.isEmpty()) << "the saved lesson holds no document";
    // The item of the unknown type, byte for byte.
    EXPECT_TRUE(saved.contains(keptItemElement())) << saved.toStdString();
    // Each page as it was.
    const QStringList before = comparableSlides(written), after = comparableSlides(saved);
    ASSERT_EQ(before.size(), 2);
    ASSERT_EQ(after.size(), before.size()) << saved.toStdString();
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i].toStdString(), before[i].toStdString()) << "page " << i + 1 << " changed";
    // The picture went with it.
    const std::vector<QStringList> types = itemTypes(again);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].join(u','), QStringLiteral("KpSmoothStroke,KpTextBoard,KpImagePic,KpOrreryModel"));
}


TEST_F(EveryItemExchange, TheFileMenuExportsTheLessonToOfficePackagesAndPagePictures) {
    const QString lesson = m_root.file(QStringLiteral("lessons/every-item.tev"));
    ASSERT_TRUE(writeEveryItemLesson(lesson));
    ASSERT_TRUE(startApplication({lesson})) << m_appLog.toStdString();
    grab(QStringLiteral("export-1-opened"));
    const QString folder = m_root.file(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(folder));

    // Each office kind from its File menu entry, the name typed with the
    // present format's extension.
    const struct {
        const char* entry;
        const char* file;
    } kinds[] = {{"Export PPT files", "lesson.pptx"}, {"Export DOC file", "lesson.docx"}, {"Export EXCEL file", "lesson.xlsx"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.entry);
        const QString path = QDir(folder).filePath(QString::fromLatin1(kind.file));
        ASSERT_TRUE(choose(QStringLiteral("File"), QString::fromLatin1(kind.entry)));
        answerFileDialog(path, QStringLiteral("export-dialog-") + QString::fromLatin1(kind.file));
        EXPECT_TRUE(waitFor([&] { return QFileInfo(path).size() > 0; }, 30000))
            << "nothing written; the folder holds " << QDir(folder).entryList(QDir::Files).join(u' ').toStdString();
        atRest();
    }
    grab(QStringLiteral("export-2-office-done"));

    // The presentation: a slide per page, each showing its page's picture.
    {
        const auto entries = packageEntries(QDir(folder).filePath(QStringLiteral("lesson.pptx")));
        const QStringList slides = namesMatching(entries, QStringLiteral("ppt/slides/slide[0-9]+\\.xml"));
        EXPECT_EQ(slides.size(), 2) << namesMatching(entries, QStringLiteral(".*")).join(u' ').toStdString();
        for (const QString& slide : slides) EXPECT_EQ(count(entries.at(slide), "<p:pic>"), 1) << slide.toStdString();
        const QStringList media = namesMatching(entries, QStringLiteral("ppt/media/.*\\.png"));
        ASSERT_EQ(media.size(), 2);
        const QImage first = QImage::fromData(entries.at(media[0])), second = QImage::fromData(entries.at(media[1]));
        EXPECT_GT(inkShare(first), 0.02) << "page 1's picture shows nothing";
        EXPECT_GT(inkShare(second), 0.002) << "page 2's picture shows nothing";
        EXPECT_GT(yellowOf(first) + yellowOf(second), 2000) << "the lesson's picture is missing from the slides";
    }
    // The document: a picture per page, a page break between them.
    {
        const auto entries = packageEntries(QDir(folder).filePath(QStringLiteral("lesson.docx")));
        ASSERT_TRUE(entries.count(QStringLiteral("word/document.xml"))) << namesMatching(entries, QStringLiteral(".*")).join(u' ').toStdString();
        const QByteArray body = entries.at(QStringLiteral("word/document.xml"));
        EXPECT_EQ(count(body, "<w:drawing>"), 2) << body.left(2000).toStdString();
        EXPECT_EQ(namesMatching(entries, QStringLiteral("word/media/.*\\.png")).size(), 2);
    }
    // The workbook: a sheet per page, named after it, each with its picture.
    {
        const auto entries = packageEntries(QDir(folder).filePath(QStringLiteral("lesson.xlsx")));
        ASSERT_TRUE(entries.count(QStringLiteral("xl/workbook.xml"))) << namesMatching(entries, QStringLiteral(".*")).join(u' ').toStdString();
        const QByteArray book = entries.at(QStringLiteral("xl/workbook.xml"));
        EXPECT_EQ(count(book, "<sheet "), 2) << book.toStdString();
        EXPECT_TRUE(book.contains("name=\"Page1\"") && book.contains("name=\"Page2\"")) << book.toStdString();
        EXPECT_EQ(namesMatching(entries, QStringLiteral("xl/worksheets/sheet[0-9]+\\.xml")).size(), 2);
        EXPECT_EQ(namesMatching(entries, QStringLiteral("xl/media/.*\\.png")).size(), 2);
    }

    // The web page: a picture per page in the folder beside it.
    const QString page = QDir(folder).filePath(QStringLiteral("lesson.htm"));
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Export HTML file")));
    answerFileDialog(page, QStringLiteral("export-dialog-html"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(page).size() > 0; }, 30000)) << QDir(folder).entryList().join(u' ').toStdString();
    {
        QFile html(page);
        ASSERT_TRUE(html.open(QIODevice::ReadOnly));
        const QByteArray text = html.readAll();
        EXPECT_EQ(count(text, "<img"), 2) << text.toStdString();
        EXPECT_EQ(QDir(QDir(folder).filePath(QStringLiteral("lesson.files"))).entryList(QDir::Files).size(), 2);
    }

    // The page pictures: "pages.png" for the first page and "pages(1).png" for the second.
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Export Image file")));
    answerFileDialog(QDir(folder).filePath(QStringLiteral("pages.png")), QStringLiteral("export-dialog-pages"));
    const QString first = QDir(folder).filePath(QStringLiteral("pages.png")), second = QDir(folder).filePath(QStringLiteral("pages(1).png"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(first).size() > 0 && QFileInfo(second).size() > 0; }, 30000))
        << QDir(folder).entryList(QDir::Files).join(u' ').toStdString();
    atRest();
    const QImage one(first), two(second);
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(two.isNull());
    EXPECT_EQ(one.size(), two.size());
    EXPECT_GE(one.width(), 800) << one.width() << "x" << one.height();
    EXPECT_GE(one.height(), 500) << one.width() << "x" << one.height();
    EXPECT_GT(inkShare(one), 0.02) << "page 1's picture is blank";
    EXPECT_GT(yellowOf(one), 2000) << "page 1's picture lacks the lesson's picture";
    EXPECT_GT(inkShare(two), 0.002) << "page 2's picture is blank";
    EXPECT_LT(yellowOf(two), 50) << "page 2's picture shows page 1's picture";
}

namespace {

// A whiteboard package: one page with a blue rectangle and a red ellipse.
bool writeWhiteboardPackage(const QString& path) {
    const QByteArray drawing =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<iwb xmlns:svg=\"http://www.w3.org/2000/svg\" xmlns:iwb=\"urn:iwb\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
        "<svg:svg viewbox=\"0 0 800 600\">"
        "<svg:rect id=\"box\" x=\"100\" y=\"120\" width=\"220\" height=\"140\" fill=\"#1f5fd0\" stroke=\"#000000\" stroke-width=\"3\"/>"
        "<svg:ellipse id=\"oval\" cx=\"560\" cy=\"420\" rx=\"120\" ry=\"70\" fill=\"#d02020\"/>"
        "</svg:svg><iwb:element ref=\"box\"/><iwb:element ref=\"oval\"/></iwb>";
    kp::zip::Archive archive;
    QFile::remove(path);
    return archive.open(path, kp::zip::Archive::Mode::Create) && archive.addBytes(drawing, QStringLiteral("drawing.xml")) &&
           archive.close();
}

// A two-slide deck in the flat presentation format: a text frame and a blue
// rectangle on the first slide, a blue circle on the second.
QByteArray flatDeck() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
           "<office:automatic-styles><style:style style:name=\"blue\" style:family=\"graphic\"><style:graphic-properties "
           "draw:fill=\"solid\" draw:fill-color=\"#1f5fd0\" draw:stroke=\"none\"/></style:style></office:automatic-styles>"
           "<office:body><office:presentation>"
           "<draw:page draw:name=\"One\"><draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"14cm\" svg:height=\"3cm\">"
           "<draw:text-box><text:p>Imported words</text:p></draw:text-box></draw:frame>"
           "<draw:rect draw:style-name=\"blue\" svg:x=\"4cm\" svg:y=\"8cm\" svg:width=\"8cm\" svg:height=\"5cm\"/></draw:page>"
           "<draw:page draw:name=\"Two\"><draw:ellipse draw:style-name=\"blue\" svg:x=\"10cm\" svg:y=\"6cm\" svg:width=\"6cm\" "
           "svg:height=\"6cm\"/></draw:page>"
           "</office:presentation></office:body></office:document>";
}

// LibreOffice turns the deck into `suffix` in `folder`, with a home of the
// test's own; the written file's path, or empty with the reason in `log`.
QString convertDeck(const QString& deck, const QString& suffix, const QString& folder, const QString& home, QByteArray* log) {
    QProcess office;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("DISPLAY"));
    office.setProcessEnvironment(env);
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                             QStringLiteral("--convert-to"), suffix, QStringLiteral("--outdir"), folder, deck});
    if (!office.waitForStarted(10000)) {
        *log = "soffice does not start (packages libreoffice-impress-nogui)";
        return {};
    }
    if (!office.waitForFinished(60000)) {
        office.kill();
        office.waitForFinished(5000);
    }
    *log += office.readAll();
    const QString out = QDir(folder).filePath(QFileInfo(deck).completeBaseName() + QLatin1Char('.') + suffix);
    return QFileInfo(out).size() > 0 ? out : QString();
}

// The blue of the imported shapes in a screenshot band: its bounding box.
QRect blueIn(const QImage& shot, const QRect& band) {
    QRect box;
    const QRect area = band & shot.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (qBlue(c) > 170 && qRed(c) < 70 && qGreen(c) > 60 && qGreen(c) < 130) box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The document XML's slides, each as the list of its items' elements.
std::vector<QStringList> itemElements(const QByteArray& xml) {
    std::vector<QStringList> out;
    kp::xml::Document d;
    if (!d.loadBytes(xml)) return out;
    const kp::xml::Element slides = d.documentElement().firstChildElement("DataManager").firstChildElement("Slides");
    for (kp::xml::Element slide = slides.firstChildElement("Slide"); !slide.isNull(); slide = slide.nextSiblingElement("Slide")) {
        QStringList items;
        for (kp::xml::Element e = slide.firstChildElement("Items").firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            items << e.xml();
        out.push_back(items);
    }
    return out;
}

} // namespace

TEST_F(EveryItemExchange, AWhiteboardPackageADeckAndAPdfImportAsPagesWithItemsThatMove) {
    // The files: a whiteboard package, and a deck LibreOffice writes as
    // PowerPoint and as PDF.
    const QString sources = m_root.file(QStringLiteral("sources"));
    ASSERT_TRUE(QDir().mkpath(sources));
    const QString package = QDir(sources).filePath(QStringLiteral("shapes.iwb"));
    ASSERT_TRUE(writeWhiteboardPackage(package));
    const QString deck = QDir(sources).filePath(QStringLiteral("deck.fodp"));
    {
        QFile f(deck);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(flatDeck());
    }
    const QString officeHome = m_root.file(QStringLiteral("office-home"));
    QDir().mkpath(officeHome);
    QByteArray officeLog;
    const QString pptx = convertDeck(deck, QStringLiteral("pptx"), sources, officeHome, &officeLog);
    ASSERT_FALSE(pptx.isEmpty()) << "LibreOffice wrote no deck: " << officeLog.toStdString();
    const QString pdf = convertDeck(deck, QStringLiteral("pdf"), sources, officeHome, &officeLog);
    ASSERT_FALSE(pdf.isEmpty()) << "LibreOffice wrote no PDF: " << officeLog.toStdString();

    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    const QImage empty = grab(QStringLiteral("import-0-started"));
    const QRect area = slideArea();
    // File > Import external file... for each; the pages come after the active one.
    // An import is done when its pages are counted in the status bar.
    ASSERT_EQ(pagesShown(), 1) << m_access.dump(*m_program).toStdString();
    const auto import = [&](const QString& path, const QString& label, int pages) {
        const int before = pagesShown();
        if (!choose(QStringLiteral("File"), QStringLiteral("Import external file..."))) return false;
        answerFileDialog(path, QStringLiteral("import-dialog-") + label);
        const bool done = waitFor([&] { return pagesShown() == before + pages; }, 60000);
        atRest();
        return done;
    };
    ASSERT_TRUE(import(package, QStringLiteral("iwb"), 1)) << "the package's page did not come";
    const QImage imported = grab(QStringLiteral("import-1-iwb"));
    // The package's page is on the screen with its blue rectangle.
    const QRect box = blueIn(imported, area);
    ASSERT_GT(box.width() * box.height(), 5000) << "the package's rectangle is not on the screen";

    // The rectangle is an item: selected and dragged, it moves.
    ASSERT_TRUE(press(QStringLiteral("Select")));
    const QString before = m_root.file(QStringLiteral("copies/before.tev"));
    ASSERT_TRUE(saveAs(before));
    click(box.center());
    drag(box.center(), box.center() + QPoint(150, 90), 30);
    click(QPoint(area.right() - 20, area.bottom() - 20)); // nothing selected
    atRest();
    const QImage moved = grab(QStringLiteral("import-2-moved"));
    const QRect movedBox = blueIn(moved, area);
    EXPECT_NEAR(movedBox.center().x() - box.center().x(), 150, 12) << "the rectangle did not move with the drag";
    EXPECT_NEAR(movedBox.center().y() - box.center().y(), 90, 12) << "the rectangle did not move with the drag";

    ASSERT_TRUE(import(pptx, QStringLiteral("pptx"), 2)) << "the deck's slides did not come";
    grab(QStringLiteral("import-3-pptx"));
    ASSERT_TRUE(import(pdf, QStringLiteral("pdf"), 2)) << "the PDF's pages did not come";
    // The PDF's last page is shown: its picture is an item that moves with a drag.
    const QRect circle = blueIn(grab(QStringLiteral("import-4-pdf")), area);
    ASSERT_GT(circle.width() * circle.height(), 5000) << "the PDF's circle is not on the screen";
    click(circle.center());
    drag(circle.center(), circle.center() - QPoint(120, 60), 30);
    click(QPoint(area.right() - 20, area.bottom() - 20));
    atRest();
    const QRect movedCircle = blueIn(grab(QStringLiteral("import-5-pdf-moved")), area);
    EXPECT_NEAR(movedCircle.center().x() - circle.center().x(), -120, 12) << "the PDF's page did not move with the drag";
    EXPECT_NEAR(movedCircle.center().y() - circle.center().y(), -60, 12) << "the PDF's page did not move with the drag";

    const QString after = m_root.file(QStringLiteral("copies/after.tev"));
    ASSERT_TRUE(saveAs(after));
    ASSERT_TRUE(exitProgram());

    // The first save: the empty page and the package's page with its two shapes.
    const std::vector<QStringList> first = itemElements(lessonXml(before));
    ASSERT_EQ(first.size(), 2u) << lessonXml(before).toStdString();
    ASSERT_EQ(first[1].size(), 2) << first[1].join(u'\n').toStdString();
    // The last: the package's page with the rectangle moved and the ellipse
    // as it was; the deck's two slides (the words a text box, the shapes
    // items); the PDF's two pages, each an item of its own.
    const QByteArray last = lessonXml(after);
    const std::vector<QStringList> pages = itemElements(last);
    ASSERT_EQ(pages.size(), 6u) << last.toStdString();
    ASSERT_EQ(pages[1].size(), 2) << pages[1].join(u'\n').toStdString();
    EXPECT_NE(pages[1][0], first[1][0]) << "the moved rectangle was saved where it was";
    EXPECT_EQ(pages[1][1], first[1][1]) << "the ellipse changed";
    const std::vector<QStringList> types = itemTypes(after);
    ASSERT_EQ(types.size(), 6u);
    EXPECT_TRUE(types[2].contains(QStringLiteral("KpTextBoard"))) << types[2].join(u',').toStdString();
    EXPECT_GE(types[2].size(), 2) << types[2].join(u',').toStdString();
    EXPECT_GE(types[3].size(), 1) << types[3].join(u',').toStdString();
    EXPECT_GE(types[4].size(), 1) << types[4].join(u',').toStdString();
    EXPECT_GE(types[5].size(), 1) << types[5].join(u',').toStdString();
    EXPECT_TRUE(last.contains("Imported words")) << "the deck's words are not in the lesson";
}

namespace {

// One item's element broken in a way its reader refuses: the slot of the
// lesson it takes (see everyItemXml), the element, and the text of the log
// line that names it (an item refused whole is left out of the saved lesson
// with that line; one refused in part is saved as it was read).
struct Damage {
    const char* name;
    const char* slot;
    QString element;
    QString logged;
};
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

QString nestedGroups(int depth) {
    QString xml = QStringLiteral("<KpSmoothStroke ID=\"70\" NetID=\"1604085533070\"><XY Value=\"10,10,20,20,\"/></KpSmoothStroke>");
    for (int i = depth; i > 0; --i)
        xml = QStringLiteral("<KpGroupItem ID=\"%1\" NetID=\"%2\"><GroupSonItems>%3</GroupSonItems></KpGroupItem>")
                  .arg(100 + i)
                  .arg(1604085534000LL + i)
                  .arg(xml);
    return xml;
}

std::vector<Damage> damages() {
    return {
        {"AttributeNamedTwiceInTheKeptItem", "kept",
         QStringLiteral("<KpOrreryModel ID=\"9\" NetID=\"1604085533009\" Planets=\"8\" Planets=\"9\"/>"),
         QStringLiteral("item KpOrreryModel NetID 1604085533009 could not be read")},
        {"GroupWithoutItsChildrensList", "stroke2",
         QStringLiteral("<KpGroupItem ID=\"6\" NetID=\"1604085533006\" XScale=\"1\" YScale=\"1\"/>"),
         QStringLiteral("item KpGroupItem NetID 1604085533006 could not be read")},
        {"GroupsNestedTooDeep", "stroke2", nestedGroups(70), QStringLiteral("item KpGroupItem NetID 1604085534001 could not be read")},
        {"PictureFileOutsideTheLesson", "picture",
         QStringLiteral("<KpImagePic ID=\"3\" NetID=\"1604085533003\" "
                        "Bound=\"560.00,100.00,800.00,100.00,800.00,250.00,560.00,250.00,\" MultiMediaFile=\".\\..\\..\\outside.png\"/>"),
         QStringLiteral("damaged.tev.Directory/outside.png cannot be opened")},
        {"FigureWithAnUnreadableArtObject", "figure",
         QStringLiteral("<KpMath2DCircle ID=\"5\" NetID=\"1604085533005\" artobject=\"!!!notbase64\"/>"),
         QStringLiteral("figure KpMath2DCircle NetID 1604085533005")},
        {"StrokeChainMarkBeyondItsEraseRecords", "stroke",
         QStringLiteral("<KpSmoothStroke ID=\"1\" NetID=\"1604085533001\" ChainsMark=\"7\" "
                        "Bound=\"100.00,100.00,500.00,100.00,500.00,160.00,100.00,160.00,\"><XY "
                        "Value=\"100,100,200,140,300,120,400,160,500,110,\"/></KpSmoothStroke>"),
         QStringLiteral("stroke KpSmoothStroke NetID 1604085533001")},
    };
}

// The elements of the items of a document XML (not inside groups) by NetID,
// the files they name cut to their names.
std::map<QString, QString> itemsByNetId(const QByteArray& xml) {
    std::map<QString, QString> out;
    kp::xml::Document d;
    if (!d.loadBytes(xml)) return out;
    const kp::xml::Element slides = d.documentElement().firstChildElement("DataManager").firstChildElement("Slides");
    for (kp::xml::Element slide = slides.firstChildElement("Slide"); !slide.isNull(); slide = slide.nextSiblingElement("Slide"))
        for (kp::xml::Element e = slide.firstChildElement("Items").firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (const std::optional<QString> v = e.attribute("MultiMediaFile")) e.setAttribute("MultiMediaFile", QFileInfo(*v).fileName());
            out[e.attributeOr("NetID", QString())] = e.xml();
        }
    return out;
}

class EveryItemDamaged : public EveryItemExchange, public ::testing::WithParamInterface<Damage> {};

} // namespace

TEST_P(EveryItemDamaged, TheLessonOpensWithTheOtherItemsAndSavesThemAgain) {
    const Damage& damage = GetParam();
    const QString picture = QStringLiteral("/home/teacher/pictures/stripes.png");
    const QByteArray whole = everyItemXml(picture);
    const QByteArray damagedXml = everyItemXml(picture, {{QString::fromLatin1(damage.slot), damage.element}});
    const QString lesson = m_root.file(QStringLiteral("lessons/damaged.tev"));
    ASSERT_TRUE(writeLessonContainer(lesson, damagedXml));

    ASSERT_TRUE(startApplication({lesson})) << m_appLog.toStdString();
    grab(QStringLiteral("damaged-1-opened"));
    const QString again = m_root.file(QStringLiteral("copies/again.tev"));
    ASSERT_TRUE(saveAs(again)) << "the damaged lesson was not saved again";
    ASSERT_TRUE(exitProgram());

    // A log line names the damaged item.
    EXPECT_TRUE(m_appLog.contains(damage.logged.toUtf8())) << "no log line names \"" << damage.logged.toStdString() << "\":\n"
                                                           << m_appLog.right(6000).toStdString();
    // Every other item is saved as it was read.
    const QByteArray saved = lessonXml(again);
    const std::map<QString, QString> expected = itemsByNetId(whole), found = itemsByNetId(saved);
    const std::map<QString, QString> damagedItems = itemsByNetId(damagedXml);
    for (const auto& [netId, element] : expected) {
        if (!damagedItems.count(netId) || damagedItems.at(netId) != element) continue; // the damaged one
        ASSERT_TRUE(found.count(netId)) << "item " << netId.toStdString() << " was lost:\n" << saved.toStdString();
        EXPECT_EQ(found.at(netId).toStdString(), element.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryItemExchange, EveryItemDamaged, ::testing::ValuesIn(damages()),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });
