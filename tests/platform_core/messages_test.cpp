// The message catalogue: the language a locale chooses, and the system's reasons in both
// languages.

#include "platform/core/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace plotwick::messages {
namespace {

struct LocaleCase {
    const char* name;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
};

TEST(Messages, TheFirstLocaleVariableSetChoosesTheLanguage) {
    const std::vector<LocaleCase> cases = {
        {"NothingSet", nullptr, nullptr, nullptr, Language::english},
        {"AllEmpty", "", "", "", Language::english},
        {"LangJapanese", nullptr, nullptr, "ja_JP.UTF-8", Language::japanese},
        {"LangPlainJa", nullptr, nullptr, "ja", Language::japanese},
        {"LangC", nullptr, nullptr, "C.UTF-8", Language::english},
        {"MessagesWinOverLang", nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", Language::english},
        {"EmptyMessagesIsSkipped", nullptr, "", "ja_JP.UTF-8", Language::japanese},
        {"AllWinsOverTheRest", "ja_JP.UTF-8", "en_US.UTF-8", "en_US.UTF-8", Language::japanese},
        {"AllEnglishWins", "C", "ja_JP.UTF-8", "ja_JP.UTF-8", Language::english},
        {"JavaneseIsNotJa", nullptr, nullptr, "jv_ID", Language::english},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(languageOfLocale(c.lcAll, c.lcMessages, c.lang), c.expected);
    }
}

struct ReasonCase {
    int error;
    const char* japanese;
    const char* english;
};

class InLanguage : public ::testing::Test {
  protected:
    ~InLanguage() override { setLanguage(Language::japanese); }
};

TEST_F(InLanguage, TheUsualCausesHaveTextsOfTheirOwnInBothLanguages) {
    const std::vector<ReasonCase> cases = {
        {ENOSPC, "ディスクに空きがありません", "no space is left on the device"},
        {EDQUOT, "ディスクの使用量の上限を超えました", "the disk quota is exceeded"},
        {EACCES, "アクセスが許可されていません", "permission is denied"},
        {EPERM, "この操作は許可されていません", "the operation is not permitted"},
        {EROFS, "読み取り専用のファイルシステムです", "the file system is read-only"},
        {ENAMETOOLONG, "名前が長すぎます", "the name is too long"},
        {ELOOP, "シンボリックリンクが多すぎるか、ループしています",
         "there are too many symbolic links, or they form a loop"},
        {ENOENT, "そのファイルまたはフォルダーはありません", "no such file or folder"},
        {ENOTDIR, "パスの途中にフォルダーではないものがあります",
         "a part of the path is not a folder"},
        {EISDIR, "フォルダーです", "it is a folder"},
        {ENXIO, "読み手のいないパイプか、存在しない装置です",
         "a pipe without a reader, or a device that is not there"},
        {EEXIST, "その名前のファイルがすでにあります", "a file of that name already exists"},
        {EPIPE, "パイプの読み手がいなくなりました", "the reader of the pipe has gone"},
        {EIO, "入出力エラーです", "an input/output error occurred"},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.english);
        setLanguage(Language::japanese);
        EXPECT_EQ(systemReason({c.error, std::generic_category()}), c.japanese);
        EXPECT_EQ(systemReason({c.error, std::system_category()}), c.japanese);
        setLanguage(Language::english);
        EXPECT_EQ(systemReason({c.error, std::generic_category()}), c.english);
    }
}

TEST_F(InLanguage, AnyOtherCauseIsTheCLibrarysText) {
    setLanguage(Language::english);
    EXPECT_EQ(systemReason({EBUSY, std::generic_category()}), "Device or resource busy");
}

TEST_F(InLanguage, ATextIsWholeInTheLanguageChosen) {
    setLanguage(Language::english);
    EXPECT_EQ(unusablePitch("2.54", pitchNotANumber("0.2.54")),
              "unusable pitch digits '2.54': '0.2.54' is not a number");
    EXPECT_EQ(writeFailed("o.grb", systemReason({ENOSPC, std::generic_category()})),
              "writing to o.grb failed (no space is left on the device)");
    setLanguage(Language::japanese);
    EXPECT_EQ(unusablePitch("2.54", pitchNotANumber("0.2.54")),
              "ピッチの数字 '2.54' は使えません: '0.2.54' は浮動小数点数ではありません");
    EXPECT_EQ(writeFailed("o.grb", systemReason({ENOSPC, std::generic_category()})),
              "o.grb への書き込みに失敗しました (ディスクに空きがありません)");
}

TEST_F(InLanguage, TheWindowsBoxesKeepTheirTextsInEitherLanguage) {
    for (const Language language : {Language::japanese, Language::english}) {
        setLanguage(language);
        EXPECT_EQ(conversionDone(), "変換完了！");
        EXPECT_EQ(conversionFailed(), "変換失敗！");
        EXPECT_EQ(overwriteQuestion("a.grb"),
                  "ファイルa.grbが存在しますが、上書きしてもよろしいですか？");
    }
}

}  // namespace
}  // namespace plotwick::messages
