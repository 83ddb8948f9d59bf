// The viewer on the offscreen platform over a fixed 1920 x 1080 screen: where
// each kind of file goes, the same path twice, Exit while playing, a media
// file that never opens, the error box, dragging and the minimum size, the
// language, a missing media backend, and a picture, metafiles, a text, a PDF,
// (with LibreOffice) a .docx and a conversion that hangs, and (with
// GStreamer) a WAV file really opened.
#include "plugins/tools/panels/KpToolsViewer.h"

#include "helpers/office/KpLibreOffice.h"
#include "platform/win/KpScreenInfo.h"
#include "tests/resources/PictureFiles.h"
#include "tests/support/KpSmallDocx.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <csignal>

using namespace kp::gizmark;

namespace {

// The fixture gives each test a fixed screen, a temporary folder for its files, and answers in
// place of the viewer's dialogs. open() makes a shown English viewer; the tests then drive it
// through command() and open(path), as its buttons would. Media results are polled by calling
// checkMedia() directly, while conversions run as real processes and are waited for with a limit.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        screens.setScreens({{QRect(0, 0, 1920, 1080), true, QRect(0, 0, 1920, 1040)}});
        kp::win::setScreenInfo(&screens);
        // The lambda reads fileAnswer when it is called, so a test can choose the file after the
        // viewer is made.
        viewerDialogs().file = [this](QWidget*, const QString&) { return fileAnswer; };
        // Collects the message instead of putting up a box that would wait for someone to close
        // it.
        viewerDialogs().noPlayer = [this](QWidget*, const QString& text) { noPlayerTexts << text; };
    }
    void TearDown() override {
        // Both hooks hold a pointer to this fixture, and they would outlive it if they stayed
        // installed.
        resetViewerDialogs();
        kp::win::setScreenInfo(nullptr);
    }
    // Range and language go in before CreateTool, so the first dialog is built with them and
    // builds() starts at 1. What ShowTool answers is left unchecked here, as a viewer without a
    // media backend comes through as well.
    kp::ComPtr<CKpToolsViewer> open() {
        kp::ComPtr<CKpToolsViewer> viewer = CKpToolsViewer::create();
        viewer->SetResetRange(0, 0, 1920, 1080);
        viewer->SetLocaleID(1033);
        LONG* none = nullptr;
        EXPECT_EQ(viewer->CreateTool(0, 5, &none), S_OK);
        viewer->ShowTool(1);
        return viewer;
    }
    // The file is closed when f goes out of scope, so the bytes are on disk before the viewer gets
    // the path.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QString png(const QString& name) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(0, 128, 255));
        const QString path = dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }
    // Adds the reason to the test's output if the document cannot be written.
    QString docx(const QString& name) {
        const QString path = dir.filePath(name);
        QString why;
        EXPECT_TRUE(kptest::writeSmallDocx(path, QStringLiteral("The first page of the lesson notes."), &why)) << why.toStdString();
        return path;
    }
    QString pdf(const QString& name, int pages) {
        const QString path = dir.filePath(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            // The writer starts out with a first page, so a new one is begun only before the
            // second and later pages.
            if (i) writer.newPage();
            painter.drawText(QPointF(200, 400), QStringLiteral("page %1").arg(i + 1));
        }
        // Ending the painter finishes the PDF; without it the file would be incomplete when
        // opened.
        painter.end();
        return path;
    }
    // The middle pixel is well inside the metafile's rectangle, away from edges that scaling may
    // blend.
    static QColor centreOf(const QPixmap& pixmap) {
        const QImage image = pixmap.toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    kp::win::FixedScreenInfo screens;
    QTemporaryDir dir;
    QString fileAnswer;
    QStringList noPlayerTexts;
};

} // namespace

