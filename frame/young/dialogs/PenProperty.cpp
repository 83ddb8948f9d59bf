/*
 * Provides the settings page for a pen, with a shared base and one subclass for each kind of pen,
 * plus the line type combo, the colour button and the panel set-up they need. A pen given to
 * SetPen() is read into plain fields, and UpdateControls() shows those fields without writing
 * back. User edits run the other way: a handler changes a field, then ApplyToPen() writes the pen,
 * refreshes the preview and tells the owner. Subclasses decide which properties are read, written
 * or fixed. CreatePage() must run before there are any controls to show.
 */
#include "frame/young/dialogs/PenProperty.h"

#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/young/StyleButton.h"
#include "frame/young/dialogs/PenKinds.h"
#include "frame/young/dialogs/PenPropertySetting.h"
#include "interfaces/KpRenderPropertyDrawing.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"
#include "platform/flash/panels/KpPalettePanel.h"
#include "platform/flash/panels/KpPenListPanel.h"
#include "platform/flash/panels/KpPenPreviewPanel.h"
#include "platform/flash/panels/KpPenTubePanel.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <mutex>

Q_LOGGING_CATEGORY(lcPenPages, "kp.young.penpages")

namespace kp::young {

using kp::frame::KpPen;

namespace {

constexpr int kTransparencyMax = 255;
constexpr int kWidthMax = 30;
// The largest texture picture a swatch reads.
constexpr int kMaxSwatchSide = 2048;

// Red sits in the lowest byte and blue in the third, so 0x00FF8000 gives red 0, green 128, blue
// 255.
QColor fromColorRef(uint32_t ref) {
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}
// The inverse of fromColorRef(). Alpha is dropped, since the page keeps transparency in a field of
// its own.
uint32_t toColorRef(const QColor& c) {
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

// The label text up to its last colon (empty without one), ":" and the value.
QString labelWithValue(const QString& label, const QString& value) {
    // A label without a colon keeps its text before the value ("Brush width:5").
    const qsizetype colon = label.lastIndexOf(u':');
    // Cutting at the last colon lets a title be rewritten from itself again and again: "Width:5"
    // with the value 12 becomes "Width:12", not "Width:5:12".
    return (colon < 0 ? label.trimmed() : label.left(colon)) + u':' + value;
}

// Drawing pens of render property texts, kept for the texts drawn lately.
std::optional<QPen> drawPenOf(const QString& text) {
    // The mutex guards only the cache and is not held while a pen is built. Two threads may
    // therefore build the same text at once; the later insert just replaces an equal entry.
    static QMutex mutex;
    static QHash<QString, QPen> cache;
    {
        const QMutexLocker lock(&mutex);
        const auto it = cache.constFind(text);
        if (it != cache.constEnd()) return *it;
    }
    KpPen pen;
    if (!pen.renderProperty()) return std::nullopt;
    pen.SetRenderPropertyText(text);
    QPen* drawPen = nullptr;
    // Failures are not cached, so the same text is tried again on the next call.
    if (FAILED(pen.renderProperty()->GetDrawPen(&drawPen)) || !drawPen) return std::nullopt;
    // The cache and the caller get a QPen value of their own, independent of the local KpPen that
    // ends with this call.
    const QPen copy = *drawPen;
    const QMutexLocker lock(&mutex);
    // A full cache is emptied whole rather than trimmed, so it never holds more than 256 pens.
    if (cache.size() >= 256) cache.clear();
    cache.insert(text, copy);
    return copy;
}

// Uses the builder's folder when there is a builder and the folder is set, otherwise the fallback
// below the program folder. Callers append file names without a separator, so the folder must end
// with a slash.
QString builderFolder(QString CUIBuilder::*member, const QString& fallback) {
    if (CUIBuilder* b = kp::frame::state().builder; b && !(b->*member).isEmpty()) return b->*member;
    return kp::frame::programFolder() + fallback;
}

} // namespace

// Judges by content, not by extension: an ELF mark, a "#!" line, or an MZ header that leads to a
// PE signature. A directory or a file that cannot be opened gives false.
bool IsExecutableFile(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    const QByteArray head = file.read(64);
    // The literal is split because a hex escape takes every hex digit that follows, and the E of
    // ELF would become part of it.
    if (head.startsWith("\x7F" "ELF") || head.startsWith("#!")) return true;
    if (size < 64 || head.size() < 64 || !head.startsWith("MZ")) return false;
    uint32_t offset = 0;
    // Bytes 60 to 63 hold the little-endian offset of the PE header. Bytes 80 00 00 00 give 128,
    // so the signature lies at 128 to 131 and the file needs at least 132 bytes. Copying avoids an
    // unaligned read.
    std::memcpy(&offset, head.constData() + 60, 4);
    const quint32 lfanew = qFromLittleEndian(offset);
    // The sum is made in 64 bits: an offset of 0xFFFFFFFF plus 4 would wrap to 3 in 32 bits and
    // pass the size test.
    if (qint64(lfanew) + 4 > size || !file.seek(lfanew)) return false;
    // The explicit length keeps both zero bytes in the comparison; a short read compares unequal.
    return file.read(4) == QByteArray("PE\0\0", 4);
}

QString PenInterfaceFolder() {
    return builderFolder(&CUIBuilder::interfaceFolder, QStringLiteral("Image/Interface/"));
}

QString PenTextureFolder() {
    return builderFolder(&CUIBuilder::textureFolder, QStringLiteral("Image/Texture/"));
}

// Called ahead of each KpMovieHost::Open() here, whichever comes first, so the panel kinds and the
// pen maker are registered by then. Repeated calls do nothing.
void RegisterPenPanels() {
    static std::once_flag once;
    std::call_once(once, [] {
        kp::flash::RegisterPalettePanel();
        kp::flash::RegisterPenListPanel();
        kp::flash::RegisterPenPreviewPanel();
        kp::flash::RegisterPenTubePanel();
        kp::flash::SetDrawPenMaker(drawPenOf);
    });
}

// ---------------------------------------------------------------- line types

CComboBoxLineType::CComboBoxLineType(QWidget* parent) : QComboBox(parent) {
    setIconSize(QSize(96, 20));
}

// The list order is the row order of the combo. An unknown mode gives no values and so an empty
// combo.
QList<int> CComboBoxLineType::valuesOf(int mode) {
    if (mode == ModeBody)
        return {kp::kDashStyleSolid, kp::kDashStyleDash, kp::kDashStyleDot, kp::kDashStyleDashDot,
                kp::kDashStyleDashDotDot};
    if (mode == ModeHead || mode == ModeTail)
        return {kp::kLineCapFlat,          kp::kLineCapSquare,       kp::kLineCapRound,
                kp::kLineCapTriangle,      kp::kLineCapSquareAnchor, kp::kLineCapRoundAnchor,
                kp::kLineCapDiamondAnchor, kp::kLineCapArrowAnchor};
    return {};
}

// Refills the combo with one drawn sample for each value; the value itself travels as item data,
// so rows are found by value and not by position.
void CComboBoxLineType::SetLineTypeMode(int mode) {
    m_mode = mode;
    clear();
    const QSize size = iconSize();
    for (int value : valuesOf(mode)) {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(Qt::black, 5);
        // Both ends start flat, so a head or tail sample shows its cap at one end only, and a body
        // sample shows just the dashes.
        int32_t start = kp::kLineCapFlat, end = kp::kLineCapFlat;
        if (mode == ModeBody) {
            pen.setWidthF(3);
            kp::applyDashStyle(pen, value);
        } else if (mode == ModeHead) {
            start = value;
        } else {
            end = value;
        }
        kp::applyCaps(pen, start, end);
        // The 14 pixel inset leaves room for caps that reach past the line's ends: at the 96 by 20
        // icon size the line runs from x 14 to 82 at y 10.
        QPainterPath path(QPointF(14, size.height() / 2.0));
        path.lineTo(QPointF(size.width() - 14, size.height() / 2.0));
        kp::strokeWithCaps(p, path, pen, start, end);
        // Painting has to be finished before the pixmap is handed to the icon.
        p.end();
        addItem(QIcon(picture), QString(), value);
    }
}

// Returns -1 when no row is selected; the page's handlers take a negative result as no choice.
int CComboBoxLineType::GetSelectedLineType() const {
    return currentIndex() < 0 ? -1 : currentData().toInt();
}

void CComboBoxLineType::SelectLineType(int value) {
    // A value without a row makes findData() return -1, which clears the selection. The page's
    // field still holds the value, so it is not lost from the pen.
    setCurrentIndex(findData(value));
}

// -------------------------------------------------------------- colour picker

CColourPicker::CColourPicker(QWidget* parent) : QToolButton(parent) {
    setMinimumSize(64, 26);
    connect(this, &QToolButton::clicked, this, &CColourPicker::OpenPopup);
}

// Emits no signal, so the page can show a pen's colour here without causing a write to that pen.
void CColourPicker::SetColor(const QColor& colour) {
    m_colour = colour;
    update();
}

void CColourPicker::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    QPainter p(this);
    const QRect swatch = rect().adjusted(6, 5, -6, -5);
    p.fillRect(swatch, m_colour);
    p.setPen(QColor(80, 80, 80));
    // drawRect() with a one pixel pen reaches one pixel further right and down than the rectangle,
    // hence the smaller size to stay on the swatch.
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
}

// The picker only reports a choice through colorChosen; m_colour stays as it is until the receiver
// calls SetColor(), as CPenProperty::OnColorChosen() does.
void CColourPicker::OpenPopup() {
    if (m_popup) return;
    RegisterPenPanels();
    auto* frame = new QWidget(this, Qt::Popup);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    kp::flash::CKpMoviePanel* grid =
        kp::flash::KpMovieHost::Open(PenInterfaceFolder() + QStringLiteral("Neutrality/Palette.swf"), frame);
    if (!grid) {
        // Without the palette's data the system's colour dialog stands in.
        qCInfo(lcPenPages) << "no colour grid; the colour dialog is used";
        // The empty popup is removed before the modal colour dialog opens; m_popup has not been
        // set yet, so it never points to this frame.
        delete frame;
        const QColor chosen = QColorDialog::getColor(m_colour, this);
        if (chosen.isValid()) emit colorChosen(chosen);
        return;
    }
    // As a plain child widget the panel can sit in the popup's layout instead of being a window of
    // its own.
    grid->setWindowFlags(Qt::Widget);
    grid->SetWindowForm(false, false);
    grid->setWindowFlags(Qt::Widget);
    grid->setMinimumSize(grid->sizeHint());
    grid->CallFunction(kp::flash::FormatInvoke(QStringLiteral("onSetCurrentColor"), kp::flash::ColourText(m_colour)));
    connect(grid, &kp::flash::CKpMoviePanel::FsCommand, this, &CColourPicker::onGridCommand);
    layout->addWidget(grid);
    m_popup = frame;
    frame->adjustSize();
    frame->move(mapToGlobal(QPoint(0, height())));
    frame->show();
}

void CColourPicker::onGridCommand(const QString& command, const QString& arguments) {
    if (command == u"onSelectColor") {
        // The text is parsed before the popup is closed. Text that is no colour still closes the
        // popup, but nothing is emitted.
        const std::optional<QColor> colour = kp::flash::ParseColourText(arguments);
        if (m_popup) m_popup->close();
        if (colour) emit colorChosen(*colour);
    } else if (command == u"onCustomColor") {
        if (m_popup) m_popup->close();
        const QColor chosen = QColorDialog::getColor(m_colour, this);
        // A cancelled dialog returns an invalid colour, which leaves the present one in force.
        if (chosen.isValid()) emit colorChosen(chosen);
    } else if (command == u"onClosePalette") {
        if (m_popup) m_popup->close();
    }
}

// ---------------------------------------------------------------- the page

CPenProperty::CPenProperty(int templateId, QWidget* parent) : QWidget(parent), m_templateId(templateId) {}

CPenProperty::~CPenProperty() = default;

// Works once; later calls return false and change nothing, not even the parent.
bool CPenProperty::CreatePage(QWidget* parent) {
    if (m_created) return false;
    RegisterPenPanels();
    if (parent) setParent(parent);
    build();
    // Must be set before InitControls(), which ends in UpdateControls(), and that returns at once
    // while the flag is false.
    m_created = true;
    // The dialog's start: controls, then the preview.
    InitControls();
    LoadPreview();
    return true;
}

// Creates only the controls that features() asks for. The pointers of the others stay unset, which
// is why later code tests the picker, the sliders and the combos before using them.
void CPenProperty::build() {
    const Features f = features();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    auto* column = new QVBoxLayout;
    row->addLayout(column, 3);

    if (f.colour) {
        m_colourGroup = new QGroupBox(QString::fromUtf16(f.colourLabel), this);
        auto* box = new QVBoxLayout(m_colourGroup);
        m_picker = new CColourPicker(m_colourGroup);
        box->addWidget(m_picker, 0, Qt::AlignLeft);
        connect(m_picker, &CColourPicker::colorChosen, this, &CPenProperty::OnColorChosen);
        // The transparency slider lives in the colour group, so a kind without a colour gets none
        // even if it asks for transparency.
        if (f.transparency) {
            m_transparencySlider = new QSlider(Qt::Horizontal, m_colourGroup);
            box->addWidget(m_transparencySlider);
            connect(m_transparencySlider, &QSlider::valueChanged, this, &CPenProperty::OnTransparencyScrolled);
        }
        column->addWidget(m_colourGroup);
    }
    // A kind's own controls go between the colour group and the width group.
    BuildKindControls(column);

    m_widthGroup = new QGroupBox(QString::fromUtf16(f.widthLabel), this);
    {
        auto* box = new QVBoxLayout(m_widthGroup);
        auto* buttons = new QHBoxLayout;
        const auto preset = [&](const QString& text) {
            auto* b = new CStyleButton(m_widthGroup);
            b->setText(text);
            b->setMinimumSize(58, 26);
            buttons->addWidget(b);
            return b;
        };
        m_thin = preset(QStringLiteral("Thin"));
        m_medium = preset(QStringLiteral("Medium"));
        m_thick = preset(QStringLiteral("Thick"));
        connect(m_thin, &QAbstractButton::clicked, this, &CPenProperty::OnThin);
        connect(m_medium, &QAbstractButton::clicked, this, &CPenProperty::OnMedium);
        connect(m_thick, &QAbstractButton::clicked, this, &CPenProperty::OnThick);
        box->addLayout(buttons);
        m_widthSlider = new QSlider(Qt::Horizontal, m_widthGroup);
        box->addWidget(m_widthSlider);
        connect(m_widthSlider, &QSlider::valueChanged, this, &CPenProperty::OnWidthScrolled);
    }
    column->addWidget(m_widthGroup);

    if (f.lines) {
        m_lineGroup = new QGroupBox(QStringLiteral("Line:"), this);
        auto* grid = new QGridLayout(m_lineGroup);
        const auto line = [&](int r, const QString& label) {
            grid->addWidget(new QLabel(label, m_lineGroup), r, 0);
            auto* combo = new CComboBoxLineType(m_lineGroup);
            grid->addWidget(combo, r, 1);
            return combo;
        };
        m_headCombo = line(0, QStringLiteral("head:"));
        m_bodyCombo = line(1, QStringLiteral("body:"));
        m_tailCombo = line(2, QStringLiteral("tail:"));
        // activated is emitted for the user's choices only, so SelectLineType() calls from code do
        // not come back into these handlers.
        connect(m_headCombo, &QComboBox::activated, this, &CPenProperty::OnHeadChanged);
        connect(m_bodyCombo, &QComboBox::activated, this, &CPenProperty::OnBodyChanged);
        connect(m_tailCombo, &QComboBox::activated, this, &CPenProperty::OnTailChanged);
        column->addWidget(m_lineGroup);
    }
    column->addStretch(1);

    m_previewGroup = new QGroupBox(QStringLiteral("Preview"), this);
    auto* previewBox = new QVBoxLayout(m_previewGroup);
    m_previewHost = new QWidget(m_previewGroup);
    m_previewHost->setMinimumSize(150, 150);
    previewBox->addWidget(m_previewHost);
    auto* hostLayout = new QVBoxLayout(m_previewHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_previewGroup, 2);
}

void CPenProperty::InitControls() {
    if (m_picker) m_picker->SetDefaultColor(palette().color(QPalette::Base));
    if (m_transparencySlider) {
        // The slider is already connected, so a value change caused by setRange() would reach
        // OnTransparencyScrolled() and overwrite the field. The width slider is blocked for the
        // same reason.
        const QSignalBlocker block(m_transparencySlider);
        m_transparencySlider->setRange(0, kTransparencyMax);
    }
    for (CStyleButton* b : {m_thin, m_medium, m_thick}) b->PreSubclassWindow(CStyleButton::kStyleCheckBox);
    {
        const QSignalBlocker block(m_widthSlider);
        m_widthSlider->setRange(0, kWidthMax);
    }
    // The three combos are created together, so testing one stands for all.
    if (m_headCombo) {
        m_headCombo->SetLineTypeMode(CComboBoxLineType::ModeHead);
        m_bodyCombo->SetLineTypeMode(CComboBoxLineType::ModeBody);
        m_tailCombo->SetLineTypeMode(CComboBoxLineType::ModeTail);
    }
    UpdateControls();
}

// Copies the fields into the controls and never writes the pen. Before CreatePage() it does
// nothing, so SetPen() may come first: the fields are filled then and shown when InitControls()
// calls this.
void CPenProperty::UpdateControls() {
    if (!m_created) return;
    if (m_picker) m_picker->SetColor(fromColorRef(m_colour));
    if (m_transparencySlider) {
        const QSignalBlocker block(m_transparencySlider);
        m_transparencySlider->setValue(m_transparency);
        rewriteTransparencyLabel();
    }
    UpdateWidthButtons();
    {
        const QSignalBlocker block(m_widthSlider);
        // The slider stops at 30, but m_width is left alone because its signal is blocked. A pen
        // of width 40 shows the slider at 30 and "40" in the label, and a change of colour alone
        // writes 40 back.
        m_widthSlider->setValue(m_width);
    }
    rewriteWidthLabel();
    if (m_headCombo) {
        m_headCombo->SelectLineType(m_head);
        m_bodyCombo->SelectLineType(m_body);
        m_tailCombo->SelectLineType(m_tail);
    }
    ShowPreview(m_pen);
}

void CPenProperty::rewriteWidthLabel() {
    if (m_widthGroup) m_widthGroup->setTitle(labelWithValue(m_widthGroup->title(), QString::number(m_width)));
}

void CPenProperty::rewriteTransparencyLabel() {
    if (!m_colourGroup) return;
    // m_transparency counts opacity, the label transparency: 255 shows 0%, 128 shows 50% (12800 /
    // 255 is 50 in whole numbers) and 0 shows 100%.
    const int percent = 100 - m_transparency * 100 / 255;
    m_colourGroup->setTitle(labelWithValue(m_colourGroup->title(), QString::number(percent) + u'%'));
}

// A width that equals none of the presets leaves all three buttons unchecked.
void CPenProperty::UpdateWidthButtons() {
    if (!m_thin) return;
    m_thin->SetCheck(m_width == kThinWidth ? 1 : 0);
    m_medium->SetCheck(m_width == kMediumWidth ? 1 : 0);
    m_thick->SetCheck(m_width == kThickWidth ? 1 : 0);
}

void CPenProperty::applyPreset(int width) {
    m_width = width;
    UpdateWidthButtons();
    if (m_widthSlider) {
        // Without the block OnWidthScrolled() would run too, and the pen would be written and the
        // owner told twice for one click.
        const QSignalBlocker block(m_widthSlider);
        m_widthSlider->setValue(width);
    }
    rewriteWidthLabel();
    ApplyToPen();
}

void CPenProperty::OnColorChosen(const QColor& colour) {
    if (!colour.isValid()) return;
    m_colour = toColorRef(colour);
    if (m_picker) m_picker->SetColor(colour);
    update();
    ApplyToPen();
}

void CPenProperty::OnHeadChanged() {
    if (!m_headCombo || m_headCombo->GetSelectedLineType() < 0) return;
    m_head = m_headCombo->GetSelectedLineType();
    m_headCombo->SelectLineType(m_head);
    ApplyToPen();
}

void CPenProperty::OnBodyChanged() {
    if (!m_bodyCombo || m_bodyCombo->GetSelectedLineType() < 0) return;
    m_body = m_bodyCombo->GetSelectedLineType();
    m_bodyCombo->SelectLineType(m_body);
    ApplyToPen();
}

void CPenProperty::OnTailChanged() {
    if (!m_tailCombo || m_tailCombo->GetSelectedLineType() < 0) return;
    m_tail = m_tailCombo->GetSelectedLineType();
    m_tailCombo->SelectLineType(m_tail);
    ApplyToPen();
}

void CPenProperty::OnTransparencyScrolled(int position) {
    m_transparency = std::clamp(position, 0, kTransparencyMax);
    rewriteTransparencyLabel();
    ApplyToPen();
}

// Every slider step writes the pen at once. The buttons are refreshed as well, so dragging onto a
// preset width checks its button.
void CPenProperty::OnWidthScrolled(int position) {
    m_width = std::clamp(position, 0, kWidthMax);
    rewriteWidthLabel();
    UpdateWidthButtons();
    ApplyToPen();
}

void CPenProperty::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        OnCancel();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CPenProperty::OnCancel() {
    // The page sits in the tab strip; the settings dialog above it cancels.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<CPenPropertySetting*>(w)) {
            dialog->SendMessage(CPenPropertySetting::kMessagePageCancel, 0, 0);
            return;
        }
}

