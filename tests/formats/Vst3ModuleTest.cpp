/*
 * Loads the built VST3 module with dlopen, calls its ModuleEntry and takes its IPluginFactory,
 * then acts as a host on instances made from it. Vst3Instance::open creates the first audio-effect
 * class's component and initialises it, then creates and initialises its controller and connects
 * the two both ways. playNote then activates buses, sets up and starts processing, and runs blocks
 * with a note-on in the first block and at most one parameter point. The HostObject subclasses
 * supply each block's parameter changes and events. Owned releases each interface when dropped,
 * and the fixture tears down the instance before the factory.
 */
#include "support/TempHome.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The built VST3 module, loaded and driven as a host drives it: its factory makes the
// component and its edit controller, connected to each other; the host reads and sets
// parameters through IEditController and plays through IAudioProcessor. Without the plug-in
// formats there is no module and these tests skip.

namespace
{
#if defined(QUORIND_VST3_BINARY)
// Path of the built module, given at build time; it is empty when the formats are off, and SetUp
// turns that into a skip.
const char* const vst3Binary = QUORIND_VST3_BINARY;
#else
const char* const vst3Binary = "";
#endif

using namespace Steinberg;

struct Releaser
{
    // Interfaces arrive with a reference the caller owns; dropping an Owned pointer gives that
    // reference back.
    void operator() (FUnknown* object) const { object->release(); }
};

template <typename Interface>
using Owned = std::unique_ptr<Interface, Releaser>;

// Null when the object does not offer the interface; on success the result owns the reference that
// queryInterface added.
template <typename Interface>
Owned<Interface> queried (FUnknown& object, const TUID iid)
{
    void* result = nullptr;
    return Owned<Interface> (object.queryInterface (iid, &result) == kResultOk ? static_cast<Interface*> (result)
                                                                               : nullptr);
}

// The class and interface IDs are passed as byte strings, the form createInstance takes.
template <typename Interface>
Owned<Interface> created (IPluginFactory& factory, const TUID cid, const TUID iid)
{
    void* result = nullptr;
    const auto status = factory.createInstance (reinterpret_cast<FIDString> (cid), reinterpret_cast<FIDString> (iid),
                                                &result);
    return Owned<Interface> (status == kResultOk ? static_cast<Interface*> (result) : nullptr);
}

// The host's side of one block: at most one point for one parameter, and note events. The
// host owns them, so they count no references.
template <typename Interface>
class HostObject : public Interface
{
public:
    // Queries always fail, so the plug-in can reach only the interface it was handed.
    tresult PLUGIN_API queryInterface (const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class OnePointQueue : public HostObject<Vst::IParamValueQueue>
{
public:
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    // There is always exactly one point, at sample 0, so a host value applies from the start of
    // its block.
    int32 PLUGIN_API getPointCount() override { return 1; }
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& pointValue) override
    {
        if (index != 0)
            return kInvalidArgument;
        sampleOffset = 0;
        pointValue = value;
        return kResultTrue;
    }
    // The queue is input only; a write back from the plug-in reports failure.
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

    Vst::ParamID id = 0;
    Vst::ParamValue value = 0.0;
};

class BlockChanges : public HostObject<Vst::IParameterChanges>
{
public:
    // playNote sets hasPoint per block; when it is false the plug-in sees no parameter changes at
    // all.
    int32 PLUGIN_API getParameterCount() override { return hasPoint ? 1 : 0; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return hasPoint && index == 0 ? &queue : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    OnePointQueue queue;
    bool hasPoint = false;
};

class BlockEvents : public HostObject<Vst::IEventList>
{
public:
    int32 PLUGIN_API getEventCount() override { return (int32) events.size(); }
    // An index outside the list gives kInvalidArgument and leaves event as it was.
    tresult PLUGIN_API getEvent (int32 index, Vst::Event& event) override
    {
        if (index < 0 || index >= getEventCount())
            return kInvalidArgument;
        event = events[(size_t) index];
        return kResultTrue;
    }
    tresult PLUGIN_API addEvent (Vst::Event&) override { return kResultFalse; }

