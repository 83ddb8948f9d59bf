// Helpers of the maker's user-interface and utility library that the text
// server uses: typing text into the focused window as if it had been typed,
// splitting a text at a separator, and the base of the language manager.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class CImeHelper {
public:
    // Flags the text box passes: right-to-left into an empty box, or the
    // usual insertion at the caret.
    static constexpr int kRightToLeftEmpty = 4;
    static constexpr int kInsertAtCaret = 0x10001;

    // Commits the text to the widget with the keyboard focus through an
    // input-method event, as a typed composition would end; the number of
    // characters committed, 0 when no widget has the focus or the text is
    // empty. The flags do not change the committed text.
    static int InputString(const QString& text, int flags);
};

class CDocHelper {
public:
    // The pieces of the text between separators, in order; empty pieces
    // (two separators in a row, or one at either end) are dropped. An empty
    // separator gives the whole text as one piece.
    static void CStringVectorFromStringWithoutNull(const QString& text, const QString& separator, QStringList& list);
};

// The language manager's base: the languages the user interface can show.
// The text server derives its own manager and uses only construction and
// destruction.
class CLanguageManger {
public:
    CLanguageManger();
    virtual ~CLanguageManger();
    CLanguageManger(const CLanguageManger&) = delete;
    CLanguageManger& operator=(const CLanguageManger&) = delete;

    // The language the interface shows, as a LANGID.
    virtual uint16_t GetUILanguage() const { return m_uiLanguage; }
    virtual void SetUILanguage(uint16_t language) { m_uiLanguage = language; }

private:
    uint16_t m_uiLanguage = 0x409;
};
