// The command template: the common record of every command class, the
// dispatch of Execute, Undo and Redo into the class's own operations
// DoExecute, DoNetExecute, DoUndo and DoRedo, the text and XML forms, the
// common copy and the common queries.
//
//   class CKpCommandThing : public IKpCommandImpl<CKpCommandThing> {
//   public:
//       static constexpr const char16_t* kName = u"Thing_Do";
//       static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
//       static constexpr KpItemQuery kItemQuery = KpItemQuery::SecondID;
//       static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;
//       void DoExecute() override; ...
//   };
//
// Extra interfaces of a class (IKpAttachFileInfo) follow the class in the
// template's arguments. Commands hold no references to slides or items: they
// store NetIDs and find the objects again every time they run. They reach the
// document only through its automation interfaces and IKpDocumentServices
// (m_services); the document hands them their parameters through
// SetArguments when it makes them by name (CKpCommandsBuffer::MakeCommand).
#pragma once

#include "canvas/commands/KpCommandArguments.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpCommand.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/com/KpObject.h"
#include "platform/xml/KpXml.h"

#include <QLoggingCategory>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcKpCommands)

// Which NetID a command answers IsNeedSlideCommands for.
enum class KpSlideQuery { FirstID, Never };
// The four variants of IsNeedItemCommands.
enum class KpItemQuery { LaterIDs, LaterWholeNetIDs, SecondID, Never };
// The three variants of IsNeedToSaveCommands.
enum class KpSaveQuery { SlideAndShownItem, Slide, Never };

