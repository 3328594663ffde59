#pragma once

#include "ui/Twips.h"

#include <QPoint>
#include <QRect>

namespace songrack::controls {

// Every control of the main window: the object name it is found by (tests,
// accessibility tools and users' scripts look it up with findChild), what it
// is, and where it sits in twips from the client area's top-left. The
// layout, the end-to-end tests and the benchmarks all take places from here.
struct Control {
    const char* objectName;
    const char* role;
    int left = 0, top = 0, width = 0, height = 0; // twips; all 0: not a placed control

    QRect pixels() const { return twipsRect(left, top, width, height); }
    QPoint centre() const { return pixels().center(); }
};

// ---- the window and its non-visual parts
inline constexpr Control Window { "Form1", "the main window" };
inline constexpr Control WatchTimer { "Timer1", "the end-of-song watch, every 2.5 s while playing" };
inline constexpr Control ColourDialog { "Form2", "the background colour dialog" };

// ---- transport row
inline constexpr Control Previous { "Command6", "previous song", 45, 45, 495, 375 };
inline constexpr Control Play { "Command5", "play; while playing, this song from its start", 570, 45, 495, 375 };
inline constexpr Control Next { "Command7", "next song", 1095, 45, 495, 375 };
inline constexpr Control Stop { "Command8", "stop", 1620, 45, 495, 375 };
inline constexpr Control Picture { "Command12", "the player's picture switch (絵)", 2145, 45, 375, 375 };
inline constexpr Control Score { "Command10", "the player's score switch (楽譜)", 2535, 45, 480, 375 };
inline constexpr Control ListPanelButton { "Command3", "unfold or fold the list panel (> / <)", 3045, 45, 255, 375 };

// ---- mode row
inline constexpr Control PlayerPanelButton { "Command9", "unfold or fold the player panel (詳細↓ / 詳細↑)", 45, 480, 735, 255 };
inline constexpr Control Shuffle { "Command2", "shuffle (RANDOM)", 960, 480, 855, 255 };
inline constexpr Control Loop { "Command4", "loop (LOOP)", 1920, 480, 585, 255 };
inline constexpr Control Position { "Label7", "the current position, from 1", 2520, 525, 360, 180 };
inline constexpr Control Slash { "Label5", "the slash between position and count", 2865, 525, 90, 180 };
inline constexpr Control SongCount { "Label6", "the number of songs", 2955, 525, 360, 180 };

// ---- player panel: details
inline constexpr Control DetailsBand { "Frame1", "the band above the details", 0, 840, 3375, 60 };
inline constexpr Control TitleCaption { "Label1_0", "caption TITLE", 45, 1080, 450, 180 };
inline constexpr Control GenreCaption { "Label1_1", "caption GENRE", 45, 1440, 540, 180 };
inline constexpr Control ArtistCaption { "Label1_2", "caption ARTIST", 45, 1800, 600, 180 };
inline constexpr Control BpmCaption { "Label1_3", "caption BPM", 45, 2520, 360, 180 };
inline constexpr Control PlayerCaption { "Label1_4", "caption PLAYER", 2280, 2160, 645, 180 };
inline constexpr Control TitleField { "Text1_0", "the song's title", 675, 1080, 2655, 285 };
inline constexpr Control GenreField { "Text1_1", "the song's genre", 675, 1440, 2655, 264 };
inline constexpr Control ArtistField { "Text1_2", "the song's artist", 675, 1800, 2655, 264 };
inline constexpr Control RankCaption { "Label2", "caption RANK", 45, 2160, 465, 180 };
inline constexpr Control Rank0 { "rankp_0", "rank EASY", 720, 2160, 435, 180 };
inline constexpr Control Rank1 { "rankp_1", "rank NOMAL", 720, 2160, 585, 180 };
inline constexpr Control Rank2 { "rankp_2", "rank HEAD", 720, 2160, 465, 180 };
inline constexpr Control Rank3 { "rankp_3", "rank V HEAD", 720, 2160, 645, 180 };
inline constexpr Control Rank4 { "rankp_4", "rank ? ? ? ? ?", 720, 2160, 615, 180 };
inline constexpr Control BmpFlag { "Check1", "the BMP flag: pictures named and there", 1500, 2160, 210, 210 };
inline constexpr Control BmpCaption { "Label8", "caption of the BMP flag", 1800, 2160, 360, 180 };
inline constexpr Control PlayerField { "Text4", "the song's player count", 3000, 2160, 255, 270 };
inline constexpr Control BpmField { "Text2", "the song's BPM", 675, 2520, 615, 270 };
inline constexpr Control MidiFlag { "Check2", "the MIDI flag: MIDI file named and there", 1500, 2520, 210, 210 };
inline constexpr Control MidiCaption { "Label4", "caption of the MIDI flag", 1800, 2520, 345, 180 };
inline constexpr Control LevelCaption { "Label3", "caption LEVAL", 2280, 2520, 525, 180 };
inline constexpr Control LevelField { "Text5", "the song's level", 2880, 2520, 375, 270 };

// ---- player panel: tool row
inline constexpr Control ToolBand { "Frame3", "the band above the tool row", 0, 2880, 3375, 60 };
inline constexpr Control OpenList { "Command11", "open another song list", 120, 3000, 495, 495 };
inline constexpr Control VolumeTrack { "Label9", "the volume knob's track", 840, 3120, 2070, 180 };
inline constexpr Control VolumeKnob { "picture1", "the volume knob", 840, 3000, 90, 375 };
inline constexpr Control Minimise { "Command13", "minimise the window", 3000, 3000, 255, 255 };
inline constexpr Control Colour { "Command14", "the background colour dialog (色)", 3000, 3300, 255, 255 };

// ---- list panel
inline constexpr Control ListBand { "Frame2", "the band left of the list", 3360, -240, 45, 4215 };
inline constexpr Control SongList { "List1", "the song list: titles in play order", 3480, 60, 2415, 3300 };

// ---- helpers below the lowest edge the window ever reaches
inline constexpr Control IndexList { "lt", "record numbers in play order (hidden mirror of the play order)", 1920, 4560, 855, 1320 };
inline constexpr Control SpareText { "Text3", "an unused text box (hidden)", 2880, 4560, 1695, 375 };
inline constexpr Control PlayerWindowSeen { "Check3", "checked when the last watch saw a PLAY window (hidden)", 480, 4920, 255, 255 };
inline constexpr Control FocusSink { "Command1", "takes the focus after a button press and hands it to lt (hidden)", 2880, 5160, 615, 495 };

// ---- the context menu
inline constexpr Control Menu { "menu", "the context menu" };
inline constexpr Control AlwaysOnTopItem { "m_temae", "menu: always on top (常に手前に表示)" };
inline constexpr Control TitleBarItem { "m_tb", "menu: title bar (タイトルバー)" };
inline constexpr Control PlayerPanelItem { "m_play", "menu: player panel (プレイヤー)" };
inline constexpr Control ListPanelItem { "m_list", "menu: list panel (リスト)" };
inline constexpr Control SetupSeparator { "br_setup", "menu: separator before the set-up items" };
inline constexpr Control OpenFolderItem { "m_folder", "menu: open a folder of charts as the song list (フォルダを開く…)" };
inline constexpr Control ChoosePlayerItem { "m_player", "menu: choose the player program (プレイヤーを選ぶ…)" };
inline constexpr Control MenuSeparator { "br", "menu: separator" };
inline constexpr Control ExitItem { "ed", "menu: exit without telling the player (終了)" };

// ---- the colour dialog (Form2), places in its own client area
inline constexpr Control RedBar { "sc_0", "colour dialog: the red bar", 0, 0, 2895, 255 };
inline constexpr Control GreenBar { "sc_1", "colour dialog: the green bar", 0, 240, 2895, 255 };
inline constexpr Control BlueBar { "sc_2", "colour dialog: the blue bar", 0, 480, 2895, 255 };
inline constexpr Control RedValue { "t_0", "colour dialog: the red value", 2880, 0, 375, 270 };
inline constexpr Control GreenValue { "t_1", "colour dialog: the green value", 2880, 240, 375, 270 };
inline constexpr Control BlueValue { "t_2", "colour dialog: the blue value", 2880, 480, 375, 270 };
inline constexpr Control RedCaption { "Label1", "colour dialog: caption R", 3360, 30, 120, 180 };
inline constexpr Control GreenCaption { "Label2", "colour dialog: caption G", 3360, 280, 120, 180 };
inline constexpr Control BlueCaption { "Label3", "colour dialog: caption B", 3360, 520, 120, 180 };
inline constexpr int ColourDialogWidth = 3525;
inline constexpr int ColourDialogHeight = 750;

// ---- window sizes, outer (frame included), in twips
inline constexpr int CompactWidth = 3460;
inline constexpr int CompactHeight = 1160;
inline constexpr int PlayerPanelHeight = 2780;
inline constexpr int ListPanelWidth = 2600;
inline constexpr int TitleBarHeight = 280;
// The frame, in pixels, that the outer sizes above leave room for: a 20-pixel
// title bar, a 5-pixel bottom edge and 1-pixel sides while the title bar is
// shown, a 1-pixel border without it. A window manager whose frame is taller
// (or wider) than this gets a window that much larger, so the client area
// never shrinks below what the controls need.
struct FrameAllowance {
    int left, top, right, bottom;
    constexpr int horizontal() const { return left + right; }
    constexpr int vertical() const { return top + bottom; }
};
inline constexpr FrameAllowance FrameWithTitleBar { 1, 20, 1, 5 };
inline constexpr FrameAllowance FrameWithoutTitleBar { 1, 1, 1, 1 };
// The client area the controls were laid out in, before start-up sets the compact size.
inline constexpr int DesignWidth = 5985;
inline constexpr int DesignHeight = 6120;
// Where the client area opens on the screen.
inline constexpr int StartLeft = 150;
inline constexpr int StartTop = 405;

} // namespace songrack::controls
