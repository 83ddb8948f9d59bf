// IKpTags: a small ordered table of text keys and values (the presentation's
// file tags, a slide's tags). IKpAttachTags: the presentation's attached-file
// tags, same operations.
#pragma once

#include "platform/com/KpDispatchTypes.h"

#include <QString>

struct IKpTags : IDispatch {
    virtual HRESULT GetTagCount(LONG* count) = 0;
    // A null string when the key is absent; S_OK either way.
    virtual HRESULT GetTag(const QString& key, QString* value) = 0;
    // Removes the key, then inserts (key, value).
    virtual HRESULT SetTag(const QString& key, const QString& value) = 0;
    virtual HRESULT RemoveTag(const QString& key) = 0;
};
KP_DECLARE_IID(IKpTags, "02B92DE7-F867-4D59-A182-6DA336802598")

struct IKpAttachTags : IDispatch {
    virtual HRESULT GetTagCount(LONG* count) = 0;
    virtual HRESULT GetTag(const QString& key, QString* value) = 0;
    virtual HRESULT SetTag(const QString& key, const QString& value) = 0;
    virtual HRESULT RemoveTag(const QString& key) = 0;
};
KP_DECLARE_IID(IKpAttachTags, "79C6E9BD-F3E8-4DA8-9CD7-E98AE7799EF5")
