/*
 * Reads a chart's background pictures ahead of the song on one reader thread and hands the window
 * the decoded ones for any moment. The constructor turns each timeline use into a job. start()
 * launches readAll(), which takes jobs in order under mutex_, locates and decodes each file with
 * the lock free, and stores the result in pictures_ while heldBytes_ stays under the budget.
 * show() runs on the window's side: it moves passed_ forward, lets go of every picture the song
 * has passed, and wakes the reader if it was waiting for room. The destructor sets stopping_ and
 * joins, so any decode already running finishes first.
 */
#include "BgaPictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstdio>

namespace chartplay {

using songrack::BgaTimeline;
using songrack::ChartFile;

// Jobs keep the order uses() lists them in, and the reader takes them from the front.
BgaPictures::BgaPictures(const ChartFile& chart, const QString& chartFolder, qint64 budgetBytes)
    : timeline_(chart)
    , chartFolder_(chartFolder)
    , budgetBytes_(budgetBytes)
{
    // Only the names here: finding the files is the reader's work, off the
    // window's thread.
    for (const BgaTimeline::Use& use : timeline_.uses())
        jobs_.push_back({use, chart.bmpFile(use.picture)});
}

BgaPictures::~BgaPictures()
{
    {
        // The flag is set under the lock so the reader sees it at its next check or when
        // notify_all ends its wait for room.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (reader_.joinable())
        reader_.join();
}

void BgaPictures::start()
{
    // Calling it twice starts one thread only. With no jobs no thread starts, and waitUntilIdle()
    // then returns at once.
    if (!reader_.joinable() && !jobs_.empty())
        reader_ = std::thread([this] { readAll(); });
}

bool BgaPictures::isVideoName(const QString& named)
{
    static const QStringList videos{QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("avi"),
                                    QStringLiteral("wmv"), QStringLiteral("mp4"),  QStringLiteral("m4v"),
                                    QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("ogv"),
                                    QStringLiteral("flv")};
    // Only the suffix counts, in any case and after trimming: " a.MP4 " is a film, and a name
    // without a suffix never is.
    return videos.contains(QFileInfo(named.trimmed()).suffix().toLower());
}

QString BgaPictures::locate(const QString& named, const QString& chartFolder, songrack::FolderListings* listings)
{
    // A blank or film name gives empty before any lookup on disk, and the reader then gives the
    // reason.
    if (named.trimmed().isEmpty() || isVideoName(named))
        return {};
    const QString found = ChartFile::locateReferencedFile(named, chartFolder, true, listings);
    if (!found.isEmpty())
        return found;
    // Charts made on Windows name their folders in any case ("BGA\\a.bmp"
    // for a folder "bga"): each folder of the name is matched without
    // regard to case, as the sounds' are, and the file by the picture rule.
    const QStringList parts = QString(named).replace(u'\\', u'/').trimmed().split(u'/', Qt::SkipEmptyParts);
    // A bare file name has no folder to match, so the first lookup was its only chance.
    if (parts.size() < 2)
        return {};
    QString folder = chartFolder;
    // Every part but the last is a folder: "BGA\\sub\\a.bmp" walks to chartFolder/bga, then to its
    // sub by the names on disk, then looks up "a.bmp" there.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        // Hidden folders count too. Where several differ only by case, the first one listed wins.
        const QStringList entries = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        const auto same = std::find_if(entries.begin(), entries.end(), [&](const QString& entry) {
            return entry.compare(parts[i], Qt::CaseInsensitive) == 0;
        });
        // A folder with no match ends the search; no file is guessed.
        if (same == entries.end())
            return {};
        folder += u'/' + *same;
    }
    return ChartFile::locateReferencedFile(parts.last(), folder, true, listings);
}

QImage BgaPictures::prepare(const QImage& decoded, bool onOverlay)
{
    if (decoded.isNull())
        return {};
    // Decided on the decoded picture, because after the conversion every picture has an alpha
    // channel.
    const bool keyBlack = onOverlay && !decoded.hasAlphaChannel();
    // Premultiplied: what the painter draws fastest. Pictures without an
    // alpha channel come out opaque, so only pure black needs keying.
    QImage image = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only pixels that are exactly opaque black become 0, fully transparent in premultiplied form.
    // Near-black pixels stay as they are.
    if (keyBlack) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (line[x] == 0xFF000000u)
                    line[x] = 0;
        }
    }
    return image;
}

void BgaPictures::noteUnshown(const QString& named, const QString& why)
{
    // The count is atomic and needs no lock. The notes are shared with reportUnshown() and so are
    // taken under mutex_.
    ++unshown_;
    std::lock_guard lock(mutex_);
    unshownNotes_ << QStringLiteral("%1 (%2)").arg(named.trimmed(), why);
}

void BgaPictures::reportUnshown() const
{
    // Said once, when every picture has been tried: a chart missing
    // hundreds of pictures gets one line, not hundreds.
    if (unshownNotes_.isEmpty())
        return;
    // With twelve notes, for example, the first five are named and then "; and 7 more" follows.
    constexpr qsizetype Named = 5;
    QString list = unshownNotes_.mid(0, Named).join(QStringLiteral("; "));
    if (unshownNotes_.size() > Named)
        list += QCoreApplication::translate("chartplay::BgaPictures", "; and %1 more").arg(unshownNotes_.size() - Named);
    const QString line =
        QCoreApplication::translate("chartplay::BgaPictures", "pictures of the song that cannot be shown: %1").arg(list);
    std::fprintf(stderr, "chartplay.exe: %s\n", line.toLocal8Bit().constData());
}

