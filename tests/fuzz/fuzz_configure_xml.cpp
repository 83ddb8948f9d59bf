// The product's Configure.xml: any bytes are read as the file by the
// multi-subject builder. The settings stay within their rules (an icon set
// is never a path); a readable file saved and read again gives the same
// settings; the users it lists are valid, distinct names whose files lie in
// the configuration folder.
#include "FuzzCheck.h"

#include "frame/EditionBuilders.h"
#include "frame/KpConfigUser.h"
#include "frame/ShellwardState.h"
#include "platform/xml/KpXml.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>
#include <tuple>

namespace {

// Creates the parent folder first, because the fuzz target removes the configuration folder before
// each write. A failed open and a short write both give false.
bool put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Comparing two builders means comparing these tuples, so a setting left out of the list is not
// checked by the round trip. The user list is not part of it.
auto settings(const CUIBuilder& b) {
    return std::make_tuple(b.launchUIState, b.theme, b.configurationState, b.currentVersion, b.currentCopyright,
                           b.productNo, b.softwareName, b.aboutLogo, b.wtfn, b.iconSetName, b.smoothPenWhenLaunch,
                           b.toggleMainToolbarStyle, b.orvaneMode, b.flashTrayDesktopMode, b.configurationHidden);
}

// Cleaning folds ".." by text alone, without looking at the disk. The added slash keeps a sibling
// out: for the folder "/a/conf", "/a/conf/u.xml" passes while "/a/conf2/u.xml" and "/a/conf"
// itself do not.
bool inside(const QString& path, const QString& folder) {
    const QString clean = QDir::cleanPath(path);
    return clean.startsWith(QDir::cleanPath(folder) + u'/');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const QString root = kpfuzz::temporaryDataRoot();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never deleted, so it serves every input of the process. The platform variable has to be set
    // before this line, since Qt reads it on construction.
    new QApplication(*argc, *argv);
    QDir().mkpath(root + QStringLiteral("/program/"));
    kp::frame::setProgramFolder(root + QStringLiteral("/program/"));
    kp::frame::state().frameWindow = nullptr;
    kp::frame::state().mainFrame = nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    QString path;
    {
        // This builder only tells where the file belongs; its scope ends before the input is
        // written.
        CMultiSubjectsBuilder probe(QStringLiteral("M"), 0);
        path = probe.configurePath;
        // Files left by the previous input would otherwise make the result depend on the order of
        // inputs.
        QDir(probe.configFolder).removeRecursively();
    }
    KP_FUZZ_CHECK(put(path, QByteArray(reinterpret_cast<const char*>(data), int(size))));
    kp::xml::Result r;
    // The left side runs first and fills r, so r.ok() judges this very read.
    const bool readable =
        kp::xml::Document::fromFile(path, &r).documentElement().tagName() == QLatin1String("Configuration") && r.ok();

    CMultiSubjectsBuilder first(QStringLiteral("M"), 0);
    const int state = first.LoadConfiguration();
    KP_FUZZ_CHECK(state == 0 || state == -1);
    KP_FUZZ_CHECK(!first.iconSetName.contains(u'/') && !first.iconSetName.contains(u'\\') &&
                  !first.iconSetName.contains(QStringLiteral("..")));
    if (readable) {
        // Overwrites the input file, so the second builder, and the users builder further down,
        // read what was saved here.
        first.SaveConfiguration();
        CMultiSubjectsBuilder second(QStringLiteral("M"), 0);
        second.LoadConfiguration();
        KP_FUZZ_CHECK(settings(second) == settings(first));
    }

    CMultiSubjectsBuilder users(QStringLiteral("M"), 0);
    users.LoadConfiguration();
    users.LoadUsers();
    std::set<QString> names;
    for (const auto& user : users.users()) {
        KP_FUZZ_CHECK(kp::frame::isValidUserName(user->GetName()));
        // insert gives false for a name already in the set. The comparison is case-sensitive, so
        // "Ann" and "ann" count as two names.
        KP_FUZZ_CHECK(names.insert(user->GetName()).second);
        KP_FUZZ_CHECK(inside(user->configFile(), users.configFolder));
        KP_FUZZ_CHECK(inside(user->interfaceFile(), users.configFolder));
    }
    return 0;
}
