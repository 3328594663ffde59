#include "support/MainWindowHarness.h"

#include <gtest/gtest.h>

using namespace songrack;

namespace {

int visibleRank(MainWindow& w)
{
    int shown = -1;
    for (int i = 0; i < 5; ++i) {
        if (!w.rankp[i]->isHidden()) {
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
    h.w().List1->setCurrentRow(1);

    EXPECT_EQ(h.w().Text1[0]->text(), QStringLiteral("Title"));
    EXPECT_EQ(h.w().Text1[1]->text(), QString()) << "a genre of spaces shows as an empty box";
    EXPECT_EQ(h.w().Text1[2]->text(), QStringLiteral("作曲者"));
    EXPECT_EQ(h.w().Text4->text(), QStringLiteral("1"));
    EXPECT_EQ(h.w().Text5->text(), QStringLiteral("12"));
    EXPECT_EQ(h.w().Text2->text(), QStringLiteral("145.5"));
    EXPECT_EQ(h.w().Check1->checkState(), Qt::Checked) << "Check1 shows the BMP flag";
    EXPECT_EQ(h.w().Check2->checkState(), Qt::Unchecked) << "Check2 shows the MIDI flag";
    EXPECT_EQ(visibleRank(h.w()), 3);
    EXPECT_EQ(h.w().rankp[3]->text(), QStringLiteral("V HEAD"));
    EXPECT_EQ(h.w().Label7->text(), QStringLiteral("1")) << "a click leaves the current position alone";
}

TEST(Details, RankLabelsAndFlagBoxesFollowTheRecordAndOutOfRangeShowsNothing)
{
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
    list.add(FixtureRecord::song("first").rank(3).midi(1).bmp(1));
    for (const auto& c : cases)
        list.add(FixtureRecord::song("x").rank(c.rank).midi(c.midi).bmp(c.bmp));
    ASSERT_EQ(h.startWith(list), std::nullopt);
    for (size_t i = 0; i < std::size(cases); ++i) {
        h.w().List1->setCurrentRow(int(i) + 1);
        EXPECT_EQ(visibleRank(h.w()), cases[i].shownRank) << "rank " << int(cases[i].rank);
        EXPECT_EQ(h.w().Check2->checkState(), cases[i].midiBox) << "midi " << int(cases[i].midi);
        EXPECT_EQ(h.w().Check1->checkState(), cases[i].bmpBox) << "bmp " << int(cases[i].bmp);
    }
    const char* captions[] = { "EASY", "NOMAL", "HEAD", "V HEAD", "? ? ? ? ?" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(h.w().rankp[i]->text(), QLatin1String(captions[i]));
}

TEST(Details, AClickOnAFlagBoxSnapsBackToTheRecord)
{
    MainWindowHarness h;
    ListFixture list;
    list.add(FixtureRecord::song("a").midi(0).bmp(2));
    ASSERT_EQ(h.startWith(list), std::nullopt);
    for (int clicks = 0; clicks < 3; ++clicks) {
        h.w().Check1->click();
        h.w().Check2->click();
        EXPECT_EQ(h.w().Check1->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(h.w().Check2->checkState(), Qt::Unchecked);
    }
}

TEST(Details, AFlagBoxClickWithNoSelectedRowLeavesTheDetails)
{
    MainWindowHarness h;
    ListFixture list;
    list.add(FixtureRecord::song("a").bmp(1));
    list.add(FixtureRecord::song("b").bmp(0));
    ASSERT_EQ(h.startWith(list), std::nullopt);
    h.w().Command2->click(); // the shuffle rebuild leaves no row selected
    ASSERT_EQ(h.w().List1->currentRow(), -1);
    const QString before = h.w().Text1[0]->text();
    h.w().Check1->click();
    EXPECT_EQ(h.w().Text1[0]->text(), before);
}

TEST(Details, ARecordTruncatedSinceLoadingShowsWhatIsThere)
{
    MainWindowHarness h;
    const QString path = ListFixture::numbered(3).writeTo(h.pathOf("a.spq"));
    ASSERT_EQ(h.start({ path }), std::nullopt);
    QFile::resize(path, 219 * 2 + 20);
    h.w().List1->setCurrentRow(2);
    EXPECT_EQ(h.w().Text1[0]->text(), QStringLiteral("Song 3"));
    QFile::resize(path, 0);
    h.w().List1->setCurrentRow(1);
    EXPECT_EQ(h.w().Text1[0]->text(), QString());
}

TEST(Details, TextBoxesPassTheFocusOnToTheIndexList)
{
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    MainWindowHarness::activate(&h.w());
    for (QWidget* box : { static_cast<QWidget*>(h.w().Text1[0]), static_cast<QWidget*>(h.w().Text1[1]),
                          static_cast<QWidget*>(h.w().Text1[2]), static_cast<QWidget*>(h.w().Text2),
                          static_cast<QWidget*>(h.w().Text4) }) {
        box->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), h.w().lt) << box->objectName().toStdString();
    }
    h.w().Text5->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), h.w().Text5) << "the level box keeps the focus and takes typing";
}

} // namespace
