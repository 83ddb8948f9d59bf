// IKpCommonParent: an item that owns child items of its own (the question
// item and its text, answer fields and media). The children reach a slide
// only through it. Not part of the type library.
#pragma once

#include "platform/com/KpUnknown.h"

struct IKpPrimitiveItem;

struct IKpCommonParent : IUnknown {
    // The child at the index (one reference); E_FAIL outside the list.
    virtual HRESULT GetChild(int32_t index, IKpPrimitiveItem** child) = 0;
    // Appends the child; the list takes over the caller's reference.
    virtual HRESULT AddChild(IKpPrimitiveItem* child) = 0;
    virtual HRESULT GetChildCount(int32_t* count) = 0;
    // Puts every child on the slide (any interface of it): canvas window,
    // default painter, fresh NetIDs and numbers, both item lists.
    virtual HRESULT AttachChildrenToSlide(IUnknown* slide) = 0;
    // Takes every child off the slide's shown list.
    virtual HRESULT HideChildren(IUnknown* slide) = 0;
    // Puts every child back on the slide's shown list.
    virtual HRESULT ShowChildren(IUnknown* slide) = 0;
    // Appends every child to that item list (any interface of it).
    virtual HRESULT AddChildrenToItems(IUnknown* items) = 0;
};
KP_DECLARE_IID(IKpCommonParent, "7281E938-E093-4143-97AB-D8FBEEAD1692")
