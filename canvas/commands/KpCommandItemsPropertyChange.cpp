#include "canvas/commands/KpCommandItemsPropertyChange.h"

#include "interfaces/IKpCustomTypeBase.h"
#include "interfaces/IKpStorage.h"
#include "interfaces/KpPropertyBrowsing.h"

#include <QDir>

#include <cmath>

using kp::ComPtr;
using namespace kp::commands;

namespace {

constexpr LCID kGetLocale = 0x0400;
constexpr LCID kPutLocale = 0;

bool isValueObject(VARTYPE vt) { return vt == VT_UNKNOWN || vt == 26; }
bool isKnownType(int32_t vt) { return vt == VT_R4 || vt == VT_R8 || vt == VT_BSTR || vt == VT_BOOL || vt == 13 || vt == 26; }

HRESULT getProperty(IDispatch* target, DISPID dispid, KpVariant* value) {
    DISPPARAMS none;
    return target->Invoke(dispid, GUID_NULL, kGetLocale, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
}

// One value under the attribute names of its kind, and its type code into
// types; value objects write a child element of the given name.
void writeValue(const kp::xml::Document& document, const kp::xml::Element& element, const KpVariant& value,
                const char* r4, const char* r8, const char* bstr, const char* boolean, const QString& child,
                SaveFileOption option, QList<int32_t>& types) {
    using namespace KpHelperXml;
    switch (value.vt()) {
    case VT_I4:
    case VT_R4:
        SetAttrFloat(element, r4, value.vt() == VT_I4 ? float(value.i4()) : value.r4(), 0.0f);
        types << VT_R4;
        break;
    case VT_R8:
        SetAttrDouble(element, r8, value.r8(), 0.0);
        types << VT_R8;
        break;
    case VT_BSTR:
        SetAttrStringNotEmpty(element, bstr, value.bstr());
        types << VT_BSTR;
        break;
    case VT_BOOL:
        element.setAttribute(QString::fromLatin1(boolean), value.boolVal() ? QStringLiteral("1") : QStringLiteral("0"));
        types << VT_BOOL;
        break;
    case VT_UNKNOWN:
    case 26:
        if (ComPtr<IKpCustomTypeBase> object = kp::query<IKpCustomTypeBase>(value.unknown())) {
            kp::xml::Element made = document.createElement(child);
            object->ToXmlElement(document, made, option);
            element.appendChild(made);
        }
        types << VT_UNKNOWN;
        break;
    default: break;
    }
}

// The value of a type read from the attribute names of its kind; a value
// object is made by the item and reads itself from the child.
KpVariant readValue(const kp::xml::Document& document, const kp::xml::Element& element, int32_t type,
                    const char* r4, const char* r8, const char* bstr, const char* boolean, const kp::xml::Element& child,
                    IUnknown* maker, DISPID dispid, LoadFileOption option) {
    using namespace KpHelperXml;
    switch (type) {
    case VT_R4: {
        float v = 0;
        GetAttrFloat(element, r4, v, 0.0f);
        return KpVariant(v);
    }
    case VT_R8: {
        double v = 0;
        GetAttrDouble(element, r8, v, 0.0);
        return KpVariant(v);
    }
    case VT_BSTR: return KpVariant(GetAttrText(element, bstr));
    case VT_BOOL: {
        const QString text = element.attributeOr(QString::fromLatin1(boolean), QStringLiteral("1"));
        return KpVariant::fromBool(text.trimmed() == QLatin1String("0") ? VARIANT_FALSE : VARIANT_TRUE);
    }
    case 13:
    case 26: {
        ComPtr<IPerPropertyBrowsing2> browsing = kp::query<IPerPropertyBrowsing2>(maker);
        ComPtr<IUnknown> made;
        if (!browsing || FAILED(browsing->CreatePropertyValue(dispid, made.put())) || !made) return {};
        ComPtr<IKpCustomTypeBase> object = kp::query<IKpCustomTypeBase>(made.get());
        if (!object) return {};
        if (!child.isNull()) object->FromXmlElement(document, child, option);
        return KpVariant(made.get());
    }
    default: return {};
    }
}

// A kept value: a value object as its own copy when it can make one.
KpVariant keep(const KpVariant& answer, bool cloneObjects) {
    if (!isValueObject(answer.vt()) || !cloneObjects) return answer;
    ComPtr<IKpCustomTypeBase> object = kp::query<IKpCustomTypeBase>(answer.unknown());
    ComPtr<IUnknown> copy;
    if (object && SUCCEEDED(object->Clone(copy.put())) && copy) return KpVariant(copy.get());
    return answer;
}

QList<int32_t> intList(const QString& text, bool* ok) {
    QList<int32_t> out;
    *ok = true;
    for (const QString& token : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (token.trimmed().isEmpty()) continue;
        bool good = false;
        out << token.trimmed().toInt(&good);
        if (!good) *ok = false;
    }
    return out;
}

QString intText(const QList<int32_t>& list) {
    QString out;
    for (int32_t v : list) out += QString::number(v) + QLatin1Char(',');
    return out;
}

} // namespace

void CKpCommandItemsPropertyChange::SetParameters(const DISPPARAMS* parameters, IKpPrimitiveItemRange* range,
                                                  DISPID dispid) {
    if (!range) return;
    SetParameters(parameters, rangeItems(range), dispid);
}

void CKpCommandItemsPropertyChange::SetParameters(const DISPPARAMS* parameters, const ItemList& items, DISPID dispid) {
    if (!parameters || !parameters->rgvarg || parameters->cArgs == 0) return;
    m_dispid = dispid;
    const KpVariant& first = parameters->rgvarg[0];
    if (isValueObject(first.vt())) {
        ComPtr<IUnknown> object = kp::query<IUnknown>(first.unknown());
        if (!object) return;
        m_newValue = KpVariant(object.get());
    } else {
        m_newValue = first.dereferenced();
        if (m_newValue.vt() == VT_BSTR) m_stringValue = m_newValue.bstr();
    }
    m_namedDispid = (parameters->rgdispidNamedArgs && parameters->cNamedArgs > 0) ? parameters->rgdispidNamedArgs[0]
                                                                                 : DISPID_PROPERTYPUT;
    m_namedArgs = int32_t(parameters->cNamedArgs);
    m_args = int32_t(parameters->cArgs);
    ComPtr<IKpSlide> slide = activeSlide(m_presentation);
    if (!slide) return;
    m_ids.append(netIdOf(slide.get()));
    for (const ComPtr<IKpPrimitiveItem>& item : items) {
        m_targets.push_back(kp::query<IUnknown>(item.get()));
        m_ids.append(netIdOf(item.get()));
    }
}

HRESULT CKpCommandItemsPropertyChange::SetArguments(KpCommandArguments& arguments) {
    const ItemList items = argumentItems(arguments);
    bool ok = false;
    const DISPID dispid = DISPID(arguments.value(0).toInt(&ok));
    const QVariant value = arguments.value(1);
    KpVariant put;
    switch (value.typeId()) {
    case QMetaType::Bool: put = KpVariant::fromBool(value.toBool() ? VARIANT_TRUE : VARIANT_FALSE); break;
    case QMetaType::Int: put = KpVariant::fromI4(value.toInt()); break;
    case QMetaType::Float: put = KpVariant::fromR4(value.toFloat()); break;
    case QMetaType::Double: put = KpVariant::fromR8(value.toDouble()); break;
    case QMetaType::QString: put = KpVariant(value.toString()); break;
    default:
        // A value object handed by the selection.
        if (value.metaType() == QMetaType::fromType<KpVariant>() && isValueObject(value.value<KpVariant>().vt()))
            put = value.value<KpVariant>();
        break;
    }
    if (items.empty() || !ok || dispid == 0 || put.isEmpty()) {
        qCWarning(lcKpCommands) << "ItemsProperty_Change refused: it needs items, a property other than 0 and a"
                                << "value of a supported type, not" << arguments.value(0) << value;
        return E_INVALIDARG;
    }
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{&put, &named, 1, 1};
    SetParameters(&parameters, items, dispid);
    return S_OK;
}

ComPtr<IDispatch> CKpCommandItemsPropertyChange::findItemDispatch(uint64_t netId) const {
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    if (!slide) return {};
    ComPtr<IKpPrimitiveItem> item = findItem(m_services, slide.get(), itemListShown, netId);
    return kp::query<IDispatch>(item.get());
}

HRESULT CKpCommandItemsPropertyChange::put(IDispatch* target, const KpVariant& value, LCID locale) const {
    if (!target) return E_POINTER;
    KpVariant argument = value;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{&argument, &named, UINT(std::max(1, m_args)), UINT(std::max(1, m_namedArgs))};
    return target->Invoke(m_dispid, GUID_NULL, locale, DISPATCH_PROPERTYPUT, &parameters, nullptr, nullptr, nullptr);
}

void CKpCommandItemsPropertyChange::DoExecute() {
    m_previous = QList<KpVariant>(qsizetype(m_targets.size()));
    for (size_t k = 0; k < m_targets.size(); ++k) {
        ComPtr<IDispatch> target = kp::query<IDispatch>(m_targets[k].get());
        KpVariant answer;
        if (!target || FAILED(getProperty(target.get(), m_dispid, &answer))) continue;  // neither kept nor changed
        m_previous[qsizetype(k)] = keep(answer, true);
        put(target.get(), m_newValue, kPutLocale);
    }
}

KpVariant CKpCommandItemsPropertyChange::valueForPeer() const {
    if (m_newValue.vt() != VT_BSTR) return m_newValue;
    if (m_netAttachNames.isEmpty()) return m_newValue;
    // The file arrived in the temporary folder under the name the sender gave it.
    const QString name = m_netAttachNames.first();
    QString folder;
    if (m_services) m_services->GetDataFolder(&folder);
    QString plain = name;
    plain.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || folder.isEmpty() || QDir::isAbsolutePath(plain) || plain.contains(QLatin1Char(':')) ||
        plain.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        qCWarning(lcKpCommands) << "ItemsProperty_Change: the received file name" << name << "is refused";
        return KpVariant(QString());
    }
    return KpVariant(QDir(folder).filePath(QStringLiteral("Temp/") + name));
}

