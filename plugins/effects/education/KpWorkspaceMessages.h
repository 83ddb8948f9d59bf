// The texts exchanged with the effects workspace in the pre-school mode: the
// command messages sent as the argument of "onInteractive", and the reading
// of the workspace's callback texts ("onPresentationSave",
// "onDeleteInteractive"). Every value put into a message is XML-escaped, so
// an effect id or a path with quotes, "<" or "&" cannot change the message's
// structure; the workspace reads the same values back.
#pragma once

#include "platform/xml/KpXml.h"

#include <QList>
#include <QString>

#include <cstdint>

// One item while a message is built: its NetID (set by the caller), the
// picture the workspace shows in its place, and its box in canvas units.
struct KpEntityInfo {
    explicit KpEntityInfo(uint64_t id = 0) : netId(id) {}
    uint64_t netId = 0;
    QString picturePath;
    float x = 0, y = 0, width = 0, height = 0;
};

namespace KpWorkspaceMessages {

// The function of the workspace that takes every command message.
inline constexpr const char* kFunction = "onInteractive";
// The slide tag holding the workspace's page of the slide from the last save.
inline constexpr const char* kStoredPageTag = "EDU_ITEM_INTERACTIVE";
// Callback texts longer than this are not read (a page of a few hundred
// entities is far below it).
inline constexpr qsizetype kMostCallbackChars = 4 * 1024 * 1024;

// NetIDs are written as signed decimal text.
QString IdText(uint64_t netId);
// The attribute-value form of a text ("&", "<", ">", '"' and "'" escaped).
QString Escaped(const QString& value);
// A number as "%f" writes it (six decimals, full stop).
QString Fixed(float value);

QString AddMessage(const QString& effect, const QString& page, const QList<KpEntityInfo>& entities);
// action: "onDeleteInteractive" or "onDeleteAllInteractive".
QString PageActionMessage(const QString& action, const QString& page);
QString BackgroundMessage(const QString& bgFlash, const QString& page);
QString BeforeSaveMessage(const QString& page);
// pagePart: a complete page element (stored and refreshed) or, when empty,
// the bare page of `page`; InitNoSlideMessage: the page without id.
QString InitSlideMessage(const QString& page, const QString& pagePart);
QString InitNoSlideMessage();

// The invoke text of "onInteractive" with the message as its argument.
QString InvokeText(const QString& message);

// Loads a callback text wrapped in an "invoke" element; false for a text
// that is too long or does not load. root is the wrapper element.
bool LoadCallback(const QString& text, kp::xml::Document& doc, kp::xml::Element& root);
// Loads a stored page; false unless it is one XML element named "page".
bool LoadStoredPage(const QString& text, kp::xml::Document& doc, kp::xml::Element& root);

// The "value" of the element (null text when absent or no element).
QString ValueOf(const kp::xml::Element& element);
// The NetID in the "value" of the element; false when it is absent or not
// a decimal number that fits 64 bits.
bool NetIdOf(const kp::xml::Element& element, uint64_t& netId);
// The float in the "value" of the element; 0 when absent or unreadable.
float FloatOf(const kp::xml::Element& element);

// The nth child element (0-based), or null.
kp::xml::Element ChildAt(const kp::xml::Element& parent, int index);

} // namespace KpWorkspaceMessages
