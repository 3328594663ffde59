/*
 * Tests the main window's details panel. Selecting a song-list row fills the text boxes, one rank
 * label and two tri-state flag boxes from that row's record. Each test starts a MainWindowHarness
 * on a ListFixture and reads the widgets through ui(). Also covered: flag boxes that ignore
 * clicks, a list file shrunk after loading, and which boxes pass the focus on.
 */
#include "support/MainWindowHarness.h"

#include <gtest/gtest.h>

using namespace songrack;

namespace {

// Gives the index of the only one of the five rank labels not hidden, or -1 when all are hidden.
// It returns -2 as soon as a second one shows; with labels 1 and 3 shown, that happens when i
// reaches 3.
int visibleRank(MainWindow& w)
{
    int shown = -1;
    for (int i = 0; i < 5; ++i) {
        if (!w.ui().rankLabels[i]->isHidden()) {
            if (shown != -1)
                return -2; // more than one
            shown = i;
        }
    }
    return shown;
}

TEST(Details, ShowEveryFieldOfTheSelectedRecord)
{
    MainWindowHarness h;
    ListFixture list;
    list.add(FixtureRecord::song("Zero"));
    list.add(FixtureRecord()
                 .title("  Title  ")
                 .genre("   ")
                 .artist(" 作曲者 ")
                 .level(12)
                 .rank(3)
                 .bpm(145.5f)
                 .player(1)
                 .midi(0)
                 .bmp(1));
    ASSERT_EQ(h.startWith(list), std::nullopt);
    // Row 1 holds the second record. The checks below expect spaces trimmed from both ends of each
    // text field.
    h.w().ui().songList->setCurrentRow(1);

    EXPECT_EQ(h.w().ui().titleField->text(), QStringLiteral("Title"));
    EXPECT_EQ(h.w().ui().genreField->text(), QString()) << "a genre of spaces shows as an empty box";
    EXPECT_EQ(h.w().ui().artistField->text(), QStringLiteral("作曲者"));
    EXPECT_EQ(h.w().ui().playerField->text(), QStringLiteral("1"));
    EXPECT_EQ(h.w().ui().levelField->text(), QStringLiteral("12"));
    EXPECT_EQ(h.w().ui().bpmField->text(), QStringLiteral("145.5"));
    EXPECT_EQ(h.w().ui().bmpFlagBox->checkState(), Qt::Checked) << "the BMP flag";
    EXPECT_EQ(h.w().ui().midiFlagBox->checkState(), Qt::Unchecked) << "the MIDI flag";
    EXPECT_EQ(visibleRank(h.w()), 3);
    EXPECT_EQ(h.w().ui().rankLabels[3]->text(), QStringLiteral("V HEAD"));
    EXPECT_EQ(h.w().ui().positionLabel->text(), QStringLiteral("1")) << "a click leaves the current position alone";
}

TEST(Details, RankLabelsAndFlagBoxesFollowTheRecordAndOutOfRangeShowsNothing)
{
    // Each case gives a record's rank, midi and bmp bytes and what the panel should show. From the
    // table, flag bytes 0, 1 and 2 show as Unchecked, Checked and PartiallyChecked, and 3, 9 or
    // 255 show Unchecked. Rank 5 or 255 hides every label, so visibleRank gives -1.
    const struct {
        std::uint8_t rank, midi, bmp;
        int shownRank;
        Qt::CheckState midiBox, bmpBox;
    } cases[] = {
        { 0, 0, 0, 0, Qt::Unchecked, Qt::Unchecked },
        { 1, 1, 2, 1, Qt::Checked, Qt::PartiallyChecked },
        { 2, 2, 1, 2, Qt::PartiallyChecked, Qt::Checked },
        { 4, 0, 0, 4, Qt::Unchecked, Qt::Unchecked },
        { 5, 3, 255, -1, Qt::Unchecked, Qt::Unchecked },
        { 255, 9, 0, -1, Qt::Unchecked, Qt::Unchecked },
    };
    MainWindowHarness h;
    ListFixture list;
    // A first record with rank 3 and both flags at 1 takes row 0, so case i sits at row i + 1.
    list.add(FixtureRecord::song("first").rank(3).midi(1).bmp(1));
    for (const auto& c : cases)
        list.add(FixtureRecord::song("x").rank(c.rank).midi(c.midi).bmp(c.bmp));
    ASSERT_EQ(h.startWith(list), std::nullopt);
    for (size_t i = 0; i < std::size(cases); ++i) {
        h.w().ui().songList->setCurrentRow(int(i) + 1);
        EXPECT_EQ(visibleRank(h.w()), cases[i].shownRank) << "rank " << int(cases[i].rank);
        EXPECT_EQ(h.w().ui().midiFlagBox->checkState(), cases[i].midiBox) << "midi " << int(cases[i].midi);
        EXPECT_EQ(h.w().ui().bmpFlagBox->checkState(), cases[i].bmpBox) << "bmp " << int(cases[i].bmp);
    }
    const char* captions[] = { "EASY", "NOMAL", "HEAD", "V HEAD", "? ? ? ? ?" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(h.w().ui().rankLabels[i]->text(), QLatin1String(captions[i]));
}

TEST(Details, AClickOnAFlagBoxSnapsBackToTheRecord)
{
    MainWindowHarness h;
    ListFixture list;
    list.add(FixtureRecord::song("a").midi(0).bmp(2));
    ASSERT_EQ(h.startWith(list), std::nullopt);
    // Three rounds of clicks on both boxes; after each round the boxes must again show the
    // record's bmp 2 as partially checked and midi 0 as unchecked.
    for (int clicks = 0; clicks < 3; ++clicks) {
        h.w().ui().bmpFlagBox->click();
        h.w().ui().midiFlagBox->click();
        EXPECT_EQ(h.w().ui().bmpFlagBox->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(h.w().ui().midiFlagBox->checkState(), Qt::Unchecked);
    }
}

TEST(Details, AFlagBoxClickWithNoSelectedRowLeavesTheDetails)
{
    MainWindowHarness h;
    ListFixture list;
    list.add(FixtureRecord::song("a").bmp(1));
    list.add(FixtureRecord::song("b").bmp(0));
    ASSERT_EQ(h.startWith(list), std::nullopt);
    h.w().ui().shuffleButton->click(); // the shuffle rebuild leaves no row selected
    // With no current row there is no record to restore; the click must leave the title box's text
    // as it was.
    ASSERT_EQ(h.w().ui().songList->currentRow(), -1);
    const QString before = h.w().ui().titleField->text();
    h.w().ui().bmpFlagBox->click();
    EXPECT_EQ(h.w().ui().titleField->text(), before);
}

TEST(Details, ARecordTruncatedSinceLoadingShowsWhatIsThere)
{
    MainWindowHarness h;
    const QString path = ListFixture::numbered(3).writeTo(h.pathOf("a.spq"));
    ASSERT_EQ(h.start({ path }), std::nullopt);
    // The list file is cut short while the window still lists three rows. The third row must still
    // show its title from what remains, and once the file is empty the second row shows an empty
    // title.
    QFile::resize(path, 219 * 2 + 20);
    h.w().ui().songList->setCurrentRow(2);
    EXPECT_EQ(h.w().ui().titleField->text(), QStringLiteral("Song 3"));
    QFile::resize(path, 0);
    h.w().ui().songList->setCurrentRow(1);
    EXPECT_EQ(h.w().ui().titleField->text(), QString());
}

TEST(Details, TextBoxesPassTheFocusOnToTheIndexList)
{
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    MainWindowHarness::activate(&h.w());
    // Each of these five boxes hands the focus on to indexList once events are processed.
    for (QWidget* box : { static_cast<QWidget*>(h.w().ui().titleField), static_cast<QWidget*>(h.w().ui().genreField),
                          static_cast<QWidget*>(h.w().ui().artistField), static_cast<QWidget*>(h.w().ui().bpmField),
                          static_cast<QWidget*>(h.w().ui().playerField) }) {
        box->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), h.w().ui().indexList) << box->objectName().toStdString();
    }
    h.w().ui().levelField->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), h.w().ui().levelField) << "the level box keeps the focus and takes typing";
}

} // namespace
