/*
 * Builds each text the program shows a person: its errors, warnings, reports, window labels and
 * help. Almost every function passes a Japanese and an English form to pick, which returns the one
 * matching the file-wide language; the window's labels and status lines return Japanese directly.
 * The language starts as Japanese and changes only through setLanguage, often with the result of
 * languageOfEnvironment. Each call reads the setting afresh, so text built before a change stays
 * in the earlier language. Small helpers turn numbers into decimal text, add English plurals, put
 * quotes around values and join pieces; systemReason turns an error code into a phrase.
 */
#include "platform/core/messages.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/core/number_text.h"

namespace plotwick::messages {

namespace {

// The only state the functions share. Each pick reads it at the moment it is called, and a text
// already built is never redone. Until setLanguage is called, every message comes out in Japanese.
Language gLanguage = Language::japanese;

// The text in the language chosen: Japanese first, English second.
std::string pick(std::string_view japanese, std::string_view english) {
    // Both forms are built by the caller before pick chooses one, so every argument expression
    // runs whatever the language. The chosen view is copied into a new string.
    return std::string(gLanguage == Language::japanese ? japanese : english);
}

// Plain decimal digits with no grouping or sign: 1048576 becomes "1048576". Callers that hold a
// signed value cast it to std::uint64_t first.
std::string n(std::uint64_t value) {
    return std::to_string(value);
}

// A count with its English noun: "1 byte", "2 bytes".
std::string count(std::uint64_t value, std::string_view one, std::string_view many) {
    // Only exactly 1 takes the singular, so zero is plural: count(0, "byte", "bytes") gives "0
    // bytes" and count(1, "row", "rows") gives "1 row".
    return n(value) + " " + std::string(value == 1 ? one : many);
}

std::string quoted(std::string_view text) {
    // Single quotes go around the text exactly as given, with no escaping of quotes inside it:
    // quoted("0.5") gives "'0.5'".
    return "'" + std::string(text) + "'";
}

// Concatenates the parts in order with nothing between them. A part may be a view of a temporary
// string such as n(...) in the same call, because that temporary lives until the end of the full
// expression that holds the call.
std::string join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts)
        text += part;
    return text;
}

// Case-sensitive and checks only the first two characters: "ja_JP.UTF-8" and "ja" both count, but
// "JA_JP" and "jv" do not. Because && stops at the first mismatch, value[1] is read only when
// value[0] is 'j'. The caller has already checked that the string is not empty, so value[1] is at
// worst its terminator.
bool startsWithJa(const char* value) {
    return value[0] == 'j' && value[1] == 'a';
}

}  // namespace

// Later calls to any text function that uses pick follow this choice. The Japanese-only window
// texts are not affected.
void setLanguage(Language language) {
    gLanguage = language;
}

Language language() {
    return gLanguage;
}

// Takes the first variable that is set and not empty, checked in the order LC_ALL, LC_MESSAGES,
// LANG. That variable alone decides, so LC_ALL=C with LANG=ja_JP gives English. When none is set,
// the result is English, unlike gLanguage's starting value of Japanese.
Language languageOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value && *value)
            return startsWithJa(value) ? Language::japanese : Language::english;
    }
    return Language::english;
}

