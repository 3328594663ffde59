/*
 * Checks that with DISPLAY unset, empty, pointing at no server or malformed, topLevelTitles gives
 * an empty list.
 */
#include "platform/XcbWindowLister.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

using songrack::ScopedEnv;
using songrack::XcbWindowLister;

TEST(XcbWindowLister, WithoutAnXServerListsNothing)
{
    struct Case {
        const char* display;
    };
    for (Case c : {Case{nullptr}, Case{""}, Case{":987"}, Case{"nohost.invalid:0"}, Case{"garbage"}}) {
        ScopedEnv env("DISPLAY", c.display);
        XcbWindowLister lister;
        EXPECT_EQ(lister.topLevelTitles(), QStringList()) << (c.display ? c.display : "(unset)");
        // A second scan after the failed one must again give an empty list.
        EXPECT_EQ(lister.topLevelTitles(), QStringList()) << "second scan, " << (c.display ? c.display : "(unset)");
    }
}
