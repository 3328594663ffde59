/*
 * Reads a chart file into headers, a total length and timed notes, and finds the files it names on
 * disk. load reads the file within MaxFileSize and hands the bytes to parse. parse picks the text
 * encoding, walks the '#' lines through #IF blocks, stores headers under uppercased names and
 * collects object lines for computeTiming. computeTiming needs the finished headers, since tempo
 * and stop indexes refer to them, and fills length_ and notes_. Header values stay raw bytes and
 * are decoded on each read; locateReferencedFile can share folder listings through a
 * FolderListings cache.
 */
#include "songlist/ChartFile.h"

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
#include <cstring>
#include <map>

namespace songrack {
namespace {

// Used to trim the end of a command line; a carriage return counts as blank along with space and
// tab.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Maps '0'-'9' to 0-9 and letters of either case to 10-35, so 'z' and 'Z' both give 35; any other
// character gives -1.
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

// Keeps only base-36 values below 16, so 'f' gives 15 but 'g' (16) gives -1.
int hexDigit(char c)
{
    const int d = base36Digit(c);
    return d < 16 ? d : -1;
}

// Strict UTF-8 (no overlongs, no surrogates). Returns whether any byte was
// outside ASCII through nonAscii.
bool isUtf8(const QByteArray& bytes, bool* nonAscii)
{
    *nonAscii = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        *nonAscii = true;
        int extra = 0;
        unsigned int cp = 0;
        // 0xC0 and 0xC1 are not accepted as lead bytes, since they could only start overlong
        // two-byte forms; 0xF5 and up fall to the refusal below.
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
        // With p on the lead byte, end - p must exceed extra to hold every continuation byte, so a
        // sequence cut off at the end of the input fails.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (p[i] & 0x3F);
        }
        // Refuses three-byte forms below U+0800, four-byte forms outside U+10000..U+10FFFF, and
        // any UTF-16 surrogate code point.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

// Accepts a trimmed number in (0, 1e9]; NaN fails the !(v > 0.0) test, and on failure *value is
// left unchanged.
bool parsePositive(const QByteArray& text, double* value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !(v > 0.0) || v > 1e9)
        return false;
    *value = v;
    return true;
}

// The slowest tempo read: a song list stores BPM in single precision, where a
// slower one is zero, and below it a measure lasts longer than a double holds
// (a chart of "#BPM 1e-300" would never end).
constexpr double MinimumBpm = FLT_MIN;

// Adds the MinimumBpm floor to parsePositive, so an accepted tempo lies in [FLT_MIN, 1e9].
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
    // Fraction of the measure, i / n for slot i of n, so it is always below 1.
    double position;
    bool isStop;
    double value; // the new BPM, or the stop in 192ths of a 4/4 measure
};

// Per-measure timing: factor scales the measure's length, start is its start in seconds, and
// startBpm is the tempo in force as it begins.
struct MeasureTiming {
    double factor = 1.0;
    std::vector<TimingEvent> events;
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
        // A whole 4/4 measure lasts 240 / bpm seconds, times factor; at 120 BPM and factor 1, half
        // a measure takes 0.5 * 240 / 120 = 1 second.
        t += (e.position - at) * m.factor * 240.0 / bpm;
        at = e.position;
        if (e.isStop)
            t += e.value / 192.0 * 240.0 / bpm;
        else
            bpm = e.value;
    }
    // The stretch from the last passed event to position, at the tempo then in force.
    return t + (position - at) * m.factor * 240.0 / bpm;
}

} // namespace

// Returns an error text, or an empty string when the file was read and held at least one chart
// line.
QString ChartFile::load(const QString& path)
{
    const RegularFileRead file = readRegularFile(path, MaxFileSize, WhenLarger::Refuse);
    switch (file.outcome) {
    case RegularFileRead::Outcome::Read:
        break;
    case RegularFileRead::Outcome::Failed:
        // The read's errno value becomes the system's message text.
        return QString::fromLocal8Bit(std::strerror(file.error));
    case RegularFileRead::Outcome::Directory:
        return QString::fromLocal8Bit(std::strerror(EISDIR));
    case RegularFileRead::Outcome::NotRegular:
        return QCoreApplication::translate("songrack::ChartFile", "not a regular file");
    case RegularFileRead::Outcome::TooLarge:
        return QCoreApplication::translate("songrack::ChartFile", "too large for a chart (%1 bytes)").arg(file.size);
    }
    const QByteArray& bytes = file.bytes;

    // A file with no chart lines is refused, but parse has already replaced any earlier contents
    // of this object.
    if (!parse(bytes))
        return QCoreApplication::translate("songrack::ChartFile", "holds no chart lines");
    return {};
}

