/*
 * Tells a file's kind from its first bytes by checking magic prefixes in turn: nothing at all,
 * "#!", ELF, then "MZ" followed by a Windows header found through the offset at 0x3C.
 * classifyExecutableFile reads at most ExecutableHeadBytes through readRegularFile and maps what
 * happened there onto these kinds.
 */
#include "platform/ExecutableKind.h"

#include "platform/RegularFile.h"


namespace songrack {
namespace {

// Builds the value from its highest byte down. Bytes offset to offset + width - 1 must exist; for
// example, bytes 4C 01 with width 2 give 0x014C.
std::uint32_t littleEndian(const QByteArray& bytes, qsizetype offset, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

constexpr std::uint16_t MachineI386 = 0x014C;
constexpr std::uint16_t MachineAmd64 = 0x8664;
constexpr std::uint16_t MachineArm64 = 0xAA64;
constexpr int DosHeaderSize = 0x40; // the Windows header's offset is its last field, at 0x3C

} // namespace

ExecutableInfo classifyExecutable(const QByteArray& head)
{
    ExecutableInfo info;
    if (head.isEmpty()) {
        info.kind = ExecutableKind::Empty;
        return info;
    }
    if (head.startsWith("#!")) {
        info.kind = ExecutableKind::Script;
        return info;
    }
    if (head.startsWith("\x7F" "ELF")) {
        info.kind = ExecutableKind::Elf;
        // The class byte at index 4: 1 gives 32, 2 gives 64, anything else 0; a head of exactly
        // four bytes leaves elfBits at 0.
        if (head.size() > 4)
            info.elfBits = head[4] == 1 ? 32 : head[4] == 2 ? 64 : 0;
        return info;
    }
    if (head.startsWith("MZ")) {
        info.kind = ExecutableKind::Dos;
        // Fewer than 0x40 bytes cannot hold the offset field, so the kind stays Dos.
        if (head.size() < DosHeaderSize)
            return info;
        // Because head.size() is at least 0x40 here, the size - 6 below cannot wrap. An offset
        // inside the DOS header is rejected, and a 4096-byte head allows offsets up to 4090.
        const std::uint32_t peOffset = littleEndian(head, 0x3C, 4);
        // "PE\0\0" and the machine field after it must lie within what was read.
        if (peOffset < DosHeaderSize || peOffset > static_cast<std::uint32_t>(head.size()) - 6)
            return info;
        if (head.mid(peOffset, 4) != QByteArray("PE\0\0", 4))
            return info;
        info.peMachine = static_cast<std::uint16_t>(littleEndian(head, peOffset + 4, 2));
        switch (info.peMachine) {
        case MachineI386:
            info.kind = ExecutableKind::WindowsPe32;
            break;
        case MachineAmd64:
        case MachineArm64:
            info.kind = ExecutableKind::WindowsPe64;
            break;
        default:
            info.kind = ExecutableKind::WindowsOther;
            break;
        }
        return info;
    }
    // Fewer than four bytes that matched no prefix give TooShort; "MZ" alone has already returned
    // as Dos.
    info.kind = head.size() < 4 ? ExecutableKind::TooShort : ExecutableKind::Other;
    return info;
}

ExecutableInfo classifyExecutableFile(const QString& path)
{
    // A file larger than the head is classified from the bytes that came back, the same as a file
    // read whole.
    const RegularFileRead file = readRegularFile(path, ExecutableHeadBytes, WhenLarger::ReadTheStart);
    ExecutableInfo info;
    switch (file.outcome) {
    case RegularFileRead::Outcome::Read:
    case RegularFileRead::Outcome::TooLarge:
        return classifyExecutable(file.bytes);
    case RegularFileRead::Outcome::Failed:
        info.kind = ExecutableKind::Unreadable;
        info.error = file.error;
        return info;
    // Folders and other files that are not regular leave the switch and are reported as
    // NotRegular.
    case RegularFileRead::Outcome::Directory:
    case RegularFileRead::Outcome::NotRegular:
        break;
    }
    info.kind = ExecutableKind::NotRegular;
    return info;
}

// Only the three kinds with a Windows header count; a Dos program does not.
bool isWindowsProgram(ExecutableKind kind)
{
    return kind == ExecutableKind::WindowsPe32 || kind == ExecutableKind::WindowsPe64
        || kind == ExecutableKind::WindowsOther;
}

} // namespace songrack
