#pragma once

#include <utility>
#include <vector>

// One preset of the factory bank: a name and the values that differ from the defaults, as
// (parameter ID, plain value) pairs in the order they are applied.
struct FactoryPreset
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

// The ten factory presets, in the order they are offered and stepped through. Built on first use
// and shared by every instance; never changed afterwards.
const std::vector<FactoryPreset>& factoryPresetBank();
