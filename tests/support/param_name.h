#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace vantro::testing {

// A readable test name from a table row's text; the index keeps names unique.
inline std::string ParamName(std::string_view text, std::size_t index) {
    std::string name = std::to_string(index) + "_";
    for (char c : text.substr(0, 48)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The name generator for a table whose rows have a Name-like text member: pass it as the 4th argument
// of INSTANTIATE_TEST_SUITE_P, e.g. NameFrom<&Case::Name>.
template <auto Member>
struct NameFrom {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return ParamName(std::string_view(info.param.*Member), info.index);
    }
};

}  // namespace vantro::testing
