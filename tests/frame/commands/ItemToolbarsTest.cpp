// The item toolbars: where a bar goes, how its controls are set from the
// item, what its buttons and sliders call on the item, the item context
// menu's entries and choice, and the text box's font, size and colours.
// The items are real items of the item template with fake media, picture,
// text and table interfaces.
#include "frame/commands/ItemCommands.h"
#include "frame/commands/ItemToolbars.h"
#include "tests/frame/commands/CommandDocument.h"
#include "tests/support/KpMediaStubs.h"
#include "tests/support/KpPictureStub.h"
#include "tests/support/KpTextBoxStubs.h"
#include "tests/support/TempRoot.h"

#include <QFile>
#include <QImage>

#include <cmath>
#include <functional>
#include <vector>
#include <cstring>
#include <gtest/gtest.h>

using namespace kp::frame;
using namespace kptest;

namespace {

// An item of the template with a type name and its own interface I.
template <class T, class I>
class TypedItem : public CKpComItemControl<T, I, IKpRenderPropertyImpl<T, false>> {
public:
    // Sets the type name first and the log last. Calls that the template makes on the item while
    // it is being initialised are therefore not recorded, because add() drops them as long as
    // there is no log.
    static kp::ComPtr<T> make(const QString& type, float x, float y, float w, float h, CallLog* log) {
        kp::ComPtr<T> item = T::create();
        item->m_typeName = type;
        item->Initialization(x, y, w, h);
        item->log = log;
        return item;
    }
    // A plain upcast that adds no reference. Whoever stores the pointer needs a ComPtr of its own
    // or something else that keeps the item alive.
    IKpPrimitiveItem* primitive() { return static_cast<IKpPrimitiveItem*>(this); }
    // Maps the item's points through its matrix and takes the upright box around the result, so
    // moving or scaling by the matrix shows in the rectangle. An item without points answers with
    // an empty rectangle and still succeeds.
    HRESULT GetBoundRect(QRectF* r) override {
        *r = this->m_boundPoints.isEmpty() ? QRectF()
                                           : this->m_matrix.map(QPolygonF(QList<QPointF>(this->m_boundPoints))).boundingRect();
        return S_OK;
    }
    // Saving and loading go to the template's own attribute code. The interface-specific content
    // of these fakes is not written.
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override {
        return this->SaveItemAttributes(d, e, o);
    }
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override {
        return this->LoadItemAttributes(d, e, o);
    }
    HRESULT ItemUpdateContent(IKpPrimitiveItem*) override { return S_OK; }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    // The calls that would create an object set the out pointer to null before they fail, so a
    // caller that ignores the result does not go on with an undefined pointer.
    HRESULT Clone(float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT HitTest(float, float, VARIANT_BOOL* r) override { *r = VARIANT_FALSE; return S_OK; }
    HRESULT UnGroup(IKpPrimitiveItemRange** r) override { *r = nullptr; return E_NOTIMPL; }
    HRESULT GetEditModuleInfo(ULONG* m, ULONG* b, KpVariant*) override { *m = 0; *b = 0; return S_OK; }
    // Refresh and the state change are recorded and do nothing else. For a test they are the
    // visible sign that a handler finished its work on the item.
    HRESULT Refresh() override { add("Refresh"); return S_OK; }
    HRESULT put_StateType(StateType s) override { add(QStringLiteral("put_StateType(%1)").arg(int(s))); return S_OK; }
    CallLog* log = nullptr;
    // Prefixes the call with "item.", which is what itemCalls() filters by. An item without a log
    // stays silent.
    void add(const QString& c) { if (log) log->add(QStringLiteral("item.") + c); }
};

// Audio and video: a clip with a position, a length, a volume and markers.
class MediaItem : public KpVideoStubs<TypedItem<MediaItem, IKpItemVideo>> {
public:
    // A marker of -1 means that none is set, and the two clean calls go back to that value. A
    // marker at 0 is a set marker, so code must not test for zero.
    double position = 0, length = 0, start = -1, end = -1;
    std::optional<LONG> volume;       // unset: the call leaves it
    // Lets the mute query fail while the other calls still succeed, for a clip whose mute state
    // cannot be read.
    HRESULT muteResult = S_OK;
    VARIANT_BOOL muted = VARIANT_FALSE;
    // The results that the marker setters and the snapshot return. A test changes them to have the
    // item refuse.
    HRESULT markerResult = S_OK, photoResult = S_OK;
    HRESULT Play() override { add("Play"); return S_OK; }
    HRESULT Pause(VARIANT_BOOL grab) override { add(QStringLiteral("Pause(%1)").arg(grab)); return S_OK; }
    HRESULT Stop() override { add("Stop"); return S_OK; }
    HRESULT DecreaseSpeed() override { add("DecreaseSpeed"); return S_OK; }
    HRESULT IncreaseSpeed() override { add("IncreaseSpeed"); return S_OK; }
    HRESULT GetPosition(double* s) override { *s = position; return S_OK; }
    HRESULT SetPosition(double s) override { add(QStringLiteral("SetPosition(%1)").arg(num(s))); position = s; return S_OK; }
    // Writes the length even when it fails. A length of 0 fails, and so does NaN, because a
    // comparison of NaN with 0 is false.
    HRESULT GetLength(double* s) override { *s = length; return length > 0 ? S_OK : E_FAIL; }
    // With no volume set the call succeeds and leaves the caller's variable as it was, so the
    // caller's own starting value decides what the slider shows.
    HRESULT GetVolume(LONG* v) override { if (volume) *v = *volume; return S_OK; }
    HRESULT SetVolume(LONG v) override { add(QStringLiteral("SetVolume(%1)").arg(v)); volume = v; return S_OK; }
    // On failure the out value stays untouched, so the caller has to look at the result before it
    // uses the state.
    HRESULT GetMute(VARIANT_BOOL* m) override { if (SUCCEEDED(muteResult)) *m = muted; return muteResult; }
    HRESULT SetMute(VARIANT_BOOL m) override { add(QStringLiteral("SetMute(%1)").arg(m)); muted = m; return S_OK; }
    HRESULT GetStartMarker(double* s) override { *s = start; return S_OK; }
    HRESULT GetEndMarker(double* s) override { *s = end; return S_OK; }
    // The attempt is logged even when it is refused, but the value is stored just for S_OK.
    // S_FALSE therefore leaves the old marker in place.
    HRESULT SetStartMarker(double s) override {
        add(QStringLiteral("SetStartMarker(%1)").arg(num(s)));
        if (markerResult == S_OK) start = s;
        return markerResult;
    }
    HRESULT SetEndMarker(double s) override {
        add(QStringLiteral("SetEndMarker(%1)").arg(num(s)));
        if (markerResult == S_OK) end = s;
        return markerResult;
    }
    HRESULT CleanStartMarker() override { add("CleanStartMarker"); start = -1; return S_OK; }
    HRESULT CleanEndMarker() override { add("CleanEndMarker"); end = -1; return S_OK; }
    HRESULT S4to3() override { add("S4to3"); return S_OK; }
    HRESULT S16to9() override { add("S16to9"); return S_OK; }
    HRESULT Soriginal() override { add("Soriginal"); return S_OK; }
    // Writes no file. The log says whether the path ends in .bmp and leaves out the path itself.
    // The out values are set even when photoResult is a failure, so a handler must check the
    // result and not the numbers.
    HRESULT TakePhoto(const QString& path, LONG* x, LONG* y, LONG* w, LONG* h) override {
        add(QStringLiteral("TakePhoto(%1)").arg(path.endsWith(QLatin1String(".bmp")) ? "bmp" : "other"));
        *x = 11, *y = 22, *w = 160, *h = 90;
        return photoResult;
    }
};

class PictureItem : public KpPictureStub<TypedItem<PictureItem, IKpItemPic>> {
public:
    // More than one frame makes the picture an animated one, and the bar then treats transparency
    // differently.
    LONG frames = 1;
    int32_t transparency = 180;
    QImage image;
    QString file = QStringLiteral("/pictures/a.png");
    HRESULT OpenFileName(const QString&) override { return E_NOTIMPL; }
    HRESULT PutGdiplusImage(QImage*) override { return E_NOTIMPL; }
    HRESULT GetFrameCount(LONG* n) override { *n = frames; return S_OK; }
    HRESULT get_DrawTransparency(int32_t* t) override { *t = transparency; return S_OK; }
    HRESULT GetFileName(QString* f) override { *f = file; return S_OK; }
    // Hands out a pointer to the item's own member, so the caller must not delete it and it lasts
    // no longer than the item. Without a picture the call succeeds with a null pointer, so the
    // result alone does not show that there is one.
    HRESULT GetGdiplusImage(QImage** i) override { *i = image.isNull() ? nullptr : &image; return S_OK; }
    HRESULT StartMouseTransColor(int32_t s) override { add(QStringLiteral("StartMouseTransColor(%1)").arg(s)); return S_OK; }
};

class TextItem : public KpTextBoxStubs<TypedItem<TextItem, IKpItemTextBox>> {
public:
    // The setters store what they get, so a later query sees the change. That is what lets a
    // button pressed twice toggle and a format query return the chosen font.
    VARIANT_BOOL bold = VARIANT_FALSE;
    QString font = QStringLiteral("Sans");
    LONG size = 12;
    uint32_t front = 0x112233, back = 0xFFFFFF;
    HRESULT GetBold(VARIANT_BOOL* b) override { *b = bold; return S_OK; }
    HRESULT PutBold(VARIANT_BOOL b) override { add(QStringLiteral("PutBold(%1)").arg(b)); bold = b; return S_OK; }
    // The three alignments are logged but not stored. A test sees the chosen one in the log and in
    // the checked button.
    HRESULT PutLeft(VARIANT_BOOL v) override { add(QStringLiteral("PutLeft(%1)").arg(v)); return S_OK; }
    HRESULT PutCenter(VARIANT_BOOL v) override { add(QStringLiteral("PutCenter(%1)").arg(v)); return S_OK; }
    HRESULT PutRight(VARIANT_BOOL v) override { add(QStringLiteral("PutRight(%1)").arg(v)); return S_OK; }
    HRESULT GetFont(QString* f) override { *f = font; return S_OK; }
    HRESULT PutFont(const QString& f) override { add("PutFont(" + f + ")"); font = f; return S_OK; }
    HRESULT GetSize(LONG* s) override { *s = size; return S_OK; }
    HRESULT PutSize(LONG s) override { add(QStringLiteral("PutSize(%1)").arg(s)); size = s; return S_OK; }
    // Gives out the address of the item's own colour, while the background colour below is copied
    // into the caller's variable.
    HRESULT GetFrontColor(uint32_t** c) override { *c = &front; return S_OK; }
    // Colours are logged as six hexadecimal digits padded with zeros, so 0x0000FF appears as
    // 0000ff.
    HRESULT PutFrontColor(const uint32_t* c) override { add(QStringLiteral("PutFrontColor(%1)").arg(*c, 6, 16, QLatin1Char('0'))); front = *c; return S_OK; }
    HRESULT get_BackColor(uint32_t* c) override { *c = back; return S_OK; }
    HRESULT put_BackColor(uint32_t c) override { add(QStringLiteral("put_BackColor(%1)").arg(c, 6, 16, QLatin1Char('0'))); back = c; return S_OK; }
    HRESULT SetPresentation(IKpPresentation*) override { return S_OK; }
    HRESULT PutString(const QString&) override { return S_OK; }
};

class FlashItem : public KpFlashStubs<TypedItem<FlashItem, IKpItemFlash>> {
public:
    HRESULT Play() override { add("Play"); return S_OK; }
    HRESULT Stop() override { add("Stop"); return S_OK; }
    HRESULT Back() override { add("Back"); return S_OK; }
    HRESULT Forward() override { add("Forward"); return S_OK; }
};

// Overrides just the operations that have a bar button. Each one logs a name of its own, so a
// button wired to the wrong operation shows up.
class TableItem : public KpTableStubs<TypedItem<TableItem, IGridlowTable>> {
public:
    HRESULT AddRow() override { add("AddRow"); return S_OK; }
    HRESULT AddColumn() override { add("AddColumn"); return S_OK; }
    HRESULT DeleteRow() override { add("DeleteRow"); return S_OK; }
    HRESULT DeleteColumn() override { add("DeleteColumn"); return S_OK; }
    HRESULT MergeCells() override { add("MergeCells"); return S_OK; }
    HRESULT SplitCell() override { add("SplitCell"); return S_OK; }
};

// The frame's bars as the handlers see them: shown bars, places, sliders.
struct BarFrame : LogFrame {
    QPoint origin{10, 20};
    // Serves in both directions: handlers write slider positions here, and a test can put a
    // position in beforehand to stand for a slider the user has moved.
    QHash<int32_t, int32_t> sliders;
    QHash<int32_t, std::pair<int32_t, int32_t>> selections;
    QHash<int32_t, bool> enabled;
    QHash<int32_t, QPoint> places;
    // The number of controls on each opened bar, without separators. Removing a control lowers it.
    QHash<int32_t, int> controls;
    QSet<int32_t> missing; // bars that cannot be made
    // The answer of the play range dialog. Left unset, the dialog counts as cancelled.
    std::optional<std::pair<QString, QString>> range;
    QPair<QString, QString> rangeShown;
    QList<int32_t> menuShown;
    int32_t menuChoice = 0;
    bool openDuringMenu = false;
    // A raw pointer without a reference. The item must be kept alive elsewhere, which the slide
    // does for items made by place().
    IKpPrimitiveItem* edited = nullptr;
    QHash<QString, QString> options;
    QSize screen{1920, 1080};
    // Unset means that no root window can be found, and the paste bar then cannot be placed in
    // dual board mode.
    std::optional<QRect> root;

