// The recording backend: every event in order, for tests to read back.
#include "platform/input/KpInput.h"

namespace kp::input {

// Takes m_lock itself, which is not recursive: contact and liftoff already hold it and append
// directly, since a call to add from there would deadlock.
void RecordingBackend::add(const InputEvent& e) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.append(e);
}

void RecordingBackend::moveTo(Source source, int x, int y) {
    InputEvent e;
    e.type = InputEvent::Type::Move;
    e.source = source;
    e.x = x;
    e.y = y;
    add(e);
}

void RecordingBackend::button(Source source, Button b, bool down) {
    InputEvent e;
    e.type = down ? InputEvent::Type::Down : InputEvent::Type::Up;
    e.source = source;
    e.button = b;
    add(e);
}

void RecordingBackend::wheel(Source source, int delta) {
    InputEvent e;
    e.type = InputEvent::Type::Wheel;
    e.source = source;
    e.delta = delta;
    add(e);
}

bool RecordingBackend::contact(int id, int x, int y, int pressure, int width, int height) {
    // The id indexes m_contacts, which has 30 entries with entry 0 unused, so it is checked before
    // anything else.
    if (id < 1 || id > kMaxContactId)
        return false;
    InputEvent e;
    e.type = InputEvent::Type::Contact;
    e.source = Source::Touch;
    e.id = id;
    e.x = x;
    e.y = y;
    e.pressure = pressure;
    e.width = width;
    e.height = height;
    // Flag and event change under one lock, so other threads cannot record an event between the
    // two.
    std::lock_guard<std::mutex> lock(m_lock);
    m_contacts[id] = true;
    m_events.append(e);
    return true;
}

bool RecordingBackend::liftoff(int id) {
    if (id < 1 || id > kMaxContactId)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    // A second liftoff of the same id answers false and records nothing.
    if (!m_contacts[id])
        return false;
    m_contacts[id] = false;
    InputEvent e;
    e.type = InputEvent::Type::Liftoff;
    e.source = Source::Touch;
    e.id = id;
    m_events.append(e);
    return true;
}

void RecordingBackend::key(int virtualKey, bool down, bool extended) {
    InputEvent e;
    e.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    e.source = Source::Keyboard;
    e.key = virtualKey;
    e.extended = extended;
    add(e);
}

QList<InputEvent> RecordingBackend::events() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events;
}

QList<InputEvent> RecordingBackend::take() {
    std::lock_guard<std::mutex> lock(m_lock);
    QList<InputEvent> out;
    // Handing out and emptying are one locked step, so no event is lost or returned twice. The
    // contact flags stay as they are.
    out.swap(m_events);
    return out;
}

void RecordingBackend::clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Only the events go: a contact set before clear() can still be lifted afterwards.
    m_events.clear();
}

bool RecordingBackend::hasContact(int id) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return id >= 1 && id <= kMaxContactId && m_contacts[id];
}

} // namespace kp::input
