// The effect vocabulary: the 28 triggers, animation effects and actions of
// lesson interactions, each with its string id (its display text), its
// command name and the name stored in the lesson. Lookups compare exactly.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace kp::glamorel {

enum class EffectKind { Trigger, Effect, Action };

struct EffectVocabularyRow {
    int32_t id;
    EffectKind kind;
    const char* commandName;
    const char* storedName;
};

const QList<EffectVocabularyRow>& EffectVocabulary();
// 0 / "" when nothing matches.
QString GetEffectCommandName(int32_t id);
int32_t FindEffectIdByCommandName(const QString& commandName);
int32_t FindEffectIdByValueName(const QString& storedName);
QString EffectStoredName(int32_t id);

// The entries of the two drop-down lists of the effect list, in order: the
// trigger list (Click, At the same time, After) and the action list (the 22
// effects and actions 32878 .. 32899; Command is never offered).
const QList<int32_t>& TriggerListIds();
const QList<int32_t>& ActionListIds();

} // namespace kp::glamorel
