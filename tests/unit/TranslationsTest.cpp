/*
 * Checks how the program picks its language and that its Qt translation catalogues are complete.
 * The language follows the reader's UI language list. Both .ts catalogues are read as XML into
 * context, source and translation entries. They are then compared with each other, with a fresh
 * lupdate run over the sources, and with what installCatalogue makes QCoreApplication::translate
 * return.
 */
#include "platform/Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace songrack;

namespace {

TEST(Language, FollowsTheFirstLanguageTheReaderAsksFor)
{
    // As QLocale::system().uiLanguages() lists them for the locale in the comment.
    const struct {
        const char* locale;
        QStringList uiLanguages;
        Language expected;
    } cases[] = {
        { "no locale, C, POSIX, C.UTF-8", { "C" }, Language::Japanese },
        { "nothing at all", {}, Language::Japanese },
        { "ja_JP.UTF-8", { "ja-JP", "ja-Jpan-JP", "ja" }, Language::Japanese },
        { "en_US.UTF-8", { "en-US", "en-Latn-US", "en" }, Language::English },
        { "en_GB", { "en-GB", "en-Latn-GB", "en" }, Language::English },
        { "fr_FR", { "fr-FR", "fr-Latn-FR", "fr" }, Language::English },
        { "xx_YY, a language Qt does not know", { "xx-YY", "C" }, Language::English },
        { "LANGUAGE=fr:ja", { "fr", "fr-Latn-FR", "fr-FR", "ja", "ja-Jpan-JP", "ja-JP" }, Language::Japanese },
        { "LANGUAGE=de:en:ja", { "de", "en", "ja" }, Language::English },
        { "LANG=C LANGUAGE=en", { "en", "en-Latn-US", "en-US" }, Language::English },
        { "underscores", { "ja_JP" }, Language::Japanese },
    };
    // As the table has it, the first Japanese or English entry decides, whatever comes before it.
    // A list with neither gives English, while an empty list or one holding only "C" gives
    // Japanese.
    for (const auto& c : cases)
        EXPECT_EQ(languageFor(c.uiLanguages), c.expected) << c.locale;
}

// One message of a catalogue, with the name of the context it falls under.
struct CatalogueEntry {
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

// Walks start elements only: a name element sets the context for the messages after it, and a
// message element opens a new entry. Source and translation then fill the newest entry, so this
// relies on the .ts layout putting each of them inside a message.
std::vector<CatalogueEntry> readCatalogue(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<CatalogueEntry> entries;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            entries.push_back({ context, {}, {}, {} });
        } else if (xml.name() == QLatin1String("source")) {
            entries.back().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            entries.back().type = xml.attributes().value(QLatin1String("type")).toString();
            entries.back().translation = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return entries;
}

// Collects %1 to %9 as a set, so order and repeats do not count: "%2 / %1" matches "%1 of %2". A
// marker is one digit long, so "%10" is seen as "%1".
QSet<QString> placeholders(const QString& text)
{
    QSet<QString> found;
    static const QRegularExpression marker(QStringLiteral("%\\d"));
    for (const QRegularExpressionMatch& m : marker.globalMatch(text))
        found.insert(m.captured());
    return found;
}

TEST(Catalogues, TranslateEveryTextWithTheSamePlaceholders)
{
    const char* catalogues[] = { "songrack_ja.ts", "songrack_en.ts" };
    QSet<QString> sourcesSeen[2];
    for (size_t i = 0; i < std::size(catalogues); ++i) {
        SCOPED_TRACE(catalogues[i]);
        const auto entries = readCatalogue(QStringLiteral(SONGRACK_SOURCE_DIR "/translations/") + catalogues[i]);
        // More than 50 entries keeps an empty or wrong file from passing every check below.
        EXPECT_GT(entries.size(), 50u);
        for (const CatalogueEntry& e : entries) {
            const std::string where = e.context.toStdString() + ": " + e.source.toStdString();
            EXPECT_TRUE(e.type.isEmpty()) << where << " is " << e.type.toStdString();
            EXPECT_FALSE(e.translation.isEmpty()) << where;
            EXPECT_EQ(placeholders(e.translation), placeholders(e.source)) << where;
            // Context and source joined by a newline make one key, since the same source text can
            // appear under two contexts.
            sourcesSeen[i].insert(e.context + u'\n' + e.source);
        }
    }
    EXPECT_EQ(sourcesSeen[0], sourcesSeen[1]) << "the catalogues hold different texts";
}

// A text wrapped for translation in the code but missing from the catalogues
// would show as the code writes it: the catalogues are read against a fresh
// lupdate of every source file.
TEST(Catalogues, HoldEveryTextOfTheCode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // lupdate writes a new catalogue from the source files named in the
    // SONGRACK_TRANSLATED_SOURCES list file, and "-locations none" leaves out file and line
    // references.
    const QString fresh = dir.filePath(QStringLiteral("fresh_ja.ts"));
    QProcess lupdate;
    lupdate.start(QStringLiteral(SONGRACK_LUPDATE),
                  { QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                    QStringLiteral("@" SONGRACK_TRANSLATED_SOURCES), QStringLiteral("-ts"), fresh });
    // Waits up to 60 seconds; a timeout or a non-zero exit stops the test, showing lupdate's error
    // output.
    ASSERT_TRUE(lupdate.waitForFinished(60000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    QSet<QString> inTheCode;
    for (const CatalogueEntry& e : readCatalogue(fresh))
        inTheCode.insert(e.context + u'\n' + e.source);
    EXPECT_GT(inTheCode.size(), 50);
    for (const char* catalogue : { "songrack_ja.ts", "songrack_en.ts" }) {
        QSet<QString> inTheCatalogue;
        for (const CatalogueEntry& e : readCatalogue(QStringLiteral(SONGRACK_SOURCE_DIR "/translations/") + catalogue))
            inTheCatalogue.insert(e.context + u'\n' + e.source);
        // The sets are compared both ways: a text the code has but the catalogue lacks, and a text
        // the catalogue still holds after the code dropped it.
        for (const QString& text : inTheCode - inTheCatalogue)
            ADD_FAILURE() << catalogue << " lacks " << text.toStdString()
                          << " (cmake --build build --target update_translations)";
        for (const QString& text : inTheCatalogue - inTheCode)
            ADD_FAILURE() << catalogue << " holds " << text.toStdString() << ", which the code no longer has";
    }
}

TEST(Catalogues, AreBuiltIntoTheProgram)
{
    // Japanese comes again after English to check that switching back from English also takes
    // effect.
    const struct {
        Language language;
        const char* play;
    } cases[] = {
        { Language::Japanese, "再生" },
        { Language::English, "Play" },
        { Language::Japanese, "再生" },
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(installCatalogue(c.language));
        EXPECT_EQ(QCoreApplication::translate("songrack::MainWindow", "Play"), QString::fromUtf8(c.play));
    }
    // The English catalogue says what the code says, as the other unit tests expect.
    EXPECT_TRUE(installCatalogue(Language::English));
    EXPECT_EQ(QCoreApplication::translate("songrack::MainWindow", "Play"), QStringLiteral("Play"));
}

} // namespace
