// COcrHelper: the text of a picture, through the Tesseract engine.
//
// A recognition has two steps so the slow one can run on a worker thread:
// Start (on the caller's thread) makes a fresh engine for the languages and
// answers E_FAIL with a sentence for the user when their data cannot be
// loaded; Recognize (on any one thread at a time) reads a picture with the
// started engine. The helper keeps the engine of the last recognition until
// the next Start or its own end.
#pragma once

#include "platform/com/KpUnknown.h"

#include <QImage>
#include <QString>

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace kp::ocr {

// The languages read when no setting names others.
inline constexpr const char* kDefaultLanguages = "chi_sim+eng";

// Language names as the engine takes them: "+"-joined names of letters,
// digits and "_" (nothing that could name a file elsewhere).
bool UsableLanguages(const QString& languages);

// The engine's text as the engine writes it (UTF-8); bytes that are not
// UTF-8 become replacement characters.
QString TextFromEngine(const char* bytes);

class Engine;

class COcrHelper {
public:
    COcrHelper();
    ~COcrHelper();
    COcrHelper(const COcrHelper&) = delete;
    COcrHelper& operator=(const COcrHelper&) = delete;

    // A fresh engine for the languages, the data of the system's folder (or
    // of `dataFolder`). E_FAIL, with `error` set, when they cannot be loaded.
    HRESULT Start(const QString& languages, const QString& dataFolder, std::shared_ptr<Engine>* engine,
                  QString* error);
    // The engine started last (null before the first Start or after a failed one).
    std::shared_ptr<Engine> engine() const { return m_engine; }

    // The automatic page segmentation the engine is set to.
    int m_pageSegMode = 3;

private:
    std::shared_ptr<Engine> m_engine;
};

class Engine {
public:
    ~Engine();
    // The text of the picture, empty when the engine finds none.
    QString Recognize(const QImage& picture);

private:
    friend class COcrHelper;
    Engine();
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

} // namespace kp::ocr