// Fills the fields from the pen, then shows them. If the pen has no render property the controls
// are refreshed with the values the page already had.
void CPenProperty::SetPen(KpPen* pen) {
    // Null lets go of the pen; the controls keep their values.
    m_pen = pen;
    if (!pen) return;
    if (IKpRenderProperty* property = pen->renderProperty()) ReadPen(property);
    else qCInfo(lcPenPages) << "pen without a render property:" << pen->GetType();
    UpdateControls();
}

// The common end of the user's edits. Without a pen the edit stays in the fields and neither the
// preview nor the owner hears of it.
void CPenProperty::ApplyToPen() {
    if (!m_pen || !m_pen->renderProperty()) return;
    WritePen(m_pen->renderProperty());
    ShowPreview(m_pen);
    if (m_owner) m_owner->NotifyPenUpdated(m_pen);
}

// The base reads and writes nothing; each kind of pen overrides both.
void CPenProperty::ReadPen(IKpRenderProperty*) {}
void CPenProperty::WritePen(IKpRenderProperty*) {}

// Turns ARGB into the field's byte order by swapping red and blue while green stays in place:
// 0xFF3366CC becomes 0xCC6633. A failed read keeps the former colour.
void CPenProperty::readColour(IKpRenderProperty* property) {
    ULONG argb = 0;
    if (SUCCEEDED(property->GetDrawColor(&argb)))
        m_colour = uint32_t((argb >> 16) & 0xFF) | uint32_t(argb & 0xFF00) | uint32_t(argb & 0xFF) << 16;
}

