// Recognition results: units and spaces from the engine's results, the word
// and line alternatives, the candidate menu (entry texts, a real menu on the
// offscreen platform), typing recognised text into the focused editor, and
// the shared engine's reference count.
#include "resources/text/KpCandidateMenu.h"
#include "resources/text/KpItemText.h"
#include "resources/text/KpRecoEngine.h"
#include "resources/text/KpRecoResult.h"

#include "platform/corvent/KpCorvent.h"
#include "tests/support/KpTestApp.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kp::stowery;

namespace {

// Stroke indexes are inclusive and count within one recognition pass, so (0, 1) covers two
// strokes. The text may hold several candidates joined by |$|, the best known example here being
// "cat|$|cot".
scrivane::Result result(const char* text, int first, int last) { return {text, first, last}; }

// Spaces are units of their own, so they appear in the list as " " between the words.
QStringList texts(const RecoResultList& units) {
    QStringList out;
    for (const auto& u : units) out << u->m_text;
    return out;
}

// A menu runner that records the entries and answers a fixed id.
struct ScriptedMenu {
    // The runner is shared by all callers and keeps a pointer to this object, so the object must
    // stay in place while it is installed. Two of them must not overlap, because the destructor of
    // one would also remove the runner of the other.
    explicit ScriptedMenu(int answer) : answer(answer) {
        SetCandidateMenuRunner([this](QMenu& menu, const QPoint& at) {
            ++runs;
            point = at;
            entries.clear();
            for (QAction* a : menu.actions()) entries << a->text();
            // Reads the member, not the constructor parameter of the same name, so a test can
            // change the answer between two runs, as menu.answer = 0 does further down.
            return this->answer;
        });
    }
    // Takes the pointer to this object out before it dies and leaves the real menu in place, which
    // the test with the real popup depends on.
    ~ScriptedMenu() { SetCandidateMenuRunner(nullptr); }
    int answer;
    int runs = 0;
    QPoint point;
    QStringList entries;
};

kp::ComPtr<CKpItemText> textBox(const QString& text) {
    kp::ComPtr<CKpItemText> item = CKpItemText::create();
    static_cast<IKpPrimitiveItem*>(item.get())->Initialization(10, 10, 300, 60);
    item->PutString(text);
    return item;
}

QString boxText(CKpItemText* box) {
    QString s;
    box->GetString(&s);
    return s;
}

// Text and candidates are given separately. Each call here repeats the word as its own first
// candidate, the same shape a split engine result has.
std::unique_ptr<CRecoResultUnit> word(const QString& text, const QStringList& candidates) {
    auto u = std::make_unique<CRecoResult>();
    u->SetText(text);
    u->candidates = candidates;
    return u;
}

} // namespace

// Only the full three-character separator splits: "a|b$|c" stays one piece. In "a|$||$|b|$|" the
// cuts give a, an empty piece, b and another empty piece, and just a and b are kept.
TEST(RecoResults, CandidateTextSplitsAtTheSeparatorDroppingEmptyPieces) {
    struct Case {
        const char* text;
        QStringList pieces;
    };
    const std::vector<Case> cases = {
        {"cat|$|cut|$|cot", {"cat", "cut", "cot"}},
        {"cat", {"cat"}},
        {"|$||$|", {}},
        {"", {}},
        {"a|$||$|b|$|", {"a", "b"}},
        {"a|b$|c", {"a|b$|c"}},
    };
    for (const Case& c : cases) {
        // The old entry has to vanish even when the text yields no pieces, so the function
        // replaces the list and does not append to it.
        QStringList list{"stale"};
        SplitCandidateText(QString::fromUtf8(c.text), list);
        EXPECT_EQ(list, c.pieces) << c.text;
    }
}

