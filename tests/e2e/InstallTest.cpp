// Songrack as a desktop installs it: `cmake --install` into a fresh prefix,
// the programs reached through their links on the PATH, the player found in
// the program folder behind the link, and the desktop's view of the program
// (its entry, the two song list file types, the icon) as a file manager asks
// for it through xdg-mime. The informational options of the built program are
// checked here too: a packager's first smoke test.
//
// Tools that a machine may lack (desktop-file-validate, update-mime-database,
// xdg-mime with the mimetype tool it asks for file types) skip the tests that
// need them; the tests that start the program need a display.

#include "support/Desktop.h"
#include "support/ListFixture.h"

#include "ui/ControlTable.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

namespace songrack {
namespace {

const QString ProgramFolder = QStringLiteral("lib/songrack");

struct Outcome {
    int exitCode = -1; // -1: did not start, crashed or ran over its time
    QByteArray out;
    QByteArray err;
    QString what;
};

// Runs a program with an argument vector (never a shell) in the given
// environment and a bounded wait.
Outcome run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 60000)
{
    Outcome result;
    result.what = (QStringList{program} + arguments).join(u' ');
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs)) {
        result.err = process.errorString().toUtf8();
        return result;
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        result.err = "ran over its time";
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

QString buildDir() { return QDir::cleanPath(binDir() + QStringLiteral("/..")); }

bool haveTool(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// What a symbolic link holds, as written (QFileInfo only gives it resolved).
QString linkText(const QString& path)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, int(n)));
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The values of the [Desktop Entry] group, key by key (localised keys as
// they stand, "Name[ja]").
QMap<QString, QString> desktopEntry(const QString& path)
{
    QMap<QString, QString> values;
    bool inEntry = false;
    for (const QString& raw : readText(path).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inEntry && eq > 0 && !line.startsWith(u'#'))
            values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return values;
}

// The types a shared-MIME package file declares, each with its globs.
QMap<QString, QStringList> mimeTypesDeclared(const QString& path)
{
    QMap<QString, QStringList> types;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return types;
    QXmlStreamReader xml(&file);
    QString current;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QStringLiteral("mime-type")) {
            current = xml.attributes().value(QStringLiteral("type")).toString();
            types.insert(current, {});
        } else if (xml.name() == QStringLiteral("glob") && !current.isEmpty()) {
            types[current] << xml.attributes().value(QStringLiteral("pattern")).toString();
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return types;
}

// A fresh prefix with the build installed into it, for one test.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveTool(QStringLiteral("cmake")))
            GTEST_SKIP() << "cmake is not on the PATH";
        ASSERT_TRUE(prefixDir_.isValid());
        const Outcome install = run(QStringLiteral("cmake"), {QStringLiteral("--install"), buildDir(),
                                                          QStringLiteral("--prefix"), prefix()});
        ASSERT_EQ(install.exitCode, 0) << install.what.toStdString() << "\n"
                                       << install.out.toStdString() << install.err.toStdString();
    }

    QString prefix() const { return prefixDir_.path(); }
    QString installed(const QString& relative) const { return QDir(prefix()).filePath(relative); }

    // The environment of a desktop that knows only this prefix: no user or
    // system associations get in the way, and xdg-utils takes its generic
    // road (the shared MIME database and mimeinfo.cache) rather than asking a
    // desktop's own tools.
    QProcessEnvironment isolatedDesktopEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                                 "DESKTOP_SESSION", "LXQT_SESSION_CONFIG", "DESKTOP"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), installed(QStringLiteral("share")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), homeDir_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), homeDir_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), homeDir_.filePath(QStringLiteral("config-dirs")));
        env.insert(QStringLiteral("HOME"), homeDir_.path());
        env.insert(QStringLiteral("PATH"), installed(QStringLiteral("bin")) + u':' + env.value(QStringLiteral("PATH")));
        return env;
    }

    QTemporaryDir prefixDir_;
    QTemporaryDir homeDir_;
};