// The inverse swap, with full alpha: 0xCC6633 becomes 0xFF3366CC. Transparency is set by a
// separate call.
void CPenProperty::writeColour(IKpRenderProperty* property) const {
    const uint32_t r = m_colour & 0xFF, g = (m_colour >> 8) & 0xFF, b = (m_colour >> 16) & 0xFF;
    property->SetDrawColor(ULONG(0xFF000000u | r << 16 | g << 8 | b));
}

void CPenProperty::readWidth(IKpRenderProperty* property) {
    float width = 0;
    // Converting a NaN or a float beyond int's range is undefined, so such values are turned away
    // or clamped first. Fractions are cut off: 4.9 is read as 4.
    if (SUCCEEDED(property->GetWidth(&width)) && std::isfinite(width))
        m_width = int(std::clamp(width, -1e6f, 1e6f));
}

// The three values are read independently; one that fails keeps its former field while the others
// are still taken.
void CPenProperty::readLines(IKpRenderProperty* property) {
    int32_t v = 0;
    if (SUCCEEDED(property->GetStartCap(&v))) m_head = v;
    if (SUCCEEDED(property->GetDashStyle(&v))) m_body = v;
    if (SUCCEEDED(property->GetEndCap(&v))) m_tail = v;
}

void CPenProperty::writeLines(IKpRenderProperty* property) const {
    property->SetStartCap(m_head);
    property->SetDashStyle(m_body);
    property->SetEndCap(m_tail);
}

