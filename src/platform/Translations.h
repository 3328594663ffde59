#pragma once

#include <QStringList>

// Texts of the program's own are written in English in the code (tr() in a
// QObject, QCoreApplication::translate() elsewhere, with the qualified name of
// the file's main type as the context, "songrack::SongListFile") and shown
// through one of two catalogues built into the program. Song data is never
// translated.
namespace songrack {

enum class Language { Japanese, English };

// The catalogue for the reader's languages, most wanted first, as
// QLocale::uiLanguages() lists them: the first Japanese or English one;
// English for any other language; Japanese, the program's own, when no
// language is asked (no locale, C or POSIX).
Language languageFor(const QStringList& uiLanguages);

// Shows the program's texts in the given language from now on, in place of
// the catalogue installed before; false when the catalogue is missing. Needs
// the application object.
bool installCatalogue(Language language);

// The catalogue the locale asks for (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
Language installSystemCatalogue();

// A text in the locale's language where there is no application object to
// hold a catalogue yet; the text is marked with QT_TRANSLATE_NOOP.
QString translateWithoutApplication(const char* context, const char* text);

} // namespace songrack
