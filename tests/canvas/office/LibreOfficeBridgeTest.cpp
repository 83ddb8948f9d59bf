// The LibreOffice backend of the Office link against a real LibreOffice
// (headless, private profile, killed at the end), and against helpers that
// crash, hang or print garbage.
#include "OfficeTestKit.h"
#include "LibreOfficeRunner.h"

#include "canvas/office/KpOfficePlacement.h"
#include "canvas/paint/KpSlideCache.h"
#include "helpers/office/KpLibreOffice.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using kp::office::KpLibreOfficeBridge;
using kp::office::OfficeKind;
using kptest::Office;
using kptest::unoInstalled;

namespace {

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a TEST body: in a
// helper it would end only the helper. It expands to two if statements, the last without its
// semicolon, which the caller writes; it therefore needs braces when used under another if.
#define SKIP_WITHOUT_LIBREOFFICE()                                                                         \
    if (kp::office::LibreOfficeProgram().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed"; \
    if (!unoInstalled()) GTEST_SKIP() << "python3-uno is not installed for " << KpLibreOfficeBridge::DefaultPython().toStdString()

// A reply without a "pictures" entry converts to an empty list, so callers assert the size before
// they index into the result. Positions count from 1.
QVariantList pictures(KpLibreOfficeBridge& b, int position = 1) {
    QVariantMap a;
    b.request({{"op", "pictures"}, {"position", position}}, &a);
    return a.value("pictures").toList();
}

// unzip's -p writes the entry's bare bytes to standard output, which is read once the process has
// ended. If unzip cannot be started or the entry is absent, the result is empty and the callers'
// checks on the text fail.
QByteArray entryOf(const QString& zip, const QString& entry) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput();
}

// The file is closed, and so flushed, when f goes out of scope on return; a Python started with
// the path afterwards sees the whole script.
QString writeHelper(const QString& folder, const QString& name, const QString& body) {
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(body.toUtf8());
    return path;
}

} // namespace