// Resets every parsed member first, so one object can be reused. Returns whether any object or
// header line was seen, including #IF lines and lines inside untaken branches.
bool ChartFile::parse(const QByteArray& input)
{
    encoding_ = Encoding::Ascii;
    headers_.clear();
    notes_.clear();
    length_ = 0.0;
    maxMeasure_ = -1;

    QByteArray bytes = input;
    bool bom = false;
    // A UTF-8 byte-order mark is stripped and forces UTF-8, even when the remaining bytes are not
    // valid UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        bom = true;
    }
    bool nonAscii = false;
    const bool utf8 = isUtf8(bytes, &nonAscii);
    // Valid UTF-8 with non-ASCII bytes means UTF-8; non-ASCII bytes that are not valid UTF-8 mean
    // Shift-JIS; pure ASCII stays Ascii.
    if (bom || (utf8 && nonAscii))
        encoding_ = Encoding::Utf8;
    else if (nonAscii)
        encoding_ = Encoding::ShiftJis;

    // #IF nesting: for each open block, whether it is taken and whether one
    // of its branches was taken already.
    struct Branch {
        bool taken;
        bool anyTaken;
    };
    std::vector<Branch> branches;
    // A line counts only when every open block is taken; with no open blocks all_of gives true.
    const auto active = [&] {
        return std::all_of(branches.begin(), branches.end(), [](const Branch& b) { return b.taken; });
    };

    std::vector<Object> objects;
    bool sawLine = false;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = pos;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        QByteArray line = bytes.mid(pos, end - pos);
        // pos moves past the terminator, and a \r\n pair is passed over as one terminator.
        pos = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n')
            ++pos;

        qsizetype first = 0;
        while (first < line.size() && (line[first] == ' ' || line[first] == '\t'))
            ++first;
        // Only lines whose first non-blank character is '#' are read; all other text is skipped.
        if (first >= line.size() || line[first] != '#')
            continue;
        line = line.mid(first + 1);
        while (!line.isEmpty() && isBlank(line.back()))
            line.chop(1);

        // Object line: three digits, two base-36 digits, a colon.
        if (line.size() >= 6 && line[5] == ':' && std::isdigit(static_cast<unsigned char>(line[0]))
            && std::isdigit(static_cast<unsigned char>(line[1]))
            && std::isdigit(static_cast<unsigned char>(line[2])) && base36Digit(line[3]) >= 0
            && base36Digit(line[4]) >= 0) {
            sawLine = true;
            if (!active())
                continue;
            Object o;
            // The three decimal digits give the measure and the two base-36 digits the channel:
            // "#00112:0102" gives measure 1 and channel 1 * 36 + 2 = 38.
            o.measure = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
            o.channel = base36Digit(line[3]) * 36 + base36Digit(line[4]);
            o.data = line.mid(6).trimmed();
            objects.push_back(std::move(o));
            continue;
        }

        qsizetype nameEnd = 0;
        while (nameEnd < line.size() && line[nameEnd] != ' ' && line[nameEnd] != '\t')
            ++nameEnd;
        // Names are uppercased, so #title and #TITLE share a key; the value starts after a single
        // separator, and any further leading blanks stay in it.
        const QByteArray name = line.left(nameEnd).toUpper();
        if (name.isEmpty())
            continue;
        const QByteArray value = nameEnd < line.size() ? line.mid(nameEnd + 1) : QByteArray();
        sawLine = true;

        if (name == "IF") {
            // Only a value that trims to exactly "1" takes the branch; any other value does not.
            const bool take = value.trimmed() == "1";
            branches.push_back({take, take});
            continue;
        }
        if (name == "ELSEIF") {
            if (!branches.empty()) {
                Branch& b = branches.back();
                // A branch is taken only if no earlier branch of its block was; an ELSEIF or ELSE
                // with no open #IF is ignored.
                b.taken = !b.anyTaken && value.trimmed() == "1";
                b.anyTaken = b.anyTaken || b.taken;
            }
            continue;
        }
        if (name == "ELSE") {
            if (!branches.empty()) {
                Branch& b = branches.back();
                b.taken = !b.anyTaken;
                b.anyTaken = true;
            }
            continue;
        }
        // Accepts both "#ENDIF" and "#END IF"; one with no open block is ignored.
        if (name == "ENDIF" || (name == "END" && value.trimmed().toUpper() == "IF")) {
            if (!branches.empty())
                branches.pop_back();
            continue;
        }
        if (!active())
            continue;
        // Reached only for header lines in taken branches, or outside any #IF.
        headers_.insert(name, value);
    }

    // Runs after every line is read, so tempo and stop headers that come after the object lines
    // still count.
    computeTiming(objects);
    return sawLine;
}

