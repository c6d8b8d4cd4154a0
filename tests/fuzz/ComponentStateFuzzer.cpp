// Hands arbitrary bytes to the component's IComponent::setState, as a host restoring a project does:
// through the plug-in's factory and JUCE's VST3 client, both compiled in. The component takes exactly
// the states that pass the section check; one it refuses leaves its state byte for byte as it was,
// and one it takes saves a state that restores into a second instance to the same bytes.

#include "FuzzSupport.h"

#include "engine/vst3/ComponentStateCheck.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace
{
using namespace Steinberg;

using Bytes = std::vector<unsigned char>;

std::filesystem::path homeFolder;

void removeHomeFolder()
{
    std::filesystem::remove_all (homeFolder);
}

// The plug-in keeps its presets in the user's profile folder: a fresh one, removed at exit.
void moveHomeFolder()
{
    std::string folder = (std::filesystem::temp_directory_path() / "vossmere-fuzz-home-XXXXXX").string();
    fuzzCheck (mkdtemp (folder.data()) != nullptr, "no home folder could be made");
    homeFolder = folder;
    setenv ("HOME", folder.c_str(), 1);
    std::atexit (removeHomeFolder);
}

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
        moveHomeFolder();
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

tresult restore (Vst::IComponent& component, const void* data, size_t size)
{
    auto stream = owned (new MemoryStream (const_cast<void*> (data), (TSize) size));
    return component.setState (stream);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    components();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;

    auto& [session, mirror] = components();
    const auto before = stateOf (*session);
    const auto result = restore (*session, data, size);
    const bool taken = result == kResultTrue;

    // An empty stream is refused before it reaches the check.
    fuzzCheck (taken == (size > 0 && isComponentStateSafe (data, size)), "the component's answer is not the check's");

    if (! taken)
    {
        fuzzCheck (result == kResultFalse, "a refused state gave an answer other than kResultFalse");
        fuzzCheck (stateOf (*session) == before, "a refused state changed the component's state");
        return 0;
    }

    const auto saved = stateOf (*session);
    fuzzCheck (restore (*mirror, saved.data(), saved.size()) == kResultTrue, "a saved state is refused");
    fuzzCheck (stateOf (*mirror) == saved, "a saved state does not restore to the same state");
    return 0;
}
