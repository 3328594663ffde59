<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>chartplay</name>
    <message>
        <source>No sound: %1</source>
        <translation>No sound: %1</translation>
    </message>
    <message>
        <source>Sounds that could not be played: %1</source>
        <translation>Sounds that could not be played: %1</translation>
    </message>
</context>
<context>
    <name>chartplay::BgaPictures</name>
    <message>
        <source>; and %1 more</source>
        <translation>; and %1 more</translation>
    </message>
    <message>
        <source>pictures of the song that cannot be shown: %1</source>
        <translation>pictures of the song that cannot be shown: %1</translation>
    </message>
    <message>
        <source>a film, not a picture</source>
        <translation>a film, not a picture</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>larger than %1 million pixels</source>
        <translation>larger than %1 million pixels</translation>
    </message>
</context>
<context>
    <name>chartplay::PlayWindow</name>
    <message>
        <source>BPM %1</source>
        <translation>BPM %1</translation>
    </message>
    <message>
        <source>LEVEL %1</source>
        <translation>LEVEL %1</translation>
    </message>
    <message>
        <source>What could not be played of this song</source>
        <translation>What could not be played of this song</translation>
    </message>
</context>
<context>
    <name>chartplay::StagePanel</name>
    <message>
        <source>STAGE</source>
        <translation>STAGE</translation>
    </message>
</context>
<context>
    <name>songrack</name>
    <message>
        <source>DISPLAY is not set</source>
        <translation>DISPLAY is not set</translation>
    </message>
    <message>
        <source>it does not answer</source>
        <translation>it does not answer</translation>
    </message>
    <message>
        <source>cannot open the X display &quot;%1&quot;: %2</source>
        <translation>cannot open the X display &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Usage: songrack [SONG-LIST | FOLDER]
Plays the charts of a song list (.sdt or .spq), or every chart under a folder, one
after another in the chart player.
Without a song list it asks for one.
The whole argument text is the song list&apos;s path, so a path with spaces needs no quotes.

The player is the first of these that is there:
  1. the program named by SONGRACK_PLAYER, when it is not empty;
  2. chartplay.exe in the config folder ($XDG_CONFIG_HOME/songrack, else ~/.config/songrack);
  3. chartplay.exe in Songrack&apos;s own folder.
Ctrl+C, SIGTERM and SIGHUP tell the player to quit and end Songrack, as closing its window does.
</source>
        <translation>Usage: songrack [SONG-LIST | FOLDER]
Plays the charts of a song list (.sdt or .spq), or every chart under a folder, one
after another in the chart player.
Without a song list it asks for one.
The whole argument text is the song list&apos;s path, so a path with spaces needs no quotes.

The player is the first of these that is there:
  1. the program named by SONGRACK_PLAYER, when it is not empty;
  2. chartplay.exe in the config folder ($XDG_CONFIG_HOME/songrack, else ~/.config/songrack);
  3. chartplay.exe in Songrack&apos;s own folder.
Ctrl+C, SIGTERM and SIGHUP tell the player to quit and end Songrack, as closing its window does.
</translation>
    </message>
</context>
<context>
    <name>songrack-mklist</name>
    <message>
        <source>Try &apos;songrack-mklist --help&apos;.
</source>
        <translation>Try &apos;songrack-mklist --help&apos;.