// Works in three passes: gather tempo changes, stops and length factors per measure; chain the
// measures' start times and tempos; then time every note.
void ChartFile::computeTiming(const std::vector<Object>& objects)
{
    for (const Object& o : objects)
        maxMeasure_ = std::max(maxMeasure_, o.measure);
    // With no object lines, length_ stays 0 and there are no notes.
    if (maxMeasure_ < 0)
        return;

    // One entry per measure number up to the highest one used; unused measures keep factor 1 with
    // no events. There are at most 1000, as measures have three digits.
    std::vector<MeasureTiming> measures(static_cast<size_t>(maxMeasure_) + 1);
    // An odd trailing character is ignored: "010" holds one pair.
    const auto pairCount = [](const QByteArray& data) { return data.size() / 2; };

    for (const Object& o : objects) {
        MeasureTiming& m = measures[static_cast<size_t>(o.measure)];
        // Channel 2 scales the measure's length. An invalid value keeps the current factor, and a
        // later valid line for the same measure replaces an earlier one.
        if (o.channel == 2) { // measure length
            double factor = 0.0;
            if (parsePositive(o.data, &factor))
                m.factor = factor;
            continue;
        }
        // Channel 3 holds a tempo as two hex digits; channels 8 and 9 hold base-36 indexes into
        // BPMxx and STOPxx headers.
        const bool tempo = o.channel == 3 || o.channel == 8;
        const bool stop = o.channel == 9;
        if (!tempo && !stop)
            continue;
        const int n = pairCount(o.data);
        for (int i = 0; i < n; ++i) {
            const char a = o.data[2 * i], b = o.data[2 * i + 1];
            if (a == '0' && b == '0')
                continue;
            double value = 0.0;
            if (o.channel == 3) {
                if (hexDigit(a) < 0 || hexDigit(b) < 0)
                    continue;
                // "B4" gives 11 * 16 + 4 = 180 BPM; "00" was skipped above, so channel 3 tempos
                // run from 1 to 255.
                value = hexDigit(a) * 16 + hexDigit(b);
            } else {
                // The index is uppercased to match the stored names: "0a" on channel 8 looks up
                // BPM0A.
                const QByteArray key = (stop ? QByteArray("STOP") : QByteArray("BPM")) + o.data.mid(2 * i, 2).toUpper();
                const auto it = headers_.constFind(key);
                if (it == headers_.cend())
                    continue;
                bool ok = true;
                if (stop) {
                    value = it->trimmed().toDouble(&ok);
                    // A stop may be zero, unlike a tempo; a value outside 0..1e9 or one that does
                    // not parse is skipped.
                    ok = ok && value >= 0.0 && value <= 1e9;
                } else {
                    ok = parseTempo(*it, &value);
                }
                if (!ok)
                    continue;
            }
            // Slot 1 of 4 lands at position 0.25.
            m.events.push_back({double(i) / n, stop, value});
        }
    }

    double t = 0.0;
    // Measure 0 starts at the #BPM tempo, or DefaultBpm when it is missing or invalid.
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
        // The measure's last tempo change carries into the next measure, matching the tempo
        // timeInMeasure ended on.
        for (const TimingEvent& e : m.events)
            if (!e.isStop)
                bpmNow = e.value;
    }
    // The end of the last used measure, including its stops.
    length_ = t;

    for (const Object& o : objects) {
        const int hi = o.channel / 36;
        const int lo = o.channel % 36;
        // Only first digits 1, 2, 5 and 6 with a second digit from 1 to 9 make notes; tempo, stop
        // and length channels start with 0 and are left out.
        if (!(hi == 1 || hi == 2 || hi == 5 || hi == 6) || lo < 1 || lo > 9)
            continue;
        const int n = pairCount(o.data);
        for (int i = 0; i < n; ++i) {
            if (o.data[2 * i] == '0' && o.data[2 * i + 1] == '0')
                continue;
            // The lane is hi * 10 + lo: channel "61" (6 * 36 + 1 = 217) becomes lane 61.
            notes_.push_back({timeInMeasure(measures[static_cast<size_t>(o.measure)], double(i) / n), hi * 10 + lo});
        }
    }
    // Stable, so notes at the same moment keep their order from the file.
    std::stable_sort(notes_.begin(), notes_.end(), [](const Note& x, const Note& y) { return x.seconds < y.seconds; });
}

