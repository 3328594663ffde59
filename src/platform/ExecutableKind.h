#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace songrack {

// What a file is, as far as starting it goes, told from its first bytes.
enum class ExecutableKind {
    Empty,        // no bytes at all
    TooShort,     // fewer bytes than any program header holds
    Elf,          // a Linux program
    Script,       // "#!": the kernel runs its interpreter
    WindowsPe32,  // a 32-bit Windows program (x86)
    WindowsPe64,  // a 64-bit Windows program (x86-64, or ARM64 under an emulating Wine)
    WindowsOther, // a Windows program for another processor
    Dos,          // "MZ" without a Windows header: a DOS program
    Other,        // anything else (text, pictures ...)
    NotRegular,   // a folder, a named pipe, a device: not read at all
    Unreadable,   // could not be opened or read
};

struct ExecutableInfo {
    ExecutableKind kind = ExecutableKind::Other;
    int elfBits = 0;             // 32 or 64 for ELF (0: the class byte is missing or unknown)
    std::uint16_t peMachine = 0; // the COFF machine field of a Windows program
    int error = 0;               // errno for Unreadable
};

// Bytes enough for every header told apart here: DOS programs put the
// Windows header within the first few hundred bytes.
constexpr int ExecutableHeadBytes = 4096;

ExecutableInfo classifyExecutable(const QByteArray& head);

// Reads at most ExecutableHeadBytes of path. Never blocks and never reads
// anything but a regular file: a named pipe or a device given as the player
// would otherwise hang the front end or disturb the device.
ExecutableInfo classifyExecutableFile(const QString& path);

bool isWindowsProgram(ExecutableKind kind);

} // namespace songrack
