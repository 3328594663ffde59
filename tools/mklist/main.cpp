// songrack-mklist: makes song list files from chart folders or from a
// description, and shows what a list holds.

#include "platform/Translations.h"
#include "platform/WineDrives.h"
#include "songlist/SongListFile.h"
#include "songlist/SongListMaker.h"
#include "songlist/SongListRemap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace songrack;

namespace {

// QT_TRANSLATE_NOOP only marks this text for translation tools and leaves it unchanged; the --help
// branch translates it later under the same "songrack-mklist" context, so both places must keep
// that context string identical.
const char* const Usage = QT_TRANSLATE_NOOP("songrack-mklist",
    "Usage: songrack-mklist [--force] -o OUT.spq FOLDER...\n"
    "       songrack-mklist [--force] --from-description DESCRIPTION -o OUT.spq\n"
    "       songrack-mklist [--force] --remap WINDOWS=LINUX [--remap ...] -o OUT.spq LIST\n"
    "       songrack-mklist [--force] --wine-drives [--remap ...] -o OUT.spq LIST\n"
    "       songrack-mklist --dump LIST\n"
    "\n"
    "Makes a song list (fixed 219-byte records, text in Shift-JIS) of the charts\n"
    "(*.bms, *.bme, *.bml, *.pms) found in the folders and their subfolders, or of\n"
    "the records spelt out in a description, and shows what a list holds.\n"
    "\n"
    "  -o, --output OUT      the list to write; an existing file is kept unless\n"
    "                        --force is given. The list is written whole or not at all.\n"
    "  -f, --force           replace OUT if it exists\n"
    "  --from-description D  one record per line of the UTF-8 text file D, ten fields\n"
    "                        separated by tabs: title, genre, artist, level, rank, BPM,\n"
    "                        player, MIDI flag, BMP flag, chart path (relative to D's\n"
    "                        folder or absolute). Lines starting with '#' are comments.\n"
    "  --remap W=L           copy LIST, a song list made on Windows, to OUT with every\n"
    "                        chart path under the Windows folder W (such as D:\\BMS)\n"
    "                        moved to the Linux folder L (such as /home/me/BMS), with\n"
    "                        slashes. Case and \\ or / do not matter; whole folder\n"
    "                        names must match. Give it once per folder; where several\n"
    "                        hold a path the deepest wins. Paths no W holds, and paths\n"
    "                        that would not fit in 100 bytes, are kept as they are and\n"
    "                        named on standard error. All else is copied byte for byte.\n"
    "  --wine-drives         the same with every drive of the Wine prefix ($WINEPREFIX,\n"
    "                        else ~/.wine) as a --remap: D:\\ becomes the folder that\n"
    "                        dosdevices/d: stands for. A --remap also given wins.\n"
    "  --dump LIST           print the records of LIST as a table (UTF-8)\n"
    "  -h, --help            show this help\n"
    "  -V, --version         show the version\n"
    "\n"
    "From charts: rank = 3 - #RANK (#RANK 4 gives 0, none gives 4); MIDI and BMP\n"
    "flags are 0 when the chart names no such file, 1 when every file it names\n"
    "exists, 2 when one is missing. A chart whose path does not fit in 100 bytes is\n"
    "written relative to OUT's folder (with /) when that fits, and left out with a\n"
    "warning when it does not; a list holds at most 999 records.\n"
    "To hear a chart without a window, or keep it as a sound file: chartplay.exe\n"
    "--render OUT.wav|.flac|.ogg CHART.\n");

void printErr(const QString& text)
{
    // Each message goes to standard error, prefixed with the program name and converted with
    // toLocal8Bit to the terminal's local encoding, so standard output carries only --dump tables,
    // help and version text.
    std::fprintf(stderr, "songrack-mklist: %s\n", text.toLocal8Bit().constData());
}

int usageError(const QString& text)
{
    printErr(text);
    // The hint follows the message. The returned 2 is passed straight out of main, so command-line
    // mistakes exit with 2, while failures while reading or writing lists exit with 1.
    std::fputs(QCoreApplication::translate("songrack-mklist",
                                           "Try 'songrack-mklist --help'.\n").toLocal8Bit().constData(),
               stderr);
    return 2;
}

// Columns on a terminal: East Asian wide characters take two.
int displayWidth(const QString& text)
{
    // Counts UTF-16 code units, not code points: a character outside the BMP, stored as a
    // surrogate pair, adds 1 for each of its two units, 2 in all. For example, "曲A" gives 2 + 1 =
    // 3, because U+66F2 falls in the 0x2E80–0xA4CF range.
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
            || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
            || (u >= 0xFFE0 && u <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

QString padded(const QString& text, int width)
{
    // Text already as wide as the column or wider gets no padding (the count is clamped at 0), so
    // an over-wide cell pushes the rest of its line to the right.
    return text + QString(std::max(0, width - displayWidth(text)), u' ');
}

int dump(const QString& path)
{
    SongListFile file;
    // An empty error string means the open succeeded; anything else is printed after the path, and
    // the dump stops with status 1.
    const QString error = file.open(path);
    if (!error.isEmpty()) {
        printErr(QStringLiteral("%1: %2").arg(path, error));
        return 1;
    }
    const qint64 count = file.wholeRecordCount();
    const QFileInfo info(path);
    // Bytes after the last whole record. With the 219-byte records named in the help, a 450-byte
    // file gives count 2 and 450 − 438 = 12 trailing bytes.
    const qint64 trailing = info.size() - count * recordlayout::Size;

    struct Row {
        QStringList cells;
    };
    const QStringList head{"No", "Title", "Genre", "Artist", "Level", "Rank", "BPM", "Player", "MIDI", "BMP", "Chart path"};
    std::vector<QStringList> rows;
    for (qint64 n = 1; n <= count; ++n) {
        SongRecord r;
        // Record numbers go from 1 to count, matching the "No" column.
        file.read(static_cast<int>(n), &r);
        // Leading spaces are shown, the filling is not.
        rows.push_back({QString::number(n), trimTrailingSpaces(r.title), trimTrailingSpaces(r.genre), trimTrailingSpaces(r.artist),
                        QString::number(r.level), QString::number(r.rank), QString::number(double(r.bpm), 'g', 7),
                        QString::number(r.player), QString::number(r.midiFlag), QString::number(r.bmpFlag),
                        trimTrailingSpaces(r.chartPath)});
    }
    // Every row has as many cells as the header (11), so one width per header column covers all
    // rows. Each column's width is the widest display width of its header and its cells.
    std::vector<int> widths(head.size(), 0);
    for (qsizetype c = 0; c < head.size(); ++c)
        widths[c] = displayWidth(head[c]);
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], displayWidth(row[c]));

    const auto print = [&](const QStringList& cells) {
        QString line;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c > 0)
                line += QStringLiteral(" | ");
            // Only the last column, the chart path, is left unpadded, so lines carry no trailing
            // spaces.
            line += c + 1 < cells.size() ? padded(cells[c], widths[c]) : cells[c];
        }
        std::printf("%s\n", line.toUtf8().constData());
    };
    print(head);
    for (const QStringList& row : rows)
        print(row);
    // The summary line always follows the table, even when the list holds no record; the
    // trailing-byte note appears only when trailing is positive.
    std::printf("%lld record%s", static_cast<long long>(count), count == 1 ? "" : "s");
    if (trailing > 0)
        std::printf("; %lld trailing byte%s hold no record", static_cast<long long>(trailing), trailing == 1 ? "" : "s");
    std::printf("\n");
    return 0;
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat first {}, second {};
    // Compares device and inode numbers, so the same file reached through another path, a symlink
    // or a hard link still counts as the same. If either stat fails, for example because the
    // output does not exist yet, the result is false.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Every drive the Wine prefix maps, as a mapping of its letter, after the