// Checks each placement twice: by the bridge's own answers, and by the stored file, which does not
// depend on them.
TEST(LibreOfficeBridge, AnImpressDeckSlideSizeExportPictureAndReadBack) {
    SKIP_WITHOUT_LIBREOFFICE();
    kptest::TempRoot root;
    Office office(root.path(), QStringLiteral(KP_OFFICE_HELPER));
    auto b = office.bridge({{"op", "new"}, {"kind", "impress"}, {"pages", 3}});
    ASSERT_TRUE(b) << "LibreOffice did not listen on " << office.pipe.toStdString();
    float version = 0;
    ASSERT_TRUE(b->attach(OfficeKind::Impress, &version));
    EXPECT_GE(version, 7.0f);
    QSizeF size;
    ASSERT_TRUE(b->slideSize(&size));
    // Lengths are in 1/100 mm: 28 cm by 15.75 cm. That is 16:9, the same shape as the 640 x 360
    // export and the 1920 x 1080 screen used further down.
    EXPECT_EQ(size, QSizeF(28000, 15750));
    // A headless LibreOffice runs no show: position 0, count -1.
    int position = 9, count = 9;
    // Both variables start at 9, so the next two checks show that they are written even though the
    // call returns false.
    EXPECT_FALSE(b->showState(&position, &count));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(count, -1);
    const QString picture = root.file(QStringLiteral("slide2.png"));
    ASSERT_TRUE(b->exportSlide(2, picture, 640, 360));
    // A file that is missing or unreadable loads as a null image of size 0 x 0, so this covers the
    // writing as well as the size.
    EXPECT_EQ(QImage(picture).size(), QSize(640, 360));
    EXPECT_FALSE(b->exportSlide(4, root.file(QStringLiteral("none.png")), 640, 360)) << "beyond the deck";

    QImage ink(40, 40, QImage::Format_ARGB32);
    ink.fill(Qt::red);
    const QString file = root.file(QStringLiteral("ink.png"));
    ASSERT_TRUE(ink.save(file));
    // By proportion, 480 of 1920 pixels across a width of 28000 is 7000, and 270 of 1080 down a
    // height of 15750 is 3937.5. The fraction is why the expected values are rounded before they
    // are compared with the whole numbers read back.
    const QRectF placed = kp::office::ShowSlideRect(QRect(480, 270, 96, 96), QRect(0, 0, 1920, 1080), size);
    ASSERT_TRUE(b->addPicture(2, file, placed));
    const QVariantList got = pictures(*b, 2);
    ASSERT_EQ(got.size(), 1);
    const QVariantMap p = got[0].toMap();
    EXPECT_EQ(p["x"].toInt(), qRound(placed.x()));
    EXPECT_EQ(p["y"].toInt(), qRound(placed.y()));
    EXPECT_EQ(p["w"].toInt(), qRound(placed.width()));
    // The first slide is looked at too, since a picture put on the wrong slide or on several would
    // otherwise go unnoticed.
    EXPECT_EQ(pictures(*b, 1).size(), 0);
    const QString odp = root.file(QStringLiteral("deck.odp"));
    ASSERT_TRUE(b->request({{"op", "store"}, {"path", odp}}));
    // The deck read back: the picture is on the second page.
    const QString content = QString::fromUtf8(entryOf(odp, QStringLiteral("content.xml")));
    // The piece before the first page tag has index 0, so three slides give four pieces and
    // pages[n] is slide n. The blank after the name keeps longer tag names that begin the same way
    // from splitting the text.
    const QStringList pages = content.split(QStringLiteral("<draw:page "));
    ASSERT_EQ(pages.size(), 4) << "three slides";
    EXPECT_FALSE(pages[1].contains(QLatin1String("<draw:image")));
    EXPECT_TRUE(pages[2].contains(QLatin1String("<draw:image")));
    // [^>]* keeps the match inside a single tag. The pattern needs svg:x before svg:y and both in
    // centimetres.
    const QRegularExpressionMatch frame =
        QRegularExpression(QStringLiteral("<draw:frame[^>]*svg:x=\"([0-9.]+)cm\"[^>]*svg:y=\"([0-9.]+)cm\"")).match(pages[2]);
    ASSERT_TRUE(frame.hasMatch());
    // Dividing by 1000 turns 1/100 mm into centimetres; the tolerance of 0.01 cm is a tenth of a
    // millimetre.
    EXPECT_NEAR(frame.captured(1).toDouble(), placed.x() / 1000, 0.01);
    EXPECT_NEAR(frame.captured(2).toDouble(), placed.y() / 1000, 0.01);
}

