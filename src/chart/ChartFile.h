#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace songrack {

// The file names in folders, each folder listed once: a run that makes a
// song list looks up the sounds and pictures of many charts in the same few
// folders, and listing a folder again for every name was most of its time.
// Files that appear or go during the run are not seen.
class FolderListings {
public:
    const QStringList& filesIn(const QString& folderPath);

    // One folder's file names, to tell whether a file named (a name alone,
    // no folder in it) is there by the rules of
    // ChartFile::locateReferencedFile without a look at the disk: what a
    // list maker asks for the hundreds of pictures each chart names.
    class Index {
    public:
        bool holds(const QString& named, bool picture) const;
        // The same for a name in plain ASCII, as nearly all are.
        bool holds(std::string_view asciiName, bool picture) const;

    private:
        friend class FolderListings;
        struct Hash : std::hash<std::string_view> {
            using is_transparent = void;
        };
        using Names = std::unordered_set<std::string, Hash, std::equal_to<>>;
        // As UTF-8: the names as they are, "stem/extension" in folded case,
        // and the folded stems of the pictures.
        Names exact;
        Names stemAndExtension;
        Names pictureStems;
    };
    const Index& indexOf(const QString& folderPath);

private:
    QHash<QString, QStringList> listings_;
    QHash<QString, Index> indexes_;
};


// A chart in the common text format: header lines "#NAME value" and object
// lines "#mmmcc:data" (measure mmm, channel cc, data in pairs of base-36
// digits, "00" for an empty slot).
//
// Reading rules, chosen so that a chart made on any editor reads the same:
// - Text is Shift-JIS (code page 932) unless the file is valid UTF-8 with at
//   least one non-ASCII byte or starts with a UTF-8 byte order mark.
// - Header names are case-insensitive; the value starts after the one space
//   or tab that follows the name, so a title may keep leading spaces; trailing
//   blanks are dropped. The last of several equal headers wins.
// - #RANDOM blocks: every #IF 1 (and the #ELSE of any other #IF) is taken, so
//   a chart always reads the same.
// - Length: from the start of measure 0 to the end of the highest measure that
//   any object line names. A measure lasts 4 beats times its length factor
//   (channel 02, decimal); the tempo starts at #BPM (130 without one) and
//   changes on channel 03 (hexadecimal BPM) and channel 08 (#BPMxx); channel
//   09 stops the scroll for #STOPxx / 192 of a 4/4 measure.
class ChartFile {
public:
    enum class Encoding { Ascii, ShiftJis, Utf8 };

    // One object of a note channel (11-19, 21-29, 51-59, 61-69), at its time
    // from the start of the song.
    struct Note {
        double seconds = 0.0;
        int channel = 0; // the two digits read as a decimal number, e.g. 16
    };

    // Every object of every channel but the timing ones (02, 03, 08, 09), at
    // its time from the start of the song: what a player sounds and shows.
    struct TimedObject {
        double seconds = 0.0;
        int measure = 0;
        int channel = 0; // the two digits read in base 36 as written: "01" is 1, "11" is 37, "D1" is 469
        int value = 0;   // the slot's pair read in base 36, 1 to 1295 ("00" slots are not kept)
        int lane = 0;    // which line of this measure and channel holds it, from 0 in file order
    };

