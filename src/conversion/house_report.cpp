#include "conversion/house_report.h"

#include "platform/core/messages.h"
#include "platform/core/number_text.h"

namespace plotwick::conversion {

namespace {

// A length the house gives, or none.
std::optional<std::string> figureText(std::optional<double> millimetres) {
    if (!millimetres)
        return std::nullopt;
    return platform::shortestDecimalText(*millimetres);
}

}  // namespace

HouseFigures houseFigures(const BoardHouse& house, Layer layer) {
    HouseFigures figures;
    figures.title = house.title;
    const FeatureRules rules = houseRulesFor(house, layer);
    if (rules.line || rules.gap)
        figures.layer = wordOf(layer);
    figures.line = rules.line;
    figures.gap = rules.gap;
    if (layer == Layer::legend) {
        figures.textHeight = house.textHeight;
        figures.coverageLimit = house.silkscreenCoverageLimit;
    }
    return figures;
}

std::string houseReport(const HouseFigures& figures) {
    std::string text = messages::reportHouse(figures.title);
    text += figures.layer.empty()
                ? messages::reportHouseHasNoValues()
                : messages::reportHouseLayer(figures.layer, figureText(figures.line),
                                             figureText(figures.gap));
    text += '\n';
    if (figures.textHeight)
        text +=
            messages::reportTextHeight(platform::shortestDecimalText(*figures.textHeight)) + '\n';
    text += messages::reportCoverage(platform::percentText(figures.coverage), figures.ofBoard);
    if (figures.coverageLimit)
        text += messages::reportCoverageLimit(platform::percentText(*figures.coverageLimit),
                                              figures.coverage > *figures.coverageLimit);
    return text + '\n';
}

}  // namespace plotwick::conversion
