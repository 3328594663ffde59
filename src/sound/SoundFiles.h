#pragma once

#include <QHash>
#include <QString>

namespace songrack {

// Finds the sound files #WAVxx headers name, beside the chart: '\' read as
// '/', every part of the path matched without regard to case, and, where the
// named file is missing, the same stem with .wav, .ogg, .flac or .mp3 (in
// that order): charts often name a .wav and ship an .ogg.
//
// Each folder is listed once: a chart names hundreds of sounds in one
// folder, and a look at the whole folder for each was most of the time to
// the first sound. Files that appear later are not seen.
class SoundFiles {
public:
    explicit SoundFiles(QString chartFolder) : chartFolder_(std::move(chartFolder)) {}

    // The file's path, or empty when none is there.
    QString locate(const QString& named);

private:
    // A folder's entries by their names in folded case.
    using Listing = QHash<QString, QString>;
    const Listing& listingOf(const QString& folder);

    QString chartFolder_;
    QHash<QString, Listing> listings_;
};

} // namespace songrack
