// What the item and slide templates share: their private unpacking folders,
// the checks on where a template may be written or deleted, the sibling
// files of a template (its XML and PNG) and the reading options of a
// template's version.
//
// Templates are unpacked below the user's own "TemplatesTempPath" folder
// (0700, never a link, owned by the user), each into a fresh
// "<nanoseconds>.Directory" folder noted as open, so a crashed program's
// folders go at the next start. Items inserted from a template keep their
// files there until the lesson that holds them is closed.
#pragma once

#include "interfaces/KpEnumerations.h"
#include "platform/com/KpUnknown.h"

#include <QString>

namespace kp::xml { class Element; }
class CKpPresentation;

namespace kp::templates {

// Entries and bytes a template may hold when it is unpacked.
inline constexpr int64_t kMaxTemplateEntries = 4096;
inline constexpr uint64_t kMaxTemplateBytes = 1ull << 30;

// The thumbnail entries the Render operations look for.
inline constexpr const char* kItemsPreviewEntry = "TevKIT1235679Templ.png";
inline constexpr const char* kSlidePreviewEntry = "TevKIT1235679SlideTempl.png";

// The user's private templates folder (made when missing); empty, with a
// log line, when it cannot be made or is a link or another user's folder.
QString TemplatesTempFolder();
// A fresh private "<nanoseconds>.Directory" folder below the templates
// folder, noted as open; empty when none can be made.
QString MakeExtractionFolder(const QString& tempFolder);
// Removes such a folder with its contents and its note.
void RemoveExtractionFolder(const QString& folder);
// Unpacks every entry of the template into the folder (bounded; names that
// leave the folder, come twice or are too many are refused before anything
// is written). False with a log line.
bool ExtractTemplate(const QString& file, const QString& folder);

// Whether the path lies inside the folder, compared by the components of
// their canonical forms (".." and links resolved; a path that does not exist
// yet is taken through its nearest existing folder).
bool IsInsideFolder(const QString& path, const QString& folder);
// The data folder templates live under: the lesson's own, else the one the
// main frame names (its users folder holds the teachers' template folders).
QString TemplateDataFolder(CKpPresentation* presentation);
// The users folder of a data folder ("<data folder>/Users").
QString UsersFolderOf(const QString& dataFolder);
// Whether the path lies in the users folder of the data folder (or, with
// `orShared`, in its shared "Template" folder). Without a data folder the
// shared application-data folder stands for it: the path must then lie in a
// "Users" (or "Template") folder below it, as every edition's data folder has.
bool IsInTemplateArea(const QString& path, const QString& dataFolder, bool orShared);

// Deletes a template file ("kit", "kst" or its "png") that lies inside the
// users folder or the shared "Template" folder of the data folder: S_OK when
// it is gone (or was not there), E_ACCESSDENIED for any other file and
// E_FAIL when it cannot be deleted; each refusal and failure is logged.
HRESULT DeleteTemplateFile(const QString& dataFolder, const QString& file);

// The template path without its three-letter extension, followed by `ext`
// ("xml", "png").
QString SiblingPath(const QString& file, const char* ext);

// The reading options of a template's "Tev-Version": below 3 gives 0x41, 3
// or 4 gives 0x81, 5 gives 0x101, higher gives 0x01.
LoadFileOption LoadOptionsOfVersion(int version);
// The element's "Tev-Version"; 0 (with a log line) when it is no integer.
int TemplateVersionOf(const kp::xml::Element& dataManager);

// Whether every file name in the attachment attributes below the element is
// a plain file name once its folders are dropped (not ".", ".." or empty).
bool AttachmentNamesArePlain(const kp::xml::Element& element);

} // namespace kp::templates
