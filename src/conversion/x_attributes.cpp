#include "conversion/x_attributes.h"

#include "conversion/gerber_words.h"

#include <optional>
#include <utility>

namespace plotwick::conversion {

namespace {

constexpr std::string_view kVendor = "Plotwick";

std::string fieldSafe(std::string_view text) {
    std::string safe = commentSafeName(text);
    std::erase(safe, ',');
    return safe;
}

// One file attribute: a standard comment or a real statement.
std::string attribute(bool statement, std::string_view kind, std::string_view value) {
    std::string record = statement ? "%" : "G04 #@! ";
    record += kind;
    record += value;
    record += statement ? "*%" : "*";
    record += gerber::kRecordEnd;
    return record;
}

std::string_view sideName(Side side) {
    return side == Side::top ? "Top" : "Bot";
}

}  // namespace

std::string fileFunction(const XChoices& choices) {
    switch (choices.layer) {
        case Layer::legend:
            return "Legend," + std::string(sideName(choices.side));
        case Layer::copper:
            return choices.side == Side::top
                       ? std::string("Copper,L1,Top")
                       : "Copper,L" + std::to_string(choices.copperLayers) + ",Bot";
        case Layer::soldermask:
            return "Soldermask," + std::string(sideName(choices.side));
        case Layer::other:
            break;
    }
    // Other takes one field, which describes the layer in words: the side goes there.
    return "Other,Artwork " + std::string(sideName(choices.side));
}

std::string_view filePolarity(Layer layer) {
    return layer == Layer::soldermask ? "Negative" : "Positive";
}

std::string fileAttributeRecords(const XChoices& choices, const Provenance& provenance,
                                 std::string_view pictureName, std::int32_t width,
                                 std::int32_t height, std::string_view pitchMillimetres,
                                 std::string_view sameCoordinatesIdent) {
    std::string out = "G04 Plotwick";
    const std::string name = commentSafeName(pictureName);
    if (!name.empty())
        out += ", from " + name;
    out += ", " + std::to_string(width) + " x " + std::to_string(height) + " pixels, pitch ";
    out += pitchMillimetres;
    out += " mm*";
    out += gerber::kRecordEnd;

    const bool statements = choices.x2Attributes;
    out += attribute(statements, "TF.GenerationSoftware,",
                     std::string(kVendor) + "," + fieldSafe(provenance.program) + "," +
                         fieldSafe(provenance.version));
    const std::string date = fieldSafe(provenance.creationDate);
    if (!date.empty())
        out += attribute(statements, "TF.CreationDate,", date);
    out += attribute(statements, "TF.FileFunction,", fileFunction(choices));
    out += attribute(statements, "TF.FilePolarity,", filePolarity(choices.layer));
    out += sameCoordinatesIdent.empty()
               ? attribute(statements, "TF.SameCoordinates", "")
               : attribute(statements, "TF.SameCoordinates,", fieldSafe(sameCoordinatesIdent));
    return out;
}

std::string md5Record(const XChoices& choices, std::string_view hexDigest) {
    return attribute(choices.x2Attributes, "TF.MD5,", hexDigest);
}

std::string regionAttributeRecord(const XChoices& choices) {
    if (choices.layer != Layer::copper)
        return "";
    return attribute(choices.x2Attributes, "TA.AperFunction,", "NonConductor");
}

namespace {

// The code point that starts at `at` and how many bytes it takes; nothing for bytes that are
// no UTF-8 (a stray continuation, a cut or overlong sequence, a surrogate).
std::optional<std::pair<char32_t, std::size_t>> codePointAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80)
        return std::pair{char32_t(lead), std::size_t(1)};
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size())
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return std::pair{value, length};
}

std::string escaped(char32_t value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const bool wide = value > 0xFFFF;
    std::string out = wide ? "\\U" : "\\u";
    for (int shift = wide ? 28 : 12; shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 0xF];
    return out;
}

}  // namespace

std::string commentSafeName(std::string_view name) {
    std::string safe;
    safe.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const auto point = codePointAt(name, at);
        if (!point) {
            ++at;  // no character at all: nothing to keep
            continue;
        }
        const auto [value, length] = *point;
        at += length;
        const bool control = value < 0x20 || (value >= 0x7F && value < 0xA0);
        if (control || value == '*' || value == '%')
            continue;
        if (value == '\\' || value > 0x7E)
            safe += escaped(value);  // the escape's own sign is escaped too
        else
            safe += char(value);
    }
    return safe;
}

}  // namespace plotwick::conversion
