/*
 * Turns a numeric id into a text translated under the context "Stowery" at the moment of the call;
 * nothing is cached, so a translator installed later takes effect at the next lookup.
 */
#include "resources/KpStoweryStrings.h"

#include <QCoreApplication>

namespace kp::stowery {

// The English literal is also the translation key: rewording one detaches it from its existing
// translations, and the new wording shows untranslated until those are updated.
QString StoweryString(int id) {
    switch (id) {
    case 101: return QCoreApplication::translate("Stowery", "Transparency");
    case 102: return QCoreApplication::translate("Stowery", "Background color");
    case 103: return QCoreApplication::translate("Stowery", "Transparent background");
    case 104: return QCoreApplication::translate("Stowery", "File error or no corresponding decoder");
    case 105: return QCoreApplication::translate("Stowery", "Open file error");
    case 106: return QCoreApplication::translate("Stowery", "Show file name");
    case 107: return QCoreApplication::translate("Stowery", "Handwriting recognition");
    case 108:
        return QCoreApplication::translate("Stowery",
                                           "The writing could not be recognised. It stays on the page as ink.");
    case 204: return QCoreApplication::translate("Stowery", "Cancel");
    case 13006: return QCoreApplication::translate("Stowery", "Text box");
    case 13028: return QCoreApplication::translate("Stowery", "Images");
    case 13124: return QCoreApplication::translate("Stowery", "Audio");
    case 13125: return QCoreApplication::translate("Stowery", "Video");
    default: return {};
    }
}

} // namespace kp::stowery
