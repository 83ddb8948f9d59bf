// What the document hands a command it makes by name
// (CKpCommandsBuffer::MakeCommand / SubmitCommand): the slides or items it
// acts on and its own values, in the order the command's class lists them,
// and a place for what the command hands back. The document fills it with
// automation interfaces and plain values only, so it needs no command class.
#pragma once

#include "interfaces/IKpCommand.h"
#include "platform/com/KpUnknown.h"
#include "platform/com/KpVariant.h"

#include <QList>
#include <QVariant>

#include <vector>

// A value object (a colour, a point) travels among the values as a KpVariant.
Q_DECLARE_METATYPE(KpVariant)

struct KpCommandArguments {
    KpNetIDList netIds;          // slides or items named by NetID
    QList<IUnknown*> objects;    // slides, items or ranges; not owned, alive through the call
    QVariantList values;         // the command's own values
    kp::ComPtr<IUnknown> result; // what the command hands back, if anything

    // Nothing handed over.
    bool isEmpty() const { return netIds.isEmpty() && objects.isEmpty() && values.isEmpty(); }
    // The value at the index, or the fallback when there is none.
    QVariant value(qsizetype index, const QVariant& fallback = {}) const {
        return index < values.size() ? values[index] : fallback;
    }
    // The object at the index as interface I (one reference), or null.
    template <class I>
    kp::ComPtr<I> object(qsizetype index) const {
        return index < objects.size() ? kp::query<I>(objects[index]) : kp::ComPtr<I>();
    }
    // The objects that answer I, in order, as plain pointers (valid while
    // the objects are, which is through the call).
    template <class I>
    std::vector<I*> objectPointers() const {
        std::vector<I*> out;
        for (IUnknown* each : objects)
            if (kp::ComPtr<I> p = kp::query<I>(each)) out.push_back(p.get());
        return out;
    }
};
