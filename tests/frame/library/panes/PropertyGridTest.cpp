/*
 * Drives the property grid from the outside: the fixture makes a browser with its control window
 * and a fake object, and SetObject turns the object's type information, categories and values into
 * rows. A test usually bends the fake's answers first, then calls SetObject, finds rows by DISPID
 * and works their editors with values and signals as a user would. What comes back is read from
 * the fake's log of writes or its fields. Two tests set another object instead, one with ten
 * thousand properties and one a smooth stroke, and the last makes the browser by its name without
 * the fixture.
 */
#include "FakePropertyObject.h"

#include "frame/library/panes/KpPropertyBrowser.h"
#include "frame/library/panes/KpPropertyPages.h"
#include "frame/library/panes/PanePropertyGrid.h"
#include "ink/strokes/KpSmoothStroke.h"
#include "helpers/KpHelperSystem.h"
#include "tests/support/KpTestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kp::panes;
using fake::CFakeObject;

namespace {

class PropertyGrid : public ::testing::Test {
protected:
    // No object is set here, so that a test can still change what the fake answers. A failed
    // ASSERT in SetUp skips the test body, but TearDown still runs.
    void SetUp() override {
        kptest::ensureWidgetApp();
        browser = CKpPropertyBrowser::create();
        ASSERT_TRUE(browser);
        // The window has to exist before the first SetObject, which answers E_FAIL without it. The
        // fixture owns the widget through the unique_ptr.
        window.reset(browser->CreateControlWindow());
        window->resize(420, 900);
        object = CFakeObject::create();
        ASSERT_TRUE(object);
    }
    void TearDown() override {
        // The browser is null here if SetUp stopped early. The object is taken out while the
        // window and its pane still exist, since the members are destroyed only after TearDown.
        if (browser) browser->SetObject(nullptr);
    }
    CPanePropertyGrid* pane() const { return browser->gridPane(); }
    QTreeWidgetItem* row(DISPID id) const { return pane()->rowOf(id); }
    template <class W>
    W* editor(DISPID id, const char* name) const {
        // The result is null both when the row gets no editor and when the editor has no child of
        // that type and object name. The grid keeps an editor in the current row only, so fetch
        // the pointer again after turning to another row.
        QWidget* cell = pane()->editorOf(row(id));
        return cell ? cell->findChild<W*>(QLatin1String(name)) : nullptr;
    }
    QStringList captions() const {
        QStringList out;
        QTreeWidget* grid = pane()->grid();
        for (int i = 0; i < grid->topLevelItemCount(); ++i)
            for (int k = 0; k < grid->topLevelItem(i)->childCount(); ++k) out << grid->topLevelItem(i)->child(k)->text(0);
        return out;
    }
    // A borrowed pointer, with no reference added. The casts name one path to IUnknown, so the
    // address may differ from the one QueryInterface gives; compare identities through kp::query.
    IUnknown* unknown() const { return static_cast<IDispatch*>(static_cast<fake::IFakeProperties*>(object.get())); }
    // The last value written for the property.
    std::optional<KpVariant> lastWrite(DISPID id) const {
        // Runs from the newest entry back, so an earlier write of the same property is not taken
        // for the last one. The index is signed: an empty log starts at -1 and the loop is
        // skipped, which gives nullopt.
        for (qsizetype i = object->writes.size() - 1; i >= 0; --i)
            if (object->writes[i].first == id) return object->writes[i].second;
        return std::nullopt;
    }

