/*
 * Loads the built LV2 binary with dlopen and checks it against its parsed dsp.ttl and against the
 * test processor's parameter layout from ProcessorTest. Lv2BundleTest::SetUp parses the
 * description and indexes each lv2:Parameter subject by the text after its last colon, which the
 * tests match to parameter IDs. Lv2Instance plays the host. Its open connects ports by symbol and
 * must succeed first. Its run forges patch:Set events into the input port and collects patch:Set
 * events from the output port, and its saveState decodes what the state interface stores. Tests
 * load that state into the in-process processor to read back what the plug-in holds.
 */
#include "support/ProcessorTest.h"
#include "support/TurtleDocument.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

// The built LV2 bundle, read and driven as a host reads and drives it: its dsp.ttl, and
// its binary through lv2_descriptor with patch:Set messages and the state interface.
// Without the plug-in formats there is no bundle and these tests skip.

namespace
{
#if defined(QUORIND_LV2_BINARY)
// Path of the built binary, given at build time; it is empty when the formats are off, and SetUp
// turns that into a skip.
const char* const lv2Binary = QUORIND_LV2_BINARY;
#else
const char* const lv2Binary = "";
#endif

namespace Names
{
// Full IRIs, so predicates and datatypes from the parsed document compare as plain strings.
const std::string xsd = "http://www.w3.org/2001/XMLSchema#";
const std::string rdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";
const std::string rdfValue = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";
const std::string rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
const std::string lv2 = "http://lv2plug.in/ns/lv2core#";
const std::string lv2Parameter = lv2 + "Parameter";
const std::string lv2Default = lv2 + "default";
const std::string lv2Minimum = lv2 + "minimum";
const std::string lv2Maximum = lv2 + "maximum";
const std::string lv2ScalePoint = lv2 + "scalePoint";
const std::string lv2Port = lv2 + "port";
const std::string lv2Index = lv2 + "index";
const std::string lv2Symbol = lv2 + "symbol";
} // namespace Names

using Node = TurtleDocument::Node;

// Only literals typed with one of these three XSD number types count; an untyped or string literal
// does not, even when its text is numeric.
bool isNumber (const Node& node)
{
    return node.kind == Node::Kind::Literal
           && (node.datatype == Names::xsd + "integer" || node.datatype == Names::xsd + "decimal"
               || node.datatype == Names::xsd + "double");
}

// Anything else becomes NaN, and because NaN compares unequal to everything, an EXPECT_EQ or
// EXPECT_NEAR against it fails instead of passing by accident.
double numberOf (const Node& node)
{
    return isNumber (node) ? std::stod (node.value) : std::nan ("");
}

// Choices and booleans are the parameters expected to carry scale points in dsp.ttl; every other
// parameter is checked as a continuous range.
bool isDiscrete (const juce::AudioProcessorParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
           || dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
}

// The item texts a host should offer, in index order.
juce::StringArray itemsOf (const juce::RangedAudioParameter& parameter)
{
    // A boolean offers two items: its text at normalised 0, then at normalised 1, each up to 1024
    // characters.
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices;
    return { parameter.getText (0.0f, 1024), parameter.getText (1.0f, 1024) };
}

// For example, a choice of 5 items at normalised 0.5 gives plain value 2.0, which is its item
// index.
float plainValueOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

juce::String identifierOf (const juce::AudioProcessorParameter& parameter)
{
    // This is a reference cast, so a parameter that is not ranged throws std::bad_cast.
    return dynamic_cast<const juce::RangedAudioParameter&> (parameter).getParameterID();
}

// A host's side of one plug-in instance: the URID map, the features the framework's
// wrapper asks for, the ports connected by their symbols in dsp.ttl, one block at a time.
class Lv2Instance
{
public:
    // Frames per run; also the maximum block length offered through the options feature and the
    // length of each audio output buffer.
    static constexpr uint32_t blockLength = 64;