// Accepts a null pen and a missing panel, so callers pass m_pen without testing it. The panel is
// given the pen as text, not the object.
void CPenProperty::ShowPreview(KpPen* pen) {
    if (!pen || !m_preview) return;
    const QString text = pen->ToString();
    if (text.isEmpty()) return;
    m_preview->CallFunction(kp::flash::FormatInvoke(QStringLiteral("onPreview"), text));
}

bool CPenProperty::ReloadPreview() {
    LoadPreview();
    return true;
}

void CPenProperty::LoadPreview() {
    if (!m_previewHost) return;
    // The panel is opened once and only restarted on later calls. If opening fails m_preview stays
    // null, so ReloadPreview() tries again.
    if (!m_preview) {
        RegisterPenPanels();
        m_preview = kp::flash::KpMovieHost::Open(PenInterfaceFolder() + QStringLiteral("Neutrality/PenPreview.swf"),
                                                 m_previewHost);
        if (!m_preview) {
            qCInfo(lcPenPages) << "the page has no preview";
            return;
        }
        m_preview->setWindowFlags(Qt::Widget);
        m_previewHost->layout()->addWidget(m_preview);
        // setWindowFlags() hides a widget, so the panel has to be shown explicitly.
        m_preview->show();
    }
    m_preview->Play();
    ShowPreview(m_pen);
}