    // Members go in reverse order: the object, then the window, then this reference, so the
    // browser is still held while its window is destroyed.
    kp::ComPtr<CKpPropertyBrowser> browser;
    std::unique_ptr<QWidget> window;
    kp::ComPtr<CFakeObject> object;
};

TEST_F(PropertyGrid, ABrowserWithoutItsWindowRefusesObjectsAndHasNothingToUpdate) {
    kp::ComPtr<CKpPropertyBrowser> bare = CKpPropertyBrowser::create();
    EXPECT_EQ(bare->SetObject(unknown()), E_FAIL);
    EXPECT_EQ(bare->Update(), S_OK);
    // The count promises one object but the array is null, so the refusal has to come before the
    // array is read.
    EXPECT_EQ(bare->SetObjects(1, nullptr), E_FAIL);
}

TEST_F(PropertyGrid, NullEmptiesTheGridAndAnUpdateThenFails) {
    ASSERT_EQ(browser->SetObject(unknown()), S_OK);
    EXPECT_GT(pane()->grid()->topLevelItemCount(), 0);
    EXPECT_EQ(object->locale, 0x0409u); // the interface language was given
    // S_FALSE tells an accepted null from a refusal (E_FAIL) and from an object shown (S_OK).
    // Update then fails because there is a window but no object; with no window at all it answers
    // S_OK.
    EXPECT_EQ(browser->SetObject(nullptr), S_FALSE);
    EXPECT_EQ(pane()->grid()->topLevelItemCount(), 0);
    EXPECT_EQ(browser->Update(), E_FAIL);
}

TEST_F(PropertyGrid, AnObjectWithoutTheBrowsingInterfaceIsRefused) {
    // Has to be cleared before SetObject, which asks for the interface. The refusal leaves neither
    // rows nor a held object behind.
    object->offersBrowsing = false;
    EXPECT_EQ(browser->SetObject(unknown()), E_FAIL);
    EXPECT_EQ(pane()->grid()->topLevelItemCount(), 0);
    EXPECT_FALSE(pane()->hasObject());
}

TEST_F(PropertyGrid, WithoutACategorizerAllRowsShareOneRowWithoutCaptionThatStaysOpen) {
    object->offersCategories = false;
    ASSERT_EQ(browser->SetObject(unknown()), S_OK);
    QTreeWidget* grid = pane()->grid();
    ASSERT_EQ(grid->topLevelItemCount(), 1);
    QTreeWidgetItem* only = grid->topLevelItem(0);
    // The same row id also takes a single property whose category lookup fails, as Note does in
    // the caption test below.
    EXPECT_EQ(only->data(0, RoleCategoryId).toInt(), 16012);
    EXPECT_EQ(only->text(0), QString());
    // The collapse is undone within the call itself: the next line finds the row open without any
    // event being processed.
    only->setExpanded(false);
    EXPECT_TRUE(only->isExpanded());
    // Without a categorizer nothing is mapped to category 0 either.
    EXPECT_TRUE(row(fake::Ignored));
}

TEST_F(PropertyGrid, CategoriesBecomeRowsWithTheirCaptions) {
    struct Case {
        PROPCAT category;
        int rowId;
        const char* caption;
    };
    // The negative categories map to row id 16000 minus the category, so -5 gives 16005 and -11
    // gives 16011. A category of the object's own, here 7, keeps its number as the row id.
    const Case cases[] = {{-1, 16001, "No"},        {-2, 16002, "Other"},    {-3, 16003, "Fonts"},
                          {-4, 16004, "Position"},  {-5, 16005, "Appearance"}, {-6, 16006, "Behavior"},
                          {-7, 16007, "Data"},      {-8, 16008, "List"},     {-9, 16009, "Text"},
                          {-10, 16010, "Scale"},    {-11, 16011, "DDE"},     {7, 7, "Own 7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        object->categories[fake::Width] = c.category;
        // Setting the same object again reads its categories anew, with no null in between. Rows
        // are looked up after this call because those of the previous round may be gone.
        ASSERT_EQ(browser->SetObject(unknown()), S_OK);
        QTreeWidgetItem* width = row(fake::Width);
        ASSERT_TRUE(width);
        EXPECT_EQ(width->parent()->data(0, RoleCategoryId).toInt(), c.rowId);
        EXPECT_EQ(width->parent()->text(0), QString::fromLatin1(c.caption));
    }
    // Properties of one category share its row, in type-information order.
    object->categories[fake::Width] = -6;
    ASSERT_EQ(browser->SetObject(unknown()), S_OK);
    QTreeWidgetItem* behaviour = row(6000)->parent();
    // Width joins the rows already in category -6 and comes last, at index 3 of 4.
    ASSERT_EQ(behaviour->childCount(), 4);
    EXPECT_EQ(behaviour->child(3)->data(0, RoleDispid).toInt(), fake::Width);
}

TEST_F(PropertyGrid, WhichPropertiesGetARowAndTheirCaptions) {
    ASSERT_EQ(browser->SetObject(unknown()), S_OK);
    EXPECT_FALSE(row(4000)) << "hidden in the type information";
    EXPECT_FALSE(row(fake::Kind)) << "an enumeration without predefined values";
    EXPECT_FALSE(row(fake::Ignored)) << "category 0";
    // Stops the test if one of the rows is missing, because the lines below use the pointers
    // unchecked.
    ASSERT_TRUE(row(6000) && row(6001) && row(6002));
    EXPECT_EQ(row(6000)->text(0), QStringLiteral("Show"));
    EXPECT_EQ(row(6001)->text(0), QStringLiteral("Lock"));
    EXPECT_EQ(row(6002)->text(0), QStringLiteral("Drag cloning"));
    ASSERT_TRUE(row(fake::Note));
    EXPECT_EQ(row(fake::Note)->parent()->data(0, RoleCategoryId).toInt(), 16012) << "a failed category";
    EXPECT_EQ(row(fake::Note)->text(0), QStringLiteral("P2"));
    // The captions of the eight common properties.
    const std::pair<int, const char*> texts[] = {{29777, "X of Upper left corner"}, {29778, "Y of Upper left corner"},
                                                 {29779, "Rotate angle"},           {29780, "Horizon scale"},
                                                 {29781, "Vertical scale"},         {29782, "Show"},
                                                 {29783, "Lock"},                   {29784, "Drag cloning"}};
    for (const auto& [id, text] : texts) EXPECT_EQ(gridString(id), QString::fromLatin1(text)) << id;
    // RoleKind holds either a plain VARIANT type, such as VT_BOOL for 6000, or an ItemKind value.
    // The kind goes beyond the data type: Width and Scale are both reals and still have different
    // kinds.
    const std::pair<DISPID, int> kinds[] = {{6000, VT_BOOL},
                                            {fake::Width, ItemKindReal4},
                                            {fake::Scale, ItemKindReal8},
                                            {fake::Count, ItemKindInteger},
                                            {fake::Name, ItemKindPropertyPage},
                                            {fake::Folder, ItemKindFolder},
                                            {fake::Dash, ItemKindDashStyle},
                                            {fake::StartCap, ItemKindStartCap},
                                            {fake::Shading, ItemKindPredefined},
                                            {fake::Position, ItemKindPoint},
                                            {fake::Color, ItemKindAlphaColor},
                                            {fake::Note, ItemKindText}};
    for (const auto& [id, kind] : kinds) {
        ASSERT_TRUE(row(id)) << id;
        EXPECT_EQ(row(id)->data(0, RoleKind).toInt(), kind) << id;
    }
}

TEST_F(PropertyGrid, EditorsShowTheValuesAndRangesTheObjectGives) {
    ASSERT_EQ(browser->SetObject(unknown()), S_OK);
    // A point of (2.7, -1.9) shows 2 and -1.
    ASSERT_TRUE(editor<QSpinBox>(fake::Position, "PointX"));
    EXPECT_EQ(editor<QSpinBox>(fake::Position, "PointX")->value(), 2);
    // The fraction is cut towards zero, so -1.9 becomes -1; rounding down or to the nearest would
    // give -2.
    EXPECT_EQ(editor<QSpinBox>(fake::Position, "PointY")->value(), -1);
    // Width 1..30: a slider over that range.
    QSlider* width = editor<QSlider>(fake::Width, "Slider");
    ASSERT_TRUE(width);
    EXPECT_EQ(width->minimum(), 1);
    EXPECT_EQ(width->maximum(), 30);
    EXPECT_EQ(width->value(), 5);
    // An integer range of 0.5 to 9.7 gives a slider from 0 to 9.
    QSlider* count = editor<QSlider>(fake::Count, "Slider");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->minimum(), 0);
    // Both ends are cut: 0.5 becomes 0 and 9.7 becomes 9. Rounding the upper end would give 10, a
    // value outside the object's range.
    EXPECT_EQ(count->maximum(), 9);
    // A real range with step -1 gets step 1.
    QSlider* scale = editor<QSlider>(fake::Scale, "Slider");
    ASSERT_TRUE(scale);
    // The step is kept on the slider and in the row's data, and both have to hold the corrected 1
    // instead of the object's -1.
    EXPECT_EQ(scale->property("stepValue").toDouble(), 1.0);
    EXPECT_EQ(row(fake::Scale)->data(0, RoleStep).toDouble(), 1.0);
    // Line types: seven caps, five dash styles, the current one chosen.
    ASSERT_TRUE(editor<QComboBox>(fake::StartCap, "LineTypeEditor"));
    EXPECT_EQ(editor<QComboBox>(fake::StartCap, "LineTypeEditor")->count(), 7);
    // 17 is the cap's value, kept as the entry's item data. It cannot be an index, as the list has
    // only seven entries.
    EXPECT_EQ(editor<QComboBox>(fake::StartCap, "LineTypeEditor")->currentData().toInt(), 17);
    EXPECT_EQ(editor<QComboBox>(fake::Dash, "LineTypeEditor")->count(), 5);
    EXPECT_EQ(row(fake::Dash)->data(0, RoleButton).toInt(), 4);
    // A predefined value matching no entry: empty, with the first entry's picture.
    QComboBox* shading = editor<QComboBox>(fake::Shading, "PredefinedEditor");
    ASSERT_TRUE(shading);
    EXPECT_EQ(shading->count(), 2);
    EXPECT_EQ(shading->currentIndex(), -1);
    EXPECT_EQ(row(fake::Shading)->text(1), QString());
    // Picture ids follow the order of the entries from kFirstImageId on, so entry 1 has
    // kFirstImageId + 1, as the edit test below checks.
    EXPECT_EQ(row(fake::Shading)->data(0, RoleImage).toInt(), kFirstImageId);
    EXPECT_FALSE(editor<QLabel>(fake::Shading, "ValueImage")->isHidden());
    EXPECT_EQ(pane()->images().size(), 2);
    // A text property with a page has the expand button; plain text has none.
    EXPECT_TRUE(editor<QToolButton>(fake::Name, "ExpandButton"));
    EXPECT_FALSE(editor<QToolButton>(fake::Note, "ExpandButton"));
    EXPECT_TRUE(editor<QToolButton>(fake::Folder, "ExpandButton"));
    // Only the current row has an editor; the others show their values as text.
    ASSERT_TRUE(pane()->editorOf(row(fake::Width)));
    int editors = 0;
    // The casts make every entry an int, since a braced list in a range for needs a single element
    // type. Asking for Width's editor made its row current, so it is the one row of these five
    // with a widget in column 1.
    for (DISPID id : {6000, int(fake::Width), int(fake::Count), int(fake::Name), int(fake::Position)})
        if (pane()->grid()->itemWidget(row(id), 1)) ++editors;
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(row(fake::Position)->text(1), QStringLiteral("2; -1"));
    EXPECT_EQ(row(fake::Scale)->text(1), QStringLiteral("1.5"));
    // The colour with transparency: its four sub-rows.
    ASSERT_EQ(row(fake::Color)->childCount(), 4);
    // The sub-rows have a fixed order that other tests rely on: index 0 is the transparency, index
    // 1 is red.
    EXPECT_EQ(row(fake::Color)->child(0)->text(0), QStringLiteral("Transparency"));
    EXPECT_EQ(row(fake::Color)->data(0, RoleValue).value<QColor>(), QColor(10, 20, 30, 128));
}

TEST_F(PropertyGrid, EditsAreWrittenBackByKind) {
    ASSERT_EQ(browser->SetObject(unknown()), S_OK);
    // A VT_R4 edited to 0.1 is written as the double nearest the float 0.1.
    QDoubleSpinBox* width = editor<QDoubleSpinBox>(fake::Width, "RealEditor");
    ASSERT_TRUE(width);
    width->setValue(0.1);
    // setValue does not emit editingFinished, which in use comes from Enter or from leaving the
    // box, so the test sends it. The slider further down writes on setValue alone.
    emit width->editingFinished();
    ASSERT_TRUE(lastWrite(fake::Width));
    EXPECT_EQ(lastWrite(fake::Width)->vt(), VT_R8);
    // Exact equality holds because widening a float to a double loses nothing. A value written
    // without passing through float would arrive as the double 0.1 and fail here.
    EXPECT_EQ(lastWrite(fake::Width)->r8(), 0.10000000149011612);
    // The slider writes too.
    editor<QSlider>(fake::Width, "Slider")->setValue(12);
    EXPECT_EQ(lastWrite(fake::Width)->r8(), 12.0);
    // A point is a new value object from the object, written as VT_UNKNOWN.
    QSpinBox* x = editor<QSpinBox>(fake::Position, "PointX");
    x->setValue(40);
    emit x->editingFinished();
    ASSERT_TRUE(lastWrite(fake::Position));
    EXPECT_EQ(object->created, 1);
    EXPECT_EQ(object->positionX, 40.0f);
    // An edit of one coordinate writes both, each taken from its box. Y was shown as -1 for -1.9,
    // so -1 is what the object receives along with the new X of 40.
    EXPECT_EQ(object->positionY, -1.0f);
    // The colour's transparency sub-row.
    ASSERT_TRUE(pane()->editorOf(row(fake::Color)));
    // The box sits in the sub-row's own cell, where the editor helper does not look, so it is
    // fetched from the grid. The colour row's editor is asked for first to make that row current.
    auto* alpha = qobject_cast<QSpinBox*>(pane()->grid()->itemWidget(row(fake::Color)->child(0), 1));
    ASSERT_TRUE(alpha);
    alpha->setValue(77);
    emit alpha->editingFinished();
    EXPECT_EQ(object->alpha, 77);
    // The new colour carries the untouched channels along: red is still 10 after an edit of the
    // transparency.
    EXPECT_EQ(object->red, 10);
    // Predefined: the entry's value from GetPredefinedValue.
    QComboBox* shading = editor<QComboBox>(fake::Shading, "PredefinedEditor");
    shading->setCurrentIndex(1);
    // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the test
    // emits it to stand for the choice.
    emit shading->activated(1);
    ASSERT_TRUE(lastWrite(fake::Shading));
    // The 2 is what the object answers for the second entry; writing the index would give 1.
    EXPECT_EQ(*lastWrite(fake::Shading), KpVariant::fromI4(2));
    EXPECT_EQ(row(fake::Shading)->data(0, RoleImage).toInt(), kFirstImageId + 1);
    // Line types and checks.
    QComboBox* dash = editor<QComboBox>(fake::Dash, "LineTypeEditor");
    dash->setCurrentIndex(4);
    emit dash->activated(4);
    EXPECT_EQ(*lastWrite(fake::Dash), KpVariant::fromI4(4));
    editor<QCheckBox>(6000, "CheckEditor")->setChecked(false);
    EXPECT_EQ(*lastWrite(6000), KpVariant::fromBool(VARIANT_FALSE));
    // Text.
    QLineEdit* note = editor<QLineEdit>(fake::Note, "TextEditor");
    note->setText(QStringLiteral("Chalk"));
    emit note->editingFinished();
    EXPECT_EQ(*lastWrite(fake::Note), KpVariant(QStringLiteral("Chalk")));
}

TEST_F(PropertyGrid, FailingValueObjectsAndPredefinedValuesWriteNothing) {
    ASSERT_EQ(browser->SetObject(unknown()), S_OK);
    // The failures are switched on only after SetObject, so the grid is built normally and they
    // strike the write-back alone.
    object->failCreate = true;
    object->failPredefinedValue = true;
    const qsizetype before = object->writes.size();
    QSpinBox* x = editor<QSpinBox>(fake::Position, "PointX");
    x->setValue(41);
    emit x->editingFinished();
    QComboBox* shading = editor<QComboBox>(fake::Shading, "PredefinedEditor");
    emit shading->activated(0);
    EXPECT_EQ(object->writes.size(), before);
}

TEST_F(PropertyGrid, AChangeTheObjectReportsFromInsideThePutDoesNotRebuild) {
    ASSERT_EQ(browser->SetObject(unknown()), S_OK);
    // Taken after SetObject, so that only rebuilds from here on count.
    const int rebuilds = object->rebuilds;
    QLineEdit* note = editor<QLineEdit>(fake::Note, "TextEditor");
    note->setText(QStringLiteral("x"));
    emit note->editingFinished();
    ASSERT_TRUE(lastWrite(fake::Note));
    EXPECT_EQ(object->rebuilds, rebuilds);
    // The put runs inside the line edit's own signal, and a rebuild at that moment would replace
    // the row whose edit is still being handled. The request is dropped and counted instead.
    EXPECT_EQ(browser->refusedRebuilds(), 1);
    // The same notification outside a put rebuilds.
    object->propertyNotify.changed(fake::Note);
    EXPECT_EQ(object->rebuilds, rebuilds + 1);
    // After SetObject(null) the browser listens no more.
    browser->SetObject(nullptr);
    // The fake sends the same notification as before, so an unchanged count shows that the
    // connection was cut and not that the fake kept quiet.
    object->propertyNotify.changed(fake::Note);
    EXPECT_EQ(object->rebuilds, rebuilds + 1);
}

TEST_F(PropertyGrid, AnObjectLetGoDuringItsPutStaysUntilTheWriteIsDone) {
    ASSERT_EQ(browser->SetObject(unknown()), S_OK);
    // Needed because the callback resets the fixture's pointer. From then on raw is valid only as
    // long as the browser's side holds its reference.
    CFakeObject* raw = object.get();
    HRESULT during = S_OK;
    raw->duringPut = [&](DISPID) {
        object.reset(); // the test's reference goes
        // Called in the middle of the put. Were it accepted, the last reference could go while the
        // object's own method is still running.
        during = browser->SetObject(nullptr);
    };
    QLineEdit* note = editor<QLineEdit>(fake::Note, "TextEditor");
    note->setText(QStringLiteral("gone"));
    emit note->editingFinished();
    EXPECT_EQ(during, E_FAIL) << "no new object while writing";
    EXPECT_TRUE(pane()->hasObject());
    EXPECT_EQ(raw->note, QStringLiteral("gone"));
    // The callback captures locals of this test by reference, so it is removed while the object is
    // still alive. The next line may free the object, and raw must not be used after it.
    raw->duringPut = nullptr;
    EXPECT_EQ(browser->SetObject(nullptr), S_FALSE);
}

TEST_F(PropertyGrid, BadAnswersAreCutOrRefusedWithoutAWrite) {
    object->shadingNames << QStringLiteral("Third"); // three strings, two cookies
    object->longName = true;                           // a 1 MiB caption
    object->widthMinimum = std::numeric_limits<double>::quiet_NaN();
    object->name = QString(1 << 20, QLatin1Char('n')); // a 1 MiB text
    object->categories[fake::Name] = -9;
    ASSERT_EQ(browser->SetObject(unknown()), S_OK);
    // Strings and cookies are paired, so the third string, which has no cookie to ask a value
    // with, gets no entry.
    EXPECT_EQ(editor<QComboBox>(fake::Shading, "PredefinedEditor")->count(), 2);
    EXPECT_LE(row(fake::Width)->text(0).size(), 1024);
    EXPECT_FALSE(editor<QSlider>(fake::Width, "Slider")) << "no slider for a range that is not a number";
    QLineEdit* name = editor<QLineEdit>(fake::Name, "TextEditor");
    ASSERT_TRUE(name);
    // A text this long is shown but cannot be edited, so leaving the box cannot replace the
    // object's full text with what the row holds.
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_FALSE(lastWrite(fake::Name));
}

TEST_F(PropertyGrid, ARangedRealThatIsNoNumberShowsAnEmptyValueAndNoSliderPosition) {
    // Here the values are bad while Width's range is good, so the slider is made but hidden. In
    // the test before, the range itself was bad and no slider was made.
    object->width = std::numeric_limits<float>::quiet_NaN();
    object->scale = -std::numeric_limits<double>::infinity();
    ASSERT_EQ(browser->SetObject(unknown()), S_OK);
    EXPECT_EQ(row(fake::Scale)->text(1), QString());
    // The value cells (with their sliders) are painted without the editor.
    window->show();
    // grab paints the whole window into a pixmap, which runs the cell painting with NaN and minus
    // infinity. Converting either to an integer position would be undefined behaviour.
    EXPECT_FALSE(window->grab().isNull());
    QDoubleSpinBox* width = editor<QDoubleSpinBox>(fake::Width, "RealEditor");
    ASSERT_TRUE(width);
    EXPECT_TRUE(width->text().trimmed().isEmpty());
    QSlider* slider = editor<QSlider>(fake::Width, "Slider");
    ASSERT_TRUE(slider);
    EXPECT_TRUE(slider->isHidden()) << "no position for a value that is no number";
    // Leaving the empty box writes nothing; a typed number is written and placed.
    emit width->editingFinished();
    EXPECT_FALSE(lastWrite(fake::Width));
    width->setValue(12);
    emit width->editingFinished();
    ASSERT_TRUE(lastWrite(fake::Width));
    EXPECT_EQ(lastWrite(fake::Width)->toDouble().value_or(0), 12.0);
    EXPECT_FALSE(slider->isHidden());
    EXPECT_EQ(slider->value(), 12);
    // Moves the editor on to Scale, so Width's cell shows text again. The pointers width and
    // slider must not be used from here on.
    pane()->grid()->setCurrentItem(row(fake::Scale));
    EXPECT_EQ(row(fake::Width)->text(1), QStringLiteral("12.0"));
    ASSERT_TRUE(editor<QDoubleSpinBox>(fake::Scale, "RealEditor"));
    EXPECT_TRUE(editor<QDoubleSpinBox>(fake::Scale, "RealEditor")->text().trimmed().isEmpty());
    EXPECT_FALSE(window->grab().isNull());
}

// An object whose type information describes ten thousand properties.
class CManyProperties : public kp::ComObject<CManyProperties, IDispatch, IPerPropertyBrowsing2,
                                             kp::Via<IPerPropertyBrowsing, IPerPropertyBrowsing2>> {
public:
    HRESULT GetTypeInfoCount(UINT* c) override { return *c = 1, S_OK; }
    // Describes 10000 readable VT_BOOL properties with the ids 100 to 10099, none of them marked
    // hidden. detach hands the reference to the caller, who has to release it.
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        std::vector<kp::TypeInfoFunction> functions(10000);
        for (int i = 0; i < 10000; ++i) {
            functions[size_t(i)].memid = 100 + i;
            functions[size_t(i)].kind = INVOKE_PROPERTYGET;
            functions[size_t(i)].type = VT_BOOL;
        }
        *out = kp::makeTypeInfo(kp::iidOf<IDispatch>(), std::move(functions)).detach();
        return S_OK;
    }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant* result, EXCEPINFO*, UINT*) override {
        if (result) *result = KpVariant::fromBool(VARIANT_TRUE);
        return S_OK;
    }
    // Apart from SetLocaleID, the methods from here on refuse, so the rows rest on the type
    // information and on Invoke alone.
    HRESULT GetDisplayString(DISPID, QString*) override { return E_NOTIMPL; }
    HRESULT MapPropertyToPage(DISPID, CLSID*) override { return E_FAIL; }
    HRESULT GetPredefinedStrings(DISPID, CALPOLESTR*, CADWORD*) override { return E_NOTIMPL; }
    HRESULT GetPredefinedValue(DISPID, DWORD, KpVariant*) override { return E_NOTIMPL; }
    HRESULT SetLocaleID(LCID) override { return S_OK; }
    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT GetPropertyDisplayName(DISPID, QString*) override { return E_FAIL; }
    HRESULT GetPredefinedStringsWithIcons(DISPID, CALPOLESTR*, CADWORD*, QList<intptr_t>*) override { return E_NOTIMPL; }
    HRESULT GetPropertyRange(DISPID, double*, double*, float*) override { return E_FAIL; }
    HRESULT CreatePropertyValue(DISPID, IUnknown**) override { return E_FAIL; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
};

