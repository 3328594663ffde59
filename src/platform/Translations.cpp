/*
 * Picks one of two catalogues built into the program from the locale's list of UI languages and
 * installs it through a single static translator, so each install replaces the one before it
 * instead of stacking. translateWithoutApplication loads a short-lived translator of its own for
 * texts needed before the application object exists, and falls back to the English text in the
 * code.
 */
#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace songrack {
namespace {

QString cataloguePath(Language language)
{
    return language == Language::Japanese ? QStringLiteral(":/translations/songrack_ja.qm")
                                          : QStringLiteral(":/translations/songrack_en.qm");
}

} // namespace

Language languageFor(const QStringList& uiLanguages)
{
    // Set by any real language other than Japanese or English, so ["fr-FR", "C"] gives English
    // while ["C"] or an empty list gives Japanese.
    bool languageAsked = false;
    for (const QString& name : uiLanguages) {
        // Keeps only the language part: "ja-JP", "ja_JP" and "JA" all become "ja".
        const QString language = name.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (language == QLatin1String("ja"))
            return Language::Japanese;
        if (language == QLatin1String("en"))
            return Language::English;
        // Qt lists "C" after a language it does not know.
        if (!language.isEmpty() && language != QLatin1String("c") && language != QLatin1String("posix"))
            languageAsked = true;
    }
    return languageAsked ? Language::English : Language::Japanese;
}

bool installCatalogue(Language language)
{
    static QTranslator translator;
    // Removing first makes a second call replace the catalogue; if the load then fails, no
    // catalogue stays installed.
    QCoreApplication::removeTranslator(&translator);
    const QString file = cataloguePath(language);
    // The catalogues are built into the program; without one the texts read
    // as they are written in the code.
    if (!translator.load(file)) {
        qWarning("songrack: the catalogue %s is not built into the program", qPrintable(file));
        return false;
    }
    QCoreApplication::installTranslator(&translator);
    return true;
}

Language installSystemCatalogue()
{
    const Language language = languageFor(QLocale::system().uiLanguages());
    installCatalogue(language);
    return language;
}

QString translateWithoutApplication(const char* context, const char* text)
{
    QTranslator translator;
    if (translator.load(cataloguePath(languageFor(QLocale::system().uiLanguages())))) {
        const QString translated = translator.translate(context, text);
        // An empty translation means the catalogue lacks this text, so the English source text is
        // used.
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(text);
}

} // namespace songrack
