#include "helpers/KpHelperXml.h"

#include <cfloat>
#include <cmath>
#include <optional>

namespace KpHelperXml {

using namespace KpHelperString;

namespace {

constexpr double kRealTolerance = 1e-6;

bool nearlyEqual(double a, double b) { return std::fabs(a - b) <= kRealTolerance; }

bool isIdentity(const QTransform& m) {
    // The stored matrix is six 32-bit floats; compare what would be stored.
    return float(m.m11()) == 1.0f && float(m.m12()) == 0.0f && float(m.m21()) == 0.0f && float(m.m22()) == 1.0f &&
           float(m.dx()) == 0.0f && float(m.dy()) == 0.0f;
}

inline std::optional<QString> text(const Element& e, const QString& name) { return e.attribute(name); }

} // namespace

void GetAttrText(const Element& element, const QString& name, QString& value) {
    value = text(element, name).value_or(QString());
}
QString GetAttrText(const Element& element, const QString& name) { return text(element, name).value_or(QString()); }

void GetAttrString(const Element& element, const QString& name, QString& value, const QString& defaultValue) {
    value = text(element, name).value_or(defaultValue);
}
QString GetAttrString(const Element& element, const QString& name, const QString& defaultValue) {
    return text(element, name).value_or(defaultValue);
}
void SetAttrString(const Element& element, const QString& name, const QString& value, const QString& defaultValue) {
    if (value == defaultValue)
        element.removeAttribute(name);
    else
        element.setAttribute(name, value);
}
void SetAttrStringNotEmpty(const Element& element, const QString& name, const QString& value) {
    SetAttrString(element, name, value, QString());
}

void GetAttrInt(const Element& element, const QString& name, int32_t& value, int32_t defaultValue) {
    const std::optional<QString> t = text(element, name);
    value = t ? StringToInt(*t) : defaultValue;
}
int32_t GetAttrInt(const Element& element, const QString& name, int32_t defaultValue) {
    int32_t v;
    GetAttrInt(element, name, v, defaultValue);
    return v;
}
void SetAttrInt(const Element& element, const QString& name, int32_t value, int32_t defaultValue) {
    if (value == defaultValue)
        element.removeAttribute(name);
    else
        element.setAttributeInt32(name, value);
}

void GetId(const Element& element, uint32_t& id) {
    const std::optional<QString> t = text(element, QStringLiteral("ID"));
    id = t ? uint32_t(uint64_t(StringToInt64(*t))) : 0u;
}
uint32_t GetId(const Element& element) {
    uint32_t id;
    GetId(element, id);
    return id;
}
void SetId(const Element& element, uint32_t id) {
    if (id == 0)
        element.removeAttribute(QStringLiteral("ID"));
    else
        element.setAttributeUInt32(QStringLiteral("ID"), id);
}

void GetAttrInt64(const Element& element, const QString& name, int64_t& value) {
    if (element.isNull()) {
        value = 0;
        return;
    }
    if (const std::optional<QString> t = text(element, name))
        value = StringToInt64(*t);
}
void SetAttrInt64(const Element& element, const QString& name, int64_t value) {
    if (value == 0)
        element.removeAttribute(name);
    else
        element.setAttribute(name, Int64ToString(value));
}

void GetAttrDouble(const Element& element, const QString& name, double& value, double defaultValue) {
    const std::optional<QString> t = text(element, name);
    value = t ? StringToDouble(*t) : defaultValue;
}
double GetAttrDouble(const Element& element, const QString& name, double defaultValue) {
    double v;
    GetAttrDouble(element, name, v, defaultValue);
    return v;
}
void SetAttrDouble(const Element& element, const QString& name, double value, double defaultValue) {
    if (nearlyEqual(value, defaultValue))
        element.removeAttribute(name);
    else
        element.setAttributeDouble(name, value);
}

void GetAttrFloat(const Element& element, const QString& name, float& value, float defaultValue) {
    const std::optional<QString> t = text(element, name);
    value = t ? StringToFloat(*t) : defaultValue;
}
float GetAttrFloat(const Element& element, const QString& name, float defaultValue) {
    float v;
    GetAttrFloat(element, name, v, defaultValue);
    return v;
}
void SetAttrFloat(const Element& element, const QString& name, float value, float defaultValue) {
    if (nearlyEqual(double(value), double(defaultValue)))
        element.removeAttribute(name);
    else
        element.setAttributeFloat(name, value);
}

void GetAttrBool(const Element& element, const QString& name, bool& value) {
    const std::optional<QString> t = text(element, name);
    value = t ? StringToBool(*t) : false;
}
bool GetAttrBool(const Element& element, const QString& name) {
    bool v;
    GetAttrBool(element, name, v);
    return v;
}
void SetAttrBool(const Element& element, const QString& name, bool value) {
    if (!value)
        element.removeAttribute(name);
    else
        element.setAttribute(name, BoolToString(true));
}

void GetAttrVariantBool(const Element& element, const QString& name, VARIANT_BOOL& value, VARIANT_BOOL defaultValue) {
    const std::optional<QString> t = text(element, name);
    value = t ? (StringToBool(*t) ? VARIANT_TRUE : VARIANT_FALSE) : defaultValue;
}
VARIANT_BOOL GetAttrVariantBool(const Element& element, const QString& name, VARIANT_BOOL defaultValue) {
    VARIANT_BOOL v;
    GetAttrVariantBool(element, name, v, defaultValue);
    return v;
}
void SetAttrVariantBool(const Element& element, const QString& name, VARIANT_BOOL value, VARIANT_BOOL defaultValue) {
    if (value == defaultValue)
        element.removeAttribute(name);
    else
        element.setAttribute(name, BoolToString(value != 0));
}

void GetAttrBoolDefault(const Element& element, const QString& name, bool& value, bool defaultValue) {
    const std::optional<QString> t = text(element, name);
    value = t ? StringToBool(*t) : defaultValue;
}
bool GetAttrBoolDefault(const Element& element, const QString& name, bool defaultValue) {
    bool v;
    GetAttrBoolDefault(element, name, v, defaultValue);
    return v;
}
void SetAttrBoolDefault(const Element& element, const QString& name, bool value, bool defaultValue) {
    if (value == defaultValue)
        element.removeAttribute(name);
    else
        element.setAttribute(name, BoolToString(value));
}

void GetAttrColor(const Element& element, const QString& name, uint32_t& value, uint32_t defaultValue) {
    const std::optional<QString> t = text(element, name);
    value = t ? ParseColor(*t) : defaultValue;
}
uint32_t GetAttrColor(const Element& element, const QString& name, uint32_t defaultValue) {
    uint32_t v;
    GetAttrColor(element, name, v, defaultValue);
    return v;
}
void SetAttrColor(const Element& element, const QString& name, uint32_t value, uint32_t defaultValue) {
    if (value == defaultValue)
        element.removeAttribute(name);
    else
        element.setAttribute(name, FormatColor(value));
}

void GetAttrMatrix(const Element& element, const QString& name, QTransform& matrix) {
    const std::optional<QString> t = text(element, name);
    if (!t) {
        matrix.reset();
        return;
    }
    ParseMatrix(*t, matrix);
}
void SetAttrMatrix(const Element& element, const QString& name, const QTransform& matrix) {
    if (isIdentity(matrix))
        element.removeAttribute(name);
    else
        element.setAttribute(name, FormatMatrix(matrix));
}

void GetAttrRectF(const Element& element, const QString& name, QRectF& rect) {
    const std::optional<QString> t = text(element, name);
    rect = t ? ParseRectF(*t) : QRectF(0, 0, 0, 0);
}
void SetAttrRectF(const Element& element, const QString& name, const QRectF& rect) {
    if (!(float(rect.width()) > FLT_EPSILON) || !(float(rect.height()) > FLT_EPSILON))
        element.removeAttribute(name);
    else
        element.setAttribute(name, FormatRectF(rect));
}

void GetAttrIntList(const Element& element, const QString& name, QList<int32_t>& list) {
    list.clear();
    if (const std::optional<QString> t = text(element, name))
        ParseIntList(*t, list);
}
void SetAttrIntList(const Element& element, const QString& name, const QList<int32_t>& list) {
    if (list.isEmpty())
        element.removeAttribute(name);
    else
        element.setAttribute(name, FormatIntList(list));
}

void GetAttrInt64List(const Element& element, const QString& name, QList<int64_t>& list) {
    list.clear();
    if (const std::optional<QString> t = text(element, name))
        ParseInt64List(*t, list);
}
void SetAttrInt64List(const Element& element, const QString& name, const QList<int64_t>& list) {
    if (list.isEmpty())
        element.removeAttribute(name);
    else
        element.setAttribute(name, FormatInt64List(list));
}

void GetAttrStringList(const Element& element, const QString& name, QStringList& list, const QString& delimiters) {
    list.clear();
    if (const std::optional<QString> t = text(element, name))
        Split(*t, delimiters, list);
}
void SetAttrStringList(const Element& element, const QString& name, const QStringList& list) {
    if (list.isEmpty())
        element.removeAttribute(name);
    else
        element.setAttribute(name, JoinWithBar(list));
}

} // namespace KpHelperXml
