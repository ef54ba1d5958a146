#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
/** The repository's root: from the environment under ctest, else found above the executable. */
juce::File sourceTree();
} // namespace testsupport
