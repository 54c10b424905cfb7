// The plug-ins of the bundle, written at build time by the description generator (into the
// build folder's plugin_list.cpp): each deliverable that is a plug-in.
#ifndef LV2_PLUGIN_LIST_H
#define LV2_PLUGIN_LIST_H

#include <string>
#include <vector>

namespace bridge {

struct PluginEntry {
    std::string deliverable;
};

const std::vector<PluginEntry>& pluginList();

}  // namespace bridge

#endif
