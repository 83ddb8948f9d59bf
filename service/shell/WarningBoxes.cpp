#include "service/shell/WarningBoxes.h"

#include <QGuiApplication>
#include <QMessageBox>

bool WarningBoxes::PlatformShowsWindows() {
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != u"offscreen" && platform != u"minimal";
}

WarningBoxes::~WarningBoxes() {
    for (const QPointer<QMessageBox>& box : m_boxes)
        delete box.data();
}

void WarningBoxes::Warn(const QString& title, const QString& text) {
    if (!m_released) {
        for (const auto& w : m_held)
            if (w.second == text)
                return;
        m_held.append({title, text});
        return;
    }
    show(title, text);
}

int WarningBoxes::Release() {
    m_released = true;
    const auto held = std::exchange(m_held, {});
    for (const auto& w : held)
        show(w.first, w.second);
    return open();
}

int WarningBoxes::open() const {
    int n = 0;
    for (const QPointer<QMessageBox>& box : m_boxes)
        n += box && box->isVisible();
    return n;
}

QList<QMessageBox*> WarningBoxes::boxes() const {
    QList<QMessageBox*> out;
    for (const QPointer<QMessageBox>& box : m_boxes)
        if (box)
            out << box.data();
    return out;
}

void WarningBoxes::show(const QString& title, const QString& text) {
    if (!m_show)
        return;
    m_boxes.removeIf([](const QPointer<QMessageBox>& box) { return box.isNull(); });
    for (const QPointer<QMessageBox>& box : m_boxes)
        if (box->isVisible() && box->text() == text)
            return;
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setModal(false);
    box->show();
    m_boxes.append(box);
}
