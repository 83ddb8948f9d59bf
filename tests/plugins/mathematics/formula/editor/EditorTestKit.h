// Trees, a widget application and a message recorder for the formula editor tests.
#pragma once

#include "plugins/mathematics/formula/editor/FormulaCtrl.h"
#include "plugins/mathematics/formula/editor/FormulaDialogs.h"
#include "plugins/mathematics/formula/model/BinTree.h"
#include "tests/support/KpTestApp.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace kp::formula::test {

inline CNode* bareNode(CBinTree& t, const char* kind) {
    CNode* n = t.CreateNode(QLatin1String(kind));
    delete n->DetachLeft();
    delete n->DetachRight();
    return n;
}

inline CNode* var(CBinTree& t, const QString& text) {
    CNode* v = bareNode(t, "NT_VARIABLE");
    v->SetDisplayText(text);
    return v;
}

// begin -> (a + placeholder)
struct SumTree {
    CBinTree tree;
    CNode* a = nullptr;
    CNode* plus = nullptr;
    CNode* hole = nullptr;
    SumTree() {
        CNode* root = tree.NewTree(QStringLiteral("NT_BEGIN"));
        plus = bareNode(tree, "NT_PLUS");
        a = var(tree, QStringLiteral("a"));
        hole = tree.CreateNode(QStringLiteral("NT_PLACEHOLDER"));
        plus->SetLeft(a);
        plus->SetRight(hole);
        delete root->DetachRight();
        root->SetRight(plus);
        tree.ApplyFormat(nullptr);
    }
};

// Messages the editor would show, recorded in place of the boxes.
struct Messages {
    std::vector<std::pair<QString, QMessageBox::Icon>> shown;
    Messages() {
        SetFormulaMessageHook([this](const QString& text, QMessageBox::Icon icon) { shown.emplace_back(text, icon); });
    }
    ~Messages() { SetFormulaMessageHook({}); }
    QString last() const { return shown.empty() ? QString() : shown.back().first; }
};

// A shown control of a fixed size over a tree.
struct ShownControl {
    CFormulaCtrl control;
    explicit ShownControl(CBinTree* tree, QSize size = QSize(400, 200)) {
        control.resize(size);
        control.SetTree(tree);
        control.show();
        control.activateWindow();
        QApplication::processEvents();
        control.viewport()->repaint();
    }
    // The centre of a node's symbol, in viewport coordinates.
    QPoint at(const CNode* n) const { return control.symbolRectOnWindow(n).center(); }
    void click(const CNode* n) { QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, at(n)); }
};

} // namespace kp::formula::test
