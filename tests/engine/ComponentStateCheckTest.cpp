#include <gtest/gtest.h>

#include "engine/vst3/ComponentStateCheck.h"

#include <juce_data_structures/juce_data_structures.h>

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

Bytes bytesOf (const std::string& text)
{
    return { text.begin(), text.end() };
}

Bytes written (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    const auto* data = static_cast<const unsigned char*> (out.getData());
    return { data, data + out.getDataSize() };
}

bool takes (const Bytes& tree)
{
    return isPrivateTreeSafe (tree.data(), tree.size());
}

// A chunk of `chunkBytes`, then the client's section around the tree, with the tree's size as its
// size field.
Bytes stateAround (const Bytes& tree, size_t chunkBytes = minChunkBytes)
{
    Bytes state (chunkBytes + 8, 'c');
    state.insert (state.end(), tree.begin(), tree.end());

    for (int i = 0; i < 8; ++i)
        state.push_back ((unsigned char) ((juce::uint64) tree.size() >> (8 * i)));

    const std::string marker = "JUCEPrivateData";
    state.insert (state.end(), marker.begin(), marker.end());
    return state;
}

bool takesState (const Bytes& state)
{
    return isComponentStateSafe (state.data(), state.size());
}

juce::ValueTree nestedTrees (int levels)
{
    juce::ValueTree root ("JUCEPrivateData");

    for (auto tree = root; --levels > 0;)
    {
        juce::ValueTree child ("Child");
        tree.appendChild (child, nullptr);
        tree = child;
    }

    return root;
}

// A list in a property of the root, nested so that the deepest list sits `levels` below the root.
juce::ValueTree nestedLists (int levels)
{
    juce::var list;

    for (int i = 0; i < levels; ++i)
        list = juce::Array<juce::var> { list };

    return juce::ValueTree ("JUCEPrivateData", { { "Bypass", list } });
}

juce::ValueTree withProperties (int count)
{
    juce::ValueTree tree ("JUCEPrivateData");

    for (int i = 0; i < count; ++i)
        tree.setProperty ("p" + juce::String (i), i, nullptr);

    return tree;
}

juce::ValueTree withChildren (int count)
{
    juce::ValueTree tree ("JUCEPrivateData");

    for (int i = 0; i < count; ++i)
        tree.appendChild (juce::ValueTree ("Child"), nullptr);

    return tree;
}

juce::ValueTree withListOf (int count)
{
    juce::Array<juce::var> list;
    list.resize (count);
    return juce::ValueTree ("JUCEPrivateData", { { "Bypass", list } });
}

// A tree of exactly `size` bytes, padded by a binary property.
Bytes treeOfSize (size_t size)
{
    const auto tree = [] (size_t padding)
    {
        return written (juce::ValueTree ("JUCEPrivateData", { { "Pad", juce::MemoryBlock (padding, true) } }));
    };

    const auto padding = size - tree (size / 2).size() + size / 2;
    return tree (padding);
}

TEST (ComponentStateCheck, TakesEveryKindOfValueJucesWriterMakes)
{
    juce::ValueTree tree ("JUCEPrivateData", {
        { "Bypass", true }, { "Off", false }, { "Int", -7 }, { "Int64", (juce::int64) 1 << 40 },
        { "Double", 0.25 }, { "Empty", "" }, { "Void", juce::var() }, { "Undefined", juce::var::undefined() },
        { "Binary", juce::MemoryBlock ("\0\1\2", 3) },
        { "List", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } } },
    });
    tree.appendChild (juce::ValueTree ("Child", { { "Text", juce::String::fromUTF8 ("Marée") } }), nullptr);

    EXPECT_TRUE (takes (written (tree)));
    EXPECT_TRUE (takesState (stateAround (written (tree))));
}

