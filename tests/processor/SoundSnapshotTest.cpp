/*
 * Tests SoundSnapshot's publish and read: before any publish a read gives default PresetData, and
 * afterwards the latest publish, without its name and category. generation stamps one number into
 * every numeric field and the seed, and isWholeGeneration rebuilds that generation from the seed,
 * so a copy assembled from two publishes fails the comparison. The threaded test publishes from
 * the main thread while another thread reads, counting copies that are torn or older than the one
 * before.
 */
#include <gtest/gtest.h>

#include "sound/SoundFieldTable.h"
#include "processor/SoundSnapshot.h"
#include "support/SoundRecordDiff.h"

#include <atomic>
#include <thread>

namespace
{
// Every numeric field and the seed carry the same generation number, so a copy mixed
// from two publishes shows at once.
PresetData generation (int number)
{
    PresetData sound;
    for (const auto& field : getSoundFieldTable())
    {
        switch (field.kind)
        {
            case SoundFieldKind::Float:  field.floatIn (sound) = (float) number; break;
            case SoundFieldKind::Int:    field.intIn (sound) = number;           break;
            // Switches take the parity of the number, so consecutive generations differ in them
            // too.
            case SoundFieldKind::Switch: field.switchIn (sound) = (number & 1) != 0; break;
        }
    }
    sound.seed = number;
    return sound;
}

bool isWholeGeneration (const PresetData& sound)
{
    // Meaningful only for copies made by generation, whose seed is the number that filled every
    // field.
    return differingSoundFields (sound, generation ((int) sound.seed)).isEmpty();
}
} // namespace

TEST (SoundSnapshot, ReadsTheDefaultsUntilSomethingIsPublishedThenTheLatest)
{
    SoundSnapshot snapshot;
    EXPECT_TRUE (differingSoundFields (snapshot.read(), PresetData {}).isEmpty());

    snapshot.publish (generation (5));
    snapshot.publish (generation (6));
    EXPECT_EQ (snapshot.read().seed, 6);
    EXPECT_EQ (snapshot.read().seed, 6) << "reading again without a new publish keeps the latest";

    auto named = generation (7);
    // name and category are set to show that publish drops them; the copy read back keeps the
    // defaults.
    named.name = "Not carried";
    named.category = "Not carried either";
    snapshot.publish (named);

    const auto copy = snapshot.read();
    EXPECT_TRUE (isWholeGeneration (copy));
    EXPECT_EQ (copy.name, PresetData {}.name);
    EXPECT_EQ (copy.category, PresetData {}.category);
}

TEST (SoundSnapshot, AReaderNeverSeesHalfOfAPublish)
{
    SoundSnapshot snapshot;
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 }, reads { 0 };

    std::thread reader ([&]
    {
        std::int64_t lastSeed = 0;
        while (! stop.load())
        {
            const auto copy = snapshot.read();
            // Publishes start at 2, so no generation has seed 1, and a copy with seed 1 skips the
            // whole-generation check.
            if (copy.seed != 1 && ! isWholeGeneration (copy))
                ++torn;
            if (copy.seed < lastSeed)
                ++torn; // went back in time
            lastSeed = copy.seed;
            ++reads;
        }
    });

    for (int number = 2; number < 20000; ++number)
        snapshot.publish (generation (number));

    // Waits for at least 100 reads so that the torn count rests on reads that actually happened.
    while (reads.load() < 100)
        std::this_thread::yield();

    stop = true;
    reader.join();

    EXPECT_EQ (torn.load(), 0);
    // The last publish was generation 19999, so the latest read must carry it.
    EXPECT_EQ (snapshot.read().seed, 19999);
}
