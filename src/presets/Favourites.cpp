#include "presets/Favourites.h"
#include "presets/PresetFileFormat.h"
#include "presets/SafeFileWrite.h"
#include "presets/PresetLibrary.h"
#include "sound/PresetNames.h"
#include "text/RegularFileRead.h"
#include "text/TextDecoding.h"
#include "text/UnicodeWhiteSpace.h"

#include <algorithm>

namespace
{
// What the writer takes for keys that hold no line break.
juce::int64 writtenListBytes (const juce::StringArray& keys)
{
    juce::int64 bytes = 2 * std::max (keys.size() - 1, 0);

    for (const auto& key : keys)
        bytes += (juce::int64) key.getNumBytesAsUTF8();

    return bytes;
}
} // namespace

juce::String makeFavouriteKey (const juce::String& presetName, bool isFactory)
{
    return trimUnicodeWhiteSpace ((isFactory ? "F:" : "U:") + makeSingleLinePresetName (presetName));
}

juce::StringArray parseFavouritesText (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);

    // One pass: removing the blank lines in place moves every later line once per blank
    // line, which a large file of alternating blank lines makes take half a minute.
    juce::StringArray keys;
    keys.ensureStorageAllocated (lines.size());

    for (const auto& line : lines)
        if (auto key = trimUnicodeWhiteSpace (line); key.isNotEmpty())
            keys.add (std::move (key));

    return keys;
}

juce::MemoryBlock makeFavouritesFileContent (const juce::StringArray& keys)
{
    // In one pass: the framework's replace copies the whole text again for every line
    // feed, which took a star click over a full file of short keys 40 seconds.
    juce::MemoryOutputStream content;

    for (int i = 0; i < keys.size(); ++i)
    {
        if (i > 0)
            content << "\r\n";

        for (const auto* c = keys[i].toRawUTF8(); *c != 0; ++c)
        {
            if (*c == '\n')
                content.writeByte ('\r');
            content.writeByte (*c);
        }
    }

    return content.getMemoryBlock();
}

FavouritesFileContent readFavouritesFile (const juce::File& file)
{
    FavouritesFileContent content;
    content.exists = file.exists();

    if (! content.exists)
    {
        content.mayBeReplaced = true;
        return content;
    }

    // A larger file or list is not one this instrument wrote: it counts as unreadable, so
    // it is neither read whole at every start nor ever overwritten.
    if (const auto text = readRegularTextFile (file, maxFavouritesFileBytes))
    {
        auto keys = parseFavouritesText (*text);

        if (writtenListBytes (keys) <= maxFavouritesListBytes)
        {
            content.keys = std::move (keys);
            content.mayBeReplaced = true;
        }
    }

    return content;
}

//==============================================================================
void PresetLibrary::loadFavourites()
{
    if (const auto folder = getUserPresetDirectory())
        favourites = readFavouritesFile (folder->getChildFile (favouritesFileName)).keys;
}

juce::Result PresetLibrary::toggleCurrentPresetFavourite()
{
    juce::String key;
    bool wasFavourite = false;

    {
        const juce::ScopedLock identityLock (presetListLock);
        key = makeFavouriteKey (currentPresetName, currentPresetIsFactory);
        wasFavourite = favourites.contains (key);
    }

    return changeFavouritesFile ([&] (juce::StringArray& keys)
    {
        if (wasFavourite)
            keys.removeString (key);
        else if (! keys.contains (key))
            keys.add (key);
    });
}

juce::Result PresetLibrary::moveFavourite (const juce::String& oldKey, const juce::String& newKey, bool keepOld)
{
    {
        const juce::ScopedLock listLock (presetListLock);

        if (oldKey == newKey || ! favourites.contains (oldKey))
            return juce::Result::ok();
    }

    // A moved star stays where the old key stood; a second star of the new key goes.
    return changeFavouritesFile ([&] (juce::StringArray& keys)
    {
        if (! keys.contains (oldKey))
            return;

        if (keepOld)
        {
            keys.addIfNotAlreadyThere (newKey);
            return;
        }

        keys.removeString (newKey);
        keys.set (keys.indexOf (oldKey), newKey);
        keys.removeString (oldKey);
    });
}

juce::Result PresetLibrary::changeFavouritesFile (const std::function<void (juce::StringArray&)>& change)
{
    // Another instance may have changed the file since we read it: apply this one
    // change to what the file holds now, so that neither erases the other's marks.
    const auto folder = getUserPresetDirectory();

    if (! folder)
        return juce::Result::fail ("Favourites cannot be saved: "
                                   + PresetFileFormat::chooseUserPresetFolder (PresetFileFormat::userFolderFactsOfThisSystem()).whyNone);

    const auto file = folder->getChildFile (favouritesFileName);
    const auto onDisk = readFavouritesFile (file);

    if (! onDisk.mayBeReplaced)
        return juce::Result::fail (file.getFullPathName() + " could not be read, so it was left as it is.");

    auto changed = onDisk.exists ? onDisk.keys : favourites;
    change (changed);

    const auto content = makeFavouritesFileContent (changed);

    // A longer list would be unreadable at the next start, and every mark in it lost. A
    // toggle that removes a key makes the list shorter, so it always fits.
    if ((juce::int64) content.getSize() > maxFavouritesListBytes)
        return juce::Result::fail ("The favourites list is full: " + file.getFullPathName()
                                   + " cannot take another preset. Remove a favourite to make room.");

    // A file its reader refuses counts as unreadable at the next start: never write one.
    if (! decodeText (content.getData(), content.getSize()).has_value())
        return juce::Result::fail ("Could not write " + file.getFullPathName() + ": the list would not read back.");

    if (const auto written = replaceFileSafely (file, content); written.failed())
        return juce::Result::fail ("Could not write " + file.getFullPathName() + ": " + written.getErrorMessage() + ".");

    const juce::ScopedLock listLock (presetListLock);
    favourites = std::move (changed);
    return juce::Result::ok();
}
