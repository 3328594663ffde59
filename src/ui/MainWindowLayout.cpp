// The main window's controls: names, places, sizes, texts, colours and tool
// tips. Every place is given in twips from the client area's top-left.

#include "app/MainWindow.h"
#include "ui/ButtonColour.h"
#include "ui/KnobCursor.h"
#include "ui/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace songrack {
namespace {

// Applies the name and geometry exactly as given, so callers convert with twipsRect first. It
// returns the same pointer typed as W, so the caller keeps the concrete widget type.
template <typename W>
W* place(W* widget, const char* name, QRect twips)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(twips);
    return widget;
}

// An empty caption gives an icon-only button; the transport buttons set their icon afterwards.
QPushButton* button(QWidget* parent, const char* name, QRect geometry, const QString& caption,
                    const QString& toolTip)
{
    auto* b = place(new QPushButton(caption, parent), name, geometry);
    b->setToolTip(toolTip);
    return b;
}

// fore is written 0x00BBGGRR, so 0x0000FFFF gives red FF, green FF and blue 00, which is yellow.
// With autoSize the label takes its caption's size, and the width and height passed in are
// replaced.
QLabel* label(QWidget* parent, const char* name, QRect geometry, const QString& caption, std::uint32_t fore,
              bool autoSize = false)
{
    auto* l = place(new QLabel(caption, parent), name, geometry);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, bgrColour(fore));
    l->setPalette(p);
    if (autoSize)
        l->adjustSize();
    return l;
}

// A black strip used as a divider. Without setAutoFillBackground the palette's Window colour would
// never be painted.
QFrame* band(QWidget* parent, const char* name, QRect geometry)
{
    auto* f = place(new QFrame(parent), name, geometry);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::black);
    f->setPalette(p);
    return f;
}

// The zero margins and padding let text fit boxes only 18 or 19 pixels tall; for example, 285
// twips is 19 pixels. locked makes the box read-only.
QLineEdit* textBox(QWidget* parent, const char* name, QRect geometry, const QString& text,
                   const QString& toolTip, bool locked)
{
    auto* t = place(new QLineEdit(text, parent), name, geometry);
    t->setToolTip(toolTip);
    t->setReadOnly(locked);
    t->setTextMargins(0, 0, 0, 0);
    t->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px 1px; border: 1px solid #808080; }"));
    return t;
}

// Tristate, so a partly-checked third state can be shown. The text is 0x0000FFFF, which is yellow,
// on black.
QCheckBox* flagBox(QWidget* parent, const char* name, QRect geometry, const QString& toolTip)
{
    auto* c = place(new QCheckBox(parent), name, geometry);
    c->setToolTip(toolTip);
    c->setTristate(true);
    c->setAutoFillBackground(true);
    QPalette p = c->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, bgrColour(0x0000FFFF));
    c->setPalette(p);
    return c;
}

// The families are tried in order. The size is in points here, while the window's base font is set
// in pixels.
QFont namedFont(const QStringList& families, double pointSize)
{
    QFont f;
    f.setFamilies(families);
    f.setPointSizeF(pointSize);
    f.setWeight(QFont::Normal);
    return f;
}

} // namespace

