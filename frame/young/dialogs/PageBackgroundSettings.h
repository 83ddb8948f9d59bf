// What the page background dialog shares between its pages: the background
// settings file (custom colours and pictures kept from one opening to the
// next), the background triple of the slide list that each page caches and
// writes back as a whole, and the services the dialog reaches outside
// itself (colour and file choosers, the plug-ins' notification, the current
// user's record).
#pragma once

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpSlide.h"
#include "platform/com/KpUnknown.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace kp::young {

constexpr int kCustomCells = 5;

// One custom cell's colour: a colour reference (0x00BBGGRR) or empty. A
// stored 0 is black, not an empty cell.
using CustomColors = std::array<std::optional<uint32_t>, kCustomCells>;
using CustomPictures = std::array<QString, kCustomCells>;

// The file the custom cells live in: "Default.Config.xml" in the
// configuration folder; when it is missing and a user is current, that
// user's "<name>.Config.xml" stands in; with neither, the missing
// Default.Config.xml (writing creates it).
QString PageBackgroundSettingsPath(const QString& configFolder, const QString& userName);

// The one text form of a colour in the settings file: the colour reference
// in decimal. Parsing refuses anything else and values above 0xFFFFFF.
QString ColorText(uint32_t colorRef);
std::optional<uint32_t> ParseColorText(const QString& text);

// Reading: a missing file, section or property gives empty cells; a file
// that is not XML gives empty cells and a log line.
CustomColors LoadCustomColors(const QString& path);
CustomPictures LoadCustomPictures(const QString& path);
// Writing replaces the one section under the "Configuration" root and keeps
// every other content; the file is replaced atomically. A file that exists
// but does not read as XML is never overwritten (false, a log line).
bool SaveCustomColors(const QString& path, const CustomColors& colors);
bool SaveCustomPictures(const QString& path, const CustomPictures& pictures);
// The user record's "SelectedFlashItem" (section "UsersInfo" of the user's
// configuration file), written alone so the rest of the file stays.
bool SaveSelectedFlashItem(const QString& userConfigFile, int index);

// The entries of a folder in the order the file system returns them (no
// "." or ".."): directories or regular files. A name that is not UTF-8 is
// passed over with a log line (no path could name it again).
QStringList FolderEntries(const QString& folder, bool directories);

// The background triple of the slides as a page caches it.
struct BackgroundTriple {
    uint32_t color = 0xFFFFFF;  // colour reference
    QString picture;
    QString animation;
};

// The outside of the dialog. Everything may be left empty: no presentation
// makes every click change nothing on the slides, no chooser cancels.
struct PageBackgroundEnv {
    kp::ComPtr<IKpPresentation> presentation;
    QString configFolder;           // "<data>/Config/"
    QString backgroundFolder;       // "<program>/Image/Background/"
    QString backgroundFlashFolder;  // "<program>/Image/Background/Backgroundflash/"
    QString userName;               // the current user, empty for none
    // The system colour dialog (a colour reference, nothing on Cancel).
    std::function<std::optional<uint32_t>(QWidget* parent)> chooseColor;
    // The picture file dialog (empty on Cancel).
    std::function<QString(QWidget* parent)> choosePicture;
    // The main frame's PluginNotify event to its sinks.
    std::function<void(int32_t code, const QString& text)> pluginNotify;
    // The caption of an animation folder's tab (the folder name is a
    // command name); empty for none.
    std::function<QString(const QString& folderName)> folderCaption;

    QString settingsPath() const { return PageBackgroundSettingsPath(configFolder, userName); }
    QString userConfigFile() const;
    // The system dialogs where no chooser is given.
    static std::optional<uint32_t> systemColorDialog(QWidget* parent);
    static QString systemPictureDialog(QWidget* parent);
    // The tab caption from the command-name table and the command strings.
    static QString commandCaption(const QString& folderName);
};

// The slide list as a page reaches it.
class PageBackgroundSlides {
public:
    explicit PageBackgroundSlides(const PageBackgroundEnv* env) : m_env(env) {}
    // The presentation's slide list; null without one.
    kp::ComPtr<IKpSlides> slides() const;
    bool activeIsTransparent() const;
    // Refreshes the cache, except on a transparent slide (the cache keeps
    // its values there).
    void ReadBackground();
    // SetSlidesProperty; false without a slide list.
    bool write(uint32_t color, const QString& picture, const QString& animation);
    BackgroundTriple cache;

private:
    const PageBackgroundEnv* m_env;
};

} // namespace kp::young
