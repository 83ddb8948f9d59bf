// The about box's text and its store about.dat: one string in the data-stream
// encoding (4-byte big-endian byte length, 0xFFFFFFFF for a null string, then
// UTF-16 big-endian code units). The text is the rich text the box shows: the
// edition's head, the driver version, one block per connected board and the
// tail, all from language texts.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class CConnectPool;

// What one connected board shows.
struct AboutBoard {
    QString description;
    QString firmware;
    QString serial;
};

struct AboutInputs {
    int manufacture = 0;             // g_nManufacture
    int release = 1;                 // COMMON/release
    QString version;                 // "yy.mm.dd"
    QList<AboutBoard> boards;
    QString modelCode;               // the edition's model code (manufacture 17)
    std::function<QString(int)> text; // language text by id
};

// The text the box shows while boards are connected.
QString AboutLiveText(const AboutInputs& in);
// The text stored in about.dat when a board connects.
QString AboutSavedText(const AboutInputs& in);
// The text shown with no board and nothing stored (dashes for the board).
QString AboutPlaceholderText(const AboutInputs& in);
// Stored text as the box shows it: in red.
QString AboutStoredForDisplay(const QString& stored);

// Writes the text atomically (the old file stays whole when writing fails).
bool WriteAboutDat(const QString& path, const QString& text);
// Reads the stored text; false (with the reason) for a missing, short or
// damaged file. A length larger than the file is refused before anything is
// allocated.
bool ReadAboutDat(const QString& path, QString* text, QString* why = nullptr);

// How the about box looks for an edition: not shown, or its title and picture.
struct AboutBoxLook {
    bool shown = false;
    QString title;   // "About", or language text 657 for edition 17
    QString picture; // empty: none
};
AboutBoxLook AboutBoxFor(int manufacture, const std::function<QString(int)>& text);

// The inputs from the settings in memory, the pool and the language texts.
AboutInputs AboutInputsFromService(CConnectPool& pool);
