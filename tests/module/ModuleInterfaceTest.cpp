#include <gtest/gtest.h>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/common/memorystream.h"
#include "tests/support/HostStream.h"

#if SMTG_OS_WINDOWS
 #include <windows.h>
 #include <shlobj.h>
#else
 #include <dlfcn.h>
 #include <pthread.h>
#endif

#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

// Talks to the built module through nothing but its exports and the VST3 interfaces, in the order a
// host uses them. No JUCE code runs on this side. The same tests run on Linux and, under Wine, on
// Windows.
namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

using GetFactoryFunction = IPluginFactory* (*) ();

// The module as the platform's loader sees it. Its entry and exit calls are ModuleEntry and
// ModuleExit on Linux, InitDll and ExitDll on Windows.
class LoadedModule
{
public:
    explicit LoadedModule (const std::filesystem::path& file)
    {
       #if SMTG_OS_WINDOWS
        handle = LoadLibraryW (file.c_str());
        error = "LoadLibraryW failed with " + std::to_string (GetLastError());
       #else
        handle = dlopen (file.c_str(), RTLD_NOW | RTLD_LOCAL);
        error = handle == nullptr ? dlerror() : "";
       #endif
    }

    ~LoadedModule()
    {
        if (handle == nullptr)
            return;

       #if SMTG_OS_WINDOWS
        FreeLibrary (handle);
       #else
        dlclose (handle);
       #endif
    }

    bool isOpen() const { return handle != nullptr; }

    template <typename Function>
    Function find (const char* name) const
    {
       #if SMTG_OS_WINDOWS
        return reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (handle, name)));
       #else
        return reinterpret_cast<Function> (dlsym (handle, name));
       #endif
    }

    bool hasEntryPoints() const
    {
        return find<void*> (entryName) != nullptr && find<void*> (exitName) != nullptr
            && find<void*> ("GetPluginFactory") != nullptr;
    }

    bool enter() const
    {
       #if SMTG_OS_WINDOWS
        return find<bool (*) ()> (entryName)();
       #else
        return find<bool (*) (void*)> (entryName) (handle);
       #endif
    }

    bool exit() const { return find<bool (*) ()> (exitName)(); }

   #if SMTG_OS_WINDOWS
    static constexpr const char* entryName = "InitDll";
    static constexpr const char* exitName = "ExitDll";
    HMODULE handle;
   #else
    static constexpr const char* entryName = "ModuleEntry";
    static constexpr const char* exitName = "ModuleExit";
    void* handle;
   #endif

    std::string error;
};

// A folder of the test run's own, where the plug-in's profile folder is too.
std::filesystem::path gScratch;

LoadedModule* gModule = nullptr;
GetFactoryFunction gGetFactory = nullptr;
IPluginFactory* gFactory = nullptr;

class ModuleEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        gModule = new LoadedModule (VOSSMERE_PLUGIN_BINARY);
        ASSERT_TRUE (gModule->isOpen()) << gModule->error;
        ASSERT_TRUE (gModule->hasEntryPoints());

        gGetFactory = gModule->find<GetFactoryFunction> ("GetPluginFactory");
        ASSERT_TRUE (gModule->enter());
        gFactory = gGetFactory();
        ASSERT_NE (gFactory, nullptr);
    }

    void TearDown() override
    {
        if (gFactory != nullptr)
            gFactory->release();

        gFactory = nullptr;

        if (gModule != nullptr && gModule->isOpen())
            EXPECT_TRUE (gModule->exit());

        delete gModule;
        gModule = nullptr;
    }
};

// A VST3 string as UTF-16 text. TChar is char16_t on Linux but wchar_t with MinGW, so tests that
// also run in the Windows build compare VST3 strings through this.
std::u16string utf16 (const TChar* text)
{
    std::u16string result;

    while (*text != 0)
        result += (char16_t) *text++;

    return result;
}

// The id a host knows a parameter by: 31 × h + c over the ID's characters, bit 31 cleared.
ParamID vst3Id (const std::string& parameterId)
{
    uint32 hash = 0;

    for (auto c : parameterId)
        hash = 31 * hash + (uint32) (unsigned char) c;

    return hash & 0x7fffffffu;
}

const char* const kParameterIds[] {
    "rate", "sync", "syncDiv", "reverse", "freeze", "multiply", "ripple", "scan", "offset", "invert",
    "gravity", "depth", "resonance", "analog", "areaLow", "areaHigh", "areaGain", "areaSlope", "release",
    "width", "inGain", "outGain", "mix", "mod1Shape", "mod1Rate", "mod1Depth", "mod2Shape", "mod2Rate",
    "mod2Depth", "mod3Shape", "mod3Rate", "mod3Depth",
};

constexpr ParamID kBypassId = 0x62797073; // 'byps'

// A text in its fixed-size field: the characters, a terminating zero, and zeros to the end.
template <typename Char, size_t size>
testing::AssertionResult holdsText (const Char (&field)[size], const std::string& text)
{
    for (size_t i = 0; i < size; ++i)
    {
        const auto expected = i < text.size() ? (Char) (unsigned char) text[i] : (Char) 0;

        if (field[i] != expected)
            return testing::AssertionFailure() << "\"" << text << "\" differs at " << i << " of " << size;
    }

    return testing::AssertionSuccess();
}

template <typename Struct>
std::vector<char> bytesOf (const Struct& s)
{
    const auto* begin = reinterpret_cast<const char*> (&s);
    return { begin, begin + sizeof (Struct) };
}

std::string uuidText (const TUID id)
{
    char8 text[33] {};
    FUID::fromTUID (id).toString (text);
    return text;
}

// Windows builds store a class id in the COM order: the first word little-endian, then the two
// halves of the second word each little-endian, then the last eight bytes as written. On Linux the
// SDK keeps all four words big-endian. The 32-digit text form is the same everywhere.
#if SMTG_OS_WINDOWS
constexpr unsigned char kComponentId[16] { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA,
                                           'K', 's', 'v', 'k', 'V', 's', 'm', 'r' };
