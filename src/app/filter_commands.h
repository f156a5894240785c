#pragma once

#include "imaging/filter_picture.h"

#include <QStringList>

#include <optional>

namespace corvane {

class Document;

enum class FilterTarget { Cover, Avatar };

// Replaces the cover photo (layer 0) or AvatarImage by its filtered version
// Returns false, changing nothing, when the
// parameters select nothing. AvatarUnfiltered is never touched.
bool applyFilter(Document& doc, FilterTarget target, FilterKind kind, const FilterParams& params = {});

} // namespace corvane
