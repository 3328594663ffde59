/*
 * Reads a chart text file into headers, timed objects and notes, and finds the files it names on
 * disk. load reads the bytes with a size cap and hands them to parse, which splits lines and
 * follows #IF/#ELSEIF/#ELSE/#ENDIF blocks. In Whole reading, parse keeps every header and object
 * line for computeTiming to turn into seconds; other readings keep only song list headers and byte
 * spans of #BMPxx values into text_. The encoding is chosen from the bytes after the scan, and
 * every decode uses it. FolderListings caches folder listings and case-insensitive name indexes,
 * which locateReferencedFile and Index::holds search.
 */
#include "chart/ChartFile.h"

#include "songlist/Cp932.h"

#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <dirent.h>
#include <sys/stat.h>

namespace songrack {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int base36Digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

// Base-36 values 10 to 15 are the letters A to F in either case, so this accepts exactly the hex
// digits.
int hexDigit(char c)
{
    const int d = base36Digit(c);
    return d < 16 ? d : -1;
}

// Strict UTF-8 (no overlongs, no surrogates). Returns whether any byte was
// outside ASCII through nonAscii.
bool isUtf8(const char* begin, const char* stop, bool* nonAscii)
{
    *nonAscii = false;
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* end = reinterpret_cast<const unsigned char*>(stop);
    while (p < end) {
        // Charts are mostly ASCII: many bytes at a time while no high bit is set.
#if defined(__SSE2__)
        while (end - p >= 16 && !_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))))
            p += 16;
#endif
        // Each byte of the mask is 0x80, so the word is all ASCII when no byte has its high bit
        // set; memcpy reads the word without alignment demands.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        *nonAscii = true;
        int extra = 0;
        unsigned int cp = 0;
        // C0 and C1 could only start overlong two-byte forms, and F5 and above would start code
        // points past U+10FFFF, so the lead byte ranges reject them at once.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence needs extra more bytes after the lead byte, so a lead byte within the last
        // extra bytes of the input is cut short.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (p[i] & 0x3F);
        }
        // Overlong three- and four-byte forms decode below their minimum: E0 80 80 gives 0, under
        // 0x800, and ED A0 80 gives 0xD800, a surrogate.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

// Where the line starting at p ends: at the first '\n' or '\r'. Sets
// highBit when a byte on the way is outside ASCII. Sixteen bytes at a time:
// charts hold thousands of short lines, and most hold no byte outside ASCII.
const char* lineBreak(const char* p, const char* end, bool* highBit)
{
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned found = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, newline), _mm_cmpeq_epi8(bytes, carriageReturn))));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (found) {
            // found & -found keeps the lowest set bit, the first break, and one less masks the
            // bytes before it, so high bytes after the break are left for the next line. A break
            // at byte 3 gives the mask 0b0111.
            if (high & ((found & -found) - 1))
                *highBit = true;
            return p + __builtin_ctz(found);
        }
        if (high)
            *highBit = true;
        p += 16;
    }
#endif
    // Handles the tail under sixteen bytes, or the whole line when SSE2 is not available.
    while (p < end && *p != '\n' && *p != '\r') {
        if (static_cast<unsigned char>(*p) >= 0x80)
            *highBit = true;
        ++p;
    }
    return p;
}

std::string_view view(QByteArrayView v) { return {v.data(), static_cast<size_t>(v.size())}; }

// Trims any std::isspace byte at both ends without copying; the view still points into the
// caller's bytes.
QByteArrayView trimmedView(QByteArrayView v)
{
    while (!v.isEmpty() && std::isspace(static_cast<unsigned char>(v.front())))
        v = v.sliced(1);
    while (!v.isEmpty() && std::isspace(static_cast<unsigned char>(v.back())))
        v.chop(1);
    return v;
}

