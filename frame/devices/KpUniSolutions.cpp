/*
 * Reads the boards' function-key definitions from XML, answers what a key does and writes
 * redefined buttons back. Load fills the solutions and strings, and ApplyUserOverrides then
 * changes actions of buttons that are already loaded, so it has to run after Load. GetButtonAction
 * maps a key number to a side and a button and replaces the stored caption with a looked-up one.
 * All of them share the action text format, which fields and KpSplitAction take apart and actionOf
 * builds.
 */
#include "frame/devices/KpUniSolutions.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSolutions, "kp.frame.devices.solutions")

using kp::xml::Document;
using kp::xml::Element;

// Reads an optional sign and the digits after it, and stops at the first other character: " 12px"
// gives 12, "-7" gives -7 and "abc" gives 0.
int KpLeadingInt(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) neg = t[i++] == u'-';
    long long v = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        v = v * 10 + (t[i].unicode() - u'0');
        // Leaving the loop here also keeps v far from overflowing, however many digits follow.
        if (v > INT32_MAX) return neg ? INT32_MIN : INT32_MAX; // clamp overlong numbers
    }
    return int(neg ? -v : v);
}

namespace {

// The default stands in for a missing attribute only. One that is present without a number gives
// 0: RightSideStart="x" reads as 0, not 50.
int intAttr(const Element& e, const char* name, int def) {
    const auto v = e.attribute(QString::fromLatin1(name));
    return v ? KpLeadingInt(*v) : def;
}
// Only the exact text "0" is false; an empty value or "false" counts as true.
bool boolAttr(const Element& e, const char* name, bool def) {
    const auto v = e.attribute(QString::fromLatin1(name));
    return v ? *v != QStringLiteral("0") : def;
}
// A stored field holding the separator would be cut at it when the action
// runs or is saved: such an action is refused.
QString actionOf(const Element& e) {
    // A missing attribute becomes an empty field, so an element with none of the three yields
    // "|||", which differs from kKpNoAction.
    const QString kind = e.attributeOr("Type", {}), content = e.attributeOr("Content", {}),
                  tooltip = e.attributeOr("Tooltip", {});
    if (!KpFitsActionField(kind) || !KpFitsActionField(content) || !KpFitsActionField(tooltip)) {
        qCWarning(lcSolutions).noquote() << "a key action whose field holds \"|\" is refused:" << kind << content;
        return kKpNoAction;
    }
    return kind + u'|' + content + u'|' + tooltip + u'|';
}
// Attributes equal to their default are removed instead of written.
void putInt(const Element& e, const char* name, int v, int def) {
    // The default passed here has to equal the one ReadXml uses for the same attribute, or a
    // removed value would read back as another. RightSideStart 50 is removed and read as 50 again.
    if (v == def) e.removeAttribute(QString::fromLatin1(name));
    else e.setAttributeInt32(QString::fromLatin1(name), v);
}
void putBool(const Element& e, const char* name, bool v, bool def) {
    if (v == def) e.removeAttribute(QString::fromLatin1(name));
    else e.setAttributeBool(QString::fromLatin1(name), v);
}
void putText(const Element& e, const char* name, const QString& v, const QString& def) {
    if (v == def) e.removeAttribute(QString::fromLatin1(name));
    else e.setAttribute(QString::fromLatin1(name), v);
}
// Fields of "a|b|c|": parts between "|", empty parts kept.
QStringList fields(const QString& action) {
    // "a|b|c|" splits into a, b, c and an empty part after the closing separator. That one part is
    // dropped, or a correct text would count as four fields. Just one is dropped: "a|b||" keeps a,
    // b and an empty third field.
    QStringList f = action.split(u'|');
    if (!f.isEmpty() && f.last().isEmpty()) f.removeLast();
    return f;
}

} // namespace

KpActionFields KpSplitAction(const QString& action) {
    const QStringList f = fields(action);
    // "a|b|c|d|" has four fields and is refused, while "a|" is valid with empty content and
    // caption, since value() gives an empty string past the end.
    if (f.size() > 3) return {};
    return {true, f.value(0), f.value(1), f.value(2)};
}

