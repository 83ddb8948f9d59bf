// The one place where a lesson action hands something to the desktop: a file
// to open with its usual program, or a web link to the browser. Both run on
// the user-interface thread. Programs are never started: a file opens only
// when it is a regular file that is no program or launcher, and a link only
// as http or https. A file that came with a lesson opens only after the user
// agreed to its shown path. Tests replace the desktop and the question.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace kp::lesson {

// Hands a URL to the desktop; true when the desktop took it.
using UrlOpener = std::function<bool(const QUrl& url)>;
// Asks whether the file a lesson names may be opened; true when the user agrees.
using OpenConsent = std::function<bool(const QString& path)>;

// Null restores the defaults (QDesktopServices::openUrl, a question box).
void SetUrlOpener(UrlOpener opener);
void SetOpenConsent(OpenConsent consent);

// Why the file must not be opened; empty when it may be.
QString FileRefusal(const QString& path);
// The link as it is opened: its case kept, "http://" put in front when it
// names no scheme; none when it is no http or https link.
std::optional<QUrl> LinkToOpen(const QString& link);

// Opens the file (fromLesson: ask first); false when refused or not taken.
bool OpenFile(const QString& path, bool fromLesson);
// Opens the link; false when refused or not taken.
bool OpenLink(const QString& link);

} // namespace kp::lesson
