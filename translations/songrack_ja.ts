<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>chartplay</name>
    <message>
        <source>No sound: %1</source>
        <translation>音なし: %1</translation>
    </message>
    <message>
        <source>Sounds that could not be played: %1</source>
        <translation>再生できなかった音: %1</translation>
    </message>
</context>
<context>
    <name>chartplay::BgaPictures</name>
    <message>
        <source>; and %1 more</source>
        <translation>、ほか %1 件</translation>
    </message>
    <message>
        <source>pictures of the song that cannot be shown: %1</source>
        <translation>表示できない曲の画像: %1</translation>
    </message>
    <message>
        <source>a film, not a picture</source>
        <translation>画像ではなく動画</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>ファイルがありません</translation>
    </message>
    <message>
        <source>larger than %1 million pixels</source>
        <translation>%1 百万画素より大きい</translation>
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
        <translation>レベル %1</translation>
    </message>
    <message>
        <source>What could not be played of this song</source>
        <translation>この曲で再生できなかったもの</translation>
    </message>
</context>
<context>
    <name>chartplay::StagePanel</name>
    <message>
        <source>STAGE</source>
        <translation>ステージ</translation>
    </message>
</context>
<context>
    <name>songrack</name>
    <message>
        <source>DISPLAY is not set</source>
        <translation>DISPLAY が設定されていません</translation>
    </message>
    <message>
        <source>it does not answer</source>
        <translation>応答がありません</translation>
    </message>
    <message>
        <source>cannot open the X display &quot;%1&quot;: %2</source>
        <translation>X ディスプレイ &quot;%1&quot; を開けません: %2</translation>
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
        <translation>使い方: songrack [ソングリスト | フォルダー]
ソングリスト (.sdt か .spq) の譜面、またはフォルダーの下のすべての譜面を、
譜面プレイヤーで一曲ずつ続けて再生します。
ソングリストを指定しないと、どれを開くか尋ねます。
引数の文字列全体がソングリストのパスなので、空白のあるパスも引用符なしで書けます。

プレイヤーは次のうち、最初にあるものです:
  1. SONGRACK_PLAYER が空でなければ、それが指すプログラム
  2. 設定フォルダー ($XDG_CONFIG_HOME/songrack、なければ ~/.config/songrack) の chartplay.exe
  3. Songrack と同じフォルダーの chartplay.exe
Ctrl+C、SIGTERM、SIGHUP を受けると、ウィンドウを閉じたときと同じく、プレイヤーに終了を伝えて Songrack を終えます。
</translation>
    </message>
</context>
<context>
    <name>songrack-mklist</name>
    <message>
        <source>Try &apos;songrack-mklist --help&apos;.
</source>
        <translation>&apos;songrack-mklist --help&apos; で使い方を見られます。
