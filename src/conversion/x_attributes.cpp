#include "conversion/x_attributes.h"

#include "conversion/gerber_words.h"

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

std::string commentSafeName(std::string_view name) {
    std::string safe;
    safe.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte <= 0x7E && c != '*' && c != '%')
            safe += c;
    }
    return safe;
}

}  // namespace plotwick::conversion
