// The message catalogue: the language a locale chooses, and the system's reasons in both
// languages.

#include "platform/core/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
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

class InLanguage : public ::testing::Test {
  protected:
    ~InLanguage() override { setLanguage(Language::japanese); }
};

bool hasNonAscii(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

// Every reason that opening, reading, writing, flushing, renaming, linking, giving a file its
// owner and setting an extended attribute can give on Linux (their manual pages' ERRORS).
const std::vector<int> kFileCallErrors = {
    E2BIG,     EACCES,  EAGAIN, EBADF,  EBUSY,  EDESTADDRREQ, EDQUOT,  EEXIST,     EFAULT,
    EFBIG,     EINTR,   EINVAL, EIO,    EISDIR, ELOOP,        EMFILE,  EMLINK,     ENAMETOOLONG,
    ENFILE,    ENODATA, ENODEV, ENOENT, ENOMEM, ENOSPC,       ENOTDIR, ENOTEMPTY,  EOPNOTSUPP,
    EOVERFLOW, EPERM,   EPIPE,  ERANGE, EROFS,  ETXTBSY,      EXDEV,   ECONNRESET, ENOTCONN,
};

// Each has a Japanese text of its own, whichever category carries it, and an English one
// that is not the same.
TEST_F(InLanguage, EveryReasonOfTheFileCallsHasAJapaneseTextOfItsOwn) {
    std::set<std::string> japanese;
    std::set<std::string> english;
    for (const int error : kFileCallErrors) {
        SCOPED_TRACE(std::strerror(error));
        setLanguage(Language::japanese);
        const std::string text = systemReason({error, std::generic_category()});
        EXPECT_TRUE(hasNonAscii(text)) << text;
        EXPECT_EQ(systemReason({error, std::system_category()}), text);
        japanese.insert(text);
        setLanguage(Language::english);
        const std::string englishText = systemReason({error, std::generic_category()});
        EXPECT_FALSE(hasNonAscii(englishText)) << englishText;
        EXPECT_NE(englishText, text);
        english.insert(englishText);
    }
    EXPECT_EQ(japanese.size(), kFileCallErrors.size()) << "two reasons share a text";
    EXPECT_EQ(english.size(), kFileCallErrors.size()) << "two reasons share a text";
}

// A reason beyond them still reads in the language chosen, the C library's text beside it.
TEST_F(InLanguage, AnyOtherCauseStillReadsInTheLanguageChosen) {
    setLanguage(Language::english);
    EXPECT_EQ(systemReason({ECHRNG, std::generic_category()}), std::strerror(ECHRNG));
    setLanguage(Language::japanese);
    const std::string text = systemReason({ECHRNG, std::generic_category()});
    EXPECT_TRUE(hasNonAscii(text)) << text;
    EXPECT_NE(text.find(std::strerror(ECHRNG)), std::string::npos) << text;
}

// English counts take the singular for one.
TEST_F(InLanguage, EnglishCountsAgreeWithTheirNumber) {
    setLanguage(Language::english);
    EXPECT_NE(bmpUnknownDepth(1).find("1 bit per pixel"), std::string::npos);
    EXPECT_NE(bmpUnknownDepth(3).find("3 bits per pixel"), std::string::npos);
    EXPECT_NE(bmpEndsInPixels(1, 4, 4, 1)
                  .find("1 row of 4 bytes needs 4 bytes, but only 1 "
                        "follows"),
              std::string::npos)
        << bmpEndsInPixels(1, 4, 4, 1);
    EXPECT_NE(bmpEndsInFileHeader(1).find("(1 byte in all)"), std::string::npos);
    EXPECT_NE(bmpPalettePastEnd(1).find("1 entry runs"), std::string::npos);
    EXPECT_NE(writtenInPart("o", 1, "r").find("the first 1 byte ("), std::string::npos);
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
