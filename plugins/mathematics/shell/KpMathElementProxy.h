// The maths plug-in's element proxy: the frame asks it for the identity,
// caption and pictures of each button of the subject tool bar. It holds the
// plug-in's command list (the command table's rows, without the formula
// when formulas are masked) and runs the command texts the frame hands on.
#pragma once

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpUIElmentProxy.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"

#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>

namespace kp::numerion {

inline constexpr CLSID kMathematicsElementProxyClsid = kp::guid("72D4D087-CA71-4C88-B9CC-4AEA848EA935");
// Pictures larger than this on disk are not read.
inline constexpr qint64 kMaxPictureFileBytes = 4 * 1024 * 1024;

struct MathCommandEntry {
    int32_t id = 0;
    QString name;
    QImage smallPicture; // 24 x 24
    QImage largePicture; // 32 x 32
};

// The caption of a command id in a language (a Windows language id); the
// English text for a language without a table of its own, "" for an id
// without text.
QString MathCaption(int32_t id, uint16_t language);
// The language the captions come in (set by the plug-in on a language change).
uint16_t MathCaptionLanguage();
void SetMathCaptionLanguage(uint16_t language);

// The module's own picture of a command, drawn at the size asked.
QImage MathCommandPicture(int32_t id, int size);
// A picture file read only when it exists, is at most kMaxPictureFileBytes
// and decodes to at most 256 x 256 pixels; null otherwise (a log line).
QImage ReadCommandPictureFile(const QString& path);

class CKpMathematicsElementProxy
    : public kp::ComObject<CKpMathematicsElementProxy, kp::DispatchImpl<CKpMathematicsElementProxy, IKpUIElmentProxy>,
                           kp::Via<IDispatch, IKpUIElmentProxy>> {
public:
    static const kp::DispatchTable<CKpMathematicsElementProxy>& dispatchTable();

    HRESULT GetParameter(const QString& index, const QString& subindex, intptr_t* value) override;

    // Borrowed: the plug-in keeps the application.
    void SetApplication(IKpApplication* application) { m_application = application; }
    IKpApplication* application() const { return m_application; }
    void ClearCommands() { m_commands.clear(); }
    void AddCommand(MathCommandEntry entry) { m_commands.append(std::move(entry)); }
    const QList<MathCommandEntry>& commands() const { return m_commands; }

    // The command's pictures from the frame's interface picture folder
    // ("Neutrality/24_24/<name>.png" and "32_32"), else the module's own.
    void LoadCommandImages(const QString& name, int32_t id, QImage* smallPicture, QImage* largePicture) const;

    // Runs a command text on the presentation given, else on the active one.
    // S_OK when run; S_FALSE for a text that is none of the list's; E_NOTIMPL
    // for a figure whose kind is not available in this build; E_FAIL when the
    // application, frame or presentation it needs is missing.
    HRESULT RunCommand(const QString& text, IKpPresentation* presentation);

private:
    const MathCommandEntry* entryOfText(const QString& text) const;

    IKpApplication* m_application = nullptr;
    QList<MathCommandEntry> m_commands;
};

} // namespace kp::numerion
