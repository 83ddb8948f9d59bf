/*
 * Exercises the loader that opens modules with Windows-style names as shared objects. A final .dll
 * in the path is mapped to .so, the file is opened by its full path, and the handle then leads to
 * its exports and back to its file. The tests load KpTestProbe.so, which must lie in the program's
 * folder beside the running executable. Requests that cannot be met come back as null or as an
 * empty string.
 */
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpModuleLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace kp::win;

TEST(ModuleLoader, MapsDllNamesInAnyCaseToSharedObjects) {
    // The ending is replaced just where it is a final .dll in some case: "dll" has no dot and
    // ".dllx" goes on after it, so both stay as they are.
    const struct { const char* in; const char* out; } cases[] = {
        {"Bedrove.dll", "Bedrove.so"},
        {"User32.DLL", "User32.so"},
        {"Mixed.DlL", "Mixed.so"},
        {"/opt/x/Slatewell.dll", "/opt/x/Slatewell.so"},
        {"Already.so", "Already.so"},
        {"dll", "dll"},
        {"Name.dllx", "Name.dllx"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapLibraryName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(ModuleLoader, ProgramFolderHoldsTheRunningExecutable) {
    const QString folder = programFolder();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(programPath()).absolutePath(), folder);
    EXPECT_TRUE(QFileInfo::exists(folder + "/KpTestProbe.so"));
}

TEST(ModuleLoader, LoadsByFullPathUnderItsDllNameAndFindsExports) {
    HMODULE m = loadLibrary(programFolder() + "/KpTestProbe.DLL");
    ASSERT_NE(m, nullptr);
    auto fn = reinterpret_cast<int (*)()>(getProcAddress(m, "KpTestProbeAnswer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 42);
    EXPECT_EQ(getProcAddress(m, "DllGetClassObject2"), nullptr);
    // The mapped name and the real one lead to the same file, so the second load yields the same
    // handle.
    EXPECT_EQ(loadLibrary(programFolder() + "/KpTestProbe.so"), m);
    EXPECT_EQ(QFileInfo(modulePath(m)).fileName(), QString("KpTestProbe.so"));
}

TEST(ModuleLoader, BackslashesInThePathAreSeparators) {
    QString path = programFolder() + "\\KpTestProbe.dll";
    EXPECT_NE(loadLibrary(path), nullptr);
}

TEST(ModuleLoader, RefusesMissingFilesBareNamesAndNullArguments) {
    EXPECT_EQ(loadLibrary(programFolder() + "/NoSuchModule.dll"), nullptr);
    EXPECT_EQ(loadLibrary("KpTestProbe.so"), nullptr); // not a full path
    EXPECT_EQ(loadLibrary(QString()), nullptr);
    EXPECT_EQ(loadLibrary(programFolder()), nullptr); // a folder
    EXPECT_EQ(getProcAddress(nullptr, "x"), nullptr);
    // A valid module, so that the null name alone is the reason for the refusal below.
    HMODULE m = loadLibrary(programFolder() + "/KpTestProbe.so");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(getProcAddress(m, nullptr), nullptr);
    EXPECT_TRUE(modulePath(nullptr).isEmpty());
}

TEST(ModuleLoader, AFileThatIsNoLibraryFailsCleanly) {
    // The test program itself is an executable, not a loadable module
    // of the right kind; any text file certainly is not.
    QTemporaryFile f(QDir::tempPath() + "/kpXXXXXX.so");
    ASSERT_TRUE(f.open());
    f.write("not an ELF file");
    // The loader opens the file by name, so the buffered text must have left this object first.
    f.flush();
    EXPECT_EQ(loadLibrary(f.fileName()), nullptr);
}

TEST(ModuleLoader, AModuleFindsItsOwnFileFromAnAddressInIt) {
    HMODULE m = loadLibrary(programFolder() + "/KpTestProbe.so");
    ASSERT_NE(m, nullptr);
    void* fn = getProcAddress(m, "KpTestProbeAnswer");
    EXPECT_EQ(modulePathContaining(fn), programFolder() + "/KpTestProbe.so");
    // Static storage puts the variable in the program's own image, which is what ties its address
    // to a file; a stack address would not do.
    static int inProgram = 0;
    EXPECT_EQ(QFileInfo(modulePathContaining(&inProgram)).canonicalFilePath(), QFileInfo(programPath()).canonicalFilePath());
    EXPECT_TRUE(modulePathContaining(nullptr).isEmpty());
}
