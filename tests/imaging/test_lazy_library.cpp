#include "imaging/lazy_library.h"

#include <gtest/gtest.h>

using namespace corvane;

// A library opened on first use that is not there: nothing is resolved and
// the reason names it, so that the command needing it can say so.
TEST(LazyLibrary, MissingLibraryResolvesNothingAndIsNamed)
{
    LazyLibrary missing("libcorvane-no-such-library.so.7");
    EXPECT_FALSE(missing.load());
    int (*function)(int) = reinterpret_cast<int (*)(int)>(1);
    EXPECT_FALSE(missing.resolve(function, "abs"));
    EXPECT_EQ(function, nullptr);
    EXPECT_TRUE(missing.problem().contains(QStringLiteral("libcorvane-no-such-library.so.7")));
}

// A library that is there, with a function it lacks: the one it has works,
// the other is null and named in the reason.
TEST(LazyLibrary, PresentLibraryResolvesItsFunctionsOnly)
{
    LazyLibrary libm("libm.so.6");
    ASSERT_TRUE(libm.load());
    double (*cube)(double) = nullptr;
    ASSERT_TRUE(libm.resolve(cube, "cbrt"));
    EXPECT_DOUBLE_EQ(cube(27.0), 3.0);
    EXPECT_TRUE(libm.problem().isEmpty());
    void (*none)() = nullptr;
    EXPECT_FALSE(libm.resolve(none, "corvane_no_such_function"));
    EXPECT_TRUE(libm.problem().contains(QStringLiteral("corvane_no_such_function")));
}
