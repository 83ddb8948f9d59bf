// The young-pupil panels that read their buttons from "<movie>.xml": the
// Window panel, the pen tube, the material panel (and the palette's data), through
// CFlashControlHost as the frame drives them; the data shipped in the
// program folder, missing and broken data, and bad call texts.
#include "platform/flash/KpFlashControlHost.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/panels/KpMaterialPanel.h"
#include "platform/flash/panels/KpPenTubePanel.h"
#include "platform/flash/panels/KpWindowPanel.h"
#include "platform/win/KpKnownFolders.h"
#include "support/KpMovieFiles.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <vector>

using namespace kp::flash;

namespace {

struct Report {
    int code;
    std::optional<QString> text;  // none for a null text
    bool operator==(const Report&) const = default;
};
std::vector<Report> g_reports;

int record(int code, const wchar_t* text, void*) {
    if (code >= 22 && code <= 24) return 0;  // the mouse codes are the host's, tested there
    g_reports.push_back({code, text ? std::optional<QString>(QString::fromWCharArray(text)) : std::nullopt});
    return 0;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString shipped(const QString& movie) {
    return QDir(kp::win::programFolder()).filePath(u"Image/Interface/Neutrality/"_qs + movie);
}

// A pen text as the frame writes it: kind, ";" and the render property.
QString pen(const char* kind, const char* property) {
    return QString::fromUtf8(kind) + u';' + QString::fromUtf8(property);
}

class YoungPanelsTest : public ::testing::Test {
protected:
    void SetUp() override { g_reports.clear(); }
    // Opens a panel; null when the host refuses it.
    template <class Panel>
    Panel* open(CFlashControlHost& host, const QString& movie, QRect rect) {
        if (!host.CreateFlashWindow(&parent, movie.toStdWString().c_str(), record, &parent, 4, true, rect)) return nullptr;
        return qobject_cast<Panel*>(host.GetHwnd());
    }
    void click(QWidget* panel, QPoint at) { QTest::mouseClick(panel, Qt::LeftButton, {}, at); }
    QApplication* app = kptest::ensureWidgetApp();  // before the first widget
    QWidget parent;
};

} // namespace

TEST_F(YoungPanelsTest, APanelWithoutUsableDataDoesNotOpen) {
    QTemporaryDir dir;
    struct Case {
        const char* movie;
        const char* data;  // null: no data file
    } cases[] = {
        {"Window.swf", nullptr},
        {"Window.swf", "not xml <"},
        {"Pentube.swf", nullptr},
        {"Pentube.swf", "<PenTubePanel/>"},  // no pen area
        {"Pentube.swf", "<PenTubePanel><Pens x=\"a\" y=\"0\" width=\"10\" height=\"10\"/></PenTubePanel>"},
        {"material.swf", nullptr},
        {"material.swf", "<!DOCTYPE m [<!ENTITY e \"x\">]><MaterialPanel/>"},
        {"Palette.swf", nullptr},
        {"Palette.swf", "<PalettePanel><Colour value=\"zz\"/><Colour value=\"0x\"/></PalettePanel>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.movie) + " " + (c.data ? c.data : "(none)"));
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        const QString movie = kptest::writeMovieFile(dir, QString::fromUtf8(c.movie));
        if (c.data) ASSERT_TRUE(writeFile(CKpControlPanel::DataPath(movie), c.data));
        CFlashControlHost host;
        EXPECT_FALSE(host.CreateFlashWindow(&parent, movie.toStdWString().c_str(), record, &parent, 4, true,
                                            QRect(0, 0, 100, 100)));
        EXPECT_EQ(host.GetHwnd(), nullptr);
    }
}

TEST_F(YoungPanelsTest, TheWindowPanelRaisesItsButtonsCommandNames) {
    CFlashControlHost host;
    auto* window = open<CKpWindowPanel>(host, shipped(u"Window.swf"_qs), QRect(0, 0, 1920, 1080));
    ASSERT_NE(window, nullptr) << "the shipped Window.xml";
    // Every command of the edition has its button.
    for (const char* name : {"IDR_SLIDE_NEW", "IDR_PRESCHOOLEDU_FILE", "IDR_PRESCHOOLEDU_RESOURCE",
                             "IDR_PRESCHOOLEDU_SUB_TOOLS", "IDR_SLIDES_PROPERTY", "IDR_SLIDES_EFFECTS", "ID_KP_EDIT_UNDO",
                             "ID_ITEM_STROKE_SMOOTH", "ID_PALETTE", "ID_PEN_TUBE", "ID_SLIDE_PRE", "ID_SLIDE_NEXT",
                             "ID_ITEM_DELETE_ITEM", "ID_ITEM_SELECT", "ID_UISTATE_DESKTOP_RETURN", "ID_SYSTEM_EXIT"})
        EXPECT_GE(window->ButtonOf(QString::fromUtf8(name)), 0) << name;
    EXPECT_EQ(window->buttonSide(), 64);
    const int palette = window->ButtonOf(u"ID_PALETTE"_qs);
    ASSERT_GE(palette, 0);
    const QRect button = window->controls()[palette].rect;
    EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(button));
    click(window, button.center());
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], (Report{4, u"ID_PALETTE"_qs}));
    // The middle of the screen is not the panel's.
    g_reports.clear();
    click(window, QPoint(960, 540));
    EXPECT_TRUE(g_reports.empty());
    EXPECT_TRUE(window->mask().contains(button.center()));
    EXPECT_FALSE(window->mask().contains(QPoint(960, 540)));
    // Buttons never overlap.
    for (int i = 0; i < window->controls().size(); ++i)
        for (int j = i + 1; j < window->controls().size(); ++j)
            EXPECT_FALSE(window->controls()[i].rect.intersects(window->controls()[j].rect)) << i << " " << j;

    // The page's frame along the edges is the panel's; the tool in use is
    // marked; the page number stands at the top right.
    EXPECT_TRUE(window->mask().contains(QPoint(2, 540)));
    EXPECT_FALSE(window->mask().contains(QPoint(20, 20)));
    EXPECT_EQ(window->markedButton(), -1);
    host.CallFunction(FormatInvoke(u"onActiveTool"_qs, u"ID_ITEM_SELECT"_qs));
    EXPECT_EQ(window->markedButton(), window->ButtonOf(u"ID_ITEM_SELECT"_qs));
    host.CallFunction(FormatInvoke(u"onActiveTool"_qs, QString()));
    EXPECT_EQ(window->markedButton(), -1);
    EXPECT_TRUE(window->PageNumberRect().isEmpty());
    host.CallFunction(FormatInvoke(u"onPageNumber"_qs, u"2 / 5"_qs));
    EXPECT_EQ(window->pageNumber(), u"2 / 5"_qs);
    const QRect number = window->PageNumberRect();
    EXPECT_TRUE(QRect(1920 - 300, 0, 300, 100).contains(number));
    EXPECT_TRUE(window->mask().contains(number.center()));
    for (const KpPanelControl& c : window->controls()) EXPECT_FALSE(c.rect.intersects(number));

    // A narrower screen gets the small buttons.
    window->resize(1439, 900);
    EXPECT_EQ(window->buttonSide(), 48);
    EXPECT_EQ(window->controls()[palette].rect.size(), QSize(48, 48));
}