// The headers a song list record is made from (besides #BMPxx).
bool isRecordHeader(std::string_view name)
{
    static constexpr std::string_view names[] = {"TITLE", "GENRE", "ARTIST", "PLAYLEVEL", "PLAYER",
                                                 "RANK", "BPM", "MIDIFILE", "STAGEFILE"};
    return std::any_of(std::begin(names), std::end(names),
                       [&](std::string_view n) { return n.size() == name.size() && n[0] == name[0] && n == name; });
}

bool parsePositive(const QByteArray& text, double* value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // !(v > 0.0) rejects NaN as well as zero and negative values, and anything above 1e9 is
    // refused.
    if (!ok || !(v > 0.0) || v > 1e9)
        return false;
    *value = v;
    return true;
}

// The slowest tempo read: a song list stores BPM in single precision, where a
// slower one is zero, and below it a measure lasts longer than a double holds
// (a chart of "#BPM 1e-300" would never end).
constexpr double MinimumBpm = FLT_MIN;

bool parseTempo(const QByteArray& text, double* value)
{
    double v = 0.0;
    if (!parsePositive(text, &v) || v < MinimumBpm)
        return false;
    *value = v;
    return true;
}

// A tempo change or a stop inside one measure, at a fraction of it.
struct TimingEvent {
    // Fraction of the measure: i / n for the i-th of n pairs on an object line, so it stays below
    // 1.
    double position;
    bool isStop;
    double value; // the new BPM, or the stop in 192ths of a 4/4 measure
};

struct MeasureTiming {
    // Measure length from channel 02; a value of 0.75 makes the measure last three quarters as
    // long.
    double factor = 1.0;
    std::vector<TimingEvent> events;
    // start and startBpm are filled in by computeTiming from the measures before this one.
    double start = 0.0;
    double startBpm = ChartFile::DefaultBpm;
};

// Seconds from the start of measure m to position (0..1) inside it. Events at
// the position itself have not happened yet: a note on a stop plays as the
// stop begins.
double timeInMeasure(const MeasureTiming& m, double position)
{
    double t = m.start;
    double bpm = m.startBpm;
    double at = 0.0;
    for (const TimingEvent& e : m.events) {
        if (e.position >= position)
            break;
        // A 4/4 measure lasts 240 / bpm seconds (four beats of 60 / bpm). At 120 BPM with factor
        // 1, position 0.5 is 1 second in.
        t += (e.position - at) * m.factor * 240.0 / bpm;
        at = e.position;
        // A stop counts in 192ths of a 4/4 measure whatever the measure's factor, so a stop of 96
        // at 120 BPM adds 1 second.
        if (e.isStop)
            t += e.value / 192.0 * 240.0 / bpm;
        else
            bpm = e.value;
    }
    return t + (position - at) * m.factor * 240.0 / bpm;
}

} // namespace

QString ChartFile::load(const QString& path, Reading reading)
{
    // Files over MaxFileSize are refused rather than read in part. Each failure becomes a message,
    // and an empty string means success.
    const RegularFileRead file = readRegularFile(path, MaxFileSize, WhenLarger::Refuse);
    switch (file.outcome) {
    case RegularFileRead::Outcome::Read:
        break;
    case RegularFileRead::Outcome::Failed:
        return QString::fromLocal8Bit(std::strerror(file.error));
    case RegularFileRead::Outcome::Directory:
        return QString::fromLocal8Bit(std::strerror(EISDIR));
    case RegularFileRead::Outcome::NotRegular:
        return QCoreApplication::translate("songrack::ChartFile", "not a regular file");
    case RegularFileRead::Outcome::TooLarge:
        return QCoreApplication::translate("songrack::ChartFile", "too large for a chart (%1 bytes)").arg(file.size);
    }
    // parse reports false when no line was a header or an object line, as for an empty file or one
    // that is not a chart.
    if (!parse(file.bytes, reading))
        return QCoreApplication::translate("songrack::ChartFile", "holds no chart lines");
    return {};
}