// Reads the three variables on every call and stores nothing. The caller must pass the result to
// setLanguage for it to take effect.
Language languageOfEnvironment() {
    return languageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

// ---- The system's reasons -------------------------------------------------------------

namespace {

// One error number and the phrase for it in each language. The phrases are fragments meant to sit
// inside longer messages, such as the "reason" of writeFailed.
struct Reason {
    int error;
    std::string_view japanese;
    std::string_view english;
};

// Every reason that opening, reading, writing, flushing, renaming, linking, giving a file
// its owner and its extended attributes can give on Linux, and the wait for a FIFO's reader.
constexpr Reason kReasons[] = {
    {ENOSPC, "ディスクに空きがありません", "no space is left on the device"},
    {EDQUOT, "ディスクの使用量の上限を超えました", "the disk quota is exceeded"},
    {EACCES, "アクセスが許可されていません", "permission is denied"},
    {EPERM, "この操作は許可されていません", "the operation is not permitted"},
    {EROFS, "読み取り専用のファイルシステムです", "the file system is read-only"},
    {ENAMETOOLONG, "名前が長すぎます", "the name is too long"},
    {ELOOP, "シンボリックリンクが多すぎるか、ループしています",
     "there are too many symbolic links, or they form a loop"},
    {ENOENT, "そのファイルまたはフォルダーはありません", "no such file or folder"},
    {ENOTDIR, "パスの途中にフォルダーではないものがあります", "a part of the path is not a folder"},
    {EISDIR, "フォルダーです", "it is a folder"},
    {ENXIO, "読み手のいないパイプか、存在しない装置です",
     "a pipe without a reader, or a device that is not there"},
    {EEXIST, "その名前のファイルがすでにあります", "a file of that name already exists"},
    {EPIPE, "パイプの読み手がいなくなりました", "the reader of the pipe has gone"},
    {EIO, "入出力エラーです", "an input/output error occurred"},
    {EFBIG, "ファイルが大きすぎます", "the file is too large"},
    {EMFILE, "このプログラムが開いているファイルが多すぎます",
     "this program has too many files open"},
    {ENFILE, "システム全体で開いているファイルが多すぎます", "the system has too many files open"},
    {EBUSY, "装置またはリソースが使用中です", "the device or resource is busy"},
    {EXDEV, "別のファイルシステムをまたいで移動やリンクはできません",
     "it cannot be moved or linked across file systems"},
    {ETXTBSY, "実行中のプログラムのファイルです", "it is the file of a running program"},
    {EAGAIN, "今は書き込めません。後でもう一度試してください",
     "it cannot take the data now; try again later"},
    {EBADF, "書き込みのために開かれていない記述子です", "the descriptor is not open for writing"},
    {EDESTADDRREQ, "送り先の決まっていないソケットです", "the socket has no address to send to"},
    {EFAULT, "不正なアドレスです", "a bad address was given"},
    {EINTR, "シグナルで中断されました", "it was interrupted by a signal"},
    {EINVAL, "この操作には使えないファイルか、不正な引数です",
     "the file cannot be used this way, or an argument is invalid"},
    {EMLINK, "リンクの数が多すぎます", "there are too many links"},
    {ENODEV, "その装置はありません", "there is no such device"},
    {ENOMEM, "メモリーが足りません", "there is not enough memory"},
    {ENOTEMPTY, "フォルダーが空ではありません", "the folder is not empty"},
    {EOPNOTSUPP, "このファイルシステムではできない操作です",
     "the file system does not support the operation"},
    {EOVERFLOW, "ファイルが大きすぎて扱えません", "the file is too large to be handled"},
    {ENODATA, "その属性はありません", "there is no such attribute"},
    {ERANGE, "属性の値が大きすぎます", "the attribute's value is too large"},
    {E2BIG, "属性が大きすぎます", "the attribute is too large"},
    {ECONNRESET, "接続が相手に切られました", "the connection was reset by its other end"},
    {ENOTCONN, "ソケットがつながっていません", "the socket is not connected"},
    {ECANCELED, "待つのをやめました", "the wait was stopped"},
};

}  // namespace

// Only the generic and system categories are looked up by number, because on this platform their
// values are errno numbers. A code from any other category keeps its own message.
std::string systemReason(const std::error_code& error) {
    const bool errnoValue =
        error.category() == std::generic_category() || error.category() == std::system_category();
    if (errnoValue) {
        // A linear search where the first entry whose number matches wins. If two constants in the
        // table had the same value, the earlier line would decide the phrase.
        for (const Reason& reason : kReasons) {
            if (reason.error == error.value())
                return pick(reason.japanese, reason.english);
        }
        // A number missing from the table falls back to the C library's strerror text. The
        // Japanese form adds a label and the number in front of it, for example "システムのエラー 75
        // (...)". The English form is the strerror text alone.
        return pick(join({"システムのエラー ", n(std::uint64_t(error.value())), " (",
                          std::strerror(error.value()), ")"}),
                    std::strerror(error.value()));
    }
    // For categories other than generic and system, the category's own text is returned in every
    // language, untranslated.
    return error.message();
}

// ---- Pitch ---------------------------------------------------------------------------

std::string pitchNotANumber(std::string_view pitchText) {
    // The pitch text the user typed is quoted exactly as given. The Japanese form puts the quoted
    // value first, the English form later, so the two are assembled separately.
    return pick(quoted(pitchText) + " は浮動小数点数ではありません",
                quoted(pitchText) + " is not a number");
}

std::string pitchOutOfRange(std::string_view pitchText) {
    return pick(quoted(pitchText) + " のピッチでは座標が範囲外になります",
                "at the pitch " + quoted(pitchText) + " a coordinate is out of range");
}

std::string pitchIsZero(std::string_view pitchText) {
    return pick(quoted(pitchText) + " のピッチは 0 です",
                "the pitch " + quoted(pitchText) + " is 0");
}

std::string pitchBelowMicrometre(std::string_view pitchText) {
    // The 0.001 mm limit is written into both sentences. If the limit checked elsewhere changes,
    // both forms here must change with it.
    return pick(quoted(pitchText) + " のピッチは 0.001 mm より小さく、隣り合う画素を区別できません",
                "the pitch " + quoted(pitchText) +
                    " is below 0.001 mm, too small to tell neighbouring pixels apart");
}

std::string pitchNotExactForRegions(std::string_view pitchText) {
    // States the rule that half the pitch must be a whole number of 0.000001 mm before RS-274X
    // output can hold it. The same rule appears in the help text, so a change must touch both.
    return pick(quoted(pitchText) +
                    " のピッチは半分が 0.000001 mm 単位で表せないため RS-274X 形式では書けません",
                "half of the pitch " + quoted(pitchText) +
                    " is not a whole number of 0.000001 mm, so the RS-274X form cannot hold it");
}

// ---- Output and settings files -------------------------------------------------------

std::string writeFailed(std::string_view file, std::string_view reason) {
    // The file name leads in Japanese and follows the verb in English, so each language has its
    // own join. The reason is usually a phrase from systemReason.
    return pick(join({file, " への書き込みに失敗しました (", reason, ")"}),
                join({"writing to ", file, " failed (", reason, ")"}));
}

std::string settingsNotWritable(std::string_view file) {
    // Names the file but gives no reason; messages that carry a system reason use writeFailed or
    // writtenInPart.
    return pick(join({file, " に書き込めません"}), join({"cannot write to ", file}));
}

std::string settingsFileTooLarge() {
    // The 1 MiB figure is fixed text, as it is in settingsIgnored. A change to the size limit
    // needs both functions edited in both languages.
    return pick("1 MiB を超えるため、設定ファイルではありません",
                "it is larger than 1 MiB, so it is no settings file");
}

std::string settingsFileUnreadable() {
    // A clause with no subject and no file name, so it reads as the reason the settings are not
    // rewritten rather than as a full sentence.
    return pick("読み込めないため、ほかの行が失われます",
                "it cannot be read, and its other lines would be lost");
}

std::string valueHoldsLineBreak() {
    return pick("値に改行が含まれています", "a value holds a line break");
}

std::string settingsIgnored(std::string_view file) {
    // Says both that the window starts with the defaults and that it will not write over the file
    // at exit. The text only reports this; other code must keep that promise.
    return pick(join({file,
                      " は 1 MiB を超えるため設定ファイルとして読みません。既定の設定で始め、"
                      "終了時にもこのファイルには書き込みません"}),
                join({file,
                      " is larger than 1 MiB, so it is not read as the settings file; the "
                      "window starts with the defaults and will not write over it"}));
}

std::string settingsFolderGone(std::string_view folder) {
    // The folder is named in both forms. The text describes a folder that disappeared while the
    // program ran, not one that never existed.
    return pick(
        join({"設定を保存できませんでした: フォルダー ", folder, " は実行中に削除されました"}),
        join({"the settings could not be kept: the folder ", folder,
              " was removed while the program ran"}));
}

std::string cannotBeCreated(std::string_view reason) {
    // This and the next few functions wrap a reason in parentheses after a short verb phrase,
    // which leaves the file's name to whatever text comes before it.
    return pick(join({"作成できません (", reason, ")"}),
                join({"cannot be created (", reason, ")"}));
}

std::string cannotBeReplaced(std::string_view reason) {
    return pick(join({"置き換えられません (", reason, ")"}),
                join({"cannot be replaced (", reason, ")"}));
}

std::string noTemporaryBeside(std::string_view reason) {
    // Tells the user the existing file was left untouched because no new file could be made in its
    // folder. The replacement is made next to the target, so a folder that refuses new files
    // blocks it.
    return pick(
        join({"同じフォルダーに新しいファイルを作れないため、元のまま残しました (", reason, ")"}),
        join({"no new file can be made beside it, so it was left as it was (", reason, ")"}));
}

std::string cannotPlaceWithoutReplacing(std::string_view reason) {
    // Covers a file system that cannot put the new file in place without possibly replacing one.
    // The English spells out "a file that may be there", which the Japanese says more briefly.
    return pick(join({"このファイルシステムでは既存のファイルを置き換えずに置くことができません (",
                      reason, ")"}),
                join({"this file system cannot put it in place without replacing a file that "
                      "may be there (",
                      reason, ")"}));
}

std::string outputAppeared() {
    // For a file of the output's name that appeared while the new one was written. The help text
    // promises that such a file is left alone without -f, and this sentence reports that outcome.
    return pick("書き込みの間に同じ名前のファイルができたため、そのファイルを元のまま残しました",
                "a file of that name appeared while it was written, and was left as it was");
}

std::string outputExistsNotReplaced() {
    // Starts in lower case with no subject, so it is meant to follow the output's name.
    return pick("すでに存在し、置き換えは求められていません",
                "exists, and replacing it was not asked for");
}

std::string placingFailed(std::string_view file, std::string_view reason) {
    // Separates "written whole" from "placed": the content was complete and only the last step,
    // putting it under its name, failed.
    return pick(join({file, " の新しい内容は最後まで書けましたが、その名前に置けませんでした (",
                      reason, ")"}),
                join({"the new content of ", file,
                      " was written whole, but could not be put under its name (", reason, ")"}));
}

std::string writtenInPart(std::string_view file, std::uint64_t bytes, std::string_view reason) {
    // Zero bytes gets its own sentence, "nothing was written", instead of "stopped after the first
    // 0 bytes". Otherwise only English needs count for the plural: 1 gives "stopped after the
    // first 1 byte", 4096 gives "…the first 4096 bytes".
    if (bytes == 0)
        return pick(
            join({file, " への書き込みに失敗しました (", reason, ")。何も書き込まれていません"}),
            join({"writing to ", file, " failed (", reason, "); nothing was written"}));
    return pick(
        join({file, " への書き込みは最初の ", n(bytes), " バイトで止まりました (", reason, ")"}),
        join({"writing to ", file, " stopped after the first ", count(bytes, "byte", "bytes"), " (",
              reason, ")"}));
}

std::string partWritten(std::uint64_t bytes, std::string_view reason) {
    // The same two cases as writtenInPart but with no file name, for a message that has already
    // named the file.
    if (bytes == 0)
        return pick(join({"書き込みに失敗しました (", reason, ")。何も書き込まれていません"}),
                    join({"writing failed (", reason, "); nothing was written"}));
    return pick(
        join({"最初の ", n(bytes), " バイトを書いたところで失敗しました (", reason, ")"}),
        join({"failed after the first ", count(bytes, "byte", "bytes"), " (", reason, ")"}));
}

std::string placingFailedShort(std::string_view reason) {
    // The short form of placingFailed, without the file name.
    return pick(
        join({"新しい内容は最後まで書けましたが、その名前に置けませんでした (", reason, ")"}),
        join({"the new content was written whole, but could not be put under the name (", reason,
              ")"}));
}

std::string noNewFileInFolder(std::string_view reason) {
    return pick(join({"そのフォルダーに新しいファイルを作れません (", reason, ")"}),
                join({"no new file can be made in its folder (", reason, ")"}));
}

std::string waitForReaderStopped() {
    // Reports that a wait for a reader was stopped before anything was written. It pairs with the
    // ECANCELED phrase in kReasons.
    return pick("読み手を待つのをやめました。何も書き込んでいません",
                "the wait for a reader was stopped; nothing was written");
}

std::string ownerChanged(std::string_view formerOwner) {
    // Tells the user that a replaced file belonged to formerOwner and that the new file belongs to
    // them. formerOwner arrives as ready-made text.
    return pick(
        join({"置き換えたファイルの所有者は ", formerOwner,
              " でしたが、新しいファイルはあなたの所有です"}),
        join({"the replaced file belonged to ", formerOwner, "; the new file belongs to you"}));
}

std::string writingFailed(std::string_view reason) {
    return pick(join({"書き込みに失敗しました (", reason, ")"}),
                join({"writing failed (", reason, ")"}));
}

// Used where a file name would go when the output is standard output, so messages that take a file
// can name it.
std::string standardOutputName() {
    return pick("標準出力", "standard output");
}

// ---- Picture files -------------------------------------------------------------------

std::string fileCannotBeOpened(std::string_view reason) {
    // The reason in parentheses usually comes from systemReason. The next functions give the fixed
    // reasons that need no error code.
    return pick(join({"ファイルを開けません (", reason, ")"}),
                join({"the file cannot be opened (", reason, ")"}));
}

std::string fileDoesNotExist() {
    return pick("存在しません", "it does not exist");
}

std::string fileIsAFolder() {
    return pick("ファイルではなくフォルダーです", "it is a folder, not a file");
}

std::string fileIsNotRegular() {
    return pick("通常のファイルではありません", "it is not a regular file");
}

std::string fileSizeUnreadable(std::string_view reason) {
    return pick(join({"ファイルの大きさを読み取れません (", reason, ")"}),
                join({"the file's size cannot be read (", reason, ")"}));
}

std::string fileTooLargeForMemory() {
    // Kept apart from fileNoMemory: this one means the size itself cannot be held in memory,
    // fileNoMemory means an allocation failed.
    return pick("ファイルが大きすぎてメモリーに読み込めません",
                "the file is too large to be read into memory");
}

std::string fileNoMemory() {
    return pick("ファイルを読み込むためのメモリーが足りません",
                "there is not enough memory to read the file");
}

std::string fileCannotBeRead(std::string_view reason) {
    return pick(join({"ファイルを読み取れません (", reason, ")"}),
                join({"the file cannot be read (", reason, ")"}));
}

std::string pixelsExceedMemory(std::uint64_t bytes, std::uint64_t memory) {
    // Both byte counts go through count in English, so a memory of exactly 1 byte would read "1
    // byte". The Japanese uses n with no plural.
    return pick("画素に " + n(bytes) + " バイトのメモリーが必要ですが、このコンピューターには " +
                    n(memory) + " バイトしかありません",
                "its pixels need " + count(bytes, "byte", "bytes") + " of memory, more than the " +
                    count(memory, "byte", "bytes") + " this computer has");
}

std::string fileShrankWhileRead(std::uint64_t sizeWhenOpened) {
    // Takes the size seen when the file was opened, so the message states what was expected rather
    // than what was found.
    return pick("読み込みの途中でファイルが元の " + n(sizeWhenOpened) + " バイトより短くなりました",
                "the file became shorter than its " + count(sizeWhenOpened, "byte", "bytes") +
                    " while it was read");
}

std::string bmpBitmapArray() {
    // For a file holding a bundle of several pictures instead of one BMP picture.
    return pick("OS/2 のビットマップ配列 (複数の画像の束) であり、一枚の BMP 画像ではありません",
                "it is an OS/2 bitmap array, a bundle of several pictures, not a single BMP "
                "picture");
}

std::string bmpNotBmp() {
    // The text names the two-letter "BM" signature a BMP picture begins with.
    return pick("BMP 画像ではありません (\"BM\" で始まっていません)",
                "it is not a BMP picture (it does not start with \"BM\")");
}

std::string bmpEndsInFileHeader(std::uint64_t fileSize) {
    // Used when the file is too short even for the fixed file header, before any header size is
    // known. bmpEndsInHeader covers the case where the size is known.
    return pick(
        "BMP ヘッダーの途中でファイルが終わっています (全体で " + n(fileSize) + " バイト)",
        "the file ends inside its BMP header (" + count(fileSize, "byte", "bytes") + " in all)");
}

std::string bmpUnknownHeaderSize(std::uint64_t headerSize) {
    // The header size is reported in bytes exactly as found, so a value read from a damaged file
    // may be very large.
    return pick(
        "ヘッダーの大きさ " + n(headerSize) + " バイトはどの版の BMP ヘッダーでもありません",
        "its header size of " + count(headerSize, "byte", "bytes") +
            " is none of the BMP header versions");
}

std::string bmpEndsInHeader(std::uint64_t headerSize, std::uint64_t fileSize) {
    // English uses the hyphenated form, for example "its 40-byte BMP header (30 bytes in all)";
    // the file size goes through count for its plural.
    return pick(n(headerSize) + " バイトの BMP ヘッダーの途中でファイルが終わっています (全体で " +
                    n(fileSize) + " バイト)",
                "the file ends inside its " + n(headerSize) + "-byte BMP header (" +
                    count(fileSize, "byte", "bytes") + " in all)");
}

std::string bmpBadPlanes(std::uint64_t planes) {
    // The text states that a BMP picture has exactly one plane, so any other count read from the
    // header is quoted back as it is.
    return pick(
        "ヘッダーの色プレーン数が " + n(planes) + " です (BMP 画像ではちょうど 1)",
        "its header gives " + n(planes) + " colour planes, where a BMP picture has exactly 1");
}

std::string bmpUnknownCompression(std::uint64_t code) {
    return pick("圧縮方式 " + n(code) + " は BMP 形式にありません",
                "its compression method " + n(code) + " is not one the BMP format knows");
}

std::string bmpUnknownDepth(std::uint64_t bitCount) {
    // English goes through count, so a depth of 1 reads "1 bit per pixel".
    return pick("1 画素 " + n(bitCount) + " ビットという深さは BMP にありません",
                "its depth of " + count(bitCount, "bit", "bits") + " per pixel is not a BMP depth");
}

std::string bmpDepthWithCompression(std::uint64_t bitCount, std::string_view compression) {
    // compression is the method's name as text, supplied by the caller, not a code.
    return pick(
        join({"1 画素 ", n(bitCount), " ビットの画像は圧縮方式 ", compression, " を使えません"}),
        join({"a picture of ", count(bitCount, "bit", "bits"),
              " per pixel cannot use the compression ", compression}));
}

std::string bmpWidthNotPositive(std::int64_t width) {
    // Takes a signed width and uses std::to_string rather than n, so a negative width from the
    // header prints with its minus sign, for example "-5 pixels".
    return pick("幅 " + std::to_string(width) + " 画素は正の数ではありません",
                "its width of " + std::to_string(width) + " pixels is not a positive number");
}

std::string bmpWidthTooLarge(std::uint64_t width) {
    // Unlike bmpWidthNotPositive, the width here is already known to be positive and is printed as
    // unsigned.
    return pick("幅 " + n(width) + " 画素は読み込める画像の大きさを超えています",
                "its width of " + n(width) + " pixels is larger than any picture that can be read");
}

std::string bmpHeightZero() {
    // Only zero gets this message. A negative height is a direction of row order rather than an
    // error, as bmpTopDownNotAllowed shows.
    return pick("高さが 0 画素です", "its height is 0 pixels");
}

std::string bmpHeightTooLarge(std::uint64_t height) {
    return pick(
        "高さ " + n(height) + " 画素は読み込める画像の大きさを超えています",
        "its height of " + n(height) + " pixels is larger than any picture that can be read");
}

std::string bmpTopDownNotAllowed(std::string_view compression) {
    // For a header that claims top-down rows together with a compression that does not allow them.
    // The compression's name is given as text.
    return pick(join({"行を上から下の順に格納するとしていますが、", compression,
                      " 圧縮ではそれができません"}),
                join({"it claims to store its rows top-down, which ", compression,
                      " compression does not allow"}));
}

std::string bmpEndsInMasks() {
    return pick("色マスクの途中でファイルが終わっています",
                "the file ends inside its colour masks");
}

std::string bmpPixelsPastEnd(std::uint64_t pixelOffset, std::uint64_t fileSize) {
    // The offset and the file size are both printed so the user can compare them. Only the English
    // pluralises the size.
    return pick("画素データの開始位置 " + n(pixelOffset) + " バイト目がファイルの終わり (" +
                    n(fileSize) + " バイト) より後ろです",
                "its pixel data is said to start at byte " + n(pixelOffset) +
                    ", past the end of the file (" + count(fileSize, "byte", "bytes") + ")");
}

std::string bmpPixelsInsideHeader(std::uint64_t pixelOffset) {
    // For an offset that lands before the end of the header, which would make header bytes read as
    // pixels.
    return pick(
        "画素データの開始位置 " + n(pixelOffset) + " バイト目がヘッダーの内側です",
        "its pixel data is said to start at byte " + n(pixelOffset) + ", inside its own header");
}

std::string bmpPalettePastEnd(std::uint64_t entries) {
    // entries is the number of colour-table entries; English uses "entry" or "entries".
    return pick(n(entries) + " 項目のカラーテーブルがファイルの終わりを越えています",
                "its colour table of " + count(entries, "entry", "entries") +
                    " runs past the end of the file");
}

std::string bmpEndsInPixels(std::uint64_t rows, std::uint64_t stride, std::uint64_t needed,
                            std::uint64_t available) {
    // English verbs agree with their counts: rows == 1 takes "needs" and available == 1 takes
    // "follows". For example, 2 rows of 4 bytes with 5 available gives "2 rows of 4 bytes need 8
    // bytes, but only 5 follow the header".
    return pick("画素の途中でファイルが終わっています: " + n(stride) + " バイトの行 " + n(rows) +
                    " 行には " + n(needed) + " バイト必要ですが、ヘッダーの後には " + n(available) +
                    " バイトしかありません",
                "the file ends before its pixels do: " + count(rows, "row", "rows") + " of " +
                    count(stride, "byte", "bytes") + (rows == 1 ? " needs " : " need ") +
                    count(needed, "byte", "bytes") + ", but only " + n(available) +
                    (available == 1 ? " follows the header" : " follow the header"));
}

std::string bmpNoPixelData() {
    // For pixel data that should start exactly at the end of the file, with no bytes after it.
    return pick("画素データが始まるはずの位置でファイルが終わっています",
                "the file ends where its pixel data should start");
}

std::string pictureFormat(unsigned bitCount, Compression compression,
                          std::string_view compressionName) {
    // A bitCount of 0 leaves out the depth and keeps only the compression phrase. English uses the
    // singular only for 1 bit.
    std::string text;
    if (bitCount != 0) {
        text = pick("1 画素 " + n(bitCount) + " ビット、",
                    n(bitCount) + (bitCount == 1 ? " bit per pixel, " : " bits per pixel, "));
    }
    // none and colourMasks return at once. compressed, and any other value, goes on to the phrase
    // built from compressionName. For example, 8 bits with a compressed name of "RLE8" gives "8
    // bits per pixel, RLE8-compressed".
    switch (compression) {
        case Compression::none:
            return text + pick("非圧縮", "uncompressed");
        case Compression::colourMasks:
            return text + pick("色マスク付きの非圧縮", "uncompressed with colour masks");
        case Compression::compressed:
            break;
    }
    return text + pick(join({compressionName, " 圧縮"}), join({compressionName, "-compressed"}));
}

std::string iconUnreadable() {
    return pick("読み取れるアイコンではありません", "it is not a readable icon");
}

std::string emfTooShort() {
    // The metafile checks come in pairs for each kind, too short and wrong header. Only the
    // enhanced kind also has a header-size check, and only the placeable kind a checksum check.
    return pick("拡張メタファイルとしては短すぎます",
                "the file is too short to be an enhanced metafile");
}

std::string emfNoHeader() {
    return pick("拡張メタファイルではありません (ヘッダーレコードがありません)",
                "it is not an enhanced metafile (its header record is missing)");
}

std::string emfBadHeaderSize() {
    return pick("拡張メタファイルのヘッダーレコードの大きさが正しくありません",
                "its enhanced-metafile header record has a wrong size");
}

std::string wmfBadChecksum() {
    return pick("配置可能メタファイルのヘッダーのチェックサムが合いません",
                "its placeable-metafile header fails its checksum");
}

std::string wmfTooShort() {
    return pick("メタファイルとしては短すぎます", "the file is too short to be a metafile");
}

std::string wmfNoHeader() {
    return pick("Windows メタファイルではありません (ヘッダーが違います)",
                "it is not a Windows metafile (its header is not one)");
}

std::string unknownPictureExtension(std::string_view extension) {
    // The list of four kinds is fixed text for the window's own readers. pictureKindUnknown has a
    // separate list for the grey-row readers, so adding a kind means updating the right list.
    return pick(join({"拡張子 \"", extension,
                      "\" は開ける画像の種類 (BMP, ICO, EMF, WMF) のどれでもありません"}),
                join({"the extension \"", extension,
                      "\" is none of the picture kinds that can be opened (BMP, ICO, EMF, WMF)"}));
}

std::string pictureCannotBeLoaded(std::string_view file, std::string_view reason) {
    // The English starts with a capital and names the file in double quotes, so it reads as a
    // complete line in front of its reason.
    return pick(join({"\"", file, "\" を読み込めません: ", reason}),
                join({"Cannot load \"", file, "\": ", reason}));
}

// ---- Pictures of every format, read as grey rows ----------------------------------------

std::string pictureKindUnknown() {
    // The formats named here are fixed text. They must match what the readers accept and the
    // filters in readPictureFilters.
    return pick(
        "読み込める画像の形式 (PNG, JPEG, TIFF, GIF, WebP, PBM/PGM/PPM, BMP, SVG) の"
        "どれでもありません",
        "it is none of the picture formats that can be read (PNG, JPEG, TIFF, GIF, "
        "WebP, PBM/PGM/PPM, BMP, SVG)");
}

std::string pictureTruncated(std::string_view format) {
    // format is a name such as the one shown in the list above, supplied by the caller.
    return pick(join({format, " のデータの途中でファイルが終わっています"}),
                join({"the file ends inside its ", format, " data"}));
}

std::string pictureDamaged(std::string_view format, std::string_view detail) {
    // An empty detail adds nothing; otherwise it is appended in parentheses after the sentence.
    // The string after stays alive until both forms are built, so the views join takes of it stay
    // valid.
    const std::string after = detail.empty() ? std::string() : join({" (", detail, ")"});
    return pick(join({format, " のデータが壊れています", after}),
                join({"its ", format, " data is damaged", after}));
}

std::string pictureSizeUnusable(std::string_view format, std::uint64_t width,
                                std::uint64_t height) {
    // Both forms use the multiplication sign between width and height, for example "640×480".
    return pick(join({format, " のヘッダーの大きさ ", n(width), "×", n(height),
                      " 画素は読み込める画像の大きさではありません"}),
                join({"its ", format, " header gives a size of ", n(width), "×", n(height),
                      " pixels, which no picture that can be read has"}));
}

std::string pictureNeedsTooMuchMemory(std::string_view format, std::uint64_t width,
                                      std::uint64_t height, std::uint64_t bytes,
                                      std::uint64_t limit) {
    // English writes a plain "bytes" after both numbers and does not use count, because memory
    // figures this large are never 1.
    return pick(
        join({format, " の画像 ", n(width), "×", n(height), " 画素には ", n(bytes),
              " バイトのメモリーが必要ですが、使えるのは ", n(limit), " バイトです"}),
        join({"its ", format, " picture of ", n(width), "×", n(height), " pixels needs ", n(bytes),
              " bytes of memory, more than the ", n(limit), " bytes that may be used"}));
}

std::string bmpRefused(std::string_view reason) {
    // Wraps a reason from the BMP checks so the grey-row path can report it under its own heading.
    return pick(join({"BMP 画像として読めません: ", reason}),
                join({"it cannot be read as a BMP picture: ", reason}));
}

std::string pictureKindUnsupported(std::string_view format, std::string_view what) {
    // what names the part of the picture that cannot be read, such as a sub-format; the caller
    // supplies it as text.
    return pick(join({format, " の画像ですが、", what, " は読み込めません"}),
                join({"it is a ", format, " picture, but ", what, " cannot be read"}));
}

std::string svgSizeInPercent() {
    // The three SVG size messages cover a width or height given as a percentage, one given in font
    // units, and no size given at all. A board picture needs an absolute size in millimetres.
    return pick("SVG の幅または高さが % で書かれていて、基板の上の大きさが決まりません",
                "its SVG width or height is given in %, which sets no size on the board");
}

std::string svgSizeInFontUnits() {
    return pick(
        "SVG の幅または高さが文字の大きさの単位 (em, ex) で書かれていて、大きさが決まりません",
        "its SVG width or height is given in a unit of the font (em, ex), which sets no "
        "size on the board");
}

std::string svgHasNoSize() {
    return pick("SVG に幅と高さも viewBox もなく、大きさが決まりません",
                "its SVG has neither a width and height nor a viewBox, so it has no size");
}

std::string svgPitchUnusable() {
    return pick("SVG を描くピッチが 0 より大きい長さではありません",
                "the pitch to draw its SVG at is not a length above 0");
}

std::string decodingLibraryMissing(std::string_view format, std::string_view library) {
    // Built with + on std::string instead of join; both forms name the format and the library.
    return pick(
        std::string(format) + " を読むライブラリ " + std::string(library) + " を読み込めません",
        "the library that reads " + std::string(format) + ", " + std::string(library) +
            ", cannot be loaded");
}

// ---- The window ------------------------------------------------------------------------
// The window speaks Japanese only, so these have no English.

std::string errorCaption() {
    // Returns the Japanese text in every language; setLanguage does not change it or any other
    // label below it that lacks pick.
    return "エラー";
}
std::string confirmationCaption() {
    return "確認";
}
std::string yesButton() {
    // The ampersand marks the next letter as the button's keyboard shortcut, so "(&Y)" shows "(Y)"
    // with Y as the key.
    return "はい(&Y)";
}
std::string noButton() {
    return "いいえ(&N)";
}
std::string okButton() {
    return "OK";
}

std::string notMonochrome() {
    return "モノクロビットマップである必要があります！";
}
std::string outputNameMissing() {
    return "保存ガーバーファイル名が未設定です！";
}
std::string overwriteQuestion(std::string_view file) {
    // The file name is put in with no spaces around it, as Japanese text is written.
    return join({"ファイル", file, "が存在しますが、上書きしてもよろしいですか？"});
}
std::string conversionDone() {
    return "変換完了！";
}
std::string conversionFailed() {
    return "変換失敗！";
}

std::string progressCaption() {
    return "変換中";
}
std::string progressText() {
    return "ガーバーファイルを書き出しています…";
}
std::string readingCaption() {
    return "読み込み中";
}
std::string readingText() {
    return "画像を読み込んでいます…";
}
std::string cancelButton() {
    return "キャンセル";
}

std::string apertureLabel() {
    return "使用アパーチャ";
}
std::string openButton() {
    return "BMPファイルを開く";
}
std::string convertButton() {
    return "変換開始";
}
std::string outputNameLabel() {
    return "出力ガーバーファイル名";
}
std::string browseButton() {
    return "参照";
}
std::string regionsCheckBox() {
    return "RS-274X形式で出力";
}
std::string layerLegend() {
    return "シルク";
}
std::string layerCopper() {
    return "銅箔";
}
std::string layerSoldermask() {
    return "ソルダーレジスト";
}
std::string layerOther() {
    return "その他";
}
std::string layerTip() {
    return "基板のどの層の絵か（ファイルの .FileFunction に書きます）";
}
std::string sideTop() {
    return "表面";
}
std::string sideBottom() {
    return "裏面";
}
std::string sideTip() {
    return "表面は部品面、裏面ははんだ面。裏面を選ぶと左右反転が付きます";
}
std::string mirrorCheckBox() {
    return "左右反転";
}
std::string mirrorTip() {
    return "絵を左右に反転します。ガーバーはどの層も表から見た向きなので、裏面の絵は反転が要ります";
}
std::string negativeCheckBox() {
    return "白黒反転";
}
std::string negativeTip() {
    return "絵の枠の中の白い画素を描き、黒い画素を抜きます";
}
std::string attributesCheckBox() {
    return "X2属性";
}
std::string attributesTip() {
    return "ファイル属性を %TF 文で書きます。外すと、どの読み手も受け付けるコメント "
           "(G04 #@! TF...) で書きます";
}
std::string openPictureTitle() {
    return "BMPファイルを選択してください";
}
std::string strokesSaveFilter() {
    return "(*.GRB)ガーバーデータ (*.GRB)";
}
std::string regionsSaveFilter() {
    return "(*.GBR)ガーバーデータ RS-274X (*.GBR)";
}
std::string allPicturesFilter() {
    // The "all" filter lists the extensions of both the window's own readers and the grey-row
    // readers. It must gain any extension added to the single-kind filters or to
    // readPictureFilters.
    return "すべて (*.bmp *.ico *.emf *.wmf *.png *.jpg *.jpeg *.tif *.tiff *.gif *.webp *.pbm "
           "*.pgm *.ppm *.pnm *.svg)";
}
std::string bitmapFilter() {
    return "ビットマップ (*.bmp)";
}
std::string iconFilter() {
    return "アイコン (*.ico)";
}
std::string enhancedMetafileFilter() {
    return "拡張メタファイル (*.emf)";
}
std::string metafileFilter() {
    return "メタファイル (*.wmf)";
}
std::vector<std::string> readPictureFilters() {
    // One entry per format in this order, each a label followed by its patterns in parentheses.
    return {"PNG (*.png)", "JPEG (*.jpg *.jpeg)", "TIFF (*.tif *.tiff)",
            "GIF (*.gif)", "WebP (*.webp)",       "PBM / PGM / PPM (*.pbm *.pgm *.ppm *.pnm)",
            "SVG (*.svg)"};
}

// Unlike its neighbours, this and the next function go through pick, so they follow the chosen
// language.
std::string temporaryFileCannotBeCreatedIn(std::string_view folder, std::string_view reason) {
    return pick(join({folder, " に一時ファイルを作成できません (", reason, ")"}),
                join({"no temporary file can be made in ", folder, " (", reason, ")"}));
}

std::string temporaryFileCannotBeUsedIn(std::string_view folder, std::string_view reason) {
    return pick(
        join({folder, " の一時ファイルを読み書きできません (", reason, ")"}),
        join({"the temporary file in ", folder, " cannot be written or read (", reason, ")"}));
}

// ---- About a picture ---------------------------------------------------------------------

std::string readoutPair(std::string_view x, std::string_view y) {
    // No spaces around the sign. reportPair is the spaced form for reports.
    return join({x, "×", y});
}

std::string readoutPixels(std::string_view pixels) {
    return join({pixels, " px"});
}

std::string readoutPixelsAndMillimetres(std::string_view pixels, std::string_view millimetres) {
    return join({pixels, " px = ", millimetres, " mm"});
}

std::string readoutResolution(std::string_view dotsPerInch, std::string_view millimetres) {
    return join({dotsPerInch, " dpi = ", millimetres, " mm"});
}

std::string readoutMinimumPasses(std::string_view minimum) {
    // The minimum arrives already formatted as text. Here it is followed by "OK"; the failing form
    // below joins the lines part and the gaps part with a Japanese comma.
    return join({"最小 ", minimum, " mm: OK"});
}

std::string readoutMinimumFails(std::string_view minimum, std::string_view lines,
                                std::string_view gaps) {
    return join({"最小 ", minimum, " mm: ", lines, "、", gaps});
}

std::string readoutLinesPass() {
    return "線 OK";
}

std::string readoutThinLines(std::string_view thinnest, std::string_view pixels) {
    // Both the thinnest width and the pixel count come in as formatted text, so this function does
    // no number formatting.
    return join({"線 ", thinnest, " mm 細すぎ ", pixels, " px"});
}

std::string readoutGapsPass() {
    return "隙間 OK";
}

std::string readoutNarrowGaps(std::string_view narrowest, std::string_view pixels) {
    return join({"隙間 ", narrowest, " mm 狭すぎ ", pixels, " px"});
}

std::string readoutSeparator() {
    // Two spaces that separate the readout's parts.
    return "  ";
}

std::string zoomReadout(int factor) {
    // A factor of 1 or less, including 0 and negative values, means no reduction and gives "100%".
    if (factor <= 1)
        return "100%";
    std::array<char, 32> buffer{};
    // The percentage is 100/factor written with at most three significant digits and no trailing
    // zeros. Factor 2 gives "50%", 3 gives "33.3%", 8 gives "12.5%" and 16 gives "6.25%". The
    // 32-character buffer holds any such figure.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), 100.0 / factor,
                                      std::chars_format::general, 3);
    return std::string(buffer.data(), result.ptr) + "%";
}

