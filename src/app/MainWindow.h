#pragma once

#include "app/MainState.h"
#include "platform/Platform.h"
#include "ui/ColourDialog.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;

namespace songrack {

struct PlayerCommand;

// The main window: the compact jukebox with its fold-out details panel and
// list panel. It owns the state of the running program and every control;
// each control carries its toolkit name as its objectName.
//
// The handlers keep the names the program's documents use. Their bodies are
// grouped by subsystem: start-up and exits here, the layout in ui/, the
// details display in songlist/, playback in playback/, the window modes and
// gestures in ui/, the volume knob in volume/.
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
    std::optional<int> Form_Load();

    const MainState& state() const { return state_; }
    QTimer* timer1() const { return Timer1; }
    QMenu* contextMenu() const { return menu; }

    // --- start-up and exits
    void Command11_Click();
    void Form_Unload();
    void ed_Click();

    // --- details display
    void List1_Click();
    void Check1_Click();
    void Check2_Click();

    // --- playback
    bool PlayCurrentSong();
    void Command5_Click();
    void Command8_Click();
    void Command10_Click();
    void Command12_Click();
    void Command6_Click();
    void Command7_Click();
    void List1_DblClick();
    void Command4_Click();
    void Timer1_Timer();
    void Command2_Click();

    // --- window modes, gestures and the colour dialog
    void Command9_Click();
    void m_play_Click();
    void Command3_Click();
    void m_list_Click();
    void m_tb_Click();
    void m_temae_Click();
    void Command13_Click();
    void Form_MouseDown(int button, int shift, float x, float y);
    void Label6_MouseDown(int button, int shift, float x, float y);
    void Label7_MouseDown(int button, int shift, float x, float y);
    void Frame2_MouseDown(int button, int shift, float x, float y);
    void Frame3_MouseDown(int button, int shift, float x, float y);
    void Label1_MouseDown(int index, int button, int shift, float x, float y);
    void Command14_Click();
    ColourDialog* colourDialog() const { return Form2; }

    // --- volume knob
    void placeKnob();
    void picture1_MouseDown(int button, int shift, float x, float y);
    void picture1_MouseMove(int button, int shift, float x, float y);
    void picture1_MouseUp(int button, int shift, float x, float y);

    // The window's outer size in twips, frame included, as last set.
    int outerWidthTwips() const { return outerWidthTwips_; }
    int outerHeightTwips() const { return outerHeightTwips_; }
    void setOuterSizeTwips(int widthTwips, int heightTwips);

    void setBackColour(const QColor& colour);

signals:
    // The program must end now with this exit status.
    void endRequested(int status);
    // The playing flag, the current position, the shuffle or the loop flag
    // (or the list itself) may have changed: a handler that can change them
    // has just run. May come more than once for one press.
    void stateChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildMenu();
    void connectHandlers();

    // Focus rule: the off-screen Command1 passes the focus on to lt.
    void focusSink();
    void selectRow(int row);
    void readRecord(int recordNumber);
    QString startCommand(const PlayerCommand& command, int showMode);
    void reportLaunchFailure(const QString& text);
    void haltAfterFailedLaunch();
    void showMove();
    void showContextMenu(const QPoint& globalPos);
    void startWindowDrag();
    QPoint knobOrigin();
    void applyOuterSize(bool placeFromWindowSystem = false);

    // Start-up pieces.
    QString songListPathFromUser();
    bool loadInto(SongListFile& file, int* recordCount);
    void endProgram(int status, const QString& message = {});

    Platform& platform_;
    const QStringList arguments_;
    const QString programDirectoryAtStart_;
    MainState state_;
    int outerWidthTwips_ = 0;
    int outerHeightTwips_ = 0;
    bool loaded_ = false;

public:
    // Controls, named as the program's documents name them.
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* Command11 = nullptr;
    QPushButton* Command12 = nullptr;
    QPushButton* Command13 = nullptr;
    QPushButton* Command14 = nullptr;
    std::array<QLabel*, 5> Label1 {};
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    std::array<QLineEdit*, 3> Text1 {};
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;
    QFrame* Frame3 = nullptr;
    QListWidget* List1 = nullptr;
    QListWidget* lt = nullptr;
    std::array<QLabel*, 5> rankp {};
    QWidget* picture1 = nullptr;
    QTimer* Timer1 = nullptr;
    QMenu* menu = nullptr;
    QAction* m_temae = nullptr;
    QAction* m_tb = nullptr;
    QAction* m_play = nullptr;
    QAction* m_list = nullptr;
    QAction* br = nullptr;
    QAction* ed = nullptr;

private:
    QPointer<ColourDialog> Form2;
};

} // namespace songrack
