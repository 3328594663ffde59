// The player's pictures of the song: which file a chart's name leads to,
// how the base and the layer are drawn over the stage, and reading ahead
// within a memory budget.

#include "BgaPictures.h"
#include "StagePanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace chartplay;

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

// A picture of two halves.
QImage halves(QImage::Format format, QColor left, QColor right)
{
    QImage image(20, 20, format);
    image.fill(right);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(0, 0, 10, 20, left);
    return image;
}

struct NameCase {
    const char* named;
    const char* found; // relative to the chart's folder; "" for none
};

const NameCase nameCases[] = {
    {"plain.bmp", "plain.bmp"},
    {"PLAIN.BMP", "plain.bmp"},
    {"kaze.bmp", "kaze.png"}, // named .bmp, shipped as .png
    {"photo.jpg", "Photo.JPG"},
    {"sub\\Pic.bmp", "sub/pic.BMP"},
    {"SUB\\Deep\\x.bmp", "sub/deep/X.png"}, // folders in another case, and a .png for the .bmp
    {"missing.bmp", ""},
    {"movie.mpg", ""}, // a film stays unread even when it is there
    {"movie.MPEG", ""},
    {"clip.avi", ""},
    {"clip.wmv", ""},
    {"clip.mp4", ""},
    {"clip.m4v", ""},
    {"clip.webm", ""},
    {"clip.mkv", ""},
    {"clip.ogv", ""},
    {"clip.flv", ""},
};

TEST(SongPictures, FindsPicturesByTheChartsNameRulesAndSkipsFilms)
{
    QTemporaryDir dir;
    for (const char* file : {"plain.bmp", "kaze.png", "Photo.JPG", "sub/pic.BMP", "sub/deep/X.png", "movie.mpg",
                             "movie.mpeg", "clip.avi", "clip.wmv", "clip.mp4", "clip.m4v", "clip.webm", "clip.mkv", "clip.ogv",
                             "clip.flv"})
        touch(dir.filePath(QString::fromLatin1(file)));
    for (const NameCase& c : nameCases) {
        const QString found = BgaPictures::locate(QString::fromLatin1(c.named), dir.path());
        const QString expected = *c.found ? dir.filePath(QString::fromLatin1(c.found)) : QString();
        EXPECT_EQ(QFileInfo(found).absoluteFilePath(), QFileInfo(expected).absoluteFilePath()) << c.named;
        EXPECT_EQ(found.isEmpty(), expected.isEmpty()) << c.named;
    }
}

TEST(SongPictures, TheFormatsChartsShipCanBeRead)
{
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const char* format : {"bmp", "png", "jpg", "jpeg"})
        EXPECT_TRUE(formats.contains(format)) << format;
}

// A chart's pictures in a folder of their own; the song's clock is a number
// the test sets.
class SongPicturesOnStage : public ::testing::Test {
protected:
    void write(const QString& name, const QImage& image) { ASSERT_TRUE(image.save(dir.filePath(name))) << name.toStdString(); }

    std::unique_ptr<BgaPictures> picturesOf(const QByteArray& chartText, qint64 budget = BgaPictures::DefaultBudgetBytes)
    {
        EXPECT_TRUE(chart.parse(chartText));
        return std::make_unique<BgaPictures>(chart, dir.path(), budget);
    }

    // Waits for the panel's next look at the song, then draws it.
    QImage drawnAt(StagePanel& panel, double seconds)
    {
        now = seconds;
        QTest::qWait(100);
        return panel.grab().toImage();
    }

    QTemporaryDir dir;
    songrack::ChartFile chart;
    double now = 0.0;
};

