#pragma once

// "--layout classic|x|linkedin", shared by the commands that make pictures of
// a page's sizes.

#include "cli/cli.h"
#include "imaging/profile_layout.h"

namespace corvane::cli {

inline constexpr char kLayoutUsage[] = "[--layout classic|x|linkedin]";

// The layout the option names (id or name, any letter case); null when the
// option is absent. An unknown name is a usage error listing the known ones.
const ProfileLayout* takeLayoutOption(ArgReader& r);
// The same with the classic layout when the option is absent.
const ProfileLayout& takeLayout(ArgReader& r);

} // namespace corvane::cli
