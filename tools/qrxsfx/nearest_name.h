// The name a misspelt word most likely meant, for "did you mean" hints of the
// script checker (command names) and of the argument reader (options,
// subcommands).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qrxsfx {

// Edit distance of two short names, ASCII letters folded.
std::size_t NameDistance(std::u16string_view a, std::string_view b);

// The candidate nearest to `word`: one edit away, two for candidates of five
// characters or more; the first of equally near ones. None when no candidate
// is that near.
std::optional<std::string> NearestName(std::u16string_view word, const std::vector<std::string_view>& candidates);
std::optional<std::string> NearestName(std::string_view word, const std::vector<std::string_view>& candidates);

}  // namespace qrxsfx
