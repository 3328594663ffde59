#pragma once

#include "chart/ChartFile.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;

namespace chartplay {

class ScoreView;
class StagePanel;

// The player's window, titled "PLAY <chart title>" for as long as the song
// plays: the front end watches for that title to know a song is on. It shows
// the chart's details and time, the stage picture (picture option) and the
// falling notes (score option).
class PlayWindow : public QWidget {
    Q_OBJECT
public:
    PlayWindow(const songrack::ChartFile& chart, const QString& chartPath, bool showPicture, bool showScore);

    static QString titleFor(const songrack::ChartFile& chart, const QString& chartPath);

    // Starts the song clock and, once the window is up, the slower work
    // (reading the stage picture).
    void startSong();
    double songSeconds() const;
    // Where the song's time comes from when it has sound: the sound heard.
    // Without one, the time since startSong().
    void setSongClock(std::function<double()> clock) { songClock_ = std::move(clock); }
    // A line under the song's details saying what went wrong with it; hidden when empty.
    void setStatus(const QString& text);

    // Closes the window without counting it as closed by hand.
    void closeQuietly();

signals:
    void shown();           // the window is on the screen
    void closedByUser();    // the window manager's close (or Alt+F4)

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();

    double length_;
    QElapsedTimer clock_;
    std::function<double()> songClock_;
    QLabel* status_ = nullptr;
    QTimer ticker_;
    QLabel* time_ = nullptr;
    QProgressBar* progress_ = nullptr;
    StagePanel* stage_ = nullptr;
    ScoreView* score_ = nullptr;
    bool announcedShown_ = false;
    bool closingQuietly_ = false;
};

} // namespace chartplay