// given ones: of mappings that hold a path equally deep, the first wins. A
// drive whose folder a song list cannot hold goes into *unusable with why.
std::vector<PathMapping> withWineDrives(std::vector<PathMapping> mappings, const QString& prefix,
                                        QMap<QChar, QString>* unusable)
{
    // Checks all 26 letters. A letter whose driveFolder is empty is skipped silently: it is
    // neither mapped nor recorded in *unusable.
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        const QString folder = driveFolder(prefix, QChar(letter));
        QString error;
        const std::optional<PathMapping> drive =
            folder.isEmpty() ? std::nullopt : parsePathMapping(QStringLiteral("%1:=%2").arg(QChar(letter), folder), &error);
        if (drive)
            mappings.push_back(*drive);
        else if (!folder.isEmpty())
            unusable->insert(QChar(letter), error);
    }
    return mappings;
}

// Why a chart path was kept: no mapping held it.
QString notCoveredReason(const QString& path, const QString& winePrefix, const QMap<QChar, QString>& unusable)
{
    // An empty prefix means only --remap mappings were used, so there is no drive to blame.
    if (winePrefix.isEmpty())
        return QCoreApplication::translate("songrack-mklist", "no --remap holds %1").arg(path);
    if (!isDrivePath(path))
        return QCoreApplication::translate("songrack-mklist", "%1 has no drive letter and no --remap holds it").arg(path);
    // The map keys are the uppercase letters inserted by withWineDrives, so the drive letter is
    // upper-cased before the lookup.
    const QString why = unusable.value(path.at(0).toUpper());
    if (!why.isEmpty())
        return QCoreApplication::translate("songrack-mklist", "%1 is on drive %2:, whose folder cannot be used: %3")
            .arg(path, path.at(0).toUpper(), why);
    // For a drive that was mapped or has no folder, the explanation comes from the same conversion
    // helper that resolves drive paths against the prefix.
    return unixPathOfDrivePath(path, winePrefix).problem;
}

