#include "conversion/board_houses.h"

#include <algorithm>

namespace plotwick::conversion {

namespace {

// One mil is 0.0254 mm.
constexpr double mil(double mils) {
    return mils * 0.0254;
}

// Each value as the house's page gave it, read on 2026-12-17 from the stored copy of the
// page at the address above the entry.
constexpr BoardHouse kHouses[] = {
    // Silkscreen: JLCPCB's blog page on character design at https://jlcpcb.com/blog
    // ("standard font: character stroke width >= 0.15 mm, character height >= 1 mm"; "a gap
    // of more than 0.15mm between character lines").
    // Copper: https://jlcpcb.com/capabilities/Capabilities ("for single & double layer PCB,
    // the minimum trace width is 5 mil", "the minimum spacing is 5 mil").
    {"jlcpcb", "JLCPCB (standard)", {0.15, 0.15}, {mil(5), mil(5)}, 1.0, std::nullopt},
    // Silkscreen: JLCPCB's blog page on character design at https://jlcpcb.com/blog
    // ("high-precision characters support a minimum character stroke width of 0.1 mm and a
    // minimum character height of 0.8 mm"); it gives no gap for them.
    // Copper: https://jlcpcb.com/capabilities/Capabilities ("for multi layer PCB, the minimum
    // trace width is 3.5 mil", "the minimum spacing is 3.5 mil").
    {"jlcpcb-fine", "JLCPCB (fine)", {0.10, std::nullopt}, {mil(3.5), mil(3.5)}, 0.8, std::nullopt},
    // Copper: PCBWay's capabilities table ("min trace 0.1mm/4mil", "min spacing ... 4mil
    // (0.1mm)") as copied at http://www.byfpcba.com/products/pcb-manufacture/capabilities/;
    // the stored pages held no silkscreen value from PCBWay itself.
    {"pcbway", "PCBWay", {}, {0.10, 0.10}, std::nullopt, std::nullopt},
    // Copper: OSH Park's published rules ("6 mil minimum trace width", "6 mil minimum
    // spacing") as quoted from its page at https://forum.kicad.info/t/oshpark-pcb-rules/121;
    // no silkscreen value was found.
    {"oshpark", "OSH Park", {}, {mil(6), mil(6)}, std::nullopt, std::nullopt},
    // Silkscreen: https://community.aisler.net/t/2192, AISLER's silkscreen rules ("the minimum
    // width is 0.15mm and we recommend a minimum height of 0.8mm for text"; "designs which
    // cover more than 25% per PCB side will be rejected").
    // Copper: https://community.aisler.net/t/pcb-design-rules/41 (updated 13/05/2024: "min.
    // trace width/spacing 200 µm/150 µm" for a simple board with HASL).
    {"aisler", "AISLER", {0.15, std::nullopt}, {0.20, 0.15}, 0.8, 0.25},
    // Silkscreen: https://eurocircuits.com/pcb-design-guidelines/legend-print ("minimum
    // legend line width: 0.10mm", "minimum text height (for good readability): 1.00mm").
    // Copper: https://www.eurocircuits.de/tw-track-width/ ("a typical TW value is 0.150mm
    // ... pattern class 6 our standard") and Eurocircuits' classification overview at
    // https://www.scribd.com/document/638678358/EC-classification-ENGLISH-9-2018-V2 (class 6:
    // track-to-track 0.150 mm).
    {"eurocircuits", "Eurocircuits", {0.10, std::nullopt}, {0.15, 0.15}, 1.0, std::nullopt},
    // Silkscreen: https://support.seeedstudio.com/knowledgebase/articles/447362, Seeed's page on
    // what Fusion makes ("minimum silkscreen height / trace width: height >= 0.5842mm / 23mil,
    // trace width >= 0.1016mm / 4mil"); the stored copy cut off its copper values.
    {"seeed", "Seeed Fusion", {mil(4), std::nullopt}, {}, 0.5842, std::nullopt},
};

}  // namespace

std::span<const BoardHouse> boardHouses() {
    return kHouses;
}

const BoardHouse* boardHouseNamed(std::string_view word) {
    for (const BoardHouse& house : kHouses) {
        if (house.word == word)
            return &house;
    }
    return nullptr;
}

FeatureRules houseRulesFor(const BoardHouse& house, Layer layer) {
    switch (layer) {
        case Layer::legend:
            return house.silkscreen;
        case Layer::copper:
            return house.copper;
        case Layer::soldermask:
        case Layer::other:
            break;
    }
    return {};
}

std::optional<double> checkedMinimum(const FeatureRules& rules) {
    if (rules.line && rules.gap)
        return std::max(*rules.line, *rules.gap);
    return rules.line ? rules.line : rules.gap;
}

}  // namespace plotwick::conversion