TEST_F(SongPicturesOnStage, LayerIsDrawnOverTheBaseWithBlackSeeThroughUnlessThePictureHasAlpha)
{
    const QColor green(0, 255, 0), blue(0, 0, 255), red(255, 0, 0);
    write("base.png", halves(QImage::Format_RGB32, green, blue));
    // Named .bmp in the chart, shipped as .png without an alpha channel.
    write("keyed.png", halves(QImage::Format_RGB32, Qt::black, red));
    // With an alpha channel: its black is meant, its clear half is clear.
    write("alpha.png", halves(QImage::Format_ARGB32, Qt::black, Qt::transparent));
    // 120 BPM: the base from 0 s; the layer keyed.bmp from 0 s, alpha.png from 2 s, none from 4 s.
    auto pictures = picturesOf("#BPM 120\n#BMP01 base.png\n#BMP02 keyed.bmp\n#BMP03 alpha.png\n"
                               "#00004:01\n#00007:02\n#00107:03\n#00207:0Z\n");
    BgaPictures* store = pictures.get();

    StagePanel panel(QStringLiteral("Title"), QString());
    panel.resize(200, 200);
    panel.showSongPictures(std::move(pictures), [this] { return now; });
    panel.loadPicture();
    store->waitUntilIdle();
    EXPECT_EQ(store->unshownCount(), 0);

    struct Look {
        double seconds;
        QColor left, right;
    };
    const Look looks[] = {
        {0.0, green, red},      // the layer's black shows the base; its red covers it
        {2.0, Qt::black, blue}, // the layer's own black is kept; its clear half shows the base
        {4.5, green, blue},     // the base alone
    };
    for (const Look& look : looks) {
        const QImage drawn = drawnAt(panel, look.seconds);
        EXPECT_EQ(drawn.pixelColor(50, 100), look.left) << "left at " << look.seconds << " s";
        EXPECT_EQ(drawn.pixelColor(150, 100), look.right) << "right at " << look.seconds << " s";
    }
}

TEST_F(SongPicturesOnStage, BasePicturesKeepTheirBlack)
{
    write("both.png", halves(QImage::Format_RGB32, Qt::black, Qt::white));
    auto pictures = picturesOf("#BPM 120\n#BMP01 both.png\n#00004:01\n");
    BgaPictures* store = pictures.get();
    StagePanel panel(QStringLiteral("Title"), QString());
    panel.resize(200, 200);
    panel.showSongPictures(std::move(pictures), [this] { return now; });
    panel.loadPicture();
    store->waitUntilIdle();
    const QImage drawn = drawnAt(panel, 0.5);
    EXPECT_EQ(drawn.pixelColor(50, 100), QColor(Qt::black));
    EXPECT_EQ(drawn.pixelColor(150, 100), QColor(Qt::white));
}

TEST_F(SongPicturesOnStage, ReadsAheadOnlyAsFarAsTheBudgetAllowsAndLetsPassedPicturesGo)
{
    write("one.png", halves(QImage::Format_RGB32, Qt::red, Qt::red));
    write("two.png", halves(QImage::Format_RGB32, Qt::green, Qt::green));
    // Base: one from 0 s, two from 1 s.
    auto pictures = picturesOf("#BPM 120\n#BMP01 one.png\n#BMP02 two.png\n#00004:0102\n", 1);
    pictures->start();
    pictures->waitUntilIdle(); // one picture read, and no room for another
    EXPECT_FALSE(pictures->show(0.0).base.isNull());
    // Once one has passed, two is read.
    EXPECT_TRUE(pictures->show(1.0).base.isNull());
    pictures->waitUntilIdle();
    EXPECT_EQ(pictures->show(1.0).base.pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(pictures->unshownCount(), 0);
}

TEST_F(SongPicturesOnStage, PicturesThatCannotBeShownAreCountedAndTheRestShows)
{
    write("good.png", halves(QImage::Format_RGB32, Qt::red, Qt::red));
    touch(dir.filePath("film.avi"));
    touch(dir.filePath("broken.png")); // not a picture at all
    auto pictures = picturesOf("#BPM 120\n#BMP01 film.avi\n#BMP02 broken.png\n#BMP03 missing.png\n#BMP04 good.bmp\n"
                               "#00004:01020304\n#00007:04\n");
    pictures->start();
    pictures->waitUntilIdle();
    EXPECT_EQ(pictures->unshownCount(), 3);
    EXPECT_TRUE(pictures->show(0.0).base.isNull());
    EXPECT_FALSE(pictures->show(0.0).overlay.isNull());
    EXPECT_FALSE(pictures->show(1.5).base.isNull());
}

} // namespace
