#include "validate/link_check.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "host/patch.h"
#include "wavetables/directory.h"

namespace validate {

namespace {

// "" when the value is 0 (with `nullAllowed`) or a directory whose tables read as `expected`
// reads its own (bit for bit, to the last float of each table).
std::string auditDirectory(intptr_t value, bool nullAllowed, const host::TableProvider& expected) {
    using namespace wavetables;
    if (value == 0) return nullAllowed ? "" : "carries no directory (0)";
    const auto* directory = reinterpret_cast<const float* const*>(value);
    for (int e = 0; e < kDirectoryEntries; ++e) {
        const float* table = directory[e];
        if (table == nullptr) return "directory entry " + std::to_string(e) + " is null";
        const size_t n = e == 0 ? size_t{kSinePoints} : size_t{kTableFloats};
        const float* want = expected.table(e);
        for (size_t k = 0; k < n; ++k) {
            // Only the points a reader uses: 513..515 of each row are never read.
            if (e != 0 && k % kRowFloats >= static_cast<size_t>(kSinePoints)) continue;
            if (!std::isfinite(table[k]) || std::memcmp(&table[k], &want[k], sizeof(float)) != 0)
                return "directory entry " + std::to_string(e) + " differs at float " + std::to_string(k) +
                       " from the host's own tables";
        }
    }
    return "";
}

}  // namespace

std::string checkLinkOutputs(const LibraryPtr& lib) {
    std::vector<int> links;
    for (const host::PinInfo& p : pinTable(lib))
        if (p.isLink() && p.direction == SE_DIR_OUT) links.push_back(p.index);
    if (links.empty()) return "ok: no link outputs";
    host::Host reference;  // the tables as the host's provider makes them, in a host of their own
    const host::TableProvider& expected = reference.tableProvider();
    for (bool refused : {false, true}) {
        host::Host h;
        h.refuseSharedBlocks(refused);
        host::Patch patch(h, 48000.0f, 64);
        host::Instance& m = patch.add("m", lib);
        patch.renderBlock(64);
        for (int pin : links) {
            const host::PinInfo& info = m.pins()[static_cast<size_t>(pin)];
            const std::string where = "link output " + info.name + (refused ? " in a host without shared blocks" : "");
            if (m.outputStatus(pin) < 0) return where + " transmitted no status at open";
            const std::string f = auditDirectory(m.linkOutputValue(pin), refused, expected);
            if (!f.empty()) return where + " " + f;
        }
    }
    return "ok: " + std::to_string(links.size()) + " link output(s)";
}

}  // namespace validate
