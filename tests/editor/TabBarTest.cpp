/*
 * Tests the tab bar by calling its mouse handlers and its animation step directly, with no timer
 * or window. The fixture builds a bar 300 by 26 with three tabs, so each tab spans 100 pixels, and
 * records every tab that onChange reports. click presses at a given x; stepsToSettle calls animate
 * until the indicator stops moving. The tests cover selection, clamping, hover, the indicator's
 * easing and where it is painted.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/TabBar.h"
#include "tests/editor/EditorProbe.h"

namespace
{
struct TabBarTest : testing::Test
{
    TabBarTest()
    {
        bar.setBounds (0, 0, 300, 26);
        bar.onChange = [this] (int tab) { changes.push_back (tab); };
    }

    void click (float x, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        bar.mouseDown (probe::mouseAt (bar, x, 10.0f, 1, mods));
    }

    // Counts only the animate calls that moved the indicator. It returns on the first call that
    // leaves the position exactly unchanged, so a settle ends on an unmoved step that is not
    // counted.
    int stepsToSettle()
    {
        int steps = 0;

        for (auto before = bar.getIndicatorPosition();; before = bar.getIndicatorPosition())
        {
            bar.animate();
            if (bar.getIndicatorPosition() == before)
                return steps;
            ++steps;
        }
    }

    TabBar bar { juce::StringArray { "MAIN", "ADVANCED", "MOD" } };
    std::vector<int> changes;
};
} // namespace

TEST_F (TabBarTest, ClicksSelectTheTabUnderTheMouse)
{
    struct Case { float x; juce::ModifierKeys mods; int tab; bool reported; };
    // The cases run in order on one bar, so each starts from the tab the previous case left.
    // reported is true only when the tab changes: 420 after 299 stays on tab 2, and nothing is
    // reported.
    const Case cases[] {
        { 50.0f, juce::ModifierKeys::leftButtonModifier, 0, false },   // already selected
        { 100.0f, juce::ModifierKeys::leftButtonModifier, 1, true },   // boundary goes right
        { 299.0f, juce::ModifierKeys::leftButtonModifier, 2, true },   // last pixel column
        { 420.0f, juce::ModifierKeys::leftButtonModifier, 2, false },  // clamped to the last tab
        { -30.0f, juce::ModifierKeys::leftButtonModifier, 0, true },   // clamped to the first tab
        { 150.0f, juce::ModifierKeys::rightButtonModifier, 1, true },  // any button
        { 199.9f, juce::ModifierKeys::leftButtonModifier, 1, false },
    };

    for (const auto& c : cases)
    {
        changes.clear();
        click (c.x, c.mods);
        EXPECT_EQ (bar.currentTab, c.tab) << c.x;
        EXPECT_EQ (changes, c.reported ? std::vector<int> { c.tab } : std::vector<int> {}) << c.x;
    }
}

TEST_F (TabBarTest, ClickWithoutListenerStillSelects)
{
    bar.onChange = nullptr;
    click (250.0f);
    EXPECT_EQ (bar.currentTab, 2);
}

TEST_F (TabBarTest, HoverFollowsTheMouseAndClearsOnExit)
{
    EXPECT_EQ (bar.getHoverTab(), -1);
    bar.mouseMove (probe::mouseAt (bar, 150.0f, 5.0f));
    EXPECT_EQ (bar.getHoverTab(), 1);
    click (250.0f);
    EXPECT_EQ (bar.getHoverTab(), 1); // a click leaves the hover alone
    bar.mouseExit (probe::mouseAt (bar, 400.0f, 5.0f));
    EXPECT_EQ (bar.getHoverTab(), -1);
}

TEST_F (TabBarTest, IndicatorEasesTowardsTheSelectedTab)
{
    click (250.0f);
    EXPECT_EQ (bar.getIndicatorPosition(), 0.0f); // does not move until animated
    bar.animate();
    // Each step covers 0.3 of the remaining distance: 0 + 0.3 × 2 = 0.6, then 0.6 + 0.3 × 1.4 =
    // 1.02.
    EXPECT_FLOAT_EQ (bar.getIndicatorPosition(), 0.6f);
    bar.animate();
    EXPECT_FLOAT_EQ (bar.getIndicatorPosition(), 1.02f);
    EXPECT_EQ (stepsToSettle(), 20); // 22 steps in all
    EXPECT_LT (std::abs (bar.getIndicatorPosition() - 2.0f), 0.001f);
    EXPECT_NE (bar.getIndicatorPosition(), 2.0f); // never snapped
}

TEST_F (TabBarTest, IndicatorTakesTwentyStepsToTheNextTab)
{
    click (150.0f);
    EXPECT_EQ (stepsToSettle(), 20);
    EXPECT_LT (std::abs (bar.getIndicatorPosition() - 1.0f), 0.001f);
}

TEST_F (TabBarTest, IndicatorIsDrawnUnderTheSelectedTab)
{
    auto image = probe::paint (bar);
    // The bar starts on tab 0, so rows 23 and 24 are accent-coloured under it, and tab 1's area is
    // left transparent.
    EXPECT_EQ (image.getPixelAt (50, 23), kAccent);
    EXPECT_EQ (image.getPixelAt (50, 24), kAccent);
    EXPECT_EQ (image.getPixelAt (150, 24).getAlpha(), 0);
}
