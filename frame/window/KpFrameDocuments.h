// The frame's document workspace: the open documents (each a presentation,
// the view its canvas is drawn in and the title its tab shows), which one is
// current, the row of document tabs over the stack of canvases (shown only
// when MultiFile is set). The frame decides what
// opening, switching and closing mean (events, pens, the application's
// presentation); the workspace keeps the documents and their widgets in
// step, so a document is never in the list without its tab and its canvas.
// It also holds the list of recently used documents that the File menu
// offers, as last read from or written to its file.
#pragma once

#include "frame/window/KpCanvasHost.h"
#include "platform/com/KpUnknown.h"

#include <QPointer>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>

#include <vector>

namespace kp::frame {

class FrameDocuments {
public:
    struct Document {
        kp::ComPtr<IKpPresentation> presentation;
        KpCanvasView* view = nullptr;
        QString title;
        bool namedByFile = false; // the title is its file's name, not "NewN"
    };

    // Makes the workspace's widget ("Workspace": the tab row "DocumentTabs"
    // over the canvases) as a child of `parent`; the caller puts it in place.
    FrameDocuments(QWidget* parent, bool multiFile);
    // Closes every presentation still open (their views go with the window).
    ~FrameDocuments();
    FrameDocuments(const FrameDocuments&) = delete;
    FrameDocuments& operator=(const FrameDocuments&) = delete;

    QWidget* widget() const { return m_widget; }
    QTabBar* tabs() const { return m_tabs; }
    QStackedWidget* stack() const { return m_stack; }
    bool multiFile() const { return m_multiFile; }

    int count() const { return int(m_documents.size()); }
    bool empty() const { return m_documents.empty(); }
    bool contains(int index) const { return index >= 0 && index < count(); }
    // A document (null outside the list).
    Document* at(int index) { return contains(index) ? &m_documents[size_t(index)] : nullptr; }
    const Document* at(int index) const { return contains(index) ? &m_documents[size_t(index)] : nullptr; }
    IKpPresentation* presentation(int index) const { return contains(index) ? at(index)->presentation.get() : nullptr; }
    KpCanvasView* view(int index) const { return contains(index) ? at(index)->view : nullptr; }
    // The widget a document is drawn on (null without a view).
    QWidget* canvas(int index) const;
    const std::vector<Document>& documents() const { return m_documents; }
    QStringList titles() const;

    // The current document's index (-1: none).
    int current() const { return m_current; }
    // Makes a document the current one: its canvas shows and its tab is
    // selected (without the tab row's own signal). False outside the list.
    bool show(int index);
    // No document is current (while one is taken out).
    void clearCurrent() { m_current = -1; }

    // Puts a document at the end under the next "NewN" title, its canvas in
    // the stack and its tab in the row; its index. It does not become current.
    int append(Document&& document);
    // Takes a document out with its tab and its canvas (the caller disposes of both).
    Document take(int index);
    // Puts another view (or none) in a document's place in the stack and
    // shows it; answers the view it had, out of the stack (the caller's).
    KpCanvasView* replaceView(int index, KpCanvasView* view);
    // A document's title, shown on its tab.
    void setTitle(int index, const QString& title, bool namedByFile);
    // The next "NewN" title: numbers only grow, titles are never reused in a run.
    QString nextNewTitle();
    // The presentation's document, -1 for none.
    int indexOf(const IKpPresentation* presentation) const;

    // The recently used documents (five texts, the used ones first).
    const QStringList& recentFiles() const { return m_recentFiles; }
    // Reads the list from its file (see KpRecentFiles.h).
    void loadRecentFiles(const QString& file);
    // Stores the list over its file; false when it cannot be written.
    bool saveRecentFiles(const QString& file) const;
    // One use of a path: the file is read first (another part of the program
    // may have added to it), the path goes to the front, the list is stored.
    void useRecentFile(const QString& file, const QString& path);

private:
    bool m_multiFile = false;
    QPointer<QWidget> m_widget;
    QPointer<QTabBar> m_tabs;
    QPointer<QStackedWidget> m_stack;
    std::vector<Document> m_documents;
    int m_current = -1;
    int m_newCounter = 0;
    QStringList m_recentFiles;
};

} // namespace kp::frame
