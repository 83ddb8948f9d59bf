/*
 * Reads and writes the resource list's search history as a small XML file, and keeps the rows in
 * most-recent-first order in memory. A caller gets the path from fileIn, fills the struct with
 * Load, changes it with Remember and stores it with Save. Neither Load nor Save throws the struct
 * into a half-read state: Load empties it before the first check.
 */
#include "frame/library/frames/SearchHistory.h"

#include "platform/xml/KpXml.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(searchHistoryLog, "kp.frame.library")

namespace kp::frame {

namespace {
const char* const kRowNames[SearchHistory::kRows] = {"RowOne", "RowTwo", "RowThree", "RowFour", "RowFive"};
}

QString SearchHistory::fileIn(const QString& configFolder) {
    return QDir(configFolder).filePath(QStringLiteral("RecordSearchResult.xml"));
}

bool SearchHistory::Load(const QString& file) {
    rows.clear();
    recentPath.clear();
    if (!QFileInfo::exists(file)) return false;
    kp::xml::Document doc;
    const kp::xml::Result r = doc.loadFile(file);
    // A failed load gives a null root, so the one test below covers both broken XML and a foreign
    // root element.
    const kp::xml::Element root = r.ok() ? doc.documentElement() : kp::xml::Element();
    if (!root || root.tagName() != u"SearchInfo") {
        qCWarning(searchHistoryLog) << "search history" << file << "is no search history; it is read as empty";
        return false;
    }
    auto value = [&file](const kp::xml::Element& e, const char* name) {
        if (!e) return QString();
        const QString text = e.attributeOr(name, QString());
        // Exactly 4096 UTF-16 units still pass; 4097 make the value empty, which the row loop then
        // skips.
        if (text.size() > kMaxValueLength) {
            qCWarning(searchHistoryLog) << "search history" << file << "holds an over-long" << name << "; it is dropped";
            return QString();
        }
        return text;
    };
    const kp::xml::Element list = root.firstChildElement("ListBox");
    // Empty slots are skipped and later rows close up: "a", "", "b" load as two rows.
    for (const char* name : kRowNames)
        if (const QString text = value(list, name); !text.isEmpty()) rows << text;
    recentPath = value(root.firstChildElement("RecentPath"), "PathName");
    return true;
}

bool SearchHistory::Save(const QString& file) const {
    kp::xml::Document doc = kp::xml::Document::fromXml(QStringLiteral("<SearchInfo/>"));
    const kp::xml::Element root = doc.documentElement();
    const kp::xml::Element list = root.appendChildElement("ListBox");
    // Each of the five attributes is written, with empty text for unused slots.
    for (int i = 0; i < kRows; ++i) list.setAttribute(kRowNames[i], i < rows.size() ? rows.at(i) : QString());
    root.appendChildElement("RecentPath").setAttribute("PathName", recentPath);
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!doc.saveFile(file).ok()) {
        qCWarning(searchHistoryLog) << "search history" << file << "could not be written";
        return false;
    }
    return true;
}

void SearchHistory::Remember(const QString& text) {
    // Running backwards keeps the remaining indexes valid after a removal. With A, B, C, D, E,
    // remembering "c" gives c, A, B, D, E; remembering "F" drops E.
    for (int i = rows.size() - 1; i >= 0; --i)
        if (rows.at(i).compare(text, Qt::CaseInsensitive) == 0) rows.removeAt(i);
    rows.prepend(text);
    while (rows.size() > kRows) rows.removeLast();
}

} // namespace kp::frame
