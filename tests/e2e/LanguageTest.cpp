// The language the programs speak follows the locale the way the desktop's
// other programs do; the help of both command-line programs shows it without
// a display.

#include "support/Desktop.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace songrack;

namespace {

// One locale setup to try: the variables laid over a cleaned environment, and whether the help
// must come out in Japanese rather than English.
struct LocaleCase {
    const char* name;
    QList<std::pair<QString, QString>> variables;
    bool japanese;
};

QByteArray helpUnder(const QString& program, const LocaleCase& c)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Every locale variable is dropped from the inherited environment first, so the runner's own
    // locale cannot decide a case and only the case's variables count.
    for (const char* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
        env.remove(QString::fromLatin1(name));
    // Without DISPLAY the program must still print its help and exit 0, which shows that --help
    // needs no display.
    env.remove(QStringLiteral("DISPLAY"));
    for (const auto& [name, value] : c.variables)
        env.insert(name, value);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QDir(binDir()).filePath(program), { QStringLiteral("--help") });
    // Waits up to 20 seconds; a timeout or a nonzero exit is reported under the case's name, and
    // the test carries on with whatever stdout holds.
    EXPECT_TRUE(process.waitForFinished(20000)) << c.name;
    EXPECT_EQ(process.exitCode(), 0) << c.name << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

TEST(Language, TheLocalePicksTheCatalogue)
{
    const QString L = QStringLiteral("LANG"), M = QStringLiteral("LC_MESSAGES"), A = QStringLiteral("LC_ALL"),
                  G = QStringLiteral("LANGUAGE");
    // Japanese is expected with no locale and with C, POSIX or C.UTF-8; English with any other
    // language, an unknown one included. The later rows check precedence: LC_ALL over LC_MESSAGES
    // over LANG, LANGUAGE over LANG, and in "fr:ja" French is passed over for Japanese.
    const LocaleCase cases[] = {
        { "no locale", {}, true },
        { "C", { { L, "C" } }, true },
        { "POSIX", { { L, "POSIX" } }, true },
        { "C.UTF-8", { { L, "C.UTF-8" } }, true },
        { "Japanese", { { L, "ja_JP.UTF-8" } }, true },
        { "English", { { L, "en_US.UTF-8" } }, false },
        { "French", { { L, "fr_FR.UTF-8" } }, false },
        { "a language nobody knows", { { L, "xx_YY.UTF-8" } }, false },
        { "LC_MESSAGES before LANG", { { L, "ja_JP.UTF-8" }, { M, "en_US.UTF-8" } }, false },
        { "LC_ALL before LC_MESSAGES", { { M, "en_US.UTF-8" }, { A, "ja_JP.UTF-8" } }, true },
        { "LC_ALL=C before LANG", { { L, "en_US.UTF-8" }, { A, "C" } }, true },
        { "LANGUAGE before LANG", { { L, "ja_JP.UTF-8" }, { G, "en" } }, false },
        { "the first of LANGUAGE that has a catalogue", { { L, "en_US.UTF-8" }, { G, "fr:ja" } }, true },
    };
    for (const char* program : { "songrack", "songrack-mklist" }) {
        for (const LocaleCase& c : cases) {
            const QByteArray help = helpUnder(QString::fromLatin1(program), c);
            const QByteArray expected = c.japanese ? QByteArray("使い方: ") : QByteArray("Usage: ");
            // The heading must be followed directly by the program's name, e.g. "Usage:
            // songrack-mklist".
            EXPECT_TRUE(help.startsWith(expected + program)) << program << ", " << c.name << ": " << help.toStdString();
        }
    }
}

} // namespace