// Spacing depends on the language and the engine type together: 0x409 has it with type 2 and loses
// it with type 3.
TEST(RecoResults, WordsGetSpacesOnlyInLanguagesThatUseThem) {
    struct Case {
        uint16_t language;
        int32_t engineType;
        bool spacing;
    };
    const std::vector<Case> cases = {
        {0x409, 2, true},  {0x407, 2, true},   {0x804, 2, false}, {0x404, 2, false}, {0x411, 2, false},
        {0x412, 2, false}, {0x40D, 2, false}, {0x41E, 2, false}, {0x409, 3, false},
    };
    const std::vector<scrivane::Result> results = {result("the", 0, 1), result("cat|$|cot", 2, 3), result("sat", 4, 5)};
    for (const Case& c : cases) {
        EXPECT_EQ(UsesWordSpacing(c.language, c.engineType), c.spacing) << std::hex << c.language;
        RecoResultList units;
        // The return value counts words, not units: with spacing the list holds five units and the
        // answer is still 3. The six strokes cover indexes 0 to 5, and an empty box function is
        // accepted.
        EXPECT_EQ(MakeResultUnits(results, 6, 0, 0, UsesWordSpacing(c.language, c.engineType), {}, units), 3);
        EXPECT_EQ(texts(units), c.spacing ? QStringList({"the", " ", "cat", " ", "sat"}) : QStringList({"the", "cat", "sat"}));
    }
}

// A result is dropped when it has no candidate left after splitting or when its strokes are not a
// forward range inside the pass. With 4 strokes the valid indexes are 0 to 3, so 3 to 9 is refused
// as a whole and not cut down.
TEST(RecoResults, UnitsCarryIdsStrokesAndBoxesAndBadResultsMakeNone) {
    const std::vector<scrivane::Result> results = {
        result("one|$|on", 0, 1),
        result("", 2, 2),          // no candidate
        result("|$||$|", 2, 2),    // only separators
        result("far", 3, 9),       // strokes the pass did not hand over
        result("back", 2, 1),      // backwards
        result("neg", -1, 0),
        result("two", 2, 3),
    };
    RecoResultList units;
    std::vector<std::pair<int, int>> boxed;
    // The 10 is added to the stroke indexes of each result and the 500 is the id of the first one.
    // The box function receives the shifted indexes: "two" has strokes 2 and 3 in the pass and
    // asks for 12 and 13.
    const int made = MakeResultUnits(results, 4, 10, 500, true,
                                     [&](int f, int l) {
                                         boxed.emplace_back(f, l);
                                         return QRectF(f, l, 1, 1);
                                     },
                                     units);
    EXPECT_EQ(made, 2);
    // Two words and one space: the five dropped results between the words leave no extra spaces
    // behind.
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0]->id, 500);
    EXPECT_EQ(units[0]->candidates, QStringList({"one", "on"}));
    EXPECT_EQ(units[0]->firstStroke, 10);
    EXPECT_EQ(units[0]->lastStroke, 11);
    EXPECT_TRUE(units[1]->IsSpace());
    EXPECT_TRUE(units[1]->candidates.isEmpty());
    // A space belongs to no ink, which -1 marks.
    EXPECT_EQ(units[1]->firstStroke, -1);
    // "two" is at position 6 of the results, so its id is 500 + 6, although it is only the second
    // word made.
    EXPECT_EQ(units[2]->id, 506) << "the id counts the result's position";
    EXPECT_EQ(units[2]->inkBox, QRectF(12, 13, 1, 1));
    // The box function is called once for each word kept, and neither for a space nor for a
    // dropped result.
    EXPECT_EQ(boxed, (std::vector<std::pair<int, int>>{{10, 11}, {12, 13}}));
}

