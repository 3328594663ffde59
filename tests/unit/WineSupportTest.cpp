/*
 * Checks the helpers that prepare running a Windows program under Wine. wineEnvironment takes the
 * current environment and a test for installed UTF-8 locales, and returns the environment with
 * LC_ALL and WINEDEBUG added where the cases call for them. findProgramInPath searches a PATH
 * string for a runnable file. wineMissingReason turns an executable kind, the Wine program found
 * and a WineProbe into the reason it cannot run, or an empty string when it can.
 */
#include "platform/WineSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace songrack;

namespace {

struct EnvironmentCase {
    const char* name;
    std::vector<QByteArray> given;
    // Entries that must appear exactly once in the result, and entries that must not appear at
    // all.
    std::vector<QByteArray> mustHold;
    std::vector<QByteArray> mustLack;
};

class WineEnvironmentCases : public ::testing::TestWithParam<EnvironmentCase> {};

// Stands in for the installed locales: en_US.UTF-8, C.UTF-8 and ja_JP.UTF-8.
bool fakeUtf8Locale(const QByteArray& name)
{
    return name == "C.UTF-8" || name == "en_US.UTF-8" || name == "ja_JP.UTF-8";
}

TEST_P(WineEnvironmentCases, QuietsWineAndKeepsFileNamesWhole)
{
    const EnvironmentCase& c = GetParam();
    const std::vector<QByteArray> result = wineEnvironment(c.given, fakeUtf8Locale);
    for (const QByteArray& entry : c.mustHold)
        EXPECT_EQ(std::count(result.begin(), result.end(), entry), 1) << entry.constData();
    for (const QByteArray& entry : c.mustLack)
        EXPECT_EQ(std::count(result.begin(), result.end(), entry), 0) << entry.constData();
    // Neither LC_ALL nor WINEDEBUG may appear twice, so an added entry has to replace a given one,
    // not sit beside it.
    for (const QByteArray& name : {QByteArray("LC_ALL="), QByteArray("WINEDEBUG=")})
        EXPECT_LE(std::count_if(result.begin(), result.end(), [&](const QByteArray& e) { return e.startsWith(name); }),
                  1)
            << name.constData();
}

// LC_ALL=C.UTF-8 is added when the locale in effect is no installed UTF-8 one. LC_ALL decides
// first, then LC_CTYPE, then LANG, and an empty LC_ALL counts as unset, so a UTF-8 LC_CTYPE is
// enough even under LANG=C. WINEDEBUG=-all is added unless WINEDEBUG is already set, even to an
// empty value.
INSTANTIATE_TEST_SUITE_P(
    Cases, WineEnvironmentCases,
    ::testing::Values(
        EnvironmentCase{"Utf8Lang", {"LANG=en_US.UTF-8", "PATH=/usr/bin"},
                        {"LANG=en_US.UTF-8", "PATH=/usr/bin", "WINEDEBUG=-all"}, {"LC_ALL=C.UTF-8"}},
        EnvironmentCase{"NoLocaleAtAll", {"HOME=/home/u"}, {"LC_ALL=C.UTF-8", "WINEDEBUG=-all"}, {}},
        EnvironmentCase{"PlainC", {"LANG=C"}, {"LANG=C", "LC_ALL=C.UTF-8"}, {}},
        EnvironmentCase{"NotInstalled", {"LANG=fr_FR.UTF-8"}, {"LC_ALL=C.UTF-8"}, {}},
        EnvironmentCase{"LcAllWins", {"LANG=en_US.UTF-8", "LC_ALL=POSIX"}, {"LC_ALL=C.UTF-8"}, {"LC_ALL=POSIX"}},
        EnvironmentCase{"LcCtypeBeforeLang", {"LANG=C", "LC_CTYPE=ja_JP.UTF-8"}, {"LC_CTYPE=ja_JP.UTF-8"},
                        {"LC_ALL=C.UTF-8"}},
        EnvironmentCase{"EmptyLcAllIsUnset", {"LC_ALL=", "LANG=ja_JP.UTF-8"}, {"LC_ALL=", "LANG=ja_JP.UTF-8"},
                        {"LC_ALL=C.UTF-8"}},
        EnvironmentCase{"UsersDebugKept", {"WINEDEBUG=+loaddll", "LANG=C.UTF-8"}, {"WINEDEBUG=+loaddll"},
                        {"WINEDEBUG=-all"}},
        EnvironmentCase{"EmptyDebugKept", {"WINEDEBUG=", "LANG=C.UTF-8"}, {"WINEDEBUG="}, {"WINEDEBUG=-all"}},
        EnvironmentCase{"PrefixUntouched", {"WINEPREFIX=/home/u/.wine-bms", "LANG=C.UTF-8"},
                        {"WINEPREFIX=/home/u/.wine-bms"}, {}}),
    [](const ::testing::TestParamInfo<EnvironmentCase>& info) { return std::string(info.param.name); });

TEST(WineSupport, RealLocalesAreAskedNotGuessedFromTheName)
{
    // These call the real locale check, so the machine must have C.UTF-8 installed; a name ending
    // in .UTF-8 is not enough by itself.
    EXPECT_TRUE(isInstalledUtf8Locale("C.UTF-8"));
    EXPECT_FALSE(isInstalledUtf8Locale("C"));
    EXPECT_FALSE(isInstalledUtf8Locale("xx_NOWHERE.UTF-8"));
}

// Writes the bytes and gives the owner read and write, plus execute when asked. A failed open ends
// only this helper, through ASSERT_TRUE.
void writeFile(const QString& path, const QByteArray& bytes, bool executable)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
}

