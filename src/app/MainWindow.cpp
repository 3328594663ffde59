// The main window's wiring: controls to handlers, mouse presses to the
// gestures, and the steps the handlers share.

#include "app/MainWindow.h"

#include "app/Messages.h"
#include "platform/UserDialogs.h"
#include "platform/WindowManager.h"
#include "ui/ColourDialog.h"
#include "ui/ControlTable.h"
#include "ui/Twips.h"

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
#include <algorithm>
#include <malloc.h>

namespace songrack {

MainWindow::MainWindow(Platform& platform, QStringList arguments, QString programDirectory, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , platform_(platform)
    , arguments_(std::move(arguments))
    , programDirectoryAtStart_(std::move(programDirectory))
{
    // Placed before the native window exists, the toolkit puts the client
    // area itself there; the window manager frames it. Its answer about the
    // frame comes while the controls are made.
    move(twipsToPixels(controls::StartLeft), twipsToPixels(controls::StartTop));
    platform_.windowManager.askFrameExtentsEarly(this);
    engine_ = new PlaybackEngine(platform_.launcher, platform_.windows, platform_.windowEvents, platform_.clock,
                                 programDirectoryAtStart_, this);
    buildLayout();
    buildMenu();
    describeForAccessibility();
    connectHandlers();
    describePlayerInUse();
    describeDesktopOffers();
    // A song list file or a folder of charts dropped from a file manager opens.
    setAcceptDrops(true);
    // A window manager may redraw the frame after the window is mapped (a
    // fixed-size window loses its resize handle): keep the outer size.
    platform_.windowManager.onFrameChange(this, [this] {
        if (outerWidthTwips_ > 0)
            applyOuterSize(true);
    });
}

MainWindow::~MainWindow()
{
    if (colourDialog_)
        delete colourDialog_.data();
}

void MainWindow::connectHandlers()
{
    const auto onClick = [this](QPushButton* button, void (MainWindow::*handler)()) {
        connect(button, &QPushButton::clicked, this, handler);
    };
    onClick(ui_.shuffleButton, &MainWindow::shuffleClicked);
    onClick(ui_.listPanelButton, &MainWindow::toggleListPanel);
    onClick(ui_.loopButton, &MainWindow::loopClicked);
    onClick(ui_.playButton, &MainWindow::playClicked);
    onClick(ui_.previousButton, &MainWindow::previousClicked);
    onClick(ui_.nextButton, &MainWindow::nextClicked);
    onClick(ui_.stopButton, &MainWindow::stopClicked);
    onClick(ui_.playerPanelButton, &MainWindow::togglePlayerPanel);
    onClick(ui_.scoreButton, &MainWindow::scoreClicked);
    onClick(ui_.openListButton, &MainWindow::openListClicked);
    onClick(ui_.pictureButton, &MainWindow::pictureClicked);
    onClick(ui_.minimiseButton, &MainWindow::minimiseClicked);
    onClick(ui_.colourButton, &MainWindow::showColourDialog);

    connect(ui_.songList, &QListWidget::currentRowChanged, this, [this] { showSelectedDetails(); });
    connect(ui_.songList, &QListWidget::itemDoubleClicked, this, [this] { songDoubleClicked(); });
    // A click on a flag box only shows the row's details again: the boxes
    // show the record, they do not change it.
    connect(ui_.bmpFlagBox, &QCheckBox::stateChanged, this, [this] { showSelectedDetails(); });
    connect(ui_.midiFlagBox, &QCheckBox::stateChanged, this, [this] { showSelectedDetails(); });
    connectEngine();

    // A menu item's check mark is the mode's state and its handler reads it
    // before deciding which way to go: undo the toolkit's own toggle first.
    const auto onChosen = [this](QAction* action, void (MainWindow::*handler)()) {
        connect(action, &QAction::triggered, this, [this, action, handler] {
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            (this->*handler)();
        });
    };
    onChosen(ui_.alwaysOnTopItem, &MainWindow::toggleAlwaysOnTop);
    onChosen(ui_.titleBarItem, &MainWindow::toggleTitleBar);
    onChosen(ui_.playerPanelItem, &MainWindow::togglePlayerPanel);
    onChosen(ui_.listPanelItem, &MainWindow::toggleListPanel);
    onChosen(ui_.openFolderItem, &MainWindow::openFolderChosen);
    onChosen(ui_.choosePlayerItem, &MainWindow::choosePlayerChosen);
    onChosen(ui_.exitItem, &MainWindow::exitChosen);
    // The player in use can change outside the program (a link made by hand,
    // another copy's choice): its description is taken when the menu opens.
    connect(ui_.contextMenu, &QMenu::aboutToShow, this, &MainWindow::describePlayerInUse);
    connect(ui_.contextMenu, &QMenu::aboutToShow, this, &MainWindow::describeDesktopOffers);

    // Presses on labels and bands never reach the window background; the
    // ones that react run their handlers.
    for (QLabel* l : findChildren<QLabel*>())
        l->installEventFilter(this);
    for (QFrame* f : { ui_.detailsBand, ui_.listBand, ui_.toolBand })
        f->installEventFilter(this);
    ui_.volumeKnob->installEventFilter(this);
    ui_.focusSinkButton->installEventFilter(this);
    for (QLineEdit* t : { ui_.titleField, ui_.genreField, ui_.artistField, ui_.bpmField, ui_.playerField })
        t->installEventFilter(this);
}

// ---------------------------------------------------------------- shared steps

void MainWindow::selectRow(int row)
{
    ui_.songList->setCurrentRow(row);
}

void MainWindow::readRecord(int recordIndex)
{
    // The file counts its records from 1.
    state_.songListFile.read(recordIndex + 1, &state_.lastRecord);
}

void MainWindow::moveFocusToSink()
{
    ui_.focusSinkButton->setFocus(Qt::OtherFocusReason);
}

void MainWindow::reportError(const QString& text)
{
    printError(text);
    platform_.dialogs.message(this, text);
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
    // left inside the frame the window manager draws. A frame larger than the
    // one the sizes leave room for (a desktop with a taller title bar) makes
    // the window larger instead of cutting off the lowest row of controls.
    const QMargins frame = platform_.windowManager.frameExtents(this);
    const controls::FrameAllowance allowance =
        ui_.titleBarItem->isChecked() ? controls::FrameWithTitleBar : controls::FrameWithoutTitleBar;
    const int frameWidth = std::min(frame.left() + frame.right(), allowance.horizontal());
    const int frameHeight = std::min(frame.top() + frame.bottom(), allowance.vertical());
    const QSize size(std::max(twipsToPixels(outerWidthTwips_) - frameWidth, 1),
                     std::max(twipsToPixels(outerHeightTwips_) - frameHeight, 1));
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

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    quitPlayerAndEnd();
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (firstPaintSeen_)
        return;
    firstPaintSeen_ = true;
    // One turn later, so the first frame reaches the screen before the
    // session bus is asked anything.
    QTimer::singleShot(0, this, [this] {
        preparePlayerPanel();
        emit firstShown();
        // Start-up's peak (every record decoded once, the lists filled) is
        // over: give the freed heap back rather than keep it for good.
        malloc_trim(0);
    });
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    backgroundPressed(event->button(), QPoint(int(at.x()), int(at.y())));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn) {
        if (watched == ui_.focusSinkButton)
            ui_.indexList->setFocus(Qt::OtherFocusReason);
        else if (qobject_cast<QLineEdit*>(watched))
            moveFocusToSink();
        return false;
    }

    if (watched == ui_.volumeKnob) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: knobPressed(); return true;
        case QEvent::MouseMove: knobMoved(); return true;
        case QEvent::MouseButtonRelease: knobReleased(); return true;
        default: return false;
        }
    }

    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    if (!qobject_cast<QLabel*>(watched) && !qobject_cast<QFrame*>(watched))
        return false;
    const Qt::MouseButtons buttons = static_cast<QMouseEvent*>(event)->button();
    if (watched == ui_.songCountLabel || watched == ui_.positionLabel)
        counterPressed(buttons);
    else if (watched == ui_.listBand || watched == ui_.toolBand
             || std::find(ui_.detailCaptions.begin(), ui_.detailCaptions.end(), watched) != ui_.detailCaptions.end())
        bandPressed(buttons);
    // Every other label swallows the press.
    return true;
}

} // namespace songrack