// The range is inclusive and is clipped to the strokes there are: -4 to 9 becomes 0 to 1. A range
// wholly outside, or an empty list, gives an empty rectangle at the origin.
TEST(RecoResults, UnionOfStrokeBoundsIsCutToTheStrokes) {
    TevInputStroke a, b;
    a.PenDown(0, TevInputPoint(0, 0));
    a.PenUp(0, TevInputPoint(10, 0));
    b.PenDown(0, TevInputPoint(100, 50));
    b.PenUp(0, TevInputPoint(100, 60));
    const std::vector<TevInputStroke*> strokes = {&a, &b};
    EXPECT_EQ(UnionStrokeBounds(strokes, 0, 0), a.GetBounds());
    EXPECT_EQ(UnionStrokeBounds(strokes, -4, 9), a.GetBounds().united(b.GetBounds()));
    EXPECT_EQ(UnionStrokeBounds(strokes, 2, 5), QRectF(0, 0, 0, 0));
    EXPECT_EQ(UnionStrokeBounds({}, 0, 0), QRectF(0, 0, 0, 0));
}

// Each recognition adds a record, even for a word already listed, but the candidates are gathered
// in the first record of that word. The third call adds only "cot" to the first "cat", since "cut"
// is there already, and its own record keeps an empty list.
TEST(RecoResults, AWordRecognisedAgainAddsItsNewCandidatesToItsFirstRecord) {
    WordAlternativesList list;
    AddWordAlternatives(list, *word("cat", {"cat", "cut"}));
    AddWordAlternatives(list, *word("dog", {"dog"}));
    AddWordAlternatives(list, *word("cat", {"cat", "cot", "cut"}));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].word, "cat");
    EXPECT_EQ(list[0].alternatives, QStringList({"cat", "cut", "cot"}));
    EXPECT_TRUE(list[2].alternatives.isEmpty());
    // Case counts.
    AddWordAlternatives(list, *word("Cat", {"Cat", "Cot"}));
    EXPECT_EQ(list[3].alternatives, QStringList({"Cat", "Cot"}));
}

// The number of lines is one less than the shortest candidate list: 3, 5 and 4 candidates give two
// lines, 2 and 2 give one, and a word with a single candidate leaves none. Line n joins candidate
// n of every word.
TEST(RecoResults, LineAlternativesFollowTheFewestCandidates) {
    struct Case {
        std::vector<QStringList> words;
        QStringList lines;
        // The first line is the text already in the box, so the menu starts with the second. With
        // only one line, Cancel stands alone.
        QStringList menu;  // what the line menu offers
    };
    const std::vector<Case> cases = {
        {{{"a0", "a1", "a2"}, {"b0", "b1", "b2", "b3", "b4"}, {"c0", "c1", "c2", "c3"}},
         {"a0 b0 c0", "a1 b1 c1"},
         {" 1.a1 b1 c1", " Cancel"}},
        {{{"x0", "x1"}, {"y0", "y1"}}, {"x0 y0"}, {" Cancel"}},
        {{{"x0", "x1"}, {"only"}}, {}, {}},
    };
    for (const Case& c : cases) {
        RecoResultList units;
        // Passing true puts space units between the words. They have no candidates and must not
        // count as the shortest list, or no line would ever be built.
        for (const QStringList& w : c.words) AppendResultUnit(units, word(w[0], w), true);
        // A list left from an earlier recognition has to be emptied first.
        WordAlternativesList list{{"stale", {}}};
        BuildLineAlternatives(list, units);
        QStringList lines;
        for (const auto& r : list) lines << r.word;
        EXPECT_EQ(lines, c.lines);

        kptest::ensureWidgetApp();
        // value(0) gives an empty string when there are no lines, where an index would be out of
        // range.
        kp::ComPtr<CKpItemText> box = textBox(c.lines.value(0));
        ScriptedMenu menu(0);
        const int answer = ShowLineAlternatives(box.get(), list, QPoint(40, 30), 0, 3);
        // With no lines the answer is 3 and no menu runs. Otherwise the scripted 0, a menu closed
        // without a choice, comes back as 0.
        EXPECT_EQ(answer, c.lines.isEmpty() ? 3 : 0);
        EXPECT_EQ(menu.runs, c.lines.isEmpty() ? 0 : 1);
        EXPECT_EQ(menu.entries, c.menu);
        if (menu.runs) EXPECT_EQ(menu.point, QPoint(40, 30));
    }
}