TEST_F(PropertyGrid, TenThousandFunctionsAreReadUpToTheLimit) {
    kp::ComPtr<CManyProperties> many = CManyProperties::create();
    ASSERT_EQ(browser->SetObject(static_cast<IDispatch*>(many.get())), S_OK);
    // The object offers no categorizer, so all its properties share one top-level row and the
    // child count below is the number of properties read.
    ASSERT_EQ(pane()->grid()->topLevelItemCount(), 1);
    // Equal, not just at most: each function read is a visible property and gives a row, so the
    // count stops exactly at the limit.
    EXPECT_EQ(pane()->grid()->topLevelItem(0)->childCount(), int(kMostFunctions));
}

TEST_F(PropertyGrid, ButtonsOpenThePageOrTheChooserAndWriteWhatWasChosen) {
    ASSERT_EQ(browser->SetObject(unknown()), S_OK);
    QList<kp::ComPtr<IUnknown>> pageObjects;
    DISPID pageProperty = 0;
    EXPECT_FALSE(openPropertyPage(fake::kNamePage, nullptr, {}, 0, fake::Name)) << "no maker registered";
    registerPropertyPage(fake::kNamePage, [&](QWidget*, const QList<kp::ComPtr<IUnknown>>& objects, LCID, DISPID id) {
        pageObjects = objects;
        pageProperty = id;
        // With no dialog returned there is nothing to run, so the click below comes back at once
        // with the arguments recorded.
        return static_cast<QDialog*>(nullptr);
    });
    editor<QToolButton>(fake::Name, "ExpandButton")->click();
    // The maker captures locals by reference and must not stay registered after the test. It is
    // removed before the first ASSERT that follows, since a failing one would leave the function
    // early.
    unregisterPropertyPage(fake::kNamePage);
    ASSERT_EQ(pageObjects.size(), 1);
    // COM guarantees one address per object only for an IUnknown obtained by QueryInterface, hence
    // the query on the expected side.
    EXPECT_EQ(pageObjects[0].get(), kp::query<IUnknown>(unknown()).get());
    EXPECT_EQ(pageProperty, fake::Name);
    EXPECT_FALSE(lastWrite(fake::Name)) << "a page row writes nothing itself";

    // Stands in for the folder dialog, which would wait for a user. The chooser is given the
    // current value as its start, so /tmp becomes /tmp/lessons.
    pane()->chooseFolder = [](QWidget*, const QString& start, QString* chosen) {
        *chosen = start + QStringLiteral("/lessons");
        return true;
    };
    editor<QToolButton>(fake::Folder, "ExpandButton")->click();
    ASSERT_TRUE(lastWrite(fake::Folder));
    EXPECT_EQ(*lastWrite(fake::Folder), KpVariant(QStringLiteral("/tmp/lessons")));
    EXPECT_EQ(editor<QLineEdit>(fake::Folder, "TextEditor")->text(), QStringLiteral("/tmp/lessons"));
}

