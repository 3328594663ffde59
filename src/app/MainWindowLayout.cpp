// The main window's controls: names, places, sizes, texts, colours and tool
// tips. Places and object names come from ui/ControlTable.h.

#include "app/MainWindow.h"
#include "ui/BorderedLineEdit.h"
#include "ui/ButtonColour.h"
#include "ui/ControlTable.h"
#include "ui/KnobCursor.h"
#include "ui/StandardIcons.h"
#include "ui/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTimer>

namespace songrack {
namespace {

using controls::Control;

// Every control below goes through this, so its object name and its geometry both come from one
// Control entry. The widget comes back with its own type W, so callers keep the derived type
// without a cast.
template <typename W>
W* place(W* widget, const Control& control)
{
    widget->setObjectName(QLatin1String(control.objectName));
    widget->setGeometry(control.pixels());
    return widget;
}

// An empty caption gives an icon-only button; the transport row uses this and sets the icon
// afterwards.
QPushButton* button(QWidget* parent, const Control& control, const QString& caption, const QString& toolTip)
{
    auto* b = place(new QPushButton(caption, parent), control);
    b->setToolTip(toolTip);
    return b;
}

// The fore value goes through bgrColour before it becomes the WindowText colour, so every caption
// here is written in that packed form rather than as a QColor.
QLabel* label(QWidget* parent, const Control& control, const QString& caption, std::uint32_t fore)
{
    auto* l = place(new QLabel(caption, parent), control);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, bgrColour(fore));
    l->setPalette(p);
    return l;
}

// Without auto-fill a plain QFrame paints nothing, and the black Window colour would never show;
// with it the frame becomes a black strip behind the rows.
QFrame* band(QWidget* parent, const Control& control)
{
    auto* f = place(new QFrame(parent), control);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::black);
    f->setPalette(p);
    return f;
}

// The field is a BorderedLineEdit, returned as a QLineEdit. A locked field is read-only: the
// details fields are locked, while the player and level fields stay editable.
QLineEdit* textBox(QWidget* parent, const Control& control, const QString& text, const QString& toolTip,
                   bool locked)
{
    auto* t = place(new BorderedLineEdit(text, parent), control);
    t->setToolTip(toolTip);
    t->setReadOnly(locked);
    return t;
}

// Tristate lets the box hold all three states that flagState in the details display can ask for,
// with 2 shown as partly checked. Auto-fill is what makes the black background show.
QCheckBox* flagBox(QWidget* parent, const Control& control, const QString& toolTip)
{
    auto* c = place(new QCheckBox(parent), control);
    c->setToolTip(toolTip);
    c->setTristate(true);
    c->setAutoFillBackground(true);
    QPalette p = c->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, bgrColour(0x0000FFFF));
    c->setPalette(p);
    return c;
}

// Qt tries the families in list order and uses the first one installed, so the later names are
// fallbacks for desktops without the first.
QFont namedFont(const QStringList& families, double pointSize)
{
    QFont f;
    f.setFamilies(families);
    f.setPointSizeF(pointSize);
    f.setWeight(QFont::Normal);
    return f;
}

} // namespace

