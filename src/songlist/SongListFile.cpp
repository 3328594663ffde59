/*
 * Reads fixed-size song records, either from an open list file by offset or from bytes held in
 * memory; open and openBytes pick the source, and close resets both. Record n starts at byte (n -
 * 1) * recordlayout::Size. read and readTitles update the end-of-file flag, while peek and
 * chartPath leave it alone. A chart path comes from the whole-path table when one is held, or else
 * is joined onto the list's folder.
 */
#include "songlist/SongListFile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <vector>
#include <unistd.h>

#include "platform/WineDrives.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace songrack {
namespace {

// Loops because pread may return fewer bytes than asked. It retries on EINTR, stops at end of file
// or on error, and returns the bytes read so far.
size_t readFileAt(int fd, off_t offset, char* into, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, into + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    return got;
}

} // namespace

// Returns empty, absolute, drive-root and drive paths unchanged, and every path when no folder is
// known; otherwise it joins them: "songs/a.bms" with "/data" gives "/data/songs/a.bms".
QString resolveChartPath(const QString& storedPath, const QString& listFolder)
{
    const QString path = trimTrailingSpaces(storedPath);
    // A path from the root of a Windows drive ("\BMS\a.bms", "\\server\...")
    // is no more relative than a drive path: Wine gives it its meaning.
    if (path.isEmpty() || listFolder.isEmpty() || path.startsWith(u'/') || path.startsWith(u'\\')
        || isDrivePath(path))
        return path;
    // Joined, not cleaned: ".." is the kernel's to follow from the list's real
    // folder, through whatever links lead to it.
    return listFolder.endsWith(u'/') ? listFolder + path : listFolder + u'/' + path;
}

SongListFile::~SongListFile() { close(); }

// Leaves the source closed, with no descriptor and no memory data, so its destructor closes
// nothing.
SongListFile::SongListFile(SongListFile&& other) noexcept
    : fd_(other.fd_), bytes_(std::move(other.bytes_)), wholeChartPaths_(std::move(other.wholeChartPaths_)),
      listFolder_(std::move(other.listFolder_)), inMemory_(other.inMemory_), eof_(other.eof_)
{
    other.fd_ = -1;
    other.inMemory_ = false;
}

SongListFile& SongListFile::operator=(SongListFile&& other) noexcept
{
    // Guards against self-move, where close() would wipe the very data being moved.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        bytes_ = std::move(other.bytes_);
        wholeChartPaths_ = std::move(other.wholeChartPaths_);
        listFolder_ = std::move(other.listFolder_);
        inMemory_ = other.inMemory_;
        eof_ = other.eof_;
        other.fd_ = -1;
        other.inMemory_ = false;
    }
    return *this;
}

QString SongListFile::open(const QString& path)
{
    close();
    const QByteArray native = path.toLocal8Bit();
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may
    // never come, before any window is shown; the pipe is refused below.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat st {};
    // st is zero-filled, so if fstat fails, S_ISDIR is false and the error becomes the
    // not-a-regular-file text.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return err == EISDIR ? QString::fromLocal8Bit(std::strerror(err))
                             : QCoreApplication::translate("songrack::SongListFile", "Not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Any bytes from an earlier memory source were cleared by close(), so reads go to the file.
    fd_ = fd;
    // Taken now: the working folder a relative list path was named from may
    // change later.
    listFolder_ = QFileInfo(path).absolutePath();
    eof_ = false;
    return {};
}

// The in-memory source has no list folder, so resolveChartPath returns stored relative paths
// unjoined.
void SongListFile::openBytes(QByteArray bytes, WholeChartPaths wholeChartPaths)
{
    close();
    bytes_ = std::move(bytes);
    wholeChartPaths_ = std::move(wholeChartPaths);
    inMemory_ = true;
}

void SongListFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    bytes_.clear();
    wholeChartPaths_.clear();
    listFolder_.clear();
    inMemory_ = false;
    eof_ = false;
}

size_t SongListFile::readAt(qint64 offset, char* into, size_t size) const
{
    // An open file takes precedence over memory bytes.
    if (fd_ >= 0)
        return readFileAt(fd_, static_cast<off_t>(offset), into, size);
    // An offset at or past the end gives 0; a short tail gives only the bytes that remain.
    if (!inMemory_ || offset >= bytes_.size())
        return 0;
    const size_t got = std::min(size, static_cast<size_t>(bytes_.size() - offset));
    std::memcpy(into, bytes_.constData() + offset, got);
    return got;
}

// Sets eof_ whenever the record is not whole, including record numbers below 1.
bool SongListFile::read(int recordNumber, SongRecord* record)
{
    const bool whole = peek(recordNumber, record);
    eof_ = !whole;
    return whole;
}

// The buffer starts zeroed, so a short or missing record decodes from the bytes read plus zeros,
// and numbers below 1 decode from all zeros.
bool SongListFile::peek(int recordNumber, SongRecord* record) const
{
    std::array<char, recordlayout::Size> bytes {};
    size_t got = 0;
    if (isOpen() && recordNumber >= 1)
        got = readAt(static_cast<qint64>(recordNumber - 1) * recordlayout::Size, bytes.data(), bytes.size());
    const bool whole = got == bytes.size();
    if (record)
        *record = SongRecord::decode(bytes);
    return whole;
}

QStringList SongListFile::readTitles(int limit, bool* more)
{
    QStringList titles;
    *more = false;
    if (!isOpen() || limit < 0) {
        eof_ = true;
        return titles;
    }
    // One record past the limit tells whether there are more.
    std::vector<char> bytes(static_cast<size_t>(limit + 1) * recordlayout::Size);
    const size_t got = readAt(0, bytes.data(), bytes.size());
    const int whole = static_cast<int>(got / recordlayout::Size);
    *more = whole > limit;
    eof_ = !*more;
    titles.reserve(std::min(whole, limit));
    for (int i = 0; i < std::min(whole, limit); ++i)
        titles.append(SongRecord::decodeTitle(bytes.data() + static_cast<size_t>(i) * recordlayout::Size));
    return titles;
}

// Returns empty for a record that is not whole. The whole-path table is keyed from 0, hence
// recordNumber - 1.
QString SongListFile::chartPath(int recordNumber) const
{
    SongRecord record;
    if (!peek(recordNumber, &record))
        return {};
    const auto whole = wholeChartPaths_.constFind(recordNumber - 1);
    if (whole != wholeChartPaths_.cend())
        return *whole;
    return resolveChartPath(record.chartPath, listFolder_);
}

// Counts only whole records, so 2.5 records' worth of bytes gives 2. For a file it uses fstat, so
// growth after opening is counted.
qint64 SongListFile::wholeRecordCount() const
{
    if (inMemory_)
        return bytes_.size() / recordlayout::Size;
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return 0;
    return static_cast<qint64>(st.st_size) / recordlayout::Size;
}

} // namespace songrack