void CKpCommandItemsPropertyChange::DoNetExecute() {
    const qsizetype n = std::max<qsizetype>(0, m_ids.size() - 1);
    m_previous = QList<KpVariant>(n);
    const KpVariant value = valueForPeer();
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    for (qsizetype i = 1; i < m_ids.size(); ++i) {
        ComPtr<IDispatch> target = findItemDispatch(m_ids[i]);
        KpVariant answer;
        if (!target || FAILED(getProperty(target.get(), m_dispid, &answer))) continue;
        m_previous[i - 1] = keep(answer, false);
        put(target.get(), value, kPutLocale);
        if (i - 1 >= m_itemStates.size()) continue;
        ComPtr<IKpStorage> storage = kp::query<IKpStorage>(target.get());
        kp::xml::Result parsed;
        kp::xml::Document state = kp::xml::Document::fromXml(m_itemStates[i - 1], &parsed);
        if (storage && parsed && !state.documentElement().isNull())
            storage->FromString(m_itemStates[i - 1], loadNetworkInformation);
    }
}

namespace {
// Where an item was and is around a change of one of its properties.
QRectF areaOf(IDispatch* target) { return boundsOf(kp::query<IKpPrimitiveItem>(target).get()); }
} // namespace

void CKpCommandItemsPropertyChange::DoUndo() {
    // The slide's picture is made again where the items were and are, so an
    // undone width or colour shows at once.
    QRectF area;
    for (qsizetype i = 1; i < m_ids.size() && i - 1 < m_previous.size(); ++i)
        if (ComPtr<IDispatch> target = findItemDispatch(m_ids[i])) {
            area = area.united(areaOf(target.get()));
            put(target.get(), m_previous[i - 1], kGetLocale);
            area = area.united(areaOf(target.get()));
        }
    if (ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids); slide && !area.isEmpty())
        repaint(m_services, slide.get(), area);
}

