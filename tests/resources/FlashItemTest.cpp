// The Flash item on the offscreen canvas: its stand-in in the host widget,
// the commands that change nothing (no movie runs here), its still picture
// across selection and saves, its attachments, and stored elements with
// missing, refused or surplus entries.
#include "MediaTestKit.h"
#include "resources/media/KpItemFlash.h"
#include "tests/support/TempRoot.h"

#include <QDateTime>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using namespace kpmedia;

namespace {

// An uncompressed movie of 400 x 300 pixels, 12 frames a second, 5 frames.
QByteArray tinyMovie() {
    // RECT with 15-bit fields: 0..8000 x 0..6000 twips.
    std::string bits = "01111";
    // Each of the four edges takes 15 bits, highest bit first, after the five bits 01111 that give
    // this width. A twip is a twentieth of a pixel, so 8000 by 6000 makes 400 by 300 pixels. The 5
    // + 60 = 65 bits are then padded with zeros to 72, which is nine bytes.
    for (int v : {0, 8000, 0, 6000})
        for (int i = 14; i >= 0; --i) bits += ((v >> i) & 1) ? '1' : '0';
    while (bits.size() % 8) bits += '0';
    QByteArray body;
    for (size_t i = 0; i < bits.size(); i += 8) body.append(char(std::stoi(bits.substr(i, 8), nullptr, 2)));
    // The count of 8 is given because the bytes contain zeros, at which a plain C string would
    // stop.
    body.append("\x00\x0c\x05\x00\x40\x00\x00\x00", 8);
    QByteArray movie("FWS\x0a", 4);
    // The length covers the whole file, including the four bytes before it and its own four: 8 + 9
    // + 8 = 25. It is written lowest byte first.
    const quint32 length = quint32(8 + body.size());
    for (int i = 0; i < 4; ++i) movie.append(char((length >> (8 * i)) & 0xff));
    return movie + body;
}

struct FlashItem : ::testing::Test {
    kptest::TempRoot root;
    Canvas canvas;
    QString movie, data, still;
    void SetUp() override {
        data = root.file(QStringLiteral("data"));
        movie = root.file(QStringLiteral("movie.swf"));
        write(movie, tinyMovie());
        // A stored still picture: plain red.
        still = root.file(QStringLiteral("still.jpg"));
        QImage red(80, 60, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(still, "JPG"));
    }
    // Returns nothing because ASSERT_TRUE leaves the function by a bare return. The file is
    // flushed and closed when f goes out of scope, so the path can be read right after the call.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Gives an item with a box but no movie. The canvas handle has to be set before OpenFileName,
    // which fails without a canvas to hold the host widget.
    kp::ComPtr<CKpItemFlash> placed(const QRectF& box = {20, 20, 200, 150}) {
        kp::ComPtr<CKpItemFlash> item = CKpItemFlash::create();
        item->SetDataFolder(data);
        item->put_CanvasWnd(canvas.handle);
        item->Initialization(float(box.x()), float(box.y()), float(box.width()), float(box.height()));
        return item;
    }
    // The document is kept in a member so that the returned element does not depend on a local
    // one. The next save replaces it, so the tests copy the attribute out before they save again.
    kp::xml::Element save(CKpItemFlash* item, int32_t flags = saveBaseInformation) {
        m_doc = kp::xml::Document::fromXml(QStringLiteral("<KpMediaFlash/>"));
        static_cast<IKpStorage*>(item)->ToXmlElement(m_doc, m_doc.documentElement(), SaveFileOption(flags));
        return m_doc.documentElement();
    }
    // Loads an element whose file entry is the given list, separated by bars. The four corners
    // describe the same 200 by 150 box at (20, 20) that placed() uses by default, so expected
    // positions agree.
    kp::ComPtr<CKpItemFlash> read(const QString& files, int32_t flags = loadBaseInformation) {
        kp::ComPtr<CKpItemFlash> item = CKpItemFlash::create();
        item->SetDataFolder(data);
        item->put_CanvasWnd(canvas.handle);
        // Escaping keeps the attribute well formed when a path contains an ampersand or a
        // quotation mark.
        kp::xml::Document d = kp::xml::Document::fromXml(
            QStringLiteral("<KpMediaFlash Bound=\"20,20,220,20,220,170,20,170,\" MultiMediaFile=\"%1\"/>")
                .arg(files.toHtmlEscaped()));
        // Loading must report success even when the list names missing or refused files. EXPECT is
        // used because ASSERT cannot leave a function that returns a value.
        EXPECT_EQ(static_cast<IKpStorage*>(item.get())->FromXmlElement(d, d.documentElement(), LoadFileOption(flags)),
                  S_OK);
        return item;
    }
    kp::xml::Document m_doc;
};

// Tests the middle pixel with some slack, because JPEG does not keep colours exactly. A null image
// counts as not red, as it has no pixel to read.
bool reddish(const QImage& image) {
    if (image.isNull()) return false;
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

TEST_F(FlashItem, AMovieOpensInAStandInThatTakesTheCommandsAndChangesNothing) {
    kp::ComPtr<CKpItemFlash> item = placed();
    ASSERT_EQ(item->OpenFileName(movie), S_OK);
    ASSERT_TRUE(item->Header());
    EXPECT_EQ(item->Header()->stageSize(), QSize(400, 300));
    EXPECT_EQ(item->Header()->frameCount, 5);
    ASSERT_TRUE(item->HostWidget());
    EXPECT_EQ(item->HostWidget()->parentWidget(), canvas.widget);
    EXPECT_EQ(item->HostWidget()->geometry(), QRect(20, 20, 200, 150));
    // The list is evaluated from left to right, so the commands run in the order written.
    for (HRESULT hr : {item->Play(), item->Forward(), item->Back(), item->Stop()}) EXPECT_EQ(hr, S_OK);
    // The stand-in is a panel with the movie's name (dark, not the canvas's white).
    QImage* picture = nullptr;
    ASSERT_EQ(item->GetGdiplusImage(&picture), S_OK);
    ASSERT_TRUE(picture);
    // White has a lightness of 255, so a value under 100 near the corner cannot be the canvas
    // showing through.
    EXPECT_LT(picture->pixelColor(5, 5).lightness(), 100);

    // A second opening reuses the host.
    QWidget* host = item->HostWidget();
    EXPECT_EQ(item->OpenFileName(movie), S_OK);
    EXPECT_EQ(item->HostWidget(), host);
}

TEST_F(FlashItem, AFileThatIsNoMovieFailsAndAMissingOneGivesTheDefaultMovie) {
    const QString text = root.file(QStringLiteral("notes.swf"));
    write(text, "just some text, no movie header");
    kp::ComPtr<CKpItemFlash> item = placed();
    // A file that exists but holds no movie is a failure and leaves the item empty, so the
    // commands answer S_FALSE. A path with no file behind it instead falls back to the default
    // movie and succeeds.
    EXPECT_EQ(item->OpenFileName(text), E_FAIL);
    EXPECT_FALSE(item->HasMovie());
    EXPECT_EQ(item->Play(), S_FALSE);
    EXPECT_EQ(item->Stop(), S_FALSE);

    kp::ComPtr<CKpItemFlash> missing = placed();
    EXPECT_EQ(missing->OpenFileName(root.file(QStringLiteral("gone.swf"))), S_OK);
    EXPECT_EQ(missing->FilePath(), CKpItemFlash::DefaultMoviePath());
    EXPECT_EQ(missing->FileExtension(), QStringLiteral("swf"));

    // Without a canvas there is no host.
    kp::ComPtr<CKpItemFlash> headless = CKpItemFlash::create();
    EXPECT_EQ(headless->OpenFileName(movie), E_FAIL);
}

TEST_F(FlashItem, SavesWriteTheMovieAndAFreshStillPictureEachSecond) {
    kp::ComPtr<CKpItemFlash> item = placed();
    ASSERT_EQ(item->OpenFileName(movie), S_OK);
    int32_t count = 0;
    static_cast<IKpAttachFileInfo*>(item.get())->GetAttachFileCount(&count);
    EXPECT_EQ(count, 1);  // no still picture file yet

    // Saving is what creates the still picture. The attribute names the movie first and the
    // picture second, and the attachment count rises from 1 to 2, with the picture at index 1.
    const QStringList first = save(item.get()).attribute(QStringLiteral("MultiMediaFile"))->split(QLatin1Char('|'));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first.at(0), movie);
    EXPECT_TRUE(QFileInfo(first.at(1)).isFile());
    EXPECT_TRUE(first.at(1).endsWith(QStringLiteral(".jpg")));
    static_cast<IKpAttachFileInfo*>(item.get())->GetAttachFileCount(&count);
    EXPECT_EQ(count, 2);
    QString attached;
    static_cast<IKpAttachFileInfo*>(item.get())->GetAttachFile(1, &attached);
    EXPECT_EQ(attached, first.at(1));
    // With two attachments the valid indexes are 0 and 1; index 2 leaves the caller's string as it
    // was.
    attached = QStringLiteral("untouched");
    static_cast<IKpAttachFileInfo*>(item.get())->GetAttachFile(2, &attached);
    EXPECT_EQ(attached, QStringLiteral("untouched"));

    // The names carry the second: the next second gives a second file.
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    while (QDateTime::currentSecsSinceEpoch() == second) QThread::msleep(20);
    const QStringList next = save(item.get()).attribute(QStringLiteral("MultiMediaFile"))->split(QLatin1Char('|'));
    ASSERT_EQ(next.size(), 2);
    EXPECT_NE(next.at(1), first.at(1));
    // The earlier picture stays on disk, so an element saved before still finds its file.
    EXPECT_TRUE(QFileInfo(first.at(1)).isFile());
    EXPECT_TRUE(QFileInfo(next.at(1)).isFile());

    // Network names: folder defaults to the download folder; three entries.
    static_cast<IKpAttachFileInfo*>(item.get())->SetAttachFilePath(0, QString(), QStringLiteral("m.swf"));
    static_cast<IKpAttachFileInfo*>(item.get())->SetAttachFilePath(1, QString(), QStringLiteral("s.jpg"));
    EXPECT_EQ(item->NetworkFileName(), QStringLiteral(".\\Downloads.temp\\m.swf"));
    // A network save writes the network names in place of the local paths and adds the movie's
    // bare file name as the third entry.
    EXPECT_EQ(*save(item.get(), saveNetworkInformation).attribute(QStringLiteral("MultiMediaFile")),
              QStringLiteral(".\\Downloads.temp\\m.swf|.\\Downloads.temp\\s.jpg|movie.swf"));
}

TEST_F(FlashItem, AStoredStillPictureSurvivesSelectionAndAMissingMovie) {
    kp::ComPtr<CKpItemFlash> item = read(movie + QLatin1Char('|') + still);
    EXPECT_TRUE(item->MediaReady());
    EXPECT_TRUE(item->HasStoredSnapshot());
    EXPECT_FALSE(item->HostWidget());  // a read item keeps only its picture
    item->put_StateType(StateSelect);
    ASSERT_TRUE(item->HostWidget());
    EXPECT_FALSE(item->HostWidget()->isHidden());
    item->put_StateType(StateUnselect);  // the first only stops
    item->put_StateType(StateSelect);
    item->put_StateType(StateUnselect);
    EXPECT_TRUE(item->HostWidget()->isHidden());
    // The stored picture itself, not a grab of the stand-in showing it.
    EXPECT_TRUE(reddish(item->SnapshotImage()));
    // The size tells the two apart: the stored file is 80 by 60, while a grab of the host would
    // have the box's 200 by 150.
    EXPECT_EQ(item->SnapshotImage().size(), QSize(80, 60));
    // The canvas paints the stored picture in the item's box.
    QImage page(300, 220, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The inner scope ends the painter before the page's pixels are read.
        QPainter p(&page);
        static_cast<IKpPrimitiveItem*>(item.get())->PerformItemPaint(&p, 0, 0, 300, 220);
    }
    // The copy cuts out the item's box, so the tested middle is page pixel (120, 95).
    EXPECT_TRUE(reddish(page.copy(20, 20, 200, 150)));

    // Loading does not make a missing movie ready, where OpenFileName would put the default movie
    // in its place. The stored picture still serves.
    kp::ComPtr<CKpItemFlash> gone = read(root.file(QStringLiteral("gone.swf")) + QLatin1Char('|') + still);
    EXPECT_FALSE(gone->MediaReady());
    EXPECT_TRUE(reddish(gone->SnapshotImage()));
}

TEST_F(FlashItem, StoredEntriesWithNoneOneOrThreeAndRefusedPaths) {
    const struct {
        const char* name;
        QString files;
        bool ready;
        bool picture;
    } cases[] = {
        {"no entry", QString(), false, false},
        {"the movie only", movie, true, false},
        {"three entries", movie + QLatin1Char('|') + still + QStringLiteral("|extra"), true, true},
        {"movie leaving the temp folder", QStringLiteral(".\\..\\..\\movie.swf|") + still, false, true},
        {"picture leaving the temp folder", movie + QStringLiteral("|./../still.jpg"), true, false},
    };
    // The two entries are judged apart: a refused movie path leaves the picture usable, and a
    // refused picture path leaves the movie ready. A third entry changes neither answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ComPtr<CKpItemFlash> item = read(c.files);
        EXPECT_EQ(item->MediaReady(), c.ready);
        EXPECT_EQ(item->HasStoredSnapshot(), c.picture);
    }
    // Peers' names are bare names in the data folder: an absolute or climbing one is refused.
    kp::ComPtr<CKpItemFlash> peer = read(QStringLiteral("/etc/passwd|../still.jpg|a/b"), loadNetworkInformation);
    // Each entry breaks the bare-name rule in its own way: the first is absolute, the second
    // climbs with two dots, and the third contains a folder separator. The third stands for the
    // source file name, which therefore stays empty.
    EXPECT_FALSE(peer->FilePath().startsWith(QStringLiteral("/etc")));
    EXPECT_FALSE(peer->HasStoredSnapshot());
    EXPECT_TRUE(peer->SourceFileName().isEmpty());
}

