// Start-up of the built program on a real display with a window manager: the
// compact window a user sees first, and the ends of a start-up that cannot
// load its list.

#include "support/Desktop.h"
#include "support/ListFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cmath>
#include <ostream>
#include <string>

namespace songrack {
namespace {

// The compact window's outer size is given in twips, 15 to the pixel.
constexpr int CompactWidthPx = 231;  // 3460 twips
constexpr int CompactHeightPx = 77;  // 1160 twips
static_assert(CompactWidthPx == int(std::lround(3460 / 15.0)));
static_assert(CompactHeightPx == int(std::lround(1160 / 15.0)));
// The window opens where it was laid out: its client area 150 twips from the
// left and 405 twips from the top of the screen.
constexpr int ClientLeftPx = 10;
constexpr int ClientTopPx = 27;

const QString MainTitle = QStringLiteral("^Songrack$");

class StartupTest : public DesktopTest {
protected:
    QString writeList(const QString& name, int records = 3)
    {
        return ListFixture::numbered(records).writeTo(QDir(app.workDir()).filePath(name));
    }

    // Watches the program until it ends; true when a window of it was
    // viewable at any look meanwhile.
    bool showedAWindowBeforeEnding(int timeoutMs = 10000)
    {
        bool shown = false;
        QElapsedTimer timer;
        timer.start();
        while (app.running() && timer.elapsed() < timeoutMs) {
            if (!app.windows(QStringLiteral("."), true).isEmpty())
                shown = true;
            app.waitForExit(25);
        }
        return shown;
    }

    RunningProgram app;
};

// --help tells where the player is looked for, in the order it is looked for.
TEST(StartupHelpTest, HelpNamesThePlayersThreePlacesInTheirOrder)
{
    const ToolResult help = runTool(QDir(binDir()).filePath(QStringLiteral("songrack")), {QStringLiteral("--help")});
    ASSERT_TRUE(help.ok()) << help.err.toStdString();
    const QString text = QString::fromUtf8(help.out);
    const qsizetype variable = text.indexOf(QLatin1String("SONGRACK_PLAYER"));
    const qsizetype config = text.indexOf(QStringLiteral("設定フォルダー ($XDG_CONFIG_HOME/songrack"));
    const qsizetype own = text.indexOf(QStringLiteral("Songrack と同じフォルダーの chartplay.exe"));
    EXPECT_TRUE(variable >= 0 && config > variable && own > config) << text.toStdString();
}

TEST_F(StartupTest, ShowsTheCompactWindowCaptionedSongrack)
{
    ASSERT_TRUE(app.start({writeList(QStringLiteral("three.spq"))}));
    const quint64 window = app.waitForWindow(MainTitle);
    ASSERT_NE(window, 0u) << "no viewable window titled Songrack; stderr: " << app.standardError().toStdString();

    EXPECT_EQ(desktop::windowName(window), QStringLiteral("Songrack"));
    // openbox reparents the client into a frame with a title bar: the outer
    // size is the client plus the frame the window manager reports.
    const FrameExtents frame = desktop::frameExtents(window);
    EXPECT_GT(frame.top, 0) << "the compact window has its title bar";
    const Rect outer = desktop::outerGeometry(window);
    EXPECT_NEAR(outer.width, CompactWidthPx, 1) << "frame " << frame.left << "+" << frame.right;
    EXPECT_NEAR(outer.height, CompactHeightPx, 1) << "frame " << frame.top << "+" << frame.bottom;

    const Rect client = desktop::clientGeometry(window);
    EXPECT_NEAR(client.x, ClientLeftPx, 1);
    EXPECT_NEAR(client.y, ClientTopPx, 1);
    EXPECT_GE(outer.x, 0) << "the frame, title bar included, is on the screen";
    EXPECT_GE(outer.y, 0) << "the frame, title bar included, is on the screen";
    EXPECT_TRUE(app.running());
}

// A person who started the program on a list that is not there is told so,
// and the program ends with status 1 once the message is dismissed.
TEST_F(StartupTest, MissingListIsNamedAndEndsWithStatusOne)
{
    const QString missing = QDir(app.workDir()).filePath(QStringLiteral("no such list.spq"));
    ASSERT_TRUE(app.start({missing}));

    // The message may be a box the person has to dismiss; the main window
    // is never shown.
    const quint64 box = app.waitForWindow(QStringLiteral("."), 10000);
    if (box != 0) {
        const Rect shown = desktop::outerGeometry(box);
        EXPECT_FALSE(shown.width == CompactWidthPx && shown.height == CompactHeightPx)
            << "the main window appeared for a list that does not exist";
        desktop::activate(box);
        desktop::key(QStringLiteral("Return"));
    }
    ASSERT_TRUE(app.waitForExit(10000)) << "still running after the message";
    EXPECT_FALSE(app.crashed());
    EXPECT_EQ(app.exitCode(), 1);
    const QString err = app.standardError();
    EXPECT_TRUE(err.contains(missing)) << "stderr does not name the file: " << err.toStdString();
}

// The extension is the last four characters of the path, compared without
// regard to case. The files exist and hold three good records, so only the
// name decides; each is given as a name relative to the program's working
// folder, so the path is exactly the name ("dt" is shorter than four
// characters).
struct ExtensionCase {
    const char* fileName;
    bool loads;
};

// Keeps the test names readable ("# GetParam() = list.sdtx"); ctest's test
// scripts would trip over a double quote in a name.
void PrintTo(const ExtensionCase& c, std::ostream* os)
{
    for (const char* p = c.fileName; *p; ++p)
        *os << (*p == '"' ? "<quote>" : std::string(1, *p));
}

class StartupExtensionTest : public StartupTest, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(StartupExtensionTest, OnlySdtAndSpqInAnyCaseAreLoaded)
{
    const ExtensionCase c = GetParam();
    writeList(QString::fromUtf8(c.fileName));
    ASSERT_TRUE(app.start({QString::fromUtf8(c.fileName)}));
    if (c.loads) {
        EXPECT_NE(app.waitForWindow(MainTitle), 0u) << "stderr: " << app.standardError().toStdString();
        EXPECT_TRUE(app.running());
    } else {
        EXPECT_FALSE(showedAWindowBeforeEnding()) << "a window appeared for " << c.fileName;
        ASSERT_FALSE(app.running()) << "still running on " << c.fileName;
        EXPECT_FALSE(app.crashed());
        EXPECT_NE(app.exitCode(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, StartupExtensionTest,
                         ::testing::Values(ExtensionCase{"LIST.SDT", true}, ExtensionCase{"list.Spq", true},
                                           ExtensionCase{"list.txt", false}, ExtensionCase{"list.sdtx", false},
                                           ExtensionCase{"list.sd", false}, ExtensionCase{"dt", false},
                                           ExtensionCase{"list.spq\"", false}),
                         [](const ::testing::TestParamInfo<ExtensionCase>& info) {
                             QString name = QString::fromUtf8(info.param.fileName);
                             for (QChar& ch : name)
                                 if (!ch.isLetterOrNumber())
                                     ch = QLatin1Char('_');
                             return name.toStdString() + (info.param.loads ? "_loads" : "_refused");
                         });

} // namespace
} // namespace songrack