</translation>
    </message>
    <message>
        <source>%1 is the list being converted; write the new list to another file</source>
        <translation>%1 is the list being converted; write the new list to another file</translation>
    </message>
    <message>
        <source>%1 already exists; use --force to replace it</source>
        <translation>%1 already exists; use --force to replace it</translation>
    </message>
    <message>
        <source>%1 holds no whole record; %2 was not written</source>
        <translation>%1 holds no whole record; %2 was not written</translation>
    </message>
    <message>
        <source>warning: record %1: %2 would become %3, %4 bytes, more than the %5 a record holds; kept as it was</source>
        <translation>warning: record %1: %2 would become %3, %4 bytes, more than the %5 a record holds; kept as it was</translation>
    </message>
    <message>
        <source>%1 of %2 chart paths remapped; %3 written</source>
        <translation>%1 of %2 chart paths remapped; %3 written</translation>
    </message>
    <message>
        <source>%1 needs a file name</source>
        <translation>%1 needs a file name</translation>
    </message>
    <message>
        <source>%1 needs WINDOWS-FOLDER=/LINUX/FOLDER</source>
        <translation>%1 needs WINDOWS-FOLDER=/LINUX/FOLDER</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>--dump takes one list and nothing else</source>
        <translation>--dump takes one list and nothing else</translation>
    </message>
    <message>
        <source>no output file (-o OUT.spq)</source>
        <translation>no output file (-o OUT.spq)</translation>
    </message>
    <message>
        <source>no chart folder and no description</source>
        <translation>no chart folder and no description</translation>
    </message>
    <message>
        <source>give chart folders or a description, not both</source>
        <translation>give chart folders or a description, not both</translation>
    </message>
    <message>
        <source>%1 charts found, %2 read</source>
        <translation>%1 charts found, %2 read</translation>
    </message>
    <message>
        <source>warning: %1</source>
        <translation>warning: %1</translation>
    </message>
    <message>
        <source>%1 was not written</source>
        <translation>%1 was not written</translation>
    </message>
    <message>
        <source>warning: %1 more charts were found; a song list holds at most %2 records, so only the first %2 are in %3</source>
        <translation>warning: %1 more charts were found; a song list holds at most %2 records, so only the first %2 are in %3</translation>
    </message>
    <message>
        <source>no chart could be listed; %1 was not written</source>
        <translation>no chart could be listed; %1 was not written</translation>
    </message>
    <message>
        <source>; use --force to replace it</source>
        <translation>; use --force to replace it</translation>
    </message>
    <message>
        <source>%1 record written to %2</source>
        <translation>%1 record written to %2</translation>
    </message>
    <message>
        <source>%1 records written to %2</source>
        <translation>%1 records written to %2</translation>
    </message>
    <message>
        <source>no --remap holds %1</source>
        <translation>no --remap holds %1</translation>
    </message>
    <message>
        <source>%1 has no drive letter and no --remap holds it</source>
        <translation>%1 has no drive letter and no --remap holds it</translation>
    </message>
    <message>
        <source>warning: record %1: %2; kept as it was</source>
        <translation>warning: record %1: %2; kept as it was</translation>
    </message>
    <message>
        <source>%1 takes one song list to convert</source>
        <translation>%1 takes one song list to convert</translation>
    </message>
    <message>
        <source>%1 is on drive %2:, whose folder cannot be used: %3</source>
        <translation>%1 is on drive %2:, whose folder cannot be used: %3</translation>
    </message>
    <message>
        <source>Usage: songrack-mklist [--force] -o OUT.spq FOLDER...
       songrack-mklist [--force] --from-description DESCRIPTION -o OUT.spq
       songrack-mklist [--force] --remap WINDOWS=LINUX [--remap ...] -o OUT.spq LIST
       songrack-mklist [--force] --wine-drives [--remap ...] -o OUT.spq LIST
       songrack-mklist --dump LIST

Makes a song list (fixed 219-byte records, text in Shift-JIS) of the charts
(*.bms, *.bme, *.bml, *.pms) found in the folders and their subfolders, or of
the records spelt out in a description, and shows what a list holds.

  -o, --output OUT      the list to write; an existing file is kept unless
                        --force is given. The list is written whole or not at all.
  -f, --force           replace OUT if it exists
  --from-description D  one record per line of the UTF-8 text file D, ten fields
                        separated by tabs: title, genre, artist, level, rank, BPM,
                        player, MIDI flag, BMP flag, chart path (relative to D&apos;s
                        folder or absolute). Lines starting with &apos;#&apos; are comments.
  --remap W=L           copy LIST, a song list made on Windows, to OUT with every
                        chart path under the Windows folder W (such as D:\BMS)
                        moved to the Linux folder L (such as /home/me/BMS), with
                        slashes. Case and \ or / do not matter; whole folder
                        names must match. Give it once per folder; where several
                        hold a path the deepest wins. Paths no W holds, and paths
                        that would not fit in 100 bytes, are kept as they are and
                        named on standard error. All else is copied byte for byte.
  --wine-drives         the same with every drive of the Wine prefix ($WINEPREFIX,
                        else ~/.wine) as a --remap: D:\ becomes the folder that
                        dosdevices/d: stands for. A --remap also given wins.
  --dump LIST           print the records of LIST as a table (UTF-8)
  -h, --help            show this help
  -V, --version         show the version

