#pragma once

#include "pluginterfaces/base/ibstream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

// A state as hosts hand it to IComponent::setState: the stream may report its size or not, give the
// bytes in pieces smaller than asked (IBStream allows it), or, as the SDK's file stream does, report
// more than it holds and answer kResultFalse on the short read at its end.
class HostStream : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    struct Kind
    {
        bool sized = true;
        Steinberg::int32 pieceBytes = 0; // the most one read gives; 0 for as many as asked
        Steinberg::int64 sizeClaimedBeyond = 0; // reported past the bytes held
        bool shortReadFails = false; // a read that reaches the end answers kResultFalse
    };

    HostStream (std::vector<unsigned char> heldBytes, Kind streamKind)
        : bytes (std::move (heldBytes)), kind (streamKind)
    {
    }

    virtual ~HostStream() = default;

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto left = (Steinberg::int64) bytes.size() - std::min (position, (Steinberg::int64) bytes.size());
        auto count = std::min ((Steinberg::int64) std::max (numBytes, 0), left);

        if (kind.pieceBytes > 0)
            count = std::min (count, (Steinberg::int64) kind.pieceBytes);

        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, (size_t) count);

        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = (Steinberg::int32) count;

        const auto reachedTheEnd = count < numBytes && count == left;
        return kind.shortReadFails && reachedTheEnd ? Steinberg::kResultFalse : Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32*) override
    {
        return Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (Steinberg::int64) bytes.size();

        if (base + pos < 0)
            return Steinberg::kInvalidArgument;

        position = base + pos;

        if (result != nullptr)
            *result = position;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kInvalidArgument;

        *pos = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = (Steinberg::int64) bytes.size() + kind.sizeClaimedBeyond;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override { return Steinberg::kResultFalse; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        QUERY_INTERFACE (iid, obj, Steinberg::FUnknown::iid, Steinberg::IBStream)
        QUERY_INTERFACE (iid, obj, Steinberg::IBStream::iid, Steinberg::IBStream)

        if (kind.sized)
            QUERY_INTERFACE (iid, obj, Steinberg::ISizeableStream::iid, Steinberg::ISizeableStream)

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }

    Steinberg::uint32 PLUGIN_API release() override
    {
        const auto left = --references;

        if (left == 0)
            delete this;

        return left;
    }

private:
    const std::vector<unsigned char> bytes;
    const Kind kind;
    Steinberg::int64 position = 0;
    std::atomic<Steinberg::uint32> references { 1 };
};