TEST(WineSupport, FindsAProgramOnlyWhereItCanRun)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a"));
    const QString second = dir.filePath(QStringLiteral("b"));
    QDir().mkpath(first);
    QDir().mkpath(second);
    writeFile(first + QStringLiteral("/wine"), "#!/bin/sh\n", false); // no execute bit
    QDir().mkpath(first + QStringLiteral("/tool")); // a folder of that name
    writeFile(second + QStringLiteral("/wine"), "#!/bin/sh\n", true);
    writeFile(second + QStringLiteral("/tool"), "#!/bin/sh\n", true);

    // The search passes over a/wine for lacking the execute bit and a/tool for being a folder, and
    // finds both in b. An unknown name or an empty PATH gives an empty string.
    const QString path = QStringLiteral("::%1:%2").arg(first, second);
    EXPECT_EQ(findProgramInPath(QStringLiteral("wine"), path), second + QStringLiteral("/wine"));
    EXPECT_EQ(findProgramInPath(QStringLiteral("tool"), path), second + QStringLiteral("/tool"));
    EXPECT_EQ(findProgramInPath(QStringLiteral("other"), path), QString());
    EXPECT_EQ(findProgramInPath(QStringLiteral("wine"), QStringLiteral("")), QString());
}

TEST(WineSupport, TellsWhatToInstall)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("wine"));
    const QString loader32 = dir.filePath(QStringLiteral("wine32-loader"));
    const QString loader64 = dir.filePath(QStringLiteral("wine64-loader"));
    writeFile(script, "#!/bin/sh\nexec wine64 \"$@\"\n", true);
    // Each loader is only an 8-byte ELF header whose fifth byte is the ELF class, 1 for 32-bit and
    // 2 for 64-bit. The wine script has no such header.
    writeFile(loader32, QByteArray("\x7F" "ELF\x01\x01\x01\0", 8), true);
    writeFile(loader64, QByteArray("\x7F" "ELF\x02\x01\x01\0", 8), true);

    // A 32-bit program runs under the script only when a 32-bit loader is among those listed, or
    // when Wine itself is a 32-bit ELF file. A 64-bit loader alone, or a path to no file, does not
    // count.
    struct Case {
        const char* name;
        ExecutableKind kind;
        QString wine;
        QStringList loaders;
        QString expected; // the start of the reason; empty: it can run
    } cases[] = {
        {"NoWine64", ExecutableKind::WindowsPe64, QString(), {loader32},
         QStringLiteral("it is a Windows program and Wine is not installed (Debian: apt install wine)")},
        {"NoWine32", ExecutableKind::WindowsPe32, QString(), {loader32},
         QStringLiteral("it is a Windows program and Wine is not installed")},
        {"Pe64WithWine", ExecutableKind::WindowsPe64, script, {}, QString()},
        {"Pe32ScriptOnly", ExecutableKind::WindowsPe32, script, {dir.filePath(QStringLiteral("gone"))},
         QStringLiteral("it is a 32-bit Windows program and 32-bit Wine is not installed (Debian: dpkg "
                        "--add-architecture i386 && apt install wine32)")},
        {"Pe32With64BitLoaderOnly", ExecutableKind::WindowsPe32, script, {loader64},
         QStringLiteral("it is a 32-bit Windows program")},
        {"Pe32WithDebianLoader", ExecutableKind::WindowsPe32, script, {loader64, loader32}, QString()},
        {"Pe32WineItselfIs32Bit", ExecutableKind::WindowsPe32, loader32, {}, QString()},
    };
    // Each case sets the 32-bit loader paths the probe holds. Expected reasons are checked as
    // prefixes, so any text after them may change.
    for (const Case& c : cases) {
        WineProbe probe;
        probe.thirtyTwoBitLoaders = c.loaders;
        const QString reason = wineMissingReason(c.kind, c.wine, probe);
        if (c.expected.isEmpty())
            EXPECT_EQ(reason, QString()) << c.name;
        else
            EXPECT_TRUE(reason.startsWith(c.expected)) << c.name << ": " << reason.toStdString();
    }
}

} // namespace