TEST_F(InstallTest, PutsTheProgramsInOneFolderWithRelativeLinksOnThePath)
{
    for (const char* name : {"songrack", "chartplay.exe", "songrack-mklist"}) {
        const QFileInfo program(installed(ProgramFolder + u'/' + QString::fromLatin1(name)));
        EXPECT_TRUE(program.isFile() && !program.isSymLink() && program.isExecutable())
            << program.filePath().toStdString() << " is not an executable file";
    }
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("bin/chartplay.exe"))))
        << "the player belongs in the program folder only";

    for (const char* name : {"songrack", "songrack-mklist"}) {
        const QString link = installed(QStringLiteral("bin/") + QString::fromLatin1(name));
        ASSERT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString() << " is not a link";
        // Relative, so the tree still works when a package stages it under
        // another folder or the whole prefix is moved.
        EXPECT_EQ(linkText(link), QStringLiteral("../lib/songrack/") + QString::fromLatin1(name));
        EXPECT_EQ(QFileInfo(link).canonicalFilePath(),
                  QFileInfo(installed(ProgramFolder + u'/' + QString::fromLatin1(name))).canonicalFilePath());
    }
}

TEST_F(InstallTest, InstallsTheDesktopEntryFileTypesAndIconsInTheirPlaces)
{
    for (const char* file : {"share/applications/songrack.desktop", "share/mime/packages/songrack.xml",
                             "share/icons/hicolor/scalable/apps/songrack.svg"})
        EXPECT_TRUE(QFileInfo(installed(QString::fromLatin1(file))).isFile()) << file << " is missing";

    // Each size in the folder of that size: a desktop picks the file by folder.
    for (const int size : {32, 48, 64, 128}) {
        const QString path = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/songrack.png").arg(size));
        const QImage icon(path);
        ASSERT_FALSE(icon.isNull()) << path.toStdString() << " is missing or no picture";
        EXPECT_EQ(icon.size(), QSize(size, size)) << path.toStdString();
        EXPECT_TRUE(icon.hasAlphaChannel()) << path.toStdString() << ": the corners should be see-through";
    }
}

// The entry starts what the links put on the PATH, names an icon that is
// installed, and claims exactly the file types that the MIME package
// declares, so a double-click on a song list opens it in Songrack.
TEST_F(InstallTest, DesktopEntryValidatesAndMatchesWhatIsInstalled)
{
    const QString entryPath = installed(QStringLiteral("share/applications/songrack.desktop"));
    if (haveTool(QStringLiteral("desktop-file-validate"))) {
        const Outcome validate = run(QStringLiteral("desktop-file-validate"), {entryPath});
        EXPECT_EQ(validate.exitCode, 0) << validate.out.toStdString() << validate.err.toStdString();
        // Hints (more than one main category) are advice; errors and warnings are not.
        const QString said = QString::fromUtf8(validate.out + validate.err);
        EXPECT_FALSE(said.contains(QStringLiteral("error:")) || said.contains(QStringLiteral("warning:")))
            << said.toStdString();
    }

    const QMap<QString, QString> entry = desktopEntry(entryPath);
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Songrack"));
    EXPECT_FALSE(entry.value(QStringLiteral("Name[ja]")).isEmpty());
    EXPECT_FALSE(entry.value(QStringLiteral("Comment[ja]")).isEmpty());

    // One file per start: the whole argument text is the song list's path.
    const QStringList exec = entry.value(QStringLiteral("Exec")).split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(exec.size(), 2) << entry.value(QStringLiteral("Exec")).toStdString();
    EXPECT_EQ(exec.at(1), QStringLiteral("%f"));
    EXPECT_EQ(QStandardPaths::findExecutable(exec.at(0), {installed(QStringLiteral("bin"))}),
              installed(QStringLiteral("bin/") + exec.at(0)));

    const QString icon = entry.value(QStringLiteral("Icon"));
    EXPECT_TRUE(QFileInfo::exists(installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icon))))
        << "no icon named " << icon.toStdString();

    const QMap<QString, QStringList> declared = mimeTypesDeclared(installed(QStringLiteral("share/mime/packages/songrack.xml")));
    QStringList claimed = entry.value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
    claimed.sort();
    EXPECT_EQ(claimed, declared.keys());
    QStringList globs;
    for (const QStringList& patterns : declared)
        globs << patterns;
    globs.sort();
    EXPECT_EQ(globs, (QStringList{QStringLiteral("*.sdt"), QStringLiteral("*.spq")}));
}