TEST_F(Viewer, FilesGoWhereTheirExtensionSays) {
    // Upper and lower case do not matter. A dot in a folder name ("a.b/c") gives no extension, and
    // neither does a bare name that happens to spell one ("pdf").
    const struct { const char* name; ViewerTarget target; } cases[] = {
        {"clip.MP4", ViewerTarget::Player},  {"song.wav", ViewerTarget::Player}, {"film.Mkv", ViewerTarget::Player},
        {"song.ra", ViewerTarget::Unsupported}, {"movie.swf", ViewerTarget::Unsupported},
        {"noextension", ViewerTarget::Unsupported}, {"notes.TXT", ViewerTarget::Text},
        {"photo.PNG", ViewerTarget::Picture}, {"a.b/c", ViewerTarget::Unsupported},
        {"drawing.WMF", ViewerTarget::Picture}, {"chart.emf", ViewerTarget::Picture},
        {"paper.Pdf", ViewerTarget::Pdf},    {"report.DOCX", ViewerTarget::Office}, {"slides.pptx", ViewerTarget::Office},
        {"old.doc", ViewerTarget::Office},   {"sheet.xls", ViewerTarget::Office},   {"pdf", ViewerTarget::Unsupported},
    };
    for (const auto& c : cases) EXPECT_EQ(ViewerTargetOf(QString::fromUtf8(c.name)), c.target) << c.name;
}

TEST_F(Viewer, TheDialogWithItsButtonsCentredAndItsMinimumSize) {
    kp::ComPtr<CKpToolsViewer> viewer = open();
    KpViewerDialog* d = viewer->dialog();
    ASSERT_TRUE(d);
    // Centred in the whole range: (1920 - 600) / 2 = 660 and (1080 - 450) / 2 = 315. The work area
    // of 1040 would have given 295 for y.
    EXPECT_EQ(d->geometry(), QRect(660, 315, 600, 450));
    EXPECT_EQ(d->button(ID_VIEWER_OPEN)->text(), QStringLiteral("Open the file"));
    EXPECT_EQ(d->button(ID_VIEWER_EXIT)->text(), QStringLiteral("Exit"));
    // The width depends on the buttons, whose texts change with the language, so it is computed
    // and not a fixed number.
    EXPECT_EQ(viewer->minimumSize(), QSize(50 + d->buttonsWidth(), 50));
    // A margin of 10 at the left, right and bottom and 50 at the top for the buttons: 600 - 20 =
    // 580 and 450 - 60 = 390.
    EXPECT_EQ(d->stack()->geometry(), QRect(10, 50, 580, 390));

    // Width and height are corrected separately: 300 is high enough and stays.
    d->resize(100, 300);
    EXPECT_EQ(d->size(), QSize(viewer->minimumSize().width(), 300)) << "springs back to the minimum width";
    d->resize(600, 20);
    EXPECT_EQ(d->size(), QSize(600, 50));

    const QPoint at = d->pos();
    d->pointerPress({700, 400});
    // 3 and 2 pixels from the press, too little to count as a drag.
    d->pointerMove({703, 402});
    EXPECT_EQ(d->pos(), at) << "under 5 pixels";
    // The dialog moves by the whole way from the press, 720 - 700 = 20, and not by the 17 since
    // the last move.
    d->pointerMove({720, 400});
    EXPECT_EQ(d->pos(), at + QPoint(20, 0));
    d->pointerRelease();
    d->pointerMove({800, 400});
    EXPECT_EQ(d->pos(), at + QPoint(20, 0)) << "no drag after the release";

    // Minimizing shrinks the dialog into the top left corner of the range; it stays an ordinary
    // window.
    viewer->command(ID_VIEWER_MINIMIZE);
    EXPECT_EQ(d->geometry(), QRect(QPoint(0, 0), viewer->minimumSize()));
    // Fills the whole range, with the 40 pixels below the work area included.
    viewer->command(ID_VIEWER_MAXIMIZE);
    EXPECT_EQ(d->geometry(), QRect(0, 0, 1920, 1080));
    // Goes back to the opening place and size, not to the dragged place and the 600 x 50 it had
    // before minimizing.
    viewer->command(ID_VIEWER_RESTORE);
    EXPECT_EQ(d->geometry(), QRect(660, 315, 600, 450));
}