</translation>
    </message>
    <message>
        <source>%1 is the list being converted; write the new list to another file</source>
        <translation>%1 は変換するリストそのものです。新しいリストは別のファイルに書いてください</translation>
    </message>
    <message>
        <source>%1 already exists; use --force to replace it</source>
        <translation>%1 はもうあります。置き換えるには --force を付けてください</translation>
    </message>
    <message>
        <source>%1 holds no whole record; %2 was not written</source>
        <translation>%1 に完全なレコードがありません。%2 は書き出していません</translation>
    </message>
    <message>
        <source>warning: record %1: %2 would become %3, %4 bytes, more than the %5 a record holds; kept as it was</source>
        <translation>警告: レコード %1: %2 は %3 になり %4 バイトで、レコードに入る %5 バイトを超えます。元のままにしました</translation>
    </message>
    <message>
        <source>%1 of %2 chart paths remapped; %3 written</source>
        <translation>譜面のパス %2 個のうち %1 個を置き換えました。%3 を書き出しました</translation>
    </message>
    <message>
        <source>%1 needs a file name</source>
        <translation>%1 にはファイル名が必要です</translation>
    </message>
    <message>
        <source>%1 needs WINDOWS-FOLDER=/LINUX/FOLDER</source>
        <translation>%1 には WINDOWS-FOLDER=/LINUX/FOLDER が必要です</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>知らないオプション %1</translation>
    </message>
    <message>
        <source>--dump takes one list and nothing else</source>
        <translation>--dump に渡せるのはリスト一つだけです</translation>
    </message>
    <message>
        <source>no output file (-o OUT.spq)</source>
        <translation>出力ファイルがありません (-o OUT.spq)</translation>
    </message>
    <message>
        <source>no chart folder and no description</source>
        <translation>譜面のフォルダーも記述ファイルもありません</translation>
    </message>
    <message>
        <source>give chart folders or a description, not both</source>
        <translation>譜面のフォルダーか記述ファイルのどちらか一方を指定してください</translation>
    </message>
    <message>
        <source>%1 charts found, %2 read</source>
        <translation>譜面を %1 個見つけ、%2 個読みました</translation>
    </message>
    <message>
        <source>warning: %1</source>
        <translation>警告: %1</translation>
    </message>
    <message>
        <source>%1 was not written</source>
        <translation>%1 は書き出していません</translation>
    </message>
    <message>
        <source>warning: %1 more charts were found; a song list holds at most %2 records, so only the first %2 are in %3</source>
        <translation>警告: ほかに %1 個の譜面が見つかりました。ソングリストに入るのは %2 レコードまでなので、%3 には最初の %2 個だけを入れました</translation>
    </message>
    <message>
        <source>no chart could be listed; %1 was not written</source>
        <translation>リストに入れられる譜面がありません。%1 は書き出していません</translation>
    </message>
    <message>
        <source>; use --force to replace it</source>
        <translation>。置き換えるには --force を付けてください</translation>
    </message>
    <message>
        <source>%1 record written to %2</source>
        <translation>%1 レコードを %2 に書き出しました</translation>
    </message>
    <message>
        <source>%1 records written to %2</source>
        <translation>%1 レコードを %2 に書き出しました</translation>
    </message>
    <message>
        <source>no --remap holds %1</source>
        <translation>%1 はどの --remap にも含まれません</translation>
    </message>
    <message>
        <source>%1 has no drive letter and no --remap holds it</source>
        <translation>%1 にはドライブ文字がなく、どの --remap にも含まれません</translation>
    </message>
    <message>
        <source>warning: record %1: %2; kept as it was</source>
        <translation>警告: レコード %1: %2。元のままにしました</translation>
    </message>
    <message>
        <source>%1 takes one song list to convert</source>
        <translation>%1 に渡せるのは変換するソングリスト一つだけです</translation>
    </message>
    <message>
        <source>%1 is on drive %2:, whose folder cannot be used: %3</source>
        <translation>%1 はドライブ %2: にありますが、そのフォルダーは使えません: %3</translation>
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
        <translation>使い方: songrack-mklist [--force] -o OUT.spq フォルダー...
        songrack-mklist [--force] --from-description 記述ファイル -o OUT.spq
        songrack-mklist [--force] --remap WINDOWS=LINUX [--remap ...] -o OUT.spq リスト
        songrack-mklist [--force] --wine-drives [--remap ...] -o OUT.spq リスト
        songrack-mklist --dump リスト

フォルダーとその下のフォルダーにある譜面 (*.bms, *.bme, *.bml, *.pms) から、
または記述ファイルに一つずつ書いたレコードから、ソングリスト (219 バイトの
固定長レコード、文字は Shift-JIS) を作ります。リストの中身も表示できます。

  -o, --output OUT      書き出すリスト。--force がなければ既存のファイルは
                        そのまま残します。リストは全部書くか、何も書きません。
  -f, --force           OUT があれば置き換える
  --from-description D  UTF-8 のテキストファイル D の一行が一レコード。タブ区切りの
                        10 項目: タイトル、ジャンル、アーティスト、レベル、ランク、
                        BPM、プレイヤー、MIDI フラグ、BMP フラグ、譜面のパス (D の
                        フォルダーからの相対パスか絶対パス)。&apos;#&apos; で始まる行は注釈。
  --remap W=L           Windows で作ったソングリスト LIST を OUT に写し、Windows の
                        フォルダー W (D:\BMS など) の下の譜面のパスを Linux の
                        フォルダー L (/home/me/BMS など) の下にスラッシュで移します。
                        大文字小文字と \ / の違いは問いません。フォルダー名は全体が
                        一致する必要があります。フォルダーごとに一つずつ指定し、
                        複数が当てはまるときは一番深いものを使います。どの W にも
                        入らないパスと、100 バイトに収まらないパスは元のまま残し、
                        標準エラーに出します。ほかはすべてバイト単位で写します。
  --wine-drives         Wine のプレフィックス ($WINEPREFIX、なければ ~/.wine) の
                        すべてのドライブを --remap として同じことをします。D:\ は
                        dosdevices/d: が指すフォルダーになります。一緒に指定した
                        --remap が優先されます。
  --dump LIST           LIST のレコードを表にして出す (UTF-8)
  -h, --help            この説明を出す
  -V, --version         バージョンを出す

