#include "conversion/x_choices.h"

namespace plotwick::conversion {

namespace {

template <class Choice, std::size_t N>
std::string_view wordIn(const ChoiceWord<Choice> (&words)[N], Choice choice) {
    for (const ChoiceWord<Choice>& word : words) {
        if (word.choice == choice)
            return word.word;
    }
    return words[0].word;
}

template <class Choice, std::size_t N>
std::optional<Choice> choiceIn(const ChoiceWord<Choice> (&words)[N], std::string_view text) {
    for (const ChoiceWord<Choice>& word : words) {
        if (word.word == text)
            return word.choice;
    }
    return std::nullopt;
}

}  // namespace

std::string_view wordOf(Layer layer) {
    return wordIn(kLayerWords, layer);
}

std::string_view wordOf(Side side) {
    return wordIn(kSideWords, side);
}

std::optional<Layer> layerOfWord(std::string_view word) {
    return choiceIn(kLayerWords, word);
}

std::optional<Side> sideOfWord(std::string_view word) {
    return choiceIn(kSideWords, word);
}

}  // namespace plotwick::conversion