From charts: rank = 3 - #RANK (#RANK 4 gives 0, none gives 4); MIDI and BMP
flags are 0 when the chart names no such file, 1 when every file it names
exists, 2 when one is missing. A chart whose path does not fit in 100 bytes is
written relative to OUT&apos;s folder (with /) when that fits, and left out with a
warning when it does not; a list holds at most 999 records.
To hear a chart without a window, or keep it as a sound file: chartplay.exe
--render OUT.wav|.flac|.ogg CHART.
</source>
        <translation>Usage: songrack-mklist [--force] -o OUT.spq FOLDER...
       songrack-mklist [--force] --from-description DESCRIPTION -o OUT.spq
       songrack-mklist [--force] --remap WINDOWS=LINUX [--remap ...] -o OUT.spq LIST
       songrack-mklist [--force] --wine-drives [--remap ...] -o OUT.spq LIST
       songrack-mklist --dump LIST

Makes a song list (fixed 219-byte records, text in Shift-JIS) of the charts
(*.bms, *.bme, *.bml, *.pms) found in the folders and their subfolders, or of
the records spelt out in a description, and shows what a list holds.

  -o, --output OUT      the list to write; an existing file is kept unless
                        --force is given. The list is written whole or not at all.
  -f, --force           replace OUT if it exists
  --from-description D  one record per line of the UTF-8 text file D, ten fields
                        separated by tabs: title, genre, artist, level, rank, BPM,
                        player, MIDI flag, BMP flag, chart path (relative to D&apos;s
                        folder or absolute). Lines starting with &apos;#&apos; are comments.
  --remap W=L           copy LIST, a song list made on Windows, to OUT with every
                        chart path under the Windows folder W (such as D:\BMS)
                        moved to the Linux folder L (such as /home/me/BMS), with
                        slashes. Case and \ or / do not matter; whole folder
                        names must match. Give it once per folder; where several
                        hold a path the deepest wins. Paths no W holds, and paths
                        that would not fit in 100 bytes, are kept as they are and
                        named on standard error. All else is copied byte for byte.
  --wine-drives         the same with every drive of the Wine prefix ($WINEPREFIX,
                        else ~/.wine) as a --remap: D:\ becomes the folder that
                        dosdevices/d: stands for. A --remap also given wins.
  --dump LIST           print the records of LIST as a table (UTF-8)
  -h, --help            show this help
  -V, --version         show the version

From charts: rank = 3 - #RANK (#RANK 4 gives 0, none gives 4); MIDI and BMP
flags are 0 when the chart names no such file, 1 when every file it names
exists, 2 when one is missing. A chart whose path does not fit in 100 bytes is
written relative to OUT&apos;s folder (with /) when that fits, and left out with a
warning when it does not; a list holds at most 999 records.
To hear a chart without a window, or keep it as a sound file: chartplay.exe
--render OUT.wav|.flac|.ogg CHART.
</translation>
    </message>
</context>
<context>
    <name>songrack::ChartFile</name>
    <message>
        <source>not a regular file</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>too large for a chart (%1 bytes)</source>
        <translation>too large for a chart (%1 bytes)</translation>
    </message>
    <message>
        <source>holds no chart lines</source>
        <translation>holds no chart lines</translation>
    </message>
</context>
<context>
    <name>songrack::ColourDialog</name>
    <message>
        <source>Colour</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>G</source>
        <translation>G</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
</context>
<context>
    <name>songrack::FileRenderer</name>
    <message>
        <source>%1: the file name must end in .wav, .flac or .ogg</source>
        <translation>%1: the file name must end in .wav, .flac or .ogg</translation>
    </message>
