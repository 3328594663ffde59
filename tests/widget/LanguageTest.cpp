#include "support/MainWindowHarness.h"

#include "platform/Translations.h"
#include "ui/ColourDialog.h"
#include "ui/ControlTable.h"

#include <QRegularExpression>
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

TEST_F(English, EveryCaptionFitsItsControl)
{
    // A button draws a one-pixel border inside its width.
    constexpr int ButtonBorders = 2;
    QPushButton* buttons[] = { ui().pictureButton, ui().scoreButton, ui().playerPanelButton, ui().shuffleButton,
                               ui().loopButton, ui().colourButton, ui().listPanelButton };
    const auto fits = [](const QWidget* control, const QString& text, int room) {
        const int width = control->fontMetrics().horizontalAdvance(text);
        std::printf("  %-10s %-12s %3d px of %3d px\n", qPrintable(control->objectName()), qPrintable(text), width,
                    room);
        EXPECT_LE(width, room) << control->objectName().toStdString() << ": " << text.toStdString();
    };
    for (QPushButton* b : buttons)
        fits(b, b->text(), b->width() - ButtonBorders);
    ui().playerPanelButton->click();
    fits(ui().playerPanelButton, ui().playerPanelButton->text(), ui().playerPanelButton->width() - ButtonBorders);

    // The captions grow to their text: their room is their place in the layout.
    const std::pair<QLabel*, const controls::Control*> labels[] = {
        { ui().detailCaptions[0], &controls::TitleCaption }, { ui().detailCaptions[1], &controls::GenreCaption },
        { ui().detailCaptions[2], &controls::ArtistCaption }, { ui().detailCaptions[3], &controls::BpmCaption },
        { ui().detailCaptions[4], &controls::PlayerCaption }, { ui().rankCaption, &controls::RankCaption },
        { ui().rankLabels[0], &controls::Rank0 },              { ui().rankLabels[1], &controls::Rank1 },
        { ui().rankLabels[2], &controls::Rank2 },              { ui().rankLabels[3], &controls::Rank3 },
        { ui().rankLabels[4], &controls::Rank4 },              { ui().bmpCaption, &controls::BmpCaption },
        { ui().midiCaption, &controls::MidiCaption },          { ui().levelCaption, &controls::LevelCaption },
    };
    for (const auto& [label, place] : labels)
        fits(label, label->text(), place->pixels().width());
}

} // namespace
