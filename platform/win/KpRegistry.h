// The registry of the suite: each hive is a text file in the known folder
// Registry ("HKEY_CURRENT_USER.reg", "HKEY_LOCAL_MACHINE.reg",
// "HKEY_CLASSES_ROOT.reg"). Keys hold string and DWORD values; key and value
// names compare without regard to letter case and keep the case they were
// created with. Every change is written to a temporary file and renamed into
// place, so a later process always reads a whole hive.
#pragma once

#include "platform/com/KpTypes.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kp::win {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine };

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
QString hiveName(Hive hive);
// The file that holds the hive.
QString hiveFilePath(Hive hive);

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

struct RegistryValue {
    DWORD type = REG_SZ;
    QString text;     // REG_SZ
    DWORD number = 0; // REG_DWORD

    static RegistryValue string(const QString& s) { return {REG_SZ, s, 0}; }
    static RegistryValue dword(DWORD v) { return {REG_DWORD, {}, v}; }
    bool operator==(const RegistryValue& o) const {
        return type == o.type && (type == REG_SZ ? text == o.text : number == o.number);
    }
};

// One hive in memory. Key paths are key names joined by backslashes, relative
// to the hive's root ("" is the root itself); the value name "" is the key's
// default value. A key name may not be empty nor hold a backslash or a line break.
class RegistryHive {
public:
    explicit RegistryHive(Hive hive);
    ~RegistryHive();
    RegistryHive(RegistryHive&&) noexcept;
    RegistryHive& operator=(RegistryHive&&) noexcept;

    Hive hive() const { return m_hive; }

    // Reads the hive's file; a missing file is an empty hive. Lines that
    // cannot be read are skipped and logged. False when the file exists but
    // cannot be opened.
    bool load();
    // Writes the hive's file (temporary file, then rename).
    bool save() const;

    bool createKey(const QString& path);
    bool keyExists(const QString& path) const;
    // Deletes the key with all its subkeys and values; false when it does not
    // exist. The root cannot be deleted.
    bool deleteKeyTree(const QString& path);
    // Names of the direct subkeys, in their stored letter case.
    QStringList subKeyNames(const QString& path) const;
    QStringList valueNames(const QString& path) const;
    bool isKeyEmpty(const QString& path) const;

    // Setting a value creates its key when needed.
    bool setValue(const QString& path, const QString& name, const RegistryValue& value);
    bool setString(const QString& path, const QString& name, const QString& value) {
        return setValue(path, name, RegistryValue::string(value));
    }
    bool setDword(const QString& path, const QString& name, DWORD value) {
        return setValue(path, name, RegistryValue::dword(value));
    }
    std::optional<RegistryValue> value(const QString& path, const QString& name) const;
    // The value when it exists and has that type.
    std::optional<QString> string(const QString& path, const QString& name) const;
    std::optional<DWORD> dword(const QString& path, const QString& name) const;
    bool deleteValue(const QString& path, const QString& name);

    // The file text of the hive as save() writes it.
    QByteArray serialize() const;
    // Replaces the content by a file text; returns the number of lines skipped.
    int parse(const QByteArray& text);

private:
    struct Node;
    Node* find(const QString& path) const;
    Node* findOrCreate(const QString& path);

    Hive m_hive;
    std::unique_ptr<Node> m_root;
};

// Reads the hive from its file.
RegistryHive readRegistry(Hive hive);

// Changes a hive: locks it against other threads and processes, reads it, runs
// change, and writes it back when change returns true. False when the hive
// could not be read or written, or change returned false.
bool updateRegistry(Hive hive, const std::function<bool(RegistryHive&)>& change);

} // namespace kp::win