namespace kp::commands {
// Execute types a stored record may carry.
constexpr bool isKnownExecuteType(int32_t type) { return type >= cmdExecuteAsOwn && type <= cmdExecuteOnce; }
// The execute type in a stored "ExecuteType" text (decimal, blanks around
// it allowed); false when the text is not a number or not a known type.
bool readExecuteType(const char* text, int32_t& type);
// The attributes every stored command carries, read in one pass over an
// element's attributes. "Name" is read by the command file (to make the
// command), the others by IKpPureCommandImpl::ReadCommonAttributes.
enum CommonAttribute {
    attrExecuteType, attrNetId, attrTargetNetId, attrStartTime, attrEndTime, attrInfoTotalSize,
    attrIds, attrWholeNetIds, attrCommandBatchNumber, attrName, kCommonAttributeCount
};
inline constexpr const char* kCommonAttributeNames[kCommonAttributeCount] = {
    "ExecuteType", "NetID", "TargetNetID", "StartTime", "EndTime", "InfoTotalSize",
    "IDs", "WholeNetIDs", "CommandBatchNumber", "Name"};
inline constexpr kp::xml::AttributeNames kCommonAttributes(kCommonAttributeNames);
// The common attribute texts of one element, read by the command file before
// it makes the command, so that the command's own reading of that element
// does not look them up again. Set for the time of one FromXmlElement call
// (ReadAhead); ReadCommonAttributes takes them only for that same element.
struct CommonAttributeTexts {
    const kp::xml::Element* element = nullptr;
    const char* values[kCommonAttributeCount] = {};
};
constinit inline thread_local const CommonAttributeTexts* readAheadTexts = nullptr;
class ReadAhead {
public:
    explicit ReadAhead(const CommonAttributeTexts& texts) : m_previous(readAheadTexts) { readAheadTexts = &texts; }
    ~ReadAhead() { readAheadTexts = m_previous; }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

private:
    const CommonAttributeTexts* m_previous;
};
// The document-model services of the presentation, or null (kept without a
// reference: they live as long as the presentation).
IKpDocumentServices* servicesOf(IKpPresentation* presentation);
// The slide of the presentation with that NetID in the list, or null.
kp::ComPtr<IKpSlide> findSlide(IKpDocumentServices* services, KpSlideList list, uint64_t netId,
                               LONG* index = nullptr);
// The item of the slide's list with that NetID, or null.
kp::ComPtr<IKpPrimitiveItem> findItem(IKpDocumentServices* services, IKpSlide* slide, KpItemList list,
                                      uint64_t netId, LONG* index = nullptr);
// A new item of the element's type loaded from it with its base and network
// information (the whole stored item), or null when the type is unknown or
// the element does not load.
kp::ComPtr<IKpPrimitiveItem> itemFromElement(IKpDocumentServices* services, const kp::xml::Document& document,
                                             const kp::xml::Element& element);
// The slide list's active slide, or null.
kp::ComPtr<IKpSlide> activeSlide(IKpPresentation* presentation);
// The presentation's slide list, or null.
kp::ComPtr<IKpSlides> slidesOf(IKpPresentation* presentation);
// Fires _IPresentationEvents::SlideChanged (type, source id) of the presentation.
void fireSlideChanged(IKpPresentation* presentation, const QString& type, const QString& source = QString());

// --- the visible slide list through the services (null services: empty list) ---------------
// Whether the presentation has a slide list (a closed one has none).
bool hasSlideList(IKpDocumentServices* services);
// The number of shown slides.
int visibleCount(IKpDocumentServices* services);
// The shown slide at the index, or null.
kp::ComPtr<IKpSlide> visibleSlide(IKpDocumentServices* services, int index);
// The index the slide list counts as active (-1 for none).
int activeIndex(IKpDocumentServices* services);
// The active slide, or null.
kp::ComPtr<IKpSlide> activeSlideOf(IKpDocumentServices* services);

// --- items and slides -------------------------------------------------------------------------
// The item's NetID, 0 for null.
uint64_t netIdOf(IKpPrimitiveItem* item);
// The slide's NetID, 0 for null.
uint64_t netIdOf(IKpSlide* slide);
// Whether the item is a group item ("KpGroupItem").
bool isGroup(IKpPrimitiveItem* item);
// The items of the range in order (one reference each); empty for null.
std::vector<kp::ComPtr<IKpPrimitiveItem>> rangeItems(IKpPrimitiveItemRange* range);
// The members of the group's range in order; empty for an item without one.
std::vector<kp::ComPtr<IKpPrimitiveItem>> groupMembers(IKpPrimitiveItem* group);
// The player's list of NetIDs as the playback operations receive it: the
// LONG that pVal points at is the number of ids; when it is above 0 the ids
// follow as 64-bit values from the next 8-byte boundary. A pointer to a LONG
// holding 0 is the empty list (players without item NetIDs pass that).
class KpPlayerNetIDs {
public:
    explicit KpPlayerNetIDs(const KpNetIDList& ids = {}) : m_block(size_t(ids.size()) + 1, 0) {
        const LONG count = LONG(ids.size());
        std::memcpy(m_block.data(), &count, sizeof count);
        for (qsizetype i = 0; i < ids.size(); ++i) m_block[size_t(i) + 1] = ids[i];
    }
    // The block to pass as pVal; valid while this object lives.
    LONG* value() { return reinterpret_cast<LONG*>(m_block.data()); }
    // The list a pVal block holds (empty for a count of 0 or below).
    static KpNetIDList read(const LONG* value) {
        KpNetIDList ids;
        if (!value || *value <= 0) return ids;
        const auto* first = reinterpret_cast<const unsigned char*>(value) + sizeof(uint64_t);
        ids.resize(*value);
        std::memcpy(ids.data(), first, size_t(*value) * sizeof(uint64_t));
        return ids;
    }

private:
    std::vector<uint64_t> m_block;  // the count's slot, then the ids
};
} // namespace kp::commands

// The part of the template every class shares without knowing its own type.
class IKpPureCommandImpl : public IKpCommand {
public:
    using KpImplementedInterface = IKpCommand;

