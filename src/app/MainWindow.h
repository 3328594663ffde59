#pragma once

#include "app/MainState.h"
#include "playback/PlaybackEngine.h"
#include "platform/Platform.h"
#include "songlist/FolderScan.h"
#include "ui/ColourDialog.h"
#include "ui/NumberListModel.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;

namespace songrack {

// The main window's controls, by role. Each carries the object name that
// ui/ControlTable.h pairs with its role, so it can also be found by name.
struct MainWindowControls {
    // transport row
    QPushButton* previousButton = nullptr;
    QPushButton* playButton = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* stopButton = nullptr;
    QPushButton* pictureButton = nullptr;
    QPushButton* scoreButton = nullptr;
    QPushButton* listPanelButton = nullptr;
    // mode row
    QPushButton* playerPanelButton = nullptr;
    QPushButton* shuffleButton = nullptr;
    QPushButton* loopButton = nullptr;
    QLabel* positionLabel = nullptr;
    QLabel* slashLabel = nullptr;
    QLabel* songCountLabel = nullptr;
    // player panel: details
    QFrame* detailsBand = nullptr;
    std::array<QLabel*, 5> detailCaptions {}; // TITLE, GENRE, ARTIST, BPM, PLAYER
    QLineEdit* titleField = nullptr;
    QLineEdit* genreField = nullptr;
    QLineEdit* artistField = nullptr;
    QLabel* rankCaption = nullptr;
    std::array<QLabel*, 5> rankLabels {}; // EASY ... ? ? ? ? ?, one shown at a time
    QCheckBox* bmpFlagBox = nullptr;
    QLabel* bmpCaption = nullptr;
    QLineEdit* playerField = nullptr;
    QLineEdit* bpmField = nullptr;
    QCheckBox* midiFlagBox = nullptr;
    QLabel* midiCaption = nullptr;
    QLabel* levelCaption = nullptr;
    QLineEdit* levelField = nullptr;
    // player panel: tool row
    QFrame* toolBand = nullptr;
    QPushButton* openListButton = nullptr;
    QLabel* volumeTrack = nullptr;
    QWidget* volumeKnob = nullptr;
    QPushButton* minimiseButton = nullptr;
    QPushButton* colourButton = nullptr;
    // list panel
    QFrame* listBand = nullptr;
    QListWidget* songList = nullptr;
    // hidden helpers, below the window's lowest edge
    QListView* indexList = nullptr; // the play order's record numbers
    NumberListModel* indexRows = nullptr;
    QLineEdit* spareText = nullptr;
    QCheckBox* playerWindowSeenBox = nullptr;
    QPushButton* focusSinkButton = nullptr;
    // the watch and the context menu
    QTimer* watchTimer = nullptr;
    QMenu* contextMenu = nullptr;
    QAction* alwaysOnTopItem = nullptr;
    QAction* titleBarItem = nullptr;
    QAction* playerPanelItem = nullptr;
    QAction* listPanelItem = nullptr;
    QAction* setupSeparator = nullptr;
    QAction* openFolderItem = nullptr;
    QAction* choosePlayerItem = nullptr;
    QAction* menuSeparator = nullptr;
    QAction* exitItem = nullptr;
};

// The main window: the compact jukebox with its fold-out player panel and
// list panel. It owns the state of the running program and every control.
//
// Its code is split by concern: MainWindow.cpp wires the controls to their
// handlers and routes mouse events; MainWindowLayout.cpp builds the
// controls; MainWindowStartup.cpp loads a song list (a file, or a folder read
// into memory) and ends the program;
// MainWindowPlayback.cpp passes the playback buttons to the engine and shows
// what it says; MainWindowSetup.cpp chooses the player;
// MainWindowDetails.cpp shows a song's details; MainWindowModes.cpp holds the
// panels, title bar, always-on-top, dragging, the context menu and the
// colour dialog; MainWindowVolume.cpp the volume knob.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    // arguments: the program's arguments (without the program name);
    // programDirectory: the folder that holds the program's executable.
    MainWindow(Platform& platform, QStringList arguments, QString programDirectory,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence. Returns an exit status when it ended the program
    // (no path, wrong extension, a file that cannot be loaded at start-up).
    std::optional<int> start();

    const MainState& state() const { return state_; }
    // What plays: the window's buttons and the media controls both drive it.
    PlaybackEngine& engine() { return *engine_; }
    const PlaybackEngine& engine() const { return *engine_; }
    const MainWindowControls& ui() const { return ui_; }

    // --- start-up, opening lists and folders, and exits
    void openListClicked();
    // A song list file or a folder of charts, as a drop or the menu gives
    // it; the current list stays when it cannot be opened.
    void openChosenPath(const QString& path);
    void openFolderChosen();
    // A folder's charts are being read into a song list.
    bool folderScanRunning() const { return folderScan_ != nullptr; }

    // --- the player
    void choosePlayerChosen();
    // The player item's tip: which player a play would start, and why that one.
    void describePlayerInUse();
    // The window is closing: the player is told to quit, then the program ends.
    void quitPlayerAndEnd();
    void exitChosen();

    // --- details display
    void showSelectedDetails();

    // --- playback: the buttons' intents, passed to the engine
    void playClicked();
    void stopClicked();
    void scoreClicked();
    void pictureClicked();
    void previousClicked();
    void nextClicked();
    void songDoubleClicked();
    void loopClicked();
    void shuffleClicked();
    // The watch's tick, as the engine's timer runs it.
    void checkPlayerWindow();

    // --- window modes, gestures and the colour dialog
    void togglePlayerPanel();
    void toggleListPanel();
    void toggleTitleBar();
    void toggleAlwaysOnTop();
    // Enables the always-on-top item where the window manager offers the
    // state, and disables it, unticked and with a tip saying so, where not.
    void describeDesktopOffers();
    void minimiseClicked();
    void showColourDialog();
    ColourDialog* colourDialog() const { return colourDialog_; }
    // Presses that stand in for a menu bar and a title bar. buttons may hold
    // more than one button; at is in the pressed widget's own pixels.
    void backgroundPressed(Qt::MouseButtons buttons, QPoint at);
    void counterPressed(Qt::MouseButtons buttons);
    void bandPressed(Qt::MouseButtons buttons);

    // What only the player panel shows: its captions take the size of their
    // text (measuring the first text loads the window's face) and the open
    // button gets its icon (three pictures to decode). Nothing in the compact
    // window needs either before it is first on the screen: done then, or
    // earlier when the panel could first be seen (unfolded, or the title bar
    // gone, which brings the panel's top edge into the window).
    void preparePlayerPanel();

    // --- volume knob
    // Reads the sound level and puts the knob there.
    void placeVolumeKnob();
    // Places the knob unless it has been placed since the list was loaded.
    void ensureVolumeKnobPlaced();
    void knobPressed();
    void knobMoved();
    void knobReleased();

    // The window's outer size in twips, frame included, as last set.
    int outerWidthTwips() const { return outerWidthTwips_; }
    int outerHeightTwips() const { return outerHeightTwips_; }
    void setOuterSizeTwips(int widthTwips, int heightTwips);

    void setBackColour(const QColor& colour);

signals:
    // The program must end now with this exit status.
    void endRequested(int status);
    // Playing, the current position, shuffle or loop (or the list itself)
    // may have changed: a handler that can change them has just run. May
    // come more than once for one press.
    void stateChanged();
    // The window has been drawn on the screen for the first time. Start-up
    // work that the compact window does not show waits for this, so the
    // window comes up sooner.
    void firstShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildMenu();
    void describeForAccessibility();
    void connectHandlers();

    // After a button press the focus goes to the hidden focus sink, which
    // hands it on to the index list.
    void moveFocusToSink();
    void selectRow(int row);
    void readRecord(int recordIndex);
    void fillLists();
    void connectEngine();
    void setPlayButtonTip(const QString& tip);
    void showPhase(PlaybackEngine::Phase phase);
    void showLaunch();
    void showMove(int position);
    void showLoop(bool loop);
    void showShuffle(bool shuffle);
    void showContextMenu(const QPoint& globalPos);
    void startWindowDrag();
    QPoint knobOrigin();
    void applyOuterSize(bool placeFromWindowSystem = false);
    // The stderr line and the message box together.
    void reportError(const QString& text);

    // Start-up pieces.
    QString songListPathFromUser();
    // Opens a list file, or starts reading a folder; reopening says whether a
    // list is there to keep when this one fails.
    std::optional<int> openSongList(const QString& path, bool reopening);
    void resetToStartLook();
    void loadSongList(SongListFile list, const QString& path);
    void startFolderScan(const QString& folder, bool atStartUp);
    void cancelFolderScan();
    void folderScanFinished(const FolderScan::Result& result);
    // One message for every chart a folder's list left out and every place
    // passed over, by reason; empty when there were none.
    static QString leftOutMessage(const FolderScan::Result& result);
    void holdWatchWhile(const std::function<void()>& changeList);
    void endProgram(int status, const QString& message = {});

    Platform& platform_;
    const QStringList arguments_;
    const QString programDirectoryAtStart_;
    MainState state_;
    MainWindowControls ui_;
    int outerWidthTwips_ = 0;
    int outerHeightTwips_ = 0;
    bool loaded_ = false;
    bool knobPlaced_ = false;
    bool firstPaintSeen_ = false;
    bool playerPanelPrepared_ = false;
    PlaybackEngine* engine_ = nullptr;
    QPointer<ColourDialog> colourDialog_;
    // The folder being read into a song list, if any; a new open cancels it.
    FolderScan* folderScan_ = nullptr;
    bool folderScanAtStartUp_ = false;
};

} // namespace songrack