譜面から作るとき: ランク = 3 - #RANK (#RANK 4 は 0、なければ 4)。MIDI と BMP の
フラグは、譜面がそのファイルを挙げていなければ 0、挙げたファイルがすべてあれば 1、
一つでも欠けていれば 2。パスが 100 バイトに収まらない譜面は、OUT のフォルダー
からの相対パス (/ 区切り) が収まればそれで書き、それも収まらなければ警告を出して
外します。リストに入るのは 999 レコードまでです。
譜面をウィンドウなしで聞くには、または音声ファイルにするには: chartplay.exe
--render OUT.wav|.flac|.ogg CHART
</translation>
    </message>
</context>
<context>
    <name>songrack::ChartFile</name>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>too large for a chart (%1 bytes)</source>
        <translation>譜面としては大きすぎます (%1 バイト)</translation>
    </message>
    <message>
        <source>holds no chart lines</source>
        <translation>譜面の行がありません</translation>
    </message>
</context>
<context>
    <name>songrack::ColourDialog</name>
    <message>
        <source>Colour</source>
        <translation>色変更</translation>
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
        <translation>赤</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>緑</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>青</translation>
    </message>
</context>
<context>
    <name>songrack::FileRenderer</name>
    <message>
        <source>%1: the file name must end in .wav, .flac or .ogg</source>
        <translation>%1: ファイル名は .wav、.flac、.ogg のどれかで終わる必要があります</translation>
    </message>
