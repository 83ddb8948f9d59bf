// The two small files that describe the board service's self-update:
// ClientUpdate.xml (where the update server is, the installed version, the
// operating-system section that applies here) and the server's
// UpdateConfig.xml (per section the offered Version, url, name, md5 and
// LastUpdateTime). Both have the root element AutoUpdater.
//
// An XmlFiles object is short-lived: it parses the file once when it is made,
// answers a value or writes one back, and goes. Nothing is cached.
#pragma once

#include <QDomDocument>
#include <QString>
#include <QVariant>

class QFileDevice;

class XmlFiles : public QDomDocument {
public:
    // Parses the file (namespaces on). A missing or malformed file is logged
    // once; the document stays empty and every read answers empty text.
    explicit XmlFiles(const QString& fileName);
    virtual ~XmlFiles();

    // The value of <key> directly below <section>, which is a direct child of
    // the root AutoUpdater: the text of the key's first plain text child
    // (CDATA and deeper elements do not count). A later section of the same
    // name replaces an earlier one's answer. Empty text when anything is missing.
    QString ReadValue(const QString& section, const QString& key) const;

    // Puts the value into the first child of the first <tag> below the root
    // and saves the whole document into `file` (unopened; a QSaveFile is
    // committed, so the old file is replaced whole or not at all) with an
    // indent of 4 spaces and CR LF line ends. No <tag>: nothing is written and
    // the answer is true. False when the file cannot be written.
    bool WriteValue(const QString& tag, const QVariant& value, QFileDevice& file);

    // The search step of ReadValue over one section element.
    QString FindNode(const QDomElement& sectionElement, const QString& section, const QString& key) const;

    const QString& fileName() const { return m_fileName; }

private:
    QString m_fileName;
};

namespace kp::update {

// Version texts: at most 399 characters and 100 parts separated by ".".
constexpr int kMaxVersionChars = 399;
constexpr int kMaxVersionParts = 100;

// Splits a version into its numbers: empty parts are skipped, each part is
// read from its leading digits after an optional sign (none: 0), clamped to
// 32 bits. False for an empty, too long or too many-part version.
bool ParseVersion(const QString& text, QList<int>* parts);

// Compares part by part, a missing part counting as 0 (so 2.0 is newer than
// 1.9.9 and 1.2.0 equals 1.2): 1 when `offered` is newer, 0 equal, -1 older;
// -2 when `installed` is unusable, -3 when `offered` is.
int CompareVersions(const QString& installed, const QString& offered);

} // namespace kp::update