bool ChartFile::parse(const QByteArray& input, Reading reading)
{
    // Whole keeps every header and times the objects; any other reading keeps the text itself and
    // only what a song list record needs.
    const bool whole = reading == Reading::Whole;
    encoding_ = Encoding::Ascii;
    headers_.clear();
    notes_.clear();
    objects_.clear();
    length_ = 0.0;
    maxMeasure_ = -1;
    // Other readings keep the input because pictures_ holds offsets into it rather than copies;
    // rawBmpFiles reads through those offsets.
    text_ = whole ? QByteArray() : input;
    // One span per index from 00 to ZZ, 36 * 36 in all.
    pictures_.assign(whole ? 0 : 36 * 36, Span{});

    const bool bom = input.startsWith("\xEF\xBB\xBF");
    const char* const begin = input.constData() + (bom ? 3 : 0);
    const char* const end = input.constData() + input.size();
    bool highBit = false; // line breaks are ASCII: the lines see every byte

    // #IF nesting: for each open block, whether it is taken and whether one
    // of its branches was taken already.
    struct Branch {
        bool taken;
        bool anyTaken;
    };
    std::vector<Branch> branches;
    const auto active = [&] {
        return std::all_of(branches.begin(), branches.end(), [](const Branch& b) { return b.taken; });
    };
    // Only the literal value 1 takes a branch, so #IF 2 is never taken.
    const auto isOne = [](QByteArrayView value) { return view(trimmedView(value)) == "1"; };

    std::vector<Object> objects;
    bool sawLine = false;
    const char* next = begin;
    while (next < end) {
        const char* p = next;
        const char* stop = lineBreak(p, end, &highBit);
        // A lone '\r' also ends a line, and "\r\n" counts as one break, so no empty line is seen
        // between the two bytes.
        next = stop + 1;
        if (stop < end && *stop == '\r' && next < end && *next == '\n')
            ++next;

        while (p < stop && (*p == ' ' || *p == '\t'))
            ++p;
        if (p >= stop || *p != '#')
            continue;
        ++p;
        // Trailing spaces, tabs and stray carriage returns are dropped; the line view excludes the
        // '#'.
        while (stop > p && isBlank(stop[-1]))
            --stop;
        const QByteArrayView line(p, stop - p);

        // Object line: three digits, two base-36 digits, a colon.
        if (line.size() >= 6 && line[5] == ':' && std::isdigit(static_cast<unsigned char>(line[0]))
            && std::isdigit(static_cast<unsigned char>(line[1]))
            && std::isdigit(static_cast<unsigned char>(line[2])) && base36Digit(line[3]) >= 0
            && base36Digit(line[4]) >= 0) {
            sawLine = true;
            // The line counts towards sawLine even when it is skipped, so other readings and lines
            // in untaken branches still mark the file as a chart.
            if (!whole || !active())
                continue;
            Object o;
            // "#00311:..." gives measure 3 and channel 1 * 36 + 1 = 37; measures run from 0 to 999
            // and channels from 0 to 1295.
            o.measure = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
            o.channel = base36Digit(line[3]) * 36 + base36Digit(line[4]);
            o.data = trimmedView(line.sliced(6)).toByteArray();
            objects.push_back(std::move(o));
            continue;
        }

        qsizetype nameEnd = 0;
        while (nameEnd < line.size() && line[nameEnd] != ' ' && line[nameEnd] != '\t')
            ++nameEnd;
        if (nameEnd == 0)
            continue;
        sawLine = true;
        // The value starts after the single blank that ends the name, so any further leading
        // blanks stay in it.
        const QByteArrayView value = nameEnd < line.size() ? line.sliced(nameEnd + 1) : QByteArrayView();
        // The names that matter are short: those are compared in upper case
        // without a copy on the heap.
        char upper[16];
        // Names longer than 16 bytes get an empty name, which matches no word below and no #BMPxx;
        // in Whole reading they are still stored under their full upper-cased name.
        const bool shortName = nameEnd <= qsizetype(sizeof upper);
        if (shortName)
            for (qsizetype i = 0; i < nameEnd; ++i)
                upper[i] = asciiUpper(line[i]);
        const std::string_view name = shortName ? std::string_view(upper, size_t(nameEnd)) : std::string_view();
        // The first letter alone first: the name was just written byte by
        // byte, and a wider read of it at once stalls.
        const auto is = [&](std::string_view word) { return name.size() == word.size() && name[0] == word[0] && name == word; };

        if (is("IF")) {
            const bool take = isOne(value);
            branches.push_back({take, take});
            continue;
        }
        if (is("ELSEIF")) {
            if (!branches.empty()) {
                Branch& b = branches.back();
                // A branch is taken only if no earlier branch of the block was, so "#IF 1"
                // followed by "#ELSEIF 1" takes just the first.
                b.taken = !b.anyTaken && isOne(value);
                b.anyTaken = b.anyTaken || b.taken;
            }
            continue;
        }
        if (is("ELSE")) {
            if (!branches.empty()) {
                Branch& b = branches.back();
                b.taken = !b.anyTaken;
                b.anyTaken = true;
            }
            continue;
        }
        // Both #ENDIF and "#END IF" close the innermost block; closers, #ELSEIF and #ELSE with no
        // open block are ignored.
        if (is("ENDIF")
            || (is("END") && trimmedView(value).toByteArray().toUpper() == "IF")) {
            if (!branches.empty())
                branches.pop_back();
            continue;
        }
        // Headers inside an untaken branch are dropped, as object lines are above.
        if (!active())
            continue;
        if (whole) {
            // Names are stored upper-cased, so lookups such as "BPM" or "BMP01" match any case in
            // the file; the value keeps its original bytes.
            headers_.insert(line.first(nameEnd).toByteArray().toUpper(), value.toByteArray());
        } else if (name.size() == 5 && name[0] == 'B' && name[1] == 'M' && name[2] == 'P' && base36Digit(name[3]) >= 0
                   && base36Digit(name[4]) >= 0) {
            // "#BMP01" alone names an empty file, at no place in the text.
            pictures_[static_cast<size_t>(base36Digit(name[3]) * 36 + base36Digit(name[4]))] =
                value.isEmpty() ? Span{0, 0} : Span{value.data() - input.constData(), value.size()};
        } else if (isRecordHeader(name)) {
            // Song list headers are stored under the upper-cased name. No other header is kept in
            // this reading, so header lookups and wavFiles see nothing else.
            headers_.insert(QByteArray(name.data(), qsizetype(name.size())), value.toByteArray());
        }
    }

    bool nonAscii = false;
    // The UTF-8 check runs only when some byte is outside ASCII, so ASCII-only input stays
    // Encoding::Ascii.
    const bool utf8 = highBit && isUtf8(begin, end, &nonAscii);
    // A BOM forces UTF-8. Otherwise, valid UTF-8 containing non-ASCII bytes is read as UTF-8, and
    // any other input with high bytes is read as Shift_JIS.
    if (bom || (utf8 && nonAscii))
        encoding_ = Encoding::Utf8;
    else if (highBit)
        encoding_ = Encoding::ShiftJis;

    // Outside Whole reading, objects is empty, so computeTiming returns early and length_ stays 0.
    computeTiming(objects);
    return sawLine;
}