// Ascii and ShiftJis text both go through the code-page decoder, which passes pure ASCII straight
// through.
QString ChartFile::decode(const QByteArray& raw) const
{
    if (encoding_ == Encoding::Utf8)
        return QString::fromUtf8(raw);
    return decodeCp932(raw.constData(), static_cast<int>(raw.size()));
}

// The name must already be uppercase to match a stored key; a missing header decodes from an empty
// byte array.
QString ChartFile::header(const QByteArray& name) const
{
    return decode(headers_.value(name));
}

// An absent or invalid #BPM falls back to DefaultBpm.
double ChartFile::bpm() const
{
    double v = 0.0;
    if (parseTempo(headers_.value("BPM"), &v))
        return v;
    return DefaultBpm;
}

// Keys are the prefix plus two base-36 characters. The std::map orders them by byte value, so
// WAV01 comes before WAV0A and WAV0A before WAV10. Blank names are dropped, so a file's place in
// the list need not match its index.
QStringList ChartFile::indexedFiles(const QByteArray& prefix) const
{
    std::map<QByteArray, QString> byIndex; // sorted by index
    for (auto it = headers_.cbegin(); it != headers_.cend(); ++it) {
        const QByteArray& key = it.key();
        if (key.size() == prefix.size() + 2 && key.startsWith(prefix) && base36Digit(key[prefix.size()]) >= 0
            && base36Digit(key[prefix.size() + 1]) >= 0) {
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

// Reads a folder's listing, hidden files included, on the first request only; later calls return
// the stored list even if the folder has changed since.
const QStringList& FolderListings::filesIn(const QString& folderPath)
{
    auto found = listings_.find(folderPath);
    if (found == listings_.end())
        found = listings_.insert(folderPath, QDir(folderPath).entryList(QDir::Files | QDir::Hidden));
    return *found;
}

// Converts backslashes to slashes and tries the exact path first. Failing that, it looks in the
// same folder for a file whose base name matches ignoring case, preferring the same extension; for
// a picture, a file with another picture extension may be used instead.
QString ChartFile::locateReferencedFile(const QString& named, const QString& chartFolder, bool picture,
                                        FolderListings* listings)
{
    static const QStringList pictureExtensions{QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("jpg"),
                                               QStringLiteral("jpeg"), QStringLiteral("gif")};
    const QString relative = QString(named).replace(u'\\', u'/').trimmed();
    if (relative.isEmpty())
        return {};
    const QDir folder(chartFolder);
    const QFileInfo direct(folder, relative);
    // The exact path is tried first, so a file whose name matches as written needs no folder
    // listing.
    if (direct.isFile())
        return direct.filePath();

    const QFileInfo wanted(folder.filePath(relative));
    const QDir parent = wanted.dir();
    // The folder part must exist as written; folder names are not matched ignoring case.
    if (!parent.exists())
        return {};
    // completeBaseName keeps everything before the last dot: "a.b.png" has base "a.b" and suffix
    // "png".
    const QString base = wanted.completeBaseName();
    const QString ext = wanted.suffix().toLower();
    const bool substitutable = picture && pictureExtensions.contains(ext);
    const QStringList entries =
        listings ? listings->filesIn(parent.absolutePath()) : parent.entryList(QDir::Files | QDir::Hidden);
    QString substitute;
    for (const QString& entry : entries) {
        const QFileInfo candidate(entry);
        if (candidate.completeBaseName().compare(base, Qt::CaseInsensitive) != 0)
            continue;
        const QString candidateExt = candidate.suffix().toLower();
        // Extensions are compared in lower case, so a matching extension of any case returns at
        // once.
        if (candidateExt == ext)
            return parent.filePath(entry);
        // The first other picture in listing order is kept as the fallback: asking for a.bmp finds
        // A.PNG when no a.bmp of any case exists.
        if (substitutable && substitute.isEmpty() && pictureExtensions.contains(candidateExt))
            substitute = parent.filePath(entry);
    }
    // Empty when nothing matched.
    return substitute;
}

// File names from the #BMPxx and #WAVxx headers, in index order.
QStringList ChartFile::bmpFiles() const { return indexedFiles("BMP"); }
QStringList ChartFile::wavFiles() const { return indexedFiles("WAV"); }

} // namespace songrack
