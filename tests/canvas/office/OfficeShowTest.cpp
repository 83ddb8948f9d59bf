// Following an Impress slide show: an annotation slide per show slide, the
// steps of the slide-show bar, the end of the show with and without the ink
// put into the deck, and what a broken office does to the lesson.
#include "OfficeTestKit.h"

#include "canvas/office/KpOfficePlacement.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/storage/KpDocumentContainer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

using kp::office::DesktopWindow;

TEST(OfficeToolbarShow, FindsTheOfficeWindowUnderTheSeeThroughCanvas) {
    struct Case {
        const char* name;
        std::vector<DesktopWindow> windows;
        // Only a see-through slide lets the office window count; over a normal slide the same show
        // answers 0.
        bool transparentSlide;
        // Becomes 1 for any office window that was found, a Writer page or a small show window as
        // well. The type and the remembered show window need more: a show that covers the whole
        // screen.
        LONG show;
        int32_t type;  // -5: left as the caller set it
        bool showWindow;
    } cases[] = {
        {"no window", {}, true, 0, -5, false},
        {"another program", {{kOther, "xterm", QRect(0, 0, 1024, 768)}}, true, 0, -5, false},
        {"a show window not full screen", {{kShow, "libreoffice-impress", QRect(0, 0, 800, 600)}}, true, 1, -5, false},
        {"the show", {{kShow, "libreoffice-impress", QRect(0, 0, 1024, 768)}}, true, 1, 3, true},
        {"the show under another program's window on the first rows",
         {{kOther, "xterm", QRect(0, 0, 300, 150)}, {kShow, "libreoffice-impress", QRect(0, 0, 1024, 768)}}, true, 1, 3, true},
        {"a Writer page", {{kWriter, "libreoffice-writer", QRect(0, 0, 1024, 768)}}, true, 1, -5, false},
        {"a Calc sheet", {{kCalc, "libreoffice-calc", QRect(0, 0, 1024, 768)}}, true, 1, -5, false},
        // LibreOffice names its show window after itself and its version.
        {"the show of LibreOffice 7.4", {{kShow, "LibreOffice 7.4", QRect(0, 0, 1024, 768)}}, true, 1, 3, true},
        {"the show of a later LibreOffice", {{kShow, "LibreOffice 24.8.2", QRect(0, 0, 1024, 768)}}, true, 1, 3, true},
        {"a program named like it without a version", {{kOther, "LibreOffice", QRect(0, 0, 1024, 768)}}, true, 0, -5, false},
        {"a program whose name only starts so", {{kOther, "LibreOffice 7.4 Helper", QRect(0, 0, 1024, 768)}}, true, 0, -5, false},
        {"the show under a slide that is not see-through",
         {{kShow, "libreoffice-impress", QRect(0, 0, 1024, 768)}}, false, 0, -5, false},
    };
    // The case with xterm on the first rows depends on more than one probe: with the canvas at the
    // screen's corner, (10, 10) and (110, 110) hit the 300 x 150 window, and only (210, 210) lies
    // below it and reaches the show.
    for (const Case& c : cases) {
        OfficeFixture f(false);
        f.desktop.list = c.windows;
        f.slides()->AddSlide(-1, QString::fromLatin1(c.transparentSlide ? "Transparent" : "Normal"), 0xFFFFFFFFu, {},
                             nullptr);
        // Neither -5 nor 9 is a value the call hands out here. A type still at -5 proves that it
        // was not written, and a 9 left in show would fail every case, so show must always be
        // written.
        int32_t type = -5;
        LONG show = 9;
        EXPECT_EQ(f.office->OfficeToolbarShow(&type, &show), S_OK) << c.name;
        EXPECT_EQ(show, c.show) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(f.office->showWindow() != 0, c.showWindow) << c.name;
    }
}

TEST(OfficeToolbarShow, ProbesTheDiagonalOfACanvasLowOnTheScreen) {
    // The canvas starts at y 500; an Impress window on the left 300 px is
    // reached only by probes that follow the canvas's own diagonal
    // ((10, 510), (110, 610), ...), not by (510, 510), (610, 610), ...
    OfficeFixture f(false);
    // With 268 px of height the probes (10, 510), (110, 610) and (210, 710) fit, and all three lie
    // inside the 300 px wide window.
    f.office->SetCanvasRectProvider([] { return QRect(0, 500, 1024, 268); });
    f.desktop.list = {{kImpressEdit, "libreoffice-impress", QRect(0, 0, 300, 768)}};
    f.slides()->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFFu, {}, nullptr);
    int32_t type = 0;
    LONG show = 0;
    f.office->OfficeToolbarShow(&type, &show);
    EXPECT_EQ(show, 1);
    EXPECT_EQ(f.office->showWindow(), 0u) << "not full screen";
}