TEST_F(Viewer, MediaGoesToThePlayerOnceAndExitEmptiesIt) {
    kp::ComPtr<CKpToolsViewer> viewer = open();
    if (!viewer->player()) GTEST_SKIP() << "no media backend (GStreamer) here";
    // Stands for the player's open state, so the test decides what each poll sees. 13 ends the
    // polling without an error, 6 ends in the error box.
    int state = 0;
    viewer->setOpenStateSource([&state] { return state; });
    // No such file is written: the extension alone sends it to the player.
    fileAnswer = dir.filePath(QStringLiteral("clip.MP4"));
    viewer->command(ID_VIEWER_OPEN);
    EXPECT_EQ(viewer->shown(), ViewerTarget::Player);
    EXPECT_EQ(viewer->player()->source(), QUrl::fromLocalFile(fileAnswer));
    EXPECT_TRUE(viewer->polling());
    viewer->command(ID_VIEWER_OPEN);
    EXPECT_EQ(viewer->loads(), 1) << "the same path twice does not reload";
    // The state is still 0 here, which is neither result, and there is no limit after a number of
    // polls.
    for (int i = 0; i < 5; ++i) viewer->checkMedia();
    EXPECT_TRUE(viewer->polling()) << "a file never reaching 13 or 6 keeps polling";
    state = 13;
    viewer->checkMedia();
    EXPECT_FALSE(viewer->polling());
    EXPECT_FALSE(viewer->errorBox());

    // Exit empties the player and forgets the file as well as hiding the dialog, so showing it
    // again starts with nothing open.
    viewer->command(ID_VIEWER_EXIT);
    EXPECT_TRUE(viewer->player()->source().isEmpty());
    EXPECT_FALSE(viewer->dialog()->isVisible());
    EXPECT_TRUE(viewer->currentFile().isEmpty());
    EXPECT_EQ(viewer->put_ToolsState(ToolsState_Show), S_OK);
    EXPECT_TRUE(viewer->dialog()->isVisible());
    EXPECT_EQ(viewer->dialog()->stack()->currentIndex(), 0) << "an empty area";

    // A media file that cannot open: the error box, unless hidden.
    state = 6;
    viewer->open(dir.filePath(QStringLiteral("broken.avi")));
    viewer->checkMedia();
    ASSERT_TRUE(viewer->errorBox());
    EXPECT_TRUE(viewer->errorBox()->isVisible());
    viewer->command(ID_VIEWER_CLOSE);
    EXPECT_FALSE(viewer->errorBox()) << "a button dismisses it";
    viewer->open(dir.filePath(QStringLiteral("broken again.avi")));
    // Hidden between opening and the poll: whether a box appears is decided when the failure is
    // found, not when the file is opened.
    viewer->put_ToolsState(ToolsState_Hide);
    viewer->checkMedia();
    EXPECT_FALSE(viewer->errorBox()) << "hidden: no box";
}