// What a file manager does on a double-click: ask the shared MIME database
// for the file's type and the desktop entries for the type's application.
TEST_F(InstallTest, SongListsAreKnownByNameInAnyCaseAndOpenInSongrack)
{
    for (const char* tool : {"update-mime-database", "xdg-mime", "mimetype"})
        if (!haveTool(QString::fromLatin1(tool)))
            GTEST_SKIP() << tool << " is missing (packages shared-mime-info, xdg-utils, libfile-mimeinfo-perl)";

    const Outcome update = run(QStringLiteral("update-mime-database"), {installed(QStringLiteral("share/mime"))});
    ASSERT_EQ(update.exitCode, 0) << update.err.toStdString();
    if (haveTool(QStringLiteral("update-desktop-database"))) {
        const Outcome cache = run(QStringLiteral("update-desktop-database"), {installed(QStringLiteral("share/applications"))});
        ASSERT_EQ(cache.exitCode, 0) << cache.err.toStdString();
    }
    const QProcessEnvironment env = isolatedDesktopEnvironment();

    // Real song lists under every name; the type comes from the name alone
    // (the file has no magic number), so the text file of the same bytes is
    // not taken for one.
    struct Case {
        const char* fileName;
        const char* type; // nullptr: anything but a Songrack type
    };
    const Case cases[] = {
        {"list.spq", "application/x-songrack-list"},
        {"LIST.SPQ", "application/x-songrack-list"},
        {"My Songs.Spq", "application/x-songrack-list"},
        {"songs.sdt", "application/x-songrack-database"},
        {"SONGS.SDT", "application/x-songrack-database"},
        {"list.spq.txt", nullptr},
    };
    QTemporaryDir files;
    for (const Case& c : cases) {
        const QString path = ListFixture::numbered(2).writeTo(files.filePath(QString::fromUtf8(c.fileName)));
        const Outcome query = run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), path}, env);
        EXPECT_EQ(query.exitCode, 0) << c.fileName << ": " << query.err.toStdString();
        const QString type = QString::fromUtf8(query.out).trimmed();
        if (c.type)
            EXPECT_EQ(type, QString::fromLatin1(c.type)) << c.fileName;
        else
            EXPECT_FALSE(type.startsWith(QStringLiteral("application/x-songrack"))) << c.fileName << ": " << type.toStdString();
    }

    if (!haveTool(QStringLiteral("update-desktop-database")))
        return; // the association below is read from the cache it writes
    for (const char* type : {"application/x-songrack-list", "application/x-songrack-database"}) {
        const Outcome query = run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(type)}, env);
        EXPECT_EQ(QString::fromUtf8(query.out).trimmed(), QStringLiteral("songrack.desktop")) << type << ": " << query.err.toStdString();
    }
}