TEST(OfficeShow, StepsThroughTheDeckWithAnAnnotationSlidePerShowSlide) {
    OfficeFixture f;
    f.startAnnotating();
    ASSERT_EQ(f.office->showWindow(), kShow);
    CKpSlide* first = f.active();
    // Called by hand in place of the timer, so that the test decides when the show is looked at.
    f.office->FollowTick();
    EXPECT_EQ(f.office->PositionOfSlide(first->netId()), 1) << "the first tick binds the shown slide";
    EXPECT_TRUE(first->pptPage());
    // The page that was there before the show was followed gets a plain PPT_ picture; the name
    // ending in ._EMBED.png is checked further down on a page made by a step.
    EXPECT_TRUE(QFileInfo(first->backgroundFile()).fileName().startsWith(QLatin1String("PPT_")));
    EXPECT_TRUE(first->backgroundFile().endsWith(QLatin1String(".png")));
    EXPECT_FALSE(first->backgroundFile().endsWith(QLatin1String("._EMBED.png")));
    EXPECT_TRUE(QFileInfo(first->backgroundFile()).isFile());

    // Four steps from position 1 to 5. Each one turns the deck and makes a page bound to the new
    // position.
    for (int i = 2; i <= 5; ++i) ASSERT_EQ(f.office->ShowPptNext(), S_OK);
    ASSERT_EQ(f.slides()->visible().size(), 5u);
    EXPECT_EQ(f.boundPositionsInSlideOrder(), (std::vector<int>{1, 2, 3, 4, 5}));
    for (CKpSlide* s : f.slides()->visible()) {
        // Each page over a show slide says so by its type.
        QString type;
        static_cast<IKpSlide*>(s)->get_SlideType(&type);
        EXPECT_EQ(type, QStringLiteral("Transparent_PPT"));
        EXPECT_TRUE(s->pptPage());
        EXPECT_TRUE(QFileInfo(s->backgroundFile()).isFile()) << s->backgroundFile().toStdString();
    }
    EXPECT_TRUE(f.active()->backgroundFile().endsWith(QLatin1String("._EMBED.png")));
    // The exported picture is the show slide's: slide 5's colour.
    EXPECT_EQ(QImage(f.active()->backgroundFile()).pixel(3, 3), QColor::fromHsv((5 * 47) % 360, 200, 220).rgba());

    // The last slide: on to the end screen without a new slide; then past the end.
    EXPECT_EQ(f.office->ShowPptNext(), S_OK);
    // The end screen counts as position 6 of a deck of five. It gets no page, and a further step
    // answers S_FALSE and leaves the deck where it is.
    EXPECT_EQ(f.deck->position, 6);
    EXPECT_EQ(f.slides()->visible().size(), 5u);
    EXPECT_EQ(f.office->ShowPptNext(), S_FALSE);
    EXPECT_EQ(f.deck->position, 6);

    // Back to bound positions: the slides switch, none is made.
    EXPECT_EQ(f.office->ShowPptPrevious(), S_OK);
    // From 6 back to 5, then two more steps to 3. These positions are bound already, so their
    // pages are found again and the count stays at five.
    EXPECT_EQ(f.office->PositionOfSlide(f.active()->netId()), 5);
    f.office->ShowPptPrevious();
    f.office->ShowPptPrevious();
    EXPECT_EQ(f.office->PositionOfSlide(f.active()->netId()), 3);
    EXPECT_EQ(f.slides()->visible().size(), 5u);

    // Making a bound slide active turns the show to it.
    f.slides()->ShowSlideByIndex(0);
    // Slide indexes start at 0 and show positions at 1, so index 0 turns the deck to position 1.
    EXPECT_EQ(f.deck->position, 1);
    EXPECT_TRUE(f.deck->calls.contains(QStringLiteral("goto:1")));
}