std::string zoomIn() {
    return "拡大";
}
std::string zoomOut() {
    return "縮小";
}
std::string naturalSize() {
    return "等倍表示";
}
std::string fitToWindow() {
    return "ウィンドウに合わせる";
}
std::string showViewPlace() {
    return "表示位置を示す";
}
std::string magnifiedZoomReadout(int magnification) {
    // The counterpart of zoomReadout for magnification. It clamps to at least 1, so 0 or a
    // negative gives "100%" and 4 gives "400%". The clamped value is always positive, so casting
    // it to unsigned is exact.
    return n(std::uint64_t(std::max(1, magnification)) * 100) + "%";
}
std::string pitchFromResolution() {
    return "ピッチを画像の解像度にする";
}
std::string setMinimumWidth() {
    return "最小幅の設定...";
}
std::string readoutCommandsTip() {
    return "表示倍率、ピッチと最小幅";
}
std::string minimumWidthTitle() {
    return "基板の最小幅";
}
std::string minimumWidthLabel() {
    return "線と隙間の最小幅 (mm):";
}
std::string pictureHasNoResolution() {
    return "この画像には解像度がありません！";
}

std::string bmpFormatText(std::uint16_t bitCount, std::string_view compression) {
    // For example, a bit count of 1 with an empty compression gives "BMP 1ビット", and 8 with "RLE8"
    // gives "BMP 8ビット RLE8".
    std::string text = "BMP " + n(bitCount) + "ビット";
    if (!compression.empty())
        text += " " + std::string(compression);
    return text;
}
std::string reducedFormatText(const platform::PictureFacts& facts) {
    // A picture stored as one bit is named with its format and depth, with no arrow, because it
    // needs no reduction.
    if (facts.oneBit)
        return facts.format + " 1ビット";
    // A depth of zero or below means the depth is unknown, so only the format and the arrow are
    // shown.
    if (facts.bitsPerPixel <= 0)
        return facts.format + " → 1ビット化";
    // palette and colour have their own words; every other sample kind is labelled as grey.
    const char* samples = facts.samples == platform::PixelSamples::palette  ? "パレット"
                          : facts.samples == platform::PixelSamples::colour ? "カラー"
                                                                            : "グレー";
    // The depth is known to be positive here, so the cast is exact. For example, format "PNG", 24
    // bits, colour, with alpha gives "PNG 24ビット カラー 透過付き → 1ビット化".
    return join({facts.format, " ", n(std::uint64_t(facts.bitsPerPixel)), "ビット ", samples,
                 facts.alpha ? " 透過付き" : "", " → 1ビット化"});
}
std::string iconFormatText() {
    return "アイコン (ICO)";
}
std::string metafileFormatText() {
    return "メタファイル (EMF/WMF)";
}
std::string pictureStatus(std::string_view name, std::string_view width, std::string_view height,
                          std::string_view format) {
    // If either side is empty, both are left out, so a picture with an unknown size shows only its
    // name and format.
    if (width.empty() || height.empty())
        return join({name, "  ", format});
    return join({name, "  ", readoutPair(width, height), " px  ", format});
}
std::string openFailedStatus(std::string_view failed, std::string_view kept) {
    // An empty kept means no earlier picture remains to be converted, so the second sentence is
    // left out.
    if (kept.empty())
        return join({failed, " を開けませんでした"});
    return join({failed, " を開けませんでした。変換するのは ", kept, " のままです"});
}
std::string writtenStatus(std::string_view path, std::optional<std::string_view> bytes) {
    // The byte count is optional and already formatted; when it is absent the parenthesis is left
    // out.
    if (!bytes)
        return join({path, " に書き込みました"});
    return join({path, " に書き込みました (", *bytes, " バイト)"});
}

