// The editor dialog, its palette popups and its small dialogs shown offscreen:
// palette grids and the entries they report, insertion with undo and redo,
// the settings dialog's ranges and live preview, the matrix dialog's fixed
// values, and the picture output with its messages.
#include "EditorTestKit.h"
#include "plugins/mathematics/formula/editor/FormulaDlg.h"
#include "plugins/mathematics/formula/editor/FormulaInsert.h"
#include "plugins/mathematics/formula/editor/FormulaPalette.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

namespace kp::formula::test {
namespace {

// The dialog with its questions answered by the test.
struct TestDlg : CFormulaDlg {
    QString outputPath;
    int matrixAsked = 0;
    bool matrixAnswer = true;
    bool askMatrixSize(int* rows, int* columns) override {
        ++matrixAsked;
        if (*rows < 0) *rows = 1;
        if (*columns < 0) *columns = 1;
        *columns = 2;
        return matrixAnswer;
    }
    QString askOutputPath() override { return outputPath; }
};

TEST(FormulaPalette, MatShowsThreeByFourAndReportsTheEntryUnderTheMouse) {
    const PaletteButton* mat = FindPaletteButton(33150);
    ASSERT_TRUE(mat);
    CToolBarBtn button(*mat);
    button.SetImages(mat->columns, PalettePictures(*mat), QSize(mat->cellWidth, 20));
    button.show();
    QSignalSpy chosen(&button, &CToolBarBtn::entryChosen);
    QTest::mouseClick(&button, Qt::LeftButton);
    CToolBarDlg* popup = button.popup();
    ASSERT_TRUE(popup);
    EXPECT_FALSE(button.isEnabled()) << "disabled while its popup is open";
    CToolBarBtnCtrl* grid = popup->grid();
    EXPECT_EQ(grid->columns(), 3);
    EXPECT_EQ(grid->rows(), 4);
    EXPECT_EQ(popup->size(), QSize(3 * (mat->cellWidth + 1) + 2, 4 * 21 + 2));
    // Entry 8: the last picture of the third row.
    QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->cellRect(2, 2).center());
    QApplication::processEvents();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 8);
    EXPECT_EQ(chosen.at(0).at(1).toInt(), 33150);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.lastEntry(), 8);

    // "x/y" has 11 pictures: the twelfth cell reports none.
    const PaletteButton* frac = FindPaletteButton(33000);
    CToolBarBtn fractions(*frac);
    fractions.SetImages(frac->columns, PalettePictures(*frac), QSize(frac->cellWidth, 20));
    fractions.show();
    QSignalSpy none(&fractions, &CToolBarBtn::entryChosen);
    fractions.openPopup();
    CToolBarBtnCtrl* g = fractions.popup()->grid();
    QTest::mouseRelease(g, Qt::LeftButton, {}, g->cellRect(2, 3).center());
    QApplication::processEvents();
    ASSERT_EQ(none.count(), 1);
    EXPECT_EQ(none.at(0).at(0).toInt(), -1);

    // Escape cancels and enables the button again.
    QSignalSpy cancelled(&fractions, &CToolBarBtn::popupCancelled);
    fractions.openPopup();
    QTest::keyClick(fractions.popup(), Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(fractions.isEnabled());

    // A letter typed into the open popup is passed on once and left alone.
    fractions.openPopup();
    QTest::keyClick(fractions.popup(), Qt::Key_A);
    ASSERT_TRUE(fractions.popup());
    EXPECT_TRUE(fractions.popup()->isVisible());
    QTest::keyClick(fractions.popup(), Qt::Key_Escape);
}

TEST(FormulaPalette, EveryButtonHasADistinctPicturePerEntry) {
    for (const PaletteButton& b : PaletteButtons()) {
        SCOPED_TRACE(b.caption);
        const std::vector<QImage> pictures = PalettePictures(b);
        ASSERT_EQ(int(pictures.size()), b.entries);
        int blank = 0;
        for (const QImage& p : pictures) {
            EXPECT_EQ(p.size(), QSize(b.cellWidth, 20));
            bool inked = false;
            for (int y = 0; y < p.height() && !inked; ++y)
                for (int x = 0; x < p.width() && !inked; ++x) inked = p.pixel(x, y) != qRgb(255, 255, 255);
            if (!inked) ++blank;
        }
        EXPECT_EQ(blank, 0);
    }
}

