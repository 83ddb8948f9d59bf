// The tag tables of presentations and slides: a key → value map behind the
// count, get, set and remove operations of the tag interfaces.
#pragma once

#include "platform/com/KpTypes.h"

#include <QString>
#include <map>

namespace kp::doc {

using TagTable = std::map<QString, QString>;

inline HRESULT tagCount(const TagTable& tags, LONG* count) {
    if (!count) return E_POINTER;
    *count = LONG(tags.size());
    return S_OK;
}

// An absent key reads as the empty text.
inline HRESULT tagGet(const TagTable& tags, const QString& key, QString* value) {
    if (!value) return E_POINTER;
    const auto it = tags.find(key);
    *value = it == tags.end() ? QString() : it->second;
    return S_OK;
}

inline HRESULT tagSet(TagTable& tags, const QString& key, const QString& value) {
    tags.insert_or_assign(key, value);
    return S_OK;
}

inline HRESULT tagRemove(TagTable& tags, const QString& key) {
    tags.erase(key);
    return S_OK;
}

} // namespace kp::doc