constexpr unsigned char kControllerId[16] { 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB,
                                            'K', 's', 'v', 'k', 'V', 's', 'm', 'r' };
#else
constexpr unsigned char kComponentId[16] { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB,
                                           'K', 's', 'v', 'k', 'V', 's', 'm', 'r' };
constexpr unsigned char kControllerId[16] { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD,
                                            'K', 's', 'v', 'k', 'V', 's', 'm', 'r' };
#endif

template <typename Byte>
std::vector<unsigned char> idBytes (const Byte* id)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (id);
    return { bytes, bytes + 16 };
}

FIDString classId (const unsigned char (&id)[16])
{
    return reinterpret_cast<FIDString> (id);
}

struct ExpectedClass
{
    const unsigned char (&id)[16];
    const char* uuid;
    const char* category;
};

// PClassInfo carries the first four fields; PClassInfo2 and its UTF-16 twin PClassInfoW carry them all.
template <typename Info>
void expectClass (const Info& info, const ExpectedClass& expected)
{
    EXPECT_EQ (idBytes (info.cid), idBytes (expected.id));
    EXPECT_EQ (uuidText (info.cid), expected.uuid);
    EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
    EXPECT_TRUE (holdsText (info.category, expected.category));
    EXPECT_TRUE (holdsText (info.name, "Vossmere"));

    if constexpr (! std::is_same_v<Info, PClassInfo>)
    {
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_TRUE (holdsText (info.subCategories, "Fx|Filter"));
        EXPECT_TRUE (holdsText (info.vendor, "Pellmarch"));
        EXPECT_TRUE (holdsText (info.version, "1.0.4"));
        EXPECT_TRUE (holdsText (info.sdkVersion, "VST 3.8.0"));
    }
}

// One plug-in instance as a host sets it up: component, then its controller, connected directly.
struct Instance
{
    Instance()
    {
        void* object = nullptr;
        EXPECT_EQ (gFactory->createInstance (classId (kComponentId), IComponent::iid, &object),
                   kResultOk);
        component = owned (static_cast<IComponent*> (object));
        EXPECT_EQ (component->initialize (nullptr), kResultOk);
        processor = FUnknownPtr<IAudioProcessor> (component);

        TUID controllerClass {};
        EXPECT_EQ (component->getControllerClassId (controllerClass), kResultOk);
        EXPECT_EQ (idBytes (controllerClass), idBytes (kControllerId));

        object = nullptr;
        EXPECT_EQ (gFactory->createInstance (controllerClass, IEditController::iid, &object), kResultOk);
        controller = owned (static_cast<IEditController*> (object));
        EXPECT_EQ (controller->initialize (nullptr), kResultOk);

        componentPoint = FUnknownPtr<Vst::IConnectionPoint> (component);
        controllerPoint = FUnknownPtr<Vst::IConnectionPoint> (controller);
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);

        syncController();
    }

    ~Instance()
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
        controller->terminate();
        component->terminate();
    }

    void syncController()
    {
        auto stream = owned (new MemoryStream);
        component->getState (stream);
        stream->seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (stream);
    }

    // Hosts switch on the buses they connect; JUCE's client passes audio only through those.
    void activateAudioBuses()
    {
        EXPECT_EQ (component->activateBus (kAudio, kInput, 0, true), kResultTrue);
        EXPECT_EQ (component->activateBus (kAudio, kOutput, 0, true), kResultTrue);
    }

    // Every parameter, bypass included, goes somewhere of its own away from its default (a step
    // apart for each, so that a restore that drops or swaps parameters shows); stepped ones to one
    // of their steps.
    void moveEveryParameter (double step)
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            ParameterInfo info {};
            controller->getParameterInfo (i, info);
            auto value = info.defaultNormalizedValue < 0.5 ? 0.8 - step * i : 0.2 + step * i;

            if (info.stepCount > 0)
                value = std::round (value * info.stepCount) / info.stepCount;

            controller->setParamNormalized (info.id, value);
        }
    }

    std::vector<unsigned char> componentState() const
    {
        auto stream = owned (new MemoryStream);
        EXPECT_EQ (component->getState (stream), kResultOk);
        const auto* bytes = reinterpret_cast<const unsigned char*> (stream->getData());
        return { bytes, bytes + stream->getSize() };
    }

    std::vector<ParamValue> parameterValues() const
    {
        std::vector<ParamValue> values;

        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            ParameterInfo info {};
            controller->getParameterInfo (i, info);
            values.push_back (controller->getParamNormalized (info.id));
        }

        return values;
    }

    IPtr<IComponent> component;
    IPtr<IAudioProcessor> processor;
    IPtr<IEditController> controller;
    IPtr<Vst::IConnectionPoint> componentPoint, controllerPoint;
};