std::string displayDiffersMark(bool mirrored, bool negative) {
    // With both flags set, both marks are named. Otherwise the text follows mirrored alone.
    if (mirrored && negative)
        return "表示: 左右反転・白黒反転";
    return mirrored ? "表示: 左右反転" : "表示: 白黒反転";
}
std::string recentPicturesTip() {
    return "最近開いた画像";
}
std::string recentPictureGone(std::string_view path) {
    return join({path, " が見つからないため、最近開いた画像から外しました"});
}

std::string resolutionTooCoarse(std::string_view dotsPerInch, std::string_view millimetres) {
    // The 1 mm limit is fixed in the text, as in the other pitch messages.
    return join({"解像度 ", dotsPerInch, " dpi のピクセルの大きさ ", millimetres,
                 " mm は 1 mm 以上のため、ピッチに設定できません！"});
}

std::string reportPair(std::string_view x, std::string_view y) {
    // The Japanese keeps the multiplication sign with spaces; the English uses a plain letter x,
    // for example "640 x 480".
    return join({x, pick(" × ", " x "), y});
}

std::string reportPixels(std::string_view fileName, std::string_view pixels) {
    // The pixel pair arrives already formatted, usually from reportPair.
    return join({fileName, ": ", pixels, pick(" ピクセル", " pixels")});
}