void CKpCommandItemsPropertyChange::DoRedo() {
    QRectF area;
    for (qsizetype i = 1; i < m_ids.size(); ++i)
        if (ComPtr<IDispatch> target = findItemDispatch(m_ids[i])) {
            area = area.united(areaOf(target.get()));
            put(target.get(), m_newValue, kPutLocale);
            area = area.united(areaOf(target.get()));
        }
    if (ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids); slide && !area.isEmpty())
        repaint(m_services, slide.get(), area);
}

QList<qsizetype> CKpCommandItemsPropertyChange::matched(const LONG* pVal) const {
    KpNetIDList list = KpPlayerNetIDs::read(pVal);
    if (list.isEmpty()) list = m_ids;
    QList<qsizetype> out;
    for (uint64_t id : list)
        for (qsizetype i = 1; i < m_ids.size(); ++i)
            if (m_ids[i] == id) out << i;
    return out;
}

HRESULT CKpCommandItemsPropertyChange::PlayBackUndo(LONG* pVal) {
    if (!pVal) return S_FALSE;
    for (qsizetype i : matched(pVal)) {
        ComPtr<IDispatch> target = findItemDispatch(m_ids[i]);
        if (target && i - 1 < m_previous.size()) put(target.get(), m_previous[i - 1], kGetLocale);
    }
    return S_OK;
}

HRESULT CKpCommandItemsPropertyChange::PlayBackRedo(LONG* pVal) {
    if (!pVal) return S_FALSE;
    for (qsizetype i : matched(pVal))
        if (ComPtr<IDispatch> target = findItemDispatch(m_ids[i])) put(target.get(), m_newValue, kPutLocale);
    return S_OK;
}