TEST_F(FlashItem, AClickPlacesTheMovieAtItsUsualSizeAndTransformsRefitTheHost) {
    kp::ComPtr<CKpItemFlash> item = CKpItemFlash::create();
    item->put_CanvasWnd(canvas.handle);
    item->OpenFileName(movie);
    auto* creator = static_cast<IKpCreator*>(item.get());
    creator->CreateStart(40, 30, 0, 1, 1);
    // A drag of only 2 by 1 counts as a click, so the size comes from the constants and the
    // position from the starting point (40, 30).
    ASSERT_EQ(creator->CreateEnd(42, 31, 0, 1, 1), S_OK);
    QRectF box;
    item->GetBoundRect(&box);
    EXPECT_EQ(box, QRectF(40, 30, kp::stowery::kFlashClickWidth, kp::stowery::kFlashClickHeight));
    ASSERT_TRUE(item->HostWidget());
    EXPECT_EQ(item->HostWidget()->geometry(), QRect(40, 30, 350, 280));
    auto* transform = static_cast<IKpTransform*>(item.get());
    EXPECT_EQ(transform->BeginTransform(translateTransform, 0), S_OK);
    // The host follows the box: (40, 30) moved by (10, 5) gives (50, 35), and the size is kept.
    transform->Translate(10, 5, 0);
    EXPECT_EQ(transform->EndTransform(translateTransform, 0), S_OK);
    EXPECT_EQ(item->HostWidget()->geometry(), QRect(50, 35, 350, 280));
    EXPECT_EQ(transform->BeginTransform(TransformType(7), 0), S_FALSE);
    // Rotation answers S_OK but turns nothing: the box read afterwards is still the upright one
    // left by the move.
    EXPECT_EQ(transform->Rotate(0, 0, 30, 0), S_OK);
    item->GetBoundRect(&box);
    EXPECT_EQ(box, QRectF(50, 35, 350, 280));
}

} // namespace