    std::vector<Vst::Event> events;
};

// One instance as a host makes it: the component and its edit controller, connected.
class Vst3Instance
{
public:
    // Takes the first class whose category is the audio effect class; the loop stops once a
    // component exists. Both objects are initialised without a host context. playNote uses
    // component unchecked, so open must succeed first.
    bool open (IPluginFactory& factory, std::string& error)
    {
        for (int32 index = 0; index < factory.countClasses() && component == nullptr; ++index)
        {
            PClassInfo info;
            if (factory.getClassInfo (index, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                component = created<Vst::IComponent> (factory, info.cid, Vst::IComponent_iid);
        }
        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            return fail (error, "no component");

        TUID controllerClass {};
        if (component->getControllerClassId (controllerClass) != kResultOk)
            return fail (error, "no controller class");
        controller = created<Vst::IEditController> (factory, controllerClass, Vst::IEditController_iid);
        if (controller == nullptr || controller->initialize (nullptr) != kResultOk)
            return fail (error, "no controller");

        componentPoint = queried<Vst::IConnectionPoint> (*component, Vst::IConnectionPoint_iid);
        controllerPoint = queried<Vst::IConnectionPoint> (*controller, Vst::IConnectionPoint_iid);
        // The connection is made in both directions, and the destructor undoes both before
        // terminate.
        if (componentPoint == nullptr || controllerPoint == nullptr
            || componentPoint->connect (controllerPoint.get()) != kResultOk
            || controllerPoint->connect (componentPoint.get()) != kResultOk)
            return fail (error, "the component and the controller do not connect");

        return true;
    }

    // A host's value for one parameter, in one block.
    struct HostPoint
    {
        int block;
        Vst::ParamID id;
        Vst::ParamValue value;
    };

    // Plays one note at 48 kHz for some blocks of 256 samples and gives the first output
    // bus's samples, block by block and channel by channel.

    bool playNote (int blocks, std::optional<HostPoint> point, std::vector<float>& output, std::string& error)
    {
        // Per direction, channels owns the samples, pointers holds each bus's channel pointer
        // array, and buses holds the AudioBusBuffers pointing into pointers. buses is built only
        // after every pointer list is complete, since adding to a list can move its array.
        constexpr int32 blockLength = 256;
        std::vector<std::vector<float>> channels[2];
        std::vector<std::vector<float*>> pointers[2];
        std::vector<Vst::AudioBusBuffers> buses[2];
        // Vst::kInput and Vst::kOutput are 0 and 1, so they index the two-element arrays directly.
        for (const auto direction : { Vst::kInput, Vst::kOutput })
        {
            for (int32 index = 0; index < component->getBusCount (Vst::kAudio, direction); ++index)
            {
                Vst::BusInfo info {};
                component->getBusInfo (Vst::kAudio, direction, index, info);
                // Every audio bus is activated and each of its channels gets a zeroed buffer, so
                // input buses stay silent.
                component->activateBus (Vst::kAudio, direction, index, true);
                auto& busChannels = channels[direction];
                pointers[direction].emplace_back();
                for (int32 channel = 0; channel < info.channelCount; ++channel)
                {
                    busChannels.emplace_back ((size_t) blockLength, 0.0f);
                    pointers[direction].back().push_back (busChannels.back().data());
                }
            }
            for (auto& busPointers : pointers[direction])
            {
                Vst::AudioBusBuffers bus;
                bus.numChannels = (int32) busPointers.size();
                bus.channelBuffers32 = busPointers.data();
                buses[direction].push_back (bus);
            }
        }
        if (buses[Vst::kOutput].empty())
            return fail (error, "no output bus");
        // Event input buses are activated so the note-on events can be delivered.
        for (int32 index = 0; index < component->getBusCount (Vst::kEvent, Vst::kInput); ++index)
            component->activateBus (Vst::kEvent, Vst::kInput, index, true);

        // setupProcessing comes before setActive, and setProcessing(true) after it. active records
        // that setActive succeeded, so the destructor turns it off only then.
        processor = queried<Vst::IAudioProcessor> (*component, Vst::IAudioProcessor_iid);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockLength, 48000.0 };
        if (processor == nullptr || processor->setupProcessing (setup) != kResultOk
            || component->setActive (true) != kResultOk)
            return fail (error, "no audio processing");
        active = true;
        processor->setProcessing (true);

        BlockChanges changes;
        BlockEvents events;
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockLength;
        data.numInputs = (int32) buses[Vst::kInput].size();
        data.inputs = buses[Vst::kInput].data();
        data.numOutputs = (int32) buses[Vst::kOutput].size();
        data.outputs = buses[Vst::kOutput].data();
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;

        output.clear();
        for (int block = 0; block < blocks; ++block)
        {
            events.events.clear();
            if (block == 0)
            {
                Vst::Event noteOn {};
                noteOn.type = Vst::Event::kNoteOnEvent;
                // Channel 0, pitch 60, no tuning, velocity 0.8, length 0, note ID -1.
                noteOn.noteOn = { 0, 60, 0.0f, 0.8f, 0, -1 };
                events.events.push_back (noteOn);
            }
            // The host point goes out only in its own block; with 40 blocks and block 10, blocks 0
            // to 9 and 11 to 39 carry no changes.
            changes.hasPoint = point.has_value() && point->block == block;
            if (changes.hasPoint)
            {
                changes.queue.id = point->id;
                changes.queue.value = point->value;
            }

            if (processor->process (data) != kResultOk)
                return fail (error, "process failed");
            // Only the first output bus is collected, its channels one after another within each
            // block; 40 blocks of two channels give 40 * 2 * 256 = 20480 samples.
            for (const auto* channel : pointers[Vst::kOutput].front())
                output.insert (output.end(), channel, channel + blockLength);
        }
        return true;
    }

    // Teardown reverses setup: stop processing, deactivate, disconnect both ways, then terminate
    // the controller and the component. The Owned members release afterwards in reverse
    // declaration order, processor first.
    ~Vst3Instance()
    {
        if (processor != nullptr)
            processor->setProcessing (false);
        if (active)
            component->setActive (false);
        if (controllerPoint != nullptr && componentPoint != nullptr)
        {
            controllerPoint->disconnect (componentPoint.get());
            componentPoint->disconnect (controllerPoint.get());
        }
        if (controller != nullptr)
            controller->terminate();
        if (component != nullptr)
            component->terminate();
    }

    Owned<Vst::IComponent> component;
    Owned<Vst::IEditController> controller;
    Owned<Vst::IConnectionPoint> componentPoint, controllerPoint;
    Owned<Vst::IAudioProcessor> processor;
    bool active = false;

private:
    static bool fail (std::string& error, const char* what)
    {
        error = what;
        return false;
    }
};

class Vst3ModuleTest : public TempHomeTest
{
protected:
    // The module is called through ModuleEntry with its library handle before the factory is asked
    // for, and the library stays loaded.
    void SetUp() override
    {
        TempHomeTest::SetUp();

        const juce::File binary (juce::String::fromUTF8 (vst3Binary));
        if (binary.getFullPathName().isEmpty() || ! binary.existsAsFile())
            GTEST_SKIP() << "the VST3 module is not built (plug-in formats off)";

        // Kept loaded to the end of the process: the module's framework copy keeps statics
        // that must not be unloaded under it.
        void* library = dlopen (vst3Binary, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (library, nullptr) << dlerror();

        using ModuleEntry = bool (*) (void*);
        const auto entry = reinterpret_cast<ModuleEntry> (dlsym (library, "ModuleEntry"));
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry (library));

        using GetFactory = IPluginFactory* (*) ();
        const auto getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory"));
        ASSERT_NE (getFactory, nullptr);
        // The fixture owns the factory's reference and releases it in TearDown, after the
        // instance.
        factory.reset (getFactory());
        ASSERT_NE (factory, nullptr);

        instance = std::make_unique<Vst3Instance>();
        std::string error;
        ASSERT_TRUE (instance->open (*factory, error)) << error;

        auto& controller = *instance->controller;
        // The info of every parameter the controller lists is kept for the tests; an empty list
        // fails setup.
        for (int32 index = 0; index < controller.getParameterCount(); ++index)
        {
            Vst::ParameterInfo info {};
            ASSERT_EQ (controller.getParameterInfo (index, info), kResultOk);
            parameters.push_back (info);
        }
        ASSERT_FALSE (parameters.empty());
    }