// What a software centre reads: the AppStream file validates (the source and
// the installed copy, named after its id), starts the installed entry, provides
// the types the entry claims and the programs on the PATH, and shows the
// pictures of docs/ with a caption each.
TEST_F(InstallTest, SoftwareCentreEntryValidatesAndMatchesWhatIsInstalled)
{
    const QString source = sourceDir() + QStringLiteral("/packaging/songrack.metainfo.xml");
    const QString installedCopy = installed(QStringLiteral("share/metainfo/org.songrack.Songrack.metainfo.xml"));
    ASSERT_TRUE(QFileInfo(installedCopy).isFile()) << installedCopy.toStdString() << " is missing";
    EXPECT_EQ(readText(installedCopy), readText(source));
    if (!haveTool(QStringLiteral("appstreamcli")))
        GTEST_SKIP() << "appstreamcli is missing (package appstream)";
    for (const QString& path : {source, installedCopy}) {
        const Outcome validate = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                                      QStringLiteral("--no-color"), path});
        EXPECT_EQ(validate.exitCode, 0) << validate.what.toStdString() << "\n"
                                        << validate.out.toStdString() << validate.err.toStdString();
    }

    QString id, launchable;
    QStringList mediaTypes, binaries, images;
    int captions = 0, screenshots = 0;
    bool rated = false;
    QFile file(installedCopy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        const bool untranslated = xml.attributes().value(QStringLiteral("xml:lang")).isEmpty();
        if (name == QStringLiteral("id"))
            id = xml.readElementText();
        else if (name == QStringLiteral("launchable"))
            launchable = xml.readElementText();
        else if (name == QStringLiteral("mediatype"))
            mediaTypes << xml.readElementText();
        else if (name == QStringLiteral("binary"))
            binaries << xml.readElementText();
        else if (name == QStringLiteral("screenshot"))
            ++screenshots;
        else if (name == QStringLiteral("caption") && untranslated && !xml.readElementText().isEmpty())
            ++captions;
        else if (name == QStringLiteral("image"))
            images << xml.readElementText();
        else if (name == QStringLiteral("content_rating"))
            rated = xml.attributes().value(QStringLiteral("type")).startsWith(QStringLiteral("oars-"));
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(id + QStringLiteral(".metainfo.xml"), QFileInfo(installedCopy).fileName());
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("share/applications/") + launchable)).isFile())
        << "the launchable " << launchable.toStdString() << " is not installed";
    EXPECT_TRUE(rated) << "no content rating";

    QStringList claimed = desktopEntry(installed(QStringLiteral("share/applications/songrack.desktop")))
                              .value(QStringLiteral("MimeType"))
                              .split(u';', Qt::SkipEmptyParts);
    claimed.sort();
    mediaTypes.sort();
    EXPECT_EQ(mediaTypes, claimed);
    binaries.sort();
    EXPECT_EQ(binaries, (QStringList{QStringLiteral("songrack"), QStringLiteral("songrack-mklist")}));
    for (const QString& binary : binaries)
        EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/") + binary)).isExecutable()) << binary.toStdString();

    EXPECT_EQ(captions, screenshots) << "a screenshot without a caption";
    EXPECT_EQ(images.size(), screenshots);
    for (const QString& image : images)
        EXPECT_TRUE(QFileInfo::exists(sourceDir() + QStringLiteral("/docs/") + QFileInfo(image).fileName()))
            << image.toStdString() << " is none of the pictures in docs/";
}

// The informational options need no display and no song list: they answer on
// standard output and end with status 0, from the build folder and through
// the installed links alike.
TEST_F(InstallTest, HelpAndVersionAnswerOnStandardOutputFromTheBuildAndThroughTheLinks)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The help in the programs' own language.
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));

    struct Case {
        QString program;
        QString option;
        QString startOfAnswer;
    };
    const QString version = QStringLiteral(SONGRACK_VERSION);
    QList<Case> cases;
    for (const QString& folder : {binDir(), installed(QStringLiteral("bin"))}) {
        cases << Case{folder + QStringLiteral("/songrack"), QStringLiteral("--version"), QStringLiteral("songrack ") + version + u'\n'}
              << Case{folder + QStringLiteral("/songrack"), QStringLiteral("--help"), QStringLiteral("使い方: songrack ")}
              << Case{folder + QStringLiteral("/songrack-mklist"), QStringLiteral("--version"), QStringLiteral("songrack-mklist ") + version + u'\n'}
              << Case{folder + QStringLiteral("/songrack-mklist"), QStringLiteral("--help"), QStringLiteral("使い方: songrack-mklist ")};
    }
    for (const Case& c : cases) {
        const Outcome answer = run(c.program, {c.option}, env, 20000);
        const std::string what = answer.what.toStdString();
        EXPECT_EQ(answer.exitCode, 0) << what << ": " << answer.err.toStdString();
        EXPECT_FALSE(answer.out.trimmed().isEmpty()) << what << " said nothing on standard output";
        EXPECT_TRUE(QString::fromUtf8(answer.out).startsWith(c.startOfAnswer)) << what << " said: " << answer.out.toStdString();
        EXPECT_TRUE(answer.out.contains(c.option == QStringLiteral("--version") ? version.toUtf8() : QByteArray("使い方:")))
            << what << " said: " << answer.out.toStdString();
    }
}