    // --- the common record -------------------------------------------------------
    uint64_t m_netId = 0;
    uint64_t m_targetNetId = 0;
    uint64_t m_startTime = 0;
    uint64_t m_endTime = 0;
    uint64_t m_waitTime = 0;
    QString m_name;
    CommandExecuteType m_executeType = cmdExecuteYes;
    VARIANT_BOOL m_netCommand = VARIANT_FALSE;
    char* m_attachInfo = nullptr;  // owned, std::malloc'ed
    LONG m_attachInfoTotalSize = 0;
    KpNetIDList m_ids;
    KpNetIDList m_wholeNetIds;
    int32_t m_commandBatchNumber = 0;
    IKpPresentation* m_presentation = nullptr;  // not reference-counted
    IKpDocumentServices* m_services = nullptr;  // the presentation's, not reference-counted
    // The class's own name, shared by all its commands, and its UTF-8 text:
    // while m_name still shares that text, the name is written from the
    // UTF-8 form without a conversion.
    const QString* m_ownName = nullptr;
    const char* m_ownNameUtf8 = nullptr;

    // Takes the parameters the document hands a command it makes by name;
    // each class lists what it reads. E_INVALIDARG refuses them (the command
    // is then not submitted). A class that takes none accepts only an empty record.
    virtual HRESULT SetArguments(KpCommandArguments& arguments) { return arguments.isEmpty() ? S_OK : E_INVALIDARG; }

    // The class's own operations, reached only through the dispatch.
    virtual void DoExecute() = 0;
    virtual void DoNetExecute() = 0;
    virtual void DoUndo() = 0;
    virtual void DoRedo() = 0;

    // --- plain properties ------------------------------------------------------------
    HRESULT get_Name(QString* v) override { return give(v, m_name); }
    HRESULT put_Name(const QString& v) override { m_name = v; return S_OK; }
    HRESULT get_ExecuteType(CommandExecuteType* v) override { return give(v, m_executeType); }
    HRESULT put_ExecuteType(CommandExecuteType v) override { m_executeType = v; return S_OK; }
    HRESULT get_NetID(uint64_t* v) override { return give(v, m_netId); }
    HRESULT put_NetID(uint64_t v) override { m_netId = v; return S_OK; }
    HRESULT get_StartTime(uint64_t* v) override { return give(v, m_startTime); }
    HRESULT put_StartTime(uint64_t v) override { m_startTime = v; return S_OK; }
    HRESULT get_EndTime(uint64_t* v) override { return give(v, m_endTime); }
    HRESULT put_EndTime(uint64_t v) override { m_endTime = v; return S_OK; }
    HRESULT get_WaitTime(uint64_t* v) override { return give(v, m_waitTime); }
    HRESULT put_WaitTime(uint64_t v) override { m_waitTime = v; return S_OK; }
    HRESULT get_NetCommand(VARIANT_BOOL* v) override { return give(v, m_netCommand); }
    HRESULT put_NetCommand(VARIANT_BOOL v) override { m_netCommand = v; return S_OK; }
    HRESULT get_TargetNetID(uint64_t* v) override { return give(v, m_targetNetId); }
    HRESULT put_TargetNetID(uint64_t v) override { m_targetNetId = v; return S_OK; }
    HRESULT get_AttachInfo(char** v) override { return give(v, m_attachInfo); }
    HRESULT put_AttachInfo(char* v) override {
        // Putting null drops the pointer without freeing; a new block replaces
        // (and frees) the one held, so no block is ever lost.
        if (v && m_attachInfo && v != m_attachInfo) std::free(m_attachInfo);
        m_attachInfo = v;
        return S_OK;
    }
    HRESULT get_AttachInfoTotalSize(LONG* v) override { return give(v, m_attachInfoTotalSize); }
    HRESULT put_AttachInfoTotalSize(LONG v) override { m_attachInfoTotalSize = v; return S_OK; }
    HRESULT get_NetIDs(KpNetIDList** v) override { return give(v, &m_ids); }
    HRESULT get_CommandBatchNumber(int32_t* v) override { return give(v, m_commandBatchNumber); }
    HRESULT put_CommandBatchNumber(int32_t v) override { m_commandBatchNumber = v; return S_OK; }

