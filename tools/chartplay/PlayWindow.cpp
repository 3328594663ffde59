/*
 * Builds the player's window from a chart's headers and keeps its time display moving while the
 * song plays. The constructor lays out the title, details, progress and status, and optionally the
 * stage panel with the song's pictures and the score view, both of which read the time through
 * songSeconds(). startSong() starts the clock and ticker and watches the native window. Its first
 * expose emits shown() and then queues loading of the stage picture. A close by hand emits
 * closedByUser(); closeQuietly() closes without that signal.
 */
#include "PlayWindow.h"

#include "BgaPictures.h"
#include "ScoreView.h"
#include "StagePanel.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>

namespace chartplay {
namespace {

// Gives minutes and zero-padded seconds, with negatives shown as 0:00: 125.7 gives "2:05".
QString clockText(double seconds)
{
    const int s = std::max(0, int(seconds));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString PlayWindow::titleFor(const songrack::ChartFile& chart, const QString& chartPath)
{
    QString title = chart.title();
    // A blank title falls back to the chart's file name, e.g. "PLAY song.bms".
    if (title.trimmed().isEmpty())
        title = QFileInfo(chartPath).fileName();
    return QStringLiteral("PLAY ") + title;
}

PlayWindow::PlayWindow(const songrack::ChartFile& chart, const QString& chartPath, bool showPicture, bool showScore)
    : length_(chart.lengthSeconds())
{
    setWindowTitle(titleFor(chart, chartPath));
    setObjectName(QStringLiteral("PlayWindow"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(28, 28, 36));
    pal.setColor(QPalette::WindowText, QColor(230, 230, 240));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);

    auto* title = new QLabel(chart.title().trimmed().isEmpty() ? QFileInfo(chartPath).fileName() : chart.title().trimmed());
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    outer->addWidget(title);

    QStringList facts;
    if (!chart.artist().trimmed().isEmpty())
        facts << chart.artist().trimmed();
    if (!chart.genre().trimmed().isEmpty())
        facts << chart.genre().trimmed();
    // The 'g' format with seven digits shows 150 as "150" and 145.5 as "145.5".
    facts << tr("BPM %1").arg(chart.bpm(), 0, 'g', 7);
    if (!chart.header("PLAYLEVEL").trimmed().isEmpty())
        facts << tr("LEVEL %1").arg(chart.header("PLAYLEVEL").trimmed());
    auto* details = new QLabel(facts.join(QStringLiteral("  /  ")));
    outer->addWidget(details);

    auto* timeRow = new QHBoxLayout;
    progress_ = new QProgressBar;
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(8);
    // Adding 0.999 before truncating rounds the length up: 95.2 s shows as 1:36. The time shown is
    // capped at 95.2, so it reads 1:35 at most.
    time_ = new QLabel(clockText(0) + QStringLiteral(" / ") + clockText(length_ + 0.999));
    timeRow->addWidget(progress_, 1);
    timeRow->addWidget(time_);
    outer->addLayout(timeRow);

    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("StatusLine"));
    status_->setWordWrap(true);
    status_->setToolTip(tr("What could not be played of this song"));
    status_->hide();
    outer->addWidget(status_);

    if (showPicture || showScore) {
        auto* stageRow = new QHBoxLayout;
        if (showPicture) {
            const QString folder = QFileInfo(chartPath).absolutePath();
            const QString stageFile = chart.header("STAGEFILE");
            // Without a STAGEFILE header the panel gets an empty path.
            const QString picture =
                stageFile.trimmed().isEmpty() ? QString() : songrack::ChartFile::locateReferencedFile(stageFile, folder, true);
            stage_ = new StagePanel(chart.title(), picture);
            stage_->setObjectName(QStringLiteral("StagePanel"));
            // A chart without background pictures hands none to the panel. Otherwise the panel
            // takes the pictures and asks songSeconds() for the moment.
            if (auto songPictures = std::make_unique<BgaPictures>(chart, folder); !songPictures->isEmpty())
                stage_->showSongPictures(std::move(songPictures), [this] { return songSeconds(); });
            stageRow->addWidget(stage_, 1);
        }
        if (showScore) {
            score_ = new ScoreView(chart.notes(), [this] { return songSeconds(); });
            score_->setObjectName(QStringLiteral("ScoreView"));
            stageRow->addWidget(score_);
        }
        outer->addLayout(stageRow, 1);
    }
    // Room for the picture and every lane (sixteen when the chart has both sides).
    resize(showPicture || showScore ? sizeHint().expandedTo(QSize(showPicture ? 600 : 300, 400)) : QSize(420, 110));

    // The score moves smoothly; without it a few updates a second show the time.
    ticker_.setInterval(score_ ? 33 : 250);
    connect(&ticker_, &QTimer::timeout, this, &PlayWindow::tick);
}

void PlayWindow::startSong()
{
    // songSeconds() gives 0 until this runs, even when a song clock is already set.
    clock_.start();
    ticker_.start();
    // winId() creates the native window so that windowHandle() is not null when the filter is
    // installed.
    winId();
    windowHandle()->installEventFilter(this);
}

double PlayWindow::songSeconds() const
{
    if (!clock_.isValid())
        return 0.0;
    // Capped at the length so the bar and the clock stop at the end: a song clock past 95.2 still
    // gives 95.2.
    return std::min(length_, songClock_ ? songClock_() : clock_.nsecsElapsed() / 1e9);
}

void PlayWindow::setStatus(const QString& text)
{
    status_->setText(text);
    status_->setAccessibleName(text);
    // An empty text hides the line so it takes no room.
    status_->setVisible(!text.isEmpty());
}

void PlayWindow::tick()
{
    const double t = songSeconds();
    time_->setText(clockText(t) + QStringLiteral(" / ") + clockText(length_ + 0.999));
    // Progress is in thousandths, and a zero length shows a full bar.
    progress_->setValue(length_ > 0 ? int(t / length_ * 1000) : 1000);
    if (score_)
        score_->update();
}

bool PlayWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the first expose counts, and only when the window really is exposed, because an Expose
    // event also comes when it becomes hidden.
    if (watched == windowHandle() && event->type() == QEvent::Expose && !announcedShown_ && windowHandle()->isExposed()) {
        announcedShown_ = true;
        emit shown();
        // The window is up: now the slower work.
        if (stage_)
            QTimer::singleShot(0, stage_, [stage = stage_] { stage->loadPicture(); });
    }
    return QWidget::eventFilter(watched, event);
}

void PlayWindow::closeQuietly()
{
    // Set before close() so that closeEvent() sees it and emits nothing.
    closingQuietly_ = true;
    ticker_.stop();
    close();
}

void PlayWindow::closeEvent(QCloseEvent* event)
{
    // Every close is accepted; only the signal depends on how the close came.
    event->accept();
    if (!closingQuietly_) {
        ticker_.stop();
        emit closedByUser();
    }
}

} // namespace chartplay