std::string reportSize(std::string_view pitchText, std::string_view millimetres) {
    return pick(join({"1 ピクセル ", pitchText, " mm での大きさ: ", millimetres, " mm"}),
                join({"size at ", pitchText, " mm per pixel: ", millimetres, " mm"}));
}

std::string reportResolution(std::string_view dotsPerInch, std::string_view millimetres) {
    return pick(join({"解像度: ", dotsPerInch, " dpi = 1 ピクセル ", millimetres, " mm"}),
                join({"resolution: ", dotsPerInch, " dpi = ", millimetres, " mm per pixel"}));
}

std::string reportNoResolution() {
    return pick("解像度: なし", "resolution: none");
}

namespace {

std::string minimumHead(std::string_view minimum, std::int32_t side) {
    // side is the minimum width in pixels. It is printed as unsigned, and English uses "pixel"
    // only for 1. A minimum of "0.15" with side 2 gives "minimum 0.15 mm (2 pixels): ".
    const std::string pixels = n(std::uint64_t(side));
    return pick(
        join({"最小幅 ", minimum, " mm (", pixels, " ピクセル): "}),
        join({"minimum ", minimum, " mm (", pixels, side == 1 ? " pixel" : " pixels", "): "}));
}

}  // namespace

std::string reportMinimumPasses(std::string_view minimum, std::int32_t side) {
    return minimumHead(minimum, side) + "OK";
}

