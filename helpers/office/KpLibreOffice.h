// Office files converted by LibreOffice started headless: the slide export
// turns its OOXML packages into the old binary formats, the viewer tool turns
// Office documents into PDF to show their pages.
//
// LibreOffice runs with an argument list (no shell), a private profile folder
// (a LibreOffice the user runs is neither used nor disturbed), the input as
// an absolute path (a name starting with "-" is never an option), and a time
// limit; past it the program and every process it started are killed.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace kp::office {

// The LibreOffice program ("soffice" or "libreoffice" on PATH); empty when absent.
QString LibreOfficeProgram();

// One conversion running beside the caller's event loop. The callback comes
// on the thread that started it, once, unless the conversion is cancelled or
// destroyed first (both kill what still runs).
class KpOfficeConversion {
public:
    using Done = std::function<void(bool ok, const QString& output, const QString& error)>;
    KpOfficeConversion();
    ~KpOfficeConversion();
    KpOfficeConversion(const KpOfficeConversion&) = delete;
    KpOfficeConversion& operator=(const KpOfficeConversion&) = delete;

    // Converts `input` into the format of `suffix` ("pdf", "ppt", "doc",
    // "xls"; a filter and its options may follow: "pdf:calc_pdf_Export:{...}")
    // in `outFolder`. False (with the reason in `error`) when it
    // cannot start; `done` is then not called.
    bool start(const QString& input, const QString& suffix, const QString& outFolder, int timeoutMs, Done done,
               QString* error = nullptr);
    bool running() const;
    void cancel();
    // The process id of the running program (its process group); 0 when none.
    qint64 processId() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

// The blocking form: waits without blocking the event loop of the calling
// thread (it keeps turning) and gives up after `timeoutMs`. The converted
// file's path in `output`.
bool ConvertWithLibreOffice(const QString& input, const QString& suffix, const QString& outFolder, QString* output,
                            QString* error, int timeoutMs = 180000);

} // namespace kp::office
