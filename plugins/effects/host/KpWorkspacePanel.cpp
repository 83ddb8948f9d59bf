#include "plugins/effects/host/KpWorkspacePanel.h"

#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/KpMovieHost.h"
#include "platform/ui/KpUiWidgets.h"
#include "platform/win/KpClock.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kp::glamorel {

void RegisterWorkspacePanel() {
    static std::once_flag once;
    std::call_once(once, [] {
        kp::flash::KpMovieHost::RegisterPanel(QStringLiteral("Main.swf"),
                                              [](QWidget* parent) { return new CKpWorkspacePanel(parent); });
    });
}

QImage ReadEffectPicture(const QString& path) {
    if (path.isEmpty()) return QImage();
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!kp::flash::KpMovieHost::MovieFileExists(p)) return QImage();
    QFile file(p);
    if (!file.open(QIODevice::ReadOnly)) return QImage();
    // Only PNG pictures: the file's own signature decides, not its name.
    if (file.peek(8) != QByteArray("\x89PNG\r\n\x1a\n", 8)) return QImage();
    QImageReader reader(&file, "png");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 8192 || size.height() > 8192) return QImage();
    QImage image = reader.read();
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

uint64_t nowNs() {
    return kp::win::currentClock().nanoseconds();
}

double number(const pugi::xml_node& node) {
    bool ok = false;
    const double v = QLocale::c().toDouble(QString::fromUtf8(node.attribute("value").value()), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString text(const pugi::xml_node& node) {
    return QString::fromUtf8(node.attribute("value").value());
}

bool has(const QString& type, const char* word) {
    return type.contains(QLatin1StringView(word), Qt::CaseInsensitive);
}

} // namespace

CKpWorkspacePanel::CKpWorkspacePanel(QWidget* parent) : CKpMoviePanel(parent) {
    m_ticker.setInterval(16);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &CKpWorkspacePanel::Step);
    SetInputRegion(QRegion());
}

void CKpWorkspacePanel::Play() {
    // The workspace tells its host it is ready once the host listens.
    QPointer<CKpWorkspacePanel> self(this);
    QMetaObject::invokeMethod(
        this, [self] { if (self) emit self->FsCommand(QStringLiteral("effectScreenInit"), QString()); },
        Qt::QueuedConnection);
}

uint64_t CKpWorkspacePanel::DurationNs(double speed) {
    const double s = std::clamp(std::isfinite(speed) ? speed : 0.0, 0.0, 20.0);
    return uint64_t((500.0 + 500.0 * s) * 1e6);
}

double CKpWorkspacePanel::progress() const {
    if (!playing() || m_effect.durationNs == 0) return 1.0;
    const uint64_t now = nowNs();
    if (now <= m_effect.startNs) return 0.0;
    return std::min(1.0, double(now - m_effect.startNs) / double(m_effect.durationNs));
}

QString CKpWorkspacePanel::CallFunction(const QString& request) {
    const std::optional<kp::flash::KpInvoke> invoke = kp::flash::ParseInvoke(request);
    if (!invoke || invoke->arguments.isEmpty()) return QString();
    const QString& argument = invoke->arguments.first();
    if (invoke->name == u"onInteractive") {
        startItemEffect(argument);
    } else if (invoke->name == u"showPageEffectBg") {
        m_pageBackground = ReadEffectPicture(argument);
        QPointer<CKpWorkspacePanel> self(this);
        emit FsCommand(QStringLiteral("effectPageEffectBgCreated"), QString());
        if (!self) return QString();
    } else if (invoke->name == u"showPageEffect") {
        startPageEffect(argument);
    } else if (invoke->name == u"effectScreenCreateComplete") {
        return QStringLiteral("<string>ok</string>");
    }
    return QString();
}

void CKpWorkspacePanel::startItemEffect(const QString& workspaceXml) {
    pugi::xml_document doc;
    const QByteArray utf8 = workspaceXml.toUtf8();
    if (!doc.load_buffer(utf8.constData(), std::size_t(utf8.size()), pugi::parse_default & ~pugi::parse_doctype))
        return;
    const pugi::xml_node command = doc.child("workspace").child("command");
    if (QString::fromUtf8(command.child("action").attribute("value").value()) != u"onShowItemEffect") return;
    const pugi::xml_node page = command.child("pages").child("page");
    const pugi::xml_node effect = page.child("effects").child("effect");
    if (playing()) finish();  // a new effect ends the one before
    Effect e;
    e.kind = Effect::ItemEffect;
    e.type = text(effect.child("type"));
    e.picture = ReadEffectPicture(text(effect.child("snapshot")));
    e.at = QPointF(number(effect.child("x")), number(effect.child("y")));
    e.endReport = text(effect.child("uuid")) + QLatin1Char(';') + text(page.child("pageId"));
    e.startNs = nowNs();
    e.durationNs = e.picture.isNull() ? 0 : DurationNs(number(effect.child("speed")));
    m_effect = e;
    if (m_effect.durationNs == 0) {
        finish();
        return;
    }
    // Input goes to the windows below wherever no picture stands.
    const QRect box = QRectF(e.at, QSizeF(e.picture.size())).toAlignedRect();
    // Without a compositor the window's clear pixels show black: the effect
    // is drawn into a copy of the slide that stands there (the item is off
    // it already), and the window shows that copy, opaque.
    if (!kp::ui::compositorRunning())
        if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            const QPoint at = mapToGlobal(box.topLeft()) - screen->geometry().topLeft();
            m_effect.under = screen->grabWindow(0, at.x(), at.y(), box.width(), box.height()).toImage();
        }
    SetInputRegion(box);
    raise();
    m_ticker.start();
    RequestFrame();
}

