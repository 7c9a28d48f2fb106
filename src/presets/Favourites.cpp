#include "presets/Favourites.h"
#include "presets/PresetFileFormat.h"
#include "presets/SafeFileRead.h"
#include "presets/SafeFileWrite.h"
#include "presets/PresetLibrary.h"

juce::String makeFavouriteKey (const juce::String& presetName, bool isFactory)
{
    return (isFactory ? "F:" : "U:") + presetName;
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
        if (line.containsNonWhitespaceChars())
            keys.add (line.trim());

    return keys;
}

juce::MemoryBlock makeFavouritesFileContent (const juce::StringArray& keys)
{
    const auto text = keys.joinIntoString ("\n").replace ("\n", "\r\n");
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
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

    // A larger file is not one this instrument wrote: it counts as unreadable, so it is
    // neither read whole at every start nor ever overwritten.
    if (const auto text = readRegularTextFile (file, maxFavouritesFileBytes))
    {
        content.keys = parseFavouritesText (*text);
        content.mayBeReplaced = true;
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

    // Another instance may have changed the file since we read it: apply this one
    // change to what the file holds now, so that neither erases the other's marks.
    const auto folder = getUserPresetDirectory();

    if (! folder)
        return juce::Result::fail ("Favourites cannot be saved: the path of the user preset folder, "
                                   + PresetFileFormat::userPresetFolder().getFullPathName() + ", is not valid UTF-8.");

    const auto file = folder->getChildFile (favouritesFileName);
    const auto onDisk = readFavouritesFile (file);

    if (! onDisk.mayBeReplaced)
        return juce::Result::fail (file.getFullPathName() + " could not be read, so it was left as it is.");

    auto changed = onDisk.exists ? onDisk.keys : favourites;

    if (wasFavourite)
        changed.removeString (key);
    else if (! changed.contains (key))
        changed.add (key);

    if (! replaceFileSafely (file, makeFavouritesFileContent (changed)))
        return juce::Result::fail ("Could not write " + file.getFullPathName()
                                   + ". Check that the folder exists and can be written to.");

    const juce::ScopedLock listLock (presetListLock);
    favourites = std::move (changed);
    return juce::Result::ok();
}