</context>
<context>
    <name>songrack::MainWindow</name>
    <message>
        <source>Minimise</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>Background colour</source>
        <translation>Background colour</translation>
    </message>
    <message>
        <source>List</source>
        <translation>List</translation>
    </message>
    <message>
        <source>0 to 65535</source>
        <translation>0 to 65535</translation>
    </message>
    <message>
        <source>Previous song</source>
        <translation>Previous song</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Next song</source>
        <translation>Next song</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Show pictures</source>
        <translation>Show pictures</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>Show the score</source>
        <translation>Show the score</translation>
    </message>
    <message>
        <source>Show the list</source>
        <translation>Show the list</translation>
    </message>
    <message>
        <source>More↓</source>
        <translation>More↓</translation>
    </message>
    <message>
        <source>Show the player panel</source>
        <translation>Show the player panel</translation>
    </message>
    <message>
        <source>Shuffle</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>LOOP</source>
        <translation>LOOP</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>Song number</source>
        <translation>Song number</translation>
    </message>
    <message>
        <source>Number of songs</source>
        <translation>Number of songs</translation>
    </message>
    <message>
        <source>TITLE</source>
        <translation>TITLE</translation>
    </message>
    <message>
        <source>GENRE</source>
        <translation>GENRE</translation>
    </message>
    <message>
        <source>ARTIST</source>
        <translation>ARTIST</translation>
    </message>
    <message>
        <source>BPM</source>
        <translation>BPM</translation>
    </message>
    <message>
        <source>PLAYER</source>
        <translation>PLAYER</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>RANK</source>
        <translation>RANK</translation>
    </message>
    <message>
        <source>EASY</source>
        <translation>EASY</translation>
    </message>
    <message>
        <source>HARD</source>
        <translation>HARD</translation>
    </message>
    <message>
        <source>V HARD</source>
        <translation>V HARD</translation>
    </message>
    <message>
        <source>BMP</source>
        <translation>BMP</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Player</translation>
    </message>
    <message>
        <source>MIDI</source>
        <translation>MIDI</translation>
    </message>
    <message>
        <source>LEVEL</source>
        <translation>LEVEL</translation>
    </message>
    <message>
        <source>Open a song list</source>
        <translation>Open a song list</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Always on top</source>
        <translation>Always on top</translation>
    </message>
    <message>
        <source>Title bar</source>
        <translation>Title bar</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Less↑</source>
        <translation>Less↑</translation>
    </message>
    <message>
        <source>From the start of this song</source>
        <translation>From the start of this song</translation>
    </message>
    <message>
        <source>From the start of this song (waiting for the player to start)</source>
        <translation>From the start of this song (waiting for the player to start)</translation>
    </message>
    <message>
        <source>*.sdt;*.spq(BMS list)</source>
        <translation>*.sdt;*.spq(BMS list)</translation>
    </message>
    <message>
        <source>*.sdt(BMS database file)</source>
        <translation>*.sdt(BMS database file)</translation>
    </message>
    <message>
        <source>*.spq(Songrack list file)</source>
        <translation>*.spq(Songrack list file)</translation>
    </message>
    <message>
        <source>%1: not a song list (the name must end in .sdt or .spq)</source>
        <translation>%1: not a song list (the name must end in .sdt or .spq)</translation>
    </message>
    <message>
        <source>it holds no songs (a song list holds whole records of 219 bytes)</source>
        <translation>it holds no songs (a song list holds whole records of 219 bytes)</translation>
    </message>
    <message>
        <source>Cannot load the song list %1: %2</source>
        <translation>Cannot load the song list %1: %2</translation>
    </message>
    <message>
        <source>%1 holds %2 songs; a song list can show %3, so the last %4 were left out.</source>
        <translation>%1 holds %2 songs; a song list can show %3, so the last %4 were left out.</translation>
    </message>
    <message>
        <source>Enter a value from 0 to 65535.</source>
        <translation>Enter a value from 0 to 65535.</translation>
    </message>
    <message>
        <source>Pics</source>
        <translation>Pics</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Random</translation>
    </message>
    <message>
        <source>NORM</source>
        <translation>NORM</translation>
    </message>
    <message>
        <source>Pictures (BMP)</source>
        <translation>Pictures (BMP)</translation>
    </message>
    <message>
        <source>Tempo (BPM)</source>
        <translation>Tempo (BPM)</translation>
    </message>
    <message>
        <source>MIDI file</source>
        <translation>MIDI file</translation>
    </message>
    <message>
        <source>Clr</source>
        <translation>Clr</translation>
    </message>
    <message>
        <source>Open folder…</source>
        <translation>Open folder…</translation>
    </message>
    <message>
        <source>Opens every chart under a folder, in its subfolders too, as the song list</source>
        <translation>Opens every chart under a folder, in its subfolders too, as the song list</translation>
    </message>
    <message>
        <source>Choose player…</source>
        <translation>Choose player…</translation>
    </message>
    <message>
        <source>*.exe(Windows programs)</source>
        <translation>*.exe(Windows programs)</translation>
    </message>
    <message>
        <source>*(All files)</source>
        <translation>*(All files)</translation>
    </message>
    <message>
        <source>Cannot keep %1 as the player: there is no home folder to keep the link in (HOME is not set)</source>
        <translation>Cannot keep %1 as the player: there is no home folder to keep the link in (HOME is not set)</translation>
    </message>
    <message>
        <source>Cannot link %1 to the player %2: %3</source>
        <translation>Cannot link %1 to the player %2: %3</translation>
    </message>
    <message>
        <source>%1 is linked as your player, but SONGRACK_PLAYER names %2, which is used while it is set.</source>
        <translation>%1 is linked as your player, but SONGRACK_PLAYER names %2, which is used while it is set.</translation>
    </message>
    <message>
        <source>%1, named by SONGRACK_PLAYER, which wins over the player chosen here while it is set</source>
        <translation>%1, named by SONGRACK_PLAYER, which wins over the player chosen here while it is set</translation>
    </message>
    <message>
        <source>%1 (linked as %2)</source>
        <translation>%1 (linked as %2)</translation>
    </message>
    <message>
        <source>%1, the one beside Songrack</source>
        <translation>%1, the one beside Songrack</translation>
    </message>
    <message>
        <source>Chooses the player program that plays the songs. In use: %1</source>
        <translation>Chooses the player program that plays the songs. In use: %1</translation>
    </message>
    <message>
        <source>%1 holds no charts (*.bms, *.bme, *.bml or *.pms files, in it or in its subfolders)</source>
        <translation>%1 holds no charts (*.bms, *.bme, *.bml or *.pms files, in it or in its subfolders)</translation>
    </message>
    <message>
        <source>Cannot make a song list of the folder %1: %2</source>
        <translation>Cannot make a song list of the folder %1: %2</translation>
    </message>
    <message>
        <source>%1 holds more charts than a song list can show: the first %2 were loaded and the other %3 were left out. Open one folder of at most %2 charts at a time, or make several lists with songrack-mklist.</source>
        <translation>%1 holds more charts than a song list can show: the first %2 were loaded and the other %3 were left out. Open one folder of at most %2 charts at a time, or make several lists with songrack-mklist.</translation>
    </message>
    <message>
        <source>1 place under %1 was skipped: folders that cannot be read, links that lead back into the folder, or named pipes, sockets or devices with a chart&apos;s name.</source>
        <translation>1 place under %1 was skipped: folders that cannot be read, links that lead back into the folder, or named pipes, sockets or devices with a chart&apos;s name.</translation>
    </message>
    <message>
        <source>%1 places under %2 were skipped: folders that cannot be read, links that lead back into the folder, or named pipes, sockets or devices with a chart&apos;s name.</source>
        <translation>%1 places under %2 were skipped: folders that cannot be read, links that lead back into the folder, or named pipes, sockets or devices with a chart&apos;s name.</translation>
    </message>
    <message>
        <source>Cannot open %1: it is neither a song list (the name must end in .sdt or .spq) nor a folder of charts</source>
        <translation>Cannot open %1: it is neither a song list (the name must end in .sdt or .spq) nor a folder of charts</translation>
    </message>
    <message>
        <source>… and %1 more</source>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>1 chart under %1 could not be read and was left out:</source>
        <translation>1 chart under %1 could not be read and was left out:</translation>
    </message>
    <message>
        <source>%1 charts under %2 could not be read and were left out:</source>
        <translation>%1 charts under %2 could not be read and were left out:</translation>
    </message>
    <message>
        <source>This desktop does not offer keeping a window above the others</source>
        <translation>This desktop does not offer keeping a window above the others</translation>
    </message>
