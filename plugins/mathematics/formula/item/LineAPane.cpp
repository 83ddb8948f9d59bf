/*
 * Builds a segment's settings dialog and keeps three copies of the settings in step: the segment's
 * own fields, m_values and the controls. Bind reads the segment into m_values and m_original and
 * shows them. After that each handler pulls the controls into m_values and pushes the whole set to
 * the segment, so OK has nothing left to write and reject puts m_original back. m_showing mutes
 * the text and list handlers while code, not the user, fills the controls.
 */
#include "plugins/mathematics/formula/item/LineAPane.h"

#include "plugins/mathematics/plane/KpMath2DGeoSegment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kp::numerion {

namespace {

// The dialog's texts in the user-interface language.
QString paneText(int id) {
    // An id not listed gives a null string, so a control made with it would show no text. The end
    // point marks of the parallel and the vertical group share one text but keep separate ids.
    switch (id) {
    case 18018: return QStringLiteral("Geometric segment setting");
    case 18001: return QStringLiteral("Display midpoint");
    case 18015: return QStringLiteral("Mark of midpoint");
    case 18002: return QStringLiteral("Display parallel line");
    case 18017:
    case 18019: return QStringLiteral("Mark of end points");
    case 18007: return QStringLiteral("Display vertical line");
    case 18020: return QStringLiteral("Show length");
    case 18027: return QStringLiteral("Show gauge mark");
    case 18025: return QStringLiteral("...");
    case 257: return QStringLiteral("Midpoint");
    case 258: return QStringLiteral("Parallel lines");
    case 259: return QStringLiteral("Vertical line");
    case 260: return QStringLiteral("Segment length");
    case 261: return QStringLiteral("Unit");
    case 262: return QStringLiteral("Accuracy");
    case 1: return QStringLiteral("Ok");
    case 2: return QStringLiteral("Cancel");
    default: return {};
    }
}

// The id picks the caption and, as decimal text, becomes the object name, so a box can be found by
// its id, for example "18001". The parent owns the widget, as in the two helpers below.
QCheckBox* checkBox(int id, QWidget* parent) {
    auto* box = new QCheckBox(paneText(id), parent);
    box->setObjectName(QString::number(id));
    return box;
}

// The id serves only as the object name here; the edit boxes have no caption of their own.
QLineEdit* editBox(int id, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

QGroupBox* group(int id, QWidget* parent) {
    auto* box = new QGroupBox(paneText(id), parent);
    box->setObjectName(QString::number(id));
    return box;
}

// Any nonzero flag counts as set. A flag of 2 reads as true, and ApplySegmentSettings then assigns
// true, which an integer field holds as 1.
bool on(int32_t flag) { return flag != 0; }

} // namespace

// The field pairing must mirror ApplySegmentSettings exactly, because Cancel writes back what was
// read here. In m_names, 0 is the midpoint's label, 1 and 2 belong to the parallel line, 3 and 4
// to the perpendicular.
GeoSegmentSettings SegmentSettingsOf(const CKpMath2DGeoSegment& s) {
    GeoSegmentSettings v;
    v.gaugeMarks = on(s.m_endMarks);
    v.midpoint = on(s.m_drawZd);
    v.midpointMark = on(s.m_drawP1);
    v.midpointLabel = s.m_names[0];
    v.parallel = on(s.m_drawPx);
    v.parallelEndMarks = on(s.m_drawP2);
    v.parallelFirstLabel = s.m_names[1];
    v.parallelSecondLabel = s.m_names[2];
    v.perpendicular = on(s.m_drawCz);
    v.perpendicularEndMarks = on(s.m_drawP3);
    v.perpendicularFirstLabel = s.m_names[3];
    v.perpendicularSecondLabel = s.m_names[4];
    v.length = on(s.m_drawCd);
    v.unit = s.m_unit;
    v.precision = s.m_prec;
    v.extraSwitch = on(s.m_designVisible);
    return v;
}

// Assigns fields only. Handles, bound points and the repaint are left to the callers, which do
// them afterwards where a change needs it.
void ApplySegmentSettings(CKpMath2DGeoSegment& s, const GeoSegmentSettings& v) {
    s.m_endMarks = v.gaugeMarks;
    s.m_drawZd = v.midpoint;
    s.m_drawP1 = v.midpointMark;
    s.m_names[0] = v.midpointLabel;
    s.m_drawPx = v.parallel;
    s.m_drawP2 = v.parallelEndMarks;
    s.m_names[1] = v.parallelFirstLabel;
    s.m_names[2] = v.parallelSecondLabel;
    s.m_drawCz = v.perpendicular;
    s.m_drawP3 = v.perpendicularEndMarks;
    s.m_names[3] = v.perpendicularFirstLabel;
    s.m_names[4] = v.perpendicularSecondLabel;
    s.m_drawCd = v.length;
    s.m_unit = v.unit;
    s.m_prec = v.precision;
    s.m_designVisible = v.extraSwitch;
}

// The controls exist from here on, but they show a segment's settings only after Bind; until then
// write finds no segment to change.
CLineAPane::CLineAPane(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("18018"));
    setWindowTitle(paneText(18018));
    setModal(true);
    build();
}

