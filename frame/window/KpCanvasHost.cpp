#include "frame/window/KpCanvasHost.h"

#include "interfaces/IKpSlides.h"
#include "platform/com/KpUnknown.h"

#include <QPainter>

namespace kp::frame {
namespace {
CanvasViewMaker& makerSlot() {
    static CanvasViewMaker maker;
    return maker;
}
} // namespace

void setCanvasViewMaker(CanvasViewMaker maker) { makerSlot() = std::move(maker); }

KpCanvasView* makeCanvasView(IKpPresentation* presentation, QWidget* parent) {
    if (makerSlot()) {
        if (KpCanvasView* view = makerSlot()(presentation, parent)) return view;
    }
    return new KpSlideView(presentation, parent);
}

KpSlideView::KpSlideView(IKpPresentation* presentation, QWidget* parent) : QWidget(parent), presentation_(presentation) {
    if (presentation_) presentation_->AddRef();
    setObjectName(QStringLiteral("CanvasWindow"));
    setMinimumSize(160, 120);
    setAutoFillBackground(false);
}

KpSlideView::~KpSlideView() {
    if (presentation_) presentation_->Release();
}

QRect KpSlideView::pageRect() const {
    const QRect area = rect().adjusted(12, 12, -12, -12);
    if (area.width() <= 0 || area.height() <= 0) return {};
    int w = area.width();
    int h = w * 3 / 4;
    if (h > area.height()) {
        h = area.height();
        w = h * 4 / 3;
    }
    return QRect(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
}

void KpSlideView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x5a, 0x63, 0x70));
    const QRect page = pageRect();
    if (page.isEmpty()) return;
    p.fillRect(page.translated(3, 3), QColor(0, 0, 0, 60));
    p.fillRect(page, Qt::white);
    LONG count = 0;
    int32_t active = -1;
    kp::ComPtr<IKpSlides> slides;
    if (presentation_ && SUCCEEDED(presentation_->get_Slides(slides.put())) && slides) {
        slides->get_SlideCount(&count);
        slides->get_ShowSlideID(&active);
    }
    if (count > 0) {
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 0.9);
        p.setFont(f);
        p.setPen(QColor(0x88, 0x88, 0x88));
        p.drawText(page.adjusted(8, 4, -8, -4), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("%1 / %2").arg(active >= 0 ? active + 1 : 1).arg(count));
    }
}

} // namespace kp::frame
