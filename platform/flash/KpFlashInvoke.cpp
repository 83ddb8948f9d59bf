/*
 * Builds and reads the XML call texts exchanged with a movie panel, and turns command names into
 * numbers. ParseInvoke goes through pugixml and refuses text that is not one well-formed call,
 * while ReadRawInvoke searches the characters and keeps the argument as written. Both test the
 * length limit before converting or searching the text. The functions keep no state between calls.
 */
#include "platform/flash/KpFlashInvoke.h"

#include <pugixml.hpp>

#include <sstream>

namespace kp::flash {

QString FormatInvoke(const QString& function, const QString& argument) {
    return QStringLiteral("<invoke name=\"") + function + QStringLiteral("\" returntype=\"xml\"><arguments><string>") +
           argument + QStringLiteral("</string></arguments></invoke>");
}

namespace {

// The content of an element as written: its text, or its children printed
// without indentation when it holds markup.
QString innerText(const pugi::xml_node& node) {
    // Reading only the node's text would drop child elements, and printing plain text would escape
    // its ampersands again, so the two cases take separate paths.
    bool markup = false;
    for (const pugi::xml_node& child : node.children())
        if (child.type() == pugi::node_element) markup = true;
    if (!markup) return QString::fromUtf8(node.text().get());
    std::ostringstream out;
    for (const pugi::xml_node& child : node.children()) child.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

} // namespace

std::optional<KpInvoke> ParseInvoke(QStringView text) {
    if (text.isEmpty() || text.size() > kMaxInvokeChars) return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    pugi::xml_document doc;
    // A document type is seen only to refuse the text; no entity of one is
    // ever expanded.
    const unsigned options = (pugi::parse_default | pugi::parse_doctype) & ~pugi::parse_pi;
    if (!doc.load_buffer(utf8.constData(), std::size_t(utf8.size()), options, pugi::encoding_utf8)) return std::nullopt;
    pugi::xml_node root;
    // pugixml accepts several top-level elements, so the loop itself has to make sure there is
    // just one.
    for (const pugi::xml_node& child : doc.children()) {
        if (child.type() == pugi::node_doctype) return std::nullopt;
        if (child.type() != pugi::node_element) continue;
        if (root) return std::nullopt;  // a second root
        root = child;
    }
    if (!root || std::string_view(root.name()) != "invoke") return std::nullopt;
    KpInvoke invoke;
    invoke.name = QString::fromUtf8(root.attribute("name").value());
    if (invoke.name.isEmpty()) return std::nullopt;
    invoke.returnType = QString::fromUtf8(root.attribute("returntype").value());
    for (const pugi::xml_node& argument : root.child("arguments").children()) {
        if (argument.type() != pugi::node_element) continue;
        const std::string_view kind = argument.name();
        if (kind == "string" || kind == "number")
            invoke.arguments.append(innerText(argument));
        else
            invoke.arguments.append(QString::fromUtf8(argument.name()));
    }
    return invoke;
}

std::optional<KpRawInvoke> ReadRawInvoke(QStringView text) {
    if (text.size() > kMaxInvokeChars) return std::nullopt;
    const QStringView body = text.trimmed();
    // The length test must come before body[7] is read; the space required there rules out longer
    // tag names such as invoker.
    if (!body.startsWith(u"<invoke") || body.size() < 8 || !(body[7].isSpace())) return std::nullopt;
    const qsizetype tagEnd = body.indexOf(u'>');
    if (tagEnd < 0) return std::nullopt;
    // Confines the name search to the opening tag, so a name= inside the argument cannot match.
    const QStringView tag = body.first(tagEnd);
    qsizetype at = tag.indexOf(u" name=");
    if (at < 0) return std::nullopt;
    at += 6;
    if (at >= tag.size() || (tag[at] != u'"' && tag[at] != u'\'')) return std::nullopt;
    const QChar quote = tag[at];
    const qsizetype close = tag.indexOf(quote, at + 1);
    if (close < 0) return std::nullopt;
    KpRawInvoke raw;
    raw.name = tag.sliced(at + 1, close - at - 1).toString();
    if (raw.name.isEmpty()) return std::nullopt;
    const qsizetype open = body.indexOf(u"<string>", tagEnd);
    const qsizetype last = body.lastIndexOf(u"</string>");
    // The 8 is the length of the opening string tag: with it at 30 and the last closing tag at 45,
    // the argument is the 7 characters from 38. The comparison prevents a negative length.
    if (open >= 0 && last >= open + 8) raw.argument = body.sliced(open + 8, last - open - 8).toString();
    return raw;
}

// Equal colours in both drawings give 255, black 0 against white 255 in all channels gives 0, and
// a difference of 127 in each gives 128. Byte differences sum to at most 765, so the result stays
// within 0 to 255.
int AlphaFromBlackAndWhite(int blackR, int blackG, int blackB, int whiteR, int whiteG, int whiteB) {
    // The differences are taken as bytes, as the two drawings store them.
    const auto diff = [](int white, int black) { return int(uint8_t(uint8_t(white) - uint8_t(black))); };
    return 255 - (diff(whiteR, blackR) + diff(whiteG, blackG) + diff(whiteB, blackB)) / 3;
}

QString StripAnswer(const QString& answer) {
    QString out = answer.left(kMaxInvokeChars);
    out.remove(QStringLiteral("<string>"));
    // This form goes before the plain closing tag, whose removal would otherwise leave the
    // semicolon behind.
    out.remove(QStringLiteral(";</string>"));
    out.remove(QStringLiteral("</string>"));
    return out;
}

int LookupCommand(const KpCommandCode* table, std::size_t count, QStringView command) {
    for (std::size_t i = 0; i < count; ++i)
        if (command.compare(QLatin1StringView(table[i].name), Qt::CaseInsensitive) == 0) return table[i].code;
    return -1;
}

} // namespace kp::flash