TEST (ModuleFactory, DescribesTheVendorAndBothClasses)
{
    PFactoryInfo factoryInfo;
    ASSERT_EQ (gFactory->getFactoryInfo (&factoryInfo), kResultOk);
    EXPECT_TRUE (holdsText (factoryInfo.vendor, "Pellmarch"));
    EXPECT_TRUE (holdsText (factoryInfo.url, ""));
    EXPECT_TRUE (holdsText (factoryInfo.email, ""));
    EXPECT_EQ (factoryInfo.flags, 16);

    ASSERT_EQ (gFactory->countClasses(), 2);

    FUnknownPtr<IPluginFactory3> factory3 (gFactory);
    ASSERT_TRUE (factory3);

    const ExpectedClass entries[] {
        { kComponentId, "ABCDEF019182FAEB4B73766B56736D72", "Audio Module Class" },
        { kControllerId, "ABCDEF011234ABCD4B73766B56736D72", "Component Controller Class" },
    };

    for (int32 index = 0; index < 2; ++index)
    {
        SCOPED_TRACE (index);

        PClassInfo info;
        ASSERT_EQ (gFactory->getClassInfo (index, &info), kResultOk);
        expectClass (info, entries[index]);

        PClassInfo2 info2;
        ASSERT_EQ (factory3->getClassInfo2 (index, &info2), kResultOk);
        expectClass (info2, entries[index]);

        PClassInfoW infoW;
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &infoW), kResultOk);
        expectClass (infoW, entries[index]);
    }

    // Asking for the factory again gives the same answers, byte for byte.
    auto again = owned (gGetFactory());
    FUnknownPtr<IPluginFactory3> again3 (again);
    ASSERT_TRUE (again3);

    PFactoryInfo againInfo;
    ASSERT_EQ (again->getFactoryInfo (&againInfo), kResultOk);
    EXPECT_EQ (bytesOf (againInfo), bytesOf (factoryInfo));

    for (int32 index = 0; index < 2; ++index)
    {
        PClassInfo2 first, second;
        factory3->getClassInfo2 (index, &first);
        again3->getClassInfo2 (index, &second);
        EXPECT_EQ (bytesOf (second), bytesOf (first));

        PClassInfoW firstW, secondW;
        factory3->getClassInfoUnicode (index, &firstW);
        again3->getClassInfoUnicode (index, &secondW);
        EXPECT_EQ (bytesOf (secondW), bytesOf (firstW));
    }
}

TEST (ModuleFactory, RefusesMissingOutputsAndUnknownClasses)
{
    FUnknownPtr<IPluginFactory3> factory3 (gFactory);
    ASSERT_TRUE (factory3);

    EXPECT_EQ (gFactory->getFactoryInfo (nullptr), kInvalidArgument);
    EXPECT_EQ (gFactory->getClassInfo (0, nullptr), kInvalidArgument);
    EXPECT_EQ (factory3->getClassInfo2 (0, nullptr), kInvalidArgument);
    EXPECT_EQ (factory3->getClassInfoUnicode (1, nullptr), kInvalidArgument);

    unsigned char unknownId[16];
    std::memcpy (unknownId, kComponentId, 16);
    unknownId[15] ^= 0x20;

    void* object = &object;
    EXPECT_EQ (gFactory->createInstance (classId (unknownId), IComponent::iid, &object), kNoInterface);
    EXPECT_EQ (object, nullptr);

    EXPECT_EQ (gFactory->createInstance (classId (kComponentId), IComponent::iid, nullptr), kInvalidArgument);

    object = &object;
    EXPECT_EQ (gFactory->createInstance (nullptr, IComponent::iid, &object), kInvalidArgument);
    EXPECT_EQ (object, nullptr);

    object = &object;
    EXPECT_EQ (gFactory->createInstance (classId (kComponentId), nullptr, &object), kInvalidArgument);
    EXPECT_EQ (object, nullptr);
}

// An index outside the two entries is refused, and the host's structure keeps every byte it had.
template <typename Info, typename Query>
void expectRefusedUntouched (Query query)
{
    Info info;
    std::memset (&info, 0x5a, sizeof (info));
    const auto before = bytesOf (info);
    EXPECT_EQ (query (&info), kInvalidArgument);
    EXPECT_EQ (bytesOf (info), before);
}

TEST (ModuleFactory, RefusesClassIndicesOutOfRangeWithoutWriting)
{
    FUnknownPtr<IPluginFactory3> factory3 (gFactory);
    ASSERT_TRUE (factory3);

    for (const int32 index : { -1, 2, 3, 1000, INT32_MIN, INT32_MAX })
    {
        SCOPED_TRACE (index);
        expectRefusedUntouched<PClassInfo> ([&] (auto* info) { return gFactory->getClassInfo (index, info); });
        expectRefusedUntouched<PClassInfo2> ([&] (auto* info) { return factory3->getClassInfo2 (index, info); });
        expectRefusedUntouched<PClassInfoW> ([&] (auto* info) { return factory3->getClassInfoUnicode (index, info); });
    }
}

// Each call hands the host a factory of its own, which it alone holds.
TEST (ModuleFactory, GivesANewFactoryWithOneReferencePerCall)
{
    auto* first = gGetFactory();
    auto* second = gGetFactory();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first, second);
    EXPECT_NE (first, gFactory);

    for (auto* factory : { first, second })
    {
        EXPECT_EQ (factory->addRef(), 2u);
        EXPECT_EQ (factory->release(), 1u);
        EXPECT_EQ (factory->release(), 0u);
    }

    // A released factory leaves the others working.
    EXPECT_EQ (gFactory->countClasses(), 2);
}

// What one thread reads from a factory: the factory information and both class entries.
std::vector<char> factoryAnswers (IPluginFactory& factory)
{
    std::vector<char> answers;
    const auto append = [&answers] (const auto& s)
    {
        const auto bytes = bytesOf (s);
        answers.insert (answers.end(), bytes.begin(), bytes.end());
    };

    PFactoryInfo info {};
    factory.getFactoryInfo (&info);
    append (info);
    append (factory.countClasses());

    FUnknownPtr<IPluginFactory3> factory3 (&factory);

    for (int32 index = 0; index < factory.countClasses(); ++index)
    {
        PClassInfo2 info2 {};
        PClassInfoW infoW {};
        factory3->getClassInfo2 (index, &info2);
        factory3->getClassInfoUnicode (index, &infoW);
        append (info2);
        append (infoW);
    }

    return answers;
}