// The entries count from 1 and entry n stands for list[n], as list[0] is the current line. With
// three lines Cancel is entry 3, and the answer is 1 for a replaced line, 2 for Cancel and 0 for a
// menu closed without a choice. Comparing texts would mistake choice 1 for Cancel.
TEST(RecoResults, TheLineMenusCancelIsToldByItsPlace) {
    kptest::ensureWidgetApp();
    // A line that reads "Cancel" is a line like any other.
    const WordAlternativesList list = {{"Cancan", {}}, {"Cancel", {}}, {"Camel", {}}};
    struct Case {
        int chosen;
        int answer;
        QString text;
    };
    for (const Case& c : std::vector<Case>{{1, 1, "Cancel"}, {2, 1, "Camel"}, {3, 2, "Cancan"}, {0, 0, "Cancan"}}) {
        kp::ComPtr<CKpItemText> box = textBox(QStringLiteral("Cancan"));
        ScriptedMenu menu(c.chosen);
        // The range 0 to 6 covers all of "Cancan", so a chosen line replaces the whole text.
        EXPECT_EQ(ShowLineAlternatives(box.get(), list, QPoint(1, 1), 0, 6), c.answer) << c.chosen;
        EXPECT_EQ(menu.entries, QStringList({" 1.Cancel", " 2.Camel", " Cancel"}));
        EXPECT_EQ(boxText(box.get()), c.text);
    }
    // No scripted runner is installed here, so a missing box must be answered before a menu opens,
    // or the real one would wait for input.
    EXPECT_EQ(ShowLineAlternatives(nullptr, list, QPoint(1, 1), 0, 1), 3);
}

// The word itself is left out of the menu, so entry 2 is "cot", the third candidate. The range 4
// to 7 excludes its end and covers just the three letters of "cat".
TEST(RecoResults, ATappedWordOffersItsOtherCandidatesAndTheChoiceReplacesIt) {
    kptest::ensureWidgetApp();
    WordAlternativesList list;
    AddWordAlternatives(list, *word("cat", {"cat", "cut", "cot"}));
    AddWordAlternatives(list, *word("dog", {"dog"}));
    kp::ComPtr<CKpItemText> box = textBox(QStringLiteral("the cat sat"));
    {
        ScriptedMenu menu(2);
        EXPECT_TRUE(ShowWordAlternatives(box.get(), list, QStringLiteral("cat"), 4, 7));
        EXPECT_EQ(menu.entries, QStringList({" 1.cut", " 2.cot"}));
        EXPECT_EQ(boxText(box.get()), QStringLiteral("the cot sat"));
    }
    {
        // The answer 1 would replace text if a menu did open, so the two calls below also show
        // that none did.
        ScriptedMenu menu(1);
        EXPECT_FALSE(ShowWordAlternatives(box.get(), list, QStringLiteral("dog"), 0, 3));
        EXPECT_FALSE(ShowWordAlternatives(box.get(), list, QStringLiteral("bird"), 0, 3));
        EXPECT_EQ(menu.runs, 0) << "a word with a single candidate opens no menu";
        menu.answer = 0;
        // The box reads "cot" by now, yet the lookup still finds "cat", because it goes by the
        // word passed in and not by the text of the box.
        EXPECT_FALSE(ShowWordAlternatives(box.get(), list, QStringLiteral("cat"), 4, 7));
        EXPECT_EQ(boxText(box.get()), QStringLiteral("the cot sat"));
    }
}

