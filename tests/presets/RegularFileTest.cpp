#include <gtest/gtest.h>

#include "presets/RegularFile.h"
#include "tests/support/ScopedHome.h"
#include "tests/support/UntrustedXmlCases.h"

namespace
{
#if ! JUCE_WINDOWS
// The first instance copies the legacy folder on whatever thread the host makes it on, which may
// have a small stack; a folder nested as deep as a path may go must not use it up.
TEST (RegularFile, CopiesDeeplyNestedFoldersOnASmallStack)
{
    ScopedHome home;
    const auto source = home.home.getChildFile ("legacy");
    auto deepest = source;

    for (int level = 0; level < 1500; ++level)
        deepest = deepest.getChildFile ("a");

    ASSERT_TRUE (deepest.createDirectory());
    ASSERT_TRUE (deepest.getChildFile ("Deep.vmpreset").replaceWithText ("<PARAMETERS/>"));

    const auto target = home.home.getChildFile ("copy");
    auto copied = false;
    onSmallStack ([&] { copied = copyRegularContent (source, target); });

    EXPECT_TRUE (copied);
    EXPECT_TRUE (target.getChildFile (deepest.getRelativePathFrom (source)).getChildFile ("Deep.vmpreset")
                     .hasIdenticalContentTo (deepest.getChildFile ("Deep.vmpreset")));
}
#endif
} // namespace