// ---------------------------------------------------------------- the kinds

void CSmoothPenProperty::ReadPen(IKpRenderProperty* property) {
    readColour(property);
    int32_t t = 255;
    // Clamped to the slider's range; a failed read keeps the former value.
    if (SUCCEEDED(property->GetDrawColorTransparency(&t))) m_transparency = std::clamp(t, 0, 255);
    readWidth(property);
    readLines(property);
}

void CSmoothPenProperty::WritePen(IKpRenderProperty* property) {
    writeColour(property);
    // Set after the colour, which carries full alpha, so the page's transparency is the last one
    // written.
    property->SetDrawColorTransparency(m_transparency);
    property->SetWidth(float(m_width));
    writeLines(property);
}

// Reading also changes the pen: the fixed values are put into its property here, because
// WritePen() writes only colour and width. Showing a brush on the page is enough to apply them,
// without telling the owner.
void CBrushPenProperty::ReadPen(IKpRenderProperty* property) {
    readColour(property);
    readWidth(property);
    // A brush is always opaque, round at both ends and solid.
    property->SetDrawColorTransparency(255);
    property->SetStartCap(kp::kLineCapRound);
    property->SetDashStyle(kp::kDashStyleSolid);
    property->SetEndCap(kp::kLineCapRound);
}

