#pragma once

#include "app/document.h"
#include "app/document_history.h"

#include <utility>

namespace corvane::test {

// Runs `change` on the document as one step of its history, as the window does.
template <class Change>
decltype(auto) step(Document& d, Change&& change)
{
    return d.history().apply(QStringLiteral("Step"), std::forward<Change>(change));
}

} // namespace corvane::test