    // Stops with a message at the first missing piece. Because ports are connected from dsp.ttl, a
    // port symbol that dataForPort does not know also fails. run and saveState use descriptor and
    // handle unchecked, so open must succeed first.
    bool open (const TurtleDocument& description, std::string& error)
    {
        // Kept loaded to the end of the process: the plug-in's framework copy keeps threads
        // and statics that must not be unloaded under it.
        library = dlopen (lv2Binary, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return fail (error, std::string ("dlopen: ") + dlerror());

        // Index 0 takes the first plug-in the library describes; its URI is then the subject whose
        // ports are read from dsp.ttl.
        const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
        if (entry == nullptr || (descriptor = entry (0)) == nullptr)
            return fail (error, "no lv2_descriptor");

        // The options feature points at options.data(), and options is filled before instantiate,
        // which is when the plug-in reads it.
        features[0] = { LV2_URID__map, &mapFeature };
        features[1] = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        features[2] = { LV2_OPTIONS__options, options.data() };
        featureList = { &features[0], &features[1], &features[2], nullptr };
        // The one real option is the maximum block length as a 32-bit atom Int; the all-zero entry
        // after it ends the array.
        options[0] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength),
                       sizeof (int32_t), map (LV2_ATOM__Int), &maxBlockLength };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

        // The bundle path given to instantiate is the binary's directory with a trailing slash.
        const auto bundle = juce::File (lv2Binary).getParentDirectory().getFullPathName() + "/";
        handle = descriptor->instantiate (descriptor, 48000.0, bundle.toRawUTF8(), featureList.data());
        if (handle == nullptr)
            return fail (error, "instantiate refused");

        // Each lv2:port object of the plug-in's subject is itself a subject with a symbol, which
        // picks the buffer, and an index, which connect_port takes.
        for (const auto& port : description.objectsOf (descriptor->URI, Names::lv2Port))
        {
            const auto symbols = description.objectsOf (port.value, Names::lv2Symbol);
            const auto indices = description.objectsOf (port.value, Names::lv2Index);
            if (symbols.size() != 1 || indices.size() != 1)
                return fail (error, "port without one symbol and one index");

            // std::stoul throws on a non-numeric index, which ends the test with an exception
            // instead of a failure message.
            const auto index = (uint32_t) std::stoul (indices.front().value);
            void* data = dataForPort (symbols.front().value);
            if (data == nullptr)
                return fail (error, "unexpected port " + symbols.front().value);
            descriptor->connect_port (handle, index, data);
        }
        // activate comes only after every port is connected; the destructor pairs it with
        // deactivate and then cleanup.
        descriptor->activate (handle);
        return true;
    }

    ~Lv2Instance()
    {
        // handle is set only when instantiate succeeded. The library handle is never closed.
        if (handle != nullptr)
        {
            descriptor->deactivate (handle);
            descriptor->cleanup (handle);
        }
    }

    // A URID is a position in uris plus one, so 0 is never handed out. The first URI mapped gets
    // 1, and a repeated URI gets its earlier number back through a linear search.
    LV2_URID map (const std::string& uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID) i + 1;
        uris.push_back (uri);
        return (LV2_URID) uris.size();
    }

    // Unknown URIDs, including 0, unmap to an empty string.
    std::string unmap (LV2_URID urid) const { return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : std::string(); }

    // Runs one block with a patch:Set for each pair (parameter URI, value); returns the
    // patch:Set messages the plug-in sent back, by parameter URI.
    std::map<std::string, std::vector<float>> run (const std::vector<std::pair<std::string, float>>& sets)
    {
        // The input buffer is rewritten from its start on every run: one sequence holding an
        // object per pair, all at frame 0.
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &mapFeature);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), sizeof (input));

        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& [uri, value] : sets)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, map (uri));
            lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);

        // The output sequence header is reset before each run to a Chunk that gives the free
        // space, and the plug-in writes its events into that space.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
        out->atom.type = map (LV2_ATOM__Chunk);
        // The size counts the bytes after the atom header: 8192 * 8 - 8 = 65528.
        out->atom.size = (uint32_t) sizeof (output) - (uint32_t) sizeof (LV2_Atom);

        descriptor->run (handle, blockLength);

        std::map<std::string, std::vector<float>> reported;
        // Only patch:Set objects with a URID property and a Float value are kept. Values for one
        // property accumulate in order, so a vector longer than one shows a repeated report.
        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (event->body.type != map (LV2_ATOM__Object))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != map (LV2_PATCH__Set))
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, map (LV2_PATCH__property), &property, map (LV2_PATCH__value), &value, 0);
            if (property != nullptr && value != nullptr && property->type == map (LV2_ATOM__URID)
                && value->type == map (LV2_ATOM__Float))
                reported[unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body)].push_back (
                    reinterpret_cast<const LV2_Atom_Float*> (value)->body);
        }
        return reported;
    }

    // The state a host would store, as the bytes the processor's getStateInformation gave.
    juce::MemoryBlock saveState()
    {
        // Without the state interface savedText stays empty and an empty block is returned, which
        // the tests catch with ASSERT_GT on its size.
        const auto* state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
        savedText.clear();
        if (state != nullptr)
            state->save (handle, &Lv2Instance::storeValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, featureList.data());

        juce::MemoryBlock block;
        // The text is read as base64. If save stores several values, only the last reaches this
        // point, because storeValue overwrites savedText.
        block.fromBase64Encoding (savedText);
        return block;
    }

    const char* uri() const { return descriptor->URI; }