TEST_F(Viewer, OtherFilesShowOrGetTheErrorBox) {
    kp::ComPtr<CKpToolsViewer> viewer = open();
    KpViewerDialog* d = viewer->dialog();
    // An unsupported extension gets the box at once, with no polling.
    viewer->open(write(QStringLiteral("song.ra"), "RealAudio"));
    ASSERT_TRUE(viewer->errorBox());
    EXPECT_TRUE(viewer->errorBox()->isVisible());

    // Names with blanks, quotes and a leading "-" open as files.
    viewer->open(png(QStringLiteral("-odd 'name' \"x\".png")));
    EXPECT_EQ(viewer->shown(), ViewerTarget::Picture);
    ASSERT_FALSE(d->picture()->pixmap().isNull());
    // A picture smaller than the area of 580 x 390 keeps its own size.
    EXPECT_EQ(d->picture()->pixmap().size(), QSize(40, 30));
    EXPECT_EQ(d->stack()->currentWidget(), d->picture());

    viewer->open(write(QStringLiteral("notes.txt"), "<img src=\"http://example.invalid/x.png\"> plain words"));
    EXPECT_EQ(viewer->shown(), ViewerTarget::Text);
    EXPECT_TRUE(d->text()->toPlainText().contains(QStringLiteral("plain words")));
    // Had the file been read as HTML, the tag would have become an image and be missing from the
    // plain text.
    EXPECT_TRUE(d->text()->toPlainText().contains(QStringLiteral("<img"))) << "shown as text, nothing fetched";

    // The extension picks the picture route, but bytes that do not decode turn the result into
    // Unsupported.
    viewer->open(write(QStringLiteral("broken.png"), "not a picture"));
    EXPECT_EQ(viewer->shown(), ViewerTarget::Unsupported);
    EXPECT_TRUE(viewer->errorBox());
    viewer->open(dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(viewer->shown(), ViewerTarget::Unsupported);
}

TEST_F(Viewer, TheSameLanguageRebuildsNothingAnotherRebuildsItHidden) {
    kp::ComPtr<CKpToolsViewer> viewer = open();
    viewer->open(png(QStringLiteral("photo.png")));
    // A QPointer becomes null when its dialog is deleted, which shows below that the old one is
    // really gone.
    QPointer<KpViewerDialog> first = viewer->dialog();
    // open() has already set 1033, so this call changes nothing.
    viewer->SetLocaleID(1033);
    EXPECT_EQ(viewer->builds(), 1);
    EXPECT_EQ(viewer->dialog(), first.data());
    EXPECT_FALSE(viewer->currentFile().isEmpty()) << "the file stays open";
    // The old dialog is deleted before the call returns: nothing here runs the event loop in
    // between. Any pointer taken from dialog() earlier must be fetched again.
    viewer->SetLocaleID(1031);
    EXPECT_EQ(viewer->builds(), 2);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(viewer->rebuilt());
    // The rebuilt dialog also counts as hidden by state, so it takes put_ToolsState to bring it
    // back.
    EXPECT_FALSE(viewer->dialog()->isVisible());
    VARIANT_BOOL hidden = 0;
    viewer->IsHide(&hidden);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(viewer->put_ToolsState(ToolsState_Show), S_OK);
    EXPECT_TRUE(viewer->dialog()->isVisible());
}

TEST_F(Viewer, WithoutAMediaBackendShowingSaysSoAndAnswersFalse) {
    std::function<bool()> saved = CKpToolsViewer::playerAvailable();
    CKpToolsViewer::playerAvailable() = [] { return false; };
    kp::ComPtr<CKpToolsViewer> viewer = open();
    // The answer is shared by all viewers. It is put back as soon as this one is built, so that
    // later tests ask for the real backend.
    CKpToolsViewer::playerAvailable() = saved;
    EXPECT_FALSE(viewer->player());
    viewer->put_ToolsState(ToolsState_Hide);
    // Setting the state reports the missing player with a text and S_FALSE. There is one text in
    // all, although open() had already called ShowTool(1).
    EXPECT_EQ(viewer->put_ToolsState(ToolsState_Show), S_FALSE);
    ASSERT_EQ(noPlayerTexts.size(), 1);
    EXPECT_TRUE(noPlayerTexts.first().contains(QStringLiteral("GStreamer")));
    viewer->open(dir.filePath(QStringLiteral("clip.mp4")));
    // The extension would send the file to the player; with none there it ends as Unsupported.
    EXPECT_EQ(viewer->shown(), ViewerTarget::Unsupported) << "nothing shown, nothing crashes";
}

TEST_F(Viewer, AWavFilePlays) {
    kp::ComPtr<CKpToolsViewer> viewer = open();
    if (!viewer->player()) GTEST_SKIP() << "no media backend (GStreamer) here";
    // Half a second of a 440 Hz tone, 8 kHz mono 16-bit.
    QByteArray samples;
    // 4000 samples at 8000 a second are half a second, and at 2 bytes each they make 8000 bytes of
    // data.
    for (int i = 0; i < 4000; ++i) {
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440 * i / 8000.0));
        samples.append(reinterpret_cast<const char*>(&v), 2);
    }
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, while the numbers of a WAV header are
    // little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    // Written raw, because the stream operator for strings would put a length in front.
    out.writeRawData("RIFF", 4);
    // The size counts everything after this field: 4 for "WAVE", 24 for the format chunk, 8 for
    // the head of the data chunk and the samples, 36 + 8000 = 8036.
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    // In order: chunk length 16, PCM, one channel, 8000 samples a second, 8000 * 2 = 16000 bytes a
    // second, 2 bytes a frame, 16 bits a sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), int(samples.size()));
    viewer->open(write(QStringLiteral("tone.wav"), wav));
    // Waits for the player's answer (bounded), then the poll sees it.
    QTest::qWaitFor([&] { return viewer->player()->mediaStatus() != QMediaPlayer::LoadingMedia &&
                                 viewer->player()->mediaStatus() != QMediaPlayer::NoMedia; }, 10000);
    // An error here may come from the machine's codecs or sound setup, so the test is skipped and
    // not failed.
    if (viewer->player()->error() != QMediaPlayer::NoError)
        GTEST_SKIP() << "the media backend cannot play here: " << viewer->player()->errorString().toStdString();
    // The viewer's own poll may have seen the open file during the wait; calling it once more
    // makes the checks below independent of that.
    viewer->checkMedia();
    EXPECT_FALSE(viewer->polling()) << "open (13): the poll stops";
    EXPECT_FALSE(viewer->errorBox());
}