    // The instance is released before the factory, and the base class's teardown runs last.
    void TearDown() override
    {
        instance.reset();
        factory.reset();
        TempHomeTest::TearDown();
    }

    // ParameterInfo titles are UTF-16 and are converted to UTF-8 for messages and comparisons.
    static std::string titleOf (const Vst::ParameterInfo& info)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)))
            .toStdString();
    }

    Owned<IPluginFactory> factory;
    std::unique_ptr<Vst3Instance> instance;
    std::vector<Vst::ParameterInfo> parameters;
};
} // namespace

// Every parameter the controller lists (the instrument's, the bypass and the framework's
// MIDI controller parameters) reads back what the processor's parameters would hold: a NaN
// leaves the value as it was, anything else is held to 0..1.
TEST_F (Vst3ModuleTest, AHostsValueReadsBackAsTheParameterHoldsIt)
{
    auto& controller = *instance->controller;
    constexpr double previous = 0.25;
    const auto infinity = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* name;
        double hostValue;
        double readBack;
    };
    const Case cases[] = {
        { "NaN", std::numeric_limits<double>::quiet_NaN(), previous },
        { "negative NaN", -std::numeric_limits<double>::quiet_NaN(), previous },
        { "+infinity", infinity, 1.0 },
        { "-infinity", -infinity, 0.0 },
        { "above 1", 1.5, 1.0 },
        { "below 0", -0.5, 0.0 },
        { "the largest double", std::numeric_limits<double>::max(), 1.0 },
        { "inside 0..1", 0.75, 0.75 },
    };

    for (const auto& testCase : cases)
    {
        int wrong = 0;
        std::string firstWrong;

        for (const auto& parameter : parameters)
        {
            // Each parameter is set to 0.25 first, so the NaN cases have a known value to keep.
            controller.setParamNormalized (parameter.id, previous);
            controller.setParamNormalized (parameter.id, testCase.hostValue);
            const auto readBack = controller.getParamNormalized (parameter.id);

            // The negated == makes a NaN read-back count as wrong. Every wrong parameter is
            // counted, and only the first is described.
            if (! (readBack == testCase.readBack) && wrong++ == 0)
                firstWrong = titleOf (parameter) + " reads back " + std::to_string (readBack);
        }

        EXPECT_EQ (wrong, 0) << testCase.name << ": " << wrong << " of " << parameters.size()
                             << " parameters, first " << firstWrong;
    }
}