qint64 BgaPictures::bytesOf(const Entry& entry) const
{
    // A layer the picture is not used on is a null image of size zero, so a picture used on one
    // layer costs one copy.
    return entry.base.sizeInBytes() + entry.overlay.sizeInBytes();
}

void BgaPictures::readAll()
{
    // Charts name many pictures in one folder: it is listed once.
    songrack::FolderListings listings;
    // Each turn takes one job under the lock, reads the file with the lock free, then stores the
    // picture under the lock again.
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            for (;;) {
                // Both stopping and running out of jobs mark the reader finished and wake
                // waitUntilIdle(). The report is printed only when the jobs ran out, not on the
                // way down.
                if (stopping_ || nextJob_ >= jobs_.size()) {
                    finished_ = true;
                    idle_.notify_all();
                    if (!stopping_)
                        reportUnshown();
                    return;
                }
                // The budget is checked before reading, not after, so the next picture can take
                // heldBytes_ past budgetBytes_ by up to its own size.
                if (heldBytes_ < budgetBytes_)
                    break;
                // Waiting for room counts as idle for waitUntilIdle(). show() clears the flag and
                // wakes the reader once it frees a picture.
                waitingForRoom_ = true;
                idle_.notify_all();
                wake_.wait(lock);
            }
            job = jobs_[nextJob_++];
            if (job.use.lastShown <= passed_) {
                ++unshown_; // the song went past it while the reading waited
                continue;
            }
        }

        const QString path = locate(job.named, chartFolder_, &listings);
        if (path.isEmpty()) {
            // locate() also gives empty for a film's name, so the reason is told apart here.
            noteUnshown(job.named, isVideoName(job.named)
                                       ? QCoreApplication::translate("chartplay::BgaPictures", "a film, not a picture")
                                       : QCoreApplication::translate("chartplay::BgaPictures", "no such file"));
            continue;
        }
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // size() reads only the header, so a picture over MaxPixels is refused before its pixels
        // are decoded. When the header gives no size, the picture is decoded and checked
        // afterwards.
        const QSize size = reader.size();
        QImage decoded;
        if (!size.isValid() || qint64(size.width()) * size.height() <= MaxPixels)
            decoded = reader.read();
        if (decoded.isNull() || qint64(decoded.width()) * decoded.height() > MaxPixels) {
            // The reader's own error is given when decoding failed with one. Otherwise the limit
            // is named, e.g. MaxPixels 16'000'000 shows as 16.
            noteUnshown(job.named, decoded.isNull() && reader.error() != QImageReader::UnknownError
                                       ? reader.errorString()
                                       : QCoreApplication::translate("chartplay::BgaPictures",
                                                                     "larger than %1 million pixels")
                                             .arg(MaxPixels / 1'000'000));
            continue;
        }
        Entry entry;
        entry.lastShown = job.use.lastShown;
        // Only the layers the timeline uses it on are prepared. A picture on both layers gets two
        // copies, with black keyed out on the overlay one.
        if (job.use.onBase)
            entry.base = prepare(decoded, false);
        if (job.use.onOverlay)
            entry.overlay = prepare(decoded, true);

        std::lock_guard lock(mutex_);
        // The song may have passed the picture during the decode. It is then dropped, not stored,
        // so heldBytes_ counts only pictures still to come.
        if (entry.lastShown <= passed_) {
            ++unshown_;
            continue;
        }
        heldBytes_ += bytesOf(entry);
        pictures_.insert(job.use.picture, std::move(entry));
    }
}

BgaPictures::Shown BgaPictures::show(double seconds)
{
    // Read before taking the lock; this class writes timeline_ only in its constructor.
    const BgaTimeline::Frame frame = timeline_.at(seconds);
    std::lock_guard lock(mutex_);
    // A smaller seconds, as after a seek back, leaves passed_ and the held pictures as they are.
    if (seconds > passed_) {
        passed_ = seconds;
        bool freed = false;
        for (auto it = pictures_.begin(); it != pictures_.end();) {
            if (it->lastShown <= seconds) {
                heldBytes_ -= bytesOf(*it);
                it = pictures_.erase(it);
                freed = true;
            } else {
                ++it;
            }
        }
        // The reader is woken only when room was made while it waited. Otherwise it would wake
        // only to find the budget still full.
        if (freed && waitingForRoom_) {
            waitingForRoom_ = false; // the reader is busy again from here
            wake_.notify_all();
        }
    }
    Shown shown;
    // Index 0 means nothing on that layer. A picture not read yet gives value()'s default Entry,
    // and so a null image.
    if (frame.base != 0)
        shown.base = pictures_.value(frame.base).base;
    if (frame.overlay != 0)
        shown.overlay = pictures_.value(frame.overlay).overlay;
    return shown;
}

void BgaPictures::waitUntilIdle()
{
    std::unique_lock lock(mutex_);
    // Without a started reader there is nothing to wait for.
    if (!reader_.joinable())
        return;
    // Also returns when the reader waits for room, because it will not move on until show() frees
    // a picture.
    idle_.wait(lock, [this] { return finished_ || waitingForRoom_; });
}

} // namespace chartplay