</context>
<context>
    <name>songrack::PlaybackEngine</name>
    <message>
        <source>Cannot play song %1: %2 no longer holds its record (the file was cut short)</source>
        <translation>Cannot play song %1: %2 no longer holds its record (the file was cut short)</translation>
    </message>
    <message>
        <source>Cannot play song %1: %2</source>
        <translation>Cannot play song %1: %2</translation>
    </message>
    <message>
        <source>The player %1 showed no PLAY window within %2 seconds of being started, so play has stopped.</source>
        <translation>The player %1 showed no PLAY window within %2 seconds of being started, so play has stopped.</translation>
    </message>
</context>
<context>
    <name>songrack::PlayerLink</name>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>the folder %1 cannot be made</translation>
    </message>
    <message>
        <source>%1 is a file of its own, not a link; move it away first</source>
        <translation>%1 is a file of its own, not a link; move it away first</translation>
    </message>
</context>
<context>
    <name>songrack::PlayerLocation</name>
    <message>
        <source>SONGRACK_PLAYER names this player: name one that is there, or unset SONGRACK_PLAYER</source>
        <translation>SONGRACK_PLAYER names this player: name one that is there, or unset SONGRACK_PLAYER</translation>
    </message>
    <message>
        <source>%1 is your own player: put a player there or link it to one, or remove it to use the one beside Songrack</source>
        <translation>%1 is your own player: put a player there or link it to one, or remove it to use the one beside Songrack</translation>
    </message>
    <message>
        <source>put a player there, link one as %1, or name it in SONGRACK_PLAYER</source>
        <translation>put a player there, link one as %1, or name it in SONGRACK_PLAYER</translation>
    </message>
    <message>
        <source>Cannot start the player %1: %2</source>
        <translation>Cannot start the player %1: %2</translation>
    </message>
