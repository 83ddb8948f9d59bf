// The dictionary tool: a small window in which a word is typed and looked
// up in the shipped dictionary (dict/oxford-gb.idx and .dict in the
// program folder), its entry shown and, on request, put on the
// current slide as a text box. Closing it hides it and clears the word.
#pragma once

#include "interfaces/IKpToolsImpl.h"
#include "plugins/desktop/KpTrambleManager.h"
#include "plugins/desktop/KpTrambleTools.h"
#include "plugins/desktop/dictionary/KpStarDictionary.h"

#include <QDialog>
#include <QRectF>

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kp::tramble {

// Where an entry goes on a slide of that edit-mode area (x, y, width,
// height): x + 0.35 width, y + 10, 0.3 width wide, the full height.
QRectF DictionaryInsertBox(const QRectF& area);
// The message of a word not found: "word" in quotes, a line break, string 102 and a full stop.
QString DictionaryNotFoundText(const QString& word);

class CKpDictionaryDialog : public QDialog {
    Q_OBJECT
public:
    explicit CKpDictionaryDialog(CStarDictionary& dictionary, QWidget* parent = nullptr);

    QLineEdit* word() const { return m_word; }
    QPlainTextEdit* entry() const { return m_entry; }
    QPushButton* searchButton() const { return m_search; }
    QPushButton* insertButton() const { return m_insert; }
    bool found() const { return m_found; }

    // What a word not found shows; tests put a recorder in its place.
    static void (*notFound)(QWidget* parent, const QString& text);

public slots:
    void search();
    void insert();
    void reject() override;

private:
    CStarDictionary& m_dictionary;
    QLineEdit* m_word = nullptr;
    QPlainTextEdit* m_entry = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_insert = nullptr;
    bool m_found = false;
};

class CKpToolsDictionary
    : public kp::ComObject<CKpToolsDictionary, kp::IKpToolsImpl<CKpToolsDictionary, IStarDictionary>,
                           kp::Via<IDispatch, IStarDictionary>, kp::Via<IKpTools, IStarDictionary>> {
public:
    static const kp::DispatchTable<CKpToolsDictionary>& dispatchTable();

    HRESULT CreateTool(LONG parentWindow, LONG nShow, LONG** toolWindow) override;
    // Shown again, it comes to the front with the keyboard in its word field.
    HRESULT ShowTool(LONG nShow) override;
    void applyToolLanguage(uint16_t language) { setTrambleLanguage(language); }

    // The dictionary's base path: dict/oxford-gb in the program folder
    // (another when one is set; an empty one puts the default back).
    static QString dictionaryBase();
    static void setDictionaryBase(const QString& base);

    CKpDictionaryDialog* dialog() const { return static_cast<CKpDictionaryDialog*>(m_window.data()); }
    CStarDictionary& dictionary() { return m_dictionary; }

private:
    CStarDictionary m_dictionary;
};

} // namespace kp::tramble
