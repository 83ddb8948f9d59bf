#include "configeditor/TunewrightCore.h"

#include "platform/win/KpKnownFolders.h"
#include "platform/xml/KpXml.h"

#include <QDir>

#include <limits>
#include <optional>

namespace kp::configeditor {

namespace {

// The value of a switch "/NAME:" or "-NAME:" (four characters with the
// colon, any case); null when the argument is not that switch.
std::optional<QString> switchValue(const QString& argument, QLatin1StringView name) {
    if (argument.size() < 1 + name.size()) return std::nullopt;
    if (argument.front() != u'/' && argument.front() != u'-') return std::nullopt;
    if (argument.mid(1, name.size()).compare(name, Qt::CaseInsensitive) != 0) return std::nullopt;
    return argument.mid(1 + name.size());
}

} // namespace

int leadingDecimal(const QString& text) {
    qsizetype i = 0;
    // Every white space before the number is skipped: space, tab, line
    // feed, vertical tab, form feed and carriage return.
    const auto space = [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (i < text.size() && space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > std::numeric_limits<int>::max()) { value = std::numeric_limits<int>::max(); break; }
    }
    return int(negative ? -value : value);
}

TunewrightOptions parseTunewrightArguments(const QStringList& arguments) {
    TunewrightOptions options;
    for (const QString& argument : arguments) {
        if (const auto app = switchValue(argument, QLatin1StringView("APP:")))
            options.applicationFolder = *app;
        else if (const auto uil = switchValue(argument, QLatin1StringView("UIL:")))
            options.language = leadingDecimal(*uil);
    }
    return options;
}

bool isSafeFolderName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' ||
                        u == u'_' || u == u'-';
        if (!ok) return false;
    }
    return true;
}

QString tunewrightDataFolder(const QString& applicationFolder) {
    const QString name = applicationFolder.isEmpty() ? QStringLiteral("Environment") : applicationFolder;
    const QString folder = kp::win::knownFolder(kp::win::KnownFolder::CommonAppData) + u'/' + name;
    if (!QDir().mkpath(folder)) return {};
    return folder + u'/';
}

bool applyLanguageAttribute(const QString& file, const QString& element, const QString& attribute, int language) {
    kp::xml::Document doc;
    if (!doc.loadFile(file)) return false;
    const kp::xml::Element node = doc.documentElement().firstChildElement(element);
    if (!node) return false;
    if (language == -1) node.removeAttribute(attribute);
    else node.setAttributeInt32(attribute, language);
    return bool(doc.saveFile(file));
}

int runTunewright(const QStringList& arguments, QString* error) {
    const TunewrightOptions options = parseTunewrightArguments(arguments);
    if (!options.applicationFolder.isEmpty() && !isSafeFolderName(options.applicationFolder)) {
        if (error)
            *error = QStringLiteral("The application folder name \"%1\" is refused: it must be one folder name of "
                                    "letters, digits, \".\", \"_\" and \"-\".")
                         .arg(options.applicationFolder);
        return 2;
    }
    // Without a folder the files are taken relative to the current folder.
    const QString folder = tunewrightDataFolder(options.applicationFolder);
    if (options.language == 0) return 0;
    const QString configure = folder + QStringLiteral("Config/Configure.xml");
    const QString scriblet = folder + QStringLiteral("Config/ScribletConfig.xml");
    applyLanguageAttribute(configure, QStringLiteral("ResLanguages"), QStringLiteral("DefaultLangID"), options.language);
    applyLanguageAttribute(scriblet, QStringLiteral("Settings"), QStringLiteral("CurUILang"), options.language);
    applyLanguageAttribute(scriblet, QStringLiteral("Settings"), QStringLiteral("CurRecogLang"), options.language);
    return 0;
}

} // namespace kp::configeditor
