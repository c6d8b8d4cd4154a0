#include "engine/vst3/ComponentStateCheck.h"

#include <cstring>

namespace
{
constexpr char marker[] = "JUCEPrivateData";
constexpr std::size_t markerBytes = sizeof (marker) - 1;
constexpr std::size_t sizeFieldBytes = 8, leadingBytes = 8;

// JUCE's variant markers, from its binary writer.
enum VarMarker : unsigned char
{
    intMarker = 1,
    boolTrueMarker = 2,
    boolFalseMarker = 3,
    doubleMarker = 4,
    stringMarker = 5,
    int64Marker = 6,
    arrayMarker = 7,
    binaryMarker = 8
};

// Walks the bytes as JUCE's ValueTree and var readers do, failing where they would read past the
// end, allocate or recurse on a claim, or read the stream out of step with what JUCE's writers make.
class TreeReader
{
public:
    TreeReader (const unsigned char* begin, const unsigned char* end) : next (begin), limit (end) {}

    bool readTree (int depth)
    {
        if (depth > maxPrivateTreeDepth || ! skipName())
            return false;

        int count = 0;

        if (! readCount (count))
            return false;

        for (int i = 0; i < count; ++i)
            if (! skipName() || ! readVar (depth))
                return false;

        if (! readCount (count))
            return false;

        for (int i = 0; i < count; ++i)
            if (! readTree (depth + 1))
                return false;

        return true;
    }

private:
    // JUCE's compressed int: a byte giving the count of little-endian bytes that follow (at most 4)
    // and, in its top bit, the sign. A value past INT_MAX turns negative in JUCE's cast, and negating
    // INT_MIN is undefined there, so both are refused along with every negative length.
    bool readLength (std::uint32_t& value)
    {
        if (next == limit)
            return false;

        const auto sizeByte = *next++;
        const auto numBytes = (std::size_t) (sizeByte & 0x7f);

        if (numBytes > 4 || (std::size_t) (limit - next) < numBytes)
            return false;

        value = 0;

        for (std::size_t i = 0; i < numBytes; ++i)
            value |= (std::uint32_t) next[i] << (8 * i);

        next += numBytes;
        return value <= 0x7fffffffu && ((sizeByte & 0x80) == 0 || value == 0);
    }

    // JUCE reserves storage for a count of children before it reads one.
    bool readCount (int& count)
    {
        std::uint32_t value = 0;

        if (! readLength (value) || value > (std::uint32_t) maxPrivateTreeEntries)
            return false;

        count = (int) value;
        return true;
    }

    // A type or property name: not empty, its terminating zero inside the tree.
    bool skipName()
    {
        const auto* end = static_cast<const unsigned char*> (std::memchr (next, 0, (std::size_t) (limit - next)));

        if (end == nullptr || end == next)
            return false;

        next = end + 1;
        return true;
    }

    bool readVar (int depth)
    {
        std::uint32_t numBytes = 0;

        if (! readLength (numBytes))
            return false;

        if (numBytes == 0)
            return true;

        if ((std::size_t) (limit - next) < numBytes)
            return false;

        const auto varMarker = *next;
        const auto* payload = next + 1;
        const auto payloadBytes = (std::size_t) numBytes - 1;
        next = payload + payloadBytes;

        switch (varMarker)
        {
            case intMarker:         return payloadBytes == 4;
            case boolTrueMarker:
            case boolFalseMarker:   return payloadBytes == 0;
            case doubleMarker:
            case int64Marker:       return payloadBytes == 8;
            // JUCE's writer ends the text with its zero; the reader decodes it up to the payload's end.
            case stringMarker:      return payloadBytes > 0 && payload[payloadBytes - 1] == 0;
            case arrayMarker:       return readArray (payload, next, depth + 1);
            default:                return true; // binary and unknown kinds: skipped or copied by length
        }
    }

    // JUCE reads a list's elements from the stream whatever its length says; they must fill that
    // length exactly for both to agree.
    bool readArray (const unsigned char* begin, const unsigned char* end, int depth)
    {
        if (depth > maxPrivateTreeDepth)
            return false;

        TreeReader elements (begin, end);
        int count = 0;

        if (! elements.readCount (count))
            return false;

        for (int i = 0; i < count; ++i)
            if (! elements.readVar (depth))
                return false;

        return elements.next == end;
    }

    const unsigned char* next;
    const unsigned char* const limit;
};
} // namespace

bool isPrivateTreeSafe (const unsigned char* data, std::size_t size)
{
    return size <= maxPrivateTreeBytes && TreeReader (data, data + size).readTree (1);
}

bool isComponentStateSafe (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    const auto sectionFrame = leadingBytes + sizeFieldBytes + markerBytes;

    // The client looks for its section only in a state long enough for the marker and size field.
    if (size < markerBytes + sizeFieldBytes || std::memcmp (bytes + size - markerBytes, marker, markerBytes) != 0)
        return true;

    std::uint64_t treeBytes = 0;

    for (std::size_t i = 0; i < sizeFieldBytes; ++i)
        treeBytes |= (std::uint64_t) bytes[size - markerBytes - sizeFieldBytes + i] << (8 * i);

    if (treeBytes > maxPrivateTreeBytes || size < minChunkBytes + sectionFrame + treeBytes)
        return false;

    // The client skips reading a tree of no bytes.
    const auto* tree = bytes + size - markerBytes - sizeFieldBytes - treeBytes;
    return treeBytes == 0 || isPrivateTreeSafe (tree, (std::size_t) treeBytes);
}
