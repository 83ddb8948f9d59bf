// Applying a template: an items template drops ready-made items onto the
// slide; a slide template (a real zip archive made with the container's
// archive helper, holding the template XML and its picture) gives the
// slides its background; undo gives every slide its own back. Templates
// that are refused change nothing but what the caller asked for.
#include "canvas/commands/KpCommandTemplateDataUpdate.h"
#include "canvas/storage/KpHelperArchiveFiles.h"
#include "platform/zip/KpZip.h"
#include "tests/canvas/commands/ItemCommandKit.h"

#include <QDir>
#include <QFile>

namespace {

using namespace kptest;
using kp::commands::KpPlayerNetIDs;

// Applies templates to a document and compares how its slides look before and after. templateXml
// and makeTemplate build an archive on disk, applySlideTemplate submits it as a
// Template_DataUpdate command, and lookOf reads a slide back as a Look that the tests compare by
// value. A slide template leaves its unpacked picture in a folder below Temp, so templateFolders
// lets the tests check the disk as well. The tests cover a slide template with undo, redo and a
// peer, an items template, and archives that are refused.
struct Look {
    uint32_t color = 0;
    QString file;
    int32_t grid = 0;
    bool operator==(const Look&) const = default;
};
// GoogleTest prints a Look with this when a comparison fails. The stream is set back to decimal
// after the colour, or the grid would come out in hex too.
std::ostream& operator<<(std::ostream& out, const Look& l) {
    return out << std::hex << l.color << std::dec << " " << l.file.toStdString() << " grid " << l.grid;
}

Look lookOf(Board& f, CKpSlide* slide) {
    Look look;
    auto* s = static_cast<IKpSlide*>(slide);
    f.presentation->GetSlideLook(s, &look.color, &look.file, nullptr);
    BackgroundTextureLineType grid = BackgroundTextureLineType(0);
    s->get_SlideBackgroundTextureLine(&grid);
    look.grid = int32_t(grid);
    return look;
}

// The XML of a template with one "Slide" element per look (file names as stored).
QString templateXml(const std::vector<Look>& slides) {
    // An empty list of looks gives a "Slides" element without children.
    kp::xml::Document document;
    kp::xml::Element root = document.setDocumentElement(document.createElement(QStringLiteral("WorkSpace")));
    kp::xml::Element list = root.appendChildElement(QStringLiteral("DataManager")).appendChildElement(QStringLiteral("Slides"));
    for (const Look& look : slides) {
        kp::xml::Element s = list.appendChildElement(QStringLiteral("Slide"));
        KpHelperXml::SetAttrColor(s, "BackColor", look.color, 0xFFFFFFFFu);
        s.setAttribute(QStringLiteral("MultiMediaFile"), look.file);
        KpHelperXml::SetAttrInt(s, "TextureLineType", look.grid, 0);
        s.setAttribute(QStringLiteral("CXscreen"), QStringLiteral("1024"));
    }
    return root.xml();
}

// A template archive in the folder holding "Template.xml" and "back.png".
QString makeTemplate(const TempRoot& where, const QString& xml, const QString& name = QStringLiteral("t.zip")) {
    // Calls with the same folder share the two source files and overwrite them. Archives made
    // earlier keep their own content, so several can come from one folder as long as their names
    // differ.
    QDir(where.path()).mkpath(QStringLiteral("src"));
    const QString xmlFile = where.file(QStringLiteral("src/Template.xml"));
    const QString png = where.file(QStringLiteral("src/back.png"));
    QFile out(xmlFile);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(xml.toUtf8());
    // Closing writes out the buffered bytes before the archive helper reads the file by its path.
    out.close();
    // The pixels are left unset, since the tests look at the picture's path and whether the file
    // exists, not at its content.
    QImage(4, 4, QImage::Format_ARGB32).save(png);
    const QString archive = where.file(name);
    KpHelperArchiveFiles helper;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(helper.AddFiles({xmlFile, png}, archive)) << helper.lastError().toStdString();
    return archive;
}

HRESULT applySlideTemplate(Board& f, const QString& file, bool onlyCurrent, const QString& color = {}) {
    // The values are read by position. The fourth one tells the kinds of template apart: false
    // here for a slide template, true in the items test below.
    KpCommandArguments arguments{.values = {768, 1024, file, false, color, QString(), onlyCurrent}};
    return CKpCommandsBuffer::SubmitCommand(f.ip(), QStringLiteral("Template_DataUpdate"), arguments);
}

// The folders a slide template left below the data folder's "Temp".
QStringList templateFolders(Board& f) {
    // Without NoDotAndDotDot an empty Temp would still list two entries. A Temp that does not
    // exist gives an empty list as well.
    return QDir(f.root.file(QStringLiteral("Temp"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

TEST(TemplateDataUpdate, ASlideTemplateOnFourSlidesAppliedUndoneAndRedone) {
    Board f;
    // The board starts with one slide, so three more make the four that the next line requires.
    for (int i = 0; i < 3; ++i) f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    ASSERT_EQ(f.slides()->visible().size(), 4u);
    std::vector<Look> own;
    for (int i = 0; i < 4; ++i) {
        auto* s = static_cast<IKpSlide*>(f.slides()->visible()[size_t(i)]);
        // Every slide gets a look of its own, from 0xFF000010 with grid 1 to 0xFF000013 with grid
        // 4. An undo that handed the slides each other's background would be noticed.
        f.presentation->SetSlideColor(s, 0xFF000010u + uint32_t(i));
        s->put_SlideBackgroundTextureLine(BackgroundTextureLineType(i + 1));
        own.push_back(lookOf(f, f.slides()->visible()[size_t(i)]));
    }
    TempRoot source;
    // Two "Slide" elements: the second one's background wins.
    const QString archive = makeTemplate(source, templateXml({{0xFF010203u, QStringLiteral("none.png"), 2},
                                                              {0xFF405060u, QStringLiteral("back.png"), 5}}));
    // Created after the slides are set up, so that the notices taken below come from the template
    // commands.
    ThumbnailNotices notices(f.presentation.get());
    ASSERT_EQ(applySlideTemplate(f, archive, false), S_OK);
    EXPECT_EQ(notices.take(), QStringList{"Refresh:-1"}) << "every thumbnail is drawn again";
    // Taken now because f.last() will be another command once the next template is applied; the
    // peer at the end receives this one.
    const QString record = published(f.last());
    const QStringList folders = templateFolders(f);
    ASSERT_EQ(folders.size(), 1);
    EXPECT_TRUE(folders[0].endsWith(QLatin1String(".Directory")));
    // The folder's name is not known beforehand, so the expected path is put together from what
    // was found on disk.
    const QString picture = QDir(f.root.file(QStringLiteral("Temp/") + folders[0])).filePath(QStringLiteral("back.png"));
    EXPECT_TRUE(QFile::exists(picture));
    // The colour and grid come from the second "Slide" element. The file is the full path of the
    // unpacked copy, not the bare "back.png" stored in the XML.
    const Look applied{0xFF405060u, picture, 5};
    for (CKpSlide* s : f.slides()->visible()) EXPECT_EQ(lookOf(f, s), applied);
    // This pointer is used again at the end of the test. The command has been redone by the time
    // the next template is submitted, so the new command follows it instead of replacing an undone
    // one.
    IKpCommand* command = f.last();
    EXPECT_EQ(idsOf(command).size(), 4);

    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lookOf(f, f.slides()->visible()[size_t(i)]), own[size_t(i)]) << i;
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    for (CKpSlide* s : f.slides()->visible()) EXPECT_EQ(lookOf(f, s), applied);
    // One notice for the undo and one for the redo; the notice of the first run was already taken
    // above.
    EXPECT_EQ(notices.take(), (QStringList{"Refresh:-1", "Refresh:-1"}));

    // Only on the current slide (the last one made is active): only its thumbnail.
    ASSERT_EQ(applySlideTemplate(f, archive, true, QStringLiteral("255,1,2,3,")), S_OK);
    // Undone before the notices are taken, so the two entries expected next are one for applying
    // and one for undoing, both for slide index 3.
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(notices.take(), (QStringList{"SlideUpdateNotify:3", "SlideUpdateNotify:3"}));
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(notices.take(), QStringList{"SlideUpdateNotify:3"});
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    notices.take();

    // The copy a peer gets is an items template without items: the peer's
    // slides keep their own look.
    Board peer;
    for (int i = 0; i < 3; ++i) peer.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    // Only the colours are copied to the peer, not the grids. Its looks are therefore read back
    // into peerOwn instead of being compared with own.
    for (int i = 0; i < 4; ++i) peer.presentation->SetSlideColor(static_cast<IKpSlide*>(peer.slides()->visible()[size_t(i)]), own[size_t(i)].color);
    std::vector<Look> peerOwn;
    for (CKpSlide* s : peer.slides()->visible()) peerOwn.push_back(lookOf(peer, s));
    ASSERT_EQ(peer.receive(record), S_OK);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lookOf(peer, peer.slides()->visible()[size_t(i)]), peerOwn[size_t(i)]) << i;

    // The record names both flags; both false are left out and read back false.
    QString text;
    command->ToString(saveBaseInformation, &text);
    EXPECT_FALSE(text.contains(QLatin1String("OnlyCurrentSlide"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("ItemsTemplate")));
    Board reader;
    // Written by one board and read by another, so the flags checked below come from the stored
    // record and not from the command in memory.
    auto* loaded = static_cast<CKpCommandTemplateDataUpdate*>(throughFile(f, reader, command));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->m_onlyCurrentSlide);
    EXPECT_FALSE(loaded->m_itemsTemplate);
    KpPlayerNetIDs all;
    EXPECT_EQ(loaded->PlayBackUndo(all.value()), S_OK) << "a slide template plays nothing back";
}

TEST(TemplateDataUpdate, AnItemsTemplateDropsItsItemsAndUndoHidesThem) {
    Board f;
    // An item that is on the slide beforehand shows that undo takes away no more than the
    // template's own items.
    auto before = f.addProbe(0, 0);
    kp::ComPtr<IKpPrimitiveItemRange> items;
    f.ip()->GetCommandItemRange(items.put());
    std::vector<kp::ComPtr<IKpPrimitiveItem>> made;
    for (int i = 0; i < 3; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item;
        f.presentation->CreateItemByName(QStringLiteral("KpProbeItem"), item.put());
        item->Initialization(50.0f * float(i), 100, 20, 10);
        // The items go into a range, not onto the slide; it is the command that drops them there.
        items->AddPrimitiveItem(VARIANT_TRUE, item.get());
        made.push_back(item);
    }
    KpCommandArguments arguments{.objects = {items.get()}, .values = {768, 1024, QString(), true, QString(), QString(), true}};
    ASSERT_EQ(CKpCommandsBuffer::SubmitCommand(f.ip(), QStringLiteral("Template_DataUpdate"), arguments), S_OK);
    // The slide's NetID comes first, then the items in the order they were added to the range.
    const KpNetIDList expected{f.slide()->netId(), netIdOf(made[0].get()), netIdOf(made[1].get()), netIdOf(made[2].get())};
    EXPECT_EQ(idsOf(f.last()), expected);
    EXPECT_EQ(wholeOf(f.last()), expected);
    EXPECT_EQ(f.shown(), (Items{before.get(), made[0].get(), made[1].get(), made[2].get()}));
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(f.shown(), (Items{before.get()}));
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(f.shown().size(), 4u);
    // Playing back with a list of one NetID undoes the command for that item alone: the middle
    // item goes and its two neighbours stay.
    KpPlayerNetIDs one({netIdOf(made[1].get())});
    EXPECT_EQ(f.last()->PlayBackUndo(one.value()), S_OK);
    EXPECT_EQ(f.shown(), (Items{before.get(), made[0].get(), made[2].get()}));
    EXPECT_EQ(f.last()->LocalPlayBack(nullptr, nullptr), E_FAIL);

    // A peer's copy has no items: it drops nothing.
    Board peer;
    // Gives the peer's slide the NetID named in the record. Otherwise an empty slide would prove
    // nothing, as the record would simply not find its slide.
    peer.slide()->SetNetID(f.slide()->netId());
    ASSERT_EQ(peer.receive(published(f.last())), S_OK);
    EXPECT_TRUE(peer.shown().empty());
}

TEST(TemplateDataUpdate, RefusedTemplatesLeaveNothingBehindOutsideTheDocument) {
    TempRoot source;
    QDir(source.path()).mkpath(QStringLiteral("src"));
    // An archive whose entry name climbs out of the folder it is unpacked into.
    const QString climbing = source.file(QStringLiteral("climb.zip"));
    {
        // This file serves twice: as the content of the climbing archive and, further down, as the
        // file that is no archive.
        QFile payload(source.file(QStringLiteral("src/x.xml")));
        ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
        payload.write(templateXml({{0xFF112233u, QStringLiteral("back.png"), 1}}).toUtf8());
        payload.close();
        kp::zip::Archive archive;
        ASSERT_TRUE(archive.open(climbing, kp::zip::Archive::Mode::Create));
        // Written with the zip class directly, because this call lets the test choose the name an
        // entry is stored under.
        ASSERT_TRUE(archive.addFile(payload.fileName(), QStringLiteral("../../evil.xml"), QByteArray()));
        ASSERT_TRUE(archive.close());
    }
    const struct Case {
        const char* what;
        QString archive;
    } cases[] = {
        {"no \"Slide\" element", makeTemplate(source, QStringLiteral("<WorkSpace><DataManager><Slides/></DataManager></WorkSpace>"),
                                              QStringLiteral("empty.zip"))},
        {"a picture above the template", makeTemplate(source, templateXml({{0xFF112233u, QStringLiteral("../../etc/passwd"), 1}}),
                                                      QStringLiteral("up.zip"))},
        {"an absolute picture path", makeTemplate(source, templateXml({{0xFF112233u, QStringLiteral("/etc/passwd"), 1}}),
                                                  QStringLiteral("abs.zip"))},
        {"an entry that climbs out", climbing},
        {"a file that is no archive", source.file(QStringLiteral("src/x.xml"))},
        {"no file at all", source.file(QStringLiteral("missing.zip"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new board for each case, so a folder left by one cannot be mistaken for the result of
        // another.
        Board f;
        // The command succeeds although the template is refused, because the caller's colour still
        // has to be applied: "255,1,2,3" becomes 0xFF010203, where the template would have given
        // 0xFF112233.
        ASSERT_EQ(applySlideTemplate(f, c.archive, true, QStringLiteral("255,1,2,3")), S_OK);
        EXPECT_TRUE(templateFolders(f).isEmpty()) << "the unpacking folder is removed";
        // The caller's own colour is applied; the template's is not.
        EXPECT_EQ(lookOf(f, f.slide()), (Look{0xFF010203u, QString(), 0}));
        const QDir data(f.root.path());
        // Archives are unpacked into a folder below Temp, so "../../evil.xml" would end up in the
        // data folder itself. The places one level less and one level more up are checked as well.
        for (const char* where : {"evil.xml", "Temp/evil.xml", "../evil.xml"})
            EXPECT_FALSE(QFile::exists(data.filePath(QLatin1String(where)))) << where;
    }
}

} // namespace