void CBrushPenProperty::WritePen(IKpRenderProperty* property) {
    writeColour(property);
    property->SetWidth(float(m_width));
}

void CFluorescentPenProperty::ReadPen(IKpRenderProperty* property) {
    readColour(property);
    readWidth(property);
    readLines(property);
}

void CFluorescentPenProperty::WritePen(IKpRenderProperty* property) {
    writeColour(property);
    // This kind does not read transparency; each edit makes the pen opaque.
    property->SetDrawColorTransparency(255);
    property->SetWidth(float(m_width));
    writeLines(property);
}

void CLaserPenProperty::ReadPen(IKpRenderProperty* property) {
    readColour(property);
    readWidth(property);
    // Caps and dashes are fixed at reading, as for the brush, while the opacity is set in
    // WritePen().
    property->SetStartCap(kp::kLineCapRound);
    property->SetDashStyle(kp::kDashStyleSolid);
    property->SetEndCap(kp::kLineCapRound);
}

void CLaserPenProperty::WritePen(IKpRenderProperty* property) {
    writeColour(property);
    property->SetDrawColorTransparency(255);
    property->SetWidth(float(m_width));
}

CTexturePenProperty::CTexturePenProperty(QWidget* parent) : CPenProperty(10077, parent) {}

// File numbers start at 1 and have two digits, so swatch 0 is TE01.bmp. An index out of range
// gives an empty path, which OnTexture() ignores.
QString CTexturePenProperty::TexturePath(int swatch) const {
    if (swatch < 0 || swatch >= kSwatches) return QString();
    return PenTextureFolder() + QStringLiteral("TE%1.bmp").arg(swatch + 1, 2, 10, QLatin1Char('0'));
}