// Builds every control, then sets the first window size and the tab chain, and builds the menu
// last. Siblings made later are stacked above earlier ones unless raised.
void MainWindow::buildLayout()
{
    setObjectName(QStringLiteral("Form1"));
    setAutoFillBackground(true);
    setBackColour(Qt::black);
    // The window's own font has to show the Japanese captions at this small size.
    QFont base;
    base.setFamilies({ QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
                       QStringLiteral("VL PGothic") });
    // A pixel size keeps the text the same on every screen, matching the fixed 15 twips per pixel
    // used for places.
    base.setPixelSize(11);
    setFont(base);

    const QStyle* st = style();

    // Transport row.
    Command6 = button(this, "Command6", twipsRect(45, 45, 495, 375), {}, QStringLiteral("前の曲へ"));
    Command6->setIcon(st->standardIcon(QStyle::SP_MediaSkipBackward));
    Command5 = button(this, "Command5", twipsRect(570, 45, 495, 375), {}, QStringLiteral("再生"));
    Command5->setIcon(st->standardIcon(QStyle::SP_MediaPlay));
    Command7 = button(this, "Command7", twipsRect(1095, 45, 495, 375), {}, QStringLiteral("次の曲へ"));
    Command7->setIcon(st->standardIcon(QStyle::SP_MediaSkipForward));
    Command8 = button(this, "Command8", twipsRect(1620, 45, 495, 375), {}, QStringLiteral("停止"));
    Command8->setIcon(st->standardIcon(QStyle::SP_MediaStop));
    // The name is qualified because the member MainWindow::setBackColour would otherwise hide the
    // namespace function during lookup.
    for (QPushButton* b : { Command6, Command5, Command7 })
        songrack::setBackColour(b, palette().color(QPalette::Button));
    songrack::setBackColour(Command8, palette().color(QPalette::Button));
    Command12 = button(this, "Command12", twipsRect(2145, 45, 375, 375), QStringLiteral("絵"),
                       QStringLiteral("絵の表示"));
    // 0x0000C0C0 has red C0, green C0 and blue 00, a dark yellow.
    songrack::setBackColour(Command12, bgrColour(0x0000C0C0));
    Command10 = button(this, "Command10", twipsRect(2535, 45, 480, 375), QStringLiteral("楽譜"),
                       QStringLiteral("楽譜の表示"));
    songrack::setBackColour(Command10, bgrColour(0x00808080));
    Command3 = button(this, "Command3", twipsRect(3045, 45, 255, 375), QStringLiteral(">"),
                      QStringLiteral("リストの表示"));

    // Mode row.
    Command9 = button(this, "Command9", twipsRect(45, 480, 735, 255), QStringLiteral("詳細↓"),
                      QStringLiteral("プレイヤーの表示"));
    Command2 = button(this, "Command2", twipsRect(960, 480, 855, 255), QStringLiteral("RANDOM"),
                      QStringLiteral("ランダム"));
    Command2->setFont(namedFont({ QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"),
                                  QStringLiteral("IPAMincho") },
                                9));
    songrack::setBackColour(Command2, bgrColour(0x00800080));
    Command4 = button(this, "Command4", twipsRect(1920, 480, 585, 255), QStringLiteral("LOOP"),
                      QStringLiteral("リピート"));
    songrack::setBackColour(Command4, bgrColour(0x0000FF00));
    // Right-aligned, so a growing index extends leftward toward the "/" label.
    Label7 = label(this, "Label7", twipsRect(2520, 525, 360, 180), QStringLiteral("1"), 0x00FFFF00);
    Label7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label7->setToolTip(QStringLiteral("インデックス"));
    Label5 = label(this, "Label5", twipsRect(2865, 525, 90, 180), QStringLiteral("/"), 0x00FFFF00);
    Label6 = label(this, "Label6", twipsRect(2955, 525, 360, 180), QStringLiteral("9999"), 0x00FFFF00);
    Label6->setToolTip(QStringLiteral("総曲数"));

    // Player panel: details area.
    Frame1 = band(this, "Frame1", twipsRect(0, 840, 3375, 60));
    const char* label1Names[] = { "Label1_0", "Label1_1", "Label1_2", "Label1_3", "Label1_4" };
    const char* text1Names[] = { "Text1_0", "Text1_1", "Text1_2" };
    const QString label1Captions[] = { QStringLiteral("TITLE"), QStringLiteral("GENRE"), QStringLiteral("ARTIST"),
                                       QStringLiteral("BPM"), QStringLiteral("PLAYER") };
    const QRect label1Places[] = { twipsRect(45, 1080, 450, 180), twipsRect(45, 1440, 540, 180),
                                   twipsRect(45, 1800, 600, 180), twipsRect(45, 2520, 360, 180),
                                   twipsRect(2280, 2160, 645, 180) };
    // The name, caption and place arrays are parallel, indexed by i.
    for (int i = 0; i < 5; ++i)
        Label1[i] = label(this, label1Names[i], label1Places[i], label1Captions[i], 0x0000FFFF, true);
    Text1[0] = textBox(this, text1Names[0], twipsRect(675, 1080, 2655, 285), QStringLiteral("0123456789"),
                       QStringLiteral("タイトル"), true);
    Text1[1] = textBox(this, text1Names[1], twipsRect(675, 1440, 2655, 264), QStringLiteral("0123456789"),
                       QStringLiteral("ジャンル"), true);
    Text1[2] = textBox(this, text1Names[2], twipsRect(675, 1800, 2655, 264), {}, QStringLiteral("アーティスト"),
                       true);
    Label2 = label(this, "Label2", twipsRect(45, 2160, 465, 180), QStringLiteral("RANK"), 0x0000FFFF);
    const char* rankNames[] = { "rankp_0", "rankp_1", "rankp_2", "rankp_3", "rankp_4" };
    const QString rankCaptions[] = { QStringLiteral("EASY"), QStringLiteral("NOMAL"), QStringLiteral("HEAD"),
                                     QStringLiteral("V HEAD"), QStringLiteral("? ? ? ? ?") };
    const int rankWidths[] = { 435, 585, 465, 645, 615 };
    // All five rank labels sit at the same spot, 720,2160, and differ only in width, so they
    // overlap one another.
    for (int i = 0; i < 5; ++i)
        rankp[i] = label(this, rankNames[i], twipsRect(720, 2160, rankWidths[i], 180), rankCaptions[i], 0x0000FF00);
    Check1 = flagBox(this, "Check1", twipsRect(1500, 2160, 210, 210), QStringLiteral("ＢＭＰ"));
    Label8 = label(this, "Label8", twipsRect(1800, 2160, 360, 180), QStringLiteral("BPM"), 0x0000FFFF);
    Text4 = textBox(this, "Text4", twipsRect(3000, 2160, 255, 270), QStringLiteral("3"), QStringLiteral("プレイヤー"),
                    false);
    Text2 = textBox(this, "Text2", twipsRect(675, 2520, 615, 270), {}, QStringLiteral("ＢＰＭ"), true);
    Check2 = flagBox(this, "Check2", twipsRect(1500, 2520, 210, 210), QStringLiteral("ＭＩＤＩ"));
    Label4 = label(this, "Label4", twipsRect(1800, 2520, 345, 180), QStringLiteral("MIDI"), 0x0000FFFF);
    Label3 = label(this, "Label3", twipsRect(2280, 2520, 525, 180), QStringLiteral("LEVAL"), 0x0000FFFF);
    Text5 = textBox(this, "Text5", twipsRect(2880, 2520, 375, 270), QStringLiteral("4"), {}, false);

    // Player panel: tool row.
    Frame3 = band(this, "Frame3", twipsRect(0, 2880, 3375, 60));
    Command11 = button(this, "Command11", twipsRect(120, 3000, 495, 495), {},
                       QStringLiteral("リストファイルのオープン"));
    Command11->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    songrack::setBackColour(Command11, bgrColour(0x00008080));
    // Its left edge, 840 twips, is 56 pixels, the knob's zero position on the volume track.
    Label9 = label(this, "Label9", twipsRect(840, 3120, 2070, 180), QStringLiteral("|--|--|--|--|--|--|--|--|--|"),
                   0x0000FF00, true);
    Label9->setToolTip(QStringLiteral("音量調整"));
    // The knob is 6 by 25 pixels and starts at the track's zero end.
    picture1 = place(new QWidget(this), "picture1", twipsRect(840, 3000, 90, 375));
    picture1->setToolTip(QStringLiteral("音量調整"));
    picture1->setAutoFillBackground(true);
    {
        QPalette p = picture1->palette();
        p.setColor(QPalette::Window, bgrColour(0x00C000C0));
        picture1->setPalette(p);
    }
    picture1->setCursor(knobCursor());
    // Mouse tracking delivers move events even with no button held.
    picture1->setMouseTracking(true);
    // Raised because Label9, made earlier, overlaps it; the raise keeps the knob drawn on top and
    // taking the clicks.
    picture1->raise();
    Command13 = button(this, "Command13", twipsRect(3000, 3000, 255, 255), QStringLiteral("__"), {});
    Command14 = button(this, "Command14", twipsRect(3000, 3300, 255, 255), QStringLiteral("色"), {});
    Command14->setFont(namedFont({ QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                                   QStringLiteral("IPAGothic") },
                                 8.25));

    // List panel.
    Frame2 = band(this, "Frame2", twipsRect(3360, -240, 45, 4215));
    // Starts at 232 pixels, to the right of the 225-pixel player column.
    List1 = place(new QListWidget(this), "List1", twipsRect(3480, 60, 2415, 3300));
    List1->addItem(QStringLiteral("List1"));

    // Off-screen controls, below the lowest edge the window ever reaches.
    lt = place(new QListWidget(this), "lt", twipsRect(1920, 4560, 855, 1320));
    Text3 = textBox(this, "Text3", twipsRect(2880, 4560, 1695, 375), QStringLiteral("Text3"), {}, false);
    Check3 = place(new QCheckBox(QStringLiteral("Check3"), this), "Check3", twipsRect(480, 4920, 255, 255));
    Command1 = button(this, "Command1", twipsRect(2880, 5160, 615, 495), QStringLiteral("Command1"), {});

    // Only the interval, 2.5 seconds, is set here; the timer is not started.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2500);

    // Laid out with a client area of 5985 x 6120 twips; start-up sets the
    // compact size before the window is first shown.
    resize(twipsToPixels(5985), twipsToPixels(6120));

    // Tab order: List1 first, so it has the keyboard focus when the window
    // is first shown, even where the list lies outside the visible area.
    QWidget* tabOrder[] = { List1,     Text1[0], Text1[1], Text1[2], Text2,    Check1,    Check2,
                            Command1,  Command3, Text3,    Command2, Command4, Command5,  Command6,
                            Command7,  Command8, Command9, Text4,    Check3,   lt,        picture1,
                            Command12, Command11, Command10, Text5,   Command13, Command14 };
    // Links each neighbouring pair, making 26 links for 27 widgets.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // Set after the chain, so the knob keeps its place in the chain but Tab passes over it;
    // clicking still focuses it.
    picture1->setFocusPolicy(Qt::ClickFocus);

    // Built last; the menu refers only to itself and the window.
    buildMenu();
}

void MainWindow::buildMenu()
{
    // Parented to the window, so it is deleted with it.
    menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menu"));
    const auto item = [this](const char* name, const QString& caption, bool checkable) {
        auto* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(checkable);
        return action;
    };
    m_temae = item("m_temae", QStringLiteral("常に手前に表示"), true);
    m_tb = item("m_tb", QStringLiteral("タイトルバー"), true);
    // Starts checked because ToggleCaptionStyle flips the title-bar bits rather than setting them,
    // so the mark must match a window that opens with its title bar.
    m_tb->setChecked(true);
    m_play = item("m_play", QStringLiteral("プレイヤー"), true);
    m_list = item("m_list", QStringLiteral("リスト"), true);
    // The separator gets a name too, so it can be found by its object name like the items.
    br = menu->addSeparator();
    br->setObjectName(QStringLiteral("br"));
    // Exit carries no check mark.
    ed = item("ed", QStringLiteral("終了"), false);
}

} // namespace songrack