TEST_F(Viewer, MetafilesShowAsTheirPictures) {
    kp::ComPtr<CKpToolsViewer> viewer = open();
    KpViewerDialog* d = viewer->dialog();
    // The colour is in Windows order, 0x00BBGGRR, so 0x000000FF is red and 0x00FF0000 below is
    // blue.
    viewer->open(write(QStringLiteral("drawing.WMF"), kppic::wmf(200, 100, 0x000000FF)));
    ASSERT_EQ(viewer->shown(), ViewerTarget::Picture);
    EXPECT_EQ(d->picture()->pixmap().size(), QSize(200, 100));
    EXPECT_EQ(centreOf(d->picture()->pixmap()), QColor(255, 0, 0)) << "the metafile's red rectangle";
    viewer->open(write(QStringLiteral("chart.emf"), kppic::emf(120, 80, 0x00FF0000)));
    ASSERT_EQ(viewer->shown(), ViewerTarget::Picture);
    EXPECT_FALSE(d->picture()->pixmap().isNull());
    EXPECT_EQ(centreOf(d->picture()->pixmap()), QColor(0, 0, 255)) << "the metafile's blue rectangle";
    // A metafile far larger than the area is shown fitted into it.
    viewer->open(write(QStringLiteral("poster.wmf"), kppic::wmf(8000, 4000, 0x0000FF00)));
    ASSERT_EQ(viewer->shown(), ViewerTarget::Picture);
    const QSize area = d->stack()->size();
    // The picture of 8000 x 4000 has to fit the area, 580 x 390 in the opening dialog, on both
    // sides.
    EXPECT_LE(d->picture()->pixmap().width(), area.width());
    EXPECT_LE(d->picture()->pixmap().height(), area.height());

    viewer->open(write(QStringLiteral("broken.emf"), "EMF? no"));
    EXPECT_EQ(viewer->shown(), ViewerTarget::Unsupported);
    EXPECT_TRUE(viewer->errorBox()) << "a metafile that does not convert gets the error box";
}

TEST_F(Viewer, APdfShowsItsPages) {
    kp::ComPtr<CKpToolsViewer> viewer = open();
    KpViewerDialog* d = viewer->dialog();
    // The leading "-" and the quotes check that the name is taken as a plain path here too.
    viewer->open(pdf(QStringLiteral("-lesson 'plan'.pdf"), 3));
    ASSERT_EQ(viewer->shown(), ViewerTarget::Pdf);
    EXPECT_EQ(d->document()->pageCount(), 3);
    EXPECT_EQ(d->stack()->currentWidget(), d->pdf());
    viewer->command(ID_VIEWER_CLOSE);
    EXPECT_EQ(d->document()->pageCount(), 0) << "closing lets the document go";
    EXPECT_EQ(d->stack()->currentIndex(), 0);

    // The header looks right but no document follows, so the failure comes from loading and not
    // from the extension.
    viewer->open(write(QStringLiteral("broken.pdf"), "%PDF-1.4 nothing follows"));
    EXPECT_EQ(viewer->shown(), ViewerTarget::Unsupported);
    EXPECT_TRUE(viewer->errorBox());
}

namespace {

// Points PATH at a folder with a "soffice" of the test's own, and the
// viewer's time limit at `limitMs`, while it lives.
class FakeOffice {
public:
    // The old PATH and limit are saved before either is changed. The folder goes in front, so this
    // soffice is found before an installed one, while sh and sleep are still found behind it.
    FakeOffice(const QString& folder, const QByteArray& script, int limitMs)
        : m_path(qgetenv("PATH")), m_limit(CKpToolsViewer::conversionLimitMs()) {
        QFile program(folder + QStringLiteral("/soffice"));
        program.open(QIODevice::WriteOnly);
        program.write("#!/bin/sh\n" + script);
        // Closed before it is used, since Linux refuses to run a program file that is still open
        // for writing.
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(folder) + ":" + m_path);
        CKpToolsViewer::conversionLimitMs() = limitMs;
    }
    // Each test declares its FakeOffice before its viewer, so the viewer is destroyed first, with
    // the settings it was using still in place.
    ~FakeOffice() {
        qputenv("PATH", m_path);
        CKpToolsViewer::conversionLimitMs() = m_limit;
    }

private:
    QByteArray m_path;
    int m_limit;
};

