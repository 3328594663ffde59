/*
 * Holds the rules for starting a Windows program under Wine: finding wine on PATH, telling whether
 * a 32-bit Wine exists for a 32-bit program, the reason shown when the program cannot run, and the
 * environment given to Wine. wineMissingReason takes the path findProgramInPath returned and uses
 * classifyExecutableFile to recognise a 32-bit ELF loader.
 */
#include "platform/WineSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace songrack {

QString findProgramInPath(const QString& name, const QString& pathVariable)
{
    QString path = pathVariable;
    // Only a null string reads the environment; an empty but non-null one has no folders to search
    // and finds nothing.
    if (path.isNull()) {
        const char* fromEnvironment = std::getenv("PATH");
        path = fromEnvironment ? QFile::decodeName(fromEnvironment) : QStringLiteral("/bin:/usr/bin");
    }
    for (const QString& folder : path.split(u':', Qt::SkipEmptyParts)) {
        const QString candidate = QDir(folder).absoluteFilePath(name);
        const QByteArray encoded = QFile::encodeName(candidate);
        struct stat st {};
        // Both tests are needed: access() alone accepts a searchable directory, and stat() alone
        // accepts a file without an execute bit.
        if (::stat(encoded.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(encoded.constData(), X_OK) == 0)
            return candidate;
    }
    return {};
}

bool hasThirtyTwoBitWine(const QString& resolvedWine, const QStringList& thirtyTwoBitLoaders)
{
    const auto isThirtyTwoBitProgram = [](const QString& path) {
        const ExecutableInfo info = classifyExecutableFile(path);
        return info.kind == ExecutableKind::Elf && info.elfBits == 32;
    };
    // A wine that resolves to a 32-bit ELF loader itself needs no probe list; an empty path skips
    // this test.
    if (!resolvedWine.isEmpty() && isThirtyTwoBitProgram(resolvedWine))
        return true;
    for (const QString& loader : thirtyTwoBitLoaders)
        if (isThirtyTwoBitProgram(loader))
            return true;
    return false;
}

QString wineMissingReason(ExecutableKind kind, const QString& wine, const WineProbe& probe)
{
    if (wine.isEmpty())
        return QCoreApplication::translate("songrack::WineSupport",
                                           "it is a Windows program and Wine is not installed (Debian: apt install wine)");
    // Only 32-bit programs are checked further; for any other kind, a wine found on PATH is
    // enough.
    if (kind == ExecutableKind::WindowsPe32) {
        // Resolving links makes a wine that links to a 32-bit loader count; otherwise the probe's
        // loaders decide.
        const QString resolved = QFileInfo(wine).canonicalFilePath();
        if (!hasThirtyTwoBitWine(resolved, probe.thirtyTwoBitLoaders))
            return QCoreApplication::translate("songrack::WineSupport",
                                               "it is a 32-bit Windows program and 32-bit Wine is not installed "
                                               "(Debian: dpkg --add-architecture i386 && apt install wine32)");
    }
    return {};
}

bool isInstalledUtf8Locale(const QByteArray& name)
{
    // Only LC_CTYPE is loaded; a locale that is not installed gives null and counts as not UTF-8.
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, name.constData(), static_cast<locale_t>(nullptr));
    if (!locale)
        return false;
    // The codeset is copied before freelocale, because the string nl_langinfo_l returns belongs to
    // the locale.
    const QByteArray codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    return codeset == "UTF-8";
}

std::vector<QByteArray> wineEnvironment(const std::vector<QByteArray>& environment,
                                        const std::function<bool(const QByteArray&)>& isUtf8Locale)
{
    // Gives the first matching entry's value; present tells an unset variable apart from one set
    // to an empty value.
    const auto valueOf = [&](const QByteArray& name, bool* present = nullptr) {
        const QByteArray prefix = name + '=';
        for (const QByteArray& entry : environment) {
            if (entry.startsWith(prefix)) {
                if (present)
                    *present = true;
                return entry.mid(prefix.size());
            }
        }
        if (present)
            *present = false;
        return QByteArray();
    };

    std::vector<QByteArray> result;
    bool hasDebug = false;
    valueOf("WINEDEBUG", &hasDebug);

    // An empty value counts as unset at each step: LC_ALL="" with LC_CTYPE=ja_JP.UTF-8 tests
    // ja_JP.UTF-8.
    QByteArray locale = valueOf("LC_ALL");
    if (locale.isEmpty())
        locale = valueOf("LC_CTYPE");
    if (locale.isEmpty())
        locale = valueOf("LANG");
    if (locale.isEmpty())
        locale = "C";
    const bool forceUtf8 = !isUtf8Locale(locale);

    for (const QByteArray& entry : environment) {
        // The user's LC_ALL is dropped only when it is replaced, so the result never holds two
        // LC_ALL entries; LC_CTYPE and LANG stay, since LC_ALL overrides them.
        if (forceUtf8 && entry.startsWith("LC_ALL="))
            continue;
        result.push_back(entry);
    }
    // A WINEDEBUG set to an empty value still counts as set and is kept.
    if (!hasDebug)
        result.push_back("WINEDEBUG=-all");
    if (forceUtf8)
        result.push_back("LC_ALL=C.UTF-8");
    return result;
}

} // namespace songrack