    // --- dispatch ----------------------------------------------------------------------
    HRESULT Execute(CommandExecuteType type) override {
        if (type == cmdExecuteAsOwn) type = m_executeType;
        switch (type) {
        case cmdExecuteYes:
            if (m_netCommand) DoNetExecute();
            else DoExecute();
            break;
        case cmdExecuteUndo: DoUndo(); break;
        case cmdExecuteRedo: DoRedo(); break;
        default: break;  // not performed, once, as-own stored as the own type, unknown numbers
        }
        return S_OK;
    }
    HRESULT Undo() override {
        switch (m_executeType) {
        case cmdExecuteYes:
        case cmdExecuteRedo: DoUndo(); break;
        case cmdExecuteUndo: DoRedo(); break;  // undoing the record of an undo makes the edit again
        default: break;
        }
        return S_OK;
    }
    HRESULT Redo() override {
        switch (m_executeType) {
        case cmdExecuteYes:
        case cmdExecuteRedo: DoRedo(); break;
        case cmdExecuteUndo: DoUndo(); break;
        default: break;
        }
        return S_OK;
    }

    // --- text and XML --------------------------------------------------------------------
    HRESULT ToString(SaveFileOption option, QString* xml) override {
        if (!xml) return E_POINTER;
        xml->clear();
        kp::xml::Document document;
        kp::xml::Element element = document.createElement(m_name);
        if (element.isNull()) return S_OK;
        ToXmlElement(document, element, option);
        *xml = element.xml();
        return S_OK;
    }
    HRESULT FromString(const QString& xml, LoadFileOption option) override {
        kp::xml::Result result;
        kp::xml::Document document = kp::xml::Document::fromXml(xml, &result);
        if (!result) {
            qCWarning(lcKpCommands) << "command text does not parse:" << result.message;
            return S_OK;  // the command is left unchanged
        }
        return FromXmlElement(document, document.documentElement(), option);
    }
    HRESULT ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element, SaveFileOption) override {
        return WriteCommonAttributes(element);
    }
    HRESULT FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element, LoadFileOption) override {
        return ReadCommonAttributes(element);
    }

    HRESULT WriteCommonAttributes(const kp::xml::Element& element) {
        if (element.isNull()) return E_INVALIDARG;
        using namespace KpHelperXml;
        // A value at its default is removed; an element without attributes
        // has none to remove, so such values are passed over there.
        const bool fresh = element.attributeCount() == 0;
        SetAttrInt64(element, "NetID", m_netId);
        if (m_targetNetId || !fresh) SetAttrInt64(element, "TargetNetID", m_targetNetId);
        SetAttrInt64(element, "StartTime", m_startTime);
        SetAttrInt64(element, "EndTime", m_endTime);
        if (m_ownName && m_name.constData() == m_ownName->constData() && m_name.size() == m_ownName->size())
            element.setAttribute("Name", m_ownNameUtf8);
        else
            SetAttrStringNotEmpty(element, "Name", m_name);
        if (m_executeType != cmdExecuteYes || !fresh)
            SetAttrInt(element, "ExecuteType", int32_t(m_executeType), int32_t(cmdExecuteYes));
        if (m_attachInfoTotalSize || !fresh) SetAttrInt(element, "InfoTotalSize", m_attachInfoTotalSize, 0);
        if (!m_ids.isEmpty() || !fresh) SetAttrInt64List(element, "IDs", m_ids);
        if (!m_wholeNetIds.isEmpty() || !fresh) SetAttrInt64List(element, "WholeNetIDs", m_wholeNetIds);
        if (m_commandBatchNumber || !fresh) SetAttrInt(element, "CommandBatchNumber", m_commandBatchNumber, 0);
        return S_OK;
    }
    // Reads the common attributes; "Name" is not read (the class gives it).
    // An "ExecuteType" outside the known types refuses the whole record
    // (E_INVALIDARG) and leaves the command as it was.
    HRESULT ReadCommonAttributes(const kp::xml::Element& element) {
        if (element.isNull()) return E_INVALIDARG;
        using namespace KpHelperXml;
        // All of them in one pass over the element's attributes, unless the
        // command file has just read them for this element.
        using namespace kp::commands;
        const char* attr[kCommonAttributeCount];
        const CommonAttributeTexts* ahead = readAheadTexts;
        if (ahead && *ahead->element == element) std::memcpy(attr, ahead->values, sizeof attr);
        else element.attributesUtf8(kCommonAttributes, attr);
        int32_t type = cmdExecuteYes;
        if (attr[attrExecuteType] && !readExecuteType(attr[attrExecuteType], type)) {
            qCWarning(lcKpCommands) << "command" << m_name << "refused: unknown execute type"
                                    << QString::fromUtf8(attr[attrExecuteType]);
            return E_INVALIDARG;
        }
        FromText::Int64(attr[attrNetId], m_netId);
        FromText::Int64(attr[attrTargetNetId], m_targetNetId);
        FromText::Int64(attr[attrStartTime], m_startTime);
        FromText::Int64(attr[attrEndTime], m_endTime);
        m_executeType = CommandExecuteType(type);
        FromText::Int(attr[attrInfoTotalSize], m_attachInfoTotalSize, 0);
        FromText::Int64List(attr[attrIds], m_ids);  // the list gets one block of the size it needs
        FromText::Int64List(attr[attrWholeNetIds], m_wholeNetIds);
        FromText::Int(attr[attrCommandBatchNumber], m_commandBatchNumber, 0);
        return S_OK;
    }

    // --- playback (template bodies; the arguments are not used) -------------------------------
    HRESULT LocalPlayBack(LONG*, IKpCommandsPlayer*) override {
        switch (m_executeType) {
        case cmdExecuteYes:
        case cmdExecuteRedo: DoRedo(); break;
        case cmdExecuteUndo: DoUndo(); break;
        default: break;
        }
        return S_OK;
    }
    HRESULT PlayBackUndo(LONG*) override { return Undo(); }
    HRESULT PlayBackRedo(LONG*) override { return Redo(); }

    HRESULT GetPublishCommand(IKpCommand** copy) override {
        if (!copy) return E_POINTER;
        *copy = nullptr;
        GetCopyCommand(copy);
        return *copy ? S_OK : E_FAIL;
    }

    // --- the query variants ----------------------------------------------------------------
    bool slideQuery(KpSlideQuery variant, uint64_t slideNetId) const {
        return variant == KpSlideQuery::FirstID && !m_ids.isEmpty() && m_ids[0] == slideNetId;
    }
    bool itemQuery(KpItemQuery variant, uint64_t itemNetId) const {
        switch (variant) {
        case KpItemQuery::LaterIDs: return m_ids.indexOf(itemNetId, 1) > 0;
        case KpItemQuery::LaterWholeNetIDs: return m_wholeNetIds.indexOf(itemNetId, 1) > 0;
        case KpItemQuery::SecondID: return m_ids.size() > 1 && m_ids[1] == itemNetId;
        case KpItemQuery::Never: return false;
        }
        return false;
    }
    bool saveQuery(KpSaveQuery variant, uint64_t slideNetId) const {
        switch (variant) {
        case KpSaveQuery::Slide: return slideQuery(KpSlideQuery::FirstID, slideNetId);
        case KpSaveQuery::Never: return false;
        case KpSaveQuery::SlideAndShownItem: {
            if (m_ids.isEmpty() || m_ids[0] != slideNetId) return false;
            const KpNetIDList ids = m_ids;  // the lookups may run commands' code; work on a copy
            kp::ComPtr<IKpSlide> slide = kp::commands::findSlide(m_services, slideListVisible, ids[0]);
            if (!slide) return false;
            for (qsizetype i = 1; i < ids.size(); ++i)
                if (kp::commands::findItem(m_services, slide.get(), itemListShown, ids[i])) return true;
            return false;
        }
        }
        return false;
    }

    // The common part of every copy: NetID, TargetNetID, times, Name,
    // ExecuteType, NetCommand and both NetID lists. WaitTime, AttachInfo,
    // its size and the batch number keep their initial values.
    void CopyCommonTo(IKpPureCommandImpl& copy) const {
        copy.m_netId = m_netId;
        copy.m_targetNetId = m_targetNetId;
        copy.m_startTime = m_startTime;
        copy.m_endTime = m_endTime;
        copy.m_name = m_name;
        copy.m_executeType = m_executeType;
        copy.m_netCommand = m_netCommand;
        copy.m_ids = m_ids;
        copy.m_wholeNetIds = m_wholeNetIds;
        copy.m_services = m_services;
    }

