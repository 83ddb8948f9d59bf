// The input modules the strokes server hands out by name. Each knows its
// module id and makes the stroke items of its own type names.
#pragma once

#include "ink/strokes/KpModuleImpl.h"
#include "ink/strokes/KpPenModules.h"

#define KP_INK_MODULE(Name, Id)                                                  \
    class Name : public CKpInkModuleBase<Name> {                                 \
    public:                                                                      \
        Name() { m_moduleId = Id; }                                              \
        HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);      \
    };

KP_INK_MODULE(CKpModuleSketchRecognition, 15)
KP_INK_MODULE(CKpModuleGesture, 24)
KP_INK_MODULE(CKpModuleMathReco, 26)
KP_INK_MODULE(CKpModuleChemistryReco, 27)

#undef KP_INK_MODULE

// The eraser module erases whole items or cuts holes into ink.
#include "ink/strokes/KpModuleDelete.h"
