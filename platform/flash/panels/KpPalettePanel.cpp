/*
 * Shows colours from an XML file as a grid of cells, with a row of custom colours below and three
 * buttons at the right. LoadData fills m_colours, whose count decides the number of rows and with
 * it the panel's size and the places of the custom row and the buttons. The three rectangle
 * methods serve painting, hit tests and the input region alike, so a change there keeps them in
 * step. CallFunction sets the current colour and the custom list from outside; clicks answer with
 * commands that carry colours as text.
 */
#include "platform/flash/panels/KpPalettePanel.h"

#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"
#include "platform/flash/panels/KpControlPanel.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <pugixml.hpp>

#include <algorithm>
#include <mutex>

Q_LOGGING_CATEGORY(lcPalette, "kp.flash.palette")

namespace kp::flash {

namespace {

// Cells a child's finger hits (48 pixels square); the buttons stand in a
// column at the right of the cells.
constexpr int kCell = 48;
constexpr int kGap = 4;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 64;

// The commands of the three buttons, in button order.
const char* const kButtonCommands[] = {"onCustomColor", "onSaveCustomColor", "onClosePalette"};
constexpr int kMaxColours = 256;

} // namespace

void RegisterPalettePanel() {
    static std::once_flag once;
    std::call_once(once, [] {
        KpMovieHost::RegisterPanel(QStringLiteral("Palette.swf"), [](QWidget* parent) { return new CKpPalettePanel(parent); });
    });
}

std::optional<QColor> ParseColourText(QStringView text) {
    const QStringView t = text.trimmed();
    // The length test comes first, so that the two characters can be indexed. It allows one to six
    // places after the prefix, which keeps the value within 24 bits: "0xFF8000" is orange, and
    // "0xFF" is read as 255, pure blue.
    if (t.size() < 3 || t.size() > 8 || t[0] != u'0' || (t[1] != u'x' && t[1] != u'X')) return std::nullopt;
    bool ok = false;
    const uint value = t.sliced(2).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return QColor(QRgb(0xFF000000u | value));
}

QString ColourText(const QColor& colour) {
    // The mask drops the alpha, and the padding restores leading zeros: blue is "ff" as a number
    // and comes out as "0x0000FF". Upper case applies to the digits, not to the prefix.
    // ParseColourText reads the result back as the same colour.
    return QStringLiteral("0x") + QString::number(colour.rgb() & 0xFFFFFFu, 16).rightJustified(6, QLatin1Char('0')).toUpper();
}

CKpPalettePanel::CKpPalettePanel(QWidget* parent) : CKpMoviePanel(parent) {}

bool CKpPalettePanel::LoadData() {
    const std::unique_ptr<pugi::xml_document> data = ReadPanelData(moviePath);
    if (!data) return false;
    const pugi::xml_node root = data->document_element();
    m_colours.clear();
    for (const pugi::xml_node& element : root.children("Colour")) {
        const std::optional<QColor> colour = ParseColourText(QString::fromUtf8(element.attribute("value").value()));
        if (!colour) {
            qCInfo(lcPalette) << "palette colour ignored:" << QString::fromUtf8(element.attribute("value").value()).left(20);
            continue;
        }
        // Colours beyond the limit are dropped without a log line; the palette still opens with
        // the first 256.
        if (m_colours.size() < kMaxColours) m_colours.append(*colour);
    }
    if (m_colours.isEmpty()) {
        qCInfo(lcPalette) << "palette data without colours";
        return false;
    }
    for (const pugi::xml_node& element : root.children("Button")) {
        const QString command = QString::fromUtf8(element.attribute("command").value());
        const auto known = std::find_if(std::begin(kButtonCommands), std::end(kButtonCommands),
                                        [&](const char* c) { return command == QLatin1StringView(c); });
        if (known == std::end(kButtonCommands)) {
            qCInfo(lcPalette) << "palette button with an unknown command ignored:" << command.left(60);
            continue;
        }
        // The position in kButtonCommands is the index of the text, and paintEvent looks the text
        // up by Button value, so the array and the enum must keep the same order.
        m_buttonTexts[known - std::begin(kButtonCommands)] = QString::fromUtf8(element.attribute("text").value());
    }
    // Needs the finished m_colours, since sizeHint counts its rows.
    resize(sizeHint());
    // Called directly because resize sends no event when the size stays the same, while the number
    // of colours may still have changed.
    updateInputShape();
    return true;
}

QSize CKpPalettePanel::sizeHint() const {
    // Rounds up, so that a partly filled row counts as a whole one: if kColumns were 8, 20 colours
    // would take (20 + 7) / 8 = 3 rows, and 4 with the custom row.
    const int rows = int((m_colours.size() + kColumns - 1) / kColumns) + 1; // and the custom row
    // One gap per column, not one fewer as with the rows: the last gap separates the cells from
    // the buttons.
    const int width = 2 * kMargin + kColumns * kCell + kColumns * kGap + kButtonWidth;
    const int height = 2 * kMargin + rows * kCell + (rows - 1) * kGap;
    return QSize(width, height);
}

QRect CKpPalettePanel::colourRect(int index) const {
    return QRect(kMargin + (index % kColumns) * (kCell + kGap), kMargin + (index / kColumns) * (kCell + kGap), kCell, kCell);
}

QRect CKpPalettePanel::customRect(int index) const {
    const int rows = int((m_colours.size() + kColumns - 1) / kColumns);
    return QRect(kMargin + index * (kCell + kGap), kMargin + rows * (kCell + kGap), kCell, kCell);
}

// Goes by sizeHint and not by the widget's real height, so the buttons stay level with the cells
// if the panel is given another size. Four rows make 220 pixels, and each button (220 - 16 - 8) /
// 3 = 65.
QRect CKpPalettePanel::buttonRect(Button button) const {
    // Three buttons one above the other over the height of the cells.
    const int height = (sizeHint().height() - 2 * kMargin - 2 * kGap) / 3;
    return QRect(kMargin + kColumns * (kCell + kGap), kMargin + int(button) * (height + kGap), kButtonWidth, height);
}

QString CKpPalettePanel::CallFunction(const QString& request) {
    const std::optional<KpRawInvoke> call = ReadRawInvoke(request);
    if (!call) {
        qCInfo(lcPalette) << "not a call:" << request.left(80);
        return QString();
    }
    if (call->name == u"onSetCurrentColor" || call->name == u"onCustomColorResult") {
        // Parsed before anything is stored, so a bad text leaves the current colour and the custom
        // list as they were.
        const std::optional<QColor> colour = ParseColourText(call->argument);
        if (!colour) {
            qCInfo(lcPalette) << "not a colour:" << call->argument.left(40);
            return QString();
        }
        m_current = colour;
        if (call->name == u"onCustomColorResult") {
            // Taking the colour out before putting it in front moves a repeated colour to the
            // first slot where it would otherwise fill two. Once the slots are full, the colour at
            // the end drops out.
            m_custom.removeAll(*colour);
            m_custom.prepend(*colour);
            while (m_custom.size() > kCustomSlots) m_custom.removeLast();
        }
    } else if (call->name == u"onInitCustomColor") {
        // Collected apart and then swapped in whole, so the call replaces the old list and does
        // not add to it. An empty argument therefore clears the custom colours.
        QList<QColor> custom;
        for (QStringView piece : QStringView(call->argument).split(u',', Qt::SkipEmptyParts)) {
            const std::optional<QColor> colour = ParseColourText(piece);
            if (!colour) {
                qCInfo(lcPalette) << "custom colour ignored:" << piece.left(40).toString();
                continue;
            }
            if (custom.size() < kCustomSlots) custom.append(*colour);
        }
        m_custom = custom;
    } else {
        qCInfo(lcPalette) << "no function" << call->name;
        return QString();
    }
    updateInputShape();
    RequestFrame();
    return QString();
}

void CKpPalettePanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    for (int i = 0; i < m_colours.size(); ++i)
        if (colourRect(i).contains(p)) {
            // Set before the signal, so that a slot which calls onSetCurrentColor in reply has the
            // last word. The return after the signal avoids going on with a loop whose lists the
            // slot may have changed.
            m_current = m_colours[i];
            update();
            emit FsCommand(QStringLiteral("onSelectColor"), ColourText(m_colours[i]));
            return;
        }
    // Runs over the filled slots only. A click on an empty one reaches the panel, since the input
    // region covers all kCustomSlots, but selects nothing.
    for (int i = 0; i < m_custom.size(); ++i)
        if (customRect(i).contains(p)) {
            m_current = m_custom[i];
            update();
            emit FsCommand(QStringLiteral("onSelectColor"), ColourText(m_custom[i]));
            return;
        }
    if (buttonRect(CustomButton).contains(p)) {
        // The argument is empty as long as no colour has been set or picked.
        emit FsCommand(QStringLiteral("onCustomColor"), m_current ? ColourText(*m_current) : QString());
    } else if (buttonRect(SaveButton).contains(p)) {
        QStringList texts;
        // Joined with commas in list order, the form that onInitCustomColor takes apart, so a
        // saved text can be handed back unchanged.
        for (const QColor& c : std::as_const(m_custom)) texts.append(ColourText(c));
        emit FsCommand(QStringLiteral("onSaveCustomColor"), texts.join(QLatin1Char(',')));
    } else if (buttonRect(CloseButton).contains(p)) {
        emit FsCommand(QStringLiteral("onClosePalette"), QString());
    }
}