private:
    // C callback for the URID map feature; its handle is this instance, as set in mapFeature.
    static LV2_URID mapUri (LV2_URID_Map_Handle self, const char* uri) { return static_cast<Lv2Instance*> (self)->map (uri); }

    // Keys, types and flags are ignored; only the value's bytes are kept, as UTF-8 text.
    static LV2_State_Status storeValue (LV2_State_Handle self, uint32_t, const void* value, size_t size, uint32_t, uint32_t)
    {
        static_cast<Lv2Instance*> (self)->savedText = juce::String::fromUTF8 (static_cast<const char*> (value), (int) size);
        return LV2_STATE_SUCCESS;
    }

    static bool fail (std::string& error, const std::string& what)
    {
        error = what;
        return false;
    }

    // Port symbols map to fixed member buffers. Of the control ports, freeWheeling starts at 0 and
    // enabled at 1.
    void* dataForPort (const std::string& symbol)
    {
        if (symbol == "audio_out_1") return audio[0].data();
        if (symbol == "audio_out_2") return audio[1].data();
        if (symbol == "in") return input.data();
        if (symbol == "out") return output.data();
        if (symbol == "latency") return &latency;
        if (symbol == "freeWheeling") return &freeWheeling;
        if (symbol == "enabled") return &enabled;
        return nullptr;
    }

    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;

    std::vector<std::string> uris;
    // The map feature, the options and the feature list hold addresses of this object's members,
    // so an instance must stay where it is once open has run.
    LV2_URID_Map mapFeature { this, &Lv2Instance::mapUri };
    int32_t maxBlockLength = (int32_t) blockLength;
    std::array<LV2_Options_Option, 2> options {};
    std::array<LV2_Feature, 3> features {};
    std::array<const LV2_Feature*, 4> featureList {};

    std::array<std::array<float, blockLength>, 2> audio {};
    // Atom buffers are aligned for LV2_Atom and sized in 64-bit words, 65536 bytes each.
    alignas (LV2_Atom) std::array<uint64_t, 8192> input {};
    alignas (LV2_Atom) std::array<uint64_t, 8192> output {};
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    juce::String savedText;
};

class Lv2BundleTest : public ProcessorTest
{
protected:
    // GTEST_SKIP in SetUp returns from it, and the test body is then skipped.
    void SetUp() override
    {
        ProcessorTest::SetUp();

        const juce::File binary (juce::String::fromUTF8 (lv2Binary));
        if (binary.getFullPathName().isEmpty() || ! binary.existsAsFile())
            GTEST_SKIP() << "the LV2 bundle is not built (plug-in formats off)";

        const auto text = binary.getSiblingFile ("dsp.ttl").loadFileAsString().toStdString();
        std::string error;
        ASSERT_TRUE (description.parse (text, error)) << error;

        // A subject whose IRI ends in ":x" is stored under "x", so lookups only work when each
        // parameter subject ends in its parameter ID.
        for (const auto& subject : description.subjectsWith (Names::rdfType, Names::lv2Parameter))
            parameterSubjects[subject.substr (subject.rfind (':') + 1)] = subject;
    }

    // NaN unless the subject has exactly one such object and that object is a number.
    double singleNumber (const std::string& subject, const std::string& predicate) const
    {
        const auto objects = description.objectsOf (subject, predicate);
        return objects.size() == 1 ? numberOf (objects.front()) : std::nan ("");
    }

    TurtleDocument description;
    std::map<std::string, std::string> parameterSubjects;
};
} // namespace