</context>
<context>
    <name>songrack::MainWindow</name>
    <message>
        <source>Minimise</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Background colour</source>
        <translation>背景色</translation>
    </message>
    <message>
        <source>List</source>
        <translation>リスト</translation>
    </message>
    <message>
        <source>0 to 65535</source>
        <translation>0 ～ 65535</translation>
    </message>
    <message>
        <source>Previous song</source>
        <translation>前の曲へ</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>Next song</source>
        <translation>次の曲へ</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Show pictures</source>
        <translation>絵の表示</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>楽譜</translation>
    </message>
    <message>
        <source>Show the score</source>
        <translation>楽譜の表示</translation>
    </message>
    <message>
        <source>Show the list</source>
        <translation>リストの表示</translation>
    </message>
    <message>
        <source>More↓</source>
        <translation>詳細↓</translation>
    </message>
    <message>
        <source>Show the player panel</source>
        <translation>プレイヤーの表示</translation>
    </message>
    <message>
        <source>Shuffle</source>
        <translation>ランダム</translation>
    </message>
    <message>
        <source>LOOP</source>
        <translation>LOOP</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>リピート</translation>
    </message>
    <message>
        <source>Song number</source>
        <translation>インデックス</translation>
    </message>
    <message>
        <source>Number of songs</source>
        <translation>総曲数</translation>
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
        <translation>タイトル</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>ジャンル</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>アーティスト</translation>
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
        <translation>HEAD</translation>
    </message>
    <message>
        <source>V HARD</source>
        <translation>V HEAD</translation>
    </message>
    <message>
        <source>BMP</source>
        <translation>BPM</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>プレイヤー</translation>
    </message>
    <message>
        <source>MIDI</source>
        <translation>MIDI</translation>
    </message>
    <message>
        <source>LEVEL</source>
        <translation>LEVAL</translation>
    </message>
    <message>
        <source>Open a song list</source>
        <translation>リストファイルのオープン</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量調整</translation>
    </message>
    <message>
        <source>Always on top</source>
        <translation>常に手前に表示</translation>
    </message>
    <message>
        <source>Title bar</source>
        <translation>タイトルバー</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Less↑</source>
        <translation>詳細↑</translation>
    </message>
    <message>
        <source>From the start of this song</source>
        <translation>この曲の始めから</translation>
    </message>
    <message>
        <source>From the start of this song (waiting for the player to start)</source>
        <translation>この曲の始めから (プレイヤーの起動を待っています)</translation>
    </message>
    <message>
        <source>*.sdt;*.spq(BMS list)</source>
        <translation>*.sdt;*.spq(BMSﾘｽﾄ)</translation>
    </message>
    <message>
        <source>*.sdt(BMS database file)</source>
        <translation>*.sdt(BMSﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ)</translation>
    </message>
    <message>
        <source>*.spq(Songrack list file)</source>
        <translation>*.spq(Songrackﾘｽﾄﾌｧｲﾙ)</translation>
    </message>
    <message>
        <source>%1: not a song list (the name must end in .sdt or .spq)</source>
        <translation>%1: ソングリストではありません (名前は .sdt か .spq で終わる必要があります)</translation>
    </message>
    <message>
        <source>it holds no songs (a song list holds whole records of 219 bytes)</source>
        <translation>曲がありません (ソングリストは 219 バイトのレコードの並びです)</translation>
    </message>
    <message>
        <source>Cannot load the song list %1: %2</source>
        <translation>ソングリスト %1 を読み込めません: %2</translation>
    </message>
    <message>
        <source>%1 holds %2 songs; a song list can show %3, so the last %4 were left out.</source>
        <translation>%1 には %2 曲あります。ソングリストに出せるのは %3 曲までなので、最後の %4 曲を外しました。</translation>
    </message>
    <message>
        <source>Enter a value from 0 to 65535.</source>
        <translation>0 ～ 65535 までの範囲の値を入力してよぉ (ToT)</translation>
    </message>
    <message>
        <source>Pics</source>
        <translation>絵</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>RANDOM</translation>
    </message>
    <message>
        <source>NORM</source>
        <translation>NOMAL</translation>
    </message>
    <message>
        <source>Pictures (BMP)</source>
        <translation>ＢＭＰ</translation>
    </message>
    <message>
        <source>Tempo (BPM)</source>
        <translation>ＢＰＭ</translation>
    </message>
    <message>
        <source>MIDI file</source>
        <translation>ＭＩＤＩ</translation>
    </message>
    <message>
        <source>Clr</source>
        <translation>色</translation>
    </message>
    <message>
        <source>Open folder…</source>
        <translation>フォルダを開く…</translation>
    </message>
    <message>
        <source>Opens every chart under a folder, in its subfolders too, as the song list</source>
        <translation>フォルダーの下の譜面を、サブフォルダーの中のものも含めてすべて、ソングリストとして開きます</translation>
    </message>
    <message>
        <source>Choose player…</source>
        <translation>プレイヤーを選ぶ…</translation>
    </message>
    <message>
        <source>*.exe(Windows programs)</source>
        <translation>*.exe(Windowsﾌﾟﾛｸﾞﾗﾑ)</translation>
    </message>
    <message>
        <source>*(All files)</source>
        <translation>*(すべてのﾌｧｲﾙ)</translation>
    </message>
    <message>
        <source>Cannot keep %1 as the player: there is no home folder to keep the link in (HOME is not set)</source>
        <translation>%1 をプレイヤーにできません: リンクを置くホームフォルダーがありません (HOME が設定されていません)</translation>
    </message>
    <message>
        <source>Cannot link %1 to the player %2: %3</source>
        <translation>%1 をプレイヤー %2 へのリンクにできません: %3</translation>
    </message>
    <message>
        <source>%1 is linked as your player, but SONGRACK_PLAYER names %2, which is used while it is set.</source>
        <translation>%1 をあなたのプレイヤーとしてリンクしましたが、SONGRACK_PLAYER が %2 を指しているので、設定されている間はそちらを使います。</translation>
    </message>
    <message>
        <source>%1, named by SONGRACK_PLAYER, which wins over the player chosen here while it is set</source>
        <translation>%1 (SONGRACK_PLAYER の指定。設定されている間は、ここで選んだプレイヤーより優先されます)</translation>
    </message>
    <message>
        <source>%1 (linked as %2)</source>
        <translation>%1 (%2 としてリンク)</translation>
    </message>
    <message>
        <source>%1, the one beside Songrack</source>
        <translation>%1 (Songrack と同じフォルダーにあるもの)</translation>
    </message>
    <message>
        <source>Chooses the player program that plays the songs. In use: %1</source>
        <translation>曲を再生するプレイヤーのプログラムを選びます。使用中: %1</translation>
    </message>
    <message>
        <source>%1 holds no charts (*.bms, *.bme, *.bml or *.pms files, in it or in its subfolders)</source>
        <translation>%1 には譜面がありません (その中にもサブフォルダーにも *.bms、*.bme、*.bml、*.pms のファイルがありません)</translation>
    </message>
    <message>
        <source>Cannot make a song list of the folder %1: %2</source>
        <translation>フォルダー %1 からソングリストを作れません: %2</translation>
    </message>
    <message>
        <source>%1 holds more charts than a song list can show: the first %2 were loaded and the other %3 were left out. Open one folder of at most %2 charts at a time, or make several lists with songrack-mklist.</source>
        <translation>%1 にはソングリストに入りきらない数の譜面があります: 最初の %2 曲を読み込み、残りの %3 曲は外しました。一度に開くのは譜面 %2 曲までのフォルダーにするか、songrack-mklist でリストをいくつかに分けて作ってください。</translation>
    </message>
    <message>
        <source>1 place under %1 was skipped: folders that cannot be read, links that lead back into the folder, or named pipes, sockets or devices with a chart&apos;s name.</source>
        <translation>%1 の下の 1 か所を飛ばしました: 読めないフォルダー、そのフォルダーの中へ戻るリンク、または譜面の名前を持つ名前付きパイプ・ソケット・デバイスです。</translation>
    </message>
    <message>
        <source>%1 places under %2 were skipped: folders that cannot be read, links that lead back into the folder, or named pipes, sockets or devices with a chart&apos;s name.</source>
        <translation>%2 の下の %1 か所を飛ばしました: 読めないフォルダー、そのフォルダーの中へ戻るリンク、または譜面の名前を持つ名前付きパイプ・ソケット・デバイスです。</translation>
    </message>
    <message>
        <source>Cannot open %1: it is neither a song list (the name must end in .sdt or .spq) nor a folder of charts</source>
        <translation>%1 を開けません: ソングリスト (名前は .sdt か .spq で終わる必要があります) でも譜面のフォルダーでもありません</translation>
    </message>
    <message>
        <source>… and %1 more</source>
        <translation>… ほか %1 件</translation>
    </message>
    <message>
        <source>1 chart under %1 could not be read and was left out:</source>
        <translation>%1 の下の譜面 1 曲は読めなかったので外しました:</translation>
    </message>
    <message>
        <source>%1 charts under %2 could not be read and were left out:</source>
        <translation>%2 の下の譜面 %1 曲は読めなかったので外しました:</translation>
    </message>
    <message>
        <source>This desktop does not offer keeping a window above the others</source>
        <translation>このデスクトップはウィンドウを常に手前に表示できません</translation>
    </message>
