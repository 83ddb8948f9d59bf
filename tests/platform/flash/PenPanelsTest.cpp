// The pen list and pen preview panels on their own: the calls of the pen
// list settings dialog and the pages, the list's selection and scrolling,
// and texts that are no pens.
#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"
#include "platform/flash/panels/KpPenListPanel.h"
#include "platform/flash/panels/KpPenPreviewPanel.h"
#include "platform/win/KpKnownFolders.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kp::flash;

namespace {

// Builds one pen text: kind, ";" and a RenderProperty element. extra goes in raw just before "/>",
// so it must be whole attributes or empty. pen("A", 3) gives A;<RenderProperty
// DrawColor="255,10,20,30," Width="3" />.
QString pen(const char* kind, int width, const char* extra = "") {
    return QStringLiteral("%1;<RenderProperty DrawColor=\"255,10,20,30,\" Width=\"%2\" %3/>")
        .arg(QString::fromLatin1(kind))
        .arg(width)
        .arg(QString::fromLatin1(extra));
}

// Registers both panels before the host opens the movie, since the host picks the panel class by
// file name. The caller owns the result and must check it for null, which also stands for a panel
// of another class.
template <class Panel>
std::unique_ptr<Panel> open(const char* movie) {
    RegisterPenListPanel();
    RegisterPenPreviewPanel();
    const QString path = QDir(kp::win::programFolder()).filePath(u"Image/Interface/Neutrality/"_qs + QLatin1String(movie));
    return std::unique_ptr<Panel>(qobject_cast<Panel*>(KpMovieHost::Open(path)));
}

TEST(PenPanels, TheListFollowsTheDialogsCalls) {
    auto list = open<CKpPenListPanel>("PenList.swf");
    ASSERT_NE(list, nullptr) << "registered by file name, with its data file";
    // Four rows of height, so that row 10 further down can only be in view after scrolling.
    list->resize(180, 4 * list->rowHeight());
    // Each pen ends with "|", the last one too; the closing separator must not count as a fourth,
    // empty pen.
    list->CallFunction(FormatInvoke(u"setPenList"_qs, pen("A", 3) + u'|' + pen("B", 5) + u'|' + pen("C", 0) + u'|'));
    ASSERT_EQ(list->pens().size(), 3);
    EXPECT_EQ(list->pens().at(2).width, 0.0) << "a width of 0 is a pen";
    QSignalSpy picked(list.get(), &CKpMoviePanel::FsCommand);
    // Row 1 is the second pen, B, as rows count from 0. The click also selects it, which the move,
    // update and delete calls below build on.
    QTest::mouseClick(list.get(), Qt::LeftButton, {}, list->rowRect(1).center());
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).at(0).toString(), u"onSelectPen"_qs);
    EXPECT_EQ(picked.at(0).at(1).toString(), u"1"_qs);
    // B trades places with C, giving A, C, B, and the selection goes along with the pen from 1 to
    // 2.
    list->CallFunction(FormatInvoke(u"onDownMovePen"_qs, QString()));
    EXPECT_EQ(list->selected(), 2);
    EXPECT_EQ(list->pens().at(2).kind, u"B"_qs);
    list->CallFunction(FormatInvoke(u"onDownMovePen"_qs, QString()));
    EXPECT_EQ(list->selected(), 2) << "the last stays last";
    // Nothing stands before the ";", so the selected pen takes the text: B at index 2 becomes Z.
    list->CallFunction(FormatInvoke(u"onUpdatePen"_qs, u';' + pen("Z", 9)));
    EXPECT_EQ(list->pens().at(2).kind, u"Z"_qs);
    list->CallFunction(FormatInvoke(u"onAddPen"_qs, u';' + pen("D", 4)));
    EXPECT_EQ(list->pens().size(), 4);
    // Deletes Z and leaves A, C, D. D at index 2 shows that adding had left the selection on Z;
    // had it moved to the new pen, D would be gone instead.
    list->CallFunction(FormatInvoke(u"onDelPen"_qs, QString()));
    EXPECT_EQ(list->pens().size(), 3);
    EXPECT_EQ(list->selected(), 0);
    EXPECT_EQ(list->pens().at(2).kind, u"D"_qs);

    // Texts that are no pens, unknown functions and bad calls change nothing.
    const QString before = [&] {
        QString k;
        for (const KpPenSample& p : list->pens()) k += p.kind;
        return k;
    }();
    // In order: a property that is no XML, an empty one, a wrong element, an unknown function, a
    // broken call and a null text. The kinds joined in list order reveal a pen added, lost,
    // replaced or moved.
    for (const QString& bad : {FormatInvoke(u"onAddPen"_qs, u";nonsense"_qs), FormatInvoke(u"onAddPen"_qs, u";X;"_qs),
                               FormatInvoke(u"onUpdatePen"_qs, u";X;<Other/>"_qs), FormatInvoke(u"nope"_qs, QString()),
                               u"<garbage"_qs, QString()}) {
        list->CallFunction(bad);
        QString k;
        for (const KpPenSample& p : list->pens()) k += p.kind;
        EXPECT_EQ(k, before) << bad.toStdString();
    }

    // Many pens: the list scrolls to keep the selected one shown, and stops at its limit.
    QString many;
    // Twenty pens over the limit, with widths running from 1 to 20 again and again; the surplus
    // must be dropped, not the whole list refused.
    for (int i = 0; i < CKpPenListPanel::kMaxPens + 20; ++i) many += pen("M", 1 + i % 20) + u'|';
    list->CallFunction(FormatInvoke(u"setPenList"_qs, many));
    EXPECT_EQ(list->pens().size(), CKpPenListPanel::kMaxPens);
    // The selection stands at 0 after the delete above, so ten moves carry it to 10.
    for (int i = 0; i < 10; ++i) list->CallFunction(FormatInvoke(u"onDownMovePen"_qs, QString()));
    EXPECT_EQ(list->selected(), 10);
    EXPECT_TRUE(list->rect().contains(list->rowRect(10).center())) << "scrolled into view";
    EXPECT_GT(list->firstRow(), 0);
}