TEST_F(PropertyGrid, ASmoothStrokeShowsItsWidthAndColourAndTakesTheEdits) {
    kp::ComPtr<CKpSmoothStroke> stroke = CKpSmoothStroke::create();
    ASSERT_TRUE(stroke);
    ASSERT_EQ(browser->SetObject(kp::query<IUnknown>(static_cast<IKpStroke*>(stroke.get())).get()), S_OK);
    for (DISPID hidden : {4000, 4001, 4002, 4003, 4004}) EXPECT_FALSE(row(hidden)) << hidden;
    for (DISPID shown : {6000, 6001, 6002}) EXPECT_TRUE(row(shown)) << shown;
    EXPECT_EQ(row(6002)->text(0), QStringLiteral("Drag cloning"));
    QSlider* width = editor<QSlider>(kp::DISPID_StrokeWidth, "Slider");
    ASSERT_TRUE(width);
    EXPECT_EQ(width->minimum(), 1);
    EXPECT_EQ(width->maximum(), 30);
    width->setValue(12);
    float now = 0;
    stroke->get_width(&now);
    // The slider's 12 has reached the stroke itself; 12 is exact in a float, so plain equality
    // will do.
    EXPECT_EQ(now, 12.0f);
    // The colour row writes a fresh colour object of the stroke.
    ASSERT_TRUE(row(kp::DISPID_StrokeDrawColor));
    EXPECT_EQ(row(kp::DISPID_StrokeDrawColor)->data(0, RoleKind).toInt(), ItemKindAlphaColor);
    QTreeWidgetItem* color = row(kp::DISPID_StrokeDrawColor);
    ASSERT_TRUE(pane()->editorOf(color));
    auto* red = qobject_cast<QSpinBox*>(pane()->grid()->itemWidget(color->child(1), 1));
    ASSERT_TRUE(red);
    red->setValue(200);
    emit red->editingFinished();
    kp::ComPtr<IKpColor> drawn;
    // The colour is fetched only after the edit, because the write gives the stroke another colour
    // object and one fetched earlier would still show the old red.
    stroke->get_DrawColor(drawn.put());
    ASSERT_TRUE(drawn);
    unsigned char r = 0;
    drawn->get_Red(&r);
    EXPECT_EQ(r, 200);
}

} // namespace