TEST_F(YoungPanelsTest, TheWindowPanelTakesItsPicturesFromTheNamedFolder) {
    QTemporaryDir dir;
    const QString movie = kptest::writeMovieFile(dir, u"Window.swf"_qs);
    ASSERT_TRUE(writeFile(CKpControlPanel::DataPath(movie),
                          "<WindowPanel><Bar edge=\"bottom\">"
                          "<Button command=\"onMenuItemClick\" argument=\"ID_PALETTE\" text=\"P\" picture=\"p.png\"/>"
                          "<Button command=\"onNoSuchThing\" argument=\"X\"/>"
                          "<Button command=\"onMenuItemClick\" argument=\"ID_UP\" picture=\"../p.png\"/>"
                          "</Bar><Bar edge=\"middle\"><Button command=\"onMenuItemClick\" argument=\"Y\"/></Bar>"
                          "</WindowPanel>"));
    QDir(dir.path()).mkpath(u"64_64"_qs);
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath(u"64_64/p.png"_qs)));
    ASSERT_TRUE(picture.save(dir.filePath(u"p.png"_qs)));
    CFlashControlHost host;
    auto* window = open<CKpWindowPanel>(host, movie, QRect(0, 0, 1600, 900));
    ASSERT_NE(window, nullptr);
    // The unknown command and the unknown edge are left out; a picture name
    // that leaves the folder is dropped.
    ASSERT_EQ(window->controls().size(), 2);
    EXPECT_TRUE(window->controls()[1].picture.isEmpty());
    host.CallFunction(FormatInvoke(u"onInteractive"_qs, dir.filePath(u"Flash/"_qs) + u'|' + dir.filePath(u"64_64/"_qs)));
    EXPECT_EQ(window->pictureFolder(), dir.filePath(u"64_64/"_qs));
    EXPECT_FALSE(window->controls()[0].image.isNull());
    EXPECT_TRUE(window->controls()[1].image.isNull());
    const QImage shown = window->grab().toImage();
    EXPECT_EQ(shown.pixelColor(window->controls()[0].rect.center()), QColor(Qt::blue));
    // Calls it does not have, or folders without the separator, change nothing.
    for (const QString& bad : {FormatInvoke(u"onInteractive"_qs, u"no separator"_qs), FormatInvoke(u"foo"_qs, u"a|b"_qs),
                               u"<invoke>"_qs, QString(1 << 20, u'x')})
        host.CallFunction(bad);
    EXPECT_EQ(window->pictureFolder(), dir.filePath(u"64_64/"_qs));
}