std::string reportMinimumFails(std::string_view minimum, std::int32_t side, std::string_view lines,
                               std::string_view gaps) {
    // Appends the lines and gaps parts to the shared head, joined by a Japanese comma or an
    // English semicolon.
    return minimumHead(minimum, side) + join({lines, pick("、", "; "), gaps});
}

std::string reportLinesPass() {
    return pick("線 OK", "lines OK");
}

std::string reportThinLines(std::string_view thinnest, std::uint64_t pixels) {
    return pick(
        join({"線 ", thinnest, " mm (細すぎ ", n(pixels), " ピクセル)"}),
        join({"thinnest line ", thinnest, " mm, ", count(pixels, "pixel", "pixels"), " too thin"}));
}

std::string reportGapsPass() {
    return pick("隙間 OK", "gaps OK");
}

std::string reportNarrowGaps(std::string_view narrowest, std::uint64_t pixels) {
    return pick(join({"隙間 ", narrowest, " mm (狭すぎ ", n(pixels), " ピクセル)"}),
                join({"narrowest gap ", narrowest, " mm, ", count(pixels, "pixel", "pixels"),
                      " too narrow"}));
}

std::string reportNotChecked() {
    // For pictures on which the width check is not run: anything but a one-bit uncompressed BMP.
    return pick("最小幅: 1 ビット非圧縮の BMP ではないため検査できません",
                "minimum: not checked, the picture is not a one-bit uncompressed BMP");
}

// ---- The command line ------------------------------------------------------------------

std::string usageHint() {
    // Starts with a space so it can be appended straight after an error sentence.
    return pick(" (plotwick-convert --help を参照)", " (see plotwick-convert --help)");
}

std::string optionNeedsValue(std::string_view option) {
    return pick(join({"オプション ", option, " には値が必要です"}),
                join({"option ", option, " needs a value"}));
}

std::string unknownFormat(std::string_view letter) {
    // The letter the user gave is quoted back beside the two forms that are allowed.
    return pick("形式は d (RS-274-D) か x (RS-274X) です (" + quoted(letter) + " ではありません)",
                "the format must be d (RS-274-D) or x (RS-274X), not " + quoted(letter));
}

std::string unknownOption(std::string_view option) {
    return pick("不明なオプション " + quoted(option) + " です", "unknown option " + quoted(option));
}

std::string unusableAperture(std::string_view value) {
    // The range 10 to 999 is fixed text. It must match the aperture check and the help text.
    return pick("アパーチャは 10 から 999 までの整数です (" + quoted(value) + " ではありません)",
                "the aperture must be a whole number from 10 to 999, not " + quoted(value));
}

std::string unusablePitch(std::string_view value, std::string_view problem) {
    return pick(join({"ピッチの数字 ", quoted(value), " は使えません: ", problem}),
                join({"unusable pitch digits ", quoted(value), ": ", problem}));
}

std::string noInputPicture() {
    return pick("入力画像が指定されていません", "no input picture given");
}

std::string unknownLayer(std::string_view value) {
    return pick("層は legend、copper、soldermask、other のいずれかです (" + quoted(value) +
                    " ではありません)",
                "the layer must be legend, copper, soldermask or other, not " + quoted(value));
}

std::string unknownSide(std::string_view value) {
    return pick("面は top か bottom です (" + quoted(value) + " ではありません)",
                "the side must be top or bottom, not " + quoted(value));
}

std::string unusableCopperLayers(std::string_view value, int most) {
    // Unlike the aperture message, the upper bound arrives as a parameter, so the text follows
    // whatever limit the caller uses. It is cast to unsigned for printing.
    return pick("銅箔の層数は 1 から " + n(std::uint64_t(most)) + " までの整数です (" +
                    quoted(value) + " ではありません)",
                "the copper layers must be a whole number from 1 to " + n(std::uint64_t(most)) +
                    ", not " + quoted(value));
}

std::string choiceNeedsRegions(std::string_view option) {
    // option is the flag as the user typed it, named in a message saying it needs --format x.
    return pick(join({"オプション ", option, " は --format x でのみ使えます"}),
                join({"option ", option, " is for --format x only"}));
}

std::string tooManyFileNames() {
    return pick("ファイル名が多すぎます: 入力画像を 1 つと、出力を多くとも 1 つ指定してください",
                "too many file names: give one input picture and at most one output");
}

std::string emptyOutputName() {
    return pick("出力ファイル名が空です", "the output name is empty");
}

std::string unusableMinimum(std::string_view value) {
    return pick(
        "最小幅は 0 より大きい mm の数 (0.15 など) です (" + quoted(value) + " ではありません)",
        "the minimum must be a width in millimetres above 0, such as 0.15, not " + quoted(value));
}

std::string infoTakesNoOutput() {
    // --info reads one picture and writes nothing, so any output name on the command line is an
    // error.
    return pick("--info は 1 つの画像について表示し、何も書きません: 出力を指定しないでください",
                "--info reports on one picture and writes nothing: give no output");
}

