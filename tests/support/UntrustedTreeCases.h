#pragma once

#include "engine/XmlText.h"
#include "tests/support/UntrustedXmlCases.h"

#include <string>
#include <utility>
#include <vector>

// Well-formed documents that a saved project or a preset file could hold, aimed at what is done with
// the tree once it is read: names that JUCE would have interpreted, breadth that costs time or
// identifiers, texts that outgrow the readers' bounds when the plug-in writes them again. Whatever a
// reader takes, every save the plug-in makes of it must be read again.
struct UntrustedTreeCase
{
    const char* what;
    std::string text;
    bool accepted;        // as a preset file
    bool acceptedAsChunk; // as a host's state
    // The parameters the document sets, with the number their value text reads as.
    std::vector<std::pair<const char*, double>> values {};
    std::string name = "Lu";
};

inline const std::vector<std::string>& allParameterIDs()
{
    static const std::vector<std::string> ids {
        "rate", "sync", "syncDiv", "reverse", "freeze", "multiply", "ripple", "scan", "offset", "invert",
        "gravity", "depth", "resonance", "analog", "areaLow", "areaHigh", "areaGain", "areaSlope", "release",
        "width", "inGain", "outGain", "mix", "mod1Shape", "mod1Rate", "mod1Depth", "mod2Shape", "mod2Rate",
        "mod2Depth", "mod3Shape", "mod3Rate", "mod3Depth",
    };

    return ids;
}

// A document naming the preset and every parameter, each with the same value text, as a saved state
// does, with `extra` inside the root after them: 33 elements and 65 attributes before the extra.
inline std::string everyParameter (const std::string& extra, const std::string& name = "Lu",
                                   const std::string& valueText = "0")
{
    std::string text = "<PARAMETERS presetName=\"" + name + "\">";

    for (const auto& id : allParameterIDs())
        text += "<PARAM id=\"" + id + "\" value=\"" + valueText + "\"/>";

    return text + extra + "</PARAMETERS>";
}

constexpr int elementsOfEveryParameter = 33, attributesOfEveryParameter = 65;

// The bytes of attribute text in everyParameter's document, but for the extra.
inline size_t attributeTextOfEveryParameter (const std::string& name, const std::string& valueText)
{
    size_t bytes = name.size();

    for (const auto& id : allParameterIDs())
        bytes += id.size() + valueText.size();

    return bytes;
}

// `count` empty elements of distinct names.
inline std::string distinctElements (int count)
{
    std::string text;

    for (int i = 0; i < count; ++i)
        text += "<e" + std::to_string (i) + "/>";

    return text;
}

// ` a<first>="" ...`: `count` empty attributes of distinct names.
inline std::string attributeList (int first, int count)
{
    std::string text;

    for (int i = first; i < first + count; ++i)
        text += " a" + std::to_string (i) + "=\"\"";

    return text;
}

// `count` empty attributes, on as many elements as the bound on one element needs.
inline std::string emptyAttributes (int count)
{
    std::string text;

    for (int i = 0; i < count; i += maxXmlAttributes)
        text += "<a" + attributeList (i, std::min (maxXmlAttributes, count - i)) + "/>";

    return text;
}

// An element holding `bytes` bytes of quotation marks in one attribute, which a save writes six
// times as long.
inline std::string quotes (size_t bytes)
{
    return "<q q='" + std::string (bytes, '"') + "'/>";
}

