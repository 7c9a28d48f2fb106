#pragma once

#include <juce_core/juce_core.h>

inline constexpr const char* favouritesFileName = "Favourites.txt";

// The most bytes a list of keys may take as the toggle writes it (UTF-8, CR LF between
// keys). Every file of at most 1 MiB still reads: written again, its list takes at most 3
// bytes for every 2 of the file, as UTF-16 text in CJK script or one-letter lines ended
// by LF do.
inline constexpr juce::int64 maxFavouritesListBytes = 3 * 512 * 1024;

// The most bytes of a favourites file ever read: a list within its limit, saved again by
// an editor as UTF-16, takes at most 2 bytes for every byte the toggle writes, plus its
// byte-order mark.
inline constexpr juce::int64 maxFavouritesFileBytes = 2 * maxFavouritesListBytes + 2;

// "F:" + name for a factory preset, "U:" + name for a user preset, in the form a read of
// the file gives it back: the name as one line of well-formed text, the key's end trimmed
// as the reader trims each line. So a key written is the key read at the next start, and
// a name that differs from another only by white space at its end shares its star.
juce::String makeFavouriteKey (const juce::String& presetName, bool isFactory);

// The keys of a favourites text: one per line (LF, CR LF or a lone CR), blank lines
// dropped, every key trimmed, file order and duplicates kept.
juce::StringArray parseFavouritesText (const juce::String& text);

// The file's bytes for a list of keys: UTF-8 without a byte-order mark, keys separated
// by CR LF, nothing after the last key.
juce::MemoryBlock makeFavouritesFileContent (const juce::StringArray& keys);

// What a favourites file holds and whether it may be rewritten. A missing file holds
// nothing and may be written; a file that exists but cannot be read (a folder, a device,
// no permission, more than maxFavouritesFileBytes, text that is not UTF-8 or UTF-16 or
// holds a NUL, a list over maxFavouritesListBytes) is never replaced, so keys we could
// not see are never lost.
struct FavouritesFileContent
{
    juce::StringArray keys;
    bool exists = false;
    bool mayBeReplaced = false;
};

FavouritesFileContent readFavouritesFile (const juce::File& file);