// Resets the actions and shortcuts first, so an object can be read again without keeping old ones.
// AppModeDifferent has to be read before the children, because it decides whether an action is
// copied to the other mode.
void KpUniButton::ReadXml(const Element& e) {
    writeAction = mouseAction = functionAction = kKpNoAction;
    writeShortcut.clear();
    mouseShortcut.clear();
    functionShortcut.clear();
    id = intAttr(e, "ID", 0);
    canCustomize = boolAttr(e, "CanCustomize", false);
    type = e.attributeOr("Type", QStringLiteral("AppOnly"));
    appModeDifferent = boolAttr(e, "AppModeDifferent", false);
    for (const Element& c : e.childElements()) {
        const QString name = c.tagName();
        const QString text = actionOf(c);
        const QString shortcut = c.attributeOr("ShortCut", {});
        if (name == u"WriteMode") {
            writeAction = text;
            // Without separate modes one element sets both actions, so when both elements are
            // present the later one in the file wins. Shortcuts are not copied.
            if (!appModeDifferent) mouseAction = text;
            writeShortcut = shortcut;
        } else if (name == u"MouseMode") {
            mouseAction = text;
            if (!appModeDifferent) writeAction = text;
            mouseShortcut = shortcut;
        } else if (name == u"Function") {
            functionAction = text;
            functionShortcut = shortcut;
        }
    }
}

void KpUniButton::WriteXml(const Document& doc, const Element& solution) const {
    Element b = doc.createElement(QStringLiteral("Button"));
    // Every button names its ID, the first (0) too.
    b.setAttributeInt32(QStringLiteral("ID"), id);
    putBool(b, "CanCustomize", canCustomize, false);
    putText(b, "Type", type, QStringLiteral("AppOnly"));
    putBool(b, "AppModeDifferent", appModeDifferent, false);
    const auto child = [&](const char* name, const QString& action, const QString& shortcut) {
        Element c = doc.createElement(QString::fromLatin1(name));
        KpActionFields f = KpSplitAction(action);
        // A text that cannot be split has empty fields; writing the no-action text instead keeps
        // the element well defined.
        if (!f.valid) f = KpSplitAction(kKpNoAction);
        c.setAttribute(QStringLiteral("Type"), f.kind);
        c.setAttribute(QStringLiteral("Content"), f.content);
        c.setAttribute(QStringLiteral("Tooltip"), f.caption);
        if (!shortcut.isEmpty()) c.setAttribute(QStringLiteral("ShortCut"), shortcut);
        b.appendChild(c);
    };
    // ApplyUserOverrides reads back these two elements.
    child("WriteMode", writeAction, writeShortcut);
    child("MouseMode", mouseAction, mouseShortcut);
    solution.appendChild(b);
}

void KpUniSolution::ReadXml(const Element& e) {
    buttons.clear();
    id = intAttr(e, "ID", 0);
    symmetry = boolAttr(e, "Symmetry", true);
    leftSideStart = intAttr(e, "LeftSideStart", 0);
    rightSideStart = intAttr(e, "RightSideStart", 50);
    bottomSideStart = intAttr(e, "BottomSideStart", 100);
    customizeBtnIndex.clear();
    // Empty parts are skipped, so the trailing comma that WriteXml leaves does no harm: "1,2,"
    // gives 1 and 2.
    for (const QString& part : e.attributeOr("CustomizeBtnIndex", {}).split(u',', Qt::SkipEmptyParts))
        customizeBtnIndex << KpLeadingInt(part);
    customizeBtnNumber = intAttr(e, "CustomizeBtnNumber", 0);
    btnNumPerRowInEditorDlg = intAttr(e, "BtnNumPerRowInEditorDlg", 3);
    // Each child element is taken as a button, whatever its tag name.
    for (const Element& c : e.childElements()) {
        auto b = std::make_unique<KpUniButton>();
        b->ReadXml(c);
        buttons.push_back(std::move(b));
    }
}

void KpUniSolution::WriteXml(const Document& doc, const Element& solutions) const {
    for (const Element& old : solutions.childElements(QStringLiteral("Solution"))) {
        // putInt leaves out an ID of 0 and a missing ID reads as 0, so solution 0 finds its old
        // element too.
        if (intAttr(old, "ID", 0) == id) {
            solutions.removeChild(old);
            break;
        }
    }
    Element s = doc.createElement(QStringLiteral("Solution"));
    putInt(s, "ID", id, 0);
    putBool(s, "Symmetry", symmetry, true);
    putInt(s, "LeftSideStart", leftSideStart, 0);
    putInt(s, "RightSideStart", rightSideStart, 50);
    putInt(s, "BottomSideStart", bottomSideStart, 100);
    if (!customizeBtnIndex.isEmpty()) {
        QString list;
        for (int i : customizeBtnIndex) list += QString::number(i) + u',';
        s.setAttribute(QStringLiteral("CustomizeBtnIndex"), list);
    }
    putInt(s, "CustomizeBtnNumber", customizeBtnNumber, 0);
    putInt(s, "BtnNumPerRowInEditorDlg", btnNumPerRowInEditorDlg, 3);
    for (const auto& b : buttons)
        if (b->canCustomize) b->WriteXml(doc, s);
    // The new element goes to the end, so a rewritten solution can change its place among the
    // others.
    solutions.appendChild(s);
}

