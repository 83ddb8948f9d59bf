/*
 * Keeps three parallel collections in step: the document vector, the tab row and the stack of
 * canvases. Vector and tab row share one index, so append and take change both at the same
 * position, while the stack is addressed by widget because a document may have no view. Tab
 * selection is changed with signals blocked, so listeners hear only changes made elsewhere. The
 * widgets are held in QPointers and tested before use, since their Qt parent may destroy them
 * first.
 */
#include "frame/window/KpFrameDocuments.h"
#include "frame/KpRecentFiles.h"

#include <QVBoxLayout>

#include <utility>

namespace kp::frame {

FrameDocuments::FrameDocuments(QWidget* parent, bool multiFile) : m_multiFile(multiFile) {
    m_widget = new QWidget(parent);
    m_widget->setObjectName(QStringLiteral("Workspace"));
    auto* layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs = new QTabBar(m_widget);
    m_tabs->setObjectName(QStringLiteral("DocumentTabs"));
    m_tabs->setTabsClosable(true);
    m_tabs->setMovable(false);
    m_tabs->setExpanding(false);
    m_tabs->setVisible(multiFile);
    m_stack = new QStackedWidget(m_widget);
    layout->addWidget(m_tabs);
    layout->addWidget(m_stack, 1);
}

// Each presentation is closed while its reference is still held; clearing the vector then releases
// the references.
FrameDocuments::~FrameDocuments() {
    for (Document& d : m_documents)
        if (d.presentation) d.presentation->FileClose();
    m_documents.clear();
}

QWidget* FrameDocuments::canvas(int index) const {
    KpCanvasView* v = view(index);
    return v ? v->widget() : nullptr;
}

QStringList FrameDocuments::titles() const {
    QStringList list;
    for (const Document& d : m_documents) list << d.title;
    return list;
}

bool FrameDocuments::show(int index) {
    if (!contains(index)) return false;
    m_current = index;
    if (m_stack)
        if (QWidget* w = canvas(index)) m_stack->setCurrentWidget(w);
    if (m_tabs && m_tabs->currentIndex() != index) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
    return true;
}

// Any title the caller filled in is overwritten. The view is read before the move, and the tab
// text comes from the stored document because the argument has been moved from.
int FrameDocuments::append(Document&& document) {
    document.title = nextNewTitle();
    if (m_stack && document.view) m_stack->addWidget(document.view->widget());
    m_documents.push_back(std::move(document));
    if (m_tabs) {
        const QSignalBlocker block(m_tabs);
        m_tabs->addTab(m_documents.back().title);
    }
    return count() - 1;
}

FrameDocuments::Document FrameDocuments::take(int index) {
    if (!contains(index)) return {};
    Document d = std::move(m_documents[size_t(index)]);
    m_documents.erase(m_documents.begin() + index);
    if (m_tabs) {
        const QSignalBlocker block(m_tabs);
        m_tabs->removeTab(index);
    }
    // removeWidget does not delete the canvas, and it stays a child of the stack until the caller
    // deletes or reparents it.
    if (m_stack && d.view) m_stack->removeWidget(d.view->widget());
    // Later documents slide down one place: with 2 current, taking 0 leaves 1 current, and taking
    // 2 leaves -1 until show is called.
    if (m_current == index) m_current = -1;
    else if (m_current > index) --m_current;
    return d;
}

KpCanvasView* FrameDocuments::replaceView(int index, KpCanvasView* view) {
    Document* d = at(index);
    if (!d) return nullptr;
    KpCanvasView* old = std::exchange(d->view, view);
    if (m_stack && old) m_stack->removeWidget(old->widget());
    if (m_stack && view) {
        m_stack->addWidget(view->widget());
        m_stack->setCurrentWidget(view->widget());
    }
    return old;
}

void FrameDocuments::setTitle(int index, const QString& title, bool namedByFile) {
    Document* d = at(index);
    if (!d) return;
    d->title = title;
    d->namedByFile = namedByFile;
    if (m_tabs && index < m_tabs->count()) m_tabs->setTabText(index, title);
}

// The counter rises before use, so the first title is New1, and each direct call uses up a number
// that append would otherwise give.
QString FrameDocuments::nextNewTitle() { return QStringLiteral("New%1").arg(++m_newCounter); }

int FrameDocuments::indexOf(const IKpPresentation* presentation) const {
    for (int i = 0; i < count(); ++i)
        if (m_documents[size_t(i)].presentation.get() == presentation) return i;
    return -1;
}

void FrameDocuments::loadRecentFiles(const QString& file) { m_recentFiles = readRecentFiles(file); }

bool FrameDocuments::saveRecentFiles(const QString& file) const { return writeRecentFiles(file, m_recentFiles); }

void FrameDocuments::useRecentFile(const QString& file, const QString& path) {
    loadRecentFiles(file);
    m_recentFiles = withRecentFile(m_recentFiles, path);
    saveRecentFiles(file);
}

} // namespace kp::frame