void ChartFile::computeTiming(const std::vector<Object>& objects)
{
    for (const Object& o : objects)
        maxMeasure_ = std::max(maxMeasure_, o.measure);
    if (maxMeasure_ < 0)
        return;

    // One entry per measure up to the highest, including measures no line names; such a measure
    // lasts a plain 4/4 measure at the running tempo.
    std::vector<MeasureTiming> measures(static_cast<size_t>(maxMeasure_) + 1);
    const auto pairCount = [](const QByteArray& data) { return data.size() / 2; };

    for (const Object& o : objects) {
        MeasureTiming& m = measures[static_cast<size_t>(o.measure)];
        // Channel 2 reads its whole data as one decimal number; an unparsable or non-positive
        // value leaves the length at 1.
        if (o.channel == 2) { // measure length
            double factor = 0.0;
            if (parsePositive(o.data, &factor))
                m.factor = factor;
            continue;
        }
        const bool tempo = o.channel == 3 || o.channel == 8;
        const bool stop = o.channel == 9;
        if (!tempo && !stop)
            continue;
        // Data is read in pairs, and an odd trailing character is ignored. "0078" holds two pairs,
        // the second at position 0.5.
        const int n = pairCount(o.data);
        for (int i = 0; i < n; ++i) {
            const char a = o.data[2 * i], b = o.data[2 * i + 1];
            if (a == '0' && b == '0')
                continue;
            double value = 0.0;
            // Channel 3 gives the tempo directly in two hex digits, from 1 to 255 since 00 is
            // skipped; 78 is 120 BPM.
            if (o.channel == 3) {
                if (hexDigit(a) < 0 || hexDigit(b) < 0)
                    continue;
                value = hexDigit(a) * 16 + hexDigit(b);
            } else {
                // Channels 8 and 9 name a #BPMxx or #STOPxx header. The pair is upper-cased to
                // match the stored header names, and a missing or unparsable header drops the
                // event.
                const QByteArray key = (stop ? QByteArray("STOP") : QByteArray("BPM")) + o.data.mid(2 * i, 2).toUpper();
                const auto it = headers_.constFind(key);
                if (it == headers_.cend())
                    continue;
                bool ok = true;
                if (stop) {
                    value = it->trimmed().toDouble(&ok);
                    // A stop of 0 is kept but adds no time.
                    ok = ok && value >= 0.0 && value <= 1e9;
                } else {
                    ok = parseTempo(*it, &value);
                }
                if (!ok)
                    continue;
            }
            m.events.push_back({double(i) / n, stop, value});
        }
    }

    double t = 0.0;
    // The first measure starts at the #BPM header's tempo, or at DefaultBpm when that header is
    // missing or invalid.
    double bpmNow = bpm();
    for (MeasureTiming& m : measures) {
        // Tempo changes before stops at the same position: a stop lasts in
        // the new tempo.
        std::stable_sort(m.events.begin(), m.events.end(), [](const TimingEvent& x, const TimingEvent& y) {
            if (x.position != y.position)
                return x.position < y.position;
            return !x.isStop && y.isStop;
        });
        m.start = t;
        m.startBpm = bpmNow;
        t = timeInMeasure(m, 1.0); // positions are i / n with i < n: all events count
        // The tempo carried into the next measure is that of the last tempo change after sorting.
        for (const TimingEvent& e : m.events)
            if (!e.isStop)
                bpmNow = e.value;
    }
    length_ = t;

    // Lines of one measure and channel are numbered in file order: several
    // #xxx01 lines are several lanes of background sound at once.
    std::map<std::pair<int, int>, int> lanes;
    for (const Object& o : objects) {
        // The timing channels were used above; every other channel becomes timed objects.
        if (o.channel == 2 || o.channel == 3 || o.channel == 8 || o.channel == 9)
            continue;
        const int lane = lanes[{o.measure, o.channel}]++;
        const MeasureTiming& m = measures[static_cast<size_t>(o.measure)];
        const int hi = o.channel / 36;
        const int lo = o.channel % 36;
        // Note channels are those whose first digit is 1, 2, 5 or 6 and whose second is 1 to 9.
        // Their note code is the two digits read as decimal, so channel 16 gives 16.
        const bool note = (hi == 1 || hi == 2 || hi == 5 || hi == 6) && lo >= 1 && lo <= 9;
        const int n = pairCount(o.data);
        for (int i = 0; i < n; ++i) {
            // Each pair is a base-36 index from 1 to 1295. The pair 00 stands for nothing, and
            // pairs containing other characters are skipped.
            const int a = base36Digit(o.data[2 * i]), b = base36Digit(o.data[2 * i + 1]);
            if (a < 0 || b < 0 || (a == 0 && b == 0))
                continue;
            const double seconds = timeInMeasure(m, double(i) / n);
            objects_.push_back({seconds, o.measure, o.channel, a * 36 + b, lane});
            if (note)
                notes_.push_back({seconds, hi * 10 + lo});
        }
    }
    std::stable_sort(notes_.begin(), notes_.end(), [](const Note& x, const Note& y) { return x.seconds < y.seconds; });
    // stable_sort keeps file order among objects at one moment, which BgaTimeline relies on so
    // that the last object of a moment wins.
    std::stable_sort(objects_.begin(), objects_.end(),
                     [](const TimedObject& x, const TimedObject& y) { return x.seconds < y.seconds; });
}