// One bridge goes through a Writer page, the same page reopened read-only, and a Calc sheet. It
// attaches again for Calc, where the kind changes; the reopened page is used without a new attach.
TEST(LibreOfficeBridge, WriterAndCalcTakeThePictureWhereTheViewSays) {
    SKIP_WITHOUT_LIBREOFFICE();
    kptest::TempRoot root;
    Office office(root.path(), QStringLiteral(KP_OFFICE_HELPER));
    auto b = office.bridge({{"op", "new"}, {"kind", "writer"}});
    ASSERT_TRUE(b);
    QImage ink(30, 30, QImage::Format_ARGB32);
    ink.fill(Qt::blue);
    const QString file = root.file(QStringLiteral("ink.png"));
    ASSERT_TRUE(ink.save(file));

    ASSERT_TRUE(b->attach(OfficeKind::Writer, nullptr));
    kp::office::OfficeView v;
    ASSERT_TRUE(b->view(&v));
    EXPECT_FALSE(v.readOnly);
    EXPECT_GT(v.pageHeight, 0);
    // 2540 by 1270 is one inch by half an inch, exactly 1440 by 720 twips. The position does not
    // come out even: 3000 is about 1700.8 twips, and 1701 twips read back as 3000.4.
    ASSERT_TRUE(b->insertPicture(file, QRectF(3000, 4000, 2540, 1270)));
    QVariantList got = pictures(*b);
    ASSERT_EQ(got.size(), 1);
    // Writer keeps lengths in twips: within 2/100 mm.
    EXPECT_NEAR(got[0].toMap()["x"].toInt(), 3000, 2);
    EXPECT_NEAR(got[0].toMap()["y"].toInt(), 4000, 2);
    EXPECT_NEAR(got[0].toMap()["w"].toInt(), 2540, 2);
    EXPECT_NEAR(got[0].toMap()["h"].toInt(), 1270, 2);
    EXPECT_EQ(got[0].toMap()["page"].toInt(), 1);
    const QString odt = root.file(QStringLiteral("page.odt"));
    ASSERT_TRUE(b->request({{"op", "store"}, {"path", odt}}));
    EXPECT_TRUE(QString::fromUtf8(entryOf(odt, QStringLiteral("content.xml"))).contains(QLatin1String("text:anchor-type=\"page\"")));

    // Read-only: refused, nothing added.
    ASSERT_TRUE(b->request({{"op", "open"}, {"path", odt}, {"kind", "writer"}, {"readonly", true}}));
    ASSERT_TRUE(b->view(&v));
    EXPECT_TRUE(v.readOnly);
    EXPECT_FALSE(b->insertPicture(file, QRectF(100, 100, 500, 500)));
    // The one picture is the one stored with the document before it was reopened.
    EXPECT_EQ(pictures(*b).size(), 1);

    // Calc: on the sheet's drawing layer; a protected sheet stays protected and takes nothing.
    ASSERT_TRUE(b->request({{"op", "new"}, {"kind", "calc"}}));
    ASSERT_TRUE(b->attach(OfficeKind::Calc, nullptr));
    ASSERT_TRUE(b->view(&v));
    EXPECT_EQ(v.visibleArea.topLeft(), QPointF(0, 0)) << "A1 at the top left";
    ASSERT_TRUE(b->insertPicture(file, QRectF(2258, 903, 1500, 1500)));
    got = pictures(*b);
    ASSERT_EQ(got.size(), 1);
    // Compared exactly, unlike Writer's values above.
    EXPECT_EQ(got[0].toMap()["x"].toInt(), 2258);
    EXPECT_EQ(got[0].toMap()["y"].toInt(), 903);
    ASSERT_TRUE(b->request({{"op", "protect"}}));
    ASSERT_TRUE(b->view(&v));
    EXPECT_TRUE(v.protectedSheet);
    EXPECT_FALSE(b->insertPicture(file, QRectF(0, 0, 1000, 1000)));
    EXPECT_EQ(pictures(*b).size(), 1);
    // The view is read again after the refused insertion, to show that the attempt did not leave
    // the sheet unprotected.
    ASSERT_TRUE(b->view(&v));
    EXPECT_TRUE(v.protectedSheet) << "the teacher's protection is untouched";
}

TEST(LibreOfficeBridge, DocEmbedPutsTheInkIntoARealImpressWriterAndCalcDocument) {
    SKIP_WITHOUT_LIBREOFFICE();
    struct Case {
        const char* kind;
        const char* windowClass;
    } cases[] = {{"impress", "libreoffice-impress"}, {"writer", "libreoffice-writer"}, {"calc", "libreoffice-calc"}};
    // Fixture, office and bridge are made anew in each pass, so no ink or document carries over
    // from one kind to the next.
    for (const Case& c : cases) {
        OfficeFixture f(false);
        Office office(f.root.path(), QStringLiteral(KP_OFFICE_HELPER));
        auto b = office.bridge({{"op", "new"}, {"kind", c.kind}, {"pages", 1}});
        ASSERT_TRUE(b) << c.kind;
        // Taken before the move, which leaves b empty. The pointer does not own the bridge and is
        // good only while f.office holds it.
        KpLibreOfficeBridge* real = b.get();
        f.office->SetBridge(std::shared_ptr<kp::office::KpOfficeBridge>(std::move(b)));
        // A headless LibreOffice has no windows: the desktop lists the
        // document's window where it would be (no show runs: the Impress edit view).
        f.desktop.list = {{kWriter, c.windowClass, QRect(0, 0, 1024, 768)}};
        f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
        f.doc.addProbe(200, 150);
        ASSERT_EQ(f.office->DocEmbed(), S_OK) << c.kind;
        EXPECT_TRUE(f.active()->itemList()->items(CKpPrimitiveItems::List::Shown).empty())
            << c.kind << ": the slide is empty afterwards";
        const QVariantList got = pictures(*real);
        ASSERT_EQ(got.size(), 1) << c.kind;
        kp::office::OfficeView v;
        ASSERT_TRUE(real->view(&v)) << c.kind;
        // The expected place comes from the document's own scroll position and zoom, not from
        // fixed numbers. The null QPoint matches the window listed at 0, 0; the tolerance of 2
        // below leaves room for Writer's twips.
        const QRectF expected =
            kp::office::ViewDocumentRect(QRect(200, 150, 20, 10), QPoint(), v.visibleArea.topLeft(), v.zoom);
        const QVariantMap p = got[0].toMap();
        EXPECT_NEAR(p["x"].toInt(), expected.x(), 2) << c.kind;
        EXPECT_NEAR(p["y"].toInt(), expected.y(), 2) << c.kind;
        EXPECT_NEAR(p["w"].toInt(), expected.width(), 2) << c.kind;
        EXPECT_NEAR(p["h"].toInt(), expected.height(), 2) << c.kind;
    }
}

