#pragma once

// Read first by JUCE's VST3 client source only (cmake/JuceVst3Client.cmake). Its factory entry point
// becomes juceGetPluginFactory, which stays inside the module on every platform, and the exported
// GetPluginFactory is the one in PluginFactory.cpp. The SDK's export macro is used by nothing else
// in that source.
#include <pluginterfaces/base/fplatform.h>

#undef SMTG_EXPORT_SYMBOL
#define SMTG_EXPORT_SYMBOL

#define GetPluginFactory juceGetPluginFactory
