#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Where a run of text blocks is cut into two columns so that the taller column is as short as
// possible. Every block counts its height plus the spacing. `split` is the first block of the right
// column (a tie keeps the earlier cut); `height` is the taller column.
struct ColumnSplit
{
    int split;
    int height;
};

ColumnSplit balancedColumnSplit (const std::vector<int>& heights, int spacing);

// The about overlay: a dark backdrop over the whole editor with a centred card of title, notices,
// logo and buttons. It never deletes itself; closing hides it and tells the owner through onClose.
class AboutPanel : public juce::Component
{
public:
    struct Paragraph
    {
        juce::String text;
        float fontSize;
        bool bold;
        juce::Colour colour;
        int height;
    };

    // The address behind CODE SOURCE comes from the build; tests may hand in their own.
    AboutPanel (const juce::String& productName, const juce::String& version, bool includeAppleNotice,
                std::function<void()> onClose);
    AboutPanel (const juce::String& productName, const juce::String& version, bool includeAppleNotice,
                std::function<void()> onClose, const juce::String& sourceAddress);
    ~AboutPanel() override;

    // Hides the panel and calls onClose, once; later calls do nothing.
    void close();

    // How LICENCE and CODE SOURCE open their pages; replaced by tests so that no browser starts.
    std::function<void (const juce::URL&)> openInBrowser = [] (const juce::URL& url)
    {
        url.launchInDefaultBrowser();
    };

    const juce::String& getLicenceUrl() const noexcept             { return licenceUrl; }
    const std::vector<Paragraph>& getParagraphs() const noexcept   { return paragraphs; }
    const std::vector<juce::Rectangle<int>>& getParagraphBounds() const noexcept { return paragraphBounds; }
    int getParagraphSpacing() const noexcept                        { return paragraphSpacing; }
    juce::Rectangle<int> getCardBounds() const noexcept             { return cardBounds; }
    juce::Rectangle<int> getLicenceBounds() const noexcept          { return licenceBounds; }
    juce::Rectangle<int> getSourceBounds() const noexcept           { return sourceBounds; }
    juce::Rectangle<int> getCloseBounds() const noexcept            { return closeBounds; }
    juce::Rectangle<int> getLogoBounds() const noexcept             { return logoBounds; }
    bool isClosing() const noexcept                                 { return closing; }
    int getHovered() const noexcept                                 { return hovered; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    void layoutParagraphs (int width);
    void drawButton (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& text, bool primary,
                     bool hover);
    void setHovered (int newHovered);

    juce::String productName;
    juce::String version;
    std::function<void()> onClose;
    juce::String licenceUrl;
    juce::String sourceUrl;
    std::vector<Paragraph> paragraphs;
    std::vector<juce::TextLayout> layouts;
    std::vector<juce::Rectangle<int>> paragraphBounds;
    juce::Rectangle<int> cardBounds;
    juce::Rectangle<int> licenceBounds;
    juce::Rectangle<int> sourceBounds;
    juce::Rectangle<int> closeBounds;
    juce::Rectangle<int> logoBounds;
    juce::Image logo;
    int paragraphSpacing = 8;
    bool hasSourceUrl = false;
    bool closing = false;
    int hovered = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