// The installed program, started through its link as the desktop entry
// starts it, on a real display.
class InstalledProgramTest : public InstallTest {
protected:
    void SetUp() override
    {
        skipUnlessDesktop();
        if (IsSkipped())
            return;
        InstallTest::SetUp();
        shortList_ = QDir(buildDir()).filePath(QStringLiteral("demo/short.spq"));
        ASSERT_TRUE(QFileInfo::exists(shortList_)) << "build the short_list target first";
    }

    // The Play button's middle, in client pixels.
    static inline const int PlayX = controls::Play.centre().x();
    static inline const int PlayY = controls::Play.centre().y();

    // Polls (bounded) until text read by read() contains what.
    template <typename Read>
    static bool waitForText(Read read, const QString& what, int timeoutMs = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!read().contains(what)) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    QString shortList_;
};

// The program folder is that of the resolved executable, so the player that
// starts is the installed one beside it, not a file next to the link.
TEST_F(InstalledProgramTest, StartedThroughTheLinkPlaysWithThePlayerBesideIt)
{
    RunningProgram app(installed(QStringLiteral("bin/songrack")));
    ASSERT_TRUE(app.start({shortList_}));
    const quint64 window = app.waitForWindow(QStringLiteral("^Songrack$"));
    ASSERT_NE(window, 0u) << "stderr: " << app.standardError().toStdString();

    desktop::click(window, PlayX, PlayY);
    EXPECT_TRUE(waitForText([&] { return app.playerLog(); }, QStringLiteral(" play ")))
        << "the installed player never started; log:\n"
        << app.playerLog().toStdString() << "stderr:\n"
        << app.standardError().toStdString();
    EXPECT_FALSE(app.standardError().contains(QStringLiteral("を起動できません")))
        << app.standardError().toStdString();
}

// Without the player in the program folder, the message names the program
// where it was looked for: the folder behind the link.
TEST_F(InstalledProgramTest, MissingPlayerIsNamedWhereItWasLookedFor)
{
    const QString player = installed(ProgramFolder + QStringLiteral("/chartplay.exe"));
    ASSERT_TRUE(QFile::remove(player));
    RunningProgram app(installed(QStringLiteral("bin/songrack")));
    ASSERT_TRUE(app.start({shortList_}));
    const quint64 window = app.waitForWindow(QStringLiteral("^Songrack$"));
    ASSERT_NE(window, 0u) << "stderr: " << app.standardError().toStdString();

    desktop::click(window, PlayX, PlayY);
    // The program names the folder as the kernel resolved it.
    const QString folder = QDir(installed(ProgramFolder)).canonicalPath();
    const QString expected = QStringLiteral("プレイヤー %1/chartplay.exe を起動できません").arg(folder);
    EXPECT_TRUE(waitForText([&] { return app.standardError(); }, expected))
        << "expected \"" << expected.toStdString() << "\"; stderr:\n"
        << app.standardError().toStdString();
    EXPECT_TRUE(app.running()) << "a missing player must not end the program";
}

} // namespace
} // namespace songrack