// Has no skip at the top: failing in time has to hold on machines without LibreOffice as well.
TEST(LibreOfficeBridge, AHelperThatIsMissingCrashesHangsOrPrintsGarbageFailsInTime) {
    kptest::TempRoot root;
    struct Case {
        const char* name;
        QString helper;
    } cases[] = {
        {"missing", root.file(QStringLiteral("none.py"))},
        {"crashing", writeHelper(root.path(), "crash.py", "import os\nos.abort()\n")},
        {"hanging", writeHelper(root.path(), "hang.py", "import time\ntime.sleep(60)\n")},
        {"garbage", writeHelper(root.path(), "garbage.py",
                                "import sys\nfor line in sys.stdin:\n    print('}{ not json', flush=True)\n")},
        {"wrong answers", writeHelper(root.path(), "wrong.py",
                                      "import sys\nfor line in sys.stdin:\n    print('{\"id\": -4, \"ok\": true}', flush=True)\n")},
        {"no LibreOffice listening", QStringLiteral(KP_OFFICE_HELPER)},
    };
    // Where the default Python is absent, a program that exists on practically every Unix system
    // takes its place, so the bridge is still given something to start.
    const QString python = QFileInfo::exists(KpLibreOfficeBridge::DefaultPython()) ? KpLibreOfficeBridge::DefaultPython()
                                                                                   : QStringLiteral("/usr/bin/env");
    // The "wrong answers" helper replies with ok set to true but under the id -4, so a bridge that
    // looked at ok alone would take it for success.
    for (const Case& c : cases) {
        // The process id in the pipe name keeps test runs going on at the same time apart.
        KpLibreOfficeBridge b(QStringLiteral("kp-test-nobody-%1").arg(::getpid()), c.helper, python);
        b.askOfficeToListen = false;
        b.requestTimeoutMs = 1500;
        QElapsedTimer clock;
        clock.start();
        float version = 0;
        EXPECT_FALSE(b.attach(OfficeKind::Impress, &version)) << c.name;
        int position = 5, count = 5;
        // Asked on the same bridge after attach has failed, so later requests must fail cleanly
        // too and still reset both values from 5.
        EXPECT_FALSE(b.showState(&position, &count)) << c.name;
        EXPECT_EQ(position, 0) << c.name;
        EXPECT_EQ(count, -1) << c.name;
        EXPECT_FALSE(b.addPicture(1, root.file(QStringLiteral("x.png")), QRectF(0, 0, 1, 1))) << c.name;
        // Three calls at 1500 ms each plus 3000 ms to spare make 7500 ms, far below the 60 seconds
        // the hanging helper sleeps; waiting for that helper to end would fail here.
        EXPECT_LT(clock.elapsed(), 3 * 1500 + 3000) << c.name << ": each request bounded";
    }
}
