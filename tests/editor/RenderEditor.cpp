#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/VossmereAudioProcessorEditor.h"
#include "tests/editor/EditorProbe.h"
#include "tests/support/ScopedHome.h"

// Renders, after a second of noise through the engine, the editor's three pages to editor-main.png,
// editor-advanced.png and editor-mod.png, with the meters showing a moderate input and an output just
// above 0 dB, and REV lit; then page MAIN with a zone handle of the wave display held, to
// editor-zone-drag.png; last, the about panel open over it, to editor-about.png.
//   RenderEditor [output folder] [scale]   a scale above 1 draws the pages magnified, for close looks.
int main (int argc, char** argv)
{
    const ScopedHome home; // the processor creates its preset folder; keep it out of the user's home
    juce::ScopedJuceInitialiser_GUI juce;

    const auto folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                 : juce::File::getCurrentWorkingDirectory();
    folder.createDirectory();
    const auto scale = argc > 2 ? juce::jmax (1.0f, (float) std::atof (argv[2])) : 1.0f;

    VossmereAudioProcessor processor;

    if (auto* reverse = processor.apvts.getParameter ("reverse"))
        reverse->setValueNotifyingHost (1.0f);

    // A second of noise through the engine, so the bars show the wave's real band levels.
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    juce::Random noise (7);

    for (int block = 0; block < 94; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (channel, i, 0.3f * (2.0f * noise.nextFloat() - 1.0f));

        processor.processBlock (audio, midi);
    }

    processor.inputLevel = 0.3f;
    processor.outputLevel = 1.2f;

    VossmereAudioProcessorEditor editor (processor);

    const auto render = [&] (const juce::String& name)
    {
        juce::Image image;

        for (int tick = 0; tick < 30; ++tick)
        {
            editor.timerCallback();
            image = probe::paint (editor, scale);
        }

        const auto file = folder.getChildFile ("editor-" + name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        std::printf ("%s\n", file.getFullPathName().toRawUTF8());
    };

    const char* const pages[] { "main", "advanced", "mod" };

    for (int tab = 0; tab < 3; ++tab)
    {
        probe::clickTab (editor, tab);
        render (pages[tab]);
    }

    // The wave display in the middle of a drag: a narrowed zone with its low handle held, so that
    // the shade and the frequency readout show.
    probe::clickTab (editor, 0);

    if (auto* wave = probe::findWidget<WaveDisplay> (editor, "WaveDisplay"))
    {
        wave->setPlainValue ("areaLow", 200.0f);
        wave->setPlainValue ("areaHigh", 5000.0f);
        wave->mouseDown (probe::mouseAt (*wave, wave->freqToX (200.0), 100.0f));
        render ("zone-drag");
        wave->mouseUp (probe::mouseAt (*wave, wave->freqToX (200.0), 100.0f));
    }

    editor.showAbout();
    render ("about");

    return 0;
}