CLineAPane::~CLineAPane() = default;

void CLineAPane::build() {
    auto* layout = new QVBoxLayout(this);

    QGroupBox* midpoint = group(257, this);
    auto* mid = new QGridLayout(midpoint);
    m_midpoint = checkBox(18001, midpoint);
    m_midpointMark = checkBox(18015, midpoint);
    m_midpointLabel = editBox(2001, midpoint);
    mid->addWidget(m_midpoint, 0, 0);
    mid->addWidget(m_midpointMark, 1, 0);
    mid->addWidget(m_midpointLabel, 1, 1);
    layout->addWidget(midpoint);

    QGroupBox* parallel = group(258, this);
    auto* par = new QGridLayout(parallel);
    m_parallel = checkBox(18002, parallel);
    m_parallelMarks = checkBox(18017, parallel);
    m_parallelFirst = editBox(2003, parallel);
    m_parallelSecond = editBox(18021, parallel);
    par->addWidget(m_parallel, 0, 0);
    par->addWidget(m_parallelMarks, 1, 0);
    par->addWidget(m_parallelFirst, 1, 1);
    par->addWidget(m_parallelSecond, 1, 2);
    layout->addWidget(parallel);

    QGroupBox* vertical = group(259, this);
    auto* ver = new QGridLayout(vertical);
    m_perpendicular = checkBox(18007, vertical);
    m_perpendicularMarks = checkBox(18019, vertical);
    m_perpendicularFirst = editBox(2016, vertical);
    m_perpendicularSecond = editBox(18023, vertical);
    ver->addWidget(m_perpendicular, 0, 0);
    ver->addWidget(m_perpendicularMarks, 1, 0);
    ver->addWidget(m_perpendicularFirst, 1, 1);
    ver->addWidget(m_perpendicularSecond, 1, 2);
    layout->addWidget(vertical);

    QGroupBox* length = group(260, this);
    auto* len = new QGridLayout(length);
    m_length = checkBox(18020, length);
    auto* unitText = new QLabel(paneText(261), length);
    unitText->setObjectName(QStringLiteral("261"));
    auto* precisionText = new QLabel(paneText(262), length);
    precisionText->setObjectName(QStringLiteral("262"));
    m_unit = new QComboBox(length);
    m_unit->setObjectName(QStringLiteral("1004"));
    // The position in the list is the value stored in the segment, so the order of these texts
    // must not change. The lists are filled before their handlers are connected, so the index
    // change caused by the first entry triggers no write.
    m_unit->addItems(GeoSegmentUnitTexts());
    m_precision = new QComboBox(length);
    m_precision->setObjectName(QStringLiteral("1001"));
    m_precision->addItems(GeoSegmentPrecisionTexts());
    len->addWidget(m_length, 0, 0, 1, 2);
    len->addWidget(unitText, 1, 0);
    len->addWidget(m_unit, 1, 1);
    len->addWidget(precisionText, 2, 0);
    len->addWidget(m_precision, 2, 1);
    layout->addWidget(length);

    m_gauge = checkBox(18027, this);
    m_extra = checkBox(18025, this);
    // Although hidden and disabled, this box carries the segment's m_designVisible: showValues
    // sets it and takeControls reads it back. Without that round trip the next edit of another
    // field would overwrite the flag.
    m_extra->setVisible(false);
    m_extra->setEnabled(false);
    layout->addWidget(m_gauge);
    layout->addWidget(m_extra);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Ok)->setText(paneText(1));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    buttons->button(QDialogButtonBox::Cancel)->setText(paneText(2));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // reject is virtual, so Escape, which Qt routes through QDialog::reject, restores the segment
    // just as the button does.
    connect(buttons, &QDialogButtonBox::rejected, this, &CLineAPane::reject);
    layout->addWidget(buttons);

    // Display boxes: a cleared one clears its mark too, and the segment's
    // handles follow what is shown.
    connect(m_midpoint, &QCheckBox::clicked, this, [this] {
        displayClicked(m_midpoint, m_midpointMark, &GeoSegmentSettings::midpoint, &GeoSegmentSettings::midpointMark);
    });
    connect(m_parallel, &QCheckBox::clicked, this, [this] {
        displayClicked(m_parallel, m_parallelMarks, &GeoSegmentSettings::parallel,
                       &GeoSegmentSettings::parallelEndMarks);
    });
    connect(m_perpendicular, &QCheckBox::clicked, this, [this] {
        displayClicked(m_perpendicular, m_perpendicularMarks, &GeoSegmentSettings::perpendicular,
                       &GeoSegmentSettings::perpendicularEndMarks);
    });
    // clicked is not emitted by setChecked, so these handlers need no m_showing test, unlike the
    // text and list handlers below.
    for (QCheckBox* mark : {m_midpointMark, m_parallelMarks, m_perpendicularMarks, m_gauge})
        connect(mark, &QCheckBox::clicked, this, [this] {
            takeControls();
            write();
        });
    connect(m_length, &QCheckBox::clicked, this, [this] {
        takeControls();
        // The repaint is held back so that it happens once, after the bound points have been
        // remade for the new length display.
        write(false);
        // A shown length widens the segment's box: its bound points are made again.
        if (m_segment && m_values.length) m_segment->UpdateBoundPoints();
        if (m_repaint) m_repaint();
    });
    connect(m_extra, &QCheckBox::clicked, this, [this] {
        takeControls();
        write(false);
    });
    for (QLineEdit* edit : {m_midpointLabel, m_parallelFirst, m_parallelSecond, m_perpendicularFirst,
                            m_perpendicularSecond})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // setText also emits textChanged. Without this test, the first setText in showValues
            // would run takeControls while later controls still show the previous segment, and
            // those old labels would replace the new ones in m_values and be written to the
            // segment.
            if (m_showing) return;
            takeControls();
            write();
        });
    for (QComboBox* list : {m_unit, m_precision})
        connect(list, &QComboBox::currentIndexChanged, this, [this] {
            if (m_showing) return;
            takeControls();
            write();
        });
}

