/*
 * Builds fixed-layout song list records from field values and writes them to disk as one file.
 * fromRecord converts a SongRecord's text to code page 932. add checks the record count and the
 * chart path, then encode lays the fields out at the recordlayout offsets into a RecordBytes,
 * which is kept in records_ alongside any trailing bytes. write puts the records and trailing
 * bytes into a temporary file in the target folder, syncs it, and moves it into place by rename or
 * by link depending on overwrite.
 */
#include "songlist/SongListWriter.h"

#include "songlist/Cp932.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace songrack {
namespace {

// Lead bytes of double-byte characters in code page 932.
bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// write may write fewer bytes than asked, so the loop continues from where it stopped. EINTR is
// retried, and any other failure returns false with errno left for the caller to report.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

EncodedFields EncodedFields::fromRecord(const SongRecord& record)
{
    EncodedFields f;
    f.title = encodeCp932(record.title);
    f.genre = encodeCp932(record.genre);
    f.artist = encodeCp932(record.artist);
    f.level = record.level;
    f.rank = record.rank;
    f.bpm = record.bpm;
    f.player = record.player;
    f.midiFlag = record.midiFlag;
    f.bmpFlag = record.bmpFlag;
    f.chartPath = encodeCp932(record.chartPath);
    return f;
}

// Walks whole characters until the next one would pass width. With width 3 and "ab" followed by a
// two-byte character, cut goes 0, 1, 2, then stops because next would be 4, giving "ab" plus one
// space. A lead byte at the very end is dropped.
QByteArray SongListWriter::fitField(const QByteArray& cp932, int width)
{
    qsizetype cut = 0;
    while (cut < cp932.size()) {
        const qsizetype next = cut + (isLeadByte(static_cast<unsigned char>(cp932[cut])) ? 2 : 1);
        if (next > width || next > cp932.size())
            break;
        cut = next;
    }
    QByteArray field = cp932.left(cut);
    // The walk never lets cut exceed width, so the fill count is never negative.
    field.append(width - cut, ' ');
    return field;
}

QString SongListWriter::encode(const EncodedFields& f, RecordBytes* out)
{
    using namespace recordlayout;
    // The path is checked before any byte is written, so a refused record leaves out untouched.
    if (f.chartPath.size() > PathWidth)
        return QCoreApplication::translate("songrack::SongListWriter",
                                           "the chart path takes %1 bytes; a record holds %2").arg(f.chartPath.size()).arg(PathWidth);

    RecordBytes& r = *out;
    const auto put = [&](int offset, const QByteArray& bytes) { std::memcpy(r.data() + offset, bytes.constData(), bytes.size()); };
    put(TitleOffset, fitField(f.title, TitleWidth));
    put(GenreOffset, fitField(f.genre, GenreWidth));
    put(ArtistOffset, fitField(f.artist, ArtistWidth));
    r[LevelOffset] = static_cast<char>(f.level);
    r[RankOffset] = static_cast<char>(f.rank);
    std::uint32_t bits = 0;
    // The float's bits are copied out unchanged and then stored low byte first.
    std::memcpy(&bits, &f.bpm, sizeof bits);
    for (int i = 0; i < 4; ++i) // little-endian whatever the host
        r[BpmOffset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    r[PlayerOffset] = static_cast<char>(f.player);
    r[MidiOffset] = static_cast<char>(f.midiFlag);
    r[BmpOffset] = static_cast<char>(f.bmpFlag);
    // A path that fills its field exactly has no filling; a shorter one is
    // filled with spaces, which reach the player's command line.
    QByteArray path = f.chartPath;
    // The check above guarantees the fill count is not negative.
    path.append(PathWidth - path.size(), ' ');
    put(PathOffset, path);
    return {};
}

QString SongListWriter::add(const EncodedFields& fields)
{
    // The count is checked before encoding; addUnchanged skips this limit.
    if (count() >= MaxRecords)
        return QCoreApplication::translate("songrack::SongListWriter",
                                           "a song list holds at most %1 records").arg(MaxRecords);
    RecordBytes bytes{};
    const QString error = encode(fields, &bytes);
    if (!error.isEmpty())
        return error;
    records_.push_back(bytes);
    return {};
}

QString SongListWriter::add(const SongRecord& record)
{
    const EncodedFields fields = EncodedFields::fromRecord(record);
    // Only the chart path must survive the round trip; the other text fields accept the
    // replacement characters.
    if (decodeCp932(fields.chartPath.constData(), static_cast<int>(fields.chartPath.size())) != record.chartPath)
        return QCoreApplication::translate("songrack::SongListWriter",
                                           "the chart path holds characters that Shift-JIS cannot hold");
    return add(fields);
}

QString SongListWriter::write(const QString& path, bool overwrite) const
{
    if (records_.empty())
        return QCoreApplication::translate("songrack::SongListWriter", "no records to write");

    const QFileInfo info(path);
    // encodeName gives the local 8-bit file name that the POSIX calls below take.
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // This early check applies only without overwrite; the link step below catches a file that
    // appears after it.
    if (!overwrite && ::access(target.constData(), F_OK) == 0)
        return QCoreApplication::translate("songrack::SongListWriter", "the file already exists");

    // The temporary file is hidden in the target's own folder, so the rename or link stays on one
    // file system. mkstemp fills in the X's in place, so tempName then holds the real name.
    QByteArray tempName = folder + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0)
        return errnoText(errno);
    // fail closes and deletes the temporary file, then returns the text for the errno given.
    const auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tempName.constData());
        return errnoText(err);
    };

    // mkstemp makes the file private; a list is an ordinary document.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The umask is read by setting it and restoring it at once; with a mask of 022 the file
    // becomes 0644.
    if (::fchmod(fd, 0666 & ~mask) != 0)
        return fail(errno);
    for (const RecordBytes& r : records_)
        if (!writeAll(fd, r.data(), r.size()))
            return fail(errno);
    if (!writeAll(fd, trailing_.constData(), static_cast<size_t>(trailing_.size())))
        return fail(errno);
    // The data is synced before the name appears, so a crash cannot leave an empty file at the
    // target.
    if (::fsync(fd) != 0)
        return fail(errno);
    // By this point the descriptor is closed, so fail, which would close it again, is not used.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tempName.constData());
        return errnoText(err);
    }

    if (overwrite) {
        // rename replaces an existing target in one step.
        if (::rename(tempName.constData(), target.constData()) != 0) {
            const int err = errno;
            ::unlink(tempName.constData());
            return errnoText(err);
        }
        return {};
    }
    // link() refuses an existing name, so a file made since the check above
    // is not replaced either.
    if (::link(tempName.constData(), target.constData()) == 0) {
        ::unlink(tempName.constData());
        return {};
    }
    const int err = errno;
    // EEXIST means another file took the name after the early check.
    if (err == EEXIST) {
        ::unlink(tempName.constData());
        return QCoreApplication::translate("songrack::SongListWriter", "the file already exists");
    }
    // File systems without hard links: the check above has to do.
    if ((err == EPERM || err == EOPNOTSUPP || err == ENOSYS)
        && ::rename(tempName.constData(), target.constData()) == 0)
        return {};
    ::unlink(tempName.constData());
    // This is reached when link fails for another reason or the rename fallback fails; in both
    // cases the errno reported is the one from link.
    return errnoText(err);
}

} // namespace songrack
