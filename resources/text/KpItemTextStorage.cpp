// A text box in the lesson's XML: its own attributes after the shared ones,
// its text twice (RTF in "Text", which it is read back from, and plain text
// in "TextContent" for other readers), and the import of the older
// hyperlink element "KpExternalLink" into a box with a link action.
#include "resources/text/KpItemText.h"

#include "helpers/KpHelperXml.h"
#include "helpers/modules/KpPenModuleRoutines.h"
#include "interfaces/IKpActionSetting.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "resources/KpStoweryHelpers.h"

#include <QRegularExpression>
#include <QTextEdit>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace kp::stowery;

namespace {

// The longest stored RTF a box reads: room for the longest text a box takes
// (a million characters) with its formats.
constexpr qsizetype kMaxStoredRtf = 4 << 20;
// The largest side and place of a stored box read as it stands; anything
// beyond is read by fitting the box to its text.
constexpr double kMaxStoredSide = 1 << 20;

bool finiteMatrix(const QTransform& m) {
    for (double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
        if (!std::isfinite(v)) return false;
    return true;
}

// The RTF of a text whose stored character heights are negative, with the
// heights made positive (an escaped backslash is text, not a control word).
QString positiveHeights(const QString& rtf) {
    if (!rtf.contains(QLatin1String("\\fs-"))) return rtf;
    static const QRegularExpression negative(QStringLiteral(R"((?<!\\)((?:\\\\)*)\\fs-(\d))"));
    QString out = rtf;
    out.replace(negative, QStringLiteral("\\1\\fs\\2"));
    return out;
}

// A link kind 1 target the box may open: web pages and mail only.
bool webTarget(const QString& target) {
    const QString t = target.trimmed().toLower();
    return t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://")) ||
           t.startsWith(QLatin1String("mailto:"));
}

// A link kind 0 target (a media file of the lesson): no address of any
// scheme and no program or script.
bool mediaTarget(const QString& target) {
    const QString t = target.trimmed().toLower();
    if (t.isEmpty()) return false;
    static const QRegularExpression scheme(QStringLiteral("^[a-z][a-z0-9+.-]+:(?![\\\\/])"));
    if (t.contains(QLatin1String("://")) || scheme.match(t).hasMatch()) return false;
    static const char* const kPrograms[] = {".exe", ".com", ".bat", ".cmd", ".scr", ".pif", ".msi", ".ps1", ".vbs",
                                            ".js",  ".jse", ".wsf", ".hta", ".lnk", ".sh",  ".desktop", ".so",
                                            ".dll", ".jar", ".py",  ".pl",  ".appimage", ".run"};
    for (const char* ext : kPrograms)
        if (t.endsWith(QLatin1String(ext))) return false;
    return true;
}

} // namespace

HRESULT CKpItemText::ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                      SaveFileOption option) {
    ensureFitted();
    SaveItemAttributes(document, element, option);
    if (!(int32_t(option) & saveBaseInformation) || element.isNull()) return S_OK;
    using namespace KpHelperXml;
    const bool window = m_editControl.HasWindow();
    SetAttrInt(element, "OldLineCount", window ? m_editControl.GetLineCount() : 0, 0);
    SetAttrBool(element, "ALINEMENT", m_rightToLeft);
    SetAttrString(element, "TextContent", window ? m_editControl.GetText() : QString(), QString());
    // Opaque white against a transparent default: the colour is always written.
    const COLORREF_T back = m_editControl.BackColor();
    const uint32_t argb = 0xFF000000u | ((back & 0xFF) << 16) | (back & 0xFF00) | ((back >> 16) & 0xFF);
    SetAttrColor(element, "EditBkColor", argb, 0x00FFFFFFu);
    SetAttrBool(element, "SHOWBACKCOLOR", m_editControl.m_opaque);
    VARIANT_BOOL transparent = VARIANT_FALSE;
    get_Transparency(&transparent);
    SetAttrInt(element, "Transparency", transparent, 0);
    SetAttrString(element, "Text", window ? m_editControl.GetRTF() : QString(), QString());
    return S_OK;
}

void CKpItemText::applyLoadedState() {
    if (m_state == StateEdit) {
        PlaceEditWindow();
        put_StateType(StateEdit);
    } else {
        m_inputMode = 0;
        m_state = StateStatic;
        hideEditWindow();
    }
}