</context>
<context>
    <name>songrack::PosixProcessLauncher</name>
    <message>
        <source>it is not a program: the file is empty</source>
        <translation>it is not a program: the file is empty</translation>
    </message>
    <message>
        <source>it is not a program: it is a DOS program, which neither Linux nor Wine runs</source>
        <translation>it is not a program: it is a DOS program, which neither Linux nor Wine runs</translation>
    </message>
    <message>
        <source>it is a Windows program for another kind of processor (machine 0x%1), which Wine does not run here</source>
        <translation>it is a Windows program for another kind of processor (machine 0x%1), which Wine does not run here</translation>
    </message>
    <message>
        <source>it is not a program: it starts neither like a Linux or Windows program nor with #! like a script</source>
        <translation>it is not a program: it starts neither like a Linux or Windows program nor with #! like a script</translation>
    </message>
</context>
<context>
    <name>songrack::PulseOutput</name>
    <message>
        <source>the sound server&apos;s library cannot start</source>
        <translation>the sound server&apos;s library cannot start</translation>
    </message>
    <message>
        <source>the sound server does not answer</source>
        <translation>the sound server does not answer</translation>
    </message>
    <message>
        <source>no sound server</source>
        <translation>no sound server</translation>
    </message>
</context>
<context>
    <name>songrack::SongListFile</name>
    <message>
        <source>Not a regular file</source>
        <translation>Not a regular file</translation>
    </message>
