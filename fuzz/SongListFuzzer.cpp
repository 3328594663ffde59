// The song list reader against any bytes: the input is a list file, loaded
// record by record the way start-up loads it, and every field is decoded; the
// same bytes are also decoded as one code page 932 field and trimmed.
//
// Besides "no crash, no sanitizer report", the target checks what the rest of
// the program relies on:
// - the file holds exactly size / 219 whole records, and end of file turns
//   true on the first read that finds fewer than 219 bytes, never before;
// - a peek never changes end of file;
// - a field of w bytes decodes to at most w characters and never to a NUL;
// - decoding, encoding and decoding again gives the same text (the list
//   maker checks a chart path that way);
// - trimming removes spaces at both ends and nothing else.

#include "songlist/Cp932.h"
#include "songlist/DetailsText.h"
#include "songlist/SongListFile.h"
#include "songlist/SongRecord.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace songrack;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "songlist_fuzzer: %s\n", what);
    std::abort();
}

void check(bool condition, const char* what)
{
    if (!condition)
        fail(what);
}

void checkTrim(const QString& text)
{
    const QString trimmed = trimSpaces(text);
    check(!trimmed.startsWith(u' ') && !trimmed.endsWith(u' '), "trimSpaces left a space at an end");
    check(text.contains(trimmed), "trimSpaces changed the text inside");
    check(trimSpaces(trimmed) == trimmed, "trimSpaces is not idempotent");
    // Only spaces go: what was cut off at the front is spaces alone.
    const qsizetype front = text.indexOf(trimmed);
    for (qsizetype i = 0; i < front; ++i)
        check(text.at(i) == u' ', "trimSpaces removed something other than a space");
}

void checkField(const QString& text, int width)
{
    check(text.size() <= width, "a field decoded to more characters than it has bytes");
    check(!text.contains(QChar(u'\0')), "a field decoded to a NUL");
    checkTrim(text);
}

void checkRoundTrip(const QString& decoded)
{
    const QByteArray encoded = encodeCp932(decoded);
    const QString again = decodeCp932(encoded.constData(), static_cast<int>(encoded.size()));
    check(again == decoded, "decode(encode(decode(bytes))) differs from decode(bytes)");
}

void checkRecord(const SongRecord& r)
{
    using namespace recordlayout;
    checkField(r.title, TitleWidth);
    checkField(r.genre, GenreWidth);
    checkField(r.artist, ArtistWidth);
    check(r.chartPath.size() <= PathWidth, "the chart path decoded to more characters than it has bytes");
    check(!bpmText(r.bpm).isEmpty(), "a BPM shows as nothing");
}

int listFile()
{
    static const int fd = memfd_create("songlist", MFD_CLOEXEC);
    if (fd < 0)
        fail("memfd_create failed");
    return fd;
}

void loadAsListFile(const uint8_t* data, size_t size)
{
    const int fd = listFile();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        fail("cannot write the list file");

    SongListFile file;
    const QString error = file.open(QStringLiteral("/proc/self/fd/%1").arg(fd));
    check(error.isEmpty(), "a readable list file did not open");
    const qint64 whole = static_cast<qint64>(size / recordlayout::Size);
    check(file.wholeRecordCount() == whole, "wholeRecordCount is not size / 219");

    // The load: read until end of file, as start-up does (it stops at 1000).
    SongRecord record;
    int n = 0;
    while (!file.atEnd() && n <= SongListFile::MaxSongs) {
        ++n;
        const bool got = file.read(n, &record);
        check(got == (n <= whole), "a read found a whole record where there is none, or missed one");
        check(file.atEnd() == !got, "end of file disagrees with the read");
        checkRecord(record);
        if (n == 1 && whole > 1) {
            // An onlooker's read between two of the load's reads changes nothing.
            SongRecord other;
            check(file.peek(static_cast<int>(whole) + 1, &other) == false, "a peek past the end found a record");
            check(!file.atEnd(), "a peek changed end of file");
        }
    }
    check(n == std::min<qint64>(whole + 1, SongListFile::MaxSongs + 1), "the load read a wrong number of records");

    // Record numbers that name no record read as nothing.
    for (const int bad : {0, -1, -2147483647})
        check(!file.peek(bad, &record), "a record number below 1 read a record");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1000 * songrack::recordlayout::Size)
        return -1; // more than the load ever reads: nothing new to learn
    loadAsListFile(data, size);

    // The same bytes as one text field of any width.
    const char* bytes = reinterpret_cast<const char*>(data);
    const int width = static_cast<int>(std::min<size_t>(size, 4096));
    const QString text = decodeCp932(bytes, width);
    checkField(text, width);
    checkRoundTrip(text);

    // Any text (here the bytes read as UTF-8) encodes to something that
    // decodes again, one character or '?' for each character.
    const QString anyText = QString::fromUtf8(bytes, width);
    const QByteArray encoded = encodeCp932(anyText);
    check(decodeCp932(encoded.constData(), static_cast<int>(encoded.size())).size() <= anyText.size(),
          "encoding made more characters than the text has");
    return 0;
}
