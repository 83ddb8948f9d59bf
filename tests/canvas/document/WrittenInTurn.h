// The document XML as the save without a stream writes it: every page in
// turn into the one document, printed at the end, never a page on another
// thread. The bytes a save of the same presentation must give.
#pragma once

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlides.h"

#include <QByteArray>

namespace kptest {

inline QByteArray writtenInTurn(CKpPresentation* p, int32_t options = loadBaseInformation) {
    kp::xml::Document document;
    document.setPrintOnly();
    document.appendProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'"));
    const kp::xml::Element workSpace = document.setDocumentElement(document.createElement("WorkSpace"));
    const kp::xml::Element dataManager = workSpace.appendChildElement("DataManager");
    dataManager.setAttributeInt32("Tev-Version", 5);
    uint64_t netId = 0;
    static_cast<IKpPresentation*>(p)->get_NetID(&netId);
    if (netId) dataManager.setAttributeUInt64("PresentationNetID", netId);
    QByteArray out;
    if (SUCCEEDED(p->slides()->SaveToXml(document, dataManager, options))) document.writeTo(out);
    return out;
}

} // namespace kptest