TEST(OfficeShow, ANewPositionBetweenBoundOnesLandsAfterTheLower) {
    OfficeFixture f;
    f.startAnnotating();
    f.office->FollowTick();  // binds 1
    // In mouse mode the show leads and the pages follow; the deck's position is then changed
    // directly, without a step of the bar.
    f.office->PutMouseMode(1);
    // The teacher works the show directly (mouse mode): 4, then 2.
    f.deck->position = 4;
    f.office->FollowTick();
    f.deck->position = 2;
    f.office->FollowTick();
    // Position 4 was bound before 2, yet the pages stand in the order of the show: the page for 2
    // goes after the nearest lower bound position, which is 1.
    EXPECT_EQ(f.boundPositionsInSlideOrder(), (std::vector<int>{1, 2, 4}));
    // Before the first bound position: at the front.
    f.slides()->ShowSlideByIndex(2);
    // No waiting for the show to answer, so the next tick takes the position as it reads it.
    f.office->positionWaitMs = 0;
    // A bound slide the teacher deletes drops out on the next tick.
    CKpSlide* middle = f.slides()->GetSlideAt(1);
    // Read before the removal, as the slide pointer must not be used once the slide has been taken
    // out.
    const uint64_t gone = middle->netId();
    f.slides()->RemoveVisibleAt(1);
    f.office->FollowTick();
    // The binding has to be gone in both directions, and 0 is the answer for a position without a
    // page. Positions 1 and 4 keep theirs.
    EXPECT_EQ(f.office->positions().count(2), 0u);
    EXPECT_EQ(f.office->SlideOfPosition(2), 0u) << gone;
    EXPECT_EQ(f.office->positions().size(), 2u);
}

TEST(OfficeShow, PositionBeforeEveryBoundOneGoesToTheFront) {
    OfficeFixture f;
    // Set before annotating starts, so that the first binding is 3 and position 1 later finds no
    // lower one to go after.
    f.deck->position = 3;
    f.startAnnotating();
    f.office->FollowTick();  // binds 3
    f.office->PutMouseMode(1);
    f.deck->position = 1;
    f.office->FollowTick();
    EXPECT_EQ(f.boundPositionsInSlideOrder(), (std::vector<int>{1, 3}));
}

namespace {
// Three bound slides (positions 1..3), ink on the first and the third.
void bindThreeWithInk(OfficeFixture& f, std::vector<QRectF>* inkBounds) {
    f.startAnnotating();
    f.office->FollowTick();
    // A probe goes onto the active slide, so the ink is added between the steps: here at position
    // 1, and after two steps at position 3. Position 2 stays empty on purpose.
    f.doc.addProbe(100, 120);
    f.office->ShowPptNext();
    f.office->ShowPptNext();
    f.doc.addProbe(300, 400);
    for (int i : {0, 2}) {
        QRectF b;
        // Called for the bounds it returns; the picture file is a by-product, and the second round
        // writes over the first.
        f.slides()->GetSlideAt(i)->cache().SaveItemsImage(&b, f.root.file(QStringLiteral("probe.png")));
        inkBounds->push_back(b);
    }
}
} // namespace

TEST(OfficeShow, PptEndPutsTheInkIntoTheDeckOrNot) {
    for (LONG embed : {1, 0}) {
        for (bool windowed : {false, true}) {
            // Three combinations are run. Without embedding, a windowed show would add nothing to
            // the plain case.
            if (!embed && windowed) continue;
            OfficeFixture f;
            std::vector<QRectF> ink;
            bindThreeWithInk(f, &ink);
            // Switched only after the pages were bound, so the show is windowed just for its end.
            f.deck->windowed = windowed;
            ASSERT_EQ(f.office->PptEnd(embed), S_OK);
            const std::string what = "embed " + std::to_string(embed) + (windowed ? " windowed" : "");
            for (CKpSlide* s : f.slides()->visible()) {
                // Once the show is over, the pages are ordinary screen pages that no longer belong
                // to a show position, but they keep the picture of the show slide under the ink.
                EXPECT_EQ(s->type(), QStringLiteral("Screen")) << what;
                EXPECT_FALSE(s->pptPage()) << what;
                EXPECT_TRUE(QFileInfo(s->backgroundFile()).isFile()) << what << ": the show slide's picture stays";
            }
            EXPECT_TRUE(f.office->positions().empty()) << what;
            LONG mode = 9;
            f.office->GetMouseMode(&mode);
            EXPECT_EQ(mode, 0) << what;
            EXPECT_EQ(f.office->showWindow(), 0u) << what;
            EXPECT_FALSE(f.deck->running) << what << ": the show ended";
            // A windowed show takes no pictures at its end even when embedding was asked for; the
            // show still ends and the pages are still released.
            if (!embed || windowed) {
                EXPECT_TRUE(f.deck->pictures.empty()) << what;
                continue;
            }
            // Three pages are bound but only two have ink; the page at position 2 must not put an
            // empty picture into the deck. The assertion also guards the indexing below.
            ASSERT_EQ(f.deck->pictures.size(), 2u) << "a picture per bound slide with ink";
            EXPECT_EQ(f.deck->pictures[0].position, 1);
            EXPECT_EQ(f.deck->pictures[1].position, 3);
            for (size_t i = 0; i < 2; ++i) {
                // The bounds were measured on the page, and the canvas lies at the screen's
                // corner, so no origin is added.
                const QRect screen = kp::office::ScreenRectOfItems(ink[i], QPoint());
                EXPECT_EQ(f.deck->pictures[i].rect,
                          kp::office::ShowSlideRect(screen, QRect(0, 0, 1024, 768), f.deck->size));
                EXPECT_EQ(QImage(f.deck->pictures[i].file).size(), ink[i].size().toSize());
            }
        }
    }
}

