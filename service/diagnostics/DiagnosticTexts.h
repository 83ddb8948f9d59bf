// Texts the board diagnostics' pages share: the coloured status lines and
// the status of a saved picture.
#pragma once

#include <QString>

namespace diagnostics {

inline QString RedStatus(const QString& t) {
    return QStringLiteral("<h2><font color='red'>") + t + QStringLiteral("</font></h2>");
}
inline QString GreenStatus(const QString& t) {
    return QStringLiteral("<h2><font color='green'>") + t + QStringLiteral("</font></h2>");
}
// The status after saving a picture under `name`: 0 saved (green), -1 not
// saved (red), -2 cancelled (no status). The texts are language strings 590,
// 591 and 546 as `text` gives them.
template <class TextOf>
QString SavedPictureStatus(int rc, const QString& name, TextOf text) {
    if (rc == -2) return {};
    const QString what = text(590) + name.toHtmlEscaped();
    return rc == 0 ? GreenStatus(what + text(591)) : RedStatus(what + text(546));
}

} // namespace diagnostics
