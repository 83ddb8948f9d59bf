// The page-effect tag a slide carries: its key and the XML text of one page
// effect. The effects plug-in (the slide-effect editor and the slide show)
// and the presentation import both write this one form; every reader takes
// the five children of "pageEffect" by position.
#pragma once

#include <QString>

#include <cstdint>

// The tag's key: the bytes of the text "PAGE_EFFECT_PARAM_KEY" and its
// closing zero taken two by two as eleven 16-bit units (first byte low), the
// form documents carry it in.
const QString& PageEffectTagKey();

// "<pageEffect>" with the empty children pageImage, type, pageId, speed and
// sound in this order, each holding its "value"; texts with `&`, `<`, `>`,
// quotes and white space other than the blank escaped. `speed` is written
// as given (a decimal duration: "2.5", "5.0").
QString PageEffectTagXml(const QString& pageImage, const QString& type, int64_t pageId, const QString& speed,
                         const QString& sound);