</context>
<context>
    <name>songrack::PlaybackEngine</name>
    <message>
        <source>Cannot play song %1: %2 no longer holds its record (the file was cut short)</source>
        <translation>%1 曲目を再生できません: %2 にその曲のレコードがもうありません (ファイルが途中で切れています)</translation>
    </message>
    <message>
        <source>Cannot play song %1: %2</source>
        <translation>%1 曲目を再生できません: %2</translation>
    </message>
    <message>
        <source>The player %1 showed no PLAY window within %2 seconds of being started, so play has stopped.</source>
        <translation>プレイヤー %1 が起動から %2 秒たっても PLAY ウィンドウを出さないので、再生を止めました。</translation>
    </message>
</context>
<context>
    <name>songrack::PlayerLink</name>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>フォルダー %1 を作れません</translation>
    </message>
    <message>
        <source>%1 is a file of its own, not a link; move it away first</source>
        <translation>%1 はリンクではなく独立したファイルです。先に別の場所へ移してください</translation>
    </message>
</context>
<context>
    <name>songrack::PlayerLocation</name>
    <message>
        <source>SONGRACK_PLAYER names this player: name one that is there, or unset SONGRACK_PLAYER</source>
        <translation>SONGRACK_PLAYER がこのプレイヤーを指しています: 実在するプレイヤーを指定するか、SONGRACK_PLAYER を外してください</translation>
    </message>
    <message>
        <source>%1 is your own player: put a player there or link it to one, or remove it to use the one beside Songrack</source>
        <translation>%1 があなたのプレイヤーです: そこにプレイヤーを置くかリンクを張るか、消して Songrack と同じフォルダーのものを使ってください</translation>
    </message>
    <message>
        <source>put a player there, link one as %1, or name it in SONGRACK_PLAYER</source>
        <translation>そこにプレイヤーを置くか、%1 としてリンクを張るか、SONGRACK_PLAYER で指定してください</translation>
    </message>
    <message>
        <source>Cannot start the player %1: %2</source>
        <translation>プレイヤー %1 を起動できません: %2</translation>
    </message>
