// The one docking pane of the effects plug-in's frames: it fills its frame
// and is given its content the first time it is shown.
#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace kp::glamorel {

class KpEffectPane : public QWidget {
public:
    KpEffectPane(int32_t id, QWidget* parent) : QWidget(parent), m_id(id) {
        setObjectName(QStringLiteral("Pane%1").arg(id));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    int32_t id() const { return m_id; }
    QWidget* content() const { return m_content; }
    // Called when the pane is shown and has no content yet: answers the content.
    std::function<QWidget*()> makeContent;
    // Gives the pane its content now when it has none (as showing it does).
    void ensureContent() {
        if (m_content || !makeContent) return;
        m_content = makeContent();
        if (m_content) layout()->addWidget(m_content);
    }

protected:
    void showEvent(QShowEvent* event) override {
        ensureContent();
        QWidget::showEvent(event);
    }

private:
    int32_t m_id;
    QWidget* m_content = nullptr;
};

} // namespace kp::glamorel