TEST(OfficeShow, SavedAndReopenedTheLessonKeepsTheShowSlidesAndTheirPictures) {
    OfficeFixture f;
    std::vector<QRectF> ink;
    bindThreeWithInk(f, &ink);
    f.office->PptEnd(0);
    std::vector<QRgb> shown;
    // The point (700, 50) lies clear of both probes, at (100, 120) and (300, 400), so the colour
    // read is that of the show slide's picture.
    for (int i = 0; i < 3; ++i) shown.push_back(f.doc.presentation->SlideImage(i).pixel(700, 50));
    const QString path = f.root.file(QStringLiteral("show.tev"));
    ASSERT_TRUE(f.doc.presentation->SaveDocument(path, kp::storage::kOptionsTev));

    // A second document reads the file while the first fixture is still alive, because the saved
    // file lies in the first one's folder.
    DocumentFixture again;
    ASSERT_TRUE(again.presentation->OpenDocument(path, kp::storage::kOptionsTev));
    ASSERT_EQ(again.slides()->visible().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        CKpSlide* s = again.slides()->GetSlideAt(i);
        EXPECT_EQ(s->type(), QStringLiteral("Screen"));
        EXPECT_TRUE(QFileInfo(s->backgroundFile()).isFile()) << i;
        // The page picture (thumbnails and the PDF export paint it) shows the show slide.
        EXPECT_EQ(again.presentation->SlideImage(i).pixel(700, 50), shown[size_t(i)]) << i;
        // The fake deck colours a slide by its position, which starts at 1: hues 47, 94 and 141
        // for the indexes 0 to 2. This check keeps three equally wrong pictures from passing as a
        // match.
        EXPECT_EQ(shown[size_t(i)], QColor::fromHsv(((i + 1) * 47) % 360, 200, 220).rgba()) << i;
    }
    // The PDF export shows them as well.
    const QString pdfPath = f.root.file(QStringLiteral("show.pdf"));
    ASSERT_EQ(again.ip()->FileExport(3, pdfPath, 0, 2, VARIANT_FALSE), S_OK);
    // Poppler hands over raw pointers that the caller must delete, for the document here and for
    // each page below.
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(pdfPath.toStdString()));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->pages(), 3);
    poppler::page_renderer renderer;
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<poppler::page> page(pdf->create_page(i));
        // A resolution of 18 dpi keeps the pictures small; the sample point is therefore scaled to
        // the size of the rendered page.
        const poppler::image img = renderer.render_page(page.get(), 18, 18);
        ASSERT_TRUE(img.is_valid());
        // This QImage uses poppler's buffer without copying it, so img has to outlive view. Both
        // live until the end of the loop body, and view, declared later, goes first.
        const QImage view(reinterpret_cast<const uchar*>(img.const_data()), img.width(), img.height(), img.bytes_per_row(),
                          QImage::Format_ARGB32);
        const QColor got = view.pixelColor(view.width() * 700 / 1024, view.height() * 50 / 768), want = QColor(shown[size_t(i)]);
        // The differences of the three channels are summed and may reach 12, as a trip through the
        // PDF and its renderer need not keep the colours exact.
        EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) + std::abs(got.blue() - want.blue()), 12)
            << "page " << i;
    }
}