// Numbers are padded to two places, so the ninth entry starts with a blank and the tenth does not.
// With true, the last text becomes the unnumbered Cancel entry. A lone "&" is doubled because Qt
// takes a single one in an action's text as a shortcut mark.
TEST(CandidateMenu, EntryTextsNumberTheCandidates) {
    EXPECT_EQ(CandidateMenuEntryTexts({"cat", "cot", "Cancel"}, true), QStringList({" 1.cat", " 2.cot", " Cancel"}));
    EXPECT_EQ(CandidateMenuEntryTexts({"&", "a&b"}, false), QStringList({" 1.&&", " 2.a&b"}));
    QStringList twelve;
    for (int i = 0; i < 12; ++i) twelve << QStringLiteral("w%1").arg(i);
    const QStringList entries = CandidateMenuEntryTexts(twelve, false);
    EXPECT_EQ(entries[8], " 9.w8");
    EXPECT_EQ(entries[9], "10.w9");
    EXPECT_EQ(entries[11], "12.w11");
    EXPECT_TRUE(CandidateMenuEntryTexts({}, true).isEmpty());
    // An empty list answers 0 at once, the same value as a menu closed without a choice.
    EXPECT_EQ(ShowCandidateMenu({}, nullptr, QPoint(0, 0), false), 0);
}

// The answer is the one-based position of the entry, Cancel included: the first Down selects entry
// 1, so three of them and Return give 3. Escape gives 0.
TEST(CandidateMenu, ARealMenuAnswersTheChosenIdAndEscapeGivesNothing) {
    kptest::ensureWidgetApp();
    struct Case {
        std::vector<int> keys;
        int answer;
    };
    const std::vector<Case> cases = {
        {{Qt::Key_Escape}, 0},
        {{Qt::Key_Down, Qt::Key_Return}, 1},
        {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 3},
    };
    for (const Case& c : cases) {
        QPoint shownAt;
        QStringList shown;
        // The call below blocks until the menu closes, so the keys are queued beforehand and
        // arrive from the menu's own event loop. The captured locals are still alive then.
        QTimer::singleShot(0, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_TRUE(popup);
            shownAt = popup->pos();
            for (QAction* a : popup->actions()) shown << a->text();
            for (int key : c.keys) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                // Sent straight to the popup, so the test does not depend on which window the
                // platform gives the keyboard to.
                QApplication::sendEvent(popup, &press);
            }
        });
        EXPECT_EQ(ShowCandidateMenu({"cat", "cot", "Cancel"}, nullptr, QPoint(120, 80), true), c.answer);
        EXPECT_EQ(shown, QStringList({" 1.cat", " 2.cot", " Cancel"}));
        EXPECT_EQ(shownAt, QPoint(120, 80));
    }
}

TEST(CandidateMenu, WithoutAPointTheMenuOpensAtTheCursor) {
    kptest::ensureWidgetApp();
    ScriptedMenu menu(2);
    QCursor::setPos(210, 145);
    EXPECT_EQ(ShowCandidateMenu({"a", "b"}, nullptr, std::nullopt, false), 2);
    // Compared with the cursor as the platform reports it, not with 210 and 145, in case the
    // platform did not move it there.
    EXPECT_EQ(menu.point, QCursor::pos());
    EXPECT_EQ(ShowCandidateMenu({"a", "b"}, nullptr, QPoint(3, 4), false), 2);
    EXPECT_EQ(menu.point, QPoint(3, 4));
}

TEST(CandidateMenu, TheLanguageManagerFallsBackToUnitedStatesEnglish) {
    CLanguageMangerEx& m = GetLanguageManager();
    EXPECT_EQ(m.DefaultLanguage(), 0x409);
    // Both calls return the same object, so its settings are shared by all users.
    EXPECT_EQ(&m, &GetLanguageManager());
}

