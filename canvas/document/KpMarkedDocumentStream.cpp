/*
 * Prints the whole document whenever a list begins, cuts the print at the marks and sends only the
 * pieces not sent yet. A list must begin before its slide texts come, and finishText comes last.
 * Once m_broken is set nothing more is sent and finishText returns false.
 */
#include "canvas/document/KpMarkedDocumentStream.h"

#include <string_view>

std::string KpMarkedDocumentStream::mark(int n) { return "\x01" + std::to_string(n) + "\x01"; }

void KpMarkedDocumentStream::listBegins(const kp::xml::Element& list) {
    if (m_lists == 0) beforeFirstList();
    ++m_lists;
    if (!list.appendPrintedText(mark(m_lists))) m_broken = true;
    sendDocumentText(size_t(m_lists));
}

void KpMarkedDocumentStream::slideText(std::string&& text) {
    if (!m_broken) send(std::move(text));
}

bool KpMarkedDocumentStream::finishText() {
    sendDocumentText(size_t(m_lists) + 1);
    return !m_broken;
}

void KpMarkedDocumentStream::sendDocumentText(size_t pieces) {
    if (m_broken) return;
    QByteArray printed;
    m_document.writeTo(printed);
    const std::string_view text(printed.constData(), size_t(printed.size()));
    std::vector<std::string_view> parts;
    size_t from = 0;
    for (int n = 1; n <= m_lists; ++n) {
        const std::string m = mark(n);
        const size_t at = text.find(m, from);
        if (at == std::string_view::npos) {
            m_broken = true;
            return;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + m.size();
    }
    parts.push_back(text.substr(from));
    for (size_t i = 0; i < m_sent.size(); ++i)
        if (parts[i] != m_sent[i]) {
            m_broken = true;
            return;
        }
    // When the second list begins, two marks make three parts and `pieces` is 2: part 0 was sent
    // before, part 1 goes now, part 2 waits.
    for (size_t i = m_sent.size(); i < pieces && i < parts.size(); ++i) {
        m_sent.emplace_back(parts[i]);
        send(parts[i].data(), parts[i].size());
    }
}
