// Keeping the window's bounds, the conversion settings, the output form and its RS-274X
// choices, and the board house's minimum between runs, in the settings file's sections
// MainForm and DATA.

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "Unit1.h"
#include "file_names.h"
#include "platform/core/ini_file.h"
#include "platform/core/number_text.h"
#include "platform/core/settings_location.h"
#include "window_geometry.h"
#include "window_layout.h"

namespace plotwick {

namespace {

constexpr char kWindow[] = "MainForm";
constexpr char kData[] = "DATA";

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// One or more of the digits 0 to 9 and nothing else.
bool isPlainDigits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QSize screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}

// Plain digits whose value lies within the field's limits.
bool fitsAsDigits(const QString& text, const platform::TSpinEdit& field) {
    if (!isPlainDigits(text))
        return false;
    bool fits = false;  // false too for more digits than 64 bits hold
    const qlonglong value = text.toLongLong(&fits);
    return fits && value >= field.MinValue() && value <= field.MaxValue();
}

// The pitch digits as the settings keep them. Digits the field can hold come back as they
// were written, leading zeros and all: "05" is 0.05 mm, and its value 5 would make it ten
// times as large. Any other value is read as an integer and brought within the limits.
void restorePitchDigits(const platform::TIniFile& settings, platform::TSpinEdit& field) {
    const QString text = fromUtf8(settings.ReadString(kData, "PPM", ""));
    if (fitsAsDigits(text, field))
        field.setText(text);
    else
        field.setValue(settings.ReadInteger(kData, "PPM", 254));
}

// Plain digits are kept as typed, for the reason above; an older reader still reads them as
// the integer. Anything else is kept as the value the field reads.
void storePitchDigits(platform::TIniFile& settings, const platform::TSpinEdit& field) {
    const QString text = field.Text();
    if (isPlainDigits(text))
        settings.WriteString(kData, "PPM", text.toStdString());
    else
        settings.WriteInteger(kData, "PPM", field.Value());
}

bool sameLetters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

// The choice `key` names, its letters in any case; `fallback` when the key is missing or
// names none.
template <class Choice, std::size_t N>
Choice readChoice(const platform::TIniFile& settings, const char* key,
                  const conversion::ChoiceWord<Choice> (&words)[N], Choice fallback) {
    const std::string text = settings.ReadString(kData, key, "");
    for (const conversion::ChoiceWord<Choice>& word : words) {
        if (sameLetters(text, word.word))
            return word.choice;
    }
    return fallback;
}

// Read as RS274X is: any whole number but 0 is on; missing or not a number, `fallback`.
bool readSwitch(const platform::TIniFile& settings, const char* key, bool fallback) {
    return settings.ReadInteger(kData, key, fallback ? 1 : 0) != 0;
}

// A missing X2Mirror follows the side, as on the command line.
conversion::XChoices readXChoices(const platform::TIniFile& settings) {
    const conversion::XChoices defaults;
    conversion::XChoices choices;
    choices.layer = readChoice(settings, "X2Layer", conversion::kLayerWords, defaults.layer);
    choices.side = readChoice(settings, "X2Side", conversion::kSideWords, defaults.side);
    choices.mirror = readSwitch(settings, "X2Mirror", conversion::mirrorsByDefault(choices.side));
    choices.negative = readSwitch(settings, "X2Negative", defaults.negative);
    choices.x2Attributes = readSwitch(settings, "X2Attributes", defaults.x2Attributes);
    return choices;
}

void storeXChoices(platform::TIniFile& settings, const conversion::XChoices& choices) {
    settings.WriteString(kData, "X2Layer", std::string(conversion::wordOf(choices.layer)));
    settings.WriteString(kData, "X2Side", std::string(conversion::wordOf(choices.side)));
    settings.WriteInteger(kData, "X2Mirror", choices.mirror ? 1 : 0);
    settings.WriteInteger(kData, "X2Negative", choices.negative ? 1 : 0);
    settings.WriteInteger(kData, "X2Attributes", choices.x2Attributes ? 1 : 0);
}

// A number of millimetres as FormClose writes it ("0.15"); `fallback` for a text that is not
// a plain decimal number above 0.
double readMillimetres(const std::string& text, double fallback) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || ptr != end || !(value > 0))
        return fallback;
    return value;
}

}  // namespace

void TMainForm::FormCreate() {
    const platform::TIniFile settings(settingsFile_);
    // Whatever the file says, the window gets a place and a size the window system can hold,
    // so that it is always shown and can be closed.
    setOuterSize(QSize(heldSize(settings.ReadInteger(kWindow, "Width", kDesignOuterSize.width())),
                       outerBounds().height()));
    setOuterSize(QSize(outerBounds().width(), heldSize(settings.ReadInteger(
                                                  kWindow, "Height", kDesignOuterSize.height()))));

    // Centred by default, from the size just applied; "/" truncates toward zero as the
    // settings' rule asks. A place off the screen is kept as it stands.
    const QSize screen = screenSize();
    const int top = heldPosition(
        settings.ReadInteger(kWindow, "Top", screen.height() / 2 - outerBounds().height() / 2));
    setOuterTopLeft(QPoint(outerBounds().left(), top));
    const int left = heldPosition(
        settings.ReadInteger(kWindow, "Left", screen.width() / 2 - outerBounds().width() / 2));
    setOuterTopLeft(QPoint(left, top));

    SpinEdit1->setValue(settings.ReadInteger(kData, "ApertureNO", 10));
    restorePitchDigits(settings, *SpinEdit2);
    Edit1->setText(
        fromUtf8(settings.ReadString(kData, "GBR_SAVE", defaultOutputFileName().toStdString())));
    // Any whole number but 0 ticks it; a file from before the option has no key: off.
    CheckBox1->setChecked(settings.ReadInteger(kData, "RS274X", 0) != 0);
    showXChoices(readXChoices(settings));
    setMinimumWidth(readMillimetres(settings.ReadString(kData, "MinWidth", ""), 0.15));
    readPlacement(settings);
    pictureFolder_ = fromUtf8(settings.ReadString(kData, "PictureFolder", ""));
    // Not among the keys FormClose writes: a test that cannot wait half a second puts it
    // there itself.
    ProgressDelay = std::chrono::milliseconds(
        std::max(0, settings.ReadInteger(kData, "ProgressDelay", int(ProgressDelay.count()))));
}

void TMainForm::FormClose() {
    // A maximised window keeps the bounds it has now; the next run opens a normal window
    // there. The installed program's folder in the user's configuration folder may not be
    // there yet.
    platform::makeSettingsFolder(settingsFile_);
    platform::TIniFile settings(settingsFile_);
    const QRect bounds = outerBounds();
    settings.WriteInteger(kWindow, "Width", bounds.width());
    settings.WriteInteger(kWindow, "Height", bounds.height());
    settings.WriteInteger(kWindow, "Top", bounds.top());
    settings.WriteInteger(kWindow, "Left", bounds.left());
    settings.WriteInteger(kData, "ApertureNO", SpinEdit1->Value());
    storePitchDigits(settings, *SpinEdit2);
    settings.WriteString(kData, "GBR_SAVE", Edit1->text().toStdString());
    // After the seven keys, so the file reads the same to a reader that knows only those.
    settings.WriteInteger(kData, "RS274X", CheckBox1->isChecked() ? 1 : 0);
    storeXChoices(settings, xChoices());
    settings.WriteString(kData, "MinWidth", platform::shortestDecimalText(MinimumWidth()));
    settings.WriteString(kData, "PictureFolder", pictureFolder_.toStdString());
    storePlacement(settings);
    settings.UpdateFile();
}

}  // namespace plotwick
