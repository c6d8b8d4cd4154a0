#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ipluginbase.h>
#pragma GCC diagnostic pop

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

// JUCE's VST3 client, renamed at build time (JuceClientEntry.h). It hands out one shared factory,
// which it builds behind an unguarded first-call check and deletes when its last reference goes.
extern "C" Steinberg::IPluginFactory* PLUGIN_API juceGetPluginFactory();

namespace
{
using namespace Steinberg;

// Calls into JUCE's entry point and the releases that may delete its factory are serialised, so that
// no two threads build it at once and none takes a reference to one that is being deleted.
std::mutex& juceFactoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

IPluginFactory3* acquireJuceFactory()
{
    const std::lock_guard<std::mutex> lock (juceFactoryMutex());
    auto* factory = juceGetPluginFactory();
    void* factory3 = nullptr;
    factory->queryInterface (IPluginFactory3::iid, &factory3);
    factory->release(); // the query's reference stays
    return static_cast<IPluginFactory3*> (factory3);
}

void releaseJuceFactory (IPluginFactory3* factory)
{
    const std::lock_guard<std::mutex> lock (juceFactoryMutex());
    factory->release();
}

// What the factory describes, read once from JUCE's answers and kept for the module's life.
struct ClassTable
{
    explicit ClassTable (IPluginFactory3& juce)
    {
        juce.getFactoryInfo (&factoryInfo);

        for (int32 index = 0; index < juce.countClasses(); ++index)
        {
            Entry entry {};
            juce.getClassInfo2 (index, &entry.info2);
            juce.getClassInfoUnicode (index, &entry.infoW);
            entries.push_back (entry);
        }
    }

    struct Entry
    {
        PClassInfo2 info2;
        PClassInfoW infoW;
    };

    PFactoryInfo factoryInfo;
    std::vector<Entry> entries;
};

// A new factory for each call of GetPluginFactory. It answers the descriptions and every bad argument
// itself and leaves instance creation and the host context to JUCE's factory.
class PluginFactory final : public IPluginFactory3
{
public:
    PluginFactory() : juce (acquireJuceFactory()), table (classTable (*juce)) {}

    ~PluginFactory() { releaseJuceFactory (juce); }

    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;

        for (const auto* known : { &IPluginFactory3::iid, &IPluginFactory2::iid, &IPluginFactory::iid, &FUnknown::iid })
        {
            if (FUnknownPrivate::iidEqual (interfaceId, known->toTUID()))
            {
                addRef();
                *obj = static_cast<IPluginFactory3*> (this);
                return kResultOk;
            }
        }

        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return ++refCount; }

    uint32 PLUGIN_API release() override
    {
        const auto remaining = --refCount;

        if (remaining == 0)
            delete this;

        return remaining;
    }

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override
    {
        if (info == nullptr)
            return kInvalidArgument;

        *info = table.factoryInfo;
        return kResultOk;
    }

    int32 PLUGIN_API countClasses() override { return (int32) table.entries.size(); }

    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
    {
        const auto* entry = find (index, info);

        if (entry == nullptr)
            return kInvalidArgument;

        const auto& from = entry->info2;
        std::memcpy (info->cid, from.cid, sizeof (TUID));
        info->cardinality = from.cardinality;
        std::memcpy (info->category, from.category, sizeof (info->category));
        std::memcpy (info->name, from.name, sizeof (info->name));
        return kResultOk;
    }

    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        const auto* entry = find (index, info);

        if (entry == nullptr)
            return kInvalidArgument;

        *info = entry->info2;
        return kResultOk;
    }

    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
    {
        const auto* entry = find (index, info);

        if (entry == nullptr)
            return kInvalidArgument;

        *info = entry->infoW;
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (FIDString cid, FIDString interfaceId, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;

        *obj = nullptr;

        if (cid == nullptr || interfaceId == nullptr)
            return kInvalidArgument;

        return juce->createInstance (cid, interfaceId, obj);
    }

    tresult PLUGIN_API setHostContext (FUnknown* context) override { return juce->setHostContext (context); }

private:
    // Built under the thread-safe initialisation of a function-local static: two threads asking a
    // fresh module at once see it built exactly once.
    static const ClassTable& classTable (IPluginFactory3& juceFactory)
    {
        static const ClassTable instance (juceFactory);
        return instance;
    }

    const ClassTable::Entry* find (int32 index, const void* info) const
    {
        if (info == nullptr || index < 0 || (size_t) index >= table.entries.size())
            return nullptr;

        return &table.entries[(size_t) index];
    }

    std::atomic<uint32> refCount { 1 };
    IPluginFactory3* const juce;
    const ClassTable& table;
};
} // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return new PluginFactory();
}