TEST(Corvent, InputStringLandsInTheFocusedEditor) {
    kptest::ensureWidgetApp();
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("ab"));
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    // Activation and focus may arrive as events, and the text goes to the focused widget, so they
    // must be handled before typing.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &edit);
    QTextCursor c = edit.textCursor();
    c.setPosition(1);
    edit.setTextCursor(c);
    // The caret is between a and b. The return value is the number of characters typed.
    EXPECT_EQ(CImeHelper::InputString(QStringLiteral("XYZ"), CImeHelper::kInsertAtCaret), 3);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("aXYZb"));
    EXPECT_EQ(CImeHelper::InputString(QString(), 0), 0);
    edit.clearFocus();
    edit.hide();
    QApplication::processEvents();
    // Without a focused widget nothing is typed and 0 comes back, the same answer as for an empty
    // string.
    EXPECT_EQ(CImeHelper::InputString(QStringLiteral("lost"), 4), 0);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("aXYZb"));
}

TEST(RecoEngine, OneEngineIsSharedAndFreedWithItsLastUser) {
    kptest::ensureGuiApp();
    SetRecoEngineLibrary(QString());
    EXPECT_EQ(GetDefaultRecoEngineType(), 2);
    scrivane::Engine* a = GetRecoEngine();
    ASSERT_TRUE(a);
    // This check also takes the engine a second time, which is why the count below is 2 and two
    // releases follow.
    EXPECT_EQ(GetRecoEngine(), a);
    EXPECT_EQ(RecoEngineUseCount(), 2);
    EXPECT_EQ(a->GetEngineType(), 2);
    ReleaseRecoEngine();
    EXPECT_EQ(RecoEngineUseCount(), 1);
    EXPECT_EQ(a->GetRecoLanguage(), 0x409) << "still alive for its other user";
    ReleaseRecoEngine();
    EXPECT_EQ(RecoEngineUseCount(), 0);
    // A release too many must leave the count at 0. If it fell to -1, the next user would bring it
    // to 0 and not to 1.
    ReleaseRecoEngine();  // nothing left to release
    EXPECT_EQ(RecoEngineUseCount(), 0);
    scrivane::Engine* fresh = GetRecoEngine();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(RecoEngineUseCount(), 1);
    ReleaseRecoEngine();

    // A library that cannot be loaded gives a null engine and type 0, so callers have to test the
    // pointer.
    SetRecoEngineLibrary(QStringLiteral("/nonexistent/Scrivane.so"));
    EXPECT_EQ(GetRecoEngine(), nullptr);
    EXPECT_EQ(GetDefaultRecoEngineType(), 0);
    // The library setting outlives this test, so it is put back for those that run later.
    SetRecoEngineLibrary(QString());
}

// The bounds are the size rectangle moved by the position: (0, 5) plus (10, 20) gives a corner at
// (10, 25), with the 30 by 10 size kept. The left and top edges belong to the unit, while x = 40
// is already outside.
TEST(RecoResults, UnitGeometryAndReset) {
    CRecoResult u;
    u.SetText(QStringLiteral("word"));
    u.candidates = {"word"};
    u.firstStroke = 1;
    u.layoutPosition = QRectF(10, 20, 0, 0);
    u.layoutSize = QRectF(0, 5, 30, 10);
    QRectF r;
    u.GetBounds(r);
    EXPECT_EQ(r, QRectF(10, 25, 30, 10));
    EXPECT_TRUE(u.ContainsPoint(10.0f, 25.0f));
    EXPECT_FALSE(u.ContainsPoint(40, 30)) << "the right edge is outside";
    EXPECT_TRUE(u.ContainsRect(12, 26, 5, 5));
    EXPECT_TRUE(u.IntersectsRect(35, 30, 10, 10));
    // Reset answers -1 and puts both stroke indexes back to -1, the value for a unit without ink.
    EXPECT_EQ(u.Reset(), -1);
    EXPECT_TRUE(u.m_text.isEmpty());
    EXPECT_EQ(u.firstStroke, -1);
    EXPECT_EQ(u.lastStroke, -1);
}
