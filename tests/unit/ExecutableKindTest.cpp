/*
 * Checks classifyExecutable on byte heads and classifyExecutableFile on paths. windowsProgram
 * builds MZ/PE images with chosen header offsets and file sizes, so the bound checks on the PE
 * pointer can be probed at the exact edge. Parameterised KindCase rows pair each head with the
 * expected kind, ELF bit count and PE machine. The file test covers a regular file, a FIFO, a
 * folder and a missing path with its errno.
 */
#include "platform/ExecutableKind.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace songrack;

namespace {

// A DOS header whose 0x3C field points at offset, followed (there) by a
// Windows header for machine, in a file of size bytes.
QByteArray windowsProgram(quint16 machine, quint32 offset = 0x80, int size = 0x200, const char* signature = "PE\0\0")
{
    // Zero-filled, so every byte not set below reads as 0.
    QByteArray bytes(size, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // The offset is stored little-endian in the four bytes starting at 0x3C.
    for (int i = 0; i < 4; ++i)
        bytes[0x3C + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
    // Signature and machine are written only when all six bytes fit. With size 0x200, offset 0x1FA
    // ends exactly at 0x200 and is written, while 0x1FB would end at 0x201 and leaves only the
    // pointer.
    if (offset + 6 <= quint32(size)) {
        std::memcpy(bytes.data() + offset, signature, 4);
        bytes[offset + 4] = static_cast<char>(machine & 0xFF);
        bytes[offset + 5] = static_cast<char>(machine >> 8);
    }
    return bytes;
}

// name becomes the test's name; elfBits is 0 for non-ELF input or a missing class byte, and
// machine is 0 unless a PE header was recognised.
struct KindCase {
    const char* name;
    QByteArray head;
    ExecutableKind kind;
    int elfBits;
    quint16 machine;
};

class ExecutableKindCases : public ::testing::TestWithParam<KindCase> {};

TEST_P(ExecutableKindCases, IsToldFromTheFirstBytes)
{
    const KindCase& c = GetParam();
    const ExecutableInfo info = classifyExecutable(c.head);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.elfBits, c.elfBits);
    EXPECT_EQ(info.peMachine, c.machine);
}

// The explicit lengths keep bytes after embedded zeros. Four bytes of ELF magic still give Elf
// with 0 bits, while three give TooShort. Either 64-bit machine counts as WindowsPe64, and any
// other machine counts as WindowsOther.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecutableKindCases,
    ::testing::Values(
        KindCase{"Elf64", QByteArray("\x7F" "ELF\x02\x01\x01", 7), ExecutableKind::Elf, 64, 0},
        KindCase{"Elf32", QByteArray("\x7F" "ELF\x01\x01\x01", 7), ExecutableKind::Elf, 32, 0},
        KindCase{"ElfWithoutClass", QByteArray("\x7F" "ELF"), ExecutableKind::Elf, 0, 0},
        KindCase{"Script", QByteArray("#!/bin/sh\nexit 0\n"), ExecutableKind::Script, 0, 0},
        KindCase{"Pe32", windowsProgram(0x14C), ExecutableKind::WindowsPe32, 0, 0x14C},
        KindCase{"Pe64", windowsProgram(0x8664), ExecutableKind::WindowsPe64, 0, 0x8664},
        KindCase{"PeArm64", windowsProgram(0xAA64, 0xF8), ExecutableKind::WindowsPe64, 0, 0xAA64},
        KindCase{"PeOtherProcessor", windowsProgram(0x1C4), ExecutableKind::WindowsOther, 0, 0x1C4},
        // The header ends exactly at the end of what was read.
        KindCase{"PeHeaderAtTheVeryEnd", windowsProgram(0x8664, 0x1FA), ExecutableKind::WindowsPe64, 0, 0x8664},
        KindCase{"MzWithoutPe", windowsProgram(0x8664, 0x80, 0x200, "NE\0\0"), ExecutableKind::Dos, 0, 0},
        KindCase{"PeOffsetPastTheEnd", windowsProgram(0x8664, 0x1FB), ExecutableKind::Dos, 0, 0},
        KindCase{"PeOffsetHuge", windowsProgram(0x8664, 0xFFFFFFF0u), ExecutableKind::Dos, 0, 0},
        KindCase{"PeOffsetInsideDosHeader", windowsProgram(0x8664, 0x3C), ExecutableKind::Dos, 0, 0},
        KindCase{"MzCutShort", QByteArray("MZ\x90\0\3\0\0\0", 8), ExecutableKind::Dos, 0, 0},
        KindCase{"ShortFile", QByteArray("#"), ExecutableKind::TooShort, 0, 0},
        KindCase{"ThreeBytes", QByteArray("\x7F" "EL"), ExecutableKind::TooShort, 0, 0},
        KindCase{"Empty", QByteArray(), ExecutableKind::Empty, 0, 0},
        KindCase{"Text", QByteArray("#TITLE song\r\n#BPM 150\r\n"), ExecutableKind::Other, 0, 0}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// An 8000-byte file is classified from its first bytes, as the in-memory heads are.
TEST(ExecutableKindFile, ReadsOnlyRegularFilesAndNeverBlocks)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("chartplay.exe"));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(windowsProgram(0x8664, 0x80, 8000));
    file.close();
    EXPECT_EQ(classifyExecutableFile(program).kind, ExecutableKind::WindowsPe64);

    // Nobody writes into this pipe: a blocking open or read would hang here.
    const QString pipe = dir.filePath(QStringLiteral("pipe.exe"));
    // Opening a FIFO for reading with no writer would wait, so a FIFO must be reported as
    // NotRegular without being read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(classifyExecutableFile(pipe).kind, ExecutableKind::NotRegular);
    EXPECT_EQ(classifyExecutableFile(dir.path()).kind, ExecutableKind::NotRegular);

    const ExecutableInfo missing = classifyExecutableFile(dir.filePath(QStringLiteral("gone.exe")));
    EXPECT_EQ(missing.kind, ExecutableKind::Unreadable);
    // A file that cannot be opened reports the errno of the failure in error.
    EXPECT_EQ(missing.error, ENOENT);
}

} // namespace
