#pragma once

#include <QByteArray>
#include <QString>

namespace songrack {

// Shift-JIS text as Windows code page 932 reads it (0x5C stays a backslash,
// the NEC and IBM extensions decode). A byte that does not start a valid
// character is dropped and decoding goes on with the next byte, so a field
// cut inside a double-byte character loses only the lone lead byte. NUL
// bytes are dropped too: a field filled with NULs shows as nothing.
QString decodeCp932(const char* bytes, int length);

// Encodes text into code page 932. Characters it cannot hold become '?'.
QByteArray encodeCp932(const QString& text);

} // namespace songrack