// Binding again replaces m_original, so Cancel then restores only the segment bound last. A null
// segment resets the fields to their defaults and releases the one held before.
void CLineAPane::Bind(CKpMath2DGeoSegment* segment, Repaint repaint) {
    m_segment = segment;
    // The inner cast names the base through which IUnknown is reached; a direct cast would be
    // ambiguous if the class inherits IUnknown more than once.
    m_hold = segment ? kp::ComPtr<IUnknown>(static_cast<IUnknown*>(static_cast<IKpPrimitiveItem*>(segment)))
                     : kp::ComPtr<IUnknown>();
    m_repaint = std::move(repaint);
    m_values = segment ? SegmentSettingsOf(*segment) : GeoSegmentSettings{};
    // Taken before any control can write, since edits go straight to the segment and this copy is
    // the sole record Cancel has.
    m_original = m_values;
    showValues();
    m_gauge->setFocus();
}

void CLineAPane::showValues() {
    m_showing = true;
    m_midpoint->setChecked(m_values.midpoint);
    m_midpointMark->setChecked(m_values.midpointMark);
    m_midpointLabel->setText(m_values.midpointLabel);
    m_parallel->setChecked(m_values.parallel);
    m_parallelMarks->setChecked(m_values.parallelEndMarks);
    m_parallelFirst->setText(m_values.parallelFirstLabel);
    m_parallelSecond->setText(m_values.parallelSecondLabel);
    m_perpendicular->setChecked(m_values.perpendicular);
    m_perpendicularMarks->setChecked(m_values.perpendicularEndMarks);
    m_perpendicularFirst->setText(m_values.perpendicularFirstLabel);
    m_perpendicularSecond->setText(m_values.perpendicularSecondLabel);
    m_length->setChecked(m_values.length);
    // An index the list does not hold (a stored "mm") selects nothing and is
    // kept until the user picks an entry.
    m_unit->setCurrentIndex(m_values.unit >= 0 && m_values.unit < m_unit->count() ? m_values.unit : -1);
    m_precision->setCurrentIndex(
        m_values.precision >= 0 && m_values.precision < m_precision->count() ? m_values.precision : -1);
    m_gauge->setChecked(m_values.gaugeMarks);
    m_extra->setChecked(m_values.extraSwitch);
    m_showing = false;
}

