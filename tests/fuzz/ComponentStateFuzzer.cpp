// Hands arbitrary bytes to the component's IComponent::setState, as a host restoring a project does:
// through the plug-in's factory and JUCE's VST3 client, both compiled in, and through whichever kind
// of stream the input's first three bytes choose. The component takes exactly the states that pass
// the section check and whose chunk the plug-in takes, answering kResultTrue; one it refuses is
// answered kResultFalse and leaves its state byte for byte as it was, and one it takes saves a state
// that restores into a second instance, through the same kind of stream, to the same bytes.

#include "FuzzSupport.h"

#include "engine/StateChunk.h"
#include "engine/vst3/ComponentStateCheck.h"
#include "tests/support/HostStream.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>

#include <cstring>
#include <vector>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace
{
using namespace Steinberg;

using Bytes = std::vector<unsigned char>;

IPtr<Vst::IComponent> createComponent (IPluginFactory& factory)
{
    for (int32 index = 0; index < factory.countClasses(); ++index)
    {
        PClassInfo info {};
        factory.getClassInfo (index, &info);

        if (std::strcmp (info.category, kVstAudioEffectClass) != 0)
            continue;

        void* object = nullptr;
        factory.createInstance (info.cid, Vst::IComponent::iid, &object);
        auto component = owned (static_cast<Vst::IComponent*> (object));
        fuzzCheck (component != nullptr && component->initialize (nullptr) == kResultOk, "no component was made");
        return component;
    }

    fuzzCheck (false, "the factory has no component");
    return {};
}

struct Components
{
    IPtr<Vst::IComponent> session, mirror;
};

// Both live to the end of the process: libFuzzer leaves through exit().
Components& components()
{
    static auto* made = []
    {
        // Moves the user's profile folder, where the plug-in keeps its presets, to a fresh one first.
        fuzzedProcessor();
        auto* factory = GetPluginFactory();
        auto* both = new Components { createComponent (*factory), createComponent (*factory) };
        factory->release();
        return both;
    }();

    return *made;
}

Bytes stateOf (Vst::IComponent& component)
{
    auto stream = owned (new MemoryStream);
    fuzzCheck (component.getState (stream) == kResultOk, "the component's state could not be saved");
    const auto* bytes = reinterpret_cast<const unsigned char*> (stream->getData());
    return { bytes, bytes + stream->getSize() };
}

tresult restore (Vst::IComponent& component, const Bytes& state, HostStream::Kind kind)
{
    auto stream = owned (new HostStream (state, kind));
    return component.setState (stream);
}

// The first byte's bit 0 takes the stream's size away; bit 1 makes it claim 100 bytes more than it
// holds and answer kResultFalse on its short read at the end. The next two, little-endian, give the
// most one read hands over (0: as many as asked). The rest is the state.
HostStream::Kind streamKind (const std::uint8_t* choice)
{
    HostStream::Kind kind;
    kind.sized = (choice[0] & 1) == 0;
    kind.pieceBytes = choice[1] | (choice[2] << 8);

    if ((choice[0] & 2) != 0)
    {
        kind.sizeClaimedBeyond = 100;
        kind.shortReadFails = true;
    }

    return kind;
}

// The plug-in's chunk is what precedes the client's section, when the state ends in one.
size_t chunkBytes (const Bytes& state)
{
    constexpr char marker[] = "JUCEPrivateData";
    constexpr size_t markerBytes = sizeof (marker) - 1, sectionFrame = 8 + 8 + markerBytes;

    if (state.size() < markerBytes + 8 || std::memcmp (state.data() + state.size() - markerBytes, marker, markerBytes) != 0)
        return state.size();

    std::uint64_t treeBytes = 0;

    for (size_t i = 0; i < 8; ++i)
        treeBytes |= (std::uint64_t) state[state.size() - markerBytes - 8 + i] << (8 * i);

    return state.size() - sectionFrame - (size_t) treeBytes;
}

bool componentTakes (const Bytes& state)
{
    return ! state.empty() && isComponentStateSafe (state.data(), state.size())
        && readStateChunk (state.data(), (int) chunkBytes (state), fuzzedProcessor().apvts).has_value();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    components();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > (1u << 20))
        return 0;

    const auto kind = streamKind (data);
    const Bytes state (data + 3, data + size);

    auto& [session, mirror] = components();
    const auto before = stateOf (*session);
    const auto result = restore (*session, state, kind);
    const bool taken = result == kResultTrue;

    fuzzCheck (taken == componentTakes (state), "the component's answer is not what the check and the chunk give");

    if (! taken)
    {
        fuzzCheck (result == kResultFalse, "a refused state gave an answer other than kResultFalse");
        fuzzCheck (stateOf (*session) == before, "a refused state changed the component's state");
        return 0;
    }

    const auto saved = stateOf (*session);
    fuzzCheck (restore (*mirror, saved, kind) == kResultTrue, "a saved state is refused");
    fuzzCheck (stateOf (*mirror) == saved, "a saved state does not restore to the same state");
    return 0;
}