TEST(OfficeShow, ABrokenOfficeLeavesTheLessonAlone) {
    struct Case {
        const char* name;
        // Applied after annotating has started and ink is on the page, so the office fails in the
        // middle of a lesson and not at its beginning.
        void (*spoil)(OfficeFixture&);
    } cases[] = {
        {"nothing to attach", [](OfficeFixture& f) { f.deck->available = false; }},
        {"no show (position 0, count -1)", [](OfficeFixture& f) { f.deck->running = false; }},
        {"position stuck at 0", [](OfficeFixture& f) { f.deck->position = 0; }},
        {"the show window went", [](OfficeFixture& f) { f.desktop.list.clear(); }},
        {"an unwritable working folder",
         [](OfficeFixture& f) {
             // A file where the folder should be makes every attempt to create something in it
             // fail.
             QFile blocker(f.root.file(QStringLiteral("blocked")));
             blocker.open(QIODevice::WriteOnly);
             f.doc.presentation->SetDataFolder(f.root.file(QStringLiteral("blocked")));
         }},
    };
    for (const Case& c : cases) {
        OfficeFixture f;
        f.startAnnotating();
        f.doc.addProbe(50, 50);
        c.spoil(f);
        // The whole course of a show is run against the broken office: tick, step forward, step
        // back, tick, and the end with embedding. None of it may cost the page or its ink.
        f.office->FollowTick();
        // A show that cannot be had is past its end (the frame then offers to end).
        const bool noShow = QString::fromLatin1(c.name).startsWith(QLatin1String("no show"));
        // With position 0 and count -1 the position already lies beyond the count, hence S_FALSE.
        // The stuck position is different: the deck still has its real count, so the step is
        // accepted.
        EXPECT_EQ(f.office->ShowPptNext(), noShow ? S_FALSE : S_OK) << c.name;
        f.office->ShowPptPrevious();
        f.office->FollowTick();
        f.office->PptEnd(1);
        ASSERT_GE(f.slides()->visible().size(), 1u) << c.name;
        EXPECT_EQ(f.slides()->GetSlideAt(0)->itemList()->items(CKpPrimitiveItems::List::Shown).size(), 1u)
            << c.name << ": the ink stays";
        // A deck stuck at 0 is otherwise in order and may receive a picture once the steps have
        // moved it; in the other cases nothing may arrive.
        EXPECT_TRUE(f.deck->pictures.empty() || QString::fromLatin1(c.name) == QLatin1String("position stuck at 0"))
            << c.name;
    }
}

TEST(OfficeShow, AHugeDeckAndTheResetOfTheProjectMode) {
    OfficeFixture f;
    f.deck->count = 10000;
    // One before the last slide: the tick binds 9999, the first step binds 10000 and the second
    // reaches the end screen, which gets no page. So two positions are held, however large the
    // deck is.
    f.deck->position = 9999;
    f.startAnnotating();
    f.office->FollowTick();
    f.office->ShowPptNext();
    f.office->ShowPptNext();
    EXPECT_EQ(f.deck->position, 10001) << "the end screen";
    EXPECT_EQ(f.office->positions().size(), 2u);
    f.office->StartFollowTimer();
    ASSERT_TRUE(f.office->followTimerRunning());
    // The change of project has to drop everything that ties the lesson to the show: the timer,
    // the bindings and the remembered window. A timer left running would go on following a show
    // that no longer counts.
    f.doc.presentation->OnProjectChanged(4);
    EXPECT_FALSE(f.office->followTimerRunning());
    EXPECT_TRUE(f.office->positions().empty());
    EXPECT_EQ(f.office->showWindow(), 0u);
}

TEST(OfficeShow, ThePresentationHandsOutItsOfficeLink) {
    DocumentFixture f;
    IKpOfficeDocOperating* office = nullptr;
    ASSERT_EQ(f.ip()->GetOfficeDocOperating(&office), S_OK);
    ASSERT_NE(office, nullptr);
    // Starts at 0 so that the 1 expected next can only come from the call.
    LONG mode = 0;
    office->GetMouseMode(&mode);
    EXPECT_EQ(mode, 1) << "mouse mode after creation";
    office->PutMouseMode(0);
    office->GetMouseMode(&mode);
    EXPECT_EQ(mode, 0);
    // The caller got its own reference from GetOfficeDocOperating and has to give it back.
    office->Release();
    // A see-through slide that becomes active starts the follow tick.
    OfficeFixture o;
    EXPECT_FALSE(o.office->followTimerRunning());
    o.startAnnotating();
    EXPECT_TRUE(o.office->followTimerRunning());
}

