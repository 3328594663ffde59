#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace chartplay {

// The chart's stage picture (#STAGEFILE), or a drawn panel with the title
// when the chart has none or it cannot be read. The picture is read by
// loadPicture(), called once the window is on the screen.
class StagePanel : public QWidget {
public:
    StagePanel(const QString& title, const QString& picturePath, QWidget* parent = nullptr);

    void loadPicture();
    QSize sizeHint() const override { return {320, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString picturePath_;
    QImage picture_;
};

} // namespace chartplay
