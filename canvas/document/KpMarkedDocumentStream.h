// The text of a document whose slides are written apart (CKpSlides::SaveToXml
// with a stream), sent in order as it becomes known: the document holds the
// parts around the slides (the root, "DataManager", the slide lists with
// their attributes), each list a mark where its slides go; the slides' texts
// are sent as they come, and the document's own text between the marks when
// it is known. The marks are control characters, which attribute values
// never show unescaped.
#pragma once

#include "canvas/document/KpSlides.h"
#include "platform/xml/KpXml.h"

#include <QByteArray>

#include <string>
#include <vector>

class KpMarkedDocumentStream : public CKpSlides::SlideTextStream {
public:
    explicit KpMarkedDocumentStream(const kp::xml::Document& document) : m_document(document) {}

    void listBegins(const kp::xml::Element& list) override;
    void slideText(std::string&& text) override;
    // Once the document is complete: sends its last text. False when the
    // document's text changed where it was sent already (the caller then
    // writes the document anew).
    bool finishText();

protected:
    // Called before the first list's mark goes in (the document may still
    // be completed there).
    virtual void beforeFirstList() {}
    virtual void send(std::string&& text) = 0;
    virtual void send(const char* data, size_t size) = 0;

private:
    static std::string mark(int n);
    // Sends the document's text up to the `pieces`-th mark (all of it past
    // the number of marks), checking that what was sent stands unchanged.
    void sendDocumentText(size_t pieces);

    kp::xml::Document m_document;
    int m_lists = 0;
    bool m_broken = false;
    std::vector<std::string> m_sent;
};

// The same into bytes in memory.
class KpByteArrayDocumentStream final : public KpMarkedDocumentStream {
public:
    KpByteArrayDocumentStream(const kp::xml::Document& document, QByteArray& out)
        : KpMarkedDocumentStream(document), m_out(out) {}

private:
    void send(std::string&& text) override { send(text.data(), text.size()); }
    void send(const char* data, size_t size) override { m_out.append(data, qsizetype(size)); }
    QByteArray& m_out;
};