protected:
    IKpPureCommandImpl() = default;
    virtual ~IKpPureCommandImpl() {
        if (m_attachInfo) std::free(m_attachInfo);
    }

    template <class V, class S>
    static HRESULT give(V* out, const S& value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
};

template <class T, class... Extra>
class IKpCommandImpl : public kp::ComObject<T, IKpPureCommandImpl, Extra...> {
public:
    // Creates the command with one reference for the caller, bound to the
    // presentation.
    static HRESULT Create(IKpPresentation* presentation, T** out) {
        return Create(presentation, kp::commands::servicesOf(presentation), out);
    }
    // The same with the presentation's services already known.
    static HRESULT Create(IKpPresentation* presentation, IKpDocumentServices* services, T** out) {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        T* command = nullptr;
        const HRESULT hr = T::createObject(&command);
        if (FAILED(hr) || !command) return E_OUTOFMEMORY;
        command->m_presentation = presentation;
        command->m_services = services;
        *out = command;
        return S_OK;
    }

    HRESULT IsNeedSlideCommands(uint64_t slideNetId, LONG* need) override {
        if (!need) return E_POINTER;
        *need = this->slideQuery(T::kSlideQuery, slideNetId) ? 1 : 0;
        return S_OK;
    }
    HRESULT IsNeedItemCommands(uint64_t itemNetId, LONG* need) override {
        if (!need) return E_POINTER;
        *need = this->itemQuery(T::kItemQuery, itemNetId) ? 1 : 0;
        return S_OK;
    }
    HRESULT IsNeedToSaveCommands(uint64_t slideNetId, LONG* need) override {
        if (!need) return E_POINTER;
        *need = this->saveQuery(T::kSaveQuery, slideNetId) ? 1 : 0;
        return S_OK;
    }

    // A new object of the same class bound to the same presentation, with the
    // common part copied; classes add their own parameters.
    HRESULT GetCopyCommand(IKpCommand** copy) override {
        if (!copy) return E_POINTER;
        *copy = nullptr;
        T* object = nullptr;
        if (FAILED(Create(this->m_presentation, &object))) return E_OUTOFMEMORY;
        this->CopyCommonTo(*object);
        static_cast<T*>(this)->CopyOwnTo(*object);
        *copy = object;  // the creation reference becomes the caller's
        return S_OK;
    }
    // The class's own parameters for GetCopyCommand; none by default.
    void CopyOwnTo(T&) const {}

protected:
    IKpCommandImpl() {
        // The class's name literal itself, shared by every command without a
        // reference count (a renamed or changed name gets its own copy).
        static const QString name = QString::fromRawData(reinterpret_cast<const QChar*>(T::kName),
                                                         qsizetype(std::char_traits<char16_t>::length(T::kName)));
        static const QByteArray nameUtf8 = name.toUtf8();
        this->m_name = name;
        this->m_ownName = &name;
        this->m_ownNameUtf8 = nameUtf8.constData();
    }
};