// Fills every pointer in ui_ with a child of the window. The font swap below must happen before
// any control is made, and the tab order can only be set once every listed widget exists.
void MainWindow::buildLayout()
{
    setObjectName(QLatin1String(controls::Window.objectName));
    setAutoFillBackground(true);
    setBackColour(Qt::black);
    // The window's own font has to show the Japanese captions at this small size.
    QFont base;
    base.setFamilies({ QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
                       QStringLiteral("VL PGothic") });
    // A pixel size stays 11 pixels whatever the screen's DPI, unlike a point size, so the captions
    // keep fitting their fixed twip-based places.
    base.setPixelSize(11);
    setFont(base);
    // A text box lays out its first text in the application's font before
    // it takes the window's: for as long as the controls are made, that is
    // the window's font too, so no face is loaded only to be dropped. Only
    // the general font is swapped (QGuiApplication's): QApplication's would
    // also drop the desktop theme's fonts for menus, tool tips and the like.
    // The menu, a window of its own, is made afterwards: it keeps the font it
    // is made with.
    const QFont applicationFont = QGuiApplication::font();
    QGuiApplication::setFont(base);
    // The guard puts the saved font back on every way out of this method, including an exception
    // thrown while a control is built.
    const auto restoreApplicationFont = qScopeGuard([&applicationFont] { QGuiApplication::setFont(applicationFont); });

    const QStyle* st = style();
    MainWindowControls& c = ui_;

    // Transport row.
    c.previousButton = button(this, controls::Previous, {}, tr("Previous song"));
    c.previousButton->setIcon(standardIcon(st, QStyle::SP_MediaSkipBackward));
    c.playButton = button(this, controls::Play, {}, tr("Play"));
    c.playButton->setIcon(standardIcon(st, QStyle::SP_MediaPlay));
    c.nextButton = button(this, controls::Next, {}, tr("Next song"));
    c.nextButton->setIcon(standardIcon(st, QStyle::SP_MediaSkipForward));
    c.stopButton = button(this, controls::Stop, {}, tr("Stop"));
    c.stopButton->setIcon(standardIcon(st, QStyle::SP_MediaStop));
    for (QPushButton* b : { c.previousButton, c.playButton, c.nextButton, c.stopButton })
        songrack::setBackColour(b, palette().color(QPalette::Button));
    c.pictureButton = button(this, controls::Picture, tr("Pics"), tr("Show pictures"));
    songrack::setBackColour(c.pictureButton, bgrColour(0x0000C0C0));
    c.scoreButton = button(this, controls::Score, tr("Score"), tr("Show the score"));
    songrack::setBackColour(c.scoreButton, bgrColour(0x00808080));
    c.listPanelButton = button(this, controls::ListPanelButton, QStringLiteral(">"), tr("Show the list"));

    // Mode row.
    c.playerPanelButton = button(this, controls::PlayerPanelButton, tr("More↓"), tr("Show the player panel"));
    c.shuffleButton = button(this, controls::Shuffle, tr("Random"), tr("Shuffle"));
    // The shuffle button alone gets a 9-point Mincho face, falling back through the list as
    // namedFont does.
    c.shuffleButton->setFont(namedFont({ QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"),
                                         QStringLiteral("IPAMincho") },
                                       9));
    songrack::setBackColour(c.shuffleButton, bgrColour(0x00800080));
    c.loopButton = button(this, controls::Loop, tr("LOOP"), tr("Repeat"));
    songrack::setBackColour(c.loopButton, bgrColour(0x0000FF00));
    // Right-aligned, so a number that gains digits grows leftward, away from the slash. The
    // display later writes position() + 1 here, so queue position 0 shows as 1.
    c.positionLabel = label(this, controls::Position, QStringLiteral("1"), 0x00FFFF00);
    c.positionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.positionLabel->setToolTip(tr("Song number"));
    c.slashLabel = label(this, controls::Slash, QStringLiteral("/"), 0x00FFFF00);
    c.songCountLabel = label(this, controls::SongCount, QStringLiteral("9999"), 0x00FFFF00);
    c.songCountLabel->setToolTip(tr("Number of songs"));

    // Player panel: details area.
    c.detailsBand = band(this, controls::DetailsBand);
    const Control* captionPlaces[] = { &controls::TitleCaption, &controls::GenreCaption, &controls::ArtistCaption,
                                       &controls::BpmCaption, &controls::PlayerCaption };
    const QString captions[] = { tr("TITLE"), tr("GENRE"), tr("ARTIST"), tr("BPM"), tr("PLAYER") };
    // captionPlaces and captions are read in step up to c.detailCaptions.size(), so each array
    // needs at least that many entries, five here.
    for (size_t i = 0; i < c.detailCaptions.size(); ++i)
        c.detailCaptions[i] = label(this, *captionPlaces[i], captions[i], 0x0000FFFF);
    // These texts are only what the fields hold until showSelectedDetails writes a record into
    // them.
    c.titleField = textBox(this, controls::TitleField, QStringLiteral("0123456789"), tr("Title"), true);
    c.genreField = textBox(this, controls::GenreField, QStringLiteral("0123456789"), tr("Genre"), true);
    c.artistField = textBox(this, controls::ArtistField, {}, tr("Artist"), true);
    c.rankCaption = label(this, controls::RankCaption, tr("RANK"), 0x0000FFFF);
    const Control* rankPlaces[] = { &controls::Rank0, &controls::Rank1, &controls::Rank2, &controls::Rank3,
                                    &controls::Rank4 };
    const QString rankCaptions[] = { tr("EASY"), tr("NORM"), tr("HARD"), tr("V HARD"), QStringLiteral("? ? ? ? ?") };
    // The order must match rank values. showSelectedDetails hides every rank label and then shows
    // rankLabels[record.rank]: rank 2 shows HARD, and a rank of 5 or more shows no label at all.
    for (size_t i = 0; i < c.rankLabels.size(); ++i)
        c.rankLabels[i] = label(this, *rankPlaces[i], rankCaptions[i], 0x0000FF00);
    c.bmpFlagBox = flagBox(this, controls::BmpFlag, tr("Pictures (BMP)"));
    c.bmpCaption = label(this, controls::BmpCaption, tr("BMP"), 0x0000FFFF);
    // The player field starts at 3; showSelectedDetails later overwrites it with the record's
    // player number.
    c.playerField = textBox(this, controls::PlayerField, QStringLiteral("3"), tr("Player"), false);
    c.bpmField = textBox(this, controls::BpmField, {}, tr("Tempo (BPM)"), true);
    c.midiFlagBox = flagBox(this, controls::MidiFlag, tr("MIDI file"));
    c.midiCaption = label(this, controls::MidiCaption, tr("MIDI"), 0x0000FFFF);
    c.levelCaption = label(this, controls::LevelCaption, tr("LEVEL"), 0x0000FFFF);
    c.levelField = textBox(this, controls::LevelField, QStringLiteral("4"), {}, false);

    // Player panel: tool row.
    c.toolBand = band(this, controls::ToolBand);
    c.openListButton = button(this, controls::OpenList, {}, tr("Open a song list"));
    songrack::setBackColour(c.openListButton, bgrColour(0x00008080));
    // Made before the knob, so the knob would be covered by it without the raise below.
    // preparePlayerPanel later sizes the track to its text.
    c.volumeTrack = label(this, controls::VolumeTrack, QStringLiteral("|--|--|--|--|--|--|--|--|--|"), 0x0000FF00);
    c.volumeTrack->setToolTip(tr("Volume"));
    c.volumeKnob = place(new QWidget(this), controls::VolumeKnob);
    c.volumeKnob->setToolTip(tr("Volume"));
    c.volumeKnob->setAutoFillBackground(true);
    {
        QPalette p = c.volumeKnob->palette();
        p.setColor(QPalette::Window, bgrColour(0x00C000C0));
        c.volumeKnob->setPalette(p);
    }
    // Mouse tracking delivers move events even with no button held, so the knob receives them
    // without a press.
    c.volumeKnob->setCursor(knobCursor());
    c.volumeKnob->setMouseTracking(true);
    c.volumeKnob->raise();
    c.minimiseButton = button(this, controls::Minimise, QStringLiteral("__"), {});
    c.colourButton = button(this, controls::Colour, tr("Clr"), {});
    c.colourButton->setFont(namedFont({ QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                                        QStringLiteral("IPAGothic") },
                                      8.25));

    // List panel.
    c.listBand = band(this, controls::ListBand);
    // The list starts with one text row; fillLists later replaces it and leaves no row selected.
    c.songList = place(new QListWidget(this), controls::SongList);
    // Every row is one line of text: the lists need not measure 999 rows each.
    c.songList->setUniformItemSizes(true);
    c.songList->addItem(QStringLiteral("List1"));

    // Hidden helpers, below the lowest edge the window ever reaches.
    c.indexList = place(new QListView(this), controls::IndexList);
    c.indexList->setUniformItemSizes(true);
    // The model's parent is the index list, so it is deleted along with the list. fillLists gives
    // it the record index of each play position.
    c.indexRows = new NumberListModel(c.indexList);
    c.indexList->setModel(c.indexRows);
    c.spareText = textBox(this, controls::SpareText, QStringLiteral("Text3"), {}, false);
    c.playerWindowSeenBox = place(new QCheckBox(QStringLiteral("Check3"), this), controls::PlayerWindowSeen);
    c.focusSinkButton = button(this, controls::FocusSink, QStringLiteral("Command1"), {});

    // The timer belongs to the engine; the window only names it so it can be found like the other
    // controls.
    c.watchTimer = engine_->watchTimer();
    c.watchTimer->setObjectName(QLatin1String(controls::WatchTimer.objectName));

    // Start-up sets the compact size before the window is first shown.
    resize(twipsToPixels(controls::DesignWidth), twipsToPixels(controls::DesignHeight));

    // Tab order: the song list first, so it has the keyboard focus when the
    // window is first shown, even where the list lies outside the visible area.
    QWidget* tabOrder[] = { c.songList,      c.titleField,    c.genreField,    c.artistField,   c.bpmField,
                            c.bmpFlagBox,    c.midiFlagBox,   c.focusSinkButton, c.listPanelButton, c.spareText,
                            c.shuffleButton, c.loopButton,    c.playButton,    c.previousButton, c.nextButton,
                            c.stopButton,    c.playerPanelButton, c.playerField, c.playerWindowSeenBox,
                            c.indexList,     c.volumeKnob,    c.pictureButton, c.openListButton, c.scoreButton,
                            c.levelField,    c.minimiseButton, c.colourButton };
    // Each call links one entry to the next: 27 widgets make 26 links. Adding a widget only to the
    // array is enough to put it into the chain.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // A plain QWidget takes no focus by default. ClickFocus lets a click give the knob focus, but
    // Tab still passes over it even though it appears in the chain.
    c.volumeKnob->setFocusPolicy(Qt::ClickFocus);
}