QString ChartFile::decode(const QByteArray& raw) const
{
    // Everything not read as UTF-8, ASCII included, goes through the CP932 decoder.
    if (encoding_ == Encoding::Utf8)
        return QString::fromUtf8(raw);
    return decodeCp932(raw.constData(), static_cast<int>(raw.size()));
}

QString ChartFile::header(const QByteArray& name) const
{
    return decode(headers_.value(name));
}

double ChartFile::bpm() const
{
    double v = 0.0;
    // headers_ holds upper-cased names, so this finds #bpm as well as #BPM.
    if (parseTempo(headers_.value("BPM"), &v))
        return v;
    return DefaultBpm;
}

QStringList ChartFile::indexedFiles(const QByteArray& prefix) const
{
    // std::map orders keys bytewise. With upper-cased names, digits sort before letters, which is
    // base-36 order, so files come out by index.
    std::map<QByteArray, QString> byIndex; // sorted by index
    for (auto it = headers_.cbegin(); it != headers_.cend(); ++it) {
        const QByteArray& key = it.key();
        if (key.size() == prefix.size() + 2 && key.startsWith(prefix) && base36Digit(key[prefix.size()]) >= 0
            && base36Digit(key[prefix.size() + 1]) >= 0) {
            // Names that are blank after decoding are left out, so a file's position in the list
            // is not its index.
            const QString file = decode(it.value()).trimmed();
            if (!file.isEmpty())
                byIndex[key] = file;
        }
    }
    QStringList files;
    for (const auto& [key, file] : byIndex)
        files << file;
    return files;
}