// Reads every control, not just the one that changed, so the controls must already show m_values
// in full when this runs.
void CLineAPane::takeControls() {
    m_values.midpoint = m_midpoint->isChecked();
    m_values.midpointMark = m_midpointMark->isChecked();
    m_values.midpointLabel = m_midpointLabel->text();
    m_values.parallel = m_parallel->isChecked();
    m_values.parallelEndMarks = m_parallelMarks->isChecked();
    m_values.parallelFirstLabel = m_parallelFirst->text();
    m_values.parallelSecondLabel = m_parallelSecond->text();
    m_values.perpendicular = m_perpendicular->isChecked();
    m_values.perpendicularEndMarks = m_perpendicularMarks->isChecked();
    m_values.perpendicularFirstLabel = m_perpendicularFirst->text();
    m_values.perpendicularSecondLabel = m_perpendicularSecond->text();
    m_values.length = m_length->isChecked();
    // With nothing selected the index is -1 and the stored value stays. If a list has 3 entries
    // and the segment holds 7, showValues selects nothing, and editing a label still writes 7 back
    // instead of -1.
    if (m_unit->currentIndex() >= 0) m_values.unit = m_unit->currentIndex();
    if (m_precision->currentIndex() >= 0) m_values.precision = m_precision->currentIndex();
    m_values.gaugeMarks = m_gauge->isChecked();
    m_values.extraSwitch = m_extra->isChecked();
}

// Callers pass false when the segment needs more work before it is drawn; they then repaint
// themselves or leave it out.
void CLineAPane::write(bool repaintAfter) {
    if (m_segment) ApplySegmentSettings(*m_segment, m_values);
    if (repaintAfter && m_repaint) m_repaint();
}

void CLineAPane::displayClicked(QCheckBox* display, QCheckBox* mark, bool GeoSegmentSettings::*shown,
                                bool GeoSegmentSettings::*marked) {
    // Must come before the mark is cleared, as it would read the still checked box back. Hiding a
    // marked parallel line first gives parallel false and parallelEndMarks true, then the branch
    // below turns the second to false. Showing the line again leaves the mark off, while the
    // labels are kept throughout.
    takeControls();
    if (!display->isChecked()) {
        m_values.*marked = false;
        m_showing = true;
        mark->setChecked(false);
        m_showing = false;
    }
    m_values.*shown = display->isChecked();
    // The new flags have to be in the segment before its handles are placed again, and the repaint
    // comes last so that it draws both.
    write(false);
    // The handle lists follow the handle count, and the handles are placed again.
    if (m_segment) m_segment->setControlEvent(CKpMath2DGeoSegment::HandleRotateCenter, 0, 0);
    if (m_repaint) m_repaint();
}

void CLineAPane::reject() {
    m_values = m_original;
    if (m_segment) {
        ApplySegmentSettings(*m_segment, m_original);
        // The restored flags may change which handles exist, so they are placed again as in
        // displayClicked.
        m_segment->setControlEvent(CKpMath2DGeoSegment::HandleRotateCenter, 0, 0);
    }
    // Brings the controls back in line with m_values without triggering writes, as m_showing is
    // set meanwhile. The segment stays bound and held after the dialog ends, until the next Bind
    // or the destructor.
    showValues();
    if (m_repaint) m_repaint();
    QDialog::reject();
}

} // namespace kp::numerion