// Each bound at its value is taken and one past it is refused, in the tree and in the state.
TEST (ComponentStateCheck, BoundsTakeTheirValueAndRefuseOneMore)
{
    struct Bound
    {
        const char* name;
        Bytes atBound, pastBound;
    };

    const Bound bounds[] {
        { "child levels", written (nestedTrees (maxPrivateTreeDepth)), written (nestedTrees (maxPrivateTreeDepth + 1)) },
        { "list levels", written (nestedLists (maxPrivateTreeDepth - 1)), written (nestedLists (maxPrivateTreeDepth)) },
        { "properties", written (withProperties (maxPrivateTreeEntries)), written (withProperties (maxPrivateTreeEntries + 1)) },
        { "children", written (withChildren (maxPrivateTreeEntries)), written (withChildren (maxPrivateTreeEntries + 1)) },
        { "list elements", written (withListOf (maxPrivateTreeEntries)), written (withListOf (maxPrivateTreeEntries + 1)) },
        { "tree bytes", treeOfSize (maxPrivateTreeBytes), treeOfSize (maxPrivateTreeBytes + 1) },
    };

    for (const auto& bound : bounds)
    {
        SCOPED_TRACE (bound.name);
        EXPECT_TRUE (takes (bound.atBound));
        EXPECT_TRUE (takesState (stateAround (bound.atBound)));
        EXPECT_FALSE (takes (bound.pastBound));
        EXPECT_FALSE (takesState (stateAround (bound.pastBound)));
    }

    ASSERT_EQ (treeOfSize (maxPrivateTreeBytes).size(), maxPrivateTreeBytes);
    ASSERT_EQ (treeOfSize (maxPrivateTreeBytes + 1).size(), maxPrivateTreeBytes + 1);

    const auto tree = written (withProperties (1));
    EXPECT_TRUE (takesState (stateAround (tree, minChunkBytes)));
    EXPECT_FALSE (takesState (stateAround (tree, minChunkBytes - 1)));
}

// Forms that JUCE's writer never makes and its reader would take out of step, or with a claim it acts
// on before reading what the claim covers. Each follows the type and one property name.
TEST (ComponentStateCheck, RefusesLengthsAndCountsOutOfStepWithTheirBytes)
{
    const auto tree = [] (const std::string& rest) { return bytesOf (std::string ("T\0\1\1P\0", 6) + rest); };

    EXPECT_TRUE (takes (tree (std::string ("\1\1\2\0", 4))));                    // true, no children
    EXPECT_TRUE (takes (tree (std::string ("\1\2\x20\0\0", 5))));                // an unknown kind, skipped by its length
    EXPECT_TRUE (takes (tree (std::string ("\x80\0", 2))));                      // a length of minus zero: none
    EXPECT_TRUE (takes (tree (std::string ("\0\0trailing", 10))));               // JUCE stops at the tree's end

    const std::string refused[] {
        std::string ("\1\1\2", 3),                  // the count of children missing
        std::string ("\1\1\2\1\1", 5),              // a child claimed, none there
        std::string ("\5\1\0\0\0\0\0", 7),          // a length of five bytes
        std::string ("\x81\1\0", 3),                // a negative length
        std::string ("\4\xff\xff\xff\xff\0", 6),    // a length past INT_MAX
        std::string ("\x84\0\0\0\x80\0", 6),        // INT_MIN, which JUCE negates
        std::string ("\2\4", 2),                    // a length whose bytes are missing
        std::string ("\1\1\4\0", 4),                // a double of no bytes
        std::string ("\1\4\1\0\0\0\0", 7),          // an int of three bytes
        std::string ("\1\2\2\0\0", 5),              // true with a byte
        std::string ("\1\3\5ab\0", 6),              // text without its terminator
        std::string ("\1\1\5\0", 4),                // text without even a terminator
        std::string ("\1\x40\5ab\0\0", 7),          // text longer than the tree
        std::string ("\1\x10\x20\0", 4),            // an unknown kind longer than the tree
        std::string ("\1\5\7\1\1\0\0\0", 8),        // a list longer than its element
        std::string ("\1\3\7\1\1\0\0", 7),          // a list shorter than its element
        std::string ("\1\1\2\1\1\0\0\0", 8),        // a child without a type
    };

    for (const auto& rest : refused)
    {
        SCOPED_TRACE (testing::PrintToString (rest));
        EXPECT_FALSE (takes (tree (rest)));
    }

    EXPECT_FALSE (takes (bytesOf (std::string ("\0\0\0", 3))));                  // no type
    EXPECT_FALSE (takes (bytesOf (std::string ("T\0\1\1\0\0", 6))));             // a property without a name
    EXPECT_FALSE (takes (bytesOf ("T")));                                        // a type without its terminator
}

// Only a state that ends with the whole marker, and is long enough to hold a size field before it,
// has a section; anything else is a bare chunk, passed on whole as before.
TEST (ComponentStateCheck, TakesStatesWithoutASectionAndAnEmptyTree)
{
    const std::string marker = "JUCEPrivateData";

    for (const auto& state : { std::string(), std::string ("VC2!"), marker, std::string (7, '\xff') + marker,
                               std::string (40, '\xf0'), std::string (40, 'x') + "JUCEPrivateDatA" })
    {
        SCOPED_TRACE (testing::PrintToString (state));
        EXPECT_TRUE (takesState (bytesOf (state)));
    }

    EXPECT_TRUE (takesState (stateAround ({})));
    EXPECT_FALSE (takesState (stateAround ({}, minChunkBytes - 1)));
}
} // namespace