HRESULT CKpItemText::ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                        LoadFileOption option) {
    LoadItemAttributes(document, element, option);
    if (!(int32_t(option) & loadBaseInformation) || element.isNull()) return S_OK;
    using namespace KpHelperXml;
    int32_t lineCount = 0;
    GetAttrInt(element, "OldLineCount", lineCount, 0);
    m_rightToLeft = GetAttrBool(element, "ALINEMENT");
    m_loadMatrix = m_matrix;
    if (!finiteMatrix(m_matrix)) m_matrix = m_loadMatrix = QTransform();
    if (element.hasTagName("KpExternalLink")) {
        loadExternalLink(element);
        return S_OK;
    }
    const double sx = std::hypot(m_matrix.m11(), m_matrix.m21());
    const double sy = std::hypot(m_matrix.m12(), m_matrix.m22());
    const bool uniform = std::fabs(sx - sy) <= 1e-6;
    m_bandActive = false;
    CreateEditWindow();
    attachEditorToCanvas();
    uint32_t back = 0x00FFFFFFu;
    GetAttrColor(element, "EditBkColor", back, 0x00FFFFFFu);
    put_BackColor(((back >> 16) & 0xFF) | (back & 0xFF00) | ((back & 0xFF) << 16));
    m_editControl.m_opaque = GetAttrBool(element, "SHOWBACKCOLOR");
    int32_t transparency = 0;
    GetAttrInt(element, "Transparency", transparency, 0);
    put_Transparency(transparency != 0 ? VARIANT_TRUE : VARIANT_FALSE);
    const QRectF drawing = boundRect();
    m_editControl.m_maxWidth = std::isfinite(drawing.width()) && drawing.width() < INT_MAX ? int(drawing.width()) : 0;
    QString rtf;
    GetAttrString(element, "Text", rtf, QString());
    if (rtf.size() > kMaxStoredRtf) {
        qCWarning(lcStowery) << "a text box's stored text of" << rtf.size() << "characters is refused: the box loads empty";
        rtf.clear();
    }
    rtf = positiveHeights(rtf);
    const QRectF stored = boxRect();
    const bool storedBox = uniform && !UseOldVersion() && !m_boundPoints.isEmpty() && stored.width() >= 1 &&
                           stored.height() >= 1 && stored.width() <= kMaxStoredSide &&
                           stored.height() <= kMaxStoredSide && std::fabs(stored.x()) <= kMaxStoredSide &&
                           std::fabs(stored.y()) <= kMaxStoredSide;
    if (storedBox) {
        // The box comes back as it was stored: its box, its matrix and its
        // text laid out at its width. The text is fitted to only while it is
        // typed; here only a text taller than the box (characters of another
        // font) grows it downwards, so nothing is cut off.
        // Without an editor the text is laid out, and the box grown, only
        // when first needed (ensureFitted).
        m_geometrySync = false;
        placeWindowAt(stored, false);
        m_editControl.m_maxWidth = int(stored.width());
        m_editControl.DeferLayout();
        m_editControl.SetRTF(rtf);
        placeWindowAt(stored, false); // a size the text change asked for is not taken
        m_geometrySync = true;
        setBox(stored);
        m_loadMatrix = m_matrix;
        m_editControl.m_matrix = m_loadMatrix;
        m_fitPending = true;
        if (!m_editControl.LayoutDeferred()) ensureFitted();
        m_baseLineCount = lineCount > 0 ? lineCount : m_editControl.GetLineCount();
        ClearGlyphList();
        applyLoadedState();
        return S_OK;
    }
    if (uniform) {
        const int editWidth = m_editControl.m_maxWidth;
        m_editControl.m_maxWidth = m_editControl.geometry().width();
        m_editControl.SetRTF(rtf);
        m_editControl.m_maxWidth = editWidth;
    } else {
        placeWindowAt(drawing, false);
        m_editControl.SetRTF(rtf);
    }
    QRectF r = QRectF(m_editControl.geometry());
    if (!uniform) {
        // A box scaled unevenly is placed unscaled where it was, in the size its text needs.
        r.moveTopLeft(drawing.topLeft());
        m_matrix = m_loadMatrix = QTransform();
        placeWindowAt(r, false);
    }
    setBox(r);
    ClearGlyphList();
    applyLoadedState();
    const int layoutLines = lineCount > 0 ? lineCount : -2;
    SyncEditLayout(false, layoutLines);
    SyncEditLayout(true, layoutLines);
    applyLoadedState();
    return S_OK;
}