HRESULT CKpCommandItemsPropertyChange::LocalPlayBack(LONG* pVal, IKpCommandsPlayer*) {
    return m_executeType == cmdExecuteUndo ? PlayBackUndo(pVal) : PlayBackRedo(pVal);
}

HRESULT CKpCommandItemsPropertyChange::ToXmlElement(const kp::xml::Document& document,
                                                    const kp::xml::Element& element, SaveFileOption option) {
    HRESULT hr = WriteCommonAttributes(element);
    if (FAILED(hr)) return hr;
    using namespace KpHelperXml;
    SetAttrStringNotEmpty(element, "ItemsAttachFileName", m_attachNames.join(QLatin1Char('|')));
    SetAttrStringNotEmpty(element, "ItemsNetAttachFileName", m_netAttachNames.join(QLatin1Char('|')));
    SetAttrFloat(element, "ItemProperty", float(m_dispid), 0.0f);
    SetAttrInt(element, "Args", m_args, 0);
    SetAttrInt(element, "NamedArgs", m_namedArgs, 0);
    SetAttrFloat(element, "DispidNamedArgs", float(m_namedDispid), 0.0f);
    m_newTypes.clear();
    writeValue(document, element, m_newValue, "R4fltVal", "R8dblVal", "BSTRbstrVal", "BOOLboolVal",
               QStringLiteral("VT_UNKNOWN_PUT"), option, m_newTypes);
    SetAttrStringNotEmpty(element, "RgvargType", intText(m_newTypes));
    m_previousTypes.clear();
    m_itemStates.clear();
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    for (qsizetype i = 1; i < m_ids.size(); ++i) {
        ComPtr<IKpPrimitiveItem> item = slide ? findCommandItem(m_services, slide.get(), m_ids[i]) : nullptr;
        if (!item) continue;
        if (ComPtr<IKpStorage> storage = kp::query<IKpStorage>(item.get())) {
            QString state;
            storage->ToString(saveNetworkInformation, &state);
            m_itemStates << state;
        }
        if (i - 1 < m_previous.size())
            writeValue(document, element, m_previous[i - 1], "R4fltValMutilControProperty",
                       "R8dblValMutilControProperty", "BSTRbstrValMutilControProperty",
                       "BOOLboolValValMutilControProperty", QStringLiteral("VT_UNKNOWN_GET"), option, m_previousTypes);
    }
    SetAttrStringNotEmpty(element, "ItemsNetValue", m_itemStates.join(QLatin1Char('|')));
    SetAttrStringNotEmpty(element, "MutilControPropertyType", intText(m_previousTypes));
    SetAttrStringNotEmpty(element, "BstrRgvargValue", m_stringValue);
    return S_OK;
}

