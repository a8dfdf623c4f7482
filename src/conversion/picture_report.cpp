#include "conversion/picture_report.h"

#include <initializer_list>
#include <string_view>

#include "platform/core/messages.h"
#include "platform/core/number_text.h"

namespace plotwick::conversion {

namespace {

using platform::millimetreText;

std::string count(std::int32_t value) {
    return std::to_string(value);
}

// The resolution in dots per inch and its pixel in millimetres, each a single figure when X and
// Y agree and a pair made by `pair` when they differ.
struct ResolutionTexts {
    std::string dotsPerInch;
    std::string millimetres;
};

template <typename Pair>
ResolutionTexts resolutionTexts(const PictureFacts& facts, Pair pair) {
    const auto dpi = [](std::uint32_t r) {
        return platform::dotsPerInchText(platform::dotsPerInch(r));
    };
    const auto pitch = [](std::uint32_t r) {
        return millimetreText(platform::pixelPitchMillimetres(r));
    };
    const std::uint32_t x = facts.xPixelsPerMetre;
    const std::uint32_t y = facts.yPixelsPerMetre;
    if (x == y)
        return {dpi(x), pitch(x)};
    return {pair(dpi(x), dpi(y)), pair(pitch(x), pitch(y))};
}

// The readout shows the minimum only at a pitch a length can be measured in.
const MinimumFacts* shownMinimum(const PictureFacts& facts) {
    return facts.minimum && facts.hasMeasurablePitch() ? &*facts.minimum : nullptr;
}

std::string readoutSize(const PictureFacts& facts) {
    const std::string pixels = messages::readoutPair(count(facts.width), count(facts.height));
    if (!facts.hasMeasurablePitch())
        return messages::readoutPixels(pixels);
    return messages::readoutPixelsAndMillimetres(
        pixels, messages::readoutPair(millimetreText(facts.widthMillimetres()),
                                      millimetreText(facts.heightMillimetres())));
}

std::string readoutMinimum(const PictureFacts& facts) {
    const MinimumFacts* minimum = shownMinimum(facts);
    if (!minimum)
        return {};
    const std::string width = platform::shortestDecimalText(minimum->minimumMillimetres);
    const MinimumWidthCheck& check = minimum->check;
    if (check.passes())
        return messages::readoutMinimumPasses(width);
    const std::string lines =
        check.thinPixels == 0
            ? messages::readoutLinesPass()
            : messages::readoutThinLines(millimetreText(minimum->thinnestLineMillimetres),
                                         check.thinPixels);
    const std::string gaps =
        check.narrowPixels == 0
            ? messages::readoutGapsPass()
            : messages::readoutNarrowGaps(millimetreText(minimum->narrowestGapMillimetres),
                                          check.narrowPixels);
    return messages::readoutMinimumFails(width, lines, gaps);
}

std::string readoutResolution(const PictureFacts& facts) {
    if (!facts.hasResolution())
        return {};
    const ResolutionTexts texts = resolutionTexts(facts, messages::readoutPair);
    return messages::readoutResolution(texts.dotsPerInch, texts.millimetres);
}

std::string reportMinimum(const MinimumFacts& minimum) {
    const std::string width = platform::shortestDecimalText(minimum.minimumMillimetres);
    const MinimumWidthCheck& check = minimum.check;
    if (check.passes())
        return messages::reportMinimumPasses(width, check.side);
    const std::string lines =
        check.thinPixels == 0
            ? messages::reportLinesPass()
            : messages::reportThinLines(millimetreText(minimum.thinnestLineMillimetres),
                                        check.thinPixels);
    const std::string gaps =
        check.narrowPixels == 0
            ? messages::reportGapsPass()
            : messages::reportNarrowGaps(millimetreText(minimum.narrowestGapMillimetres),
                                         check.narrowPixels);
    return messages::reportMinimumFails(width, check.side, lines, gaps);
}

}  // namespace

std::string readoutLine(const PictureFacts& facts) {
    std::string line;
    for (const std::string& part :
         {readoutSize(facts), readoutMinimum(facts), readoutResolution(facts)}) {
        if (part.empty())
            continue;
        if (!line.empty())
            line += messages::readoutSeparator();
        line += part;
    }
    return line;
}

bool readoutWarns(const PictureFacts& facts) {
    const MinimumFacts* minimum = shownMinimum(facts);
    return minimum && !minimum->check.passes();
}

std::string pictureReport(std::string_view fileName, const PictureFacts& facts) {
    const std::string pixels = messages::reportPair(count(facts.width), count(facts.height));
    std::string text = messages::reportPixels(fileName, pixels) + '\n';
    text += messages::reportSize(facts.pitchText,
                                 messages::reportPair(millimetreText(facts.widthMillimetres()),
                                                      millimetreText(facts.heightMillimetres()))) +
            '\n';
    if (facts.hasResolution()) {
        const ResolutionTexts texts = resolutionTexts(facts, messages::reportPair);
        text += messages::reportResolution(texts.dotsPerInch, texts.millimetres) + '\n';
    } else {
        text += messages::reportNoResolution() + '\n';
    }
    text += (facts.minimum ? reportMinimum(*facts.minimum) : messages::reportNotChecked()) + '\n';
    return text;
}

std::string reportMinimumLine(const MinimumFacts& minimum) {
    return reportMinimum(minimum);
}

std::string resolutionTooCoarseMessage(std::uint32_t pixelsPerMetre) {
    return messages::resolutionTooCoarse(
        platform::dotsPerInchText(platform::dotsPerInch(pixelsPerMetre)),
        millimetreText(platform::pixelPitchMillimetres(pixelsPerMetre)));
}

}  // namespace plotwick::conversion
