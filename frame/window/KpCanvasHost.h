// How the frame hosts the canvas of one document. The frame asks the
// installed maker for a view over a presentation; until the canvas window
// control is built in, the slide view below stands in for it: it paints the
// active slide as a white page with its number.
#pragma once

#include "interfaces/IKpPresentation.h"

#include <QWidget>

#include <functional>

namespace kp::frame {

class KpCanvasView {
public:
    virtual ~KpCanvasView() = default;
    // The widget the workspace shows (owned by the workspace once handed over).
    virtual QWidget* widget() = 0;
    virtual IKpPresentation* presentation() const = 0;
    // Asks the view to paint again (after slide changes).
    virtual void refresh() = 0;
    // The strip of slide thumbnails of the same document for the slide pane
    // (owned by the view; null: the frame shows its own page list).
    virtual QWidget* thumbnails() { return nullptr; }
    // Takes the view and its widget down when the workspace drops it.
    virtual void dispose() { delete widget(); }
};

using CanvasViewMaker = std::function<KpCanvasView*(IKpPresentation* presentation, QWidget* parent)>;

// The canvas window control of the canvas server ("Slatewell.ATLCanvasWindow")
// as a view: it brings its own presentation and the widget the user draws
// on. Null (with a log line) when the control cannot be made, so the caller
// falls back to a presentation of its own and the view below.
KpCanvasView* makeCanvasControlView(QWidget* parent);
// Installs the maker of canvas views (null puts the slide view back).
void setCanvasViewMaker(CanvasViewMaker maker);
bool hasCanvasViewMaker();
KpCanvasView* makeCanvasView(IKpPresentation* presentation, QWidget* parent);

// The slide view: a page centred in the workspace at the slide's aspect 4:3.
class KpSlideView : public QWidget, public KpCanvasView {
public:
    KpSlideView(IKpPresentation* presentation, QWidget* parent);
    ~KpSlideView() override;
    QWidget* widget() override { return this; }
    IKpPresentation* presentation() const override { return m_presentation; }
    void refresh() override { update(); }
    // The page rectangle inside the view.
    QRect pageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IKpPresentation* m_presentation = nullptr; // one reference held
};

} // namespace kp::frame