    // A channel's two digits as written in the chart ("11", "D1") in base 36.
    static constexpr int channelNumber(char hi, char lo)
    {
        const auto digit = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : c >= 'a' && c <= 'z' ? c - 'a' + 10 : -1;
        };
        return digit(hi) * 36 + digit(lo);
    }

    static constexpr double DefaultBpm = 130.0;
    static constexpr qint64 MaxFileSize = 32 * 1024 * 1024;

    // How much of a chart to keep. A song list record needs a handful of
    // headers and the pictures' names, while a chart holds hundreds of sound
    // names and thousands of object lines: the record's reading keeps only
    // #TITLE, #GENRE, #ARTIST, #PLAYLEVEL, #PLAYER, #RANK, #BPM, #MIDIFILE,
    // #STAGEFILE and #BMPxx (these through bmpFiles() and rawBmpFiles()
    // only), and works out no notes and no length. Lines are read by the
    // same rules either way.
    enum class Reading { Whole, RecordFields };

    // Reads and parses the chart at path. Empty on success; otherwise the
    // reason in the user's words ("No such file or directory", "Is a
    // directory", "holds no chart lines"...).
    QString load(const QString& path, Reading reading = Reading::Whole);

    // Parses chart text already in memory; replaces whatever was read before.
    // Returns false when the text holds no header or object line at all.
    bool parse(const QByteArray& bytes, Reading reading = Reading::Whole);

    Encoding encoding() const { return encoding_; }

    // The header's value as stored in the file, in the file's encoding; empty
    // when the chart has no such header. name is upper case without '#'.
    QByteArray rawHeader(const QByteArray& name) const { return headers_.value(name); }
    bool hasHeader(const QByteArray& name) const { return headers_.contains(name); }
    // The header's value as text.
    QString header(const QByteArray& name) const;

    QString title() const { return header("TITLE"); }
    QString artist() const { return header("ARTIST"); }
    QString genre() const { return header("GENRE"); }
    // #BPM as a number; DefaultBpm when missing, not a positive number, or
    // too slow for single precision (below FLT_MIN, as #BPMxx changes too).
    double bpm() const;

    // File names the chart refers to, in the order of their indexes.
    QStringList bmpFiles() const;      // #BMPxx
    QStringList wavFiles() const;      // #WAVxx
    // The #BMPxx names as stored, in the file's encoding, blanks around them
    // dropped, empty ones left out, in the order of their indexes. They live
    // as long as the chart does.
    std::vector<QByteArrayView> rawBmpFiles() const;

    double lengthSeconds() const { return length_; }
    int measureCount() const { return maxMeasure_ + 1; }
    const std::vector<Note>& notes() const { return notes_; } // sorted by time
    // The whole reading only; sorted by time, objects at one time in file order.
    const std::vector<TimedObject>& objects() const { return objects_; }

    // The file a #WAVxx or #BMPxx header names for the index xx (1 to 1295),
    // as text, blanks around it dropped; empty when there is none.
    QString wavFile(int index) const { return indexedFile("WAV", index); }
    QString bmpFile(int index) const { return indexedFile("BMP", index); }

    // Where a file named by a chart (#STAGEFILE, #BMPxx, #MIDIFILE...) is:
    // beside the chart, '\' read as '/', matched without regard to case; for a
    // picture, the same name with another picture extension (.bmp .png .jpg
    // .jpeg .gif) also serves, as charts often name a .bmp shipped as .png.
    // Empty when there is none.
    // Listings, when given, keeps each folder's file names from the first
    // look for the rest of a run that looks up many names in few folders.
    static QString locateReferencedFile(const QString& named, const QString& chartFolder, bool picture,
                                        FolderListings* listings = nullptr);

    // The text of raw header bytes in this chart's encoding.
    QString decode(const QByteArray& raw) const;

private:
    struct Object {
        int measure;
        int channel; // base 36
        QByteArray data;
    };

    void computeTiming(const std::vector<Object>& objects);
    QStringList indexedFiles(const QByteArray& prefix) const;
    QString indexedFile(const QByteArray& prefix, int index) const;

    Encoding encoding_ = Encoding::Ascii;
    QHash<QByteArray, QByteArray> headers_;
    // The record's reading keeps #BMPxx as places in the text (indexed by
    // the base-36 number xx) rather than as headers.
    struct Span {
        qsizetype offset = 0;
        qsizetype size = -1; // -1: no such #BMPxx
    };
    QByteArray text_;
    std::vector<Span> pictures_;
    double length_ = 0.0;
    int maxMeasure_ = -1;
    std::vector<Note> notes_;
    std::vector<TimedObject> objects_;
};

} // namespace songrack
