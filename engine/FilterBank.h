#pragma once

// Placeholder until the filter bank lands.
class FilterBank
{
public:
    static constexpr int kNumBands = 64;
};