// A fresh copy of the module, loaded beside the one the other tests use, so that its first factory
// call has not happened yet; two threads then ask it at the same moment.
TEST (ModuleFactory, TwoThreadsQueryingAFreshModuleGetTheSameAnswers)
{
    const auto copy = gScratch / "FreshCopy.vst3";
    std::filesystem::copy_file (VOSSMERE_PLUGIN_BINARY, copy, std::filesystem::copy_options::overwrite_existing);

    const LoadedModule module (copy);
    ASSERT_TRUE (module.isOpen()) << module.error;
    ASSERT_TRUE (module.hasEntryPoints());
    auto* getFactory = module.find<GetFactoryFunction> ("GetPluginFactory");
    ASSERT_NE (getFactory, gGetFactory);
    ASSERT_TRUE (module.enter());

    std::atomic<int> ready { 0 };
    std::array<IPluginFactory*, 2> factories {};
    std::array<std::vector<char>, 2> answers;
    std::vector<std::thread> threads;

    for (size_t t = 0; t < 2; ++t)
    {
        threads.emplace_back ([&, t]
        {
            for (++ready; ready.load() < 2;)
                std::this_thread::yield();

            factories[t] = getFactory();
            answers[t] = factoryAnswers (*factories[t]);
        });
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_NE (factories[0], factories[1]);
    EXPECT_EQ (answers[0], answers[1]);
    EXPECT_EQ (answers[0], factoryAnswers (*gFactory));

    for (auto* factory : factories)
        EXPECT_EQ (factory->release(), 0u);

    // With every factory released, the next one starts over and answers the same.
    auto* again = getFactory();
    EXPECT_EQ (factoryAnswers (*again), answers[0]);
    EXPECT_EQ (again->release(), 0u);

    EXPECT_TRUE (module.exit());
}

TEST (ModuleInstance, ControllerListsTheParametersThenBypass)
{
    Instance instance;
    auto& controller = *instance.controller;

    ASSERT_EQ (controller.getParameterCount(), 33);

    std::set<ParamID> ids;
    std::vector<ParameterInfo> infos (33);

    for (int32 i = 0; i < 33; ++i)
    {
        ASSERT_EQ (controller.getParameterInfo (i, infos[(size_t) i]), kResultOk);
        ids.insert (infos[(size_t) i].id);
        EXPECT_EQ (infos[(size_t) i].flags & ParameterInfo::kIsProgramChange, 0) << i;
    }

    EXPECT_EQ (ids.size(), 33u);

    for (size_t i = 0; i < 32; ++i)
    {
        EXPECT_EQ (infos[i].id, vst3Id (kParameterIds[i])) << kParameterIds[i];
        EXPECT_EQ (infos[i].flags & ParameterInfo::kIsBypass, 0) << kParameterIds[i];
    }

    EXPECT_EQ (infos[0].id, 3493088u);
    EXPECT_EQ (utf16 (infos[0].title), u"Rate");
    EXPECT_EQ (infos[22].id, 108124u);
    EXPECT_EQ (utf16 (infos[22].title), u"Mix");

    EXPECT_EQ (infos[32].id, kBypassId);
    EXPECT_EQ (utf16 (infos[32].title), u"Bypass");
    EXPECT_NE (infos[32].flags & ParameterInfo::kIsBypass, 0);
    EXPECT_EQ (infos[32].defaultNormalizedValue, 0.0);
}

// Hosts show the program list that JUCE publishes for the one program; a blank entry fails validation.
TEST (ModuleInstance, NamesItsOneProgram)
{
    Instance instance;
    FUnknownPtr<IUnitInfo> units (instance.controller);
    ASSERT_TRUE (units);

    ASSERT_EQ (units->getProgramListCount(), 1);
    ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultTrue);
    EXPECT_EQ (list.programCount, 1);

    UnitInfo root {};
    ASSERT_EQ (units->getUnitInfo (0, root), kResultTrue);
    EXPECT_EQ (root.programListId, list.id);

    String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultTrue);
    EXPECT_EQ (utf16 (name), u"Init");
}

// Hosts that let the user type a value hand the text to getParamValueByString and set what comes
// back: typed text lands on the value it names, a value's own text reads back to that value, and
// text that names no value gives the value the parameter has.
TEST (ModuleInstance, TypedTextGivesTheValueItNamesOrTheCurrentOne)
{
    Instance instance;
    auto& controller = *instance.controller;

    const auto valueFor = [&controller] (const char* id, const std::u16string& text)
    {
        std::basic_string<TChar> vstText (text.begin(), text.end());
        ParamValue value = -1.0;
        EXPECT_EQ (controller.getParamValueByString (vst3Id (id), vstText.data(), value), kResultOk);
        return value;
    };

    EXPECT_NEAR (valueFor ("mix", u"50 %"), 0.5, 1.0e-6);
    EXPECT_NEAR (valueFor ("invert", u"-50"), 0.25, 1.0e-6);
    EXPECT_NEAR (valueFor ("syncDiv", u"4 bars"), 6.0 / 9.0, 1.0e-6);

    for (const auto* id : { "areaLow", "release", "rate", "depth", "syncDiv", "mod2Shape", "sync" })
    {
        String128 text {};
        ASSERT_EQ (controller.getParamStringByValue (vst3Id (id), 0.75, text), kResultOk);
        String128 again {};
        controller.getParamStringByValue (vst3Id (id), valueFor (id, utf16 (text)), again);
        EXPECT_EQ (utf16 (again), utf16 (text)) << id;

        ASSERT_EQ (controller.setParamNormalized (vst3Id (id), valueFor (id, utf16 (text))), kResultOk);
        const auto current = controller.getParamNormalized (vst3Id (id));

        for (const auto* other : { u"", u"abc", u"1.2.3", u"12 apples" })
            EXPECT_EQ (valueFor (id, other), current) << id;
    }
}

