// A small Word document written by the tests themselves: two paragraphs on
// two pages (a page break between them), as the least package a word
// processor opens.
#pragma once

#include "platform/zip/KpZip.h"

#include <QString>

namespace kptest {

inline bool writeSmallDocx(const QString& path, const QString& firstPage = QStringLiteral("The first page of the lesson notes."),
                           QString* error = nullptr) {
    kp::zip::Archive zip;
    if (!zip.open(path, kp::zip::Archive::Mode::Create)) {
        if (error) *error = zip.errorString();
        return false;
    }
    zip.addBytes(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)",
                 QStringLiteral("[Content_Types].xml"));
    zip.addBytes(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)",
                 QStringLiteral("_rels/.rels"));
    const QString body = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:rPr><w:sz w:val="48"/></w:rPr><w:t>%1</w:t></w:r></w:p><w:p><w:r><w:br w:type="page"/></w:r><w:r><w:t>The second page.</w:t></w:r></w:p></w:body></w:document>)")
                             .arg(firstPage.toHtmlEscaped());
    zip.addBytes(body.toUtf8(), QStringLiteral("word/document.xml"));
    if (!zip.close()) {
        if (error) *error = zip.errorString();
        return false;
    }
    return true;
}

} // namespace kptest