std::string helpText() {
    // Every default, range and rule in this text is written by hand, for example aperture 10,
    // pitch digits 254, 2 copper layers, a minimum of 0.15 and 259 characters. None is read from
    // the code that applies them. A change to an option must be made in both languages and in the
    // matching error texts.
    return pick(
        "使い方: plotwick-convert [-a APERTURE] [-p PITCH_DIGITS] [-f] [--format d|x]\n"
        "                        [RS-274X の選択] INPUT.bmp [OUTPUT]\n"
        "        plotwick-convert --info [-p PITCH_DIGITS] [--min MM] INPUT.bmp\n"
        "\n"
        "1 ビット非圧縮の BMP 画像をガーバーフォトプロットファイルに変換します。\n"
        "RS-274-D 形式では行ごとの黒い画素の並びがアパーチャの 1 本の線になり、\n"
        "RS-274X 形式では黒い図形の輪郭が塗りつぶした領域になり、製造所の読む属性が付きます。\n"
        "\n"
        "  -a APERTURE      描画に使うアパーチャ (D コード)、10 から 999 (既定は 10)\n"
        "  -p PITCH_DIGITS  1 画素の大きさ (mm) を \"0.\" の後の数字で指定\n"
        "                   (既定は 254 で 0.254 mm。5 は 0.5 mm、05 は 0.05 mm)\n"
        "  -f               OUTPUT があれば上書きする\n"
        "  --format d|x     d: RS-274-D (既定)、x: 現在のどの読み手も製造所も受け付ける\n"
        "                   RS-274X (ピッチの半分が 0.000001 mm の整数倍であること)\n"
        "\n"
        "RS-274X の選択 (--format x のときだけ):\n"
        "  --layer L        legend (シルク、既定)、copper (銅箔)、soldermask (ソルダーレジスト)、\n"
        "                   other: 絵を載せる層。ファイルの属性に書きます。ソルダーレジストの\n"
        "                   黒い部分は開口です\n"
        "  --side S         top (表面、既定) か bottom (裏面)\n"
        "  --mirror, --no-mirror\n"
        "                   絵を左右に反転する (--side bottom の既定。裏から見て正しく読める)\n"
        "  --negative       画像の枠の中の白い画素を黒い部分にする\n"
        "  --x2             属性を標準コメントではなく %TF/%TA 文で書く (古い読み手は\n"
        "                   受け付けません)\n"
        "  --copper-layers N\n"
        "                   基板の銅箔の層数、1 から 99 (既定は 2)。裏面の銅箔は N 層目です\n"
        "  --origin X,Y     画像の枠の左下の角を基板上の (X, Y) mm に置く (負も可、小数 6 桁まで)\n"
        "  --set NAME       同じ基板の層の組の名前。同じ NAME と --origin の層は .SameCoordinates\n"
        "                   の識別子が同じになり、位置が合うことを示します\n"
        "  --names protel   出力名を層と面の拡張子にする (.GTO/.GBO シルク、.GTL/.GBL 銅箔、\n"
        "                   .GTS/.GBS ソルダーレジスト、other は .gbr)。既定の gbr は .gbr\n"
        "\n"
        "  --house NAME     基板メーカーの公表する最小幅を使う: jlcpcb、jlcpcb-fine、pcbway、\n"
        "                   oshpark、aisler、eurocircuits、seeed (どちらの形式でも)\n"
        "  --board WxH      基板の大きさ (mm)。被覆率を枠ではなく基板に対して計算します\n"
        "\n"
        "1 ビットでない画像の白黒への変え方 (1 ビットの画像では無視します):\n"
        "  --threshold N|auto\n"
        "                   明るさ N (1 から 255) 未満の画素を黒にする。auto (既定) は\n"
        "                   大津の方法で画像から N を決める\n"
        "  --dither D       none (しきい値、既定)、ordered (8 × 8 の規則ディザ)、diffusion\n"
        "                   (誤差拡散)、halftone (セルごとの網点。すべての点と隙間が --min\n"
        "                   以上)。--threshold は none のときだけ使えます\n"
        "\n"
        "  --info           何も書かずに、画像の画素数とピッチでの大きさ (mm)、解像度、\n"
        "                   すべての線と隙間が最小幅以上かを表示する\n"
        "  --min MM         基板メーカーの線と隙間の最小幅 (mm、既定は 0.15、--house より優先)。\n"
        "                   変換では、満たさない線と隙間を警告します\n"
        "  -h, --help       この説明を表示して終了する\n"
        "  --version        版を表示して終了する\n"
        "\n"
        "OUTPUT の既定は INPUT の拡張子を \".grb\" (--format x では \".gbr\") にしたものです。\n"
        "OUTPUT が - のときは標準出力に書き出します。/dev/stdout、/dev/fd/N などの開いている\n"
        "記述子の名前は、その記述子の今の位置に (追記で開かれていれば後ろに) 書きます。FIFO は\n"
        "読み手が現れるまで待ちます。OUTPUT のパスは 259 文字までです。\n"
        "既存の OUTPUT は新しいファイルをすべて書き終えてから置き換えます。失敗したときは\n"
        "元のままです。-f がなければ、その間に現れた同じ名前のファイルも置き換えません。\n"
        "-- の後の語はすべてファイル名です (- で始まる名前も)。\n"
        "\n"
        "終了ステータス: ファイルをすべて書き込めたとき (--info では表示できたとき) は 0、\n"
        "変換に失敗したとき (画像が読めないとき) は 1、従えないコマンドラインのときは 2。\n",
        "Usage: plotwick-convert [-a APERTURE] [-p PITCH_DIGITS] [-f] [--format d|x]\n"
        "                        [RS-274X choices] INPUT.bmp [OUTPUT]\n"
        "       plotwick-convert --info [-p PITCH_DIGITS] [--min MM] INPUT.bmp\n"
        "\n"
        "Turns a one-bit uncompressed BMP picture into a Gerber photoplot file. In the\n"
        "RS-274-D form every run of dark pixels in a row becomes one stroke of the aperture;\n"
        "in the RS-274X form the outlines of the dark shapes become filled regions, with the\n"
        "attributes a board house reads.\n"
        "\n"
        "  -a APERTURE      the aperture (D-code) to draw with, 10 to 999 (default 10)\n"
        "  -p PITCH_DIGITS  the size of one pixel in millimetres, as the digits after \"0.\"\n"
        "                   (default 254, that is 0.254 mm; 5 is 0.5 mm, 05 is 0.05 mm)\n"
        "  -f               overwrite OUTPUT if it exists\n"
        "  --format d|x     d: RS-274-D (the default); x: RS-274X, which every current\n"
        "                   reader and fab takes (half a pitch must be a whole number of\n"
        "                   0.000001 mm)\n"
        "\n"
        "RS-274X choices (with --format x only):\n"
        "  --layer L        legend (the default), copper, soldermask or other: the board\n"
        "                   layer the art is for, named in the file's attributes; a solder\n"
        "                   mask's dark areas are its openings\n"
        "  --side S         top (the default) or bottom\n"
        "  --mirror, --no-mirror\n"
        "                   mirror the art left to right, so that it reads right seen from\n"
        "                   below (the default for --side bottom)\n"
        "  --negative       the white pixels inside the picture's frame become the dark area\n"
        "  --x2             write real %TF/%TA attribute statements instead of the standard\n"
        "                   comments that carry them (some older readers reject them)\n"
        "  --copper-layers N\n"
        "                   the board's copper layers, 1 to 99 (default 2): bottom copper is\n"
        "                   layer N\n"
        "  --origin X,Y     put the lower-left corner of the picture's frame at (X, Y) mm on\n"
        "                   the board (negative allowed, at most 6 decimals)\n"
        "  --set NAME       the set of one board's layers: the layers of one NAME and one\n"
        "                   --origin share the identifier of their .SameCoordinates\n"
        "  --names protel   name the output by layer and side (.GTO/.GBO legend, .GTL/.GBL\n"
        "                   copper, .GTS/.GBS solder mask, .gbr other); the default gbr\n"
        "                   keeps .gbr\n"
        "\n"
        "  --house NAME     take the minimums a board house publishes: jlcpcb, jlcpcb-fine,\n"
        "                   pcbway, oshpark, aisler, eurocircuits or seeed (either form)\n"
        "  --board WxH      the board's size in millimetres: the coverage is of the board,\n"
        "                   not of the picture's frame\n"
        "\n"
        "Making a picture that is not one-bit one-bit (ignored for a one-bit picture):\n"
        "  --threshold N|auto\n"
        "                   pixels of grey below N (1 to 255) become dark; auto (the\n"
        "                   default) finds N from the picture by Otsu's method\n"
        "  --dither D       none (the threshold, the default), ordered (8 x 8 ordered\n"
        "                   dither), diffusion (error diffusion) or halftone (one dot per\n"
        "                   cell, every dot and gap at least --min); --threshold goes with\n"
        "                   none only\n"
        "\n"
        "  --info           write nothing; print the picture's size in pixels and in\n"
        "                   millimetres at the pitch, its resolution, and whether every\n"
        "                   line and gap is at least the minimum width\n"
        "  --min MM         the board house's minimum width of a line or gap, in\n"
        "                   millimetres (default 0.15; wins over --house); a conversion\n"
        "                   warns of lines and gaps below it\n"
        "  -h, --help       show this help and exit\n"
        "  --version        show the version and exit\n"
        "\n"
        "OUTPUT defaults to INPUT with the extension \".grb\" (\".gbr\" for --format x).\n"
        "An OUTPUT of - writes to standard output. The name of an open descriptor\n"
        "(/dev/stdout, /dev/fd/N, ...) is written through it at its position (after what is\n"
        "there, when it was opened for appending). A FIFO waits for its reader. The OUTPUT\n"
        "path may be at most 259 characters long.\n"
        "An existing OUTPUT is replaced only once the new file is written whole; on any\n"
        "failure it stays as it was. Without -f, a file of that name that appears meanwhile\n"
        "is not replaced either.\n"
        "After --, every word is a file name, even one that starts with -.\n"
        "\n"
        "Exit status: 0 when the file was written whole (or the report printed), 1 when\n"
        "the conversion failed (or the picture cannot be read), 2 for a command line that\n"
        "cannot be followed.\n");
}

// ---- Placement, names, sets and the board house ----------------------------------------

std::string emptySetName() {
    return pick("セット名が空です", "the set's name is empty");
}

std::string unknownNameStyle(std::string_view value) {
    return pick("名前の付け方は gbr か protel です (" + quoted(value) + " ではありません)",
                "the names must be gbr or protel, not " + quoted(value));
}

std::string unusableOrigin(std::string_view value) {
    return pick("原点は X,Y の mm の数 (12.5,-3 など、小数は 6 桁まで) です (" + quoted(value) +
                    " ではありません)",
                "the origin must be X,Y in millimetres, such as 12.5,-3, with at most 6 "
                "decimals, not " +
                    quoted(value));
}

std::string unusableBoard(std::string_view value) {
    return pick(
        "基板の大きさは WxH の 0 より大きい mm の数 (100x80 など) です (" + quoted(value) +
            " ではありません)",
        "the board must be WxH in millimetres above 0, such as 100x80, not " + quoted(value));
}

std::string unknownHouse(std::string_view value, std::string_view words) {
    // words is the list of house names, built by the caller, so this text need not change when a
    // house is added.
    return pick(
        join({"基板メーカーは ", words, " のどれかです (", quoted(value), " ではありません)"}),
        join({"the board house must be one of ", words, ", not ", quoted(value)}));
}

std::string warningPrefix() {
    // Put in front of each warning line in the chosen language.
    return pick("警告: ", "warning: ");
}

std::string emptyLayer() {
    return pick("黒い画素がありません: 層は空です", "no dark pixel: the layer is empty");
}

std::string ignoredSourceDateEpoch(std::string_view value) {
    // The environment value is quoted as found. The message states that the current time is
    // written in its place.
    return pick(
        "SOURCE_DATE_EPOCH " + quoted(value) + " は読めないため無視し、現在の時刻を書きます",
        "SOURCE_DATE_EPOCH " + quoted(value) + " ignored, the current time is written");
}

std::string belowMinimum(std::string_view house, std::string_view finding) {
    // house is the board house's title, and finding is the ready-made sentence about lines or
    // gaps.
    return pick(join({house, " では作れません: ", finding}),
                join({house, " would refuse it: ", finding}));
}