inline const std::vector<UntrustedTreeCase>& untrustedTreeCases()
{
    static const auto cases = []
    {
        // Attribute text exactly at the bound, counted as the plug-in's saves could write it: each value
        // as long as a saved value may be and a preset name as long as one the plug-in gives.
        const std::string longValue = "0." + std::string (23, '0'), longName (1024, 'L');
        const auto quotesToTheBound = maxXmlAttributeTextBytes - attributeTextOfEveryParameter (longName, longValue);
        const auto quotesToTheFileBound = maxXmlAttributeTextBytes - attributeTextOfEveryParameter ("Lu", "0");

        return std::vector<UntrustedTreeCase> {
            // Names JUCE's tree reader decodes as binary data of the size their text claims.
            { "base64: attribute claiming -1 bytes", "<PARAMETERS presetName=\"Lu\" base64:=\"-1.\"/>", true, true },
            { "base64: attribute claiming 100,000,000 bytes", "<PARAMETERS presetName=\"Lu\" base64:=\"100000000.\"/>", true, true },
            { "base64:value beside value", "<PARAMETERS presetName=\"Lu\"><PARAM id=\"multiply\" base64:value=\".\" value=\"3\"/></PARAMETERS>",
              true, true, { { "multiply", 3.0 } } },

            // Breadth: every distinct name goes into JUCE's pool of identifiers for good.
            { "512 elements", everyParameter (distinctElements (maxXmlElements - elementsOfEveryParameter)), true, true },
            { "513 distinct elements", everyParameter (distinctElements (maxXmlElements - elementsOfEveryParameter + 1)), false, false },
            { "512 elements but for the parameters a restore adds", "<PARAMETERS presetName=\"Lu\">" + distinctElements (maxXmlElements - 1) + "</PARAMETERS>",
              true, false },
            { "1024 attributes", everyParameter (emptyAttributes (maxXmlAttributesInAll - attributesOfEveryParameter)), true, true },
            { "1025 attributes", everyParameter (emptyAttributes (maxXmlAttributesInAll - attributesOfEveryParameter + 1)), false, false },
            { "a parameter's element with 256 attributes, to which a restore adds its value",
              "<PARAMETERS presetName=\"Lu\"><PARAM id=\"rate\"" + attributeList (0, maxXmlAttributes - 1) + "/></PARAMETERS>",
              true, false, { { "rate", 0.0 } } },
            { "element name of 128 bytes", everyParameter ("<" + std::string (maxXmlNameBytes, 'n') + "/>"), true, true },
            { "element name of 129 bytes", everyParameter ("<" + std::string (maxXmlNameBytes + 1, 'n') + "/>"), false, false },
            { "attribute name of 128 bytes", everyParameter ("<a " + std::string (maxXmlNameBytes, 'n') + "=\"\"/>"), true, true },
            { "attribute name of 129 bytes", everyParameter ("<a " + std::string (maxXmlNameBytes + 1, 'n') + "=\"\"/>"), false, false },

            // Texts that a save writes longer than they were read.
            { "attribute text at the bound", everyParameter (quotes (quotesToTheBound), longName, longValue), true, true, {}, longName },
            { "attribute text a byte past the bound", everyParameter (quotes (quotesToTheBound + 1), longName, longValue), false, false },
            { "attribute text at the bound of a file, which a save's values and name could outgrow",
              everyParameter (quotes (quotesToTheFileBound)), true, false },
            { "a preset name of 168,000 quotation marks and a value of 40,000 digits",
              "<PARAMETERS presetName='" + std::string (168000, '"') + "'><PARAM id=\"rate\" value=\"0.5" + std::string (40000, '0')
                  + "\"/></PARAMETERS>",
              false, false },
            { "a value of 40,000 digits", "<PARAMETERS presetName=\"Lu\"><PARAM id=\"rate\" value=\"0.5" + std::string (40000, '0') + "\"/></PARAMETERS>",
              true, true, { { "rate", 0.5 } } },
            { "a value of 40,000 digits, then the same id again",
              "<PARAMETERS presetName=\"Lu\"><PARAM id=\"rate\" value=\"1.25" + std::string (40000, '7')
                  + "\"/><PARAM id=\"rate\" value=\"3\"/><OTHER id=\"rate\" value=\"2\"/></PARAMETERS>",
              true, true, { { "rate", 1.2577777777777777 } } },

            // Trees whose preset file would be many times the chunk: JUCE's wrapped form indents each
            // attribute by its element's name, and each element by its level.
            { "a name of 5,000 bytes with 239 attributes", "<PARAMETERS presetName=\"Lu\"><" + std::string (5000, 'n') + attributeList (0, 239)
                  + "/></PARAMETERS>",
              false, false },
            { "30,000 empty elements fifteen levels down", "<PARAMETERS presetName=\"Lu\">" + repeated ("<a>", 14) + repeated ("<a/>", 30000)
                  + repeated ("</a>", 14) + "</PARAMETERS>",
              false, false },
        };
    }();

    return cases;
}