TEST(PenPanels, ThePreviewKeepsItsLastPen) {
    auto preview = open<CKpPenPreviewPanel>("PenPreview.swf");
    ASSERT_NE(preview, nullptr);
    preview->resize(200, 150);
    EXPECT_FALSE(preview->pen().has_value());
    // Only the start cap and the dash are given, so the end cap code of 2 checked below is the
    // default for a missing attribute.
    preview->CallFunction(FormatInvoke(u"onPreview"_qs, pen("ID_ITEM_STROKE_SMOOTH", 8, "StartCap=\"20\" DashStyle=\"3\"")));
    ASSERT_TRUE(preview->pen().has_value());
    EXPECT_EQ(preview->pen()->startCapCode, 20);
    EXPECT_EQ(preview->pen()->endCapCode, 2);
    EXPECT_EQ(preview->pen()->dash, 3);
    // A pen without its property, a property without a kind, a call that belongs to the list
    // panel, and a cut-off call. The pen shown before must survive each of them.
    for (const QString& bad : {FormatInvoke(u"onPreview"_qs, u"ID_ITEM_STROKE_SMOOTH;"_qs),
                               FormatInvoke(u"onPreview"_qs, u"<RenderProperty/>"_qs),
                               FormatInvoke(u"setPenList"_qs, pen("X", 2)), u"<invoke"_qs}) {
        preview->CallFunction(bad);
        EXPECT_EQ(preview->pen()->kind, u"ID_ITEM_STROKE_SMOOTH"_qs) << bad.toStdString();
    }
    // Grabbing makes the panel paint, so the drawing code runs with the pen that was kept.
    EXPECT_FALSE(preview->grab().isNull());
}

} // namespace
