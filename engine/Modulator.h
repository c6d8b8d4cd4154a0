#pragma once

// Placeholder until the modulators land.
class Modulator
{
};
