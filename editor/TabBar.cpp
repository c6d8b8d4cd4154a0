/*
 * Turns pointer positions into tab indices by dividing x by the equal tab width, and keeps the
 * hovered and selected tab. A click sets currentTab and calls onChange at once. animate(), called
 * from the owner's timer, then eases indicatorPosition towards that tab, so paint may draw the
 * indicator at a fractional position between two tabs.
 */
#include "editor/TabBar.h"

#include "editor/Palette.h"

TabBar::TabBar (juce::StringArray names) : tabNames (std::move (names))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

TabBar::~TabBar() = default;

void TabBar::mouseMove (const juce::MouseEvent& e)
{
    const auto tab = (int) (e.position.x / tabWidth());

    if (tab != hoverTab)
    {
        hoverTab = tab;
        repaint();
    }
}

void TabBar::mouseExit (const juce::MouseEvent&)
{
    hoverTab = -1;
    repaint();
}

void TabBar::mouseDown (const juce::MouseEvent& e)
{
    // Clamped so that the index always names an existing tab, whatever x the event carries; a
    // click on the tab already selected neither repaints nor calls onChange.
    const auto tab = juce::jlimit (0, tabNames.size() - 1, (int) (e.position.x / tabWidth()));

    if (tab == currentTab)
        return;

    currentTab = tab;
    repaint();

    if (onChange)
        onChange (tab);
}

void TabBar::animate()
{
    // Covers 30 % of the remaining distance per tick, so the bar eases in without ever snapping.
    if (std::abs (indicatorPosition - (float) currentTab) > 0.001f)
    {
        indicatorPosition += ((float) currentTab - indicatorPosition) * 0.3f;
        repaint();
    }
}

void TabBar::paint (juce::Graphics& g)
{
    const auto tw = tabWidth();
    const auto height = (float) getHeight();

    for (int i = 0; i < tabNames.size(); ++i)
    {
        g.setFont (makeFont (10.0f, true, 0.18f));
        g.setColour (i == currentTab ? kWhite : i == hoverTab ? kText : kMuted);
        g.drawText (tabNames[i], juce::Rectangle<float> ((float) i * tw, 0.0f, tw, height - 4.0f),
                    juce::Justification::centred, true);
    }

    // With three tabs 100 px wide and indicatorPosition 0.5, the bar starts at 70 px and spans 60
    // px, which centres it between tabs 0 and 1 mid-slide.
    const auto x = tw * indicatorPosition + 0.2f * tw;
    const auto y = height - 3.0f;
    const auto w = 0.6f * tw;

    g.setColour (kAccent.withAlpha ((juce::uint8) 64));
    g.fillRoundedRectangle (x - 2.0f, y - 2.0f, juce::jmax (w + 4.0f, 0.0f), 6.0f, 3.0f);
    g.setColour (kAccent);
    g.fillRoundedRectangle (x, y, w, 2.0f, 1.0f);
}