// winePrefix: the prefix whose drives were added to the mappings (empty:
// none were).
int remap(const QString& source, const QString& output, const std::vector<PathMapping>& mappings, bool force,
          const QString& winePrefix, const QMap<QChar, QString>& unusableDrives)
{
    // This is checked before anything else and regardless of --force, so the output can never
    // replace the list that is being converted.
    if (sameFile(source, output)) {
        printErr(QCoreApplication::translate("songrack-mklist",
                                             "%1 is the list being converted; write the new list to another file").arg(output));
        return 1;
    }
    // Refusing early avoids reading and remapping a list that would then fail to be written.
    if (!force && QFileInfo::exists(output)) {
        printErr(QCoreApplication::translate("songrack-mklist",
                                             "%1 already exists; use --force to replace it").arg(output));
        return 1;
    }
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        printErr(QStringLiteral("%1: %2").arg(source, file.errorString()));
        return 1;
    }
    // The whole source is read into memory and remapped before any output is opened.
    const ListRemap list = remapSongList(file.readAll(), mappings);
    // A list with no whole record produces no output file, and the run fails instead of writing an
    // empty list.
    if (list.records.empty()) {
        printErr(QCoreApplication::translate("songrack-mklist",
                                             "%1 holds no whole record; %2 was not written").arg(source, output));
        return 1;
    }
    for (const RemapProblem& p : list.problems) {
        // A path that would not fit gets the size warning; every other problem gets its reason
        // from notCoveredReason. In both cases the record's original bytes are kept.
        if (p.status == RemapStatus::TooLong)
            printErr(QCoreApplication::translate("songrack-mklist",
                                                 "warning: record %1: %2 would become %3, %4 bytes, more than the %5 "
                                                 "a record holds; kept as it was")
                         .arg(p.recordNumber)
                         .arg(p.oldPath, p.newPath)
                         .arg(p.newBytes)
                         .arg(recordlayout::PathWidth));
        else
            printErr(QCoreApplication::translate("songrack-mklist", "warning: record %1: %2; kept as it was")
                         .arg(p.recordNumber)
                         .arg(notCoveredReason(p.oldPath, winePrefix, unusableDrives)));
    }
    SongListWriter writer;
    // Records are added as already-remapped bytes, and the trailing bytes are set after them, so
    // whatever followed the last whole record in the source is carried over too.
    for (const RecordBytes& record : list.records)
        writer.addUnchanged(record);
    writer.setTrailingBytes(list.trailingBytes);
    const QString error = writer.write(output, force);
    if (!error.isEmpty()) {
        printErr(QStringLiteral("%1: %2").arg(output, error));
        return 1;
    }
    // The summary goes to standard error like every other message, so standard output stays empty.
    printErr(QCoreApplication::translate("songrack-mklist", "%1 of %2 chart paths remapped; %3 written")
                 .arg(list.remapped)
                 .arg(list.records.size())
                 .arg(output));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    installSystemCatalogue();
    // Drops the program name; every remaining argument is either an option or a positional path.
    const QStringList args = app.arguments().mid(1);

    QString output;
    QString description;
    QString dumpPath;
    bool force = false;
    bool wineDrives = false;
    QStringList folders;
    std::vector<PathMapping> mappings;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Consumes the following argument as the option's value and advances i past it. It returns
        // false when the option is the last argument, for example a trailing "-o".
        const auto value = [&](QString* to) {
            if (i + 1 >= args.size())
                return false;
            *to = args[++i];
            return true;
        };
        // After "--", and for a lone "-", arguments are taken as paths even when they start with
        // '-'.
        if (optionsEnded || !a.startsWith(u'-') || a == QStringLiteral("-")) {
            folders << a;
        } else if (a == QStringLiteral("--")) {
            optionsEnded = true;
        } else if (a == QStringLiteral("-h") || a == QStringLiteral("--help")) {
            std::fputs(QCoreApplication::translate("songrack-mklist", Usage).toLocal8Bit().constData(), stdout);
            return 0;
        } else if (a == QStringLiteral("-V") || a == QStringLiteral("--version")) {
            std::printf("songrack-mklist %s\n", SONGRACK_VERSION);
            return 0;
        } else if (a == QStringLiteral("-f") || a == QStringLiteral("--force")) {
            force = true;
        } else if (a == QStringLiteral("-o") || a == QStringLiteral("--output")) {
            // A repeated -o, --from-description or --dump simply replaces the earlier value; each
            // --remap instead adds one more mapping.
            if (!value(&output))
                return usageError(QCoreApplication::translate("songrack-mklist", "%1 needs a file name").arg(a));
        } else if (a == QStringLiteral("--from-description")) {
            if (!value(&description))
                return usageError(QCoreApplication::translate("songrack-mklist", "%1 needs a file name").arg(a));
        } else if (a == QStringLiteral("--remap")) {
            QString text;
            if (!value(&text))
                return usageError(QCoreApplication::translate("songrack-mklist",
                                                              "%1 needs WINDOWS-FOLDER=/LINUX/FOLDER").arg(a));
            QString error;
            const std::optional<PathMapping> mapping = parsePathMapping(text, &error);
            // The parser's own message is printed as the usage error.
            if (!mapping)
                return usageError(error);
            mappings.push_back(*mapping);
        } else if (a == QStringLiteral("--wine-drives")) {
            wineDrives = true;
        } else if (a == QStringLiteral("--dump")) {
            if (!value(&dumpPath))
                return usageError(QCoreApplication::translate("songrack-mklist", "%1 needs a file name").arg(a));
        } else {
            return usageError(QCoreApplication::translate("songrack-mklist", "unknown option %1").arg(a));
        }
    }

    // --dump is checked first; it refuses to run alongside -o, a description or any positional
    // path.
    if (!dumpPath.isEmpty()) {
        if (!output.isEmpty() || !description.isEmpty() || !folders.isEmpty())
            return usageError(QCoreApplication::translate("songrack-mklist", "--dump takes one list and nothing else"));
        return dump(dumpPath);
    }
    if (output.isEmpty())
        return usageError(QCoreApplication::translate("songrack-mklist", "no output file (-o OUT.spq)"));
    // In remap mode, the single positional argument is the song list to convert, not a chart
    // folder.
    if (!mappings.empty() || wineDrives) {
        if (!description.isEmpty() || folders.size() != 1)
            return usageError(QCoreApplication::translate("songrack-mklist", "%1 takes one song list to convert")
                                  .arg(QLatin1String(wineDrives ? "--wine-drives" : "--remap")));
        // With only --remap, an empty prefix and an empty map make notCoveredReason give the plain
        // "no --remap holds" message.
        if (!wineDrives)
            return remap(folders.first(), output, mappings, force, QString(), {});
        const QString prefix = winePrefixFolder();
        QMap<QChar, QString> unusable;
        // The user's mappings come first and the drives are appended after them, which is how a
        // --remap given on the command line wins over a drive at the same depth.
        const std::vector<PathMapping> withDrives = withWineDrives(mappings, prefix, &unusable);
        return remap(folders.first(), output, withDrives, force, prefix, unusable);
    }
    if (description.isEmpty() && folders.isEmpty())
        return usageError(QCoreApplication::translate("songrack-mklist", "no chart folder and no description"));
    if (!description.isEmpty() && !folders.isEmpty())
        return usageError(QCoreApplication::translate("songrack-mklist",
                                                      "give chart folders or a description, not both"));
    // Checked before scanning, so a long folder walk is not wasted on an output that will be
    // refused.
    if (!force && QFileInfo::exists(output)) {
        printErr(QCoreApplication::translate("songrack-mklist",
                                             "%1 already exists; use --force to replace it").arg(output));
        return 1;
    }

    SongListMaker maker;
    // absolutePath resolves a bare name such as list.spq against the working folder, giving the
    // maker an absolute list folder.
    maker.setListFolder(QFileInfo(output).absolutePath());
    // Progress is drawn only when standard error is a terminal, so logs and pipes get no carriage
    // returns.
    const bool terminal = ::isatty(STDERR_FILENO);
    QElapsedTimer sinceShown;
    sinceShown.start();
    bool progressShown = false;
    if (terminal) {
        maker.onProgress = [&](const SongListMaker::Progress& p) {
            // Throttles progress to at most one line per 100 ms. Because the timer starts before
            // any scanning, a run that finishes within 100 ms draws no progress at all.
            if (sinceShown.elapsed() < 100)
                return;
            sinceShown.restart();
            // Records that the progress line was drawn, so it is erased only when something was
            // actually shown.
            progressShown = true;
            const QString progress = QCoreApplication::translate("songrack-mklist", "%1 charts found, %2 read")
                                         .arg(p.chartsFound)
                                         .arg(p.chartsRead);
            std::fprintf(stderr, "\rsongrack-mklist: %s", progress.toLocal8Bit().constData());
            std::fflush(stderr);
        };
    }

    bool ok = true;
    if (!description.isEmpty())
        ok = maker.addDescription(description);
    for (const QString& folder : std::as_const(folders))
        ok = maker.addFolder(folder) && ok;
    if (progressShown)
        std::fputs("\r\033[K", stderr);

    for (const QString& w : maker.warnings())
        printErr(QCoreApplication::translate("songrack-mklist", "warning: %1").arg(w));
    for (const QString& e : maker.errors())
        printErr(e);
    // Any failed description or folder stops the run before writing, even if other sources
    // produced records.
    if (!ok) {
        printErr(QCoreApplication::translate("songrack-mklist", "%1 was not written").arg(output));
        return 1;
    }
    if (maker.leftOverForLimit() > 0)
        printErr(QCoreApplication::translate("songrack-mklist",
                                             "warning: %1 more charts were found; a song list holds at most %2 records, "
                                             "so only the first %2 are in %3")
                     .arg(maker.leftOverForLimit())
                     .arg(SongListWriter::MaxRecords)
                     .arg(output));
    // An empty result is never written as a list.
    if (maker.writer().count() == 0) {
        printErr(QCoreApplication::translate("songrack-mklist",
                                             "no chart could be listed; %1 was not written").arg(output));
        return 1;
    }
    const QString error = maker.writer().write(output, force);
    if (!error.isEmpty()) {
        // The file may have appeared after the check made before scanning; if it exists and
        // --force was not given, the --force hint is added to the writer's error.
        printErr(QStringLiteral("%1: %2%3")
                     .arg(output, error,
                          QFileInfo::exists(output) && !force ? QCoreApplication::translate("songrack-mklist",
                                                                                            "; use --force to replace it") : QString()));
        return 1;
    }
    const int written = maker.writer().count();
    // Singular and plural are kept as separate translatable strings rather than built from parts.
    printErr((written == 1 ? QCoreApplication::translate("songrack-mklist", "%1 record written to %2")
                           : QCoreApplication::translate("songrack-mklist", "%1 records written to %2"))
                 .arg(written)
                 .arg(output));
    return 0;
}