void CTexturePenProperty::BuildKindControls(QVBoxLayout* column) {
    auto* group = new QGroupBox(QStringLiteral("Texture:"), this);
    auto* row = new QHBoxLayout(group);
    for (int i = 0; i < kSwatches; ++i) {
        auto* b = new CStyleButton(group);
        b->setFixedSize(40, 40);
        row->addWidget(b);
        // The index is captured by value, since the loop variable is gone by the time of a click.
        connect(b, &QAbstractButton::clicked, this, [this, i] { OnTexture(i); });
        m_swatches[size_t(i)] = b;
    }
    auto* browse = new QToolButton(group);
    browse->setText(QStringLiteral("..."));
    row->addWidget(browse);
    connect(browse, &QToolButton::clicked, this, &CTexturePenProperty::OnBrowseTexture);
    column->addWidget(group);
}

void CTexturePenProperty::InitControls() {
    // The swatch buttons exist by now, because CreatePage() runs build() before InitControls().
    for (int i = 0; i < kSwatches; ++i) LoadTextureIcon(TexturePath(i), m_swatches[size_t(i)]);
    CPenProperty::InitControls();
}

void CTexturePenProperty::LoadTextureIcon(const QString& path, CStyleButton* button) {
    if (!button) return;
    QImageReader reader(path);
    const QSize size = reader.size();
    // The size is asked for before read(), so a picture that reports a side over 2048 is turned
    // away without decoding its pixels. The button then stays without an icon but can still be
    // clicked.
    if (!QFileInfo(path).isFile() || size.width() > kMaxSwatchSide || size.height() > kMaxSwatchSide) {
        qCInfo(lcPenPages) << "no texture swatch picture at" << path;
        return;
    }
    const QImage picture = reader.read();
    if (picture.isNull()) {
        qCInfo(lcPenPages) << "texture swatch picture unreadable:" << path;
        return;
    }
    const int side = 32;
    button->SetIcon(QIcon(QPixmap::fromImage(picture)), side, side);
}

