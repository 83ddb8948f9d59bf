#include "helpers/ocr/KpOcrHelper.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <tesseract/baseapi.h>

#include <omp.h>

#include <algorithm>
#include <string>
#include <vector>

Q_LOGGING_CATEGORY(lcOcr, "kp.ocr")

namespace kp::ocr {

bool UsableLanguages(const QString& languages) {
    static const QRegularExpression names(QStringLiteral("^[A-Za-z0-9_]+(\\+[A-Za-z0-9_]+)*$"));
    return names.match(languages).hasMatch();
}

QString TextFromEngine(const char* bytes) { return bytes ? QString::fromUtf8(bytes) : QString(); }

Engine::Engine() : m_api(std::make_unique<tesseract::TessBaseAPI>()) {}

Engine::~Engine() {
    if (m_api) m_api->End();
}

QString Engine::Recognize(const QImage& source) {
    if (source.isNull()) return {};
    // The engine's line recogniser opens a team of OpenMP threads for every
    // step of a line, and each step waits for the whole team: on a machine
    // busy with other work (the board service, the frame, other programs)
    // a one-second recognition then takes minutes. One thread (no parallel
    // region active on this thread) reads at the same pace whatever the
    // machine does.
    omp_set_max_active_levels(0);
    const QImage picture = source.convertToFormat(QImage::Format_RGB888);
    m_api->SetImage(picture.constBits(), picture.width(), picture.height(), 3, int(picture.bytesPerLine()));
    m_api->SetSourceResolution(96);
    std::unique_ptr<char[]> text(m_api->GetUTF8Text());
    const QString result = TextFromEngine(text.get());
    m_api->Clear();
    return result;
}

COcrHelper::COcrHelper() = default;
COcrHelper::~COcrHelper() = default;

HRESULT COcrHelper::Start(const QString& languages, const QString& dataFolder, std::shared_ptr<Engine>* engine,
                          QString* error) {
    m_engine.reset();
    if (engine) engine->reset();
    auto fail = [error](const QString& why) {
        qCWarning(lcOcr).noquote() << why;
        if (error) *error = why;
        return E_FAIL;
    };
    if (!UsableLanguages(languages))
        return fail(QStringLiteral("The text recognition languages \"%1\" are not valid.").arg(languages));
    std::shared_ptr<Engine> made(new Engine());
    const QByteArray folder = dataFolder.toLocal8Bit();
    const QByteArray names = languages.toLatin1();
    if (made->m_api->Init(folder.isEmpty() ? nullptr : folder.constData(), names.constData(),
                          tesseract::OEM_DEFAULT) != 0) {
        made->m_api.reset(); // an engine that did not start is never run
        return fail(QStringLiteral("The text recognition data for \"%1\" cannot be loaded.").arg(languages));
    }
    // The engine starts with the languages it found and passes over the others: each one asked for must be there.
    std::vector<std::string> loaded;
    made->m_api->GetLoadedLanguagesAsVector(&loaded);
    for (const QString& name : languages.split(QLatin1Char('+'))) {
        if (std::find(loaded.begin(), loaded.end(), name.toStdString()) != loaded.end()) continue;
        made->m_api.reset();
        return fail(QStringLiteral("The text recognition data for \"%1\" cannot be loaded.").arg(name));
    }
    if (made->m_api->GetPageSegMode() == tesseract::PSM_SINGLE_BLOCK)
        made->m_api->SetPageSegMode(tesseract::PageSegMode(m_pageSegMode));
    m_engine = made;
    if (engine) *engine = made;
    return S_OK;
}

} // namespace kp::ocr