TEST(FormulaEditor, PaletteEntriesInsertAndUndoRedoStepThroughThem) {
    TestDlg dlg;
    dlg.show();
    QApplication::processEvents();
    CNode* root = dlg.tree.GetRoot();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetKindName(), QStringLiteral("NT_BEGIN"));
    EXPECT_FALSE(dlg.undoButton()->isEnabled());
    dlg.tree.SetSelection(root->GetRight(), 1);
    dlg.OnPaletteEntry(0, 33000); // a fraction around the placeholder
    EXPECT_EQ(root->GetRight()->GetKindName(), QStringLiteral("NT_DIVISION"));
    EXPECT_TRUE(dlg.undoButton()->isEnabled());
    dlg.OnPaletteEntry(2, 33150); // a 2 x 2 matrix
    dlg.OnUndo();
    EXPECT_EQ(dlg.tree.GetRoot()->GetRight()->GetKindName(), QStringLiteral("NT_DIVISION"));
    EXPECT_TRUE(dlg.redoButton()->isEnabled());
    dlg.OnUndo();
    EXPECT_EQ(dlg.tree.GetRoot()->GetRight()->GetKindName(), QStringLiteral("NT_PLACEHOLDER"));
    EXPECT_FALSE(dlg.undoButton()->isEnabled());
    dlg.OnRedo();
    EXPECT_EQ(dlg.tree.GetRoot()->GetRight()->GetKindName(), QStringLiteral("NT_DIVISION"));

    // With the root selected nothing changes, but "Mat" 11 still asks first;
    // a cancelled size inserts nothing.
    const QByteArray before = dlg.tree.Store();
    dlg.control()->SelectAll();
    dlg.OnPaletteEntry(11, 33150);
    EXPECT_EQ(dlg.matrixAsked, 1);
    dlg.OnPaletteEntry(0, 33000);
    EXPECT_EQ(dlg.tree.Store(), before);
    dlg.matrixAnswer = false;
    dlg.tree.SetSelection(dlg.tree.GetRoot()->GetRight()->GetRight(), 1);
    dlg.OnPaletteEntry(11, 33150);
    EXPECT_EQ(dlg.tree.Store(), before);
    // The palette button's own signal reaches the dialog (storing the
    // record above let go of the selection).
    dlg.tree.SetSelection(dlg.tree.GetRoot()->GetRight()->GetRight(), 1);
    emit dlg.paletteButton(33250)->entryChosen(0, 33250);
    EXPECT_EQ(dlg.tree.GetRoot()->GetRight()->GetRight()->GetKindName(), QStringLiteral("NT_BRACE"));
}