void CKpWorkspacePanel::startPageEffect(const QString& pageEffectXml) {
    pugi::xml_document doc;
    const QByteArray utf8 = pageEffectXml.toUtf8();
    if (!doc.load_buffer(utf8.constData(), std::size_t(utf8.size()), pugi::parse_default & ~pugi::parse_doctype))
        return;
    const pugi::xml_node root = doc.document_element();
    // The children are read by position: pageImage, type, pageId, speed, sound.
    pugi::xml_node child[5];
    int n = 0;
    for (const pugi::xml_node& c : root.children())
        if (c.type() == pugi::node_element && n < 5) child[n++] = c;
    if (playing()) finish();
    Effect e;
    e.kind = Effect::PageEffect;
    e.type = text(child[1]);
    e.picture = ReadEffectPicture(text(child[0]));
    e.previous = m_pageBackground;
    e.startNs = nowNs();
    e.durationNs = e.picture.isNull() ? 0 : DurationNs(number(child[3]));
    m_effect = e;
    if (m_effect.durationNs == 0) {
        finish();
        return;
    }
    SetInputRegion(rect());
    // Over the slide show's window, which may have come up after this one.
    raise();
    m_ticker.start();
    RequestFrame();
}

void CKpWorkspacePanel::Step() {
    if (!playing()) return;
    if (progress() >= 1.0) {
        finish();
        return;
    }
    RequestFrame();
}

void CKpWorkspacePanel::finish() {
    m_ticker.stop();
    const Effect done = m_effect;
    m_effect = Effect();
    SetInputRegion(QRegion());
    m_pageBackground = done.kind == Effect::PageEffect ? done.picture : m_pageBackground;
    update();
    if (done.kind == Effect::ItemEffect)
        emit FsCommand(QStringLiteral("OnEndPlayItemEffect"), done.endReport);
    else if (done.kind == Effect::PageEffect)
        emit FsCommand(QStringLiteral("effectOut"), QString());
}

void CKpWorkspacePanel::PaintEffect(QPainter& painter, const QSize& size, const Effect& e, double t) {
    t = std::clamp(t, 0.0, 1.0);
    if (e.kind == Effect::PageEffect) {
        const QRectF full(QPointF(0, 0), QSizeF(size));
        if (!e.previous.isNull()) painter.drawImage(full, e.previous);
        if (e.picture.isNull()) return;
        const QString& clip = e.type;
        if (has(clip, "wipe") || has(clip, "blind") || has(clip, "split")) {
            painter.setClipRect(QRectF(0, 0, full.width() * t, full.height()));
            painter.drawImage(full, e.picture);
        } else if (has(clip, "push") || has(clip, "fly") || has(clip, "slide") || has(clip, "cover")) {
            painter.drawImage(full.translated(full.width() * (1.0 - t), 0), e.picture);
        } else if (has(clip, "zoom") || has(clip, "iris") || has(clip, "circle")) {
            const QSizeF s = full.size() * t;
            painter.drawImage(QRectF(full.center() - QPointF(s.width() / 2, s.height() / 2), s), e.picture);
        } else {
            painter.setOpacity(t);
            painter.drawImage(full, e.picture);
        }
        return;
    }
    if (e.kind != Effect::ItemEffect || e.picture.isNull()) return;
    const QString& type = e.type;
    const bool out = type.endsWith(QLatin1StringView("_OUT"), Qt::CaseInsensitive);
    const double shown = out ? 1.0 - t : t;  // how far the item is in
    const QRectF box(e.at, QSizeF(e.picture.size()));
    if (!e.under.isNull()) painter.drawImage(box.topLeft(), e.under);
    painter.save();
    if (has(type, "FLY")) {
        painter.translate(-(box.right()) * (1.0 - shown), 0);
        painter.drawImage(box, e.picture);
    } else if (has(type, "WIPE")) {
        painter.setClipRect(QRectF(box.topLeft(), QSizeF(box.width() * shown, box.height())));
        painter.drawImage(box, e.picture);
    } else if (has(type, "BLIND")) {
        const int bands = 8;
        const double band = box.height() / bands;
        QPainterPath clip;
        for (int i = 0; i < bands; ++i) clip.addRect(QRectF(box.left(), box.top() + i * band, box.width(), band * shown));
        painter.setClipPath(clip);
        painter.drawImage(box, e.picture);
    } else if (has(type, "IRIS")) {
        const double r = std::hypot(box.width(), box.height()) / 2 * shown;
        QPainterPath clip;
        clip.addEllipse(box.center(), r, r);
        painter.setClipPath(clip);
        painter.drawImage(box, e.picture);
    } else if (has(type, "SQUEEZE")) {
        painter.translate(box.center());
        painter.scale(std::max(shown, 0.001), 1.0);
        painter.translate(-box.center());
        painter.drawImage(box, e.picture);
    } else if (has(type, "ZOOM") || has(type, "PHOTO")) {
        painter.translate(box.center());
        painter.scale(std::max(t, 0.001), std::max(t, 0.001));
        painter.translate(-box.center());
        if (has(type, "PHOTO")) painter.setOpacity(t);
        painter.drawImage(box, e.picture);
    } else if (has(type, "ROTATE")) {
        painter.translate(box.center());
        painter.rotate(360.0 * t);
        painter.translate(-box.center());
        painter.drawImage(box, e.picture);
    } else {
        // FADE and DISSOLVE, and any type not known: a fade.
        painter.setOpacity(shown);
        painter.drawImage(box, e.picture);
    }
    painter.restore();
}

void CKpWorkspacePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!playing()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    PaintEffect(painter, size(), m_effect, progress());
}

} // namespace kp::glamorel
