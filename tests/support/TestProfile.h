#pragma once

#include <juce_core/juce_core.h>

// The folder that Windows test executables report as the user's profile folder; empty means the
// shell's own (tests/support/TestProfile.cpp).
juce::String getTestProfileFolder();
void setTestProfileFolder (const juce::String& folder);
