/*
 * Builds the tail of an error message for a name that matched nothing: the nearest known name, if
 * one is near enough, then the whole list. Names are compared folded, so case and underscores cost
 * no edits, but are quoted as they are spelt.
 */
#include "host/patch_language/did_you_mean.h"

#include <algorithm>
#include <cctype>

namespace patchlang {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for a negative char, as UTF-8 bytes
// can be.
std::string folded(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Levenshtein's distance: the fewest insertions, deletions and substitutions from a to b.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    // One row serves the whole table: before it is overwritten, row[j] still holds the value for i
    // - 1, and `diagonal` keeps the one to its left.
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string closestName(const std::string& given, const std::vector<std::string>& names) {
    const std::string g = folded(given);
    if (g.empty()) return "";
    std::string best;
    // One more than the edits allowed: 1 up to five characters, 2 from six on.
    size_t bestDistance = std::max<size_t>(1, std::min<size_t>(2, g.size() / 3)) + 1;
    for (const std::string& name : names) {
        const std::string n = folded(name);
        // A name the text begins, cut short at a separator ("Level" of "Level: 10=100%").
        const bool begins = n.size() > g.size() && n.compare(0, g.size(), g) == 0 &&
                            !std::isalnum(static_cast<unsigned char>(n[g.size()]));
        const size_t d = begins ? 0 : editDistance(g, n);
        // Strictly less, so the first of equally near names wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = name;
        }
    }
    return best;
}

std::string didYouMean(const std::string& given, const std::vector<std::string>& names, const std::string& kind) {
    if (names.empty()) return " (no " + kind + ")";
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "'" : ", '") + n + "'";
    const std::string closest = closestName(given, names);
    return (closest.empty() ? "" : ": did you mean '" + closest + "'?") + " (" + kind + ": " + list + ")";
}

}  // namespace patchlang
