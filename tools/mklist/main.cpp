// songrack-mklist: makes song list files from chart folders or from a
// description, and shows what a list holds.

#include "songlist/SongListFile.h"
#include "songlist/SongListMaker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

using namespace songrack;

namespace {

constexpr const char* Usage =
    "Usage: songrack-mklist [--force] -o OUT.spq FOLDER...\n"
    "       songrack-mklist [--force] --from-description DESCRIPTION -o OUT.spq\n"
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
    "  --dump LIST           print the records of LIST as a table (UTF-8)\n"
    "  -h, --help            show this help\n"
    "  -V, --version         show the version\n"
    "\n"
    "From charts: rank = 3 - #RANK (#RANK 4 gives 0, none gives 4); MIDI and BMP\n"
    "flags are 0 when the chart names no such file, 1 when every file it names\n"
    "exists, 2 when one is missing. A chart whose path does not fit in 100 bytes is\n"
    "left out with a warning; a list holds at most 999 records.\n";

void printErr(const QString& text)
{
    std::fprintf(stderr, "songrack-mklist: %s\n", text.toLocal8Bit().constData());
}

int usageError(const QString& text)
{
    printErr(text);
    std::fputs("Try 'songrack-mklist --help'.\n", stderr);
    return 2;
}

// Columns on a terminal: East Asian wide characters take two.
int displayWidth(const QString& text)
{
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
    return text + QString(std::max(0, width - displayWidth(text)), u' ');
}

int dump(const QString& path)
{
    SongListFile file;
    const QString error = file.open(path);
    if (!error.isEmpty()) {
        printErr(QStringLiteral("%1: %2").arg(path, error));
        return 1;
    }
    const qint64 count = file.wholeRecordCount();
    const QFileInfo info(path);
    const qint64 trailing = info.size() - count * recordlayout::Size;

    struct Row {
        QStringList cells;
    };
    const QStringList head{"No", "Title", "Genre", "Artist", "Level", "Rank", "BPM", "Player", "MIDI", "BMP", "Chart path"};
    std::vector<QStringList> rows;
    for (qint64 n = 1; n <= count; ++n) {
        SongRecord r;
        file.read(static_cast<int>(n), &r);
        // Leading spaces are shown, the filling is not.
        rows.push_back({QString::number(n), trimTrailingSpaces(r.title), trimTrailingSpaces(r.genre), trimTrailingSpaces(r.artist),
                        QString::number(r.level), QString::number(r.rank), QString::number(double(r.bpm), 'g', 7),
                        QString::number(r.player), QString::number(r.midiFlag), QString::number(r.bmpFlag),
                        trimTrailingSpaces(r.chartPath)});
    }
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
            line += c + 1 < cells.size() ? padded(cells[c], widths[c]) : cells[c];
        }
        std::printf("%s\n", line.toUtf8().constData());
    };
    print(head);
    for (const QStringList& row : rows)
        print(row);
    std::printf("%lld record%s", static_cast<long long>(count), count == 1 ? "" : "s");
    if (trailing > 0)
        std::printf("; %lld trailing byte%s hold no record", static_cast<long long>(trailing), trailing == 1 ? "" : "s");
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    QString output;
    QString description;
    QString dumpPath;
    bool force = false;
    QStringList folders;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto value = [&](QString* to) {
            if (i + 1 >= args.size())
                return false;
            *to = args[++i];
            return true;
        };
        if (optionsEnded || !a.startsWith(u'-') || a == QStringLiteral("-")) {
            folders << a;
        } else if (a == QStringLiteral("--")) {
            optionsEnded = true;
        } else if (a == QStringLiteral("-h") || a == QStringLiteral("--help")) {
            std::fputs(Usage, stdout);
            return 0;
        } else if (a == QStringLiteral("-V") || a == QStringLiteral("--version")) {
            std::printf("songrack-mklist %s\n", SONGRACK_VERSION);
            return 0;
        } else if (a == QStringLiteral("-f") || a == QStringLiteral("--force")) {
            force = true;
        } else if (a == QStringLiteral("-o") || a == QStringLiteral("--output")) {
            if (!value(&output))
                return usageError(QStringLiteral("%1 needs a file name").arg(a));
        } else if (a == QStringLiteral("--from-description")) {
            if (!value(&description))
                return usageError(QStringLiteral("%1 needs a file name").arg(a));
        } else if (a == QStringLiteral("--dump")) {
            if (!value(&dumpPath))
                return usageError(QStringLiteral("%1 needs a file name").arg(a));
        } else {
            return usageError(QStringLiteral("unknown option %1").arg(a));
        }
    }

    if (!dumpPath.isEmpty()) {
        if (!output.isEmpty() || !description.isEmpty() || !folders.isEmpty())
            return usageError(QStringLiteral("--dump takes one list and nothing else"));
        return dump(dumpPath);
    }
    if (output.isEmpty())
        return usageError(QStringLiteral("no output file (-o OUT.spq)"));
    if (description.isEmpty() && folders.isEmpty())
        return usageError(QStringLiteral("no chart folder and no description"));
    if (!description.isEmpty() && !folders.isEmpty())
        return usageError(QStringLiteral("give chart folders or a description, not both"));
    if (!force && QFileInfo::exists(output)) {
        printErr(QStringLiteral("%1 already exists; use --force to replace it").arg(output));
        return 1;
    }

    SongListMaker maker;
    const bool terminal = ::isatty(STDERR_FILENO);
    QElapsedTimer sinceShown;
    sinceShown.start();
    bool progressShown = false;
    if (terminal) {
        maker.onProgress = [&](const SongListMaker::Progress& p) {
            if (sinceShown.elapsed() < 100)
                return;
            sinceShown.restart();
            progressShown = true;
            std::fprintf(stderr, "\rsongrack-mklist: %d charts found, %d read", p.chartsFound, p.chartsRead);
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
        printErr(QStringLiteral("warning: %1").arg(w));
    for (const QString& e : maker.errors())
        printErr(e);
    if (!ok) {
        printErr(QStringLiteral("%1 was not written").arg(output));
        return 1;
    }
    if (maker.leftOverForLimit() > 0)
        printErr(QStringLiteral("warning: %1 more charts were found; a song list holds at most %2 records, "
                                "so only the first %2 are in %3")
                     .arg(maker.leftOverForLimit())
                     .arg(SongListWriter::MaxRecords)
                     .arg(output));
    if (maker.writer().count() == 0) {
        printErr(QStringLiteral("no chart could be listed; %1 was not written").arg(output));
        return 1;
    }
    const QString error = maker.writer().write(output, force);
    if (!error.isEmpty()) {
        printErr(QStringLiteral("%1: %2%3")
                     .arg(output, error,
                          QFileInfo::exists(output) && !force ? QStringLiteral("; use --force to replace it") : QString()));
        return 1;
    }
    std::fprintf(stderr, "songrack-mklist: %d record%s written to %s\n", maker.writer().count(),
                 maker.writer().count() == 1 ? "" : "s", output.toLocal8Bit().constData());
    return 0;
}
