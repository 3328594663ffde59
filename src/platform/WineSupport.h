#pragma once

#include "platform/ExecutableKind.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace songrack {

// What running a Windows program through Wine takes, kept apart from the
// spawning so each rule can be tried on its own.

// Where to look for Wine.
struct WineProbe {
    // PATH as given to the lookup; a null string reads the process's PATH
    // (glibc's default "/bin:/usr/bin" when it has none).
    QString pathVariable;
    // Loaders of a 32-bit Wine that sit beside a `wine` that is only a
    // script: Debian's /usr/bin/wine runs /usr/lib/wine/wine (package wine32,
    // i386) when it is there, else the 64-bit /usr/lib/wine/wine64, which
    // shows nothing at all for a 32-bit program.
    QStringList thirtyTwoBitLoaders{QStringLiteral("/usr/lib/wine/wine")};
};

// The first regular file called name with an execute bit in the folders of
// pathVariable (a null one: the process's PATH), as an absolute path; empty
// when there is none. Empty folder entries are skipped rather than taken as
// the current folder.
QString findProgramInPath(const QString& name, const QString& pathVariable = QString());

// True when a 32-bit Windows program can run: the `wine` found (resolved
// through its links) is itself a 32-bit loader (a self-built or vendor Wine),
// or one of the probe's loaders is a 32-bit program.
bool hasThirtyTwoBitWine(const QString& resolvedWine, const QStringList& thirtyTwoBitLoaders);

// Why a Windows program of this kind cannot run, in the user's words, with
// what to install; empty when it can. wine is the `wine` found on PATH
// (empty: none).
QString wineMissingReason(ExecutableKind kind, const QString& wine, const WineProbe& probe);

// True when the named locale exists here and its character set is UTF-8.
bool isInstalledUtf8Locale(const QByteArray& name);

// The environment for a program run through Wine, built from environment
// (NAME=value entries) without touching the front end's own: WINEDEBUG=-all
// unless the user set WINEDEBUG (Wine's fixme chatter is of no use to a
// player's user), and LC_ALL=C.UTF-8 unless the locale in force (LC_ALL, else
// LC_CTYPE, else LANG, else C) is an installed UTF-8 one, since Wine hands
// non-ASCII file names to the program garbled otherwise. Everything else,
// WINEPREFIX included, stays as the user has it.
std::vector<QByteArray> wineEnvironment(const std::vector<QByteArray>& environment,
                                        const std::function<bool(const QByteArray&)>& isUtf8Locale =
                                            isInstalledUtf8Locale);

} // namespace songrack
