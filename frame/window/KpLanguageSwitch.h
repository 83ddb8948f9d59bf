// The interface font of a language: the menu font's face (the forced
// "BZDBT" for Tibetan), its size (15; 17 with the large-icon option on a
// screen at least 1440 pixels wide) and its height in the sign convention
// of font heights (negative: character height, else cell height).
#pragma once

#include <QFont>
#include <QString>

#include <cstdint>

namespace kp::frame {

// Tibetan: the primary language (low 10 bits) 0x51.
bool isTibetanLanguage(uint16_t languageId);

struct InterfaceFont {
    QString face;
    int size = 15;
    int height = 0;    // the built font's height: negative for a character height
    bool forced = false; // the face is forced on every bar (Tibetan)
    int pixelSize() const { return height < 0 ? -height : height; }
};

// The font for a language from the menu font's face and height.
InterfaceFont interfaceFontFor(uint16_t languageId, const QString& menuFace, int menuHeight, bool largeIconOption,
                               int screenWidth);
// The menu font's height in that convention: minus its pixel size (0 for a font without a size).
int menuFontHeight(const QFont& menuFont);

// The face every bar is drawn with while set (empty: each bar's own).
QString forcedInterfaceFontName();
void setForcedInterfaceFontName(const QString& face);

} // namespace kp::frame
