#include "platform/XcbWindowLister.h"

#include <gtest/gtest.h>

using songrack::XcbWindowLister;

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST(XcbWindowLister, WithoutAnXServerListsNothing)
{
    struct Case {
        const char* display;
    };
    for (Case c : {Case{nullptr}, Case{""}, Case{":987"}, Case{"nohost.invalid:0"}, Case{"garbage"}}) {
        ScopedEnv env("DISPLAY", c.display);
        XcbWindowLister lister;
        EXPECT_EQ(lister.topLevelTitles(), QStringList()) << (c.display ? c.display : "(unset)");
        EXPECT_EQ(lister.topLevelTitles(), QStringList()) << "second scan, " << (c.display ? c.display : "(unset)");
    }
}