// A pick reports the pen and then puts the tube away (the frame closes it),
// so a child's next taps write on the page.
TEST_F(YoungPanelsTest, ThePenTubeDrawsItsPensAndReportsTheOneClicked) {
    CFlashControlHost host;
    auto* tube = open<CKpPenTubePanel>(host, shipped(u"Pentube.swf"_qs), QRect(650, 782, 620, 250));
    ASSERT_NE(tube, nullptr) << "the shipped Pentube.xml";
    const QString list = pen("ID_ITEM_STROKE_SMOOTH", "<RenderProperty DrawColor=\"255,0,0,255,\" Width=\"3\"/>") + u'|' +
                         pen("ID_ITEM_STROKE_BRUSH", "<RenderProperty DrawColor=\"255,0,160,0,\" Width=\"12\" EndCap=\"0\"/>") +
                         u'|' + pen("ID_ITEM_STROKE_FLUORESCENT", "<RenderProperty FillTexture=\"a|b.png\"/>") + u'|';
    host.CallFunction(FormatInvoke(u"setPenList"_qs, list));
    ASSERT_EQ(tube->pens().size(), 3);
    EXPECT_EQ(tube->pens()[0].colour, QColor(0, 0, 255));
    EXPECT_EQ(tube->pens()[1].width, 12);
    EXPECT_EQ(tube->pens()[1].endCap, Qt::FlatCap);
    EXPECT_EQ(tube->pens()[2].colour, QColor(255, 0, 0));  // the render property's default
    EXPECT_EQ(tube->pens()[2].kind, u"ID_ITEM_STROKE_FLUORESCENT"_qs);

    // Each pen is drawn in its colour at the middle of its slot.
    const QImage shown = tube->grab().toImage();
    shown.save(QDir::temp().filePath(u"kp-pentube-panel.png"_qs));
    EXPECT_EQ(shown.pixelColor(tube->penRect(0).center()), QColor(0, 0, 255));
    EXPECT_EQ(shown.pixelColor(tube->penRect(1).center()), QColor(0, 160, 0));

    click(tube, tube->penRect(1).center());
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[0], (Report{5, u"1"_qs}));
    EXPECT_EQ(g_reports[1].code, 7) << "onPentubeClose after the pick";
    EXPECT_EQ(tube->selected(), 1);
    g_reports.clear();
    for (const KpPanelControl& c : tube->controls()) click(tube, c.rect.center());
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[0].code, 6);
    EXPECT_EQ(g_reports[1].code, 7);
    EXPECT_TRUE(tube->mask().contains(tube->penRect(2).center()));
    EXPECT_FALSE(tube->mask().contains(QPoint(2, 245)));
}

