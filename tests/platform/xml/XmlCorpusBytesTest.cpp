// Every XML text the suite keeps in its source (program data, fixtures,
// seeds of the readers' fuzz targets, the lesson corpus) read and printed
// again as the XML layer always printed it: the SHA-256 of what each way of
// loading, reading and saving gives is compared with the list
// (tests/data/xml/printed.sha256) made from the layer's earlier code, and
// the same answers come with the reading shortcuts off.
//
// KP_RECORD_XML_CORPUS=1 writes the list anew (for a deliberate change of
// the printed form only).
#include "platform/xml/KpXml.h"
#include "platform/xml/KpXmlFastPath.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <map>

using kp::xml::Document;
using kp::xml::Element;

namespace {

QString sourceRoot() { return QStringLiteral(KP_SOURCE_ROOT); }
QString listFile() { return sourceRoot() + QStringLiteral("/tests/data/xml/printed.sha256"); }

// The texts, relative to the source root, sorted.
QStringList corpus() {
    QStringList files;
    for (const char* folder : {"frame/data", "platform/flash/panels/data", "plugins/effects/data", "tests/data",
                               "tests/frame/devices/data", "tests/fuzz/corpus/fuzz_document_xml",
                               "tests/fuzz/corpus/fuzz_stroke_xml", "tests/fuzz/corpus/fuzz_page_effect_xml",
                               "tests/fuzz/corpus/fuzz_configure_xml", "tests/fuzz/corpus/fuzz_plane_items",
                               "tests/fuzz/corpus/fuzz_clipboard_paste", "tests/fuzz/corpus/fuzz_key_solutions"}) {
        const QString base = sourceRoot() + QLatin1Char('/') + QLatin1String(folder);
        QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const bool seed = QLatin1String(folder).startsWith(QLatin1String("tests/fuzz"));
            if (seed || path.endsWith(QLatin1String(".xml"))) files << QDir(sourceRoot()).relativeFilePath(path);
        }
    }
    files.sort();
    files.removeDuplicates();
    return files;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString sha(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString outcome(const kp::xml::Result& r) {
    return QStringLiteral("status %1 at %2").arg(int(r.status)).arg(r.offset);
}

// What the reading operations answer over the whole tree, as text: names,
// attributes one by one and all at once, children found by name, texts.
void describe(const Element& e, QByteArray& out, int depth = 0) {
    if (depth > 200) return;
    out += "<" + QByteArray(e.tagNameUtf8()) + ' ' + e.tagName().toUtf8() + ' ' +
           QByteArray::number(e.attributeCount());
    std::vector<QByteArray> names;
    for (const kp::xml::Attribute& a : e.attributes()) {
        names.push_back(a.name.toUtf8());
        out += ' ' + names.back() + "=" + a.value.toUtf8() + '|' + QByteArray(e.attributeUtf8(names.back().constData()));
    }
    std::vector<const char*> pointers;
    for (const QByteArray& n : names) pointers.push_back(n.constData());
    std::vector<const char*> values(pointers.size());
    e.attributesUtf8(pointers.data(), values.data(), int(pointers.size()));
    for (const char* v : values) out += QByteArray(" ") + (v ? v : "(absent)");
    out += '>';
    for (Element c = e.firstChild(); c; c = c.nextSibling()) {
        if (!c.isElement()) {
            out += "#" + QByteArray::number(int(c.nodeType())) + c.text().toUtf8();
            continue;
        }
        // Finding the child by its name, and the next of that name, lands on it or on an earlier one.
        const Element byName = e.firstChildElement(c.tagNameUtf8());
        out += byName == c ? "=" : "~";
        Element moved = c;
        moved.toNextSiblingElement(c.tagNameUtf8());
        out += moved == c.nextSiblingElement(c.tagNameUtf8()) ? "." : "!";
        describe(c, out, depth + 1);
    }
    out += "</" + e.text().toUtf8().left(64) + '>';
}

// "file way" -> answer, for every way of reading and printing one text.
std::map<QString, QString> answers(const QString& file, const QString& folder) {
    std::map<QString, QString> out;
    const QByteArray bytes = readAll(sourceRoot() + QLatin1Char('/') + file);
    Document copied;
    const kp::xml::Result r = copied.loadBytes(bytes);
    out[file + QStringLiteral(" load")] = outcome(r);
    if (!r) return out;
    out[file + QStringLiteral(" bytes")] = sha(copied.toBytes());
    out[file + QStringLiteral(" string")] = sha(copied.toString().toUtf8());
    out[file + QStringLiteral(" element")] = sha(copied.documentElement().xml().toUtf8());
    QByteArray read;
    describe(copied.documentElement(), read);
    out[file + QStringLiteral(" read")] = sha(read);
    Document handed;
    handed.loadBytes(QByteArray(bytes));
    out[file + QStringLiteral(" handed")] = sha(handed.toBytes());
    Document loaded;
    const QString saved = folder + QStringLiteral("/saved.xml");
    if (loaded.loadFile(sourceRoot() + QLatin1Char('/') + file) && loaded.saveFile(saved))
        out[file + QStringLiteral(" file")] = sha(readAll(saved));
    else
        out[file + QStringLiteral(" file")] = QStringLiteral("not saved");
    // A copy into a document of its own prints the same.
    Document copy;
    copy.setDocumentElement(copied.documentElement());
    out[file + QStringLiteral(" copied")] = sha(copy.toBytes());
    return out;
}

} // namespace

TEST(XmlCorpusBytes, EveryKeptTextPrintsAsItAlwaysPrinted) {
    const QStringList files = corpus();
    ASSERT_GT(files.size(), 30);
    // The shortcuts are what is compared with the library's way.
    ASSERT_TRUE(kp::xml::readingPath().records);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::map<QString, QString> got;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const std::map<QString, QString> fast = answers(file, folder.path());
        std::map<QString, QString> plain;
        {
            const kp::xml::testing::LibraryReading libraryWay;
            plain = answers(file, folder.path());
        }
        EXPECT_EQ(fast, plain);
        got.insert(fast.begin(), fast.end());
    }
    if (qEnvironmentVariableIntValue("KP_RECORD_XML_CORPUS")) {
        QByteArray text;
        for (const auto& [name, answer] : got) text += name.toUtf8() + '\t' + answer.toUtf8() + '\n';
        QDir().mkpath(QFileInfo(listFile()).absolutePath());
        QFile f(listFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        GTEST_SKIP() << "recorded " << got.size() << " answers in " << listFile().toStdString();
    }
    std::map<QString, QString> expected;
    for (const QByteArray& line : readAll(listFile()).split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0) expected[QString::fromUtf8(line.left(tab))] = QString::fromUtf8(line.mid(tab + 1));
    }
    ASSERT_FALSE(expected.empty()) << listFile().toStdString();
    for (const auto& [name, answer] : expected) {
        const auto it = got.find(name);
        EXPECT_TRUE(it != got.end()) << name.toStdString() << " no longer answered";
        if (it != got.end()) EXPECT_EQ(it->second, answer) << name.toStdString();
    }
    // Texts added since the list was made are compared both ways above;
    // they join the list when it is recorded anew.
}
