#pragma once

#include <QByteArray>
#include <QString>

namespace songrack {

// What reading a file that must be a regular one found.
struct RegularFileRead {
    enum class Outcome {
        Read,       // bytes holds the file, or its first maxBytes
        Failed,     // it could not be looked at, opened or read: error says why
        Directory,  // a folder
        NotRegular, // a named pipe, a device, a socket: never opened
        TooLarge,   // larger than maxBytes, and the caller wanted all or nothing
    };
    Outcome outcome = Outcome::Failed;
    QByteArray bytes;
    qint64 size = 0; // the whole file's size in bytes
    int error = 0;   // errno for Failed
};

enum class WhenLarger { ReadTheStart, Refuse };

// Reads at most maxBytes of path, and only if it is a regular file. Never
// blocks: a named pipe given as a list, a chart or a player would otherwise
// hold the open until something writes to it, and a device is not opened at
// all.
RegularFileRead readRegularFile(const QString& path, qint64 maxBytes, WhenLarger whenLarger);

} // namespace songrack