void CKpItemText::loadExternalLink(const kp::xml::Element& element) {
    using namespace KpHelperXml;
    const QStringList info = GetAttrText(element, "GotoInfo").split(QLatin1Char(';'));
    QString text, target;
    int slideIndex = 0, kind = -1, size = m_linkSize;
    bool media = false;
    uint32_t colour = 0xFF000000u; // opaque black
    if (info.size() >= 8) {
        text = info[0];
        slideIndex = info[1].trimmed().toInt();
        const QStringList argb = info[3].split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (argb.size() >= 4) {
            colour = 0;
            for (int i = 0; i < 4; ++i) colour = (colour << 8) | uint32_t(std::clamp(argb[i].trimmed().toInt(), 0, 255));
        } else {
            qCWarning(lcStowery).noquote() << "a link's colour" << info[3] << "has fewer than four numbers: black is used";
        }
        bool sizeOk = false;
        const int readSize = info[4].trimmed().toInt(&sizeOk);
        if (sizeOk && readSize > 0 && readSize <= 32767 * 10) size = readSize;
        media = info[5] != QLatin1String("0");
        kind = info[6].trimmed().toInt();
        target = info[7];
        if (media) {
            const QStringList files = GetAttrText(element, "MultiMediaFile").split(QLatin1Char(';'));
            target = files.isEmpty() ? QString() : files.front();
        }
    } else {
        qCWarning(lcStowery) << "a link's \"GotoInfo\" has" << info.size()
                             << "fields, not eight: the box shows no link";
    }
    m_linkFont = QFont(m_linkFace);
    m_linkFont.setPointSizeF(size / 15.0);
    m_linkFont.setUnderline(true);
    CreateEditWindow();
    attachEditorToCanvas();
    put_Transparency(VARIANT_TRUE);
    m_editControl.SelectAll();
    m_editControl.ReplaceRange(text.left(1 << 20), 0, int(m_editControl.GetText().size()));
    const uint32_t ref = ((colour >> 16) & 0xFF) | (colour & 0xFF00) | ((colour & 0xFF) << 16);
    m_editControl.SelectAll();
    PutUnderline(VARIANT_TRUE);
    m_editControl.SelectAll();
    PutFrontColor(&ref);
    m_editControl.SelectAll();
    PutSize(size / 10);
    m_editControl.SelectAll();
    PutFont(QStringLiteral("Verdana"));
    m_editControl.SelectNone();
    PlaceEditWindow();
    put_StateType(StateStatic);
    addLinkAction(kind, slideIndex, target);
}

void CKpItemText::addLinkAction(int kind, int slideIndex, const QString& target) {
    QString type, parameter;
    switch (kind) {
    case 0:
        if (!mediaTarget(target)) {
            qCWarning(lcStowery).noquote() << "a link to" << target << "is no file of the lesson: no action";
            return;
        }
        type = QStringLiteral("actionOpen");
        parameter = target + QStringLiteral("|0");
        break;
    case 1:
        if (!webTarget(target)) {
            qCWarning(lcStowery).noquote() << "a link to" << target << "is no web or mail address: no action";
            return;
        }
        type = QStringLiteral("actionHyperlink");
        parameter = target + QStringLiteral("|");
        break;
    case 2:
        type = QStringLiteral("actionGotoSlide");
        parameter = QStringLiteral("slideindex|%1|").arg(slideIndex);
        break;
    default:
        return;
    }
    // The item's own pool, else the module list's.
    kp::ComPtr<IKpActionPool> pool = m_actionPool;
    if (!pool && m_presentation) {
        kp::ComPtr<IKpModules> modules = kp::modules::ModuleList(m_presentation);
        if (!modules || FAILED(modules->GetActionPool(pool.put())) || !pool) pool.reset();
        if (pool) SetActionPool(pool.get());
    }
    kp::ComPtr<IKpActionSetting> prototype, action;
    if (!pool || pool->GetActionFromPoolByType(type, prototype.put()) != S_OK || !prototype ||
        FAILED(prototype->Clone(action.put())) || !action) {
        qCInfo(lcStowery).noquote() << "no action" << type << "can be had for a link box: it keeps no action";
        return;
    }
    action->put_Param(parameter);
    AddAction(0, action.get());
}