namespace {

std::string percent(std::string_view figure) {
    // Adds a space before the percent sign in both languages: "12.5" becomes "12.5 %".
    return join({figure, " %"});
}

std::string millimetresOrNone(const std::optional<std::string>& figure) {
    // An absent figure gives a bare "-" with no unit, so a layer with no published value still has
    // both columns.
    return figure ? *figure + " mm" : std::string("-");
}

}  // namespace

std::string coverageAboveLimit(std::string_view house, double share, double limit) {
    // Both share and limit go through percentText and then get " %". The sentence names the
    // silkscreen, so it suits the legend layer's coverage.
    const std::string shown = percent(platform::percentText(share));
    const std::string most = percent(platform::percentText(limit));
    return pick(
        join({house, " では作れません: シルクが面の ", shown, " を覆います (上限 ", most, ")"}),
        join({house, " would refuse it: the silkscreen covers ", shown, " of the side (at most ",
              most, ")"}));
}

std::string reportHouse(std::string_view title) {
    return pick(join({"基板メーカー: ", title}), join({"board house: ", title}));
}

std::string reportHouseHasNoValues() {
    return pick(" (この層の値はありません)", " (no values for this layer)");
}

std::string reportHouseLayer(std::string_view layer, const std::optional<std::string>& line,
                             const std::optional<std::string>& gap) {
    const std::string lineText = millimetresOrNone(line);
    const std::string gapText = millimetresOrNone(gap);
    return pick(join({" (", layer, "): 線 ", lineText, "、隙間 ", gapText}),
                join({" (", layer, "): line ", lineText, ", gap ", gapText}));
}

std::string reportTextHeight(std::string_view height) {
    return pick(join({"文字の高さ: ", height, " mm 以上 (助言: 画像の中の文字は測れません)"}),
                join({"text height: at least ", height,
                      " mm (advice: a picture's text cannot be measured)"}));
}

std::string reportCoverage(std::string_view share, bool ofBoard) {
    // ofBoard chooses whether the share is of the board's given size or of the picture's frame,
    // and the word order differs between the languages.
    return pick(join({"被覆率: ", ofBoard ? "基板の " : "枠の ", percent(share)}),
                join({"coverage: ", percent(share), ofBoard ? " of the board" : " of the frame"}));
}

std::string reportCoverageLimit(std::string_view limit, bool exceeded) {
    // exceeded only changes the wording around the limit; the limit itself is shown either way.
    if (exceeded)
        return pick(join({" (上限を超えています: ", percent(limit), ")"}),
                    join({" (above the limit of ", percent(limit), ")"}));
    return pick(join({" (上限 ", percent(limit), ")"}), join({" (at most ", percent(limit), ")"}));
}

std::string originLabel() {
    // Only the X label is given, in Japanese only.
    return "原点 X";
}

std::string originTip() {
    // The tip states that leaving both X and Y empty keeps the pixel positions.
    return "画像の枠の左下の角を置く基板上の位置 (mm、小数 6 桁まで)。X と Y "
           "の両方が空なら画素の位置のまま";
}

std::string houseLabel() {
    return "基板メーカー";
}

std::string houseTip() {
    return "選ぶと、その基板メーカーの層の最小幅を表示の検査に使います";
}

std::string noHouse() {
    return "指定なし";
}

std::string belowMinimumInReadout() {
    // Uses pick, unlike most readout texts, so it follows the chosen language.
    return pick("最小幅より細い線か狭い隙間があります", "lines or gaps below the minimum");
}

std::string notAMonoBmp(std::string_view format) {
    // format is the text describing what the picture is instead, for example one built by
    // pictureFormat.
    return pick(
        join({"1 ビット非圧縮の BMP ではありません (", format, ")。何も書き込んでいません"}),
        join({"not a one-bit uncompressed BMP (", format, "); nothing was written"}));
}

std::string outputIsInput() {
    // Begins in lower case with no subject, like outputExists, so each is placed after the
    // output's name.
    return pick("入力画像そのものです。別の出力を指定してください",
                "is the input picture itself; give another output");
}

std::string outputExists() {
    return pick("すでに存在します。上書きするには -f を指定してください",
                "exists; give -f to overwrite it");
}

std::string noFileMade(std::string_view why) {
    // Appends the outcome to why with a Japanese full stop or an English semicolon;
    // outputNotReplaced does the same for a replace that did not happen.
    return pick(join({why, "。ファイルは作っていません"}), join({why, "; no file was made"}));
}

std::string outputNotReplaced(std::string_view why) {
    return pick(join({why, "。出力は置き換えていません"}),
                join({why, "; the output was not replaced"}));
}

std::string nameLongerThan(std::size_t characters) {
    // characters is the length limit, not the name's length.
    return pick("名前が " + n(characters) + " 文字より長いです",
                "the name is longer than " + n(characters) + " characters");
}

std::string conversionProgress(int percent) {
    // The percentage is printed as unsigned, so callers pass a value from 0 to 100.
    return pick("変換中 " + n(std::uint64_t(percent)) + " %",
                "converting, " + n(std::uint64_t(percent)) + " %");
}

// ---- Making a picture one-bit ---------------------------------------------------------

std::string reportReduction(std::string_view how) {
    // how is a phrase from reductionReport.
    return pick(join({"1 ビット化: ", how}), join({"one bit: ", how}));
}

std::string reductionReport(ReductionKind kind, int threshold, std::int32_t cellPixels,
                            std::int32_t minimumPixels) {
    // The threshold text is built for every kind but used only by the two threshold kinds. The
    // cell size and minimum are used only by halftone.
    const std::string t = n(std::uint64_t(threshold));
    switch (kind) {
        case ReductionKind::storedOneBit:
            return pick("1 ビットの画像なのでそのまま使います",
                        "the picture is stored one-bit and is taken as it is");
        // For example, a threshold of 128 gives "threshold 128 (grey below 128 is dark)".
        case ReductionKind::threshold:
            return pick("しきい値 " + t + " (明るさ " + t + " 未満が黒)",
                        "threshold " + t + " (grey below " + t + " is dark)");
        case ReductionKind::automaticThreshold:
            return pick("しきい値 " + t + " (大津の方法で自動、明るさ " + t + " 未満が黒)",
                        "threshold " + t + ", found automatically by Otsu's method (grey below " +
                            t + " is dark)");
        case ReductionKind::ordered:
            return pick("規則ディザ (8 × 8 のベイヤー行列)", "ordered dither (8 x 8 Bayer matrix)");
        case ReductionKind::diffusion:
            return pick("誤差拡散 (Floyd-Steinberg)", "error diffusion (Floyd-Steinberg)");
        case ReductionKind::halftone:
            // English writes "pixels" after the cell size every time and uses "pixel" only for a
            // minimum of 1. A cell of 6 with a minimum of 1 gives "board halftone (cells of 6
            // pixels, minimum 1 pixel)".
            return pick("基板用の網点 (" + n(std::uint64_t(cellPixels)) +
                            " ピクセル角のセル、最小幅 " + n(std::uint64_t(minimumPixels)) +
                            " ピクセル)",
                        "board halftone (cells of " + n(std::uint64_t(cellPixels)) +
                            " pixels, minimum " + n(std::uint64_t(minimumPixels)) +
                            (minimumPixels == 1 ? " pixel)" : " pixels)"));
    }
    // A kind outside the six listed leaves the switch and gives an empty string.
    return {};
}

std::string unusableThreshold(std::string_view value) {
    // The 1 to 255 range and the word auto are fixed text, the same as in the help text.
    return pick(
        "しきい値は 1 から 255 までの整数か auto です (" + quoted(value) + " ではありません)",
        "the threshold must be a whole number from 1 to 255 or auto, not " + quoted(value));
}

std::string unknownDither(std::string_view value) {
    return pick("ディザは none、ordered、diffusion、halftone のいずれかです (" + quoted(value) +
                    " ではありません)",
                "the dither must be none, ordered, diffusion or halftone, not " + quoted(value));
}

std::string thresholdWithDither(std::string_view dither) {
    // dither is the value the user gave, named so they can see which pairing is refused.
    return pick(join({"--threshold は --dither none のときだけ使えます (--dither ", dither, ")"}),
                join({"--threshold goes only with --dither none, not with --dither ", dither}));
}

std::string reductionLabel() {
    // Labels for the window's reduction choices, one per kind of reductionReport except
    // storedOneBit.
    return "1ビット化";
}
std::string reductionAutomatic() {
    return "しきい値(自動)";
}
std::string reductionThreshold() {
    return "しきい値";
}
std::string reductionOrdered() {
    return "規則ディザ";
}
std::string reductionDiffusion() {
    return "誤差拡散";
}
std::string reductionHalftone() {
    return "基板用網点";
}
std::string reductionTip() {
    return "1ビットでない画像を白黒にする方法。網点は最小幅を守ります";
}
std::string thresholdTip() {
    return "しきい値: この明るさ (1-255) 未満の画素が黒になります";
}
std::string showOriginalCheckBox() {
    return "元画像";
}
std::string showOriginalTip() {
    return "変換する白黒画像の代わりに元の画像を表示します";
}

std::string reducedStatus(std::string_view format, std::string_view how) {
    // Japanese only, like the other status lines. format and how are built by the caller.
    return join({format, " 画像を 1 ビットにして表示しています: ", how});
}

std::string storedOneBitStatus(std::string_view format) {
    return join({format, " の 1 ビット画像です"});
}

}  // namespace plotwick::messages