    std::optional<QPoint> canvasScreenOrigin(IKpPresentation*) override { return origin; }
    std::optional<QRect> rootWindowScreenRect(IKpPresentation*) override { return root; }
    // A bar listed as missing is refused before anything is logged. Otherwise the control count is
    // filled in on the first opening and kept on later ones, so controls that were removed stay
    // removed when the bar is shown again.
    bool openItemToolBar(int32_t id) override {
        if (missing.contains(id)) return false;
        add(QStringLiteral("open(%1)").arg(id));
        if (!controls.contains(id) && itemToolBarResource(id)) // separators are no controls
            controls[id] = int(itemToolBarResource(id)->commands.size() - itemToolBarResource(id)->commands.count(0));
        return true;
    }
    void placeToolBar(int32_t id, QPoint at) override { places[id] = at; }
    void raiseToolBar(int32_t id) override { add(QStringLiteral("raise(%1)").arg(id)); }
    void enableToolBar(int32_t id, bool e) override { enabled[id] = e; }
    int toolBarControlCount(int32_t id) const override { return controls.value(id); }
    void removeToolBarControl(int32_t id, int index) override {
        add(QStringLiteral("removeControl(%1,%2)").arg(id).arg(index));
        --controls[id];
    }
    void setBarSlider(int32_t id, int32_t p) override { sliders[id] = p; }
    // Tells a slider that was never set from one that stands at 0. A plain value() on the hash
    // would give 0 for both.
    std::optional<int32_t> barSlider(int32_t id) const override {
        return sliders.contains(id) ? std::optional<int32_t>(sliders.value(id)) : std::nullopt;
    }
    void setBarSliderSelection(int32_t id, int32_t a, int32_t b) override { selections[id] = {a, b}; }
    std::optional<std::pair<int32_t, int32_t>> barSliderSelection(int32_t id) const override {
        return selections.contains(id) ? std::optional(selections.value(id)) : std::nullopt;
    }
    // Records the two proposed texts, then runs duringDialog, then answers. That order lets a test
    // change the slide after the handler has opened the dialog and before it gets the answer.
    std::optional<std::pair<QString, QString>> playRangeDialog(const QString& a, const QString& b) override {
        rangeShown = {a, b};
        if (duringDialog) duringDialog();
        return range;
    }
    // Runs the same hook as the range dialog and leaves the logging and the answer to the base
    // frame.
    std::optional<uint32_t> colorDialog(uint32_t initial) override {
        if (duringDialog) duringDialog();
        return LogFrame::colorDialog(initial);
    }
    std::function<void()> duringDialog; // what happens while a dialog is open
    // Copies the open flag while the menu is being tracked, because the flag is meant to be down
    // again once the menu call has returned.
    int32_t trackItemMenu(const QList<int32_t>& entries) override {
        menuShown = entries;
        openDuringMenu = itemMenuOpen;
        return menuChoice;
    }
    IKpPrimitiveItem* editedTextBox() override { return edited; }
    // An option set by the test wins. The base frame's answer is taken for names that the test did
    // not set.
    QString queryOption(const QString& name) override { return options.value(name, LogFrame::queryOption(name)); }
    QSize screenSize() const override { return screen; }
    // Sends the frame's callback to the real handler, so command 36837 reaches the toolbar code
    // here. The plain log frame of the command tests records the call instead.
    void showItemToolbar(IKpPrimitiveItem* item) override { ShowItemToolbar(*this, item); }
};

// Puts a second frame beside the inherited one, on the same document and the same log. Calls of
// the frame, the items and the slide therefore end up in one ordered list.
struct BarFixture : CommandFixture {
    BarFrame bars;
    BarFixture() {
        bars.log = &log;
        bars.current = doc.get();
        // The folder under which a video snapshot is expected to be named.
        bars.temp = QStringLiteral("/tmp/kp-temp/");
    }
    LogItems& slideItems() { return *doc->slides->slides[0]->items; }
    template <class T>
    kp::ComPtr<T> place(const char* type, float x = 100, float y = 200, float w = 80, float h = 50) {
        // Makes the item and puts a reference to it on the slide's list. The handlers let go of an
        // item that is no longer on its slide, so an item made without this step could not be
        // driven from a bar.
        auto item = T::make(QLatin1String(type), x, y, w, h, &log);
        slideItems().shown.push_back(kp::ComPtr<IKpPrimitiveItem>(item->primitive()));
        return item;
    }
    // The item becomes the bars' item, as showing its bar makes it.
    template <class T>
    kp::ComPtr<T> barItem(const char* type) {
        // Sets the item directly and opens no bar, so slider places, control states and the log
        // are not filled by a showing that the test did not ask for.
        auto item = place<T>(type);
        bars.setToolbarItem(item->primitive());
        return item;
    }
    // Leaves out the calls of the frame, the document and the selection, for tests that just ask
    // what reached the item.
    QStringList itemCalls() { return callsOf(log, QStringLiteral("item.")); }
};

TEST_F(BarFixture, TheBarStandsTwentyFivePixelsUnderTheItem) {
    // The place is the canvas origin plus the item's left edge, and the origin plus its bottom
    // edge plus 25. The first row gives 10 + 100 = 110 and 20 + 200 + 50 + 25 = 295. In the third
    // row 10 - 30.5 = -20.5 becomes -20 and 20 - 10 + 5.7 + 25 = 40.7 becomes 40.
    const struct { QPoint origin; QRectF box; QPoint at; } cases[] = {
        {{10, 20}, {100, 200, 80, 50}, {110, 295}},
        {{0, 0}, {0.9, 0.9, 0, 0}, {0, 25}},          // a zero-size box: just under its point
        {{10, 20}, {-30.5, -10, 5, 5.7}, {-20, 40}}, // truncated, not rounded
        {{0, 0}, {std::nan(""), 0, 0, 0}, {0, 25}},  // a broken box does not throw the bar away
    };
    for (const auto& c : cases) EXPECT_EQ(ItemToolbarPosition(c.origin, c.box), c.at) << c.box.x();
    // The same numbers as the first row, now through the whole showing: the item's box, the
    // frame's origin, the placing and the item being taken over by the bar.
    auto picture = place<PictureItem>("KpImagePic", 100, 200, 80, 50);
    ShowItemToolbar(bars, picture->primitive());
    EXPECT_EQ(bars.places.value(kPictureToolBar), QPoint(110, 295));
    EXPECT_EQ(bars.toolbarItem(), picture->primitive());
}

TEST_F(BarFixture, AudioControlsFollowTheClip) {
    // The position slider shows percent of the length, 30 of 120 being 25, held between 0 and 100.
    // The volume is divided by 10 without rounding, so 9 gives 0; 500 is held at 10 and -3 at 0,
    // and an unset volume shows 10. Icon 37713 stands both for a muted clip and for a mute state
    // that cannot be read, and in the second case the button is disabled as well.
    const struct {
        double position, length;
        std::optional<LONG> volume;
        HRESULT mute;
        VARIANT_BOOL muted;
        double start, end;
        bool barEnabled;
        int positionSlider, volumeSlider, muteIcon;
        bool muteEnabled, startChecked, endChecked;
    } cases[] = {
        {30, 120, 70, S_OK, VARIANT_FALSE, -1, -1, true, 25, 7, 42604, true, false, false},
        {30, 120, std::nullopt, S_OK, VARIANT_TRUE, 0, 40, true, 25, 10, 37713, true, true, true}, // a marker at 0 counts
        {30, 120, 9, E_FAIL, VARIANT_FALSE, -0.5, 0, true, 25, 0, 37713, false, false, false},
        {0, 0, 50, S_OK, VARIANT_FALSE, -1, -1, false, 0, 5, 42604, true, false, false},  // no length: disabled, no division
        {-5, 10, 500, S_OK, VARIANT_FALSE, -1e300, 1e300, true, 0, 10, 42604, true, false, true},
        {1e12, 10, -3, S_OK, VARIANT_FALSE, -1, -1, true, 100, 0, 42604, true, false, false},
    };
    for (const auto& c : cases) {
        auto audio = place<MediaItem>("KpMediaAudio");
        audio->position = c.position, audio->length = c.length, audio->volume = c.volume;
        audio->muteResult = c.mute, audio->muted = c.muted, audio->start = c.start, audio->end = c.end;
        // The frame lives through all rows, so the places and slider positions of the row before
        // have to go first.
        bars.sliders.clear();
        bars.places.clear();
        // The clip is on the slide but not selected. The command looks at the selection and must
        // therefore show nothing.
        OnItemCommand(bars, 36837); // nothing selected: the command needs the selection
        EXPECT_TRUE(bars.places.isEmpty());
        ShowItemToolbar(bars, audio->primitive());
        const CUIManager& ui = bars.uiManager();
        EXPECT_EQ(bars.enabled.value(kAudioToolBar), c.barEnabled) << c.position;
        EXPECT_EQ(bars.sliders.value(42575), c.positionSlider) << c.position;
        EXPECT_EQ(bars.sliders.value(42576), c.volumeSlider) << c.position;
        EXPECT_EQ(ui.GetIconID(42577), c.muteIcon) << c.position;
        EXPECT_EQ(ui.GetEnable(42577), c.muteEnabled) << c.position;
        EXPECT_EQ(ui.GetCheck(42578), c.startChecked) << c.position;
        EXPECT_EQ(ui.GetCheck(42579), c.endChecked) << c.position;
        // The icons of the two marker buttons are the same in every row. Just their checked state
        // follows the markers.
        EXPECT_EQ(ui.GetIconID(42578), 42605);
        EXPECT_EQ(ui.GetIconID(42579), 42602);
    }
}

TEST_F(BarFixture, VideoVolumeMapsOntoTenStepsAndAClipWithoutLengthIsDisabled) {
    // The range from -6000 to 0 maps onto ten steps of 600, so -3000 gives (-3000 + 6000) / 600 =
    // 5. Values outside are held at the ends: -20000 gives 0 and 900 gives 10. An expected -1
    // means that the volume slider must not be set at all.
    const struct { double length; std::optional<LONG> volume; bool enabled; int volumeSlider; } cases[] = {
        {60, -3000, true, 5}, {60, -6000, true, 0}, {60, 0, true, 10}, {60, std::nullopt, true, 10},
        {60, -20000, true, 0}, {60, 900, true, 10}, {0, -3000, false, -1}, {std::nan(""), 0, false, -1},
    };
    for (const auto& c : cases) {
        auto video = place<MediaItem>("KpMediaVideo");
        video->length = c.length, video->volume = c.volume, video->position = 15;
        bars.sliders.clear();
        ShowItemToolbar(bars, video->primitive());
        EXPECT_EQ(bars.enabled.value(kVideoToolBar), c.enabled) << c.length;
        // The default of -1 tells a slider that was never set from one set to 0.
        EXPECT_EQ(bars.sliders.value(42597, -1), c.volumeSlider) << (c.volume ? *c.volume : 1);
        // Position 15 of 60 is 25 percent. The check is left out for clips without a usable
        // length, where the bar is disabled.
        if (c.enabled) EXPECT_EQ(bars.sliders.value(42596), 25);
    }
    // The newer video item has no comments button: control 11 goes once.
    bars.options[QStringLiteral("BO_Stowery_UseNewVideoItem")] = QStringLiteral("1");
    log.calls.clear();
    // The bar is shown twice for the same clip. The first showing takes its controls from 13 to
    // 12, and the second must notice that and not remove another one.
    auto video = place<MediaItem>("KpMediaVideo");
    ShowItemToolbar(bars, video->primitive());
    ShowItemToolbar(bars, video->primitive());
    EXPECT_EQ(callsOf(log, QStringLiteral("frame.removeControl")), QStringList{"frame.removeControl(13125,11)"});
}

TEST_F(BarFixture, PictureTextCameraAndMissingBars) {
    auto still = place<PictureItem>("KpImagePic");
    // A still picture shows its own transparency on the slider, which the user can then move.
    ShowItemToolbar(bars, still->primitive());
    EXPECT_EQ(bars.sliders.value(37202), 180);
    EXPECT_TRUE(bars.uiManager().GetEnable(37202));
    auto animated = place<PictureItem>("KpImagePic");
    // More than one frame counts as animated. The slider then goes to 255 and is disabled,
    // although this item still reports a transparency of 180.
    animated->frames = 12;
    ShowItemToolbar(bars, animated->primitive());
    EXPECT_EQ(bars.sliders.value(37202), 255);
    EXPECT_FALSE(bars.uiManager().GetEnable(37202));
    // A text box shows its bar only while the pens have the text tool.
    auto text = place<TextItem>("KpTextBoard");
    log.calls.clear();
    // Module 1 is not the text tool, so the box is left without a bar. With 9 the same call opens
    // it.
    doc->modules->module = 1;
    ShowItemToolbar(bars, text->primitive());
    EXPECT_TRUE(callsOf(log, QStringLiteral("frame.open")).isEmpty());
    doc->modules->module = 9;
    ShowItemToolbar(bars, text->primitive());
    EXPECT_EQ(callsOf(log, QStringLiteral("frame.open")), QStringList{"frame.open(13006)"});
    // Text recognition switched off takes the camera bar's last two controls.
    bars.options[QStringLiteral("BO_Shellward_Visualizer_OCR")] = QStringLiteral("0");
    auto camera = place<PictureItem>("KpVisualizer");
    // The log is filtered by "frame." below, so it is emptied first to drop the bars opened
    // earlier in this test.
    log.calls.clear();
    ShowItemToolbar(bars, camera->primitive());
    EXPECT_EQ(callsOf(log, QStringLiteral("frame.")),
              (QStringList{"frame.open(13135)", "frame.removeControl(13135,5)", "frame.removeControl(13135,4)"}));
    // A bar that cannot be made shows nothing and takes no item.
    bars.setToolbarItem(nullptr);
    bars.missing.insert(kFlashToolBar);
    auto flash = place<FlashItem>("KpMediaFlash");
    ShowItemToolbar(bars, flash->primitive());
    EXPECT_EQ(bars.toolbarItem(), nullptr);
    EXPECT_FALSE(bars.places.contains(kFlashToolBar));
}

// The hook runs on each change of the selection. Audio, unlike video, does not get its bar from
// being selected but from the show toolbar command.
TEST_F(BarFixture, TheSelectionHookShowsVideoTextAndCameraBarsOnly) {
    auto& selection = *doc->modules->selection;
    auto audio = place<MediaItem>("KpMediaAudio");
    audio->length = 10;
    selection.items = {kp::ComPtr<IKpPrimitiveItem>(audio->primitive())};
    OnSelectionChanged(bars, &selection);
    EXPECT_TRUE(bars.places.isEmpty()); // audio waits for the command
    auto video = place<MediaItem>("KpMediaVideo");
    // A clip without a length gets a disabled bar, so both clips are given one.
    video->length = 10;
    selection.items = {kp::ComPtr<IKpPrimitiveItem>(video->primitive())};
    OnSelectionChanged(bars, &selection);
    EXPECT_TRUE(bars.places.contains(kVideoToolBar));
    // Nothing of the selection may stay stored in the frame once the hook has returned, while the
    // item itself remains with the bar.
    EXPECT_EQ(bars.storedSelection, nullptr);
    EXPECT_EQ(bars.toolbarItem(), video->primitive());
    // Two items: nothing; an empty selection lets the item go.
    selection.items.push_back(kp::ComPtr<IKpPrimitiveItem>(audio->primitive()));
    // Emptied so that the check sees a placement by the next call and not the one made for the
    // video alone.
    bars.places.clear();
    OnSelectionChanged(bars, &selection);
    EXPECT_TRUE(bars.places.isEmpty());
    selection.items.clear();
    OnSelectionChanged(bars, &selection);
    EXPECT_EQ(bars.toolbarItem(), nullptr);
    // A null selection is a valid argument. The call just has to return.
    OnSelectionChanged(bars, nullptr);
}

TEST_F(BarFixture, ThePasteBarInAndOutOfDualBoardMode) {
    // On a single board the place comes from the screen: 1920 - 200 = 1720 and 1080 - 150 = 930.
    // Once the bar is placed, the request to place it is cleared.
    ShowPasteToolbar(bars);
    EXPECT_EQ(bars.places.value(kPasteToolBar), QPoint(1720, 930));
    EXPECT_TRUE(bars.enabled.value(kPasteToolBar));
    EXPECT_FALSE(bars.pasteBarToPlace);
    // Dual board: at (width - 200, height - 150) of the target's root window, on top.
    bars.pasteBarToPlace = true;
    bars.dual = true;
    bars.aid = aidDoc.get();
    bars.targetDoc = aidDoc.get();
    // The window's own corner counts too: 2000 + 1280 - 200 = 3080 and 100 + 800 - 150 = 750.
    bars.root = QRect(2000, 100, 1280, 800);
    log.calls.clear();
    ShowPasteToolbar(bars);
    EXPECT_EQ(bars.places.value(kPasteToolBar), QPoint(3080, 750));
    EXPECT_EQ(callsOf(log, QStringLiteral("frame.raise")), QStringList{"frame.raise(13024)"});
    EXPECT_FALSE(bars.pasteBarToPlace);
    // Without a root window it is shown where it was and still has to be placed.
    bars.pasteBarToPlace = true;
    bars.root.reset();
    bars.places.clear();
    ShowPasteToolbar(bars);
    EXPECT_TRUE(bars.places.isEmpty());
    EXPECT_TRUE(bars.pasteBarToPlace);
}

TEST_F(BarFixture, ButtonsCallTheirItem) {
    // Covers both media bars. An empty list is a button that belongs to the other bar or to none,
    // and it must not reach the item. Pause takes 0 for audio and -1 for video. Button 42603 sets
    // the item's state to 0 and refreshes it before the document switches its module.
    const struct { const char* type; int32_t id; QStringList calls; } cases[] = {
        {"KpMediaAudio", 42572, {"item.Play"}}, {"KpMediaAudio", 42573, {"item.Pause(0)"}},
        {"KpMediaAudio", 42574, {"item.Stop"}}, {"KpMediaAudio", 42593, {}}, // a video button on audio
        {"KpMediaVideo", 42593, {"item.Play"}}, {"KpMediaVideo", 42594, {"item.Pause(-1)"}},
        {"KpMediaVideo", 42595, {"item.Stop"}}, {"KpMediaVideo", 42599, {"item.DecreaseSpeed"}},
        {"KpMediaVideo", 42600, {"item.IncreaseSpeed"}}, {"KpMediaVideo", 42606, {"item.Soriginal"}},
        {"KpMediaVideo", 42607, {"item.S4to3"}},  // captioned "4:3"
        {"KpMediaVideo", 42608, {"item.S16to9"}}, // captioned "16:9"
        {"KpMediaVideo", 42603, {"item.put_StateType(0)", "item.Refresh", "doc.modules.Switch2PreCommand(-1,0)"}},
        {"KpMediaVideo", 42572, {}}, {"KpMediaVideo", 42611, {}},
    };
    for (const auto& c : cases) {
        auto media = barItem<MediaItem>(c.type);
        media->length = 100;
        log.calls.clear();
        // Picks the handler by the item's type, as each of the two bars would.
        if (QLatin1String(c.type) == QLatin1String("KpMediaAudio")) OnAudioToolbarCommand(bars, c.id);
        else OnVideoToolbarCommand(bars, c.id);
        // The video play button on an audio item is tried through both handlers, because the video
        // handler also has to notice that the bars' item is of another type.
        if (c.id == 42593 && QLatin1String(c.type) == QLatin1String("KpMediaAudio")) OnVideoToolbarCommand(bars, c.id);
        EXPECT_EQ(log.calls, c.calls) << c.type << " " << c.id;
    }
    auto flash = barItem<FlashItem>("KpMediaFlash");
    log.calls.clear();
    // The last id has no operation, so five presses give four calls.
    for (int32_t id : {42661, 42662, 42663, 42664, 42665}) OnFlashToolbarCommand(bars, id);
    EXPECT_EQ(log.calls, (QStringList{"item.Play", "item.Stop", "item.Back", "item.Forward"}));
    auto table = barItem<TableItem>("KpTable");
    log.calls.clear();
    // The ids do not follow the order of the operations: 42704 adds a row and 42703 a column. The
    // last id, 42709, is no button of the table and calls nothing.
    for (int32_t id : {42704, 42703, 42707, 42708, 42705, 42706, 42709}) OnTableToolbarCommand(bars, id);
    EXPECT_EQ(log.calls, (QStringList{"item.AddRow", "item.AddColumn", "item.DeleteRow", "item.DeleteColumn",
                                      "item.MergeCells", "item.SplitCell"}));
    auto picture = barItem<PictureItem>("KpImagePic");
    log.calls.clear();
    OnPictureToolbarCommand(bars, 37208);
    EXPECT_EQ(log.calls, QStringList{"item.StartMouseTransColor(1)"});
}

// Covers both media bars with the same steps. A press sets the marker at the current position when
// there is none and removes it when there is one, and the check mark follows.
TEST_F(BarFixture, LoopButtonsPressedTwiceSetAndClearTheMarker) {
    for (const char* type : {"KpMediaAudio", "KpMediaVideo"}) {
        const bool audio = QLatin1String(type) == QLatin1String("KpMediaAudio");
        const int32_t startButton = audio ? 42578 : 42605, endButton = audio ? 42579 : 42602;
        // Sends the press to the handler of the bar under test, so the steps below read the same
        // for both types.
        auto press = [&](int32_t id) { audio ? OnAudioToolbarCommand(bars, id) : OnVideoToolbarCommand(bars, id); };
        auto media = barItem<MediaItem>(type);
        media->length = 100, media->position = 0; // a marker at exactly 0 counts as set
        press(startButton);
        EXPECT_EQ(media->start, 0);
        EXPECT_TRUE(bars.uiManager().GetCheck(startButton)) << type;
        press(startButton);
        // Back at -1 and not at 0, because 0 would still count as a marker.
        EXPECT_EQ(media->start, -1);
        EXPECT_FALSE(bars.uiManager().GetCheck(startButton)) << type;
        media->position = 42;
        press(endButton);
        EXPECT_EQ(media->end, 42);
        EXPECT_TRUE(bars.uiManager().GetCheck(endButton));
        press(endButton);
        EXPECT_FALSE(bars.uiManager().GetCheck(endButton));
        // A refused marker leaves the button unchecked.
        media->markerResult = S_FALSE;
        press(startButton);
        EXPECT_FALSE(bars.uiManager().GetCheck(startButton));
    }
    // The video's position slider marks the loop from its position.
    bars.sliders[42596] = 30;
    // The video presses in the loop above may have left a selection on this slider, and the test
    // needs to start without one.
    bars.selections.remove(42596);
    auto video = barItem<MediaItem>("KpMediaVideo");
    video->length = 100;
    OnVideoToolbarCommand(bars, 42605);
    EXPECT_EQ(bars.selections.value(42596), (std::pair<int32_t, int32_t>{30, 100}));
    // Marking the end replaces just the second value. The start of 30 from the press before has to
    // survive.
    bars.sliders[42596] = 70;
    OnVideoToolbarCommand(bars, 42602);
    EXPECT_EQ(bars.selections.value(42596), (std::pair<int32_t, int32_t>{30, 70}));
}

TEST_F(BarFixture, ThePlayRangeDialog) {
    // The dialog proposes the markers, or 0 and the length when there are none, as whole numbers:
    // 120.7 is shown as 120. The answers come back as text. A negative number or a text that is no
    // number counts as 0, and a start beyond the end becomes 0, so "30" and "20" give the range 0
    // to 20. The clip is then moved to the start.
    const struct {
        double start, end, length;
        std::optional<std::pair<QString, QString>> answer;
        QString shownStart, shownEnd;
        QStringList calls;
    } cases[] = {
        {-1, -1, 120.7, std::pair{QString("30"), QString("20")}, "0", "120",
         {"item.SetStartMarker(0)", "item.SetEndMarker(20)", "item.SetPosition(0)"}},
        {5, 50, 120, std::pair{QString("10"), QString("60")}, "5", "50",
         {"item.SetStartMarker(10)", "item.SetEndMarker(60)", "item.SetPosition(10)"}},
        {5, 50, 120, std::nullopt, "5", "50", {}}, // cancelled
        {5, 50, 120, std::pair{QString("-4"), QString("abc")}, "5", "50",
         {"item.SetStartMarker(0)", "item.SetEndMarker(0)", "item.SetPosition(0)"}},
        // A start after the end is 0; a fraction of the end is kept.
        {-1, -1, 120, std::pair{QString("30"), QString("12.5")}, "0", "120",
         {"item.SetStartMarker(0)", "item.SetEndMarker(12.5)", "item.SetPosition(0)"}},
        {-1, -1, 120, std::pair{QString("30"), QString("10")}, "0", "120",
         {"item.SetStartMarker(0)", "item.SetEndMarker(10)", "item.SetPosition(0)"}},
    };
    for (const auto& c : cases) {
        auto audio = barItem<MediaItem>("KpMediaAudio");
        audio->start = c.start, audio->end = c.end, audio->length = c.length;
        bars.range = c.answer;
        // A value that none of the rows leads to, so the check below can tell whether the slider
        // was moved.
        bars.sliders[42575] = 99;
        log.calls.clear();
        OnAudioToolbarCommand(bars, 42581);
        EXPECT_EQ(bars.rangeShown.first, c.shownStart);
        EXPECT_EQ(bars.rangeShown.second, c.shownEnd);
        EXPECT_EQ(log.calls, c.calls);
        // A cancelled dialog is covered by its empty call list. The button and the slider are
        // compared just for rows with an answer.
        if (c.answer) {
            EXPECT_EQ(bars.uiManager().GetCheck(42578), true);
            // The slider follows the new start in whole percent: a start of 10 in a clip of 120
            // gives 8.33, which is cut to 8.
            EXPECT_EQ(bars.sliders.value(42575), int(audio->position / c.length * 100));
        }
    }
}

TEST_F(BarFixture, SlidersSetPositionAndVolume) {
    // Audio volume is ten times the step, so 3 gives 30. Video volume is the step times 600 less
    // 6000, so 3 gives -4200. Steps outside 0 to 10 are held at the ends before the conversion.
    // Positions are percent of the length: 25 of 120 seconds gives 30, and 250 is held at 100
    // percent, which gives 120.
    const struct { const char* type; int32_t id, position; QString call; } cases[] = {
        {"KpMediaAudio", 42576, 0, "item.SetVolume(0)"},   {"KpMediaAudio", 42576, 3, "item.SetVolume(30)"},
        {"KpMediaAudio", 42576, 10, "item.SetVolume(100)"}, {"KpMediaAudio", 42576, 14, "item.SetVolume(100)"},
        {"KpMediaVideo", 42597, 0, "item.SetVolume(-6000)"}, {"KpMediaVideo", 42597, 3, "item.SetVolume(-4200)"},
        {"KpMediaVideo", 42597, 10, "item.SetVolume(0)"},   {"KpMediaVideo", 42597, -2, "item.SetVolume(-6000)"},
        {"KpMediaAudio", 42575, 25, "item.SetPosition(30)"}, {"KpMediaVideo", 42596, 250, "item.SetPosition(120)"},
        {"KpMediaVideo", 42576, 5, ""}, // the audio slider on a video
    };
    for (const auto& c : cases) {
        auto media = barItem<MediaItem>(c.type);
        media->length = 120;
        log.calls.clear();
        OnItemToolbarSlider(bars, c.id, c.position);
        EXPECT_EQ(log.calls, c.call.isEmpty() ? QStringList() : QStringList{c.call}) << c.id << " " << c.position;
        // Moving a volume slider also puts the mute button back to its unmuted icon, even when the
        // slider goes to 0.
        if (!c.call.isEmpty() && (c.id == 42576 || c.id == 42597))
            EXPECT_EQ(bars.uiManager().GetIconID(c.id == 42576 ? 42577 : 42598), 42604);
    }
    // The picture's transparency goes to the selection's render property 5004.
    auto picture = barItem<PictureItem>("KpImagePic");
    auto& selection = *doc->modules->selection;
    log.calls.clear();
    // The picture is the bars' item but is not selected, and the property goes through the
    // selection, so there is nothing to set yet.
    OnItemToolbarSlider(bars, 37202, 90);
    EXPECT_TRUE(log.calls.isEmpty()); // nothing selected
    selection.items = {kp::ComPtr<IKpPrimitiveItem>(picture->primitive())};
    OnItemToolbarSlider(bars, 37202, 90);
    OnItemToolbarSlider(bars, 37202, 900);
    EXPECT_EQ(log.calls, (QStringList{"selection.put(5004,i4:90)", "selection.put(5004,i4:255)"}));
}

// The file is taken first and the clip paused after it. Then the file is added to the slide at the
// place and size that TakePhoto reported, and the clip is refreshed last.
TEST_F(BarFixture, SnapshotBecomesAPictureAtTheClipsPlace) {
    auto video = barItem<MediaItem>("KpMediaVideo");
    video->length = 10;
    log.calls.clear();
    OnVideoToolbarCommand(bars, 42609);
    // Stops the test on a wrong count, because the lines below index the four calls.
    ASSERT_EQ(log.calls.size(), 4);
    EXPECT_EQ(log.calls[0], "item.TakePhoto(bmp)");
    EXPECT_EQ(log.calls[1], "item.Pause(0)");
    // The file name between the folder and the extension is not fixed, so the call is checked by
    // its beginning and its end.
    EXPECT_TRUE(log.calls[2].startsWith("items.AddImageAccordName(/tmp/kp-temp/")) << log.calls[2].toStdString();
    EXPECT_TRUE(log.calls[2].endsWith(".bmp,11,22,160,90,-1)")) << log.calls[2].toStdString();
    EXPECT_EQ(log.calls[3], "item.Refresh");
    // When the snapshot fails the clip is not even paused and no picture is added, although
    // TakePhoto has still filled in its place and size.
    video->photoResult = E_FAIL;
    log.calls.clear();
    OnVideoToolbarCommand(bars, 42609);
    EXPECT_EQ(log.calls, QStringList{"item.TakePhoto(bmp)"});
}

TEST_F(BarFixture, RestoreBringsThePictureBackToItsPixelSize) {
    // The first item on the slide, which matters for the change to background at the end of the
    // test. The restore below works on the second picture.
    auto picture = barItem<PictureItem>("KpImagePic");
    picture->image = QImage(100, 50, QImage::Format_ARGB32);
    // The item drawn at twice its pixel size.
    auto item = place<PictureItem>("KpImagePic", 10, 20, 200, 100);
    item->image = QImage(100, 50, QImage::Format_ARGB32);
    bars.setToolbarItem(item->primitive());
    // The box of 200 by 100 has to shrink to the 100 by 50 pixels of its picture while its upper
    // left corner stays at (10, 20).
    OnPictureToolbarCommand(bars, 37201);
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    EXPECT_NEAR(x, 10, 0.01);
    EXPECT_NEAR(y, 20, 0.01);
    EXPECT_NEAR(w, 100, 0.01);
    EXPECT_NEAR(h, 50, 0.01);
    // An empty box has nothing to restore by, and no picture nothing to restore to.
    auto empty = place<PictureItem>("KpImagePic", 10, 20, 0, 0);
    empty->image = QImage(100, 50, QImage::Format_ARGB32);
    bars.setToolbarItem(empty->primitive());
    log.calls.clear();
    OnPictureToolbarCommand(bars, 37201);
    // The item now answers the picture query with success and a null pointer, so the handler must
    // check the pointer.
    item->image = QImage();
    bars.setToolbarItem(item->primitive());
    OnPictureToolbarCommand(bars, 37201);
    // Neither attempt may leave a trace, not even a refresh of the item.
    EXPECT_TRUE(log.calls.isEmpty());
    // Change to background: only when the slide's first item is a picture.
    log.calls.clear();
    // The first item on this slide is a picture, so the condition holds and the file name of a
    // picture becomes the slide's background.
    OnPictureToolbarCommand(bars, 37200);
    EXPECT_EQ(callsOf(log, QStringLiteral("doc.slide0")), QStringList{"doc.slide0.put_SlideBackFile(/pictures/a.png)"});
}

TEST_F(BarFixture, AnItemThatLeftTheSlideIsLetGo) {
    auto audio = barItem<MediaItem>("KpMediaAudio");
    audio->length = 10;
    OnAudioToolbarCommand(bars, 42572);
    EXPECT_EQ(itemCalls(), QStringList{"item.Play"});
    // Undone, deleted by a peer or on another slide: the bar acts on nothing.
    slideItems().shown.clear();
    log.calls.clear();
    OnAudioToolbarCommand(bars, 42572);
    OnItemToolbarSlider(bars, 42576, 5);
    EXPECT_TRUE(log.calls.isEmpty());
    // The failed lookup also makes the frame give up the item, so later presses find nothing to
    // look for.
    EXPECT_EQ(bars.toolbarItem(), nullptr);
    // The frame held its own reference: the item lives while the bar had it.
    EXPECT_EQ(audio->AddRef(), 2u);
    // Balances the AddRef above. Without it the item would never be destroyed.
    audio->Release();
}

// The item goes from its page while a bar's dialog is open (undone or
// deleted by a peer meanwhile): the answer changes nothing on it.
TEST_F(BarFixture, AnItemDeletedWhileADialogIsOpenIsLeftAlone) {
    // Empties the slide at the moment a dialog opens, after the handler has already found its
    // item. The handler therefore has to look for the item again once the dialog has answered.
    bars.duringDialog = [this] { slideItems().shown.clear(); };
    auto audio = barItem<MediaItem>("KpMediaAudio");
    audio->length = 100;
    // A valid answer that would set both markers, so an empty list of item calls can just come
    // from the item being gone.
    bars.range = std::pair{QStringLiteral("10"), QStringLiteral("20")};
    log.calls.clear();
    OnAudioToolbarCommand(bars, 42581);
    EXPECT_EQ(bars.rangeShown.second, QStringLiteral("100")) << "the dialog was shown";
    EXPECT_EQ(itemCalls(), QStringList{}) << "the play range reached an item that is gone";
    EXPECT_EQ(bars.toolbarItem(), nullptr);
    // The two buttons that ask for a colour, for the text and for its background.
    for (const int32_t others : {37162, 37165}) {
        SCOPED_TRACE(others);
        // The round before emptied the slide, so each button gets a new text box.
        auto text = barItem<TextItem>("KpTextBoard");
        bars.color = 0x00FF00;
        log.calls.clear();
        OnTextToolbarCommand(bars, others);
        // Proves that the handler got as far as the dialog. Without this check an early return
        // would also leave the item calls empty.
        EXPECT_EQ(callsOf(log, QStringLiteral("frame.colorDialog")).size(), 1);
        EXPECT_EQ(itemCalls(), QStringList{}) << "the colour reached a box that is gone";
    }
}

TEST_F(BarFixture, TheContextMenuEntriesFollowSelectionAndOptions) {
    auto& selection = *doc->modules->selection;
    // The menu goes by type name, so a picture class named KpSmoothStroke serves as a stroke here.
    auto stroke = place<PictureItem>("KpSmoothStroke");
    auto other = place<PictureItem>("KpImagePic");
    // Recognition is offered for strokes and for an empty selection, but not once another item is
    // among them. An option switches its entries off with exactly "0"; "0 " with a blank and
    // "FALSE" leave them on.
    const struct {
        std::vector<IKpPrimitiveItem*> items;
        QHash<QString, QString> options;
        bool recognition, align, speech, saveAs;
    } cases[] = {
        {{stroke->primitive(), stroke->primitive()}, {}, true, true, true, true},
        {{stroke->primitive(), other->primitive()}, {}, false, true, true, true},
        {{}, {}, true, true, true, true},
        {{}, {{"BO_Shellward_SaveAs", "0"}}, true, true, true, false},
        {{}, {{"BO_Shellward_Alignment", "0"}, {"BO_Shellward_Pronounce", "0"}}, true, false, false, true},
        {{}, {{"BO_Shellward_SaveAs", "0 "}, {"BO_Shellward_Pronounce", "FALSE"}}, true, true, true, true},
    };
    for (const auto& c : cases) {
        selection.items.clear();
        for (IKpPrimitiveItem* item : c.items) selection.items.push_back(kp::ComPtr<IKpPrimitiveItem>(item));
        bars.options = c.options;
        const QList<int32_t> entries = ItemContextMenuEntries(bars, &selection);
        EXPECT_EQ(entries.contains(36847), c.recognition);
        EXPECT_EQ(entries.contains(12286), c.align);
        EXPECT_EQ(entries.contains(36841), c.align); // the submenu goes with its entries
        EXPECT_EQ(entries.contains(36851), c.speech);
        EXPECT_EQ(entries.contains(36850), c.saveAs);
        // Entry 0 is a separator. None may stand at either end and no two may meet, which is most
        // at risk when an option removes a whole block between two of them.
        EXPECT_NE(entries.first(), 0);
        EXPECT_NE(entries.last(), 0);
        for (qsizetype i = 1; i < entries.size(); ++i) EXPECT_FALSE(entries[i] == 0 && entries[i - 1] == 0);
    }
}

// Choosing an entry runs the matching item command on the selection the menu was opened for. The
// open flag is up just while the menu is being tracked, and the stored selection is empty again
// afterwards.
TEST_F(BarFixture, TheChosenEntryRunsOnTheMenusSelection) {
    auto& selection = *doc->modules->selection;
    auto stroke = place<PictureItem>("KpSmoothStroke", 10, 10, 20, 20);
    selection.items = {kp::ComPtr<IKpPrimitiveItem>(stroke->primitive())};
    bars.menuChoice = 36808;
    log.calls.clear();
    ShowItemContextMenu(bars, &selection);
    EXPECT_TRUE(bars.openDuringMenu);
    EXPECT_FALSE(bars.itemMenuOpen);
    EXPECT_EQ(bars.storedSelection, nullptr);
    EXPECT_EQ(callsOf(log, QStringLiteral("range.")), QStringList{"range.Delete"});
    // Dismissed, or an id the menu did not offer: nothing runs.
    for (int32_t choice : {0, 36847 + 1000, -1}) {
        bars.menuChoice = choice;
        log.calls.clear();
        ShowItemContextMenu(bars, &selection);
        EXPECT_TRUE(callsOf(log, QStringLiteral("range.")).isEmpty()) << choice;
    }
    // Other parts add their entries after a separator at the end.
    addItemMenuContributor([](IKpSelection*, QList<int32_t>& entries) { entries << 47001; });
    // The id is not one of the menu's own, so its caption has to be registered for the lookup
    // below to find it.
    setItemMenuCaption(47001, QStringLiteral("Fly in"));
    const QList<int32_t> entries = ItemContextMenuEntries(bars, &selection);
    EXPECT_EQ(entries.last(), 47001);
    EXPECT_EQ(entries[entries.size() - 2], 0);
    EXPECT_EQ(ItemContextMenuCaption(47001), QStringLiteral("Fly in"));
    EXPECT_EQ(ItemContextMenuCaption(36837), QStringLiteral("Show toolbar"));
}

TEST_F(BarFixture, TextBoxButtonsAndColours) {
    auto text = barItem<TextItem>("KpTextBoard");
    log.calls.clear();
    // The first press turns bold on and the second off, since the handler reads the item's state
    // before each change. The button follows with its check mark.
    OnTextToolbarCommand(bars, 37151);
    EXPECT_TRUE(bars.uiManager().GetCheck(37151));
    OnTextToolbarCommand(bars, 37151);
    EXPECT_FALSE(bars.uiManager().GetCheck(37151));
    // Choosing one alignment checks its button and leaves the neighbouring alignment button
    // unchecked.
    OnTextToolbarCommand(bars, 37155);
    EXPECT_TRUE(bars.uiManager().GetCheck(37155));
    EXPECT_FALSE(bars.uiManager().GetCheck(37154));
    bars.color = 0x00FF00;
    OnTextToolbarCommand(bars, 37162);
    // Without a colour the dialog counts as cancelled. It is still logged, but no background
    // colour reaches the item.
    bars.color.reset();
    OnTextToolbarCommand(bars, 37165); // cancelled
    OnTextToolbarCommand(bars, 37158);
    EXPECT_EQ(log.calls, (QStringList{"item.PutBold(-1)", "item.PutBold(0)", "item.PutCenter(-1)", "frame.colorDialog(255)",
                                      "item.PutFrontColor(00ff00)", "frame.colorDialog(255)", "frame.popup(37158)"}));
}

TEST_F(BarFixture, FontAndSizeOfTheEditedTextBox) {
    // The box is placed on the slide but not made the bars' item. Font and size go to the box
    // being edited, which the frame names separately.
    auto text = place<TextItem>("KpTextBoard");
    // Nothing edited: nothing changes.
    OnTextFormatChosen(bars, CharFormat{kCfmFace | kCfmCharset, 0, 0, 0, QStringLiteral("Serif")});
    EXPECT_TRUE(itemCalls().isEmpty());
    bars.edited = text->primitive();
    // The mask decides what is taken. The height of 480 is also filled in, but its bit is not set,
    // so just the font is put.
    OnTextFormatChosen(bars, CharFormat{kCfmFace | kCfmCharset, 480, 134, 0, QStringLiteral("Serif")});
    // Sizes arrive in twips, twenty to a point, so 480 becomes 24.
    OnTextFormatChosen(bars, CharFormat{kCfmSize, 480, 0, 34, QString()});
    const QString longFace = QStringLiteral("A face name that is longer than thirty-one letters");
    // A face name is cut to 31 characters before it is put, so the item and the later query both
    // hold the shortened name.
    OnTextFormatChosen(bars, CharFormat{kCfmFace, 0, 0, 0, longFace});
    // None of these is a usable size: zero, less than one point, 10000 points and a negative
    // height. The item must keep its 24 points.
    for (int32_t twips : {0, 19, 200000, -480}) OnTextFormatChosen(bars, CharFormat{kCfmSize, twips, 0, 0, QString()});
    EXPECT_EQ(itemCalls(), (QStringList{"item.PutFont(Serif)", "item.PutSize(24)", "item.PutFont(" + longFace.left(31) + ")"}));
    // The query turns the item's size back into twips, 24 * 20 = 480. The character set comes back
    // as 0 although a choice above carried 134, so it is not remembered.
    const CharFormat answer = OnTextSizeFormatQuery(bars);
    EXPECT_EQ(answer.mask, 0xA8000000u);
    EXPECT_EQ(answer.heightTwips, 480);
    EXPECT_EQ(answer.face, longFace.left(31));
    EXPECT_EQ(answer.charSet, 0);
    EXPECT_EQ(answer.pitchAndFamily, 34);
    EXPECT_EQ(TextFontOfEditedBox(bars), longFace.left(31));
    EXPECT_EQ(TextSizeOfEditedBox(bars), 24);
    // The colours reach the text; the update shows them.
    log.calls.clear();
    // Text and background colour use different setters, and the log shows which one each handler
    // took.
    OnTextColor(bars, 0x0000FF);
    OnTextBackColor(bars, 0x00FFFF);
    EXPECT_EQ(itemCalls(), (QStringList{"item.PutFrontColor(0000ff)", "item.put_BackColor(00ffff)"}));
}

// Starts disabled and unchecked and keeps what an update sets, so a test can tell a control that
// was updated from one that was left alone. A colour without a value means that SetColor was never
// called.
struct RecordingUI : CommandUI {
    using CommandUI::CommandUI;
    bool enabled = false, checked = false;
    std::optional<uint32_t> color;
    bool isEnabled() const override { return enabled; }
    bool isChecked() const override { return checked; }
    void Enable(bool e) override { enabled = e; }
    void SetCheck(bool c) override { checked = c; }
    void SetColor(uint32_t c) override { color = c; }
};

TEST_F(BarFixture, TheTextControlsShowTheEditedTextBox) {
    auto text = place<TextItem>("KpTextBoard");
    RecordingUI bold(37151), font(37149), front(37161), back(37164);
    // Set beforehand so that the first update, which has no text box to read, can be seen to leave
    // the check mark as it is.
    bold.checked = true;
    // Without an edited box the controls are still enabled, but no colour is set, as there is none
    // to read.
    for (RecordingUI* ui : {&bold, &font, &front, &back}) OnUpdateTextControl(bars, *ui);
    EXPECT_TRUE(bold.enabled && font.enabled);
    EXPECT_TRUE(bold.checked); // unchanged without a text box
    EXPECT_FALSE(front.color || back.color);
    bars.edited = text->primitive();
    text->bold = VARIANT_TRUE;
    text->front = 0x0000FF;
    // The same controls again, now with a box. The bold check and both colours must come from the
    // item.
    for (RecordingUI* ui : {&bold, &front, &back}) OnUpdateTextControl(bars, *ui);
    EXPECT_TRUE(bold.checked);
    EXPECT_EQ(front.color, 0x0000FFu);
    EXPECT_EQ(back.color, 0xFFFFFFu);
    // The update has to clear a check mark too, not just set one.
    text->bold = VARIANT_FALSE;
    OnUpdateTextControl(bars, bold);
    EXPECT_FALSE(bold.checked);
}

TEST_F(BarFixture, BackgroundGalleryAndOthers) {
    OnBackgroundImageGallery(bars, QStringLiteral("/pictures/sky.jpg"));
    OnBackgroundImageGallery(bars, QString()); // an empty description: no background picture
    kptest::TempRoot root;
    const QString existing = root.path() + QStringLiteral("/wood.png");
    // A real file, because a chosen path is taken over just when the file is there.
    QImage(4, 4, QImage::Format_RGB32).save(existing);
    // The answers for three dialogs: a path without a file, an existing picture and a cancelled
    // dialog. Just the second sets a background.
    bars.openChoices = {root.path() + QStringLiteral("/missing.png"), existing, std::nullopt};
    for (int i = 0; i < 3; ++i) OnBackgroundImageOther(bars);
    EXPECT_EQ(callsOf(log, QStringLiteral("doc.slide0.")),
              (QStringList{"doc.slide0.put_SlideBackFile(/pictures/sky.jpg)", "doc.slide0.put_SlideBackFile()",
                           "doc.slide0.put_SlideBackFile(" + existing + ")"}));
    // The filter is compared by its beginning and its end. It closes with the metafile entry and
    // the double bar that ends the list.
    EXPECT_TRUE(backgroundImageFilter().startsWith("Image Files(*.bmp;*.cur;*.dib;"));
    EXPECT_TRUE(backgroundImageFilter().endsWith("Metafiles(*.wmf;*.emf)|*.wmf;*.emf||"));
}

// Items of each bar whose every call of their own interface fails: their
// bar shows with safe slider places, and every button, slider and format
// choice (an empty face, sizes that are none, a play range typed "abc" and
// "-1") calls nothing the handlers would act on and crashes nothing.
class FailingMedia : public KpVideoStubs<TypedItem<FailingMedia, IKpItemVideo>> {};
// Each query fails without writing to its out pointer, so a handler that ignored the result would
// go on with whatever its variable held.
class FailingPicture : public KpPictureStub<TypedItem<FailingPicture, IKpItemPic>> {
public:
    HRESULT OpenFileName(const QString&) override { return E_FAIL; }
    HRESULT PutGdiplusImage(QImage*) override { return E_FAIL; }
    HRESULT GetFrameCount(LONG*) override { return E_FAIL; }
    HRESULT get_DrawTransparency(int32_t*) override { return E_FAIL; }
    HRESULT GetFileName(QString*) override { return E_FAIL; }
    HRESULT GetGdiplusImage(QImage**) override { return E_FAIL; }
    HRESULT StartMouseTransColor(int32_t) override { return E_FAIL; }
};
class FailingText : public KpTextBoxStubs<TypedItem<FailingText, IKpItemTextBox>> {
public:
    HRESULT SetPresentation(IKpPresentation*) override { return E_FAIL; }
    HRESULT PutString(const QString&) override { return E_FAIL; }
};
class FailingFlash : public KpFlashStubs<TypedItem<FailingFlash, IKpItemFlash>> {};
class FailingTable : public KpTableStubs<TypedItem<FailingTable, IGridlowTable>> {};

TEST_F(BarFixture, ItemsThatFailEveryCallChangeNothing) {
    // Builds a list of consecutive ids with both ends included.
    const auto ids = [](int32_t first, int32_t last) {
        QList<int32_t> all;
        for (int32_t id = first; id <= last; ++id) all << id;
        return all;
    };
    // One row for each kind of bar: how to make its failing item, the ids to press and the handler
    // that takes them. The item is made inside the loop, on the running fixture, and returned as a
    // raw pointer.
    struct Case {
        const char* type;
        std::function<IKpPrimitiveItem*(BarFixture&)> make;
        QList<int32_t> commands;
        std::function<void(CommandFrame&, int32_t)> handler;
    };
    // The slide keeps each placed item.
    const Case cases[] = {
        {"KpMediaAudio", [&](BarFixture& f) { return f.place<FailingMedia>("KpMediaAudio")->primitive(); }, ids(42571, 42591),
         OnAudioToolbarCommand},
        {"KpMediaVideo", [&](BarFixture& f) { return f.place<FailingMedia>("KpMediaVideo")->primitive(); }, ids(42592, 42612),
         OnVideoToolbarCommand},
        {"KpImagePic", [&](BarFixture& f) { return f.place<FailingPicture>("KpImagePic")->primitive(); }, ids(37200, 37208),
         OnPictureToolbarCommand},
        {"KpTextBoard", [&](BarFixture& f) { return f.place<FailingText>("KpTextBoard")->primitive(); }, ids(37147, 37197),
         OnTextToolbarCommand},
        {"KpMediaFlash", [&](BarFixture& f) { return f.place<FailingFlash>("KpMediaFlash")->primitive(); }, ids(42660, 42680),
         OnFlashToolbarCommand},
        {"KpTable", [&](BarFixture& f) { return f.place<FailingTable>("KpTable")->primitive(); }, ids(42702, 42742),
         OnTableToolbarCommand},
    };
    // Both answers are unusable, one being no number and the other negative, so the play range
    // dialog is left with nothing sensible to apply.
    bars.range = std::pair{QStringLiteral("abc"), QStringLiteral("-1")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        IKpPrimitiveItem* item = c.make(*this);
        // Leaves just the sliders that showing this item sets, so the range checks below do not
        // judge those of the item before.
        bars.sliders.clear();
        ShowItemToolbar(bars, item);
        // Sets the item directly as well, because a text box does not get its bar without the text
        // tool and the item would then not be taken over.
        bars.setToolbarItem(item);
        // A bar for an item that cannot say its state shows no garbage: the
        // media sliders stand at 0 (nothing readable), the others in range.
        for (const int32_t positionSlider : {42575, 42596})
            if (bars.sliders.contains(positionSlider)) EXPECT_EQ(bars.sliders.value(positionSlider), 0) << positionSlider;
        // Bounds wide enough for all sliders together: -6000 is the lowest video volume and 255
        // the highest transparency. A variable that was never filled would most likely fall
        // outside them.
        for (auto it = bars.sliders.cbegin(); it != bars.sliders.cend(); ++it)
            EXPECT_TRUE(it.value() >= -6000 && it.value() <= 255) << it.key() << " at " << it.value();
        // The calls made while showing the bar are not part of the check. What counts is what the
        // buttons and sliders do afterwards.
        log.calls.clear();
        for (const int32_t id : c.commands) c.handler(bars, id);
        // Sends the sliders of all bars to each item, with positions below, inside and above their
        // range, so sliders of a foreign bar are covered too.
        for (const int32_t slider : {42575, 42576, 42596, 42597, 37202})
            for (const int32_t at : {-1, 0, 5, 1000}) OnItemToolbarSlider(bars, slider, at);
        OnTextFormatChosen(bars, CharFormat{kCfmFace, 0, 0, 0, QString()});
        for (const int32_t twips : {0, -1, 99999, -99999}) OnTextFormatChosen(bars, CharFormat{kCfmSize, twips, 0, 0, QString()});
        OnTextColor(bars, 0x00FF00);
        OnTextBackColor(bars, 0x0000FF);
        // Only what the item template itself answers (its refresh and state) may be asked.
        for (const QString& call : itemCalls())
            EXPECT_TRUE(call.startsWith(u"item.Refresh") || call.startsWith(u"item.put_StateType")) << call.toStdString();
        // A failed call must not be taken for an item that has left the slide, which is the case
        // in which the frame lets go of it.
        EXPECT_EQ(bars.toolbarItem(), item) << "a failing item is still the bars' item";
    }
}

TEST(ItemToolbarResources, BarsHoldTheirButtonsInOrder) {
    // Fourteen entries with one separator make 13 controls. Taking the comments button away counts
    // controls and not entries, so entry 12 is control 11; moving an entry in front of it would
    // make the removal hit another button.
    const ItemToolBarResource* video = itemToolBarResource(kVideoToolBar);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->commands.size(), 14);
    EXPECT_EQ(video->commands.count(0), 1);
    EXPECT_EQ(video->commands.at(12), 42603); // control 11 when the separator is not counted
    EXPECT_EQ(itemToolBarResource(kCameraToolBar)->commands,
              (QList<int32_t>{43046, 43047, 43050, 43051, 0, 43058}))
        << "play and stop: a stopped camera can be started again";
    EXPECT_EQ(itemToolBarResource(kPasteToolBar)->commands, (QList<int32_t>{36834, 36835}));
    // An unknown bar gives a null pointer, so callers have to check before they read its commands.
    EXPECT_EQ(itemToolBarResource(12345), nullptr);
    // 42708 is the last served id of the table bar, and the line below checks that 42709 is
    // already refused. The other ids that are served come from the audio, video, text and picture
    // bars.
    for (int32_t id : {42572, 42575, 42603, 42607, 37151, 37202, 42709 - 1}) EXPECT_TRUE(ItemToolbarServes(id)) << id;
    for (int32_t id : {42709, 42580, 37210, 37203, 37147, 42612}) EXPECT_FALSE(ItemToolbarServes(id)) << id;
}

// The table module is built apart from the frame: its six operations must sit
// at the vtable positions it serves them at (29 to 34, QueryInterface being 0),
// or a button would call another operation of the real table.
template <typename M>
std::ptrdiff_t vtableSlot(M member) {
    // The reading below relies on a member pointer made of two words, an address or offset
    // followed by an adjustment of the object pointer. On a platform with another layout this
    // stops the build instead of giving wrong slots.
    static_assert(sizeof(M) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t word = 0;
    // Copies the first word byte by byte, because a member pointer cannot be cast to an integer.
    std::memcpy(&word, &member, sizeof word);
    // A pointer to a virtual member holds one more than its byte offset in the vtable.
    return (word & 1) ? (word - 1) / std::ptrdiff_t(sizeof(void*)) : -1;
}

TEST(TableInterface, RowColumnAndCellOperationsSitAtTheTableModulesSlots) {
    // QueryInterface at 0 checks the reading itself: it is the first entry of every COM interface.
    // Adding, removing or moving a virtual method in front of AddRow would shift all six
    // operations and fail here.
    const struct { std::ptrdiff_t slot, expected; const char* name; } cases[] = {
        {vtableSlot(&IGridlowTable::QueryInterface), 0, "QueryInterface"},
        {vtableSlot(&IGridlowTable::AddRow), 29, "AddRow"},
        {vtableSlot(&IGridlowTable::AddColumn), 30, "AddColumn"},
        {vtableSlot(&IGridlowTable::DeleteRow), 31, "DeleteRow"},
        {vtableSlot(&IGridlowTable::DeleteColumn), 32, "DeleteColumn"},
        {vtableSlot(&IGridlowTable::MergeCells), 33, "MergeCells"},
        {vtableSlot(&IGridlowTable::SplitCell), 34, "SplitCell"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.slot, c.expected) << c.name;
}

} // namespace

// Which bar the 200 ms tick takes away for the edited item by its state
// (0 static, 1 unselected, 2 selected, 3 typed in).
TEST(ItemContextBars, TheTickHidesTheBarOfAnItemByItsState) {
    // The column is the item's state, and 0 means that there is no bar to hide. A text box keeps
    // its bar just while it is typed in and most others from being selected on, while the video
    // bar goes in the static state alone. A type without a bar gives 0 throughout, and so does a
    // name in the wrong case.
    const struct { const char* type; int32_t hiddenIn[4]; } rows[] = {
        {"KpTextBoard", {13006, 13006, 13006, 0}},
        {"KpImagePic", {13028, 13028, 0, 0}},
        {"KpMediaAudio", {13124, 13124, 0, 0}},
        {"KpMediaVideo", {13125, 0, 0, 0}},
        {"KpMediaFlash", {13126, 13126, 0, 0}},
        {"KpTable", {13131, 13131, 0, 0}},
        {"KpVisualizer", {13135, 13135, 0, 0}},
        {"KpStroke", {0, 0, 0, 0}},
        {"kptextboard", {0, 0, 0, 0}},
    };
    for (const auto& row : rows)
        for (int32_t state = 0; state < 4; ++state)
            EXPECT_EQ(kp::frame::ItemContextBarToHide(QString::fromLatin1(row.type), state), row.hiddenIn[state])
                << row.type << " in state " << state;
    // A state outside 0 to 3 hides nothing, even for a type that has a bar.
    EXPECT_EQ(kp::frame::ItemContextBarToHide(QStringLiteral("KpImagePic"), 7), 0);
    // Lists the bars in the order of the rows above, each of them once.
    EXPECT_EQ(kp::frame::itemContextBars(), (QList<int32_t>{13006, 13028, 13124, 13125, 13126, 13131, 13135}));
}