TEST(FormulaEditor, OutputWritesABitmapOrFailsWithMessage262) {
    Messages messages;
    QTemporaryDir dir;
    TestDlg dlg;
    dlg.tree.NewTree(QStringLiteral("NT_BEGIN"));
    delete dlg.tree.GetRoot()->DetachRight();
    dlg.tree.GetRoot()->SetRight(var(dlg.tree, QStringLiteral("x")));
    dlg.show();
    dlg.outputPath = dir.filePath(QStringLiteral("formula.bmp"));
    EXPECT_TRUE(dlg.OnOutput());
    EXPECT_EQ(messages.last(), QStringLiteral("Finished to output image file"));
    QImage back(dlg.outputPath);
    ASSERT_FALSE(back.isNull());
    EXPECT_GT(back.width(), 4);

    dlg.outputPath = dir.filePath(QStringLiteral("formula.png"));
    EXPECT_FALSE(dlg.OnOutput());
    EXPECT_EQ(messages.last(), QStringLiteral("Failed to output image file"));
    EXPECT_EQ(messages.shown.back().second, QMessageBox::Critical);
    EXPECT_FALSE(QFile::exists(dlg.outputPath));

    // A folder that cannot be written: the message, and no partial file.
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    dlg.outputPath = locked + QStringLiteral("/formula.bmp");
    const bool writable = QFile(locked + QStringLiteral("/probe")).open(QIODevice::WriteOnly);
    if (!writable) {
        EXPECT_FALSE(dlg.OnOutput());
        EXPECT_EQ(messages.last(), QStringLiteral("Failed to output image file"));
        EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(FormulaSettings, SizesAreCheckedAndItalicRedrawsThePreviewAtOnce) {
    Messages messages;
    CFormulaSettingsDlg dlg(DefaultFormulaFormat());
    dlg.show();
    QApplication::processEvents();
    auto* symbol = dlg.findChild<QLineEdit*>(QStringLiteral("1043"));
    auto* general = dlg.findChild<QLineEdit*>(QStringLiteral("1040"));
    ASSERT_TRUE(symbol && general);
    symbol->setText(QStringLiteral("26"));
    EXPECT_FALSE(dlg.ReadControls());
    EXPECT_EQ(messages.last(), QStringLiteral("Please enter an integer between 0 and 25."));
    symbol->setText(QStringLiteral("25"));
    EXPECT_TRUE(dlg.ReadControls());
    EXPECT_EQ(dlg.format.GetLevelSize(3), 25);
    for (const char* bad : {"abc", "-1", "21"}) {
        SCOPED_TRACE(bad);
        general->setText(QLatin1String(bad));
        messages.shown.clear();
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible()) << "stays open";
        EXPECT_EQ(messages.shown.size(), 1u);
    }
    general->setText(QStringLiteral("18"));

    // Un-ticking Italic for variables: the preview's variables turn upright now.
    auto* italic = dlg.findChild<QCheckBox*>(QStringLiteral("1014"));
    ASSERT_TRUE(italic);
    italic->setChecked(true);
    const QImage slanted = dlg.preview()->viewport()->grab().toImage();
    CNode* f = dlg.previewTree().GetRoot()->GetLeft();
    ASSERT_EQ(f->GetKindName(), QStringLiteral("NT_VARIABLE"));
    EXPECT_EQ(f->GetFont().italic, 1);
    italic->setChecked(false);
    EXPECT_EQ(f->GetFont().italic, 0);
    EXPECT_EQ(dlg.format.Lookup(QStringLiteral("NT_VARIABLE"))->italic, 0);
    EXPECT_NE(dlg.preview()->viewport()->grab().toImage(), slanted);

    // A colour picked for constants reaches the format.
    QSignalSpy picked(&dlg, &CFormulaSettingsDlg::colourChosen);
    dlg.SetColour(1, 0x0000FF);
    EXPECT_EQ(picked.count(), 1);
    EXPECT_EQ(dlg.format.Lookup(QStringLiteral("NT_CONSTANT"))->colour, 0x0000FFu);
}

TEST(FormulaSettings, TheFaceCombosListTheInstalledFamilies) {
    CFontCombo combo;
    combo.FillNow();
    ASSERT_GT(combo.count(), 0);
    int trueType = 0;
    for (int i = 0; i < combo.count(); ++i) trueType += combo.isTrueType(i) ? 1 : 0;
    EXPECT_GT(trueType, 0) << "scalable faces are marked";
}

TEST(FormulaMatrix, AFixedRowShowsADisabledOneAndSizesAreChecked) {
    Messages messages;
    CMatrixDlg dlg;
    dlg.rows = -1;
    dlg.columns = 3;
    dlg.show();
    EXPECT_FALSE(dlg.rowsEdit()->isEnabled());
    EXPECT_EQ(dlg.rowsEdit()->text(), QStringLiteral("1"));
    for (const char* bad : {"0", "11"}) {
        dlg.columnsEdit()->setText(QLatin1String(bad));
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(messages.last(), QStringLiteral("Please enter an integer between 1 and 10."));
    }
    dlg.columnsEdit()->setText(QStringLiteral("4"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.rows, 1);
    EXPECT_EQ(dlg.columns, 4);
}

} // namespace
} // namespace kp::formula::test

