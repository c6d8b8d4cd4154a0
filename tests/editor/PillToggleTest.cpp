/*
 * Checks PillToggle, a toggle button tied to one boolean parameter of the processor's value tree
 * state. Two tests move the state each way between button and parameter, one of them with an id
 * the state does not hold. The third paints the button off-screen through paintButton and reads
 * one pixel of its body to pin down how hover, press and the lit state change it.
 */
#include <gtest/gtest.h>

#include "editor/PillToggle.h"
#include "engine/VossmereAudioProcessor.h"
#include "tests/editor/EditorProbe.h"

namespace
{
juce::Image paintToggle (PillToggle& toggle, bool highlighted, bool down)
{
    // A transparent ARGB software image the size of the toggle, so a pixel's alpha shows only what
    // paintButton drew and no window or peer is needed.
    juce::Image image (juce::Image::ARGB, toggle.getWidth(), toggle.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    toggle.paintButton (g, highlighted, down);
    return image;
}
} // namespace

TEST (PillToggle, BoundToItsParameterBothWays)
{
    VossmereAudioProcessor processor;
    PillToggle toggle (processor.apvts, "freeze", "FREEZE", 2);
    auto* parameter = processor.apvts.getParameter ("freeze");

    EXPECT_FALSE (toggle.getToggleState());
    // The parameter changing by itself must flip the button without any click.
    parameter->setValueNotifyingHost (1.0f); // automation or a preset
    EXPECT_TRUE (toggle.getToggleState());

    // A synchronous notification makes the write back to the parameter happen before the next line
    // reads it.
    toggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (parameter->getValue(), 0.0f);
    EXPECT_TRUE (toggle.getClickingTogglesState());
    EXPECT_EQ (toggle.getButtonText(), "FREEZE");
}

TEST (PillToggle, UnknownParameterStillToggles)
{
    VossmereAudioProcessor processor;
    // The id is not in the processor's state, so there is no parameter to follow, yet the button
    // must still keep its own state.
    PillToggle toggle (processor.apvts, "noSuchParameter", "X", 0);
    toggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (toggle.getToggleState());
}

TEST (PillToggle, OffBodyBrightensUnderTheMouse)
{
    VossmereAudioProcessor processor;

    // The same alphas are expected whichever icon is drawn.
    for (int icon : { 0, 1, 2, 7 })
    {
        PillToggle toggle (processor.apvts, "reverse", "REV", icon);
        toggle.setBounds (0, 0, 80, 26);

        // (23, 13) lies on the body between the icon and the caption.
        EXPECT_EQ (paintToggle (toggle, false, false).getPixelAt (23, 13).getAlpha(), 10) << icon;
        // Hover alone doubles the off body's alpha from 10 to 20.
        EXPECT_EQ (paintToggle (toggle, true, false).getPixelAt (23, 13).getAlpha(), 20) << icon;
        // Pressing as well adds nothing beyond the hover.
        EXPECT_EQ (paintToggle (toggle, true, true).getPixelAt (23, 13).getAlpha(), 20) << icon;

        // Lit: an accent gradient over the glow, the same whether hovered or not.
        toggle.setToggleState (true, juce::dontSendNotification);
        const auto lit = paintToggle (toggle, false, false).getPixelAt (23, 13);
        // The lit pixel is compared whole, colour and alpha, between the unhovered and hovered
        // paints.
        EXPECT_EQ (paintToggle (toggle, true, false).getPixelAt (23, 13), lit) << icon;
        // Far more opaque than the off body, and greener than it is red.
        EXPECT_GT (lit.getAlpha(), 100) << icon;
        EXPECT_GT (lit.getGreen(), lit.getRed()) << icon;
    }
}