void CTexturePenProperty::OnTexture(int swatch) {
    const QString path = TexturePath(swatch);
    if (path.isEmpty()) return;
    m_texture = path;
    ApplyToPen();
}

// Takes a file as the texture only after all checks pass; a refusal returns false and leaves both
// m_texture and the pen as they were. The link test comes first because isFile() follows links to
// their target.
bool CTexturePenProperty::ChooseTextureFile(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || !info.isReadable()) {
        qCInfo(lcPenPages) << "texture refused (no regular readable file):" << path;
        return false;
    }
    if (IsExecutableFile(path)) {
        qCInfo(lcPenPages) << "texture refused (a program):" << path;
        return false;
    }
    m_texture = path;
    ApplyToPen();
    return true;
}

void CTexturePenProperty::OnBrowseTexture() {
    const QString filter = QStringLiteral(
        "Image Files(*.bmp *.cur *.dib *.emf *.ico *.wmf *.gif *.jpg *.jpeg *.jpe *.jfif *.png *.tif *.tiff "
        "*.image);;Bitmap Files(*.bmp *.dib);;Icon/Cursor Files(*.ico *.cur);;Metafiles(*.wmf *.emf)");
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    // A cancelled dialog gives an empty path, which is refused there without a log entry.
    ChooseTextureFile(path);
}

void CTexturePenProperty::ReadPen(IKpRenderProperty* property) {
    QString texture;
    if (SUCCEEDED(property->GetDrawTexture(&texture))) m_texture = texture;
    // When the pen names no texture the first swatch is used. When the read itself fails, a
    // texture kept from an earlier pen comes before that. Either way only the field is set; the
    // pen receives it with the next edit.
    if (m_texture.isEmpty()) m_texture = TexturePath(0);
    readWidth(property);
    readLines(property);
}

// Writes no colour or transparency, so whatever the pen holds for those stays untouched.
void CTexturePenProperty::WritePen(IKpRenderProperty* property) {
    property->SetDrawTexture(m_texture);
    property->SetWidth(float(m_width));
    writeLines(property);
}

} // namespace kp::young