TEST_F (Lv2BundleTest, EveryChoiceOffersItsItemsAtTheirIndex)
{
    // Equal counts, together with each ID found below, mean dsp.ttl has exactly one subject per
    // parameter and no extras.
    ASSERT_EQ ((int) parameterSubjects.size(), processor->getParameters().size());

    int enumerations = 0;
    for (auto* parameter : processor->getParameters())
    {
        const auto& ranged = dynamic_cast<const juce::RangedAudioParameter&> (*parameter);
        const auto id = ranged.getParameterID().toStdString();
        SCOPED_TRACE (id);
        ASSERT_EQ (parameterSubjects.count (id), 1u);
        const auto& subject = parameterSubjects[id];

        const auto minimum = singleNumber (subject, Names::lv2Minimum);
        const auto maximum = singleNumber (subject, Names::lv2Maximum);
        const auto defaultValue = singleNumber (subject, Names::lv2Default);
        const auto points = description.objectsOf (subject, Names::lv2ScalePoint);
        const auto& range = ranged.getNormalisableRange();

        // A continuous parameter must agree in range and default within a relative 1e-6 plus an
        // absolute 1e-9, which allows for decimal rounding in the file.
        if (! isDiscrete (ranged))
        {
            // Untouched by the mend, but it must still say what the layout says.
            EXPECT_TRUE (points.empty());
            EXPECT_NEAR (minimum, range.start, 1e-6 * std::abs (range.start) + 1e-9);
            EXPECT_NEAR (maximum, range.end, 1e-6 * std::abs (range.end) + 1e-9);
            const auto expectedDefault = ranged.convertFrom0to1 (ranged.getDefaultValue());
            EXPECT_NEAR (defaultValue, expectedDefault, 1e-6 * std::abs (expectedDefault) + 1e-9);
            continue;
        }

        ++enumerations;
        const auto items = itemsOf (ranged);
        // Discrete parameters are described by index; for example, a choice of 4 items spans 0 to
        // 3.
        EXPECT_EQ (minimum, 0.0);
        EXPECT_EQ (maximum, (double) (items.size() - 1));
        ASSERT_EQ (points.size(), (size_t) items.size());

        std::vector<double> values;
        for (int k = 0; k < items.size(); ++k)
        {
            // Scale points are taken in document order, and the k-th must carry item k's label and
            // the value k.
            const auto labels = description.objectsOf (points[(size_t) k].value, Names::rdfsLabel);
            ASSERT_EQ (labels.size(), 1u);
            EXPECT_EQ (juce::String::fromUTF8 (labels.front().value.c_str()), items[k]) << "item " << k;

            const auto value = singleNumber (points[(size_t) k].value, Names::rdfValue);
            EXPECT_EQ (value, (double) k) << items[k];
            EXPECT_TRUE (value >= minimum && value <= maximum) << items[k];
            values.push_back (value);
        }

        // The default must be exactly the plain value of the parameter's default, and that value
        // must be one of the scale point values.
        EXPECT_EQ (defaultValue, (double) ranged.convertFrom0to1 (ranged.getDefaultValue()));
        EXPECT_NE (std::find (values.begin(), values.end(), defaultValue), values.end()) << "default is no item";
    }

    // 43 choices and 15 switches.
    EXPECT_EQ (enumerations, 58);
}

// Written as integers, whole values read as xsd:integer, and with an exponent as xsd:double.
TEST_F (Lv2BundleTest, RangesDefaultsAndScalePointsAreDecimalLiterals)
{
    // Counts every default, minimum, maximum and scale point value statement; each must be typed
    // xsd:decimal.
    int numbers = 0;
    for (const auto& statement : description.getStatements())
    {
        const auto& predicate = statement.predicate;
        if (predicate != Names::lv2Default && predicate != Names::lv2Minimum
            && predicate != Names::lv2Maximum && predicate != Names::rdfValue)
            continue;

        ++numbers;
        EXPECT_EQ (statement.object.datatype, Names::xsd + "decimal")
            << statement.subject << " " << predicate << " " << statement.object.value;
    }
    // The count must exceed a fixed floor, so a description that has lost most of its numbers
    // fails.
    EXPECT_GT (numbers, 3 * 243);
}