void MainWindow::preparePlayerPanel()
{
    // The flag is set before the work is done, so later calls from togglePlayerPanel or
    // toggleTitleBar return at once. Each caption is therefore sized, and the icon set, only once.
    if (playerPanelPrepared_)
        return;
    playerPanelPrepared_ = true;
    // adjustSize fits each label to its text in the font it has now, instead of the fixed geometry
    // that place gave it.
    for (QLabel* caption : ui_.detailCaptions)
        caption->adjustSize();
    ui_.volumeTrack->adjustSize();
    ui_.openListButton->setIcon(standardIcon(style(), QStyle::SP_DialogOpenButton));
}

// The menu is its own top-level window, and it keeps the font current when it is made, which by
// now is the application font restored at the end of buildLayout.
void MainWindow::buildMenu()
{
    ui_.contextMenu = new QMenu(this);
    ui_.contextMenu->setObjectName(QLatin1String(controls::Menu.objectName));
    // Actions are appended in call order, so the order of the calls below is the order of the
    // menu. Each action takes its object name from its Control entry.
    const auto item = [this](const Control& control, const QString& caption, bool checkable) {
        auto* action = ui_.contextMenu->addAction(caption);
        action->setObjectName(QLatin1String(control.objectName));
        action->setCheckable(checkable);
        return action;
    };
    ui_.alwaysOnTopItem = item(controls::AlwaysOnTopItem, tr("Always on top"), true);
    ui_.titleBarItem = item(controls::TitleBarItem, tr("Title bar"), true);
    // The window starts with its title bar, so the mark starts ticked; toggleTitleBar flips this
    // mark, so the first toggle hides the bar.
    ui_.titleBarItem->setChecked(true);
    ui_.playerPanelItem = item(controls::PlayerPanelItem, tr("Player"), true);
    ui_.listPanelItem = item(controls::ListPanelItem, tr("List"), true);
    // Set-up, seldom used, stands apart from the modes above and from the exit.
    ui_.setupSeparator = ui_.contextMenu->addSeparator();
    ui_.setupSeparator->setObjectName(QLatin1String(controls::SetupSeparator.objectName));
    ui_.openFolderItem = item(controls::OpenFolderItem, tr("Open folder…"), false);
    // The same text serves as the hover tip and as the status tip.
    const QString folderTip = tr("Opens every chart under a folder, in its subfolders too, as the song list");
    ui_.openFolderItem->setToolTip(folderTip);
    ui_.openFolderItem->setStatusTip(folderTip);
    ui_.choosePlayerItem = item(controls::ChoosePlayerItem, tr("Choose player…"), false);
    // The player item's tip names the player in use.
    ui_.contextMenu->setToolTipsVisible(true);
    ui_.menuSeparator = ui_.contextMenu->addSeparator();
    ui_.menuSeparator->setObjectName(QLatin1String(controls::MenuSeparator.objectName));
    // Exit comes last, below the second separator, apart from the set-up items.
    ui_.exitItem = item(controls::ExitItem, tr("Exit"), false);
}

} // namespace songrack