void CKpPalettePanel::resizeEvent(QResizeEvent*) {
    updateInputShape();
}

void CKpPalettePanel::updateInputShape() {
    // The panel takes input only on its cells and buttons.
    QRegion region;
    for (int i = 0; i < m_colours.size(); ++i) region += colourRect(i);
    for (int i = 0; i < kCustomSlots; ++i) region += customRect(i);
    for (Button b : {CustomButton, SaveButton, CloseButton}) region += buttonRect(b);
    SetInputRegion(region);
}

void CKpPalettePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const auto cell = [&](const QRect& r, const std::optional<QColor>& colour) {
        p.fillRect(r, colour ? *colour : QColor(255, 255, 255, 60));
        // Compares the colour values alone, so a colour that is both in the grid and among the
        // custom ones is marked in both places.
        const bool marked = colour && m_current && colour->rgb() == m_current->rgb();
        p.setPen(QPen(marked ? QColor(255, 200, 0) : QColor(90, 90, 90), marked ? 3 : 1));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height; the adjustment keeps the thin frame inside the cell.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    // The cells have to be drawn before the buttons: cell sets no brush and relies on the
    // painter's initial empty one. After the buttons' brush is set, its drawRect would paint over
    // the colour.
    for (int i = 0; i < m_colours.size(); ++i) cell(colourRect(i), m_colours[i]);
    for (int i = 0; i < kCustomSlots; ++i)
        cell(customRect(i), i < m_custom.size() ? std::optional<QColor>(m_custom[i]) : std::nullopt);
    for (Button b : {CustomButton, SaveButton, CloseButton}) {
        const QRect r = buttonRect(b);
        p.setPen(QColor(90, 90, 90));
        p.setBrush(QColor(245, 245, 245));
        p.drawRect(r.adjusted(0, 0, -1, -1));  // square: the input shape is the buttons' rectangles
        p.setPen(Qt::black);
        const QFont before = p.font();
        p.setFont(CKpControlPanel::FittedFont(before, r.adjusted(2, 2, -2, -2), m_buttonTexts[b]));
        p.drawText(r.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, m_buttonTexts[b]);
        // Each button's fitting must start from the full size, not from the size the previous text
        // was shrunk to.
        p.setFont(before);
    }
}

} // namespace kp::flash
