/*
 * Builds the XML command messages for the effects workspace and reads values out of the XML texts
 * that come back. The message builders all pass through command(), which supplies the common
 * frame, and InvokeText then turns a finished message into the text of a call. For reading,
 * LoadCallback or LoadStoredPage yields a root element, ChildAt steps to a child by position, and
 * ValueOf, NetIdOf and FloatOf take its "value". No state is kept between calls.
 */
#include "plugins/effects/education/KpWorkspaceMessages.h"

#include "helpers/KpHelperString.h"
#include "platform/flash/KpFlashInvoke.h"

#include <cmath>

namespace KpWorkspaceMessages {

namespace {

QString valueElement(const char* name, const QString& value) {
    return QLatin1Char('<') + QLatin1StringView(name) + QStringLiteral(" value=\"") + Escaped(value) +
           QStringLiteral("\"/>");
}

// Only commandValue is escaped here. The action and pages go in as they are, so pages must already
// be well-formed markup with its own values escaped.
QString command(const QString& commandValue, const char* action, const QString& pages) {
    return QStringLiteral("<workspace><command value=\"") + Escaped(commandValue) + QStringLiteral("\"><action value=\"") +
           QLatin1StringView(action) + QStringLiteral("\"/><pages>") + pages + QStringLiteral("</pages></command></workspace>");
}

QString barePage(const QString& page) { return QStringLiteral("<page>") + valueElement("pageId", page) + QStringLiteral("</page>"); }

} // namespace

// The cast keeps all 64 bits, so an id with the top bit set comes out negative:
// 18446744073709551615 is written as "-1", and NetIdOf turns "-1" back into the same id.
QString IdText(uint64_t netId) { return QString::number(static_cast<qint64>(netId)); }

QString Escaped(const QString& value) { return KpHelperString::EscapeXmlAttribute(value); }

QString Fixed(float value) { return QString::number(double(value), 'f', 6); }

QString AddMessage(const QString& effect, const QString& page, const QList<KpEntityInfo>& entities) {
    QString list;
    // Built once, since each entity carries an identical copy of the effect. With no entities the
    // message still goes out with an empty entities element.
    const QString effects = QStringLiteral("<effects><effect>") + valueElement("id", effect) +
                            QStringLiteral("<speed value=\"100\"/></effect></effects>");
    for (const KpEntityInfo& e : entities) {
        list += QStringLiteral("<entity>") + valueElement("entityId", IdText(e.netId)) +
                valueElement("entityName", e.picturePath) + valueElement("registerX", Fixed(e.x)) +
                valueElement("registerY", Fixed(e.y)) + valueElement("width", Fixed(e.width)) +
                valueElement("height", Fixed(e.height)) + QStringLiteral("<angle value=\"0\"/>") + effects +
                QStringLiteral("</entity>");
    }
    return command(effect, "onIncreaseInteractive",
                   QStringLiteral("<page>") + valueElement("pageId", page) + QStringLiteral("<entities>") + list +
                       QStringLiteral("</entities></page>"));
}

QString PageActionMessage(const QString& action, const QString& page) {
    const QByteArray a = action.toLatin1();
    return command(QString(), a.constData(), barePage(page));
}

// The action is the same as in AddMessage, so the command value and the page's content tell the
// two messages apart.
QString BackgroundMessage(const QString& bgFlash, const QString& page) {
    return command(QStringLiteral("OnUpdateBGAnimation"), "onIncreaseInteractive",
                   QStringLiteral("<page>") + valueElement("bgFlash", bgFlash) + valueElement("pageId", page) +
                       QStringLiteral("</page>"));
}

QString BeforeSaveMessage(const QString& page) { return command(QString(), "onBeforePresentationSave", barePage(page)); }

QString InitSlideMessage(const QString& page, const QString& pagePart) {
    // pagePart is inserted unescaped and replaces the whole page element, so page is ignored when
    // it is given.
    return command(QStringLiteral("initCurrentSlideInteractive"), "onIncreaseInteractive",
                   pagePart.isEmpty() ? barePage(page) : pagePart);
}

QString InitNoSlideMessage() {
    return command(QStringLiteral("initCurrentSlideInteractive"), "onIncreaseInteractive", QStringLiteral("<page id=\"\"/>"));
}

QString InvokeText(const QString& message) {
    return kp::flash::FormatInvoke(QLatin1StringView(kFunction), message);
}

bool LoadCallback(const QString& text, kp::xml::Document& doc, kp::xml::Element& root) {
    if (text.size() > kMostCallbackChars) return false;
    // The wrapper gives the text a single root, so a callback with several elements side by side
    // still loads. Callers find those elements as children of root.
    if (!doc.loadXml(QStringLiteral("<invoke>") + text + QStringLiteral("</invoke>"))) return false;
    root = doc.documentElement();
    return !root.isNull();
}

bool LoadStoredPage(const QString& text, kp::xml::Document& doc, kp::xml::Element& root) {
    if (text.size() > kMostCallbackChars || !doc.loadXml(text)) return false;
    root = doc.documentElement();
    // One element only: a second root would be spliced into the message too.
    return !root.isNull() && root.tagName() == QLatin1StringView("page") && root.nextSiblingElement().isNull();
}

QString ValueOf(const kp::xml::Element& element) {
    if (element.isNull() || !element.isElement()) return {};
    return element.attribute(QStringLiteral("value")).value_or(QString());
}

bool NetIdOf(const kp::xml::Element& element, uint64_t& netId) {
    const QString text = ValueOf(element).trimmed();
    if (text.isEmpty()) return false;
    bool ok = false;
    const qint64 signedValue = text.toLongLong(&ok);
    if (ok) {
        netId = static_cast<uint64_t>(signedValue);
        return true;
    }
    // Reached for text outside the signed range, such as "9223372036854775808", which is still a
    // valid unsigned id. On failure netId keeps its earlier value.
    const quint64 unsignedValue = text.toULongLong(&ok);
    if (ok) netId = unsignedValue;
    return ok;
}

float FloatOf(const kp::xml::Element& element) {
    bool ok = false;
    const float v = ValueOf(element).trimmed().toFloat(&ok);
    // The finite check matters because toFloat accepts "nan" and "inf" as valid numbers.
    return ok && std::isfinite(v) ? v : 0.0f;
}

kp::xml::Element ChildAt(const kp::xml::Element& parent, int index) {
    if (parent.isNull()) return {};
    kp::xml::Element e = parent.firstChildElement();
    // Index 2 takes two sibling steps from the first child. Running past the last child ends with
    // a null element, while a negative index takes no step and gives the first child.
    for (int i = 0; i < index && !e.isNull(); ++i) e = e.nextSiblingElement();
    return e;
}

} // namespace KpWorkspaceMessages
