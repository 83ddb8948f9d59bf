// The maths items' two property pages and the geometric segment settings
// dialog's starting values.
#include "plugins/mathematics/shell/KpMathPropertyPages.h"

#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

using namespace kp::numerion;

// Takes both property pages through one fixed sequence of COM calls and checks the segment
// dialog's starting values separately. checkPage asks for the page information first, then sets
// and clears sites, then activates, deactivates and activates again under a host that dies first.
// The order matters, because each step relies on the state the one before it left. Site only
// accepts status changes; it exists so that two distinct site objects can be told apart by
// address.
class Site : public kp::ComObject<Site, IPropertyPageSite> {
public:
    HRESULT OnStatusChange(uint32_t) override { return S_OK; }
};

// dialogUnits is the size expected in dialog units; it is converted with the default font, so the
// expected pixels follow the machine's font. A failed ASSERT leaves this function only, and the
// calling test still goes on to the next page.
template <class Page>
void checkPage(QSize dialogUnits) {
    kp::ComPtr<Page> page = Page::create();
    KpPropPageInfo info;
    EXPECT_EQ(page->GetPageInfo(nullptr), E_POINTER);
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(info.title, QStringLiteral("Title"));
    EXPECT_EQ(info.helpFile, QStringLiteral("Help file name"));
    EXPECT_EQ(info.docString, QStringLiteral("Help string"));
    EXPECT_EQ(info.helpContext, 0u);
    EXPECT_EQ(info.size, DialogUnitsToPixels(dialogUnits, QFont()));
    EXPECT_GT(info.size.width(), dialogUnits.width()); // dialog units are smaller than pixels
    // One site at a time; a null site lets it go.
    auto first = Site::create(), second = Site::create();
    EXPECT_EQ(page->SetPageSite(first.get()), S_OK);
    EXPECT_EQ(page->SetPageSite(second.get()), E_UNEXPECTED);
    EXPECT_EQ(page->site(), first.get());
    EXPECT_EQ(page->SetPageSite(nullptr), S_OK);
    EXPECT_EQ(page->site(), nullptr);
    EXPECT_EQ(page->SetPageSite(second.get()), S_OK);
    // The page is an empty widget in the host's rectangle.
    QWidget host;
    // The host handle is the QWidget's own address cast to an integer, not a native window handle.
    EXPECT_EQ(page->Activate(reinterpret_cast<intptr_t>(&host), nullptr, true), E_POINTER);
    const QRect area(4, 6, 300, 120);
    ASSERT_EQ(page->Activate(reinterpret_cast<intptr_t>(&host), &area, true), S_OK);
    ASSERT_TRUE(page->page());
    EXPECT_EQ(page->page()->parentWidget(), &host);
    EXPECT_EQ(page->page()->geometry(), area);
    EXPECT_EQ(page->activeSize(), area.size());
    EXPECT_TRUE(page->page()->children().isEmpty());
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(page->page(), nullptr);
    // Activated again and destroyed with its host: no double deletion.
    {
        // The inner scope ends before the page is deactivated, so the host's destructor deletes
        // the page widget as its child. The page must notice this and report null, and Deactivate
        // must still succeed.
        QWidget other;
        page->Activate(reinterpret_cast<intptr_t>(&other), &area, false);
    }
    EXPECT_EQ(page->page(), nullptr);
    EXPECT_EQ(page->Deactivate(), S_OK);
}

TEST(MathPropertyPages, BothPagesAnswerTheirInformationAndHoldOneSite) {
    // Qt needs the application object before the widgets and fonts in checkPage are made.
    kptest::ensureWidgetApp();
    checkPage<CKpMath2DGeoSegPropPage>({271, 105});
    checkPage<CKpMathToolExpressionsPropPage>({228, 107});
}

TEST(GeoSegmentDialog, StartsFromTheSegmentsValuesAndWritesTheSwitchAtOnce) {
    EXPECT_EQ(GeoSegmentUnitTexts(), (QStringList{"m", "dm", "cm"}));
    EXPECT_EQ(GeoSegmentPrecisionTexts(), (QStringList{"Unit", "Deci", "Percent", "Milli"}));
    GeoSegmentSettings segment;
    segment.midpoint = true;
    segment.midpointLabel = QStringLiteral("M");
    segment.perpendicularSecondLabel = QStringLiteral("Q");
    segment.unit = 2;
    segment.precision = 3;
    QList<bool> written;
    // The writer appends to written by reference, so the list is declared before the dialog and
    // outlives it.
    GeoSegmentDialogStart dialog(segment, [&](bool on) { written << on; });
    EXPECT_EQ(dialog.values(), segment);
    EXPECT_EQ(dialog.unitIndex(), 2);
    EXPECT_EQ(dialog.precisionIndex(), 3);
    dialog.ClickExtraSwitch(true);
    dialog.ClickExtraSwitch(false);
    EXPECT_EQ(written, (QList<bool>{true, false}));
    // Indexes the lists do not have show the first entry.
    for (int bad : {-1, 3, 99}) {
        // The unit list has three entries and the precision list four, hence bad + 1 below. For -1
        // the precision is 0, a valid index; for 3 it is 4, the first one past the end.
        GeoSegmentSettings odd;
        odd.unit = bad;
        odd.precision = bad + 1;
        GeoSegmentDialogStart start(odd, {});
        EXPECT_EQ(start.unitIndex(), 0) << bad;
        EXPECT_EQ(start.precisionIndex(), bad + 1 >= 0 && bad + 1 < 4 ? bad + 1 : 0) << bad;
        start.ClickExtraSwitch(true); // no writer: nothing but the value
        EXPECT_TRUE(start.values().extraSwitch);
    }
}

} // namespace
