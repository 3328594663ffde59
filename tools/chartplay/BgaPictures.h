#pragma once

#include "chart/BgaTimeline.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace chartplay {

// The song's pictures (#BMPxx on channels 04 and 07), read ahead of their
// time on a thread of their own so the window never waits for a file.
//
// Pictures are read in the order the song first shows them and kept until
// the song has passed their last showing; at most a budget of decoded
// pictures is kept at once, and the reading waits for room when a chart
// holds more. A picture that is missing, unreadable, too large or a video
// (some charts name films as pictures) is simply not shown.
class BgaPictures {
public:
    static constexpr qint64 DefaultBudgetBytes = 256LL * 1024 * 1024;
    // A picture of a song is a few hundred pixels wide; a bigger one is a
    // mistake or an attack on the memory, and is left out.
    static constexpr qint64 MaxPixels = 16'000'000;

    BgaPictures(const songrack::ChartFile& chart, const QString& chartFolder,
                qint64 budgetBytes = DefaultBudgetBytes);
    ~BgaPictures();
    BgaPictures(const BgaPictures&) = delete;
    BgaPictures& operator=(const BgaPictures&) = delete;

    bool isEmpty() const { return timeline_.isEmpty(); }
    const songrack::BgaTimeline& timeline() const { return timeline_; }

    // Starts reading; without it nothing is read.
    void start();

    // What to draw at a moment of the song, base first: a null image where
    // nothing shows or its picture is not read (yet). Moving on lets go of
    // the pictures the song has passed.
    struct Shown {
        QImage base;
        QImage overlay;
    };
    Shown show(double seconds);

    // How many of the song's pictures cannot be shown. Once every picture
    // has been tried, standard error names them and says why.
    int unshownCount() const { return unshown_.load(std::memory_order_relaxed); }
    // Blocks until every picture has been tried or the budget is full (tests).
    void waitUntilIdle();

    // A picture's file by the charts' name rules, or empty when there is no
    // such file or the name is a video's.
    static QString locate(const QString& named, const QString& chartFolder,
                          songrack::FolderListings* listings = nullptr);
    static bool isVideoName(const QString& named);
    // The picture ready to draw: on the layer, black is see-through unless
    // the picture has an alpha channel of its own.
    static QImage prepare(const QImage& decoded, bool onOverlay);

private:
    struct Entry {
        QImage base;
        QImage overlay;
        double lastShown = 0.0;
    };
    struct Job {
        songrack::BgaTimeline::Use use;
        QString named; // as the chart names it
    };

    void readAll();
    void noteUnshown(const QString& named, const QString& why);
    void reportUnshown() const; // with the lock held
    qint64 bytesOf(const Entry& entry) const;

    songrack::BgaTimeline timeline_;
    QString chartFolder_;
    std::vector<Job> jobs_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    QHash<int, Entry> pictures_; // by #BMPxx index
    qint64 budgetBytes_;
    qint64 heldBytes_ = 0;
    double passed_ = -1e300;
    size_t nextJob_ = 0;
    bool waitingForRoom_ = false;
    bool stopping_ = false;
    bool finished_ = false;
    std::atomic<int> unshown_{0};
    QStringList unshownNotes_;
    std::thread reader_;
};

} // namespace chartplay