</context>
<context>
    <name>songrack::PosixProcessLauncher</name>
    <message>
        <source>it is not a program: the file is empty</source>
        <translation>プログラムではありません: ファイルが空です</translation>
    </message>
    <message>
        <source>it is not a program: it is a DOS program, which neither Linux nor Wine runs</source>
        <translation>プログラムではありません: DOS のプログラムで、Linux でも Wine でも動きません</translation>
    </message>
    <message>
        <source>it is a Windows program for another kind of processor (machine 0x%1), which Wine does not run here</source>
        <translation>別の種類のプロセッサー (machine 0x%1) 向けの Windows プログラムで、ここの Wine では動きません</translation>
    </message>
    <message>
        <source>it is not a program: it starts neither like a Linux or Windows program nor with #! like a script</source>
        <translation>プログラムではありません: Linux や Windows のプログラムの形でも、#! で始まるスクリプトでもありません</translation>
    </message>
</context>
<context>
    <name>songrack::PulseOutput</name>
    <message>
        <source>the sound server&apos;s library cannot start</source>
        <translation>サウンドサーバーのライブラリを開始できません</translation>
    </message>
    <message>
        <source>the sound server does not answer</source>
        <translation>サウンドサーバーが応答しません</translation>
    </message>
    <message>
        <source>no sound server</source>
        <translation>サウンドサーバーがありません</translation>
    </message>
</context>
<context>
    <name>songrack::SongListFile</name>
    <message>
        <source>Not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
</context>
<context>
    <name>songrack::SongListMaker</name>
    <message>
        <source>its path holds characters that Shift-JIS cannot hold</source>
        <translation>パスに Shift-JIS で表せない文字があります</translation>
    </message>
    <message>
        <source>its path takes %1 bytes; a song list record holds %2</source>
        <translation>パスが %1 バイトあります。ソングリストのレコードに入るのは %2 バイトまでです</translation>
    </message>
    <message>
        <source>%1 fields separated by tabs; a record line has 10 (title, genre, artist, level, rank, BPM, player, MIDI, BMP, chart path)</source>
        <translation>タブ区切りの項目が %1 個あります。レコードの行は 10 個です (title, genre, artist, level, rank, BPM, player, MIDI, BMP, chart path)</translation>
    </message>
    <message>
        <source>the %1 holds characters that Shift-JIS cannot hold; they become &apos;?&apos;</source>
        <translation>%1 に Shift-JIS で表せない文字があります。&apos;?&apos; になります</translation>
    </message>
    <message>
        <source>the %1 &quot;%2&quot; is not a whole number from 0 to 255</source>
        <translation>%1 の &quot;%2&quot; は 0 から 255 までの整数ではありません</translation>
    </message>
    <message>
        <source>the %1 %2 is outside 0-%3 (kept as it is)</source>
        <translation>%1 の %2 は 0-%3 の外です (そのまま残します)</translation>
    </message>
    <message>
        <source>the BPM &quot;%1&quot; is not a number</source>
        <translation>BPM の &quot;%1&quot; は数ではありません</translation>
    </message>
    <message>
        <source>the chart path is empty</source>
        <translation>譜面のパスが空です</translation>
    </message>
    <message>
        <source>the chart %1: %2</source>
        <translation>譜面 %1: %2</translation>
    </message>
    <message>
        <source>the chart %1 does not exist (listed all the same)</source>
        <translation>譜面 %1 がありません (それでもリストに入れます)</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>フォルダーではありません</translation>
    </message>
    <message>
        <source>no such folder</source>
        <translation>そのようなフォルダーはありません</translation>
    </message>
    <message>
        <source>%1: the folder cannot be read</source>
        <translation>%1: フォルダーを読めません</translation>
    </message>
    <message>
        <source>%1: left out: %2</source>
        <translation>%1: 外しました: %2</translation>
    </message>
    <message>
        <source>%1: the line is not UTF-8 text</source>
        <translation>%1: その行は UTF-8 のテキストではありません</translation>
    </message>
    <message>
        <source>; from the list&apos;s folder it takes %1 bytes. Write the list nearer to the charts (in their folder, or one above it)</source>
        <translation>。リストのフォルダーからでも %1 バイトになります。リストを譜面の近く (譜面のフォルダーか、その一つ上) に書き出してください</translation>
    </message>
