#include "app/MainWindow.h"

#include "platform/ProcessLauncher.h"
#include "platform/UserDialogs.h"
#include "platform/WindowManager.h"
#include "playback/PlayerCommand.h"
#include "ui/ColourDialog.h"
#include "ui/Twips.h"
#include "ui/WindowStyle.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace songrack {
namespace {

const QString OpenDialogFilter = QStringLiteral(
    "*.sdt;*.spq(BMSﾘｽﾄ)|*.sdt;*.spq|*.sdt(BMSﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ)|*.sdt|*.spq(Songrackﾘｽﾄﾌｧｲﾙ)|*.spq");

void printError(const QString& line)
{
    std::fprintf(stderr, "songrack: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The toolkit's mouse-button bits: 1 left, 2 right, 4 middle.
int buttonBits(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int shiftBits(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace

MainWindow::MainWindow(Platform& platform, QStringList arguments, QString programDirectory, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , platform_(platform)
    , arguments_(std::move(arguments))
    , programDirectoryAtStart_(std::move(programDirectory))
{
    buildLayout();
    connectHandlers();
    // A window manager may redraw the frame after the window is mapped (a
    // fixed-size window loses its resize handle): keep the outer size.
    platform_.windowManager.onFrameChange(this, [this] {
        if (outerWidthTwips_ > 0)
            applyOuterSize(true);
    });
}

MainWindow::~MainWindow()
{
    if (Form2)
        delete Form2.data();
}

void MainWindow::connectHandlers()
{
    connect(Command2, &QPushButton::clicked, this, &MainWindow::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &MainWindow::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &MainWindow::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &MainWindow::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &MainWindow::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &MainWindow::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &MainWindow::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &MainWindow::Command9_Click);
    connect(Command10, &QPushButton::clicked, this, &MainWindow::Command10_Click);
    connect(Command11, &QPushButton::clicked, this, &MainWindow::Command11_Click);
    connect(Command12, &QPushButton::clicked, this, &MainWindow::Command12_Click);
    connect(Command13, &QPushButton::clicked, this, &MainWindow::Command13_Click);
    connect(Command14, &QPushButton::clicked, this, &MainWindow::Command14_Click);

    connect(List1, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    connect(Check1, &QCheckBox::stateChanged, this, [this] { Check1_Click(); });
    connect(Check2, &QCheckBox::stateChanged, this, [this] { Check2_Click(); });
    connect(Timer1, &QTimer::timeout, this, &MainWindow::Timer1_Timer);

    // A menu item's check mark is the mode's state and its handler reads it
    // before deciding which way to go: undo the toolkit's own toggle first.
    const auto bindItem = [this](QAction* action, void (MainWindow::*handler)()) {
        connect(action, &QAction::triggered, this, [this, action, handler] {
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            (this->*handler)();
        });
    };
    bindItem(m_temae, &MainWindow::m_temae_Click);
    bindItem(m_tb, &MainWindow::m_tb_Click);
    bindItem(m_play, &MainWindow::m_play_Click);
    bindItem(m_list, &MainWindow::m_list_Click);
    bindItem(ed, &MainWindow::ed_Click);

    // Presses on labels and bands never reach the window background; the
    // ones that react run their handlers.
    for (QLabel* l : findChildren<QLabel*>())
        l->installEventFilter(this);
    for (QFrame* f : { Frame1, Frame2, Frame3 })
        f->installEventFilter(this);
    picture1->installEventFilter(this);
    Command1->installEventFilter(this);
    for (QLineEdit* t : { Text1[0], Text1[1], Text1[2], Text2, Text4 })
        t->installEventFilter(this);
}

// ---------------------------------------------------------------- start-up

QString MainWindow::songListPathFromUser()
{
    const QString chosen = platform_.dialogs.openFileName(this, OpenDialogFilter);
    // A cancelled dialog gives the file name of its previous use.
    if (!chosen.isEmpty())
        state_.lastDialogFile = chosen;
    return state_.lastDialogFile;
}

std::optional<int> MainWindow::Form_Load()
{
    const bool reopening = loaded_;
    hide();

    QString path = arguments_.join(u' ');
    if (path.isEmpty())
        path = songListPathFromUser();
    if (path.isEmpty())
        return 0;

    const QString extension = path.right(4).toLower();
    if (extension != QLatin1String(".sdt") && extension != QLatin1String(".spq")) {
        printError(QStringLiteral("%1: not a song list (the name must end in .sdt or .spq)").arg(path));
        return 2;
    }

    // The new file is checked before the old list is torn down, so a reopen
    // that fails leaves the program as it was.
    SongListFile file;
    QString failure = file.open(path);
    if (failure.isEmpty() && !file.read(1, nullptr))
        failure = QStringLiteral("it holds no songs (a song list holds whole records of 219 bytes)");
    if (!failure.isEmpty()) {
        const QString text = QStringLiteral("Cannot load the song list %1: %2").arg(path, failure);
        printError(text);
        platform_.dialogs.message(this, text);
        if (!reopening)
            return 1;
        show();
        return std::nullopt;
    }

    if (!reopening) {
        // The client area opens 150 twips from the left and 405 from the top
        // of the screen. Placed before the native window exists, the toolkit
        // puts the client itself there; the window manager frames it.
        move(twipsToPixels(150), twipsToPixels(405));
    }
    setWindowTitle(QStringLiteral("Songrack"));
    // A reopen brings the window back to its start-up look together with the
    // check marks, so the marks and the window always agree.
    if (!m_tb->isChecked())
        ToggleCaptionStyle(platform_.windowManager, this);
    Command9->setText(QStringLiteral("詳細↓"));
    Command3->setText(QStringLiteral(">"));
    m_play->setChecked(false);
    m_list->setChecked(false);
    m_tb->setChecked(true);
    setOuterSizeTwips(3460, 1160);
    List1->setFixedHeight(40);
    placeKnob();
    state_.pictureOption = QStringLiteral(" -a+");
    state_.scoreOption = QStringLiteral(" -w+");
    state_.shuffle = 0;
    state_.loop = 1;
    state_.programDirectory = programDirectoryAtStart_;
    {
        const QSignalBlocker block(List1);
        List1->clear();
    }
    lt->clear();

    state_.songListFile = std::move(file);
    state_.songListPath = path;
    state_.listExtension = extension;

    // Every record is read once; only the trimmed titles and the record
    // indexes stay. The read that finds the end makes one row too many.
    int i = 0;
    bool cut = false;
    {
        const QSignalBlocker block(List1);
        SongListFile& songs = state_.songListFile;
        while (!songs.atEnd()) {
            state_.orderTable[static_cast<size_t>(i)] = static_cast<std::int16_t>(i);
            lt->addItem(QString::number(i));
            ++i;
            songs.read(i, &state_.recordBuffer);
            if (i > SongListFile::MaxSongs && !songs.atEnd()) {
                // Record 1000 is there: the order table holds no more.
                cut = true;
                break;
            }
            List1->addItem(trimSpaces(state_.recordBuffer.title));
        }
    }
    if (!cut) {
        delete List1->takeItem(i - 1);
        state_.songCount = i - 1;
    } else {
        state_.songCount = SongListFile::MaxSongs;
    }
    Label6->setText(QString::number(state_.songCount));

    if (state_.currentPosition >= state_.songCount)
        state_.currentPosition = 0;
    selectRow(0);
    selectRow(state_.currentPosition);
    List1_Click();
    if (!reopening)
        List1->setFocus();

    loaded_ = true;
    show();
    emit stateChanged();

    if (cut) {
        const qint64 leftOut = state_.songListFile.wholeRecordCount() - SongListFile::MaxSongs;
        const QString text = QStringLiteral("%1 holds %2 songs; a song list can show %3, so the last %4 were left out.")
                                 .arg(path)
                                 .arg(state_.songListFile.wholeRecordCount())
                                 .arg(SongListFile::MaxSongs)
                                 .arg(leftOut);
        printError(text);
        platform_.dialogs.message(this, text);
    }
    return std::nullopt;
}

void MainWindow::Command11_Click()
{
    // The watch would read from the closed file: it waits until the new list is in.
    const bool watching = Timer1->isActive();
    Timer1->stop();
    const std::optional<int> ended = Form_Load();
    if (ended) {
        endProgram(*ended);
        return;
    }
    if (watching && state_.playing == 1)
        Timer1->start();
}

void MainWindow::endProgram(int status, const QString& message)
{
    if (!message.isEmpty())
        printError(message);
    emit endRequested(status);
}

void MainWindow::Form_Unload()
{
    const PlayerCommand quit = quitCommand(state_.programDirectory.isEmpty() ? programDirectoryAtStart_
                                                                             : state_.programDirectory);
    state_.playerCommand = quit.toList();
    // The close is never refused, not even when the player cannot be started.
    startCommand(quit, ShowNormal);
    emit endRequested(0);
}

void MainWindow::ed_Click()
{
    endProgram(0);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    Form_Unload();
}

// ---------------------------------------------------------------- shared steps

QString MainWindow::startCommand(const PlayerCommand& command, int showMode)
{
    return platform_.launcher.start(command.program, command.arguments, showMode);
}

void MainWindow::selectRow(int row)
{
    List1->setCurrentRow(row);
}

void MainWindow::readRecord(int recordNumber)
{
    state_.songListFile.read(recordNumber, &state_.recordBuffer);
}

void MainWindow::focusSink()
{
    Command1->setFocus(Qt::OtherFocusReason);
}

void MainWindow::setBackColour(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void MainWindow::setOuterSizeTwips(int widthTwips, int heightTwips)
{
    outerWidthTwips_ = widthTwips;
    outerHeightTwips_ = heightTwips;
    applyOuterSize();
}

void MainWindow::applyOuterSize(bool placeFromWindowSystem)
{
    // The sizes are outer sizes, frame included: the client area is what is
    // left inside the frame the window manager draws.
    const QMargins frame = platform_.windowManager.frameExtents(this);
    const QSize size(std::max(twipsToPixels(outerWidthTwips_) - frame.left() - frame.right(), 1),
                     std::max(twipsToPixels(outerHeightTwips_) - frame.top() - frame.bottom(), 1));
    if (placeFromWindowSystem && isVisible() && size != this->size()) {
        // A resize carries the toolkit's idea of the window's place, which
        // lags behind a window manager that has just framed the window:
        // resize where the window really is.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setGeometry(QRect(platform_.windowManager.clientPosition(this), size));
    }
    setFixedSize(size);
}

// ---------------------------------------------------------------- events

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    Form_MouseDown(buttonBits(event->button()), shiftBits(event->modifiers()), float(at.x()), float(at.y()));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn) {
        if (watched == Command1)
            lt->setFocus(Qt::OtherFocusReason);
        else if (qobject_cast<QLineEdit*>(watched))
            focusSink();
        return false;
    }

    if (watched == picture1) {
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease
            && type != QEvent::MouseButtonDblClick)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int button = buttonBits(mouse->button());
        const int shift = shiftBits(mouse->modifiers());
        const float x = float(mouse->position().x());
        const float y = float(mouse->position().y());
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            picture1_MouseDown(button, shift, x, y);
        else if (type == QEvent::MouseMove)
            picture1_MouseMove(button, shift, x, y);
        else
            picture1_MouseUp(button, shift, x, y);
        return true;
    }

    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    if (!qobject_cast<QLabel*>(watched) && !qobject_cast<QFrame*>(watched))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const int button = buttonBits(mouse->button());
    const int shift = shiftBits(mouse->modifiers());
    const float x = float(mouse->position().x());
    const float y = float(mouse->position().y());
    if (watched == Label6)
        Label6_MouseDown(button, shift, x, y);
    else if (watched == Label7)
        Label7_MouseDown(button, shift, x, y);
    else if (watched == Frame2)
        Frame2_MouseDown(button, shift, x, y);
    else if (watched == Frame3)
        Frame3_MouseDown(button, shift, x, y);
    else {
        for (int i = 0; i < 5; ++i)
            if (watched == Label1[i])
                Label1_MouseDown(i, button, shift, x, y);
    }
    return true;
}

} // namespace songrack
