// Pointer, touch and key injection into the desktop.
//
// The board service turns pen strokes into input of the desktop through one
// backend: the real one writes to virtual input devices of the kernel
// (uinput: an absolute pointer with buttons, wheel and keys, and a direct
// multi-touch screen with up to 30 contacts, multi-touch protocol B); the
// recording one keeps every event for tests to read back.
//
// Coordinates are desktop pixels. Contact ids are 1 to 29. Keys are given
// by their Windows virtual-key codes (VK_CONTROL 0x11, VK_NEXT 0x22, ...).
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <memory>
#include <mutex>

namespace kp::input {

// Which road an event took: the system pointer, the virtual mouse of the
// injection driver, its touch contacts, or the keyboard.
enum class Source { System, Virtual, Touch, Keyboard };
enum class Button { Left, Right };

struct InputEvent {
    enum class Type { Move, Down, Up, Wheel, Contact, Liftoff, KeyDown, KeyUp };
    Type type = Type::Move;
    Source source = Source::System;
    Button button = Button::Left;
    int x = 0, y = 0;
    int id = 0;                               // contact id
    int pressure = 0, width = 0, height = 0;  // contact parameters
    int delta = 0;                            // wheel steps
    int key = 0;                              // virtual-key code
    bool extended = false;                    // extended key
};

constexpr int kMaxContactId = 29;

class InputBackend {
public:
    virtual ~InputBackend() = default;
    // True when events reach the desktop (or the recorder).
    virtual bool available() const = 0;
    // Why the backend cannot inject (empty when it can).
    virtual QString unavailableReason() const { return {}; }
    // Number of touch devices the backend drives (0: no touch road).
    virtual int touchDeviceCount() const = 0;

    virtual void moveTo(Source source, int x, int y) = 0;
    virtual void button(Source source, Button button, bool down) = 0;
    virtual void wheel(Source source, int delta) = 0;
    // Sets or moves one contact; false for an id outside 1..29.
    virtual bool contact(int id, int x, int y, int pressure, int width, int height) = 0;
    // Lifts one contact; false for an id outside 1..29 or without contact.
    virtual bool liftoff(int id) = 0;
    virtual void key(int virtualKey, bool down, bool extended) = 0;
};

// Keeps every event in order; safe to use from several threads.
class RecordingBackend final : public InputBackend {
public:
    bool available() const override { return true; }
    int touchDeviceCount() const override { return m_touchDevices; }
    void setTouchDeviceCount(int n) { m_touchDevices = n; }

    void moveTo(Source source, int x, int y) override;
    void button(Source source, Button button, bool down) override;
    void wheel(Source source, int delta) override;
    bool contact(int id, int x, int y, int pressure, int width, int height) override;
    bool liftoff(int id) override;
    void key(int virtualKey, bool down, bool extended) override;

    QList<InputEvent> events() const;
    QList<InputEvent> take();
    void clear();
    // Contacts currently set (id 1..29).
    bool hasContact(int id) const;

private:
    void add(const InputEvent& e);
    mutable std::mutex m_lock;
    QList<InputEvent> m_events;
    bool m_contacts[kMaxContactId + 1] = {};
    int m_touchDevices = 1;
};

// Virtual input devices of the kernel through libevdev. create() answers null
// (with the reason) when /dev/uinput is missing or cannot be opened.
class UinputBackend;
std::unique_ptr<InputBackend> createUinputBackend(const QRect& desktop, QString* error);

// A backend that injects nothing and says why; used when uinput is missing.
class NullBackend final : public InputBackend {
public:
    explicit NullBackend(QString reason) : m_reason(std::move(reason)) {}
    bool available() const override { return false; }
    QString unavailableReason() const override { return m_reason; }
    int touchDeviceCount() const override { return 0; }
    void moveTo(Source, int, int) override {}
    void button(Source, Button, bool) override {}
    void wheel(Source, int) override {}
    bool contact(int, int, int, int, int, int) override { return false; }
    bool liftoff(int) override { return false; }
    void key(int, bool, bool) override {}

private:
    QString m_reason;
};

// The Linux key code of a Windows virtual-key code (0 when it has none).
int linuxKeyOfVirtualKey(int virtualKey);

} // namespace kp::input
