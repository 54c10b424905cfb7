// The one way a library owns a process-wide table that depends on something (the sample
// rate, a quality setting): the table for a key is made the first time any instance asks for
// it, and then never rewritten nor freed while the library is loaded. Instances at different
// keys (two sample rates in one process) each read their own; an instance keeps the reference
// it got and reads it without a lock. Asking locks and may allocate: it belongs in open or a
// status change, never in a process call.
#ifndef DSP_KEYED_TABLES_H
#define DSP_KEYED_TABLES_H

#include <cstring>
#include <forward_list>
#include <memory>
#include <mutex>
#include <type_traits>

namespace dsp {

template <class Table, class Key>
class KeyedTables {
    // Keys compare by their bits, so that a NaN key finds its table again.
    static_assert((std::is_trivially_copyable_v<Key> && std::has_unique_object_representations_v<Key>) ||
                      std::is_floating_point_v<Key>,
                  "a key compared by its bits");

public:
    // The table for `key`; `build(table, key)` fills a zeroed one the first time.
    template <class Build>
    const Table& get(Key key, Build&& build) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Entry& e : entries_)
            if (std::memcmp(&e.key, &key, sizeof key) == 0) return *e.table;
        auto table = std::make_unique<Table>();
        build(*table, key);
        entries_.push_front(Entry{key, std::move(table)});
        return *entries_.front().table;
    }

private:
    struct Entry {
        Key key;
        std::unique_ptr<const Table> table;
    };
    std::mutex mutex_;
    std::forward_list<Entry> entries_;
};

}  // namespace dsp

#endif
