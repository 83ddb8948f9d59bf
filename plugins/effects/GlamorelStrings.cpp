/*
 * Looks up the plug-in's texts in one process-wide table guarded by a mutex. LoadString tries the
 * fixed texts first, then requires the id among the English texts, and only then consults the
 * translations of the language. A language's XML file is read on its first lookup or by
 * SwitchStringLanguage, and the result is cached by language id. SetStringsFolder empties that
 * cache, so the next lookup reads from the new folder.
 */
#include "plugins/effects/GlamorelStrings.h"

#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpThreadLocale.h"
#include "platform/xml/KpXml.h"

#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcStrings, "kp.glamorel.strings")

namespace kp::glamorel {

namespace {

constexpr uint16_t kEnglish = 1033;
// In bytes, 1048576. The size is checked before parsing, and a file of exactly this size is still
// read.
constexpr qint64 kMaxStringsFile = 1 << 20;

struct Entry {
    int id;
    const char16_t* text;
};

// The English texts.
const Entry kEnglishTexts[] = {
    {101, u"Slide effects"},
    {102, u"Effects interactive panel"},
    {103, u"Speed Setting:"},
    {104, u"Sound Setting:"},
    {105, u"Explosion"},
    {106, u"Air-exhaust"},
    {107, u"Thump"},
    {108, u"Erase"},
    {109, u"Typewriter"},
    {110, u"Fade out"},
    {111, u"Release"},
    {112, u"Voltage"},
    {113, u"Stripe"},
    {114, u"Chime"},
    {115, u"Wind"},
    {116, u"Drum"},
    {117, u"Applause"},
    {118, u"Laser"},
    {119, u"Fast"},
    {120, u"Medium"},
    {121, u"Slow"},
    {122, u"Mute"},
    {32846, u"Trigger object"},
    {32847, u"Result object"},
    {32848, u"Trigger action"},
    {32849, u"Interactive action"},
    {32850, u"Click"},
    {32851, u"Double-click"},
    {32852, u"Page in"},
    {32853, u"At the same time"},
    {32854, u"After"},
    {32878, u"Fly in"},
    {32879, u"Fly out"},
    {32880, u"Zoom"},
    {32881, u"Blinds in"},
    {32882, u"Blinds out"},
    {32883, u"Circle enter"},
    {32884, u"Circle out"},
    {32885, u"Swivel"},
    {32886, u"Blink"},
    {32887, u"Fade in"},
    {32888, u"Fade out"},
    {32889, u"Stretching enter"},
    {32890, u"Squeezing out"},
    {32891, u"Flip in"},
    {32892, u"Flip out"},
    {32893, u"Dissolve in"},
    {32894, u"Dissove out"},
    {32895, u"Open the file"},
    {32896, u"Visit website"},
    {32897, u"Turn to the other slide"},
    {32898, u"Show the object"},
    {32899, u"Hide the object"},
    {32900, u"Command"},
};

// The texts that are the same in every language: the panel's identifier and
// the page-effect clip names (ids 230 to 268, "stripe_4_mc" under 133).
QHash<int, QString> fixedTexts() {
    QHash<int, QString> fixed;
    fixed.insert(1010, QStringLiteral("Glamorel.UIPanelSetParam"));
    // Gives consecutive ids to the listed numbers, counting up from the first id. The numbers may
    // have gaps while the ids do not: in the "erase" list the fifth number is 6, so id 234 is
    // "erase_6_mc". The 16 entries end at 245, just before "fade" starts at 246, so lengthening a
    // list would run into the ids of the next one.
    const auto clips = [&](int id, const char* kind, std::initializer_list<int> numbers) {
        for (int n : numbers) fixed.insert(id++, QStringLiteral("%1_%2_mc").arg(QLatin1String(kind)).arg(n));
    };
    clips(230, "erase", {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 22, 24, 29, 32});
    clips(246, "fade", {1, 2, 3, 4, 5});
    clips(251, "push", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    fixed.insert(263, QStringLiteral("stripe_1_mc"));
    fixed.insert(264, QStringLiteral("stripe_2_mc"));
    fixed.insert(265, QStringLiteral("stripe_3_mc"));
    fixed.insert(133, QStringLiteral("stripe_4_mc"));
    fixed.insert(267, QStringLiteral("stripe_5_mc"));
    fixed.insert(268, QStringLiteral("stripe_6_mc"));
    return fixed;
}

// One lock covers the whole table, because lookups also write: the first one for a language
// inserts into translated. english and fixed are filled in the constructor and not changed
// afterwards.
struct Table {
    std::mutex lock;
    QHash<int, QString> english;
    QHash<int, QString> fixed;
    QHash<uint16_t, QHash<int, QString>> translated;  // by language, read once
    QString folder;                                    // empty: the shipped one
    Table() : fixed(fixedTexts()) {
        for (const Entry& e : kEnglishTexts) english.insert(e.id, QString::fromUtf16(e.text));
    }
};

Table& table() {
    // Built on the first call; C++ makes the initialisation of a local static thread-safe, so no
    // lock is needed here.
    static Table t;
    return t;
}

QString shippedFolder() {
    // The function's own address identifies the module this code was linked into, so the folder is
    // found beside that module even when the host program lies elsewhere.
    const QString module = kp::win::modulePathContaining(reinterpret_cast<const void*>(&shippedFolder));
    return QFileInfo(module).absolutePath() + QStringLiteral("/GlamorelData/Strings");
}

// The translations of one language; empty when there is no usable file.
QHash<int, QString> readLanguage(const Table& t, const QString& folder, uint16_t language) {
    QHash<int, QString> texts;
    const QString path = folder + u'/' + QString::number(language) + QStringLiteral(".xml");
    const QFileInfo info(path);
    if (!info.isFile()) {
        qCInfo(lcStrings) << "no effect texts for language" << language << "- English is shown";
        return texts;
    }
    // Checked before Document::fromFile so that an oversized file is never loaded into memory.
    if (info.size() > kMaxStringsFile) {
        qCWarning(lcStrings) << "effect texts" << path << "too large - English is shown";
        return texts;
    }
    kp::xml::Result result;
    const kp::xml::Document doc = kp::xml::Document::fromFile(path, &result);
    if (!result.ok()) {
        qCWarning(lcStrings) << "effect texts" << path << "cannot be read:" << result.message << "- English is shown";
        return texts;
    }
    for (const kp::xml::Element& e : doc.documentElement().childElements(QStringLiteral("String"))) {
        const QString idText = e.attributeOr("id", QString());
        bool ok = false;
        const int id = idText.trimmed().toInt(&ok);
        // A file can only translate ids that exist in English. Unknown ids are skipped one by one
        // and the rest of the file still counts; spaces round the number are accepted.
        if (!ok || !t.english.contains(id)) {
            qCInfo(lcStrings) << "effect text" << idText.left(20) << "in" << path << "refused: no such text";
            continue;
        }
        const QString text = e.text();
        // An empty translation is left out, so LoadString falls back to English for it. If an id
        // occurs twice, the later non-empty text replaces the earlier one.
        if (!text.isEmpty()) texts.insert(id, text);
    }
    return texts;
}

} // namespace

QString LoadString(int id, uint16_t language) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    // Comes before the language is looked at, so no translation can reach these texts.
    if (const auto fixed = t.fixed.constFind(id); fixed != t.fixed.cend()) return *fixed;
    const auto english = t.english.constFind(id);
    if (english == t.english.cend()) return QString();
    if (language == 0 || language == kEnglish) return *english;
    auto texts = t.translated.find(language);
    // An empty result is cached too, so a missing or unreadable file is not tried again at each
    // lookup. The folder is worked out in place because StringsFolder() takes the same
    // non-recursive mutex and would deadlock here.
    if (texts == t.translated.end())
        texts = t.translated.insert(language, readLanguage(t, t.folder.isEmpty() ? shippedFolder() : t.folder, language));
    return texts->value(id, *english);
}

uint16_t StringLanguage() {
    // A locale of 0x00010407 gives 0x0407, that is 1031, and so the file "1031.xml".
    return uint16_t(kp::win::GetThreadLocale() & 0xFFFFu);
}

QString LoadString(int id) {
    return LoadString(id, StringLanguage());
}

// Answers 0 in three cases: language 0, English, and a language whose file gives no usable text.
// In the last two the thread's locale has still been changed.
int SwitchStringLanguage(int32_t language) {
    const uint16_t id = uint16_t(uint32_t(language) & 0xFFFFu);
    if (id == 0) return 0;
    // The locale belongs to the calling thread alone, while the table below is shared; other
    // threads keep their language but see the texts read afresh.
    kp::win::SetThreadLocale(id);
    Table& t = table();
    std::lock_guard guard(t.lock);
    // The files may have changed since they were read (an update): the new
    // language is read afresh.
    t.translated.remove(id);
    if (id == kEnglish) return 0;
    const QHash<int, QString> texts = readLanguage(t, t.folder.isEmpty() ? shippedFolder() : t.folder, id);
    t.translated.insert(id, texts);
    return int(texts.size());
}

QString StringsFolder() {
    Table& t = table();
    std::lock_guard guard(t.lock);
    return t.folder.isEmpty() ? shippedFolder() : t.folder;
}

void SetStringsFolder(const QString& folder) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    t.folder = folder;
    // The cache is keyed by language only, not by folder, so texts from the old folder would
    // otherwise go on being served.
    t.translated.clear();
}

} // namespace kp::glamorel