// A host's NaN for one of the framework's MIDI controller parameters sends no controller
// message: with a NaN for all-notes-off in the middle of a note, the instrument plays on
// sample for sample as without it (the framework made it a controller value of 0).
TEST_F (Vst3ModuleTest, ANaNForAMidiControllerParameterSendsNoMessage)
{
    constexpr int blocks = 40;
    std::string error;

    const auto mapping = queried<Vst::IMidiMapping> (*instance->controller, Vst::IMidiMapping_iid);
    ASSERT_NE (mapping, nullptr);
    Vst::ParamID allNotesOff = 0;
    // The controller's parameter for all-notes-off on channel 0 of event bus 0 is found through
    // the MIDI mapping.
    ASSERT_EQ (mapping->getMidiControllerAssignment (0, 0, Vst::kCtrlAllNotesOff, allNotesOff), kResultTrue);

    std::vector<float> undisturbed, withNaN;
    // The reference run has no host point and must make sound, or the comparison below would prove
    // nothing.
    ASSERT_TRUE (instance->playNote (blocks, std::nullopt, undisturbed, error)) << error;
    double energy = 0.0;
    for (const auto sample : undisturbed)
        energy += (double) sample * sample;
    ASSERT_GT (energy, 0.0) << "the note makes no sound";

    // Each NaN sign gets a fresh instance, so nothing carries over from an earlier run; the NaN
    // arrives in block 10 of 40.
    for (const auto nan : { std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN() })
    {
        Vst3Instance other;
        ASSERT_TRUE (other.open (*factory, error)) << error;
        ASSERT_TRUE (other.playNote (blocks, Vst3Instance::HostPoint { blocks / 4, allNotesOff, nan }, withNaN, error))
            << error;
        ASSERT_EQ (withNaN.size(), undisturbed.size());

        // Samples must match exactly; firstDifference stops at the first mismatch and must reach
        // the end.
        size_t firstDifference = 0;
        while (firstDifference < withNaN.size() && withNaN[firstDifference] == undisturbed[firstDifference])
            ++firstDifference;
        EXPECT_EQ (firstDifference, withNaN.size()) << "a " << nan << " changes the output from sample " << firstDifference;
    }
}

