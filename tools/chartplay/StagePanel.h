#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace chartplay {

class BgaPictures;

// The chart's stage picture (#STAGEFILE), or a drawn panel with the title
// when the chart has none or it cannot be read; over it, the song's own
// pictures as the song reaches them. The pictures are read from
// loadPicture() on, called once the window is on the screen.
class StagePanel : public QWidget {
public:
    StagePanel(const QString& title, const QString& picturePath, QWidget* parent = nullptr);
    ~StagePanel() override;

    // The song's pictures, shown at the moment songSeconds tells.
    void showSongPictures(std::unique_ptr<BgaPictures> pictures, std::function<double()> songSeconds);

    void loadPicture();
    QSize sizeHint() const override { return {320, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintStage(QPainter& p);
    void followSong();

    QString title_;
    QString picturePath_;
    QImage picture_;

    std::unique_ptr<BgaPictures> songPictures_;
    std::function<double()> songSeconds_;
    QTimer songTicker_;
    QImage base_;
    QImage overlay_;
};

} // namespace chartplay
