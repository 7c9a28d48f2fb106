#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// How a folder's file system matches names: byte for byte, or ignoring the case of
// letters (a Mac's by default; on Linux an ext4 or f2fs folder made with `chattr +F`).
enum class NameMatching { exact, ignoringCase };

// What the system answers when asked how a folder's file system matches names, each
// where the system has the question: macOS's pathconf (_PC_CASE_SENSITIVE) and Linux's
// inode flags (FS_IOC_GETFLAGS). Nothing where it was not asked or gave no answer.
struct FolderCaseAnswers
{
    std::optional<long> caseSensitive;
    std::optional<long> inodeFlags;
};

// The kernel's flag of a folder whose names are looked up case-folded (FS_CASEFOLD_FL).
inline constexpr long casefoldInodeFlag = 0x40000000;

FolderCaseAnswers folderCaseAnswersOf (const juce::File& folder);

// Ignoring case only where an answer says so; exact where none can say.
NameMatching nameMatchingFrom (const FolderCaseAnswers& answers);

NameMatching nameMatchingIn (const juce::File& folder);