QString ChartFile::indexedFile(const QByteArray& prefix, int index) const
{
    // Index 0 is no picture and 1296 would need three digits, so both give an empty name.
    if (index < 1 || index >= 36 * 36)
        return {};
    static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const QByteArray key = prefix + digits[index / 36] + digits[index % 36];
    return decode(headers_.value(key)).trimmed();
}

namespace {

// Pictures named with one of these extensions may be found with another.
const QStringList& pictureExtensions()
{
    static const QStringList extensions{QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("jpg"),
                                        QStringLiteral("jpeg"), QStringLiteral("gif")};
    return extensions;
}

std::string utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace

const QStringList& FolderListings::filesIn(const QString& folderPath)
{
    // Each folder is listed once; later calls return the cached list even if the folder has
    // changed since.
    auto found = listings_.find(folderPath);
    if (found == listings_.end())
        found = listings_.insert(folderPath, QDir(folderPath).entryList(QDir::Files | QDir::Hidden));
    return *found;
}

namespace {

// A file name's stem and extension as QFileInfo splits them: at the last
// dot (".bmp" is a stem "" with the extension "bmp").
template <typename Text>
std::pair<Text, Text> splitFileName(Text name)
{
    const auto dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {name, Text()};
    return {name.first(dot), name.sliced(dot + 1)};
}

// The regular files of a folder (links to them too), hidden ones included,
// as QDir::Files | QDir::Hidden lists them; told from the entries' own types
// where the file system gives them.
QList<QByteArray> regularFileNames(const QString& folderPath)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folderPath).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        bool regular = entry->d_type == DT_REG;
        // Some file systems report DT_UNKNOWN, and a link needs its target's type. fstatat with
        // flags 0 follows the link, so a link to a regular file counts and a broken link does not.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            regular = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular)
            names << QByteArray(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

} // namespace

const FolderListings::Index& FolderListings::indexOf(const QString& folderPath)
{
    auto found = indexes_.constFind(folderPath);
    if (found != indexes_.cend())
        return *found;
    Index index;
    for (const QByteArray& bytes : regularFileNames(folderPath)) {
        // Only names made of bytes 1 to 126 take this fast path with ASCII lowercasing. A byte of
        // 0x80 or more is negative where char is signed and at least 0x7F where it is not, so such
        // names fall to the QString path.
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > 0 && c < 0x7F; })) {
            std::string key(bytes.constData(), size_t(bytes.size()));
            index.exact.insert(key);
            const size_t dot = key.rfind('.');
            for (char& c : key)
                c = asciiLower(c);
            // Keys take the form "stem/extension": "Back.PNG" becomes "back/png" and "README"
            // becomes "readme/", the same form both holds overloads build for their lookups.
            if (dot == std::string::npos)
                key += '/';
            else
                key[dot] = '/';
            const size_t stemSize = dot == std::string::npos ? key.size() - 1 : dot;
            // The extension is the part after the '/', which is empty for a name without a dot;
            // "back.png" adds the picture stem "back".
            if (pictureExtensions().contains(QLatin1StringView(key.data() + stemSize + 1, qsizetype(key.size() - stemSize - 1))))
                index.pictureStems.insert(key.substr(0, stemSize));
            index.stemAndExtension.insert(std::move(key));
            continue;
        }
        // Other names are decoded with the platform's file name encoding and case-folded as
        // Unicode, as the QString overload of holds does.
        const QString entry = QFile::decodeName(bytes);
        const auto [stem, extension] = splitFileName(QStringView(entry));
        const QString foldedStem = stem.toString().toCaseFolded();
        const QString lowerExtension = extension.toString().toLower();
        index.exact.insert(utf8(entry));
        index.stemAndExtension.insert(utf8(foldedStem + u'/' + lowerExtension));
        if (pictureExtensions().contains(lowerExtension))
            index.pictureStems.insert(utf8(foldedStem));
    }
    return *indexes_.emplace(folderPath, std::move(index));
}

