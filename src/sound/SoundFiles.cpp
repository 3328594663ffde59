/*
 * Resolves a sound name from a chart to a file under the chart folder. locate first tries the name
 * as written, then walks each folder part through listings looked up in folded case, then tries
 * the file name, and last the same stem with four audio extensions. listingOf lists each folder
 * path once into listings_ and never lists it again.
 */
#include "SoundFiles.h"

#include <QDir>
#include <QFileInfo>

namespace songrack {

const SoundFiles::Listing& SoundFiles::listingOf(const QString& folder)
{
    // The key is the folder string as locate builds it, so one folder reached by two spellings is
    // listed twice.
    auto it = listings_.find(folder);
    if (it != listings_.end())
        return *it;
    Listing listing;
    // Folders are listed as well as files, so one listing serves both the folder steps and the
    // file lookup.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        // Two names equal but for case: the first in the listing's order wins,
        // the same one every time.
        listing.insert(entry.toCaseFolded(), entry);
    }
    // The returned reference points into listings_, which a later insertion may move, so locate
    // finishes with one listing before asking for the next.
    return *listings_.insert(folder, std::move(listing));
}

QString SoundFiles::locate(const QString& named)
{
    // For example "snd\Kick.WAV " becomes "snd/Kick.WAV".
    const QString relative = QString(named).replace(u'\\', u'/').trimmed();
    if (relative.isEmpty())
        return {};
    // This check matches case exactly and costs no listing.
    const QFileInfo direct(QDir(chartFolder_), relative);
    if (direct.isFile())
        return direct.filePath();

    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    // A leading '/' starts from the root; anything else starts from the chart folder.
    QString folder = relative.startsWith(u'/') ? QStringLiteral("/") : QDir(chartFolder_).absolutePath();
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        // Listings leave out "." and "..", so these are applied to the path instead of looked up.
        if (parts[i] == u"." || parts[i] == u"..") {
            folder = QDir::cleanPath(folder + u'/' + parts[i]);
            continue;
        }
        const QString entry = listingOf(folder).value(parts[i].toCaseFolded());
        if (entry.isEmpty())
            return {};
        folder = folder + u'/' + entry;
    }
    const Listing& listing = listingOf(folder);
    const QString file = parts.last();
    const QString exact = listing.value(file.toCaseFolded());
    // The entry may be a folder, so it must be checked as a file.
    if (!exact.isEmpty() && QFileInfo(folder + u'/' + exact).isFile())
        return folder + u'/' + exact;

    // Only the last extension goes: "kick.01.wav" gives the stem "kick.01".
    const QString stem = QFileInfo(file).completeBaseName().toCaseFolded();
    for (const char* extension : {".wav", ".ogg", ".flac", ".mp3"}) {
        const QString entry = listing.value(stem + QLatin1String(extension));
        if (!entry.isEmpty() && QFileInfo(folder + u'/' + entry).isFile())
            return folder + u'/' + entry;
    }
    return {};
}

} // namespace songrack