TEST (ModuleInstance, HasOneStereoInputAndOutputAndNoEventBuses)
{
    Instance instance;
    auto& component = *instance.component;
    auto& processor = *instance.processor;

    EXPECT_EQ (component.getBusCount (kEvent, kInput), 0);
    EXPECT_EQ (component.getBusCount (kEvent, kOutput), 0);

    const std::pair<BusDirection, const char16_t*> buses[] { { kInput, u"Input" }, { kOutput, u"Output" } };

    for (const auto& [direction, name] : buses)
    {
        ASSERT_EQ (component.getBusCount (kAudio, direction), 1);

        BusInfo info {};
        ASSERT_EQ (component.getBusInfo (kAudio, direction, 0, info), kResultTrue);
        EXPECT_EQ (info.mediaType, kAudio);
        EXPECT_EQ (info.direction, direction);
        EXPECT_EQ (info.channelCount, 2);
        EXPECT_EQ (utf16 (info.name), name);
        EXPECT_EQ (info.busType, kMain);
        EXPECT_NE (info.flags & BusInfo::kDefaultActive, 0u);

        SpeakerArrangement arrangement = 0;
        ASSERT_EQ (processor.getBusArrangement (direction, 0, arrangement), kResultTrue);
        EXPECT_EQ (arrangement, SpeakerArr::kStereo);
    }

    // A mono source is accepted on the input; the output stays stereo.
    SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo;
    EXPECT_EQ (processor.setBusArrangements (&mono, 1, &stereo, 1), kResultTrue);
    EXPECT_NE (processor.setBusArrangements (&stereo, 1, &mono, 1), kResultTrue);
}

