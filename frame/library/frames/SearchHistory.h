// The resource list's search history file ("RecordSearchResult.xml" in the
// Config folder): root "SearchInfo", the five last search texts as "RowOne" ..
// "RowFive" of "ListBox", and the folder last opened in the folder tree as
// "PathName" of "RecentPath". A file that is not XML, has another root or
// holds over-long values reads as empty (with a log line); every write goes
// through a temporary file, so a broken write leaves the old file.
#pragma once

#include <QString>
#include <QStringList>

namespace kp::frame {

struct SearchHistory {
    static constexpr int kRows = 5;
    static constexpr int kMaxValueLength = 4096;

    QStringList rows;    // at most kRows, most recent first
    QString recentPath;

    static QString fileIn(const QString& configFolder);
    // False (and an empty history) when the file is missing or unreadable.
    bool Load(const QString& file);
    bool Save(const QString& file) const;
    // A search text put in front; one already there (case ignored) moves up.
    void Remember(const QString& text);
};

} // namespace kp::frame
