/*
 * Checks that QtUserDialogs::qtNameFilters turns a Windows-style filter string of alternating
 * description and pattern parts, split by '|', into a Qt name-filter string with one "description
 * (patterns)" entry per pair, joined by ";;".
 */
#include "platform/QtUserDialogs.h"

#include <gtest/gtest.h>

using songrack::QtUserDialogs;

TEST(QtUserDialogsFilter, PairsBecomeQtFiltersWithCaseInsensitivePatterns)
{
    struct Case {
        QString windowsForm;
        QString qtForm;
    };
    // Each letter in a pattern becomes a two-case bracket class, while '*', '.' and digits stay as
    // they are. A pattern that already holds a bracket class is kept as written, even its letters
    // outside the class. The ';'-separated patterns come out space-separated, with blank ones and
    // spaces dropped. A pair with no pattern, or a lone description, gives an empty result.
    const Case cases[] = {
        {QStringLiteral("*.sdt;*.spq(BMSﾘｽﾄ)|*.sdt;*.spq|*.sdt(BMSﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ)|*.sdt|*.spq(Songrackﾘｽﾄﾌｧｲﾙ)|*.spq"),
         QStringLiteral("*.sdt;*.spq(BMSﾘｽﾄ) (*.[sS][dD][tT] *.[sS][pP][qQ]);;"
                        "*.sdt(BMSﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ) (*.[sS][dD][tT]);;"
                        "*.spq(Songrackﾘｽﾄﾌｧｲﾙ) (*.[sS][pP][qQ])")},
        {QStringLiteral("All files|*.*"), QStringLiteral("All files (*.*)")},
        {QStringLiteral("Lists| *.sdt ; ;*.spq |"), QStringLiteral("Lists (*.[sS][dD][tT] *.[sS][pP][qQ])")},
        {QStringLiteral("Already classed|*.[ab]x"), QStringLiteral("Already classed (*.[ab]x)")},
        {QStringLiteral("Digits|*.7z"), QStringLiteral("Digits (*.7[zZ])")},
        {QStringLiteral("No pattern|"), QString()},
        {QStringLiteral("Lonely description"), QString()},
        {QString(), QString()},
    };
    // The input string is streamed after a failed check so the failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(QtUserDialogs::qtNameFilters(c.windowsForm).toStdString(), c.qtForm.toStdString())
            << c.windowsForm.toStdString();
}