// Whether the process is gone (or only waits to be reaped).
bool gone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // No readable entry under /proc means that the process no longer exists.
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    // The line reads like "1234 (sleep) S 1 ...". The name in brackets may contain a bracket
    // itself, so the last one is searched for; the state letter stands two characters after it.
    const qsizetype close = line.lastIndexOf(')');
    // Z is a process that has ended and waits for its parent to collect it, and X is a dead one.
    return close > 0 && line.size() > close + 2 && (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

} // namespace

TEST_F(Viewer, AConversionThatHangsIsKilledAtItsLimit) {
    // Keeps the conversion's working files inside the test's own folder, which is removed with the
    // fixture.
    qputenv("KP_DATA_ROOT", QFile::encodeName(dir.path()));
    QTemporaryDir bin;
    const QString childFile = bin.filePath(QStringLiteral("child"));
    // A converter that never finishes and starts a helper of its own.
    FakeOffice office(bin.path(), "sleep 300 &\necho $! > '" + QFile::encodeName(childFile) + "'\nwait\n", 1500);
    kp::ComPtr<CKpToolsViewer> viewer = open();
    viewer->open(docx(QStringLiteral("slow.docx")));
    ASSERT_EQ(viewer->shown(), ViewerTarget::Office);
    EXPECT_TRUE(viewer->converting());
    const qint64 program = viewer->conversionProcess();
    ASSERT_GT(program, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(childFile); }, 10000));
    QFile child(childFile);
    // The shell creates the file before echo writes into it, so existing is not enough and the
    // test also waits for content.
    QTest::qWaitFor([&] { return child.size() > 0; }, 5000);
    child.open(QIODevice::ReadOnly);
    // Text that is not a number gives 0, which the next check catches before the id is used.
    const qint64 helper = child.readAll().trimmed().toLongLong();
    ASSERT_GT(helper, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->errorBox() != nullptr; }, 20000)) << "the limit ends it with the error box";
    EXPECT_FALSE(viewer->converting());
    EXPECT_EQ(viewer->shown(), ViewerTarget::Unsupported);
    EXPECT_TRUE(gone(program));
    // Killing only the script would leave its sleep running. The helper is not the viewer's direct
    // child, so its end may show a little later and is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone(helper); }, 5000)) << "its helper is killed with it";
    // Cleans up if the check above failed, so that no sleep is left running after the test.
    if (!gone(helper)) ::kill(pid_t(helper), SIGKILL);

    // Closed while converting: killed at once, nothing shown afterwards.
    QFile::remove(childFile);
    viewer->open(docx(QStringLiteral("slow again.docx")));
    ASSERT_TRUE(viewer->converting());
    const qint64 second = viewer->conversionProcess();
    // Closing ends the process before it returns, as the next two checks are made without waiting.
    viewer->command(ID_VIEWER_CLOSE);
    EXPECT_FALSE(viewer->converting());
    EXPECT_TRUE(gone(second));
    kptest::letTimePass(200); // the ended conversion's news, which must not show as an error
    EXPECT_FALSE(viewer->errorBox());
    EXPECT_EQ(viewer->dialog()->stack()->currentIndex(), 0);

    // A language change while converting rebuilds the viewer without it.
    viewer->open(docx(QStringLiteral("slow once more.docx")));
    ASSERT_TRUE(viewer->converting());
    const qint64 third = viewer->conversionProcess();
    // The viewer was opened with 1033, so 1031 is a real change and forces the rebuild.
    viewer->SetLocaleID(1031);
    EXPECT_FALSE(viewer->converting());
    EXPECT_TRUE(gone(third));
    // The rebuild drops the open file, whereas setting the same language again keeps it.
    EXPECT_TRUE(viewer->currentFile().isEmpty());
    kptest::letTimePass(200); // the ended conversion's news, which must not show as an error
    EXPECT_FALSE(viewer->errorBox());
    // The environment belongs to the whole process, so the setting would otherwise carry over into
    // later tests.
    qunsetenv("KP_DATA_ROOT");
}

