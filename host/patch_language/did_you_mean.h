// For a refusal of a name that names nothing (a misspelt pin, module or deliverable): the
// closest of the names there are, and all of them, so that the one line says what to type.
#ifndef HOST_PATCH_LANGUAGE_DID_YOU_MEAN_H
#define HOST_PATCH_LANGUAGE_DID_YOU_MEAN_H

#include <string>
#include <vector>

namespace patchlang {

// The name of `names` closest to `given`, or "" when none is close: letters compared without
// case, and '_' and ' ' taken alike ("Signal In" for "Signal_In"), within an edit or two
// ("vol_ad" for "vol_add"), or a name `given` begins ("Level" for "Level: 10=100%").
std::string closestName(const std::string& given, const std::vector<std::string>& names);

// ": did you mean 'X'? (KIND: 'a', 'b', ...)", or " (KIND: 'a', 'b', ...)" when no name is
// close, or " (no KIND)" when there are none.
std::string didYouMean(const std::string& given, const std::vector<std::string>& names, const std::string& kind);

}  // namespace patchlang

#endif
