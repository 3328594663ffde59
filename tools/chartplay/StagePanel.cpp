/*
 * Paints either a fitted stage picture or a gradient panel with the title. It then paints the
 * song's base and overlay images over it. loadPicture starts the song pictures and a 33 ms timer,
 * and each tick of followSong asks songPictures_ for the images at songSeconds_ and repaints only
 * when they change. showSongPictures has to come before loadPicture, or the timer never starts.
 */
#include "StagePanel.h"

#include "BgaPictures.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

namespace chartplay {

StagePanel::StagePanel(const QString& title, const QString& picturePath, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , picturePath_(picturePath)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 120);
    // Pictures of a song change on the beat: thirty looks a second catch a
    // change within a frame or two.
    songTicker_.setInterval(33);
    // The timer starts only in loadPicture, and only when song pictures were given.
    connect(&songTicker_, &QTimer::timeout, this, &StagePanel::followSong);
}

StagePanel::~StagePanel() = default;

void StagePanel::showSongPictures(std::unique_ptr<BgaPictures> pictures, std::function<double()> songSeconds)
{
    songPictures_ = std::move(pictures);
    songSeconds_ = std::move(songSeconds);
}

void StagePanel::loadPicture()
{
    // followSong uses songPictures_ without a check, so the ticker is started only when pictures
    // are set.
    if (songPictures_) {
        songPictures_->start();
        songTicker_.start();
    }
    if (picturePath_.isEmpty())
        return;
    QImageReader reader(picturePath_);
    reader.setAutoTransform(true);
    // A stage picture is a small thing; a huge file is shown as the panel.
    if (reader.size().isValid() && qint64(reader.size().width()) * reader.size().height() > 16'000'000)
        return;
    // A failed read leaves picture_ null, which also falls back to the drawn panel.
    picture_ = reader.read();
    update();
}

void StagePanel::followSong()
{
    BgaPictures::Shown shown = songPictures_->show(songSeconds_());
    // Also catches a picture read after its moment had come.
    if (shown.base.cacheKey() == base_.cacheKey() && shown.overlay.cacheKey() == overlay_.cacheKey())
        return;
    base_ = std::move(shown.base);
    overlay_ = std::move(shown.overlay);
    update();
}

void StagePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintStage(p);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The base is drawn first and the overlay over it, each scaled to fit and centred.
    for (const QImage* layer : {&base_, &overlay_}) {
        if (layer->isNull())
            continue;
        // Worked example: a 640×480 image in a 320×300 panel becomes 320×240, placed 30 pixels
        // down.
        const QSize fitted = layer->size().scaled(size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), *layer);
    }
}

void StagePanel::paintStage(QPainter& p)
{
    p.fillRect(rect(), Qt::black);
    if (!picture_.isNull()) {
        const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, picture_);
        // Returning here skips the title panel whenever a stage picture exists.
        return;
    }
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(40, 30, 80));
    g.setColorAt(1, QColor(10, 60, 90));
    p.fillRect(rect().adjusted(6, 6, -6, -6), g);
    p.setPen(QColor(255, 255, 255, 200));
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, title_.trimmed());
    // The size is taken from the widget's own font, not from the enlarged title font, so STAGE is
    // 0.8 times the normal size.
    f.setPointSizeF(font().pointSizeF() * 0.8);
    f.setBold(false);
    p.setFont(f);
    p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignBottom | Qt::AlignRight,
               QCoreApplication::translate("chartplay::StagePanel", "STAGE"));
}

} // namespace chartplay