TEST(PropertyBrowserByName, TheFrameServerMakesItByItsName) {
    kptest::ensureWidgetApp();
    // A raw pointer that carries the reference given by the creation, so the test has to call
    // Release itself at the end.
    IKpPropertyBrowser* browser = nullptr;
    ASSERT_EQ(KpHelperSystem::CreateObjectFromModule(QStringLiteral("Shellward.dll"),
                                                     QStringLiteral("Shellward.KpPropertyBrowser"), &browser),
              S_OK);
    ASSERT_TRUE(browser);
    kp::ComPtr<IPropertyNotifySink> sink;
    EXPECT_EQ(browser->QueryInterface(kp::iidOf<IPropertyNotifySink>(), sink.putVoid()), S_OK);
    kp::ComPtr<IConnectionPointContainer> points;
    ASSERT_EQ(browser->QueryInterface(kp::iidOf<IConnectionPointContainer>(), points.putVoid()), S_OK);
    kp::ComPtr<IConnectionPoint> events;
    EXPECT_EQ(points->FindConnectionPoint(kp::iidOf<_IKpPropertyBrowserEvents>(), events.put()), S_OK);
    EXPECT_EQ(browser->SetObjects(0, nullptr), E_FAIL);
    EXPECT_EQ(browser->Update(), S_OK) << "no window yet: nothing to update";
    KpVariant none;
    // The same calls made through IDispatch: the method's own result comes back as the result of
    // the invocation. Without arguments SetObjects fails just as it does for a count of 0.
    EXPECT_EQ(kp::invokeDispatch(browser, kp::property_browser::DISPID_SetObjects, DISPATCH_METHOD, {}, &none), E_FAIL);
    EXPECT_EQ(kp::invokeDispatch(browser, kp::property_browser::DISPID_Update, DISPATCH_METHOD, {}, &none), S_OK);
    // The interfaces obtained from the browser are let go first, so that the Release at the end
    // gives back the test's last reference.
    sink.reset();
    points.reset();
    events.reset();
    browser->Release();
}