</context>
<context>
    <name>songrack::SongListRemap</name>
    <message>
        <source>%1 holds characters that a song list (Shift-JIS) cannot hold</source>
        <translation>%1 にソングリスト (Shift-JIS) で表せない文字があります</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not WINDOWS-FOLDER=/LINUX/FOLDER (the Linux folder must start with /)</source>
        <translation>&quot;%1&quot; は WINDOWS-FOLDER=/LINUX/FOLDER の形ではありません (Linux のフォルダーは / で始まります)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no Windows folder before the =</source>
        <translation>&quot;%1&quot; には = の前に Windows のフォルダーがありません</translation>
    </message>
</context>
<context>
    <name>songrack::SongListWriter</name>
    <message>
        <source>the chart path takes %1 bytes; a record holds %2</source>
        <translation>譜面のパスが %1 バイトあります。レコードに入るのは %2 バイトまでです</translation>
    </message>
    <message>
        <source>a song list holds at most %1 records</source>
        <translation>ソングリストに入るのは %1 レコードまでです</translation>
    </message>
    <message>
        <source>the chart path holds characters that Shift-JIS cannot hold</source>
        <translation>譜面のパスに Shift-JIS で表せない文字があります</translation>
    </message>
    <message>
        <source>no records to write</source>
        <translation>書き出すレコードがありません</translation>
    </message>
    <message>
        <source>the file already exists</source>
        <translation>ファイルがもうあります</translation>
    </message>
</context>
<context>
    <name>songrack::SoundBank</name>
    <message>
        <source>no such file</source>
        <translation>ファイルがありません</translation>
    </message>
    <message>
        <source>holds no sound</source>
        <translation>音が入っていません</translation>
    </message>
    <message>
        <source>left out: the decoded sounds would take more than %1 MB</source>
        <translation>省きました: デコードした音が %1 MB を超えます</translation>
    </message>
</context>
<context>
    <name>songrack::WineDrives</name>
    <message>
        <source>the chart %1 is on drive %2:, which the Wine prefix %3 does not map. Map %2: to the folder that holds it in winecfg&apos;s Drives tab, or make a link to that folder named %3/dosdevices/%4:</source>
        <translation>譜面 %1 はドライブ %2: にありますが、Wine のプレフィックス %3 はこのドライブを割り当てていません。winecfg の「ドライブ」タブで %2: を譜面のあるフォルダーに割り当てるか、そのフォルダーへのリンクを %3/dosdevices/%4: という名前で作ってください</translation>
    </message>
</context>
<context>
    <name>songrack::WineSupport</name>
    <message>
        <source>it is a Windows program and Wine is not installed (Debian: apt install wine)</source>
        <translation>Windows のプログラムですが、Wine が入っていません (Debian: apt install wine)</translation>
    </message>
    <message>
        <source>it is a 32-bit Windows program and 32-bit Wine is not installed (Debian: dpkg --add-architecture i386 &amp;&amp; apt install wine32)</source>
        <translation>32 ビットの Windows プログラムですが、32 ビットの Wine が入っていません (Debian: dpkg --add-architecture i386 &amp;&amp; apt install wine32)</translation>
    </message>
</context>
</TS>