bool FolderListings::Index::holds(const QString& named, bool picture) const
{
    // Tries the name as written first, then the case-insensitive stem/extension, and, only for
    // pictures, a file with the same stem and another picture extension. For example, "bg.bmp" is
    // held by a folder containing "BG.png".
    if (exact.count(utf8(named)))
        return true;
    const auto [stem, extension] = splitFileName(QStringView(named));
    const QString foldedStem = stem.toString().toCaseFolded();
    const QString lowerExtension = extension.toString().toLower();
    if (stemAndExtension.count(utf8(foldedStem + u'/' + lowerExtension)))
        return true;
    return picture && pictureExtensions().contains(lowerExtension) && pictureStems.count(utf8(foldedStem));
}

bool FolderListings::Index::holds(std::string_view asciiName, bool picture) const
{
    if (exact.count(asciiName))
        return true;
    // "stem/extension" in lower case, built on the stack: this runs for
    // every picture of every chart.
    char key[256];
    // Names that would not fit the buffer with room for the '/' take the QString path.
    if (asciiName.size() >= sizeof key)
        return holds(QString::fromLatin1(asciiName.data(), qsizetype(asciiName.size())), picture);
    const size_t dot = asciiName.rfind('.');
    const size_t stemSize = dot == std::string_view::npos ? asciiName.size() : dot;
    for (size_t i = 0; i < asciiName.size(); ++i)
        key[i] = asciiLower(asciiName[i]);
    // Without a dot, the '/' goes at index size, which fits because the size is below 256; the key
    // is then one byte longer than the name.
    key[stemSize] = '/';
    const size_t keySize = dot == std::string_view::npos ? stemSize + 1 : asciiName.size();
    if (stemAndExtension.count(std::string_view(key, keySize)))
        return true;
    const QLatin1StringView extension(key + stemSize + 1, qsizetype(keySize - stemSize - 1));
    return picture && pictureExtensions().contains(extension) && pictureStems.count(std::string_view(key, stemSize));
}