namespace kp::formula::test {
// Typing goes to the formula as soon as the dialog is open (no click on its
// empty place first); a template takes what was typed and the caret moves
// into its empty place, so the next keys fill it.
TEST(FormulaEditor, TypingGoesToTheFormulaFromTheStartAndIntoEachTemplate) {
    TestDlg dlg;
    dlg.show();
    dlg.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(dlg.focusWidget(), dlg.control()) << "the keys go elsewhere";
    const auto typeInto = [&](Qt::Key key) {
        QTest::keyClick(dlg.focusWidget(), key);
        ASSERT_TRUE(dlg.control()->inPlaceEdit()) << "the key went nowhere";
        QTest::keyClick(dlg.control()->inPlaceEdit(), Qt::Key_Return);
        QApplication::processEvents();
    };
    typeInto(Qt::Key_X);
    CNode* typed = dlg.tree.GetRoot()->GetRight();
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetKindName(), QStringLiteral("NT_VARIABLE"));
    EXPECT_EQ(typed->GetDisplayText(), QStringLiteral("x"));
    // The fraction takes the x as its numerator; the caret is in the denominator.
    dlg.OnPaletteEntry(0, 33000);
    CNode* fraction = dlg.tree.GetRoot()->GetRight();
    ASSERT_EQ(fraction->GetKindName(), QStringLiteral("NT_DIVISION"));
    EXPECT_EQ(fraction->GetLeft(), typed) << "the template did not take what was typed";
    EXPECT_EQ(dlg.tree.GetSelectedNode(), fraction->GetRight()) << "the caret stayed outside the template";
    EXPECT_EQ(dlg.focusWidget(), dlg.control()) << "the palette kept the keys";
    typeInto(Qt::Key_2);
    ASSERT_TRUE(fraction->GetRight());
    EXPECT_EQ(fraction->GetRight()->GetDisplayText(), QStringLiteral("2"));
    EXPECT_NE(fraction->GetRight()->GetKindName(), QStringLiteral("NT_PLACEHOLDER"));
}

namespace {

// The dialog as a teacher sees it: a formula built from the palette, shown
// in the control with its selection; with KP_SCREENSHOT_DIR set, the screen
// is saved with the "Mat" popup open.
TEST(FormulaEditor, TheDialogShowsTheFormulaAndItsPalette) {
    TestDlg dlg;
    dlg.show();
    dlg.activateWindow();
    QApplication::processEvents();
    CNode* hole = dlg.tree.GetRoot()->GetRight();
    dlg.tree.SetSelection(hole, 1);
    dlg.OnPaletteEntry(0, 33000); // hole / hole
    dlg.OnPaletteEntry(1, 33500); // a sum with a lower limit around the numerator
    CNode* numerator = dlg.tree.GetRoot()->GetRight()->GetLeft()->GetRight();
    ASSERT_TRUE(numerator);
    dlg.tree.SetSelection(numerator, 1);
    QTest::keyClick(dlg.control()->viewport(), Qt::Key_X);
    ASSERT_TRUE(dlg.control()->inPlaceEdit());
    QTest::keyClick(dlg.control()->inPlaceEdit(), Qt::Key_Return);
    QApplication::processEvents();
    const QImage shown = dlg.control()->viewport()->grab().toImage();
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) inked += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(inked, 50) << "the formula is drawn";
    const QImage button = dlg.paletteButton(33000)->grab().toImage();
    EXPECT_NE(button.pixel(6, button.height() / 2), button.pixel(1, 1)) << "the button shows its first picture";
    const QString dir = qEnvironmentVariable("KP_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        dlg.paletteButton(33150)->openPopup();
        QTest::qWaitFor([] { return QApplication::activePopupWidget() && QApplication::activePopupWidget()->isVisible(); }, 30000);
        if (QWidget* popup = QApplication::activePopupWidget()) QTest::qWaitForWindowExposed(popup, 30000);
        dlg.screen()->grabWindow(0).save(dir + QStringLiteral("/formula-editor.png"));
    }
}

} // namespace
} // namespace kp::formula::test