// The first button with the ID wins. The pointer belongs to the solution and dies when ReadXml
// clears the buttons.
KpUniButton* KpUniSolution::FindButton(int buttonId) const {
    for (const auto& b : buttons)
        if (b->id == buttonId) return b.get();
    return nullptr;
}

KpUniSolutions::KpUniSolutions(IKpDeviceFrame* frame) : m_frame(frame) {
    // Without a frame the path stays empty until setPath is called.
    if (m_frame) m_path = m_frame->ConfigFolder() + QStringLiteral("UnifiedDevice.xml");
}

// Call it once per object: entries are added to those already held. On failure the lists stay as
// they were.
bool KpUniSolutions::Load() {
    kp::xml::Result r;
    const Document doc = Document::fromFile(m_path, &r);
    const Element root = doc.documentElement();
    if (!r.ok() || root.isNull()) {
        qCWarning(lcSolutions) << "function-key solutions not loaded from" << m_path << "at offset" << r.offset;
        return false;
    }
    for (const Element& s : root.firstChildElement(QStringLiteral("Solutions")).childElements()) {
        auto sol = std::make_unique<KpUniSolution>();
        sol->ReadXml(s);
        m_solutions.push_back(std::move(sol));
    }
    for (const Element& s : root.firstChildElement(QStringLiteral("Strings")).childElements()) {
        auto str = std::make_unique<KpUniString>();
        str->content = s.attributeOr("Content", {});
        str->tooltip = s.attributeOr("Tooltip", {});
        // Each translation is packed as three fields. A "|" inside one of them makes more than
        // three, and LookupString then passes over that translation.
        for (const Element& t : s.childElements())
            str->translations << t.attributeOr("LanguageName", {}) + u'|' + t.attributeOr("LanguageID", {}) + u'|' +
                                     t.attributeOr("Tooltip", {}) + u'|';
        m_strings.push_back(std::move(str));
    }
    return true;
}

// False means that no user solutions were found and nothing changed. True means only that the
// section exists, even if no button in it matched.
bool KpUniSolutions::ApplyUserOverrides() {
    const QString userFile = m_frame ? m_frame->CurrentUserConfigPath() : QString();
    if (userFile.isEmpty()) return false;
    kp::xml::Result r;
    const Document doc = Document::fromFile(userFile, &r);
    if (!r.ok()) return false;
    const Element sols = doc.documentElement()
                             .firstChildElement(QStringLiteral("Devices"))
                             .firstChildElement(QStringLiteral("UnifiedDevice"))
                             .firstChildElement(QStringLiteral("Solutions"));
    if (sols.isNull()) return false;
    for (const Element& s : sols.childElements(QStringLiteral("Solution"))) {
        const int sid = intAttr(s, "ID", 0);
        for (const Element& b : s.childElements()) {
            const int bid = intAttr(b, "ID", 0);
            KpUniButton* target = nullptr;
            for (const auto& sol : m_solutions)
                if (sol->id == sid && (target = sol->FindButton(bid))) break;
            // An override for a solution or button that was not loaded is ignored; none is
            // created.
            if (!target) continue;
            // Unlike KpUniButton::ReadXml, no action is copied to the other mode here: each
            // element changes its own mode, and a missing one leaves the loaded action in place.
            target->appModeDifferent = boolAttr(b, "AppModeDifferent", false);
            for (const Element& c : b.childElements()) {
                if (c.tagName() == u"WriteMode") target->writeAction = actionOf(c);
                else if (c.tagName() == u"MouseMode") target->mouseAction = actionOf(c);
            }
        }
    }
    return true;
}

KpUniSolution* KpUniSolutions::FindSolution(int id) const {
    for (const auto& s : m_solutions)
        if (s->id == id) return s.get();
    return nullptr;
}

