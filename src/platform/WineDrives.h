#pragma once

#include <QString>

namespace songrack {

// Chart paths with a drive letter ("D:\BMS\x.bms"), as lists made on Windows
// hold them, seen from Linux. Wine gives each drive of a prefix a link in
// its dosdevices folder ("dosdevices/d:" -> "/mnt/data"), and a Windows
// player run through Wine reads such a path as it stands; a Linux player
// needs the folder the link stands for.

// The Wine prefix in force: winePrefix (the WINEPREFIX variable) when it is
// set, else ~/.wine under home.
QString winePrefixFolder(const QString& winePrefix, const QString& home);
// The same, read from this process's environment.
QString winePrefixFolder();

// True for "X:\..." and "X:/...", any letter in either case.
bool isDrivePath(const QString& path);

// The folder the prefix's drive letter stands for: the target of
// dosdevices/<letter>: (a relative target read from dosdevices/), or
// dosdevices/<letter>: itself when it is a folder rather than a link; empty
// when the prefix does not map the drive.
QString driveFolder(const QString& prefix, QChar letter);

struct DrivePathMapping {
    enum class Outcome {
        NotDrivePath, // a Unix path (or any other): used as it is
        Mapped,       // path holds the Unix path
        Unmapped,     // the prefix has no such drive: problem says so
    };
    Outcome outcome = Outcome::NotDrivePath;
    QString path;
    QString problem;
};

// A drive-letter path as the Unix path under the folder its drive stands
// for, the rest of it joined with slashes ("\" and "/" alike). Any other
// path comes back unchanged.
DrivePathMapping unixPathOfDrivePath(const QString& path, const QString& prefix);

} // namespace songrack
