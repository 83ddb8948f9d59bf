// The predefined pens of a user: each pen is a pen kind (the command name
// of its tool, e.g. "ID_ITEM_STROKE_BRUSH") and a render property of its
// own. The list is kept in the user's file, section "PenTube".
#pragma once

#include "interfaces/IKpRenderProperty.h"
#include "platform/com/KpUnknown.h"

#include <QString>

#include <memory>
#include <vector>

namespace kp::frame {

class KpPen {
public:
    // A pen with an empty kind and a render property of its own (none when
    // the render-property module cannot be loaded).
    KpPen();
    KpPen(const QString& type, IKpRenderProperty* renderProperty);

    // Takes the kind and, when both have one, a copy of the render property.
    void Assign(const QString& type, IKpRenderProperty* renderProperty);
    const QString& GetType() const { return m_type; }
    void SetType(const QString& type) { m_type = type; }
    IKpRenderProperty* renderProperty() const { return m_property.get(); }
    // The render property as text (base and default information); empty without one.
    QString GetRenderPropertyText() const;
    void SetRenderPropertyText(const QString& text);
    // "<kind>;<render property text>", empty without a render property.
    QString ToString() const;

private:
    QString m_type;
    kp::ComPtr<IKpRenderProperty> m_property;
};

class KpPenTube {
public:
    KpPenTube() = default;
    KpPenTube(const KpPenTube& other) { CopyFrom(&other); }
    KpPenTube& operator=(const KpPenTube& other) {
        if (this != &other) CopyFrom(&other);
        return *this;
    }

    int count() const { return int(m_pens.size()); }
    // None for an index outside the list.
    KpPen* GetPen(int index) const;
    // The tube keeps the pen.
    void AddPen(std::unique_ptr<KpPen> pen);
    // Moves a pen by an offset: below 0 it goes first, past the end last;
    // an index outside the list does nothing.
    void MovePen(int index, int offset);
    // Deletes the pen at the index; an index outside the list does nothing.
    void RemovePenAt(int index);
    // Deep copy (new render properties); nothing for null.
    void CopyFrom(const KpPenTube* other);
    void Clear() { m_pens.clear(); }
    // Every pen's text followed by "|".
    QString ToString() const;

private:
    std::vector<std::unique_ptr<KpPen>> m_pens;
};

// The ink module a pen kind writes with (the pen kind table of the
// young-pupil frame): smooth 1, brush 2, laser 3, highlighter 5, texture 25;
// 0 for any other kind.
uint32_t penModuleOfType(const QString& type);

} // namespace kp::frame