// A host may ask the MIDI mapping for any channel and controller number. Those outside the
// framework's table of 16 channels by kCountCtrlNumber controllers are refused and leave the
// answer as it was (the framework read past the table, and crashed for channel 3000); every
// one inside it names the MIDI controller parameter for that channel and controller, as the
// framework always answered.
TEST_F (Vst3ModuleTest, TheMidiMappingAnswersOnlyForChannelsAndControllersItHas)
{
    const auto mapping = queried<Vst::IMidiMapping> (*instance->controller, Vst::IMidiMapping_iid);
    ASSERT_NE (mapping, nullptr);
    // A value the call must leave alone; any write to id shows as a difference from it.
    constexpr Vst::ParamID untouched = 0xdeadbeef;

    struct OutOfRange
    {
        int16 channel;
        Vst::CtrlNumber controller;
    };
    // Queries just outside the 16 by kCountCtrlNumber table on each side, plus the int16 extremes.
    const OutOfRange outOfRange[] = {
        { 0, -1 }, { 0, Vst::kCountCtrlNumber }, { 0, 32767 }, { 15, Vst::kCountCtrlNumber },
        { -1, 0 }, { 16, 0 }, { 16, Vst::kCountCtrlNumber }, { 3000, 0 }, { 32767, 0 }, { -32768, 0 },
    };
    for (const auto& query : outOfRange)
    {
        auto id = untouched;
        EXPECT_EQ (mapping->getMidiControllerAssignment (0, query.channel, query.controller, id), kResultFalse)
            << "channel " << query.channel << ", controller " << query.controller;
        EXPECT_EQ (id, untouched) << "channel " << query.channel << ", controller " << query.controller;
    }

    // Titles are kept by parameter ID, so each answer is checked by the title of the parameter it
    // names; an unknown ID reads as an empty title through operator[].
    std::map<Vst::ParamID, std::string> titles;
    for (const auto& parameter : parameters)
        titles[parameter.id] = titleOf (parameter);

    int wrong = 0;
    std::string firstWrong;
    // Every channel and controller inside the table must answer kResultTrue with the parameter
    // titled "MIDI CC channel|controller", for example "MIDI CC 3|7".
    for (int16 channel = 0; channel < 16; ++channel)
    {
        for (Vst::CtrlNumber controller = 0; controller < Vst::kCountCtrlNumber; ++controller)
        {
            auto id = untouched;
            const auto result = mapping->getMidiControllerAssignment (0, channel, controller, id);
            const auto expected = "MIDI CC " + std::to_string (channel) + "|" + std::to_string (controller);
            if ((result != kResultTrue || titles[id] != expected) && wrong++ == 0)
                firstWrong = expected + " answers " + std::to_string (result) + " with " + titles[id];
        }
    }
    EXPECT_EQ (wrong, 0) << "first " << firstWrong;
}
