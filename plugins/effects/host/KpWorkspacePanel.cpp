/*
 * Plays the workspace's item and page effects in a native panel and keeps, per page, the pictures
 * that were put on it. The host's calls arrive as invoke texts in CallFunction, which passes the
 * XML message inside to the page handling or to one of the effect starters. A starter fills
 * m_effect and starts the ticker; each tick asks for a frame, paintEvent draws it from the elapsed
 * time, and finish clears the effect and reports its end through FsCommand. Page lists, current
 * page and running effect also decide the input region, so updateShape follows changes to them.
 */
#include "plugins/effects/host/KpWorkspacePanel.h"

#include "plugins/effects/host/KpPageTransitions.h"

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
#include <sstream>

namespace kp::glamorel {

// Called from the constructor of each host window; call_once keeps it to a single registration,
// also when windows are made on several threads.
void RegisterWorkspacePanel() {
    static std::once_flag once;
    std::call_once(once, [] {
        kp::flash::KpMovieHost::RegisterPanel(QStringLiteral("Main.swf"),
                                              [](QWidget* parent) { return new CKpWorkspacePanel(parent); });
    });
}

// Gives a null image for whatever can't be read, and the callers rely on that: an effect without a
// picture ends at once, an entity without one isn't drawn.
QImage ReadEffectPicture(const QString& path) {
    if (path.isEmpty()) return QImage();
    QString p = path;
    // The paths may be written with Windows separators; Qt works with forward slashes.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!kp::flash::KpMovieHost::MovieFileExists(p)) return QImage();
    QFile file(p);
    if (!file.open(QIODevice::ReadOnly)) return QImage();
    // Only PNG pictures: the file's own signature decides, not its name.
    if (file.peek(8) != QByteArray("\x89PNG\r\n\x1a\n", 8)) return QImage();
    // peek left the file position at the start, so the reader still sees the whole file.
    QImageReader reader(&file, "png");
    const QSize size = reader.size();
    // The size comes from the header, so an oversized picture is turned down before its pixels are
    // decoded.
    if (!size.isValid() || size.width() > 8192 || size.height() > 8192) return QImage();
    QImage image = reader.read();
    // Premultiplied ARGB is the form QPainter blends fastest, and these pictures are drawn again
    // on every frame.
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

uint64_t nowNs() {
    return kp::win::currentClock().nanoseconds();
}

// A missing node or attribute, or a text that isn't a finite number, counts as 0.
double number(const pugi::xml_node& node) {
    bool ok = false;
    const double v = QLocale::c().toDouble(QString::fromUtf8(node.attribute("value").value()), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// pugixml answers lookups on a missing node with another empty node, so a chain of child calls
// needs no checks and ends in an empty text here.
QString text(const pugi::xml_node& node) {
    return QString::fromUtf8(node.attribute("value").value());
}

// A child element whose "value" attribute holds the text, as the workspace's messages write values.
void leaf(pugi::xml_node parent, const char* tag, const QString& value) {
    // pugixml copies the value, so the temporary UTF-8 bytes need to last only for this statement.
    parent.append_child(tag).append_attribute("value").set_value(value.toUtf8().constData());
}

bool has(const QString& type, const char* word) {
    return type.contains(QLatin1StringView(word), Qt::CaseInsensitive);
}

} // namespace

CKpWorkspacePanel::CKpWorkspacePanel(QWidget* parent) : CKpMoviePanel(parent) {
    // About 60 ticks a second. They only ask for frames; how far an effect has come is taken from
    // the clock.
    m_ticker.setInterval(16);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &CKpWorkspacePanel::Step);
    // Nothing is shown yet, so the panel starts without an area that takes the mouse.
    SetInputRegion(QRegion());
}

void CKpWorkspacePanel::Play() {
    // The workspace tells its host it is ready once the host listens.
    QPointer<CKpWorkspacePanel> self(this);
    // Queued, so the command goes out from the event loop, after LoadMovie has finished setting up
    // its side.
    QMetaObject::invokeMethod(
        this, [self] { if (self) emit self->FsCommand(QStringLiteral("effectScreenInit"), QString()); },
        Qt::QueuedConnection);
}

// Speed 0 gives half a second, 1 gives one second, and the upper limit 20 gives 10.5 seconds: a
// larger value is slower. A speed that isn't finite counts as 0.
uint64_t CKpWorkspacePanel::DurationNs(double speed) {
    const double s = std::clamp(std::isfinite(speed) ? speed : 0.0, 0.0, 20.0);
    return uint64_t((500.0 + 500.0 * s) * 1e6);
}

// Taken from the clock rather than from counted ticks, so late ticks drop frames but don't stretch
// the effect. Without an effect, or with a duration of 0, it is 1, which also avoids a division by
// zero.
double CKpWorkspacePanel::progress() const {
    if (!playing() || m_effect.durationNs == 0) return 1.0;
    const uint64_t now = nowNs();
    // The times are unsigned; without this test a clock reading before the start would wrap to a
    // huge value and end the effect.
    if (now <= m_effect.startNs) return 0.0;
    return std::min(1.0, double(now - m_effect.startNs) / double(m_effect.durationNs));
}

// Runs to the end before it returns, and commands emitted on the way reach the host inside this
// call. An invoke without arguments is ignored, which is why the host's
// "effectScreenCreateComplete" call carries its own name as an argument.
QString CKpWorkspacePanel::CallFunction(const QString& request) {
    const std::optional<kp::flash::KpInvoke> invoke = kp::flash::ParseInvoke(request);
    if (!invoke || invoke->arguments.isEmpty()) return QString();
    const QString& argument = invoke->arguments.first();
    if (invoke->name == u"onInteractive") {
        // Two kinds of message share this name. What preschoolMessage doesn't recognise is parsed
        // again as an item effect.
        if (!preschoolMessage(argument)) startItemEffect(argument);
    } else if (invoke->name == u"showPageEffectBg") {
        m_pageBackground = ReadEffectPicture(argument);
        // A receiver of the command may delete this panel, so its life is checked before going on.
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

// Adds an empty page for an id not seen before, so asking is enough to create one. Don't hold the
// reference across another call, since appending may move the pages.
CKpWorkspacePanel::Page& CKpWorkspacePanel::page(const QString& id) {
    for (Page& p : m_pages)
        if (p.id == id) return p;
    m_pages.append(Page{id, QString(), {}});
    return m_pages.last();
}

// True means the message was dealt with, even when there was nothing to do; false leaves it to
// startItemEffect.
bool CKpWorkspacePanel::preschoolMessage(const QString& workspaceXml) {
    pugi::xml_document doc;
    const QByteArray utf8 = workspaceXml.toUtf8();
    if (!doc.load_buffer(utf8.constData(), std::size_t(utf8.size()), pugi::parse_default & ~pugi::parse_doctype))
        return false;
    const pugi::xml_node command = doc.child("workspace").child("command");
    const QString name = text(command);
    const QString action = text(command.child("action"));
    const pugi::xml_node pageNode = command.child("pages").child("page");
    const QString pageId = text(pageNode.child("pageId"));
    if (action == u"onBeforePresentationSave") {
        // Answered at once: the plug-in waits for it inside the save.
        emit FsCommand(QStringLiteral("onPresentationSave"), savedPages());
        return true;
    }
    if (action == u"onDeleteInteractive" || action == u"onDeleteAllInteractive") {
        if (pageId.isEmpty()) return true;
        Page& p = page(pageId);
        // Deleting one takes the entity added last: of three, from is 2 and the first two stay.
        // Deleting all starts at 0. A page without entities sends no command.
        if (!p.entities.isEmpty()) giveBack(p, action == u"onDeleteAllInteractive" ? 0 : p.entities.size() - 1);
        return true;
    }
    if (action != u"onIncreaseInteractive") return false;
    if (name == u"OnUpdateBGAnimation") {
        if (!pageId.isEmpty()) page(pageId).bgFlash = text(pageNode.child("bgFlash"));
        return true;
    }
    const auto readEntity = [](const pugi::xml_node& node) {
        Entity e;
        e.id = text(node.child("entityId"));
        e.picturePath = text(node.child("entityName"));
        // The width and height are kept for saving; on screen the picture stands at the box's
        // corner in its own pixel size.
        e.box = QRectF(number(node.child("registerX")), number(node.child("registerY")), number(node.child("width")),
                       number(node.child("height")));
        for (const pugi::xml_node& effect : node.child("effects").children("effect"))
            if (const QString id = text(effect.child("id")); !id.isEmpty()) e.effects << id;
        e.picture = ReadEffectPicture(e.picturePath);
        return e;
    };
    // The effect is ended early only if it has no end report. One that owes a report runs on,
    // since the host is told of its end later.
    if (name == u"initCurrentSlideInteractive") {
        // A slide shown: its stored page (or only its id, or no page at all);
        // a pupil's effect still playing belonged to the page left.
        if (playing() && m_effect.kind == Effect::ItemEffect && m_effect.endReport.isEmpty()) finish();
        m_currentPage = pageId;
        if (!pageId.isEmpty() && pageNode.child("entities").child("entity")) {
            Page& p = page(pageId);
            // The stored entities replace those held. A message that brings just the page id
            // doesn't get here, so the page keeps what it had.
            p.entities.clear();
            for (const pugi::xml_node& node : pageNode.child("entities").children("entity"))
                if (Entity e = readEntity(node); !e.id.isEmpty()) {
                    // Taken before the entity joins the list and is painted, so the copy shows the
                    // slide and not the picture itself.
                    e.under = screenUnder(QRectF(e.box.topLeft(), QSizeF(e.picture.size())).toAlignedRect());
                    p.entities.append(e);
                }
        }
        updateShape();
        update();
        return true;
    }
    // An effect put on the selected items: each comes in as an entity, or
    // gets the effect as well when the page holds it already.
    if (pageId.isEmpty()) return true;
    m_currentPage = pageId;
    Page& p = page(pageId);
    qsizetype played = -1; // an index: the list may grow meanwhile
    for (const pugi::xml_node& node : pageNode.child("entities").children("entity")) {
        Entity e = readEntity(node);
        if (e.id.isEmpty()) continue;
        auto held = std::find_if(p.entities.begin(), p.entities.end(), [&](const Entity& h) { return h.id == e.id; });
        if (held == p.entities.end()) {
            e.under = screenUnder(QRectF(e.box.topLeft(), QSizeF(e.picture.size())).toAlignedRect());
            p.entities.append(e);
            // Appending may move the list's storage, so the iterator is taken anew.
            held = p.entities.end() - 1;
        } else {
            // The item may have moved, so the new box wins. The picture changes only if the new
            // one could be read; otherwise the earlier one stays.
            held->box = e.box;
            if (!e.picture.isNull()) {
                held->picture = e.picture;
                held->picturePath = e.picturePath;
            }
            for (const QString& effect : e.effects)
                if (!held->effects.contains(effect)) held->effects << effect;
        }
        // The first entity of the message plays, wherever it stands in the page's list: if A and B
        // are held and the message brings C and B, C is appended and index 2 plays.
        if (played < 0) played = held - p.entities.begin();
    }
    if (played >= 0 && !p.entities[played].picture.isNull()) {
        const Entity& first = p.entities[played];
        // The new effect plays once on the first item; it ends without a
        // report (the pupils' effects have no action to follow).
        if (playing()) finish();
        Effect e;
        e.kind = Effect::ItemEffect;
        // In these messages the command's name is the effect type; PaintEffect looks for words
        // such as FLY or WIPE in it.
        e.type = name;
        e.picture = first.picture;
        e.under = first.under;
        e.at = first.box.topLeft();
        e.startNs = nowNs();
        e.durationNs = DurationNs(1.0);
        m_effect = e;
        m_ticker.start();
        RequestFrame();
    }
    updateShape();
    raise();
    update();
    return true;
}

// Takes the entities from the given index to the end off the page and sends their ids and
// positions to the host, so it can put the items back.
void CKpWorkspacePanel::giveBack(Page& p, qsizetype from) {
    pugi::xml_document doc;
    pugi::xml_node entities = doc.append_child("entities");
    for (qsizetype i = from; i < p.entities.size(); ++i) {
        const Entity& e = p.entities[i];
        pugi::xml_node entity = entities.append_child("entity");
        leaf(entity, "entityId", e.id);
        // QString::number writes with a decimal point in any locale, which is what number() reads
        // back.
        leaf(entity, "x", QString::number(e.box.x(), 'f', 6));
        leaf(entity, "y", QString::number(e.box.y(), 'f', 6));
    }
    // The page is already shortened and repainted when the command goes out, so a receiver that
    // calls back in finds the new state. The page isn't touched after the emit.
    p.entities.remove(from, p.entities.size() - from);
    updateShape();
    update();
    std::ostringstream out;
    // print, unlike save, writes no XML declaration, so the text begins with the entities element
    // and can be placed inside another document.
    doc.print(out, "", pugi::format_raw);
    emit FsCommand(QStringLiteral("onDeleteInteractive"), QString::fromStdString(out.str()));
}

// Pages without entities are written too. The entity fields carry the names that readEntity looks
// for, so a stored page can come back through "initCurrentSlideInteractive"; a change to one side
// needs the same change on the other.
QString CKpWorkspacePanel::savedPages() const {
    // Each page as the plug-in stores it: its id first, then its entities
    // in the add message's form.
    pugi::xml_document doc;
    pugi::xml_node pages = doc.append_child("pages");
    for (const Page& p : m_pages) {
        pugi::xml_node page = pages.append_child("page");
        leaf(page, "pageId", p.id);
        pugi::xml_node entities = page.append_child("entities");
        for (const Entity& e : p.entities) {
            pugi::xml_node entity = entities.append_child("entity");
            leaf(entity, "entityId", e.id);
            leaf(entity, "entityName", e.picturePath);
            leaf(entity, "registerX", QString::number(e.box.x(), 'f', 6));
            leaf(entity, "registerY", QString::number(e.box.y(), 'f', 6));
            leaf(entity, "width", QString::number(e.box.width(), 'f', 6));
            leaf(entity, "height", QString::number(e.box.height(), 'f', 6));
            // Written as a fixed text, like the speed below; readEntity reads neither of them.
            leaf(entity, "angle", QStringLiteral("0"));
            pugi::xml_node effects = entity.append_child("effects");
            for (const QString& id : e.effects) {
                pugi::xml_node effect = effects.append_child("effect");
                leaf(effect, "id", id);
                leaf(effect, "speed", QStringLiteral("100"));
            }
        }
    }
    std::ostringstream out;
    doc.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// Plays one effect on a snapshot of an item and reports its end to the host. Messages with another
// action are ignored without an answer.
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
    // Uuid "7" on page "3" gives "7;3". Because of the semicolon the report is never empty, and
    // that is how finish tells these effects from the pupils' ones, which end silently.
    e.endReport = text(effect.child("uuid")) + QLatin1Char(';') + text(page.child("pageId"));
    e.startNs = nowNs();
    e.durationNs = e.picture.isNull() ? 0 : DurationNs(number(effect.child("speed")));
    m_effect = e;
    // Without a picture the effect still has to end, because the host is told through the report.
    // It was stored in m_effect first since finish reads it from there.
    if (m_effect.durationNs == 0) {
        finish();
        return;
    }
    // Input goes to the windows below wherever no picture stands.
    const QRect box = QRectF(e.at, QSizeF(e.picture.size())).toAlignedRect();
    // Has to come before the first frame, or the copy would show the effect's own picture.
    m_effect.under = screenUnder(box);
    updateShape();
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
    // Must come before m_pageBackground is read: if a page effect was still running, finish makes
    // its picture the background, and the new effect then starts from that page.
    if (playing()) finish();
    Effect e;
    e.kind = Effect::PageEffect;
    e.type = text(child[1]);
    e.picture = ReadEffectPicture(text(child[0]));
    e.previous = m_pageBackground;
    e.startNs = nowNs();
    e.durationNs = e.picture.isNull() ? 0 : DurationNs(number(child[3]));
    m_effect = e;
    // A page picture that can't be read ends the effect straight away, and "effectOut" still goes
    // out, so the host's flag is set.
    if (m_effect.durationNs == 0) {
        finish();
        return;
    }
    // While a page changes, the whole panel takes input instead of just the places where pictures
    // stand. finish sets the smaller region again through updateShape.
    SetInputRegion(rect());
    // Over the slide show's window, which may have come up after this one.
    raise();
    m_ticker.start();
    RequestFrame();
}

void CKpWorkspacePanel::Step() {
    if (!playing()) return;
    // The end is found on the first tick after the time is up, so an effect may last up to about
    // one tick longer than its duration.
    if (progress() >= 1.0) {
        finish();
        return;
    }
    RequestFrame();
}

QImage CKpWorkspacePanel::screenUnder(const QRect& box) const {
    // Without a compositor the window's clear pixels show black: the effect
    // is drawn into a copy of the slide that stands there (the item is off
    // it already), and the window shows that copy, opaque.
    if (kp::ui::compositorRunning() || box.isEmpty()) return QImage();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return QImage();
    // The grab counts from the corner of its screen, not of the desktop: on a screen that starts
    // at x = 1920, the global position 2000 becomes 80.
    const QPoint at = mapToGlobal(box.topLeft()) - screen->geometry().topLeft();
    return screen->grabWindow(0, at.x(), at.y(), box.width(), box.height()).toImage();
}

// Builds the input region afresh from the running effect and the current page's pictures, so it
// may be called at any time and doesn't depend on the region before. With neither, the region is
// empty and the panel takes no input.
void CKpWorkspacePanel::updateShape() {
    QRegion shape;
    if (playing() && m_effect.kind == Effect::ItemEffect)
        shape += QRectF(m_effect.at, QSizeF(m_effect.picture.size())).toAlignedRect();
    else if (playing())
        shape = rect();
    for (const Page& p : m_pages)
        if (p.id == m_currentPage && !m_currentPage.isEmpty())
            for (const Entity& e : p.entities)
                if (!e.picture.isNull()) shape += QRectF(e.box.topLeft(), QSizeF(e.picture.size())).toAlignedRect();
    SetInputRegion(shape);
}

// The effect is copied and cleared before anything is emitted, and the emit comes last. A receiver
// may start the next effect at once; clearing afterwards would wipe that one out.
void CKpWorkspacePanel::finish() {
    m_ticker.stop();
    const Effect done = m_effect;
    m_effect = Effect();
    updateShape();
    // After a page effect, its page is the one the next transition starts from, unless
    // "showPageEffectBg" sets another first.
    m_pageBackground = done.kind == Effect::PageEffect ? done.picture : m_pageBackground;
    update();
    if (done.kind == Effect::ItemEffect && !done.endReport.isEmpty())
        emit FsCommand(QStringLiteral("OnEndPlayItemEffect"), done.endReport);
    else if (done.kind == Effect::PageEffect)
        emit FsCommand(QStringLiteral("effectOut"), QString());
}

// Draws from its arguments alone, without the panel's state, so the same effect and progress give
// the same frame.
void CKpWorkspacePanel::PaintEffect(QPainter& painter, const QSize& size, const Effect& e, double t) {
    t = std::clamp(t, 0.0, 1.0);
    if (e.kind == Effect::PageEffect) {
        if (e.picture.isNull()) {
            if (!e.previous.isNull()) painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), e.previous);
            return;
        }
        PaintPageTransition(painter, size, PageTransitionOfClip(e.type), e.previous, e.picture, t);
        return;
    }
    if (e.kind != Effect::ItemEffect || e.picture.isNull()) return;
    const QString& type = e.type;
    const bool out = type.endsWith(QLatin1StringView("_OUT"), Qt::CaseInsensitive);
    // Turns the progress round for effects that take the item away: at t = 0.25 an "_OUT" effect
    // still has 0.75 of the item showing.
    const double shown = out ? 1.0 - t : t;  // how far the item is in
    const QRectF box(e.at, QSizeF(e.picture.size()));
    // Drawn before the painter is changed, so the copy of the slide stays still and opaque while
    // the item moves or fades over it.
    if (!e.under.isNull()) painter.drawImage(box.topLeft(), e.under);
    painter.save();
    // The words are tried in order and the first one found decides, so a type containing both FLY
    // and WIPE flies.
    if (has(type, "FLY")) {
        // At shown = 0 the item's right edge lies at x = 0, just out of sight. A box from 100 to
        // 300 at shown = 0.5 is moved by -150 and stands from -50 to 150.
        painter.translate(-(box.right()) * (1.0 - shown), 0);
        painter.drawImage(box, e.picture);
    } else if (has(type, "WIPE")) {
        painter.setClipRect(QRectF(box.topLeft(), QSizeF(box.width() * shown, box.height())));
        painter.drawImage(box, e.picture);
    } else if (has(type, "BLIND")) {
        const int bands = 8;
        const double band = box.height() / bands;
        QPainterPath clip;
        // Eight bands open from their top edges together: a box 160 high has bands of 20, and at
        // shown = 0.5 the upper 10 pixels of each are visible.
        for (int i = 0; i < bands; ++i) clip.addRect(QRectF(box.left(), box.top() + i * band, box.width(), band * shown));
        painter.setClipPath(clip);
        painter.drawImage(box, e.picture);
    } else if (has(type, "IRIS")) {
        // Half the diagonal reaches the corners, so the whole picture is visible when shown is 1.
        const double r = std::hypot(box.width(), box.height()) / 2 * shown;
        QPainterPath clip;
        clip.addEllipse(box.center(), r, r);
        painter.setClipPath(clip);
        painter.drawImage(box, e.picture);
    } else if (has(type, "SQUEEZE")) {
        painter.translate(box.center());
        // The lower limit keeps the transform invertible; a scale of exactly 0 would not be.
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
        // One full turn about the middle: upside down half-way, upright again at the end.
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
    // Source mode replaces the pixels, alpha included. Painting a transparent colour in the normal
    // mode would change nothing and leave the last frame standing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The current page's entities stand where their items stood; the one
    // whose effect plays is drawn by the effect.
    for (const Page& p : m_pages) {
        if (p.id != m_currentPage || m_currentPage.isEmpty()) continue;
        // An effect started from an entity holds a copy of its image, and copies of a QImage share
        // the cache key until one is changed. Comparing keys therefore finds the entity that is
        // playing, which would otherwise be drawn twice.
        for (const Entity& e : p.entities)
            if (!e.picture.isNull() && !(playing() && m_effect.picture.cacheKey() == e.picture.cacheKey())) {
                if (!e.under.isNull()) painter.drawImage(e.box.topLeft(), e.under);
                painter.drawImage(e.box.topLeft(), e.picture);
            }
    }
    // The effect comes after the entities, so it passes over them.
    if (!playing()) return;
    PaintEffect(painter, size(), m_effect, progress());
}

} // namespace kp::glamorel