HRESULT CKpCommandItemsPropertyChange::FromXmlElement(const kp::xml::Document& document,
                                                      const kp::xml::Element& element, LoadFileOption option) {
    HRESULT hr = ReadCommonAttributes(element);
    if (FAILED(hr)) return hr;
    using namespace KpHelperXml;
    float dispid = 0;
    GetAttrFloat(element, "ItemProperty", dispid, 0.0f);
    bool typesOk = false, previousOk = false;
    const QList<int32_t> types = intList(GetAttrText(element, "RgvargType"), &typesOk);
    const QList<int32_t> previousTypes = intList(GetAttrText(element, "MutilControPropertyType"), &previousOk);
    bool known = typesOk && previousOk;
    for (int32_t t : types + previousTypes) known = known && isKnownType(t);
    if (m_ids.size() < 2 || DISPID(dispid) == 0 || !known) {
        qCWarning(lcKpCommands) << "ItemsProperty_Change refused: ids" << m_ids << "property" << dispid
                                << "value types" << GetAttrText(element, "RgvargType")
                                << GetAttrText(element, "MutilControPropertyType");
        return E_INVALIDARG;
    }
    m_dispid = DISPID(dispid);
    const QString split = QStringLiteral("|");
    m_attachNames = GetAttrText(element, "ItemsAttachFileName").split(split, Qt::SkipEmptyParts);
    m_netAttachNames = GetAttrText(element, "ItemsNetAttachFileName").split(split, Qt::SkipEmptyParts);
    m_itemStates = GetAttrText(element, "ItemsNetValue").split(split, Qt::SkipEmptyParts);
    // A state text holding "|" falls apart on reading and the pieces no
    // longer belong to their items: then no state is taken at all.
    for (const QString& state : m_itemStates) {
        kp::xml::Result parsed;
        kp::xml::Document::fromXml(state, &parsed);
        if (!parsed) {
            qCWarning(lcKpCommands) << "ItemsProperty_Change: the item states do not read; none is taken";
            m_itemStates.clear();
            break;
        }
    }
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    auto itemAt = [&](qsizetype i) -> ComPtr<IKpPrimitiveItem> {
        return (slide && i < m_ids.size()) ? findCommandItem(m_services, slide.get(), m_ids[i]) : nullptr;
    };
    if (!(int32_t(option) & loadNetworkInformation)) {
        // Reading a stored record applies the item states at once.
        for (qsizetype i = 1; i < m_ids.size() && i - 1 < m_itemStates.size(); ++i)
            if (ComPtr<IKpStorage> storage = kp::query<IKpStorage>(itemAt(i).get()))
                storage->FromString(m_itemStates[i - 1], loadNetworkInformation);
    }
    const kp::xml::Element put = element.firstChildElement(QStringLiteral("VT_UNKNOWN_PUT"));
    for (int32_t t : types)
        m_newValue = readValue(document, element, t, "R4fltVal", "R8dblVal", "BSTRbstrVal", "BOOLboolVal", put,
                               itemAt(1).get(), m_dispid, option);
    m_newTypes = types;
    m_previous.clear();
    kp::xml::Element get = element.firstChildElement(QStringLiteral("VT_UNKNOWN_GET"));
    for (qsizetype k = 0; k < previousTypes.size(); ++k) {
        m_previous << readValue(document, element, previousTypes[k], "R4fltValMutilControProperty",
                                "R8dblValMutilControProperty", "BSTRbstrValMutilControProperty",
                                "BOOLboolValValMutilControProperty", get, itemAt(k + 1).get(), m_dispid, option);
        if (isValueObject(VARTYPE(previousTypes[k])) && !get.isNull())
            get = get.nextSiblingElement(QStringLiteral("VT_UNKNOWN_GET"));
    }
    m_previousTypes = previousTypes;
    float named = 0;
    GetAttrFloat(element, "DispidNamedArgs", named, 0.0f);
    m_namedDispid = DISPID(named);
    GetAttrInt(element, "Args", m_args, 0);
    GetAttrInt(element, "NamedArgs", m_namedArgs, 0);
    m_stringValue = GetAttrText(element, "BstrRgvargValue");
    return S_OK;
}

void CKpCommandItemsPropertyChange::CopyOwnTo(CKpCommandItemsPropertyChange& copy) const {
    copy.m_dispid = m_dispid;
    copy.m_args = m_args;
    copy.m_namedArgs = m_namedArgs;
    copy.m_namedDispid = m_namedDispid;
    copy.m_newValue = m_newValue;
    copy.m_stringValue = m_stringValue;
    copy.m_previous = m_previous.mid(0, std::max<qsizetype>(0, m_ids.size() - 1));
    copy.m_targets = m_targets;
}

HRESULT CKpCommandItemsPropertyChange::GetAttachFileCount(int32_t* count) {
    if (!count) return E_POINTER;
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    for (qsizetype i = 1; slide && i < m_ids.size(); ++i) {
        ComPtr<IKpAttachFileInfo> info =
            kp::query<IKpAttachFileInfo>(findCommandItem(m_services, slide.get(), m_ids[i]).get());
        if (!info) continue;
        int32_t n = 0;
        info->GetAttachFileCount(&n);
        for (int32_t k = 0; k < n; ++k) {
            QString path;
            info->GetAttachFile(k, &path);
            m_attachNames << path;
        }
        *count += n;
        break;  // only the first item with files is asked
    }
    return S_OK;
}

HRESULT CKpCommandItemsPropertyChange::GetAttachFile(int32_t index, QString* path) {
    if (!path) return E_POINTER;
    if (index >= 0 && index < m_attachNames.size()) *path = m_attachNames[index];
    return S_OK;
}

HRESULT CKpCommandItemsPropertyChange::SetAttachFilePath(int32_t index, const QString& folder, const QString& fileName) {
    ComPtr<IKpSlide> slide = commandSlide(m_services, m_ids);
    for (qsizetype i = 1; slide && i < m_ids.size(); ++i) {
        ComPtr<IKpAttachFileInfo> info =
            kp::query<IKpAttachFileInfo>(findCommandItem(m_services, slide.get(), m_ids[i]).get());
        if (!info) continue;
        info->SetAttachFilePath(index, folder, fileName);
        m_netAttachNames << fileName;
    }
    return S_OK;
}