TEST_F (Lv2BundleTest, AHostsPatchSetOfAnIndexSelectsThatItem)
{
    Lv2Instance plugin;
    std::string error;
    ASSERT_TRUE (plugin.open (description, error)) << error;
    // An empty first block lets the plug-in send its first report before any set arrives.
    plugin.run ({});

    // Round k sets every choice and switch that has an item k to it, as a host does from
    // the scale point it shows: the value it sends is the scale point's value.
    int largestCount = 0;
    // The largest item count among discrete parameters decides how many rounds run; getNumSteps
    // gives the item count, 2 for a switch.
    for (auto* parameter : processor->getParameters())
        if (isDiscrete (*parameter))
            largestCount = std::max (largestCount, dynamic_cast<juce::RangedAudioParameter&> (*parameter).getNumSteps());

    for (int k = 0; k < largestCount; ++k)
    {
        std::vector<std::pair<std::string, float>> sets;
        std::vector<juce::RangedAudioParameter*> setParameters;
        for (auto* parameter : processor->getParameters())
        {
            auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
            if (! isDiscrete (ranged) || k >= ranged.getNumSteps())
                continue;

            const auto& subject = parameterSubjects[ranged.getParameterID().toStdString()];
            const auto points = description.objectsOf (subject, Names::lv2ScalePoint);
            ASSERT_LT ((size_t) k, points.size());
            // The value sent is read from the k-th scale point in dsp.ttl, not computed from k, so
            // the file and the plug-in are tested together.
            sets.emplace_back (subject, (float) singleNumber (points[(size_t) k].value, Names::rdfValue));
            setParameters.push_back (&ranged);
        }
        plugin.run (sets);

        // The plug-in's saved state, loaded into the in-process processor, must hold each
        // parameter set in this round at plain value k.
        const auto state = plugin.saveState();
        ASSERT_GT (state.getSize(), 0u);
        processor->setStateInformation (state.getData(), (int) state.getSize());

        for (auto* ranged : setParameters)
            EXPECT_EQ (plainValueOf (*ranged), (float) k)
                << identifierOf (*ranged) << " item " << k << " \"" << itemsOf (*ranged)[k] << "\"";
    }
}

TEST_F (Lv2BundleTest, TheFirstBlockReportsEveryCurrentValueOnce)
{
    Lv2Instance plugin;
    std::string error;
    ASSERT_TRUE (plugin.open (description, error)) << error;

    // Two empty blocks: the first must report every parameter exactly once with its current value,
    // and the second must report nothing.
    const auto first = plugin.run ({});
    const auto second = plugin.run ({});

    // The saved state, loaded into the processor, gives the values the first report must match.
    const auto state = plugin.saveState();
    ASSERT_GT (state.getSize(), 0u);
    processor->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (first.size(), (size_t) processor->getParameters().size());
    for (auto* parameter : processor->getParameters())
    {
        const auto& ranged = dynamic_cast<const juce::RangedAudioParameter&> (*parameter);
        const auto found = first.find (parameterSubjects[ranged.getParameterID().toStdString()]);
        ASSERT_NE (found, first.end()) << ranged.getParameterID();
        ASSERT_EQ (found->second.size(), 1u) << ranged.getParameterID();
        EXPECT_EQ (found->second.front(), plainValueOf (ranged)) << ranged.getParameterID();
    }

    // Reported once, not on every block.
    EXPECT_TRUE (second.empty());
}

// An empty IRI (<>) names the Turtle file itself: a host would show the file's path as
// whatever the statement names, such as the maintainer's homepage or e-mail. The maintainer
// keeps the name that is given.
TEST_F (Lv2BundleTest, NoStatementNamesItsOwnFileByAnEmptyIri)
{
    // Each .ttl file directly in the bundle is parsed separately; there must be at least two.
    const auto bundle = juce::File (juce::String::fromUTF8 (lv2Binary)).getParentDirectory();
    const auto files = bundle.findChildFiles (juce::File::findFiles, false, "*.ttl");
    ASSERT_GE (files.size(), 2) << "manifest.ttl and dsp.ttl";

    for (const auto& file : files)
    {
        TurtleDocument document;
        std::string error;
        ASSERT_TRUE (document.parse (file.loadFileAsString().toStdString(), error)) << file.getFileName() << ": " << error;

        // An object that is an IRI with an empty value is how a parsed <> appears.
        for (const auto& statement : document.getStatements())
            EXPECT_FALSE (statement.object.kind == Node::Kind::Iri && statement.object.value.empty())
                << file.getFileName() << ": " << statement.subject << " " << statement.predicate << " <>";
    }

    // The description must name exactly one foaf:Person, with exactly one foaf:name equal to the
    // fixed text.
    const auto people = description.subjectsWith (Names::rdfType, "http://xmlns.com/foaf/0.1/Person");
    ASSERT_EQ (people.size(), 1u);
    const auto maintainerNames = description.objectsOf (people.front(), "http://xmlns.com/foaf/0.1/name");
    ASSERT_EQ (maintainerNames.size(), 1u);
    EXPECT_EQ (maintainerNames.front().value, "Bexom Audio");
}
