#include "support/MainWindowHarness.h"

#include "platform/Translations.h"
#include "ui/ColourDialog.h"
#include "ui/ControlTable.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <cstdio>
#include <gtest/gtest.h>

using namespace songrack;

namespace {

// Kana, CJK ideographs and punctuation, full- and half-width forms.
bool hasJapanese(const QString& text)
{
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{3400}-\\x{9fff}\\x{f900}-\\x{faff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(japanese);
}

class English : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(installCatalogue(Language::English));
        ASSERT_EQ(h.startWith(ListFixture::numbered(3)), std::nullopt);
        ui().playerPanelButton->click();
        ui().listPanelButton->click();
    }
    void TearDown() override { installCatalogue(Language::Japanese); }
    const MainWindowControls& ui() { return h.w().ui(); }

    MainWindowHarness h;
};

// Everything the window says of its own; the song list's rows and the text
// boxes of the details hold song data and are left out.
QStringList ownTexts(QWidget* top)
{
    QStringList texts { top->windowTitle() };
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* w : widgets) {
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
        if (auto* l = qobject_cast<QLabel*>(w))
            texts << l->text();
    }
    return texts;
}

TEST_F(English, TheWindowItsMenuAndTheColourDialogShowNoJapanese)
{
    QStringList texts = ownTexts(&h.w());
    for (QAction* a : ui().contextMenu->actions())
        texts << a->text() << a->toolTip();
    ui().colourButton->click();
    ASSERT_NE(h.w().colourDialog(), nullptr);
    texts << ownTexts(h.w().colourDialog());
    // The play button's tip while the player starts, and when it plays.
    ui().playButton->click();
    texts << ui().playButton->toolTip();
    ui().playerPanelButton->click();
    texts << ui().playerPanelButton->text();
    for (const QString& text : texts)
        EXPECT_FALSE(hasJapanese(text)) << text.toStdString();
}

struct Caption {
    QString control;
    QString text;
    int width;
    int room;
};

// Every caption of the window in the language, with the room its control gives it.
std::vector<Caption> captionsIn(Language language)
{
    MainWindowHarness h;
    installCatalogue(language);
    const auto restore = qScopeGuard([] { installCatalogue(Language::Japanese); });
    EXPECT_EQ(h.startWith(ListFixture::numbered(3)), std::nullopt);
    const MainWindowControls& ui = h.w().ui();
    ui.playerPanelButton->click();

    std::vector<Caption> captions;
    const auto add = [&captions](const QWidget* control, const QString& text, int room) {
        captions.push_back({ control->objectName(), text, control->fontMetrics().horizontalAdvance(text), room });
    };
    // A button draws a one-pixel border inside its width.
    constexpr int ButtonBorders = 2;
    for (QPushButton* b : { ui.pictureButton, ui.scoreButton, ui.playerPanelButton, ui.shuffleButton, ui.loopButton,
                            ui.colourButton, ui.listPanelButton })
        add(b, b->text(), b->width() - ButtonBorders);
    ui.playerPanelButton->click();
    add(ui.playerPanelButton, ui.playerPanelButton->text(), ui.playerPanelButton->width() - ButtonBorders);

    // The captions grow to their text: their room is their place in the layout.
    const std::pair<QLabel*, const controls::Control*> labels[] = {
        { ui.detailCaptions[0], &controls::TitleCaption }, { ui.detailCaptions[1], &controls::GenreCaption },
        { ui.detailCaptions[2], &controls::ArtistCaption }, { ui.detailCaptions[3], &controls::BpmCaption },
        { ui.detailCaptions[4], &controls::PlayerCaption }, { ui.rankCaption, &controls::RankCaption },
        { ui.rankLabels[0], &controls::Rank0 },              { ui.rankLabels[1], &controls::Rank1 },
        { ui.rankLabels[2], &controls::Rank2 },              { ui.rankLabels[3], &controls::Rank3 },
        { ui.rankLabels[4], &controls::Rank4 },              { ui.bmpCaption, &controls::BmpCaption },
        { ui.midiCaption, &controls::MidiCaption },          { ui.levelCaption, &controls::LevelCaption },
    };
    for (const auto& [label, place] : labels)
        add(label, label->text(), place->pixels().width());
    return captions;
}

// A few of the window's own captions (GENRE, MIDI) were always a pixel or two
// wider than their place: English may be as wide as the Japanese, no wider.
TEST(EnglishCaptions, FitTheirControlsAsTheJapaneseDo)
{
    const std::vector<Caption> japanese = captionsIn(Language::Japanese);
    const std::vector<Caption> english = captionsIn(Language::English);
    ASSERT_EQ(english.size(), japanese.size());
    for (size_t i = 0; i < english.size(); ++i) {
        const Caption& en = english[i];
        const Caption& ja = japanese[i];
        std::printf("  %-10s %-10s %3d px   %-10s %3d px   room %3d px\n", qPrintable(en.control), qPrintable(en.text),
                    en.width, qPrintable(ja.text), ja.width, en.room);
        EXPECT_LE(en.width, std::max(en.room, ja.width)) << en.control.toStdString() << ": " << en.text.toStdString();
    }
}

} // namespace
