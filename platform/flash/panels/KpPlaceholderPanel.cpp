#include "platform/flash/panels/KpPlaceholderPanel.h"

#include <QFileInfo>
#include <QPainter>

#include <mutex>

namespace kp::flash {

namespace {

struct Describer {
    std::mutex lock;
    KpMovieDescriber describe;
};

Describer& describer() {
    static Describer d;
    return d;
}

} // namespace

void SetMovieDescriber(KpMovieDescriber describe) {
    Describer& d = describer();
    std::lock_guard guard(d.lock);
    d.describe = std::move(describe);
}

CKpPlaceholderPanel::CKpPlaceholderPanel(QWidget* parent) : CKpMoviePanel(parent) {}

bool CKpPlaceholderPanel::LoadData() {
    // Only the name uses the changed slashes, as QFileInfo splits at a backslash on Windows alone;
    // the describer gets moviePath untouched.
    QString path = moviePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_name = QFileInfo(path).fileName();
    KpMovieDescriber describe;
    {
        Describer& d = describer();
        std::lock_guard guard(d.lock);
        // Copied so that the call below runs without the lock.
        describe = d.describe;
    }
    if (describe) m_description = describe(moviePath);
    return true;
}

QString CKpPlaceholderPanel::TileText() const {
    if (!m_description.size.isValid()) return m_name;
    return QStringLiteral("%1\n%2 x %3").arg(m_name).arg(m_description.size.width()).arg(m_description.size.height());
}

void CKpPlaceholderPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_description.still.isNull()) {
        // A 400 x 300 still in a 200 x 200 panel becomes 200 x 150, placed at y 25 with black
        // above and below.
        const QSize fitted = m_description.still.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        p.fillRect(rect(), Qt::black);
        p.drawImage(target, m_description.still);
        return;
    }
    p.fillRect(rect(), QColor(235, 235, 235));
    p.setPen(QColor(120, 120, 120));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, TileText());
}

} // namespace kp::flash