TEST (ModuleInstance, ComponentStateRestoresEveryParameterIntoAnotherInstance)
{
    Instance first;
    first.moveEveryParameter (0.005);
    first.syncController();
    const auto saved = first.parameterValues();

    auto stream = owned (new MemoryStream);
    ASSERT_EQ (first.component->getState (stream), kResultOk);

    // The plug-in's own chunk comes first, then the client's section, marked at its very end.
    const auto* bytes = reinterpret_cast<const unsigned char*> (stream->getData());
    const auto size = (size_t) stream->getSize();
    const std::string marker = "JUCEPrivateData";
    ASSERT_GT (size, 9 + 16 + marker.size());
    EXPECT_EQ (std::string (bytes, bytes + 4), "VC2!");

    uint32 xmlLength = 0;
    std::memcpy (&xmlLength, bytes + 4, 4);
    const auto chunkSize = 9 + (size_t) xmlLength;
    ASSERT_LT (chunkSize + 16 + marker.size(), size);
    EXPECT_EQ (std::string (bytes + 8, bytes + 8 + 39), R"(<?xml version="1.0" encoding="UTF-8"?> )");
    EXPECT_EQ (bytes[chunkSize - 1], 0);

    uint64 leadingZero = 1, privateSize = 0;
    std::memcpy (&leadingZero, bytes + chunkSize, 8);
    std::memcpy (&privateSize, bytes + size - marker.size() - 8, 8);
    EXPECT_EQ (leadingZero, 0u);
    EXPECT_EQ (chunkSize + 8 + privateSize + 8 + marker.size(), size);
    EXPECT_EQ (std::string (bytes + size - marker.size(), bytes + size), marker);

    Instance second;
    const auto defaults = second.parameterValues();
    stream->seek (0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ (second.component->setState (stream), kResultTrue);
    second.syncController();
    const auto restored = second.parameterValues();

    ASSERT_EQ (restored.size(), 33u);

    for (size_t i = 0; i < restored.size(); ++i)
    {
        EXPECT_NE (saved[i], defaults[i]) << i;
        EXPECT_NEAR (restored[i], saved[i], 1.0e-6) << i;
    }
}

// Runs work on a thread with a stack of 512 KB, as small as a host's thread may have.
void runOnSmallStack (const std::function<void()>& work)
{
    constexpr size_t stackBytes = 512 * 1024;
   #if SMTG_OS_WINDOWS
    const auto run = [] (LPVOID w) -> DWORD
    {
        (*static_cast<const std::function<void()>*> (w))();
        return 0;
    };
    auto* thread = CreateThread (nullptr, stackBytes, run, const_cast<std::function<void()>*> (&work),
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE (thread, nullptr);
    WaitForSingleObject (thread, INFINITE);
    CloseHandle (thread);
   #else
    const auto run = [] (void* w) -> void*
    {
        (*static_cast<const std::function<void()>*> (w))();
        return nullptr;
    };
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, stackBytes);
    pthread_t thread;
    const auto created = pthread_create (&thread, &attributes, run, const_cast<std::function<void()>*> (&work));
    pthread_attr_destroy (&attributes);
    ASSERT_EQ (created, 0);
    pthread_join (thread, nullptr);
   #endif
}

using Bytes = std::vector<unsigned char>;

const std::string kPrivateMarker = "JUCEPrivateData";
constexpr size_t kSectionFrame = 8 + 8 + 15; // the leading bytes, the size field and the marker

void appendText (Bytes& bytes, const std::string& text)
{
    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back (0);
}

// JUCE's compressed int: the count of little-endian bytes that follow, then the bytes.
void appendCompressed (Bytes& bytes, uint32 value)
{
    Bytes digits;

    for (; value > 0; value >>= 8)
        digits.push_back ((unsigned char) value);

    bytes.push_back ((unsigned char) digits.size());
    bytes.insert (bytes.end(), digits.begin(), digits.end());
}

// A variant as JUCE writes it: its length (the kind's byte and the payload), the kind, the payload.
Bytes variant (unsigned char kind, const Bytes& payload)
{
    Bytes bytes;
    appendCompressed (bytes, (uint32) payload.size() + 1);
    bytes.push_back (kind);
    bytes.insert (bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// The client's private tree: one level, the given properties, no children.
Bytes privateTree (const std::vector<std::pair<std::string, Bytes>>& properties)
{
    Bytes tree;
    appendText (tree, kPrivateMarker);
    appendCompressed (tree, (uint32) properties.size());

    for (const auto& [name, value] : properties)
    {
        appendText (tree, name);
        tree.insert (tree.end(), value.begin(), value.end());
    }

    appendCompressed (tree, 0);
    return tree;
}

Bytes bypassVariant (bool bypassed) { return variant (bypassed ? 2 : 3, {}); }

// The two saved states of one set of parameters, bypass on and off, and the plug-in's chunk in them.
struct OwnStates
{
    Bytes bypassOn, bypassOff, chunk;
};

const OwnStates& ownStates()
{
    static const OwnStates states = []
    {
        Instance source;
        source.moveEveryParameter (0.005);
        OwnStates made;
        source.controller->setParamNormalized (kBypassId, 1.0);
        made.bypassOn = source.componentState();
        source.controller->setParamNormalized (kBypassId, 0.0);
        made.bypassOff = source.componentState();

        uint64 treeBytes = 0;
        std::memcpy (&treeBytes, made.bypassOff.data() + made.bypassOff.size() - 23, 8);
        made.chunk.assign (made.bypassOff.begin(), made.bypassOff.end() - (ptrdiff_t) (treeBytes + kSectionFrame));
        return made;
    }();

    return states;
}

Bytes withSection (const Bytes& chunk, const Bytes& tree, uint64 sizeField)
{
    auto state = chunk;
    state.resize (state.size() + 8, 0);
    state.insert (state.end(), tree.begin(), tree.end());

    for (int i = 0; i < 8; ++i)
        state.push_back ((unsigned char) (sizeField >> (8 * i)));

    state.insert (state.end(), kPrivateMarker.begin(), kPrivateMarker.end());
    return state;
}

Bytes withSection (const Bytes& chunk, const Bytes& tree) { return withSection (chunk, tree, tree.size()); }

// The saved state with bypass off, its size field replaced by what `field` makes of the state's length.
Bytes withSizeField (const std::function<uint64 (uint64 stateSize, uint64 treeSize)>& field)
{
    auto state = ownStates().bypassOff;
    const auto sizeAt = state.size() - 23;
    uint64 treeSize = 0;
    std::memcpy (&treeSize, state.data() + sizeAt, 8);
    const auto value = field (state.size(), treeSize);

    for (size_t i = 0; i < 8; ++i)
        state[sizeAt + i] = (unsigned char) (value >> (8 * i));

    return state;
}

constexpr int kDeepLevels = 3000;

Bytes treeNestedDeep()
{
    Bytes tree;
    appendText (tree, kPrivateMarker);

    for (int level = 0; level < kDeepLevels; ++level)
    {
        appendCompressed (tree, 0);
        appendCompressed (tree, 1);
        appendText (tree, "t");
    }

    appendCompressed (tree, 0);
    appendCompressed (tree, 0);
    return tree;
}

Bytes arrayNestedDeep()
{
    Bytes value { 0 };

    for (int level = 0; level < kDeepLevels; ++level)
    {
        Bytes elements;
        appendCompressed (elements, 1);
        elements.insert (elements.end(), value.begin(), value.end());
        value = variant (7, elements);
    }

    return privateTree ({ { "Bypass", value } });
}

// A tree whose count of properties or of children (after none of the other) is INT_MAX.
Bytes treeClaiming (bool properties)
{
    Bytes tree;
    appendText (tree, kPrivateMarker);

    if (! properties)
        appendCompressed (tree, 0);

    appendCompressed (tree, 0x7fffffff);
    return tree;
}

Bytes stringPastTheSection()
{
    Bytes tree;
    appendText (tree, kPrivateMarker);
    appendCompressed (tree, 1);
    appendText (tree, "Bypass");
    appendCompressed (tree, 200);
    tree.push_back (5);
    appendText (tree, "x");
    appendCompressed (tree, 0);
    return tree;
}

// The saved state with bypass off, every occurrence of `from` in its XML replaced by `to`.
Bytes withXmlReplaced (const std::string& from, const std::string& to)
{
    const auto& own = ownStates().bypassOff;
    std::string text (own.begin(), own.end());

    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);

    return { text.begin(), text.end() };
}

// What a component state gives an instance that holds other settings, bypass on: a refusal that
// leaves every byte of its state as it was, or a restore to one of the plug-in's own saved states.
enum class Outcome { refused, bypassOn, bypassOff };

struct StateRow
{
    const char* name;
    std::function<Bytes()> state;
    Outcome outcome;
};

// Each refused row was taken (or crashed the host) before the section was checked, or, for a chunk
// the plug-in refuses, was answered kResultTrue with the section's bypass applied.
const StateRow kStateRows[] {
    { "OwnStateBypassOn", [] { return ownStates().bypassOn; }, Outcome::bypassOn },
    { "OwnStateBypassOff", [] { return ownStates().bypassOff; }, Outcome::bypassOff },
    // An older host's project: the bypass stays as it was.
    { "BareChunk", [] { return ownStates().chunk; }, Outcome::bypassOn },
    { "PropertyAddedByALaterClient", [] {
          return withSection (ownStates().chunk, privateTree ({ { "Bypass", bypassVariant (false) },
                                                               { "Later", variant (1, { 7, 0, 0, 0 }) } }));
      }, Outcome::bypassOff },
    { "BrokenXml", [] { return withXmlReplaced ("</PARAMETERS>", "</PARAMETERX>"); }, Outcome::refused },
    { "ForeignRoot", [] { return withXmlReplaced ("PARAMETERS", "PARAMETRES"); }, Outcome::refused },
    { "SizeFieldNear2To63", [] { return withSizeField ([] (uint64, uint64) { return ((uint64) 1 << 63) + 64; }); }, Outcome::refused },
    { "SizeFieldReachingPastTheStart", [] { return withSizeField ([] (uint64 state, uint64) { return state - 23 + 1; }); }, Outcome::refused },
    { "SizeFieldOfTheStateLength", [] { return withSizeField ([] (uint64 state, uint64) { return state; }); }, Outcome::refused },
    { "SizeFieldOneByteTooLarge", [] { return withSizeField ([] (uint64, uint64 tree) { return tree + 1; }); }, Outcome::refused },
    { "SizeFieldMaximum", [] { return withSizeField ([] (uint64, uint64) { return ~(uint64) 0; }); }, Outcome::refused },
    { "TreeNested3000Levels", [] { return withSection (ownStates().chunk, treeNestedDeep()); }, Outcome::refused },
    { "ArrayNested3000Levels", [] { return withSection (ownStates().chunk, arrayNestedDeep()); }, Outcome::refused },
    { "TreeClaimingInt32MaxChildren", [] { return withSection (ownStates().chunk, treeClaiming (false)); }, Outcome::refused },
    { "TreeClaimingInt32MaxProperties", [] { return withSection (ownStates().chunk, treeClaiming (true)); }, Outcome::refused },
    { "StringLengthPastTheSection", [] { return withSection (ownStates().chunk, stringPastTheSection()); }, Outcome::refused },
};

struct StreamKind
{
    const char* name;
    HostStream::Kind kind;
};

// Before, the sized reader read each piece to the start of its block, and gave up with nothing on a
// short read answered kResultFalse; the unsized reader then went on from the end of the stream.
const StreamKind kStreamKinds[] {
    { "Sized", {} },
    { "Unsized", { false } },
    { "SizedInPiecesOf1", { true, 1 } },
    { "SizedInPiecesOf100", { true, 100 } },
    { "SizedInPiecesOf1024", { true, 1024 } },
    { "SizeClaimedBeyondAndShortReadFails", { true, 0, 100, true } },
};

class ComponentState : public testing::TestWithParam<std::tuple<StateRow, StreamKind>> {};

TEST_P (ComponentState, IsRefusedUntouchedOrRestored)
{
    const auto& [row, stream] = GetParam();
    const auto state = row.state();

    Instance instance;
    instance.moveEveryParameter (0.011);
    instance.controller->setParamNormalized (kBypassId, 1.0);
    const auto before = instance.componentState();
    ASSERT_NE (before, ownStates().bypassOn);

    // From a host's thread with a small stack, as a project may be loaded.
    auto hostStream = owned (new HostStream (state, stream.kind));
    tresult result = kInternalError;
    runOnSmallStack ([&] { result = instance.component->setState (hostStream); });

    switch (row.outcome)
    {
        case Outcome::refused:
            EXPECT_EQ (result, kResultFalse);
            EXPECT_EQ (instance.componentState(), before);
            break;

        case Outcome::bypassOn:
        case Outcome::bypassOff:
        {
            const auto bypassed = row.outcome == Outcome::bypassOn;
            EXPECT_EQ (result, kResultTrue);
            EXPECT_EQ (instance.componentState(), bypassed ? ownStates().bypassOn : ownStates().bypassOff);
            instance.syncController();
            EXPECT_EQ (instance.controller->getParamNormalized (kBypassId), bypassed ? 1.0 : 0.0);
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (ModuleInstance, ComponentState,
                          testing::Combine (testing::ValuesIn (kStateRows), testing::ValuesIn (kStreamKinds)),
                          [] (const testing::TestParamInfo<std::tuple<StateRow, StreamKind>>& info)
                          {
                              return std::string (std::get<0> (info.param).name) + "Through"
                                   + std::get<1> (info.param).name;
                          });

// An empty stream, of either kind, holds no state to take.
TEST (ModuleInstance, EmptyStreamIsRefused)
{
    Instance instance;
    const auto before = instance.componentState();

    for (const auto sized : { true, false })
    {
        auto stream = owned (new HostStream ({}, { sized }));
        EXPECT_EQ (instance.component->setState (stream), kResultFalse) << sized;
        EXPECT_EQ (instance.componentState(), before) << sized;
    }
}

// One block of host buffers for the main input (of the given width) and the stereo output.
struct HostBlock
{
    HostBlock (int32 numInputChannels, int32 numSamples)
        : in ((size_t) numInputChannels, std::vector<float> ((size_t) numSamples)),
          out (2, std::vector<float> ((size_t) numSamples))
    {
        for (auto& channel : in)
            inPointers.push_back (channel.data());

        for (auto& channel : out)
            outPointers.push_back (channel.data());

        inputBus.numChannels = numInputChannels;
        inputBus.channelBuffers32 = inPointers.data();
        outputBus.numChannels = 2;
        outputBus.channelBuffers32 = outPointers.data();

        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
    }

    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPointers, outPointers;
    AudioBusBuffers inputBus {}, outputBus {};
    ProcessData data;
};

// Set up and switched on as a host does before its first block.
void startProcessing (Instance& instance, int32 blockSize)
{
    ProcessSetup setup { kRealtime, kSample32, blockSize, 48000.0 };
    ASSERT_EQ (instance.processor->canProcessSampleSize (kSample32), kResultTrue);
    ASSERT_EQ (instance.processor->setupProcessing (setup), kResultTrue);
    instance.activateAudioBuses();
    ASSERT_EQ (instance.component->setActive (true), kResultTrue);
    ASSERT_EQ (instance.processor->setProcessing (true), kResultTrue);
}

void stopProcessing (Instance& instance)
{
    EXPECT_EQ (instance.processor->setProcessing (false), kResultTrue);
    EXPECT_EQ (instance.component->setActive (false), kResultTrue);
}

TEST (ModuleInstance, ProcessesStereoBlocksOnceSetUpAndActive)
{
    Instance instance;
    constexpr int32 blockSize = 256;
    ASSERT_NO_FATAL_FAILURE (startProcessing (instance, blockSize));

    // The filters ring on after the input stops, over a second at the highest resonance.
    EXPECT_GT (instance.processor->getTailSamples(), 48000u);

    HostBlock host (2, blockSize);

    ProcessContext context {};
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    host.data.processContext = &context;

    for (int block = 0; block < 8; ++block)
    {
        for (size_t c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                host.in[c][(size_t) i] = 0.25f * std::sin (0.05f * (float) (block * blockSize + i) + (float) c);

        context.projectTimeSamples = block * blockSize;
        context.projectTimeMusic = context.projectTimeSamples / 48000.0 * 2.0;

        ASSERT_EQ (instance.processor->process (host.data), kResultTrue);

        auto peak = 0.0f;

        for (const auto& channel : host.out)
        {
            for (const auto sample : channel)
            {
                ASSERT_TRUE (std::isfinite (sample));
                peak = std::max (peak, std::abs (sample));
            }
        }

        // The tone comes through the bank, not silence.
        EXPECT_GT (peak, 0.01f) << block;
    }

    stopProcessing (instance);
}

// The host's side of one parameter change, at the first sample of a block.
class OneParameterChange : public IParameterChanges, public IParamValueQueue
{
public:
    OneParameterChange (ParamID idToChange, ParamValue newValue) : id (idToChange), value (newValue) {}

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int32 PLUGIN_API getParameterCount() override { return 1; }
    IParamValueQueue* PLUGIN_API getParameterData (int32 index) override { return index == 0 ? this : nullptr; }
    IParamValueQueue* PLUGIN_API addParameterData (const ParamID&, int32&) override { return nullptr; }

    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, ParamValue& pointValue) override
    {
        if (index != 0)
            return kResultFalse;

        sampleOffset = 0;
        pointValue = value;
        return kResultOk;
    }

    tresult PLUGIN_API addPoint (int32, ParamValue, int32&) override { return kResultFalse; }

private:
    ParamID id;
    ParamValue value;
};

// A host that bypasses an instance fed from a mono track hears that track on both sides.
TEST (ModuleInstance, BypassedMonoInputComesOutOnBothChannels)
{
    Instance instance;
    SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo;
    ASSERT_EQ (instance.processor->setBusArrangements (&mono, 1, &stereo, 1), kResultTrue);

    constexpr int32 blockSize = 256;
    ASSERT_NO_FATAL_FAILURE (startProcessing (instance, blockSize));

    HostBlock host (1, blockSize);
    OneParameterChange bypass (kBypassId, 1.0);
    host.data.inputParameterChanges = &bypass;

    for (int block = 0; block < 4; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
            host.in[0][(size_t) i] = 0.25f * std::sin (0.05f * (float) (block * blockSize + i));

        ASSERT_EQ (instance.processor->process (host.data), kResultTrue);
        EXPECT_EQ (host.out[0], host.in[0]) << block;
        EXPECT_EQ (host.out[1], host.in[0]) << block;
    }

    stopProcessing (instance);
}
// The licence, its additional terms and the third-party notices travel inside the bundle.
TEST (ModuleBundle, CarriesTheLicenceFiles)
{
    const auto resources = std::filesystem::path (VOSSMERE_PLUGIN_BINARY).parent_path().parent_path() / "Resources";

    for (const auto* name : { "LICENSE", "NOTICE", "THIRD-PARTY-NOTICES" })
    {
        const auto file = resources / name;
        EXPECT_TRUE (std::filesystem::is_regular_file (file)) << name;
        EXPECT_GT (std::filesystem::file_size (file), 1000u) << name;
    }
}

#if SMTG_OS_WINDOWS
// Exactly the three entry points, under the ordinals that hosts may import them by.
TEST (ModuleExports, AreTheEntryPointsUnderTheirOrdinals)
{
    const auto* base = reinterpret_cast<const unsigned char*> (gModule->handle);
    const auto& dos = *reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    const auto& nt = *reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dos.e_lfanew);
    const auto& directory = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    ASSERT_NE (directory.VirtualAddress, 0u);

    const auto& exports = *reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*> (base + directory.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*> (base + exports.AddressOfNames);
    const auto* nameOrdinals = reinterpret_cast<const WORD*> (base + exports.AddressOfNameOrdinals);

    std::map<std::string, DWORD> ordinals;

    for (DWORD i = 0; i < exports.NumberOfNames; ++i)
        ordinals[reinterpret_cast<const char*> (base + names[i])] = exports.Base + nameOrdinals[i];

    const std::map<std::string, DWORD> expected { { "ExitDll", 1 }, { "GetPluginFactory", 2 }, { "InitDll", 3 } };
    EXPECT_EQ (ordinals, expected);
    EXPECT_EQ (exports.NumberOfFunctions, 3u);

    for (const auto& [name, ordinal] : expected)
    {
        const auto byOrdinal = GetProcAddress (gModule->handle, MAKEINTRESOURCEA (ordinal));
        EXPECT_NE (byOrdinal, nullptr) << name;
        EXPECT_EQ (byOrdinal, GetProcAddress (gModule->handle, name.c_str())) << name;
    }
}
#endif
} // namespace


// The plug-in creates its preset folder in the user's profile folder; the run moves that into a
// fresh folder of its own, which it returns (empty when it cannot). On Windows the profile is the
// shell's (CSIDL_PROFILE), which only Wine lets a process move, through the user name it reports; on
// Windows itself the run stops rather than touch the real profile.
#if SMTG_OS_WINDOWS
std::filesystem::path moveProfileFolder (const std::string& name)
{
    const auto user = std::filesystem::path (name).wstring();
    SetEnvironmentVariableW (L"WINEUSERNAME", user.c_str());

    wchar_t profile[MAX_PATH] {};
    SHGetSpecialFolderPathW (nullptr, profile, CSIDL_PROFILE, FALSE);
    const std::filesystem::path folder (profile);
    return folder.filename() == user ? folder : std::filesystem::path();
}
#else
std::filesystem::path moveProfileFolder (const std::string& name)
{
    const auto folder = std::filesystem::temp_directory_path() / name;
    return setenv ("HOME", folder.c_str(), 1) == 0 ? folder : std::filesystem::path();
}
#endif

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    gScratch = moveProfileFolder ("vossmere-module-home-" + std::to_string (std::random_device{}()));

    if (gScratch.empty() || ! std::filesystem::create_directories (gScratch))
    {
        std::fputs ("The profile folder could not be moved for the tests; stopping.\n", stderr);
        return 1;
    }

    testing::AddGlobalTestEnvironment (new ModuleEnvironment);

    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all (gScratch);
    return result;
}
