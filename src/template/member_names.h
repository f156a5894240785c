#pragma once

#include <QByteArrayView>

namespace corvane {

// Member, element and attribute names are compared ignoring the case of
// ASCII letters only, so that other bytes (UTF-8 sequences) match exactly.
inline bool sameNameIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

} // namespace corvane