TEST_F(Viewer, AConverterThatFailsGivesTheErrorBox) {
    qputenv("KP_DATA_ROOT", QFile::encodeName(dir.path()));
    QTemporaryDir bin;
    // The limit of 20 seconds is longer than the 10 the test waits, so the box can only come from
    // the exit code 3 and not from the limit.
    FakeOffice office(bin.path(), "exit 3\n", 20000);
    kp::ComPtr<CKpToolsViewer> viewer = open();
    viewer->open(docx(QStringLiteral("report.docx")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->errorBox() != nullptr; }, 10000));
    EXPECT_EQ(viewer->shown(), ViewerTarget::Unsupported);
    qunsetenv("KP_DATA_ROOT");
}

TEST_F(Viewer, ADocxOpensAsPdfPages) {
    if (kp::office::LibreOfficeProgram().isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    qputenv("KP_DATA_ROOT", QFile::encodeName(dir.path()));
    kp::ComPtr<CKpToolsViewer> viewer = open();
    KpViewerDialog* d = viewer->dialog();
    // A name with blanks, quotes and a leading "-" is a file, not an option.
    viewer->open(docx(QStringLiteral("-lesson \"notes\" 'one'.docx")));
    EXPECT_EQ(viewer->shown(), ViewerTarget::Office);
    EXPECT_TRUE(viewer->converting());
    // Both are needed: the conversion must be over and its PDF loaded. The wait is long because
    // starting LibreOffice can take a while.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->converting() && d->document()->pageCount() > 0; }, 150000))
        << "LibreOffice's PDF of the document";
    EXPECT_EQ(d->document()->pageCount(), 2);
    EXPECT_EQ(d->stack()->currentWidget(), d->pdf());
    EXPECT_FALSE(viewer->errorBox());
    // The converted PDF lives only while its document is open.
    const QDir temp(dir.filePath(QStringLiteral("Temp")));
    // One folder for one open document; closing removes it before the command returns, so the
    // check after it needs no wait.
    EXPECT_EQ(temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    viewer->command(ID_VIEWER_CLOSE);
    EXPECT_TRUE(temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    qunsetenv("KP_DATA_ROOT");
}

TEST_F(Viewer, ItsOwnOpenFileDialogDoesNotBlockAndOpensTheChosenFile) {
    // Takes away the answer SetUp installed, so that the viewer puts up its own dialog.
    viewerDialogs().file = nullptr;
    kp::ComPtr<CKpToolsViewer> viewer = open();
    KpViewerDialog* d = viewer->dialog();
    viewer->command(ID_VIEWER_OPEN); // returns at once: no nested event loop
    auto* files = d->findChild<QFileDialog*>(QStringLiteral("ViewerOpenFile"));
    ASSERT_TRUE(files);
    EXPECT_TRUE(files->isVisible());
    viewer->command(ID_VIEWER_OPEN);
    int asked = 0;
    // Counts only visible dialogs, since an answered one can remain a child for a while.
    // isVisible() adds 1 or 0.
    for (QFileDialog* f : d->findChildren<QFileDialog*>()) asked += f->isVisible();
    EXPECT_EQ(asked, 1) << "one question at a time";
    const QString picture = png(QStringLiteral("chosen one.png"));
    files->selectFile(picture);
    // done() is protected in QFileDialog but public in QDialog. As it is virtual, the call through
    // the base still runs the file dialog's own version.
    static_cast<QDialog*>(files)->done(QDialog::Accepted);
    EXPECT_EQ(viewer->currentFile(), picture);
    EXPECT_EQ(viewer->shown(), ViewerTarget::Picture);

    // Asked again at once (the answered dialog not yet gone), then cancelled: nothing changes.
    viewer->command(ID_VIEWER_OPEN);
    // Searched again by visibility, because a search by name could return the dialog that was
    // already answered.
    files = nullptr;
    for (QFileDialog* f : d->findChildren<QFileDialog*>())
        if (f->isVisible()) files = f;
    ASSERT_TRUE(files);
    // Cancelling must leave the picture from before open, not clear it.
    files->reject();
    EXPECT_EQ(viewer->currentFile(), picture);
}