// Tries the frame's command strings for the action's content, then for the shortcut, and last the
// strings of the solution file, which end at the action's own caption.
QString KpUniSolutions::caption(const QString& action, const QString& shortcut) const {
    const QStringList f = fields(action);
    QString cap, tip;
    if (m_frame) {
        m_frame->LoadCommandStrings(f.value(1), &cap, &tip);
        if (cap.isEmpty() && !shortcut.isEmpty()) m_frame->LoadCommandStrings(shortcut, &cap, &tip);
    }
    if (cap.isEmpty()) cap = LookupString(f.value(1), f.value(2));
    return cap;
}

// Gives an empty text when the solution, button or mode is unknown, and the no-action text when
// the stored action cannot be split. The side is written as soon as the solution is found, even if
// the button is then missing.
QString KpUniSolutions::GetButtonAction(int solutionId, int key, const QString& mode, int* side) const {
    int s = 0;
    for (const auto& sol : m_solutions) {
        if (sol->id != solutionId) continue;
        int bid = key;
        // Tested from the highest start down, which relies on left, right and bottom starts being
        // in ascending order. With 0, 50 and 100, key 7 is left button 7, key 53 is right button
        // 3, and key 102 is bottom button 102, because bottom buttons keep the full key number.
        if (key >= sol->bottomSideStart) s = 2, bid = key;
        else if (key >= sol->rightSideStart) s = 1, bid = key - sol->rightSideStart;
        else if (key >= sol->leftSideStart) s = 0, bid = key - sol->leftSideStart;
        else s = 0, bid = key;
        if (side) *side = s;
        const KpUniButton* b = sol->FindButton(bid);
        if (!b) return {};
        QString action, shortcut;
        if (mode == u"WriteMode") action = b->writeAction, shortcut = b->writeShortcut;
        else if (mode == u"MouseMode") action = b->mouseAction, shortcut = b->mouseShortcut;
        else return {};
        if (action.isEmpty()) return {};
        const KpActionFields f = KpSplitAction(action);
        if (!f.valid) {
            qCWarning(lcSolutions) << "the action of key" << key << "holds a field with \"|\"; nothing runs";
            return kKpNoAction;
        }
        return f.kind + u'|' + f.content + u'|' + caption(action, shortcut) + u'|';
    }
    return {};
}

QString KpUniSolutions::GetButtonText(const KpUniButton& b, const QString& mode) const {
    if (mode == u"WriteMode") return caption(b.writeAction, b.writeShortcut);
    if (mode == u"MouseMode") return caption(b.mouseAction, b.mouseShortcut);
    if (mode == u"Function") return caption(b.functionAction, b.functionShortcut);
    return LookupString({}, {});
}

// Changes the loaded button only; KpUniSolution::WriteXml puts it into a document. An action with
// a separator inside a field is refused before anything changes.
bool KpUniSolutions::SetButtonAction(int solutionId, int buttonId, const QString& mode, const QString& action) {
    KpUniSolution* sol = FindSolution(solutionId);
    KpUniButton* b = sol ? sol->FindButton(buttonId) : nullptr;
    if (!b || !KpSplitAction(action).valid) return false;
    if (mode == u"WriteMode") b->writeAction = action;
    else if (mode == u"MouseMode") b->mouseAction = action;
    // Derived from the texts, so it is false only when both are equal. The copying in
    // KpUniButton::ReadXml then gives the same pair back.
    b->appModeDifferent = b->writeAction != b->mouseAction;
    return true;
}

// Looks by caption first and by content second, and gives the caption itself when neither matches.
QString KpUniSolutions::LookupString(const QString& content, const QString& caption) const {
    const auto firstWellFormed = [](const KpUniString& s, QString* third) {
        for (const QString& t : s.translations) {
            const QStringList f = fields(t);
            // "L|1|Undo|" has three fields and yields "Undo". Translations with another count are
            // passed over, and the first fitting one in file order is taken.
            if (f.size() == 3) {
                *third = f[2];
                return true;
            }
        }
        return false;
    };
    QString third;
    // A string that matches by tooltip but has no usable translation does not end this search.
    for (const auto& s : m_strings)
        if (s->tooltip == caption && firstWellFormed(*s, &third)) return third;
    // Here the first string with the content decides: without a usable translation its tooltip is
    // the answer.
    for (const auto& s : m_strings)
        if (s->content == content) return firstWellFormed(*s, &third) ? third : s->tooltip;
    return caption;
}
