/*
 * Reads a file only when both the path and the opened descriptor turn out to be a regular file.
 * The path is checked with stat before opening and the descriptor again with fstat after, and each
 * check can stop with the kind found. The file is then refused when too large, or its first
 * maxBytes are read in a blocking loop.
 */
#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace songrack {
namespace {

RegularFileRead::Outcome kindOf(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return RegularFileRead::Outcome::Directory;
    return S_ISREG(st.st_mode) ? RegularFileRead::Outcome::Read : RegularFileRead::Outcome::NotRegular;
}

} // namespace

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes, WhenLarger whenLarger)
{
    using Outcome = RegularFileRead::Outcome;
    RegularFileRead result;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        result.error = errno;
        return result;
    }
    if ((result.outcome = kindOf(st)) != Outcome::Read)
        return result;
    // O_NONBLOCK: the file may have been swapped for a pipe since the stat.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.outcome = Outcome::Failed;
        result.error = errno;
        return result;
    }
    // A failed fstat leaves outcome at Read, which becomes Failed with errno; a Directory or
    // NotRegular kind is returned as it stands, with error 0.
    if (::fstat(fd, &st) != 0 || (result.outcome = kindOf(st)) != Outcome::Read) {
        if (result.outcome == Outcome::Read) {
            result.outcome = Outcome::Failed;
            result.error = errno;
        }
        ::close(fd);
        return result;
    }
    result.size = st.st_size;
    // With ReadTheStart a 10000-byte file and maxBytes 4096 give size 10000 and 4096 bytes.
    if (st.st_size > maxBytes && whenLarger == WhenLarger::Refuse) {
        ::close(fd);
        result.outcome = Outcome::TooLarge;
        return result;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    result.bytes.resize(static_cast<qsizetype>(std::min<qint64>(st.st_size, maxBytes)));
    qsizetype got = 0;
    while (got < result.bytes.size()) {
        const ssize_t n = ::read(fd, result.bytes.data() + got, static_cast<size_t>(result.bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.outcome = Outcome::Failed;
            result.error = errno;
            result.bytes.clear();
            ::close(fd);
            return result;
        }
        // The file may have shrunk since fstat; the truncate below keeps only what was read.
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    result.bytes.truncate(got);
    return result;
}

} // namespace songrack
