// The selection sub-window of the pre-school mode: an event filter on the
// canvas widget that lets the workspace movie see selection and erasing
// gestures as areas. With the selection tool (module 6) or the item eraser
// (module 7), a press on an empty spot starts an area, every move adds its
// point, and the release hands the area to the movie ("onAreaOperation"
// with "moduleSelect|x;y|...|x;y" or "moduleDele|..."); for the eraser the
// movie's answer, the NetIDs of the items inside, goes on as "OnDeleteItems".
// A press on an item, or with any other tool, sends "onAreaOperation" with an
// empty argument. The canvas still gets every event.
#pragma once

#include "interfaces/IKpApplication.h"
#include "platform/com/KpUnknown.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

class CKpAreaSelect : public QObject {
public:
    // Sends "onAreaOperation" with the argument to the movie; its answer.
    using AreaCall = std::function<QString(const QString& argument)>;
    // Hands a named event to the mode manager.
    using Notify = std::function<void(const QString& name, const QString& param, int32_t code)>;

    CKpAreaSelect(IKpApplication* application, AreaCall call, Notify notify);
    ~CKpAreaSelect() override;

    // Watches the canvas widget (one at a time; null stops watching).
    void Hook(QWidget* canvas);
    QWidget* hooked() const { return m_canvas.data(); }
    bool collecting() const { return m_collecting; }
    const QString& areaText() const { return m_area; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    kp::ComPtr<IKpApplication> m_application;
    AreaCall m_call;
    Notify m_notify;
    QPointer<QWidget> m_canvas;
    bool m_collecting = false;
    QString m_area;
};
