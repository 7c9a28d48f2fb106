#include "support/TempHome.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The built VST3 module, loaded and driven as a host drives it: its factory makes the
// component and its edit controller, connected to each other, and the host reads and sets
// parameters through IEditController. Without the plug-in formats there is no module and
// these tests skip.

namespace
{
#if defined(QUORIND_VST3_BINARY)
const char* const vst3Binary = QUORIND_VST3_BINARY;
#else
const char* const vst3Binary = "";
#endif

using namespace Steinberg;

struct Releaser
{
    void operator() (FUnknown* object) const { object->release(); }
};

template <typename Interface>
using Owned = std::unique_ptr<Interface, Releaser>;

template <typename Interface>
Owned<Interface> queried (FUnknown& object, const TUID iid)
{
    void* result = nullptr;
    return Owned<Interface> (object.queryInterface (iid, &result) == kResultOk ? static_cast<Interface*> (result)
                                                                               : nullptr);
}

template <typename Interface>
Owned<Interface> created (IPluginFactory& factory, const TUID cid, const TUID iid)
{
    void* result = nullptr;
    const auto status = factory.createInstance (reinterpret_cast<FIDString> (cid), reinterpret_cast<FIDString> (iid),
                                                &result);
    return Owned<Interface> (status == kResultOk ? static_cast<Interface*> (result) : nullptr);
}

class Vst3ModuleTest : public TempHomeTest
{
protected:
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
        factory.reset (getFactory());
        ASSERT_NE (factory, nullptr);

        for (int32 index = 0; index < factory->countClasses() && component == nullptr; ++index)
        {
            PClassInfo info;
            if (factory->getClassInfo (index, &info) == kResultOk
                && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                component = created<Vst::IComponent> (*factory, info.cid, Vst::IComponent_iid);
        }
        ASSERT_NE (component, nullptr);
        ASSERT_EQ (component->initialize (nullptr), kResultOk);

        TUID controllerClass {};
        ASSERT_EQ (component->getControllerClassId (controllerClass), kResultOk);
        controller = created<Vst::IEditController> (*factory, controllerClass, Vst::IEditController_iid);
        ASSERT_NE (controller, nullptr);
        ASSERT_EQ (controller->initialize (nullptr), kResultOk);

        componentPoint = queried<Vst::IConnectionPoint> (*component, Vst::IConnectionPoint_iid);
        controllerPoint = queried<Vst::IConnectionPoint> (*controller, Vst::IConnectionPoint_iid);
        ASSERT_NE (componentPoint, nullptr);
        ASSERT_NE (controllerPoint, nullptr);
        ASSERT_EQ (componentPoint->connect (controllerPoint.get()), kResultOk);
        ASSERT_EQ (controllerPoint->connect (componentPoint.get()), kResultOk);

        for (int32 index = 0; index < controller->getParameterCount(); ++index)
        {
            Vst::ParameterInfo info {};
            ASSERT_EQ (controller->getParameterInfo (index, info), kResultOk);
            parameters.push_back (info);
        }
        ASSERT_FALSE (parameters.empty());
    }

    void TearDown() override
    {
        if (controllerPoint != nullptr && componentPoint != nullptr)
        {
            controllerPoint->disconnect (componentPoint.get());
            componentPoint->disconnect (controllerPoint.get());
        }
        controllerPoint.reset();
        componentPoint.reset();
        if (controller != nullptr)
            controller->terminate();
        if (component != nullptr)
            component->terminate();
        controller.reset();
        component.reset();
        factory.reset();
        TempHomeTest::TearDown();
    }

    static std::string titleOf (const Vst::ParameterInfo& info)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)))
            .toStdString();
    }

    Owned<IPluginFactory> factory;
    Owned<Vst::IComponent> component;
    Owned<Vst::IEditController> controller;
    Owned<Vst::IConnectionPoint> componentPoint, controllerPoint;
    std::vector<Vst::ParameterInfo> parameters;
};
} // namespace

// Every parameter the controller lists (the instrument's, the bypass and the framework's
// MIDI controller parameters) reads back what the processor's parameters would hold: a NaN
// leaves the value as it was, anything else is held to 0..1.
TEST_F (Vst3ModuleTest, AHostsValueReadsBackAsTheParameterHoldsIt)
{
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
            controller->setParamNormalized (parameter.id, previous);
            controller->setParamNormalized (parameter.id, testCase.hostValue);
            const auto readBack = controller->getParamNormalized (parameter.id);

            if (! (readBack == testCase.readBack) && wrong++ == 0)
                firstWrong = titleOf (parameter) + " reads back " + std::to_string (readBack);
        }

        EXPECT_EQ (wrong, 0) << testCase.name << ": " << wrong << " of " << parameters.size()
                             << " parameters, first " << firstWrong;
    }
}