TEST_F(YoungPanelsTest, ThePenTubeUpdatesThePenItIsToldAndIgnoresBadTexts) {
    CFlashControlHost host;
    auto* tube = open<CKpPenTubePanel>(host, shipped(u"Pentube.swf"_qs), QRect(0, 0, 620, 250));
    ASSERT_NE(tube, nullptr);
    const QString red = pen("ID_ITEM_STROKE_SMOOTH", "<RenderProperty/>");
    host.CallFunction(FormatInvoke(u"setPenList"_qs, red + u'|' + red + u'|' + red + u'|'));
    ASSERT_EQ(tube->pens().size(), 3);
    click(tube, tube->penRect(2).center());
    const QString green = pen("ID_ITEM_STROKE_BRUSH", "<RenderProperty DrawColor=\"255,0,255,0,\"/>");
    // Without an index the selected pen takes the text; with one, that pen.
    host.CallFunction(FormatInvoke(u"onUpdatePen"_qs, u';' + green));
    EXPECT_EQ(tube->pens()[2].colour, QColor(0, 255, 0));
    EXPECT_EQ(tube->pens()[2].kind, u"ID_ITEM_STROKE_BRUSH"_qs);
    host.CallFunction(FormatInvoke(u"onUpdatePen"_qs, u"0;"_qs + green));
    EXPECT_EQ(tube->pens()[0].colour, QColor(0, 255, 0));
    EXPECT_EQ(tube->pens()[1].colour, QColor(255, 0, 0));
    const QString blue = pen("K", "<RenderProperty DrawColor=\"255,0,0,255,\"/>");
    for (const QString& bad : {u"abc;"_qs + blue, u"-3;"_qs + blue, u"7;"_qs + blue, u"1;K;<Other/>"_qs, u"1;"_qs,
                               u"1;K;<RenderProperty DrawColor=\"zz\"/>"_qs, u"1;K;<RenderProperty Width=\"-1\"/>"_qs,
                               u"1;K;<RenderProperty></string>]]></RenderProperty>"_qs, u"no semicolon"_qs})
        host.CallFunction(FormatInvoke(u"onUpdatePen"_qs, bad));
    EXPECT_EQ(tube->pens()[1].colour, QColor(255, 0, 0));
    // Broken pens in a list are left out, the rest shown.
    host.CallFunction(FormatInvoke(u"setPenList"_qs, u"|x|;<RenderProperty/>|"_qs + blue + u"|K;<RenderProperty"_qs));
    ASSERT_EQ(tube->pens().size(), 1);
    EXPECT_EQ(tube->pens()[0].colour, QColor(0, 0, 255));
    // A megabyte of pens shows the first kMaxPens.
    QString many;
    while (many.size() < (1 << 20)) many += blue + u'|';
    host.CallFunction(FormatInvoke(u"setPenList"_qs, many));
    EXPECT_EQ(tube->pens().size(), CKpPenTubePanel::kMaxPens);
    (void)tube->grab();
}

TEST_F(YoungPanelsTest, TheMaterialPanelRaisesEffectsAndItsButtons) {
    CFlashControlHost host;
    auto* material = open<CKpMaterialPanel>(host, shipped(u"material.swf"_qs), QRect(64, 100, 100, 240));
    ASSERT_NE(material, nullptr) << "the shipped material.xml";
    std::vector<Report> expected;
    for (const KpPanelControl& c : material->controls()) {
        EXPECT_TRUE(QRect(0, 0, 100, 240).contains(c.rect)) << c.text.toStdString();
        click(material, c.rect.center());
    }
    ASSERT_EQ(g_reports.size(), std::size_t(material->controls().size()));
    EXPECT_EQ(g_reports.front(), (Report{1, u"Rotate"_qs}));
    const auto last = g_reports.end() - 3;
    EXPECT_EQ(last[0], (Report{3, std::nullopt}));
    EXPECT_EQ(last[1], (Report{2, std::nullopt}));
    EXPECT_EQ(last[2], (Report{12, u""_qs}));
    material->grab().save(QDir::temp().filePath(u"kp-material-panel.png"_qs));
}

// A button's text is drawn in a font in which it fits the button's face,
// wrapped at words: "Resources" and "Changes" lost their first or last
// letters on the Window panel's 48-pixel buttons.
TEST_F(YoungPanelsTest, AButtonsTextFitsItsFace) {
    const QRect face(0, 0, 44, 44);
    QFont large = QApplication::font();
    large.setPointSizeF(12);
    for (const char* text : {"File", "New Page", "Resources", "Changes", "Colours"}) {
        SCOPED_TRACE(text);
        const QFont fitted = kp::flash::CKpControlPanel::FittedFont(large, face, QString::fromUtf8(text));
        EXPECT_LE(fitted.pointSizeF(), 12.0);
        const QRect needed = QFontMetrics(fitted).boundingRect(face, Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(text));
        EXPECT_LE(needed.width(), face.width());
        EXPECT_LE(needed.height(), face.height());
    }
    // A text that fits already keeps its font; one that never fits ends at the smallest.
    EXPECT_EQ(kp::flash::CKpControlPanel::FittedFont(large, QRect(0, 0, 400, 100), u"File"_qs).pointSizeF(), 12.0);
    EXPECT_EQ(kp::flash::CKpControlPanel::FittedFont(large, face, QString(200, u'W')).pointSizeF(), 6.0);
}