</context>
<context>
    <name>songrack::SongListMaker</name>
    <message>
        <source>its path holds characters that Shift-JIS cannot hold</source>
        <translation>its path holds characters that Shift-JIS cannot hold</translation>
    </message>
    <message>
        <source>its path takes %1 bytes; a song list record holds %2</source>
        <translation>its path takes %1 bytes; a song list record holds %2</translation>
    </message>
    <message>
        <source>%1 fields separated by tabs; a record line has 10 (title, genre, artist, level, rank, BPM, player, MIDI, BMP, chart path)</source>
        <translation>%1 fields separated by tabs; a record line has 10 (title, genre, artist, level, rank, BPM, player, MIDI, BMP, chart path)</translation>
    </message>
    <message>
        <source>the %1 holds characters that Shift-JIS cannot hold; they become &apos;?&apos;</source>
        <translation>the %1 holds characters that Shift-JIS cannot hold; they become &apos;?&apos;</translation>
    </message>
    <message>
        <source>the %1 &quot;%2&quot; is not a whole number from 0 to 255</source>
        <translation>the %1 &quot;%2&quot; is not a whole number from 0 to 255</translation>
    </message>
    <message>
        <source>the %1 %2 is outside 0-%3 (kept as it is)</source>
        <translation>the %1 %2 is outside 0-%3 (kept as it is)</translation>
    </message>
    <message>
        <source>the BPM &quot;%1&quot; is not a number</source>
        <translation>the BPM &quot;%1&quot; is not a number</translation>
    </message>
    <message>
        <source>the chart path is empty</source>
        <translation>the chart path is empty</translation>
    </message>
    <message>
        <source>the chart %1: %2</source>
        <translation>the chart %1: %2</translation>
    </message>
    <message>
        <source>the chart %1 does not exist (listed all the same)</source>
        <translation>the chart %1 does not exist (listed all the same)</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>not a folder</translation>
    </message>
    <message>
        <source>no such folder</source>
        <translation>no such folder</translation>
    </message>
    <message>
        <source>%1: the folder cannot be read</source>
        <translation>%1: the folder cannot be read</translation>
    </message>
    <message>
        <source>%1: left out: %2</source>
        <translation>%1: left out: %2</translation>
    </message>
    <message>
        <source>%1: the line is not UTF-8 text</source>
        <translation>%1: the line is not UTF-8 text</translation>
    </message>
    <message>
        <source>; from the list&apos;s folder it takes %1 bytes. Write the list nearer to the charts (in their folder, or one above it)</source>
        <translation>; from the list&apos;s folder it takes %1 bytes. Write the list nearer to the charts (in their folder, or one above it)</translation>
    </message>
</context>
<context>
    <name>songrack::SongListRemap</name>
    <message>
        <source>%1 holds characters that a song list (Shift-JIS) cannot hold</source>
        <translation>%1 holds characters that a song list (Shift-JIS) cannot hold</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not WINDOWS-FOLDER=/LINUX/FOLDER (the Linux folder must start with /)</source>
        <translation>&quot;%1&quot; is not WINDOWS-FOLDER=/LINUX/FOLDER (the Linux folder must start with /)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no Windows folder before the =</source>
        <translation>&quot;%1&quot; names no Windows folder before the =</translation>
    </message>
</context>
<context>
    <name>songrack::SongListWriter</name>
    <message>
        <source>the chart path takes %1 bytes; a record holds %2</source>
        <translation>the chart path takes %1 bytes; a record holds %2</translation>
    </message>
    <message>
        <source>a song list holds at most %1 records</source>
        <translation>a song list holds at most %1 records</translation>
    </message>
    <message>
        <source>the chart path holds characters that Shift-JIS cannot hold</source>
        <translation>the chart path holds characters that Shift-JIS cannot hold</translation>
    </message>
    <message>
        <source>no records to write</source>
        <translation>no records to write</translation>
    </message>
    <message>
        <source>the file already exists</source>
        <translation>the file already exists</translation>
    </message>
</context>
<context>
    <name>songrack::SoundBank</name>
    <message>
        <source>no such file</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>holds no sound</source>
        <translation>holds no sound</translation>
    </message>
    <message>
        <source>left out: the decoded sounds would take more than %1 MB</source>
        <translation>left out: the decoded sounds would take more than %1 MB</translation>
    </message>
</context>
<context>
    <name>songrack::WineDrives</name>
    <message>
        <source>the chart %1 is on drive %2:, which the Wine prefix %3 does not map. Map %2: to the folder that holds it in winecfg&apos;s Drives tab, or make a link to that folder named %3/dosdevices/%4:</source>
        <translation>the chart %1 is on drive %2:, which the Wine prefix %3 does not map. Map %2: to the folder that holds it in winecfg&apos;s Drives tab, or make a link to that folder named %3/dosdevices/%4:</translation>
    </message>
</context>
<context>
    <name>songrack::WineSupport</name>
    <message>
        <source>it is a Windows program and Wine is not installed (Debian: apt install wine)</source>
        <translation>it is a Windows program and Wine is not installed (Debian: apt install wine)</translation>
    </message>
    <message>
        <source>it is a 32-bit Windows program and 32-bit Wine is not installed (Debian: dpkg --add-architecture i386 &amp;&amp; apt install wine32)</source>
        <translation>it is a 32-bit Windows program and 32-bit Wine is not installed (Debian: dpkg --add-architecture i386 &amp;&amp; apt install wine32)</translation>
    </message>
</context>
</TS>
