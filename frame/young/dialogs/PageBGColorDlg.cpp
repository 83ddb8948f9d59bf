/*
 * A click on a cell becomes a colour written to the slides together with the picture and animation
 * already there; the background is reread into the slide cache first, so that only the colour
 * changes. Custom colours live in an array of optionals that is saved after each change.
 * OnInitDialog must run before clicks are handled, since it loads that array. An event filter
 * notes where a press fell, which decides between using a custom cell and emptying it.
 */
#include "frame/young/dialogs/PageBGColorDlg.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

// The icons are built into the frame library; a static library's resources
// are registered by name.
static void initPageBackgroundIcons() { Q_INIT_RESOURCE(page_background_icons); }

namespace kp::young {

namespace {

// Dialog units of the page's template to pixels.
QRect cellRect(int x, int y) { return QRect(x * 3 / 2, y * 3 / 2, 72, 72); }

} // namespace

// The low byte is red: 0x0066FF gives red 255, green 102, blue 0.
QColor ColorOfRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

bool OnDeleteMark(const QPoint& p, const QSize& s) {
    // Cross-multiplied to stay in integers. In a 72 by 72 cell the mark is hit from x = 55 (55 >
    // 51) and up to y = 17 (51 < 55); x = 54 and y = 18 miss.
    return p.x() > 3 * (s.width() - p.x()) && 3 * p.y() < s.height() - p.y();
}

QIcon PageBackgroundIcon(int id) {
    // The static's initialiser registers the resources once, before the first icon path is looked
    // up.
    static bool once = (initPageBackgroundIcons(), true);
    (void)once;
    return QIcon(QStringLiteral(":/young/pagebg/%1.png").arg(id));
}

QIcon MarkedIcon(const QImage& picture, int size, int inset) {
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    if (!picture.isNull()) p.drawImage(QRect(0, 0, size, size), picture);
    const QPixmap mark = PageBackgroundIcon(136).pixmap(16, 16);
    p.drawPixmap(size - inset - mark.width(), inset, mark);
    p.end();
    return QIcon(QPixmap::fromImage(canvas));
}

CPageBGColorDlg::CPageBGColorDlg(const PageBackgroundEnv* env, QWidget* parent)
    : QWidget(parent), m_env(env), m_slides(env) {
    setObjectName(QStringLiteral("PageBGColorDlg"));
    setFixedSize(351 * 3 / 2, 116 * 3 / 2);
    const int xs[7] = {7, 55, 103, 151, 199, 247, 296};
    for (int id = kFirstCell; id <= kMoreCell; ++id) {
        auto* b = new CStyleButton(this);
        const int k = id - kFirstCell;
        // 14706 to 14712 fill the upper row; 14713 has k = 7 and starts the lower row at xs[0].
        b->setGeometry(k < 7 ? cellRect(xs[k], 7) : cellRect(xs[k - 7], 54));
        b->setObjectName(QStringLiteral("cell%1").arg(id));
        b->installEventFilter(this);
        m_cells.insert(id, b);
        connect(b, &QAbstractButton::clicked, this, [this, id] {
            if (id < kFirstCustom) OnPresetColor(id);
            else if (id < kMoreCell) OnCustomColor(id);
            else OnMoreColors();
        });
    }
}

void CPageBGColorDlg::OnInitDialog() {
    m_slides.ReadBackground();
    m_custom = LoadCustomColors(m_env->settingsPath());
    PaintCells();
    m_cells[kMoreCell]->SetIcon(PageBackgroundIcon(130), 64, 64);
}

void CPageBGColorDlg::PaintCells() {
    for (int i = 0; i < 8; ++i) m_cells[kFirstCell + i]->SetBackgroundColor(ColorOfRef(kPresets[i]));
    for (int i = 0; i < kCustomCells; ++i)
        if (m_custom[size_t(i)]) m_cells[kFirstCustom + i]->SetBackgroundColor(ColorOfRef(*m_custom[size_t(i)]));
}

bool CPageBGColorDlg::eventFilter(QObject* watched, QEvent* event) {
    // The press is recorded but not consumed, so the button still gets it and emits clicked.
    if (event->type() == QEvent::MouseButtonPress)
        if (auto* b = qobject_cast<CStyleButton*>(watched))
            m_pressAt.insert(m_cells.key(b), static_cast<QMouseEvent*>(event)->position().toPoint());
    return QWidget::eventFilter(watched, event);
}

void CPageBGColorDlg::ApplyColor(uint32_t color) {
    m_slides.ReadBackground();
    if (!m_slides.slides() || m_slides.activeIsTransparent()) return;
    m_slides.write(color, m_slides.cache.picture, m_slides.cache.animation);
}

void CPageBGColorDlg::OnPresetColor(int id) { ApplyColor(kPresets[id - kFirstCell]); }

void CPageBGColorDlg::SetDeleteMark(int id) { m_cells[id]->SetIcon(MarkedIcon(QImage(), 64, 0), 64, 64); }

void CPageBGColorDlg::save() { SaveCustomColors(m_env->settingsPath(), m_custom); }

void CPageBGColorDlg::OnCustomColor(int id) {
    const size_t i = size_t(id - kFirstCustom);
    CStyleButton* b = m_cells[id];
    // A cell with no recorded press, such as one first clicked from the keyboard, falls back to
    // its bottom-left corner, which never hits the mark.
    if (OnDeleteMark(m_pressAt.value(id, QPoint(0, b->height() - 1)), b->size())) {
        QPixmap empty(64, 64);
        empty.fill(Qt::transparent);
        b->SetIcon(QIcon(empty), 64, 64);
        b->SetBackgroundColor(ColorOfRef(kCellFace));
        m_custom[i].reset();
        save();
        return;
    }
    if (m_custom[i]) {
        ApplyColor(*m_custom[i]);
        save();
        return;
    }
    m_slides.ReadBackground();
    const std::optional<uint32_t> c = m_env->chooseColor ? m_env->chooseColor(this) : std::nullopt;
    if (!c) return;
    // The cell is filled only once the slides have taken the colour, so a failed write leaves the
    // cell and the settings file as they were.
    if (!m_slides.write(*c, m_slides.cache.picture, m_slides.cache.animation)) return;
    b->SetBackgroundColor(ColorOfRef(*c));
    // Only the low 24 bits are kept: 0xFF112233 is stored as 0x112233.
    m_custom[i] = *c & 0xFFFFFFu;
    SetDeleteMark(id);
    save();
}

void CPageBGColorDlg::OnMoreColors() {
    m_slides.ReadBackground();
    const std::optional<uint32_t> c = m_env->chooseColor ? m_env->chooseColor(this) : std::nullopt;
    if (!c) return;
    if (!m_slides.write(*c, m_slides.cache.picture, m_slides.cache.animation)) return;
    for (int i = 0; i < kCustomCells; ++i) {
        // The first free cell takes the colour. With all of them filled, the slides still get it
        // but no cell remembers it.
        if (m_custom[size_t(i)]) continue;
        m_cells[kFirstCustom + i]->SetBackgroundColor(ColorOfRef(*c));
        m_custom[size_t(i)] = *c & 0xFFFFFFu;
        SetDeleteMark(kFirstCustom + i);
        break;
    }
    save();
}

} // namespace kp::young