QString ChartFile::locateReferencedFile(const QString& named, const QString& chartFolder, bool picture,
                                        FolderListings* listings)
{
    // Charts may use backslashes as separators; a blank name refers to nothing.
    const QString relative = QString(named).replace(u'\\', u'/').trimmed();
    if (relative.isEmpty())
        return {};
    const QDir folder(chartFolder);
    const QFileInfo direct(folder, relative);
    if (direct.isFile())
        return direct.filePath();

    const QFileInfo wanted(folder.filePath(relative));
    const QDir parent = wanted.dir();
    // A missing folder ends the search, since only the last path component is matched loosely.
    if (!parent.exists())
        return {};
    const QString base = wanted.completeBaseName();
    const QString ext = wanted.suffix().toLower();
    // Substitution applies only when the picture was named with one of the picture extensions, so
    // a name with no extension never gets a substitute.
    const bool substitutable = picture && pictureExtensions().contains(ext);
    const QStringList entries =
        listings ? listings->filesIn(parent.absolutePath()) : parent.entryList(QDir::Files | QDir::Hidden);
    QString substitute;
    for (const QString& entry : entries) {
        const QFileInfo candidate(entry);
        // Stems compare case-insensitively. The first entry with the same extension, ignoring
        // case, wins outright; otherwise the first entry with another picture extension, in
        // listing order, is used.
        if (candidate.completeBaseName().compare(base, Qt::CaseInsensitive) != 0)
            continue;
        const QString candidateExt = candidate.suffix().toLower();
        if (candidateExt == ext)
            return parent.filePath(entry);
        if (substitutable && substitute.isEmpty() && pictureExtensions().contains(candidateExt))
            substitute = parent.filePath(entry);
    }
    return substitute;
}

std::vector<QByteArrayView> ChartFile::rawBmpFiles() const
{
    std::vector<QByteArrayView> files;
    // pictures_ is empty after a Whole parse. In that case, names come from the BMPxx headers in
    // index order, as views into the headers_ values.
    if (pictures_.empty()) {
        std::map<QByteArray, QByteArrayView> byIndex;
        for (auto it = headers_.cbegin(); it != headers_.cend(); ++it) {
            const QByteArray& key = it.key();
            if (key.size() == 5 && key.startsWith("BMP") && base36Digit(key[3]) >= 0 && base36Digit(key[4]) >= 0)
                byIndex[key] = trimmedView(it.value());
        }
        for (const auto& [key, file] : byIndex)
            if (!file.isEmpty())
                files.push_back(file);
        return files;
    }
    for (const Span& span : pictures_) {
        if (span.size < 0)
            continue;
        // Spans with a negative size are skipped. The rest are views into text_, in index order
        // from 00 to ZZ.
        const QByteArrayView file = trimmedView(QByteArrayView(text_.constData() + span.offset, span.size));
        if (!file.isEmpty())
            files.push_back(file);
    }
    return files;
}

QStringList ChartFile::bmpFiles() const
{
    if (pictures_.empty())
        return indexedFiles("BMP");
    QStringList files;
    for (const QByteArrayView raw : rawBmpFiles()) {
        // Names are trimmed again after decoding and dropped if nothing is left.
        const QString file = decode(raw.toByteArray()).trimmed();
        if (!file.isEmpty())
            files << file;
    }
    return files;
}
// WAV headers are kept only by a Whole parse, so other readings give an empty list.
QStringList ChartFile::wavFiles() const { return indexedFiles("WAV"); }

} // namespace songrack