TEST(OfficeShow, AStartingShowIsAskedAgainEvery50msAndAStuckOneIsTakenAsItIs) {
    // The show answers 0 for its first reads.
    struct Starting : kp::office::KpFakeOfficeBridge {
        // The number of reads still to be answered with position 0, and the number of all reads so
        // far.
        int zeros = 0, reads = 0;
        bool showState(int* p, int* c) override {
            ++reads;
            // The fake answers first and only the position is then overwritten. The call still
            // reports success with a valid count, like a show that runs but has no slide yet.
            // Either pointer may be null, so p is checked before it is written.
            const bool ok = KpFakeOfficeBridge::showState(p, c);
            if (zeros > 0) {
                --zeros;
                if (p) *p = 0;
            }
            return ok;
        }
    };
    // Four zeros at 50 ms apart take about 200 ms and end well within the wait of 600 ms; a
    // million never run out, so the wait has to end by itself.
    for (int zeros : {4, 1000000}) {
        OfficeFixture f;
        auto deck = std::make_shared<Starting>();
        deck->position = 3;
        // From here on the office talks to this deck; changes to the fixture's own f.deck would no
        // longer reach it.
        f.office->SetBridge(deck);
        f.office->positionWaitMs = 600;
        f.startAnnotating();
        // Set after annotating has started, so that reads made during the start neither use up
        // zeros nor count.
        deck->zeros = zeros;
        deck->reads = 0;
        QElapsedTimer clock;
        clock.start();
        f.office->FollowTick();
        const qint64 ms = clock.elapsed();
        if (zeros == 4) {
            EXPECT_EQ(f.office->PositionOfSlide(f.active()->netId()), 3) << "bound once the show answered";
            // Four reads that gave 0 plus a few for the real answer. Asking in a tight loop would
            // go far beyond nine.
            EXPECT_LE(deck->reads, 4 + 5) << "no busy asking";
        } else {
            // The limits leave room for timer inaccuracy: 550 ms for a wait of 600, and 600 / 50 +
            // 6 = 18 reads where twelve waits of 50 ms fit.
            EXPECT_GE(ms, 550) << "asked for the whole wait";
            EXPECT_LE(deck->reads, 600 / 50 + 6) << "asked every 50 ms, not in a spin";
            EXPECT_EQ(f.office->PositionOfSlide(f.active()->netId()), 0) << "position 0 taken as it is";
            // The next ticks do not wait again for a show that answers nothing.
            clock.restart();
            f.office->FollowTick();
            f.office->FollowTick();
            // Two ticks together must take less than a single wait; if each waited again, the
            // frame would stand still for 1.2 seconds.
            EXPECT_LT(clock.elapsed(), 550) << "the frame held again by a stuck show";
            // Giving up on the wait must not mean giving up on the show: as soon as it answers
            // with 2, the active page is bound to that position.
            deck->zeros = 0;
            deck->position = 2;
            f.office->FollowTick();
            EXPECT_EQ(f.office->SlideOfPosition(2), f.active()->netId()) << "followed once the show answers";
        }
    }
}

TEST(OfficeShow, TheFollowTickRunsOnTheEventLoopOfTheFrame) {
    OfficeFixture f;
    f.startAnnotating();
    ASSERT_TRUE(f.office->followTimerRunning());
    QElapsedTimer clock;
    // The loops below end when the tick has done its work or after five seconds, so a timer that
    // does not fire shows up as a failed check and not as a hanging test.
    clock.start();
    while (f.office->positions().empty() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(f.office->PositionOfSlide(f.active()->netId()), 1) << "the timer's tick bound the shown slide";
    // Working the show directly in mouse mode: the next ticks follow it.
    f.office->PutMouseMode(1);
    // Nobody calls a step or a tick here; only the timer can notice that the deck has moved to 2
    // and add the second page.
    f.deck->position = 2;
    clock.restart();
    while (f.slides()->visible().size() < 2 && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(f.boundPositionsInSlideOrder(), (std::vector<int>{1, 2}));
}