// Script and the frame's commands reach the movie operations by name; the
// names the video item shares keep its numbers, and a name the movie lacks
// is unknown.
TEST_F(FlashItem, TheMovieOperationsAreReachedByName) {
    kp::ComPtr<CKpItemFlash> item = placed();
    // The item carries several interfaces, so the cast names the one from which the dispatch
    // interface is queried.
    kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(static_cast<IKpItemFlash*>(item.get()));
    ASSERT_TRUE(dispatch);
    const struct {
        const char* name;
        DISPID id;
    } names[] = {{"OpenFileName", 50}, {"GetFileName", 51}, {"Play", 60}, {"Stop", 62}, {"Forward", 63}, {"Back", 64}};
    for (const auto& n : names) {
        const QString name = QString::fromLatin1(n.name);
        // No row of the table has -1, so a lookup that reports success without writing an id fails
        // the comparison.
        DISPID id = -1;
        EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK) << n.name;
        EXPECT_EQ(id, n.id) << n.name;
    }
    const QString pause = QStringLiteral("Pause");
    DISPID none = -1;
    EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, &pause, 1, 0, &none), DISP_E_UNKNOWNNAME);

    // One positional argument and no named ones. Opening comes first because the commands answer
    // S_FALSE while no movie is loaded, and the file name read next must be the path given here.
    KpVariant open[1] = {KpVariant(movie)};
    DISPPARAMS openArgs{open, nullptr, 1, 0};
    EXPECT_EQ(dispatch->Invoke(50, GUID_NULL, 0, DISPATCH_METHOD, &openArgs, nullptr, nullptr, nullptr), S_OK);
    DISPPARAMS noArgs{nullptr, nullptr, 0, 0};
    KpVariant file;
    EXPECT_EQ(dispatch->Invoke(51, GUID_NULL, 0, DISPATCH_METHOD, &noArgs, &file, nullptr, nullptr), S_OK);
    EXPECT_EQ(file.bstr(), movie);
    // The movie was read: the commands take effect as nothing (no movie runs).
    for (DISPID id : {60, 63, 64, 62})
        EXPECT_EQ(dispatch->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &noArgs, nullptr, nullptr, nullptr), S_OK) << id;
}
