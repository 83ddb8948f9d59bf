#include "plugins/effects/ui/KpEffectVocabulary.h"

namespace kp::glamorel {

const QList<EffectVocabularyRow>& EffectVocabulary() {
    using K = EffectKind;
    static const QList<EffectVocabularyRow> rows = {
        {32850, K::Trigger, "ID_ACTIVATE_CLICK", "click"},
        {32851, K::Trigger, "ID_ACTIVATE_DBCLICK", "dbclick"},
        {32852, K::Trigger, "ID_ACTIVATE_ENTER", "enter"},
        {32853, K::Trigger, "ID_ACTIVATE_SIMULTANEITY", "simultaneity"},
        {32854, K::Trigger, "ID_ACTIVATE_AFTER", "after"},
        {32878, K::Effect, "ID_ANIMATION_FLY_LEFT_IN", "ANIMATION_FLY_LEFT_IN"},
        {32879, K::Effect, "ID_ANIMATION_FLY_LEFT_OUT", "ANIMATION_FLY_LEFT_OUT"},
        {32880, K::Effect, "ID_ANIMATION_ZOOM", "ANIMATION_ZOOM"},
        {32881, K::Effect, "ID_ANIMATION_BLIND_IN", "ANIMATION_BLIND_IN"},
        {32882, K::Effect, "ID_ANIMATION_BLIND_OUT", "ANIMATION_BLIND_OUT"},
        {32883, K::Effect, "ID_ANIMATION_CIRCLE_IRIS_IN", "ANIMATION_CIRCLE_IRIS_IN"},
        {32884, K::Effect, "ID_ANIMATION_CIRCLE_IRIS_OUT", "ANIMATION_CIRCLE_IRIS_OUT"},
        {32885, K::Effect, "ID_ANIMATION_ROTATE", "ANIMATION_ROTATE"},
        {32886, K::Effect, "ID_ANIMATION_PHOTO", "ANIMATION_PHOTO"},
        {32887, K::Effect, "ID_ANIMATION_FADE_IN", "ANIMATION_FADE_IN"},
        {32888, K::Effect, "ID_ANIMATION_FADE_OUT", "ANIMATION_FADE_OUT"},
        {32889, K::Effect, "ID_ANIMATION_SQUEEZE_IN", "ANIMATION_SQUEEZE_IN"},
        {32890, K::Effect, "ID_ANIMATION_SQUEEZE_OUT", "ANIMATION_SQUEEZE_OUT"},
        {32891, K::Effect, "ID_ANIMATION_WIPE_IN", "ANIMATION_WIPE_IN"},
        {32892, K::Effect, "ID_ANIMATION_WIPE_OUT", "ANIMATION_WIPE_OUT"},
        {32893, K::Effect, "ID_ANIMATION_DISSOLVE_IN", "ANIMATION_DISSOLVE_IN"},
        {32894, K::Effect, "ID_ANIMATION_DISSOLVE_OUT", "ANIMATION_DISSOLVE_OUT"},
        {32895, K::Action, "ID_ACTION_OPENFILE", "ACTION_OPENFILE"},
        {32896, K::Action, "ID_ACTION_OPENWEB", "ACTION_OPENWEB"},
        {32897, K::Action, "ID_ACTION_GOTOSLIDE", "ACTION_GOTOSLIDE"},
        {32898, K::Action, "ID_ACTION_SHOW", "ACTION_SHOW"},
        {32899, K::Action, "ID_ACTION_HIDE", "ACTION_HIDE"},
        {32900, K::Action, "ID_ACTION_COMMAND", "ACTION_COMMAND"},
    };
    return rows;
}

QString GetEffectCommandName(int32_t id) {
    for (const EffectVocabularyRow& row : EffectVocabulary())
        if (row.id == id) return QString::fromLatin1(row.commandName);
    return {};
}

int32_t FindEffectIdByCommandName(const QString& commandName) {
    for (const EffectVocabularyRow& row : EffectVocabulary())
        if (commandName == QLatin1StringView(row.commandName)) return row.id;
    return 0;
}

int32_t FindEffectIdByValueName(const QString& storedName) {
    for (const EffectVocabularyRow& row : EffectVocabulary())
        if (storedName == QLatin1StringView(row.storedName)) return row.id;
    return 0;
}

QString EffectStoredName(int32_t id) {
    for (const EffectVocabularyRow& row : EffectVocabulary())
        if (row.id == id) return QString::fromLatin1(row.storedName);
    return {};
}

const QList<int32_t>& TriggerListIds() {
    static const QList<int32_t> ids = {32850, 32853, 32854};
    return ids;
}

const QList<int32_t>& ActionListIds() {
    static const QList<int32_t> ids = [] {
        QList<int32_t> l;
        for (int32_t id = 32878; id <= 32899; ++id) l << id;
        return l;
    }();
    return ids;
}

} // namespace kp::glamorel
